// The files of the SQLite database are SQLite's alone. Every reader and
// writer of files, given the database, its "-wal", "-shm", "-journal" or
// lock file, refuses it before opening it, with a message saying what it
// is; a file dialog refuses it where it is chosen; a dialog listing the
// database's folder opens none of its files. Beside a second workstation,
// the program's locks stay where they were, the saves of both workstations
// are kept, the database stays whole, and a restore is still refused. The
// same holds for the files by another path of their folder, and for a link
// changed between the check and the opening. A database file moved, renamed,
// replaced, put back or given a second name while workstations save loses
// no save reported done, and the file stays whole.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QSet>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/db/Backup.h"
#include "platform/db/SqliteHold.h"
#include "platform/dbf/DbfTable.h"
#include "platform/files/CopyFile.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/Replacing.h"
#include "platform/files/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "platform/zip/ZipArchive.h"
#include "schema/BackupCheck.h"
#include "schema/Schema.h"
#include "support/Bytes.h"
#include "support/OtherWorkstation.h"
#include "support/TestSupport.h"

using testsupport::OtherWorkstation;
using testsupport::TestDb;

namespace {

// The lines of /proc/locks on the files (by device and inode), without
// their running numbers, sorted, each once: every lock any process holds
// on them (one lock stands for several of one program and kind). The
// system writes the table a page at a time, so a table read while other
// programs lock and unlock may show a line twice or not at all: it is read
// until two readings agree.
QStringList LocksOn(const QStringList& files) {
    QSet<QString> inodes;
    for (const QString& file : files) {
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) == 0)
            inodes << QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                        static_cast<unsigned long long>(st.st_ino));
    }
    const auto read = [&] {
        QFile table("/proc/locks");
        if (!table.open(QIODevice::ReadOnly)) return QStringList{"no /proc/locks"};
        QStringList locks;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QStringList fields = QString::fromLatin1(line).simplified().split(' ');
            for (const QString& field : fields)
                if (inodes.contains(field)) locks << fields.mid(1).join(' ');
        }
        locks.sort();
        locks.removeDuplicates();
        return locks;
    };
    QStringList last = read();
    for (int readings = 0; readings < 50; ++readings) {
        QStringList now = read();
        if (now == last) return now;
        last = std::move(now);
    }
    return last;
}

// How many handles this program has open on a file.
int HandlesOn(const QString& file) {
    const QString target = QFileInfo(file).canonicalFilePath();
    int handles = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target) ++handles;
    return handles;
}

// The locks of before that are gone now, one a line.
QString Gone(const QStringList& before, const QStringList& now) {
    QStringList gone;
    for (const QString& lock : before)
        if (!now.contains(lock)) gone << lock;
    return gone.join('\n');
}

const QString kRefused = QStringLiteral("是收费系统正在使用的");

// What a workstation says when it finds its database file moved, renamed,
// replaced or given a second name.
QString FileMovedLine(const QString& database) {
    return QStringLiteral("数据库文件 %1 在程序运行中被移动、改名、替换或增加了名字（硬链接）。程序已把它保存的数据写入"
                          "它打开的那个文件，并断开了与数据库的连接，这次没有读取或保存任何数据。请退出所有工作站，"
                          "确认数据库文件的位置和名字后重新启动程序。")
        .arg(QDir::toNativeSeparators(database));
}

// The settings of a SQLite database file.
db::ConnectionSettings SqliteFile(const QString& path) {
    db::ConnectionSettings settings;
    settings.backend = db::Backend::SQLite;
    settings.database = path;
    return settings;
}

// A database file holding the table "ledger" (idnum, stuname) alone, in the
// file itself, with no log beside it.
void MakeLedgerFile(const QString& path, const QStringList& ids = {}) {
    db::Connection c;
    c.Open(SqliteFile(path));
    c.Exec("CREATE TABLE ledger (idnum VARCHAR(18), stuname VARCHAR(30))");
    for (const QString& id : ids) c.Exec("INSERT INTO ledger (idnum, stuname) VALUES (?, 'file of its own')", {id});
}

// What a use of a file threw, or "done".
QString Thrown(const std::function<void()>& use) {
    try {
        use();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("done");
}

// A fee database on SQLite with a ledger, this program's connection to it,
// a second connection of this program that a restore is tried on, a backup
// of it, and another workstation beside.
struct Live {
    TestDb t;
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> restorer;
    std::unique_ptr<OtherWorkstation> other;
    QString backup;
    int saves = 0;

    Live() {
        t.conn().Exec("CREATE TABLE ledger (idnum VARCHAR(18), stuname VARCHAR(30))");
        backup = dir.filePath("backup.dat");
        db::WriteBackup(t.conn(), backup);
        restorer = std::make_unique<db::Connection>();
        restorer->Open(t.settings());
        other = std::make_unique<OtherWorkstation>(t.settings());
        Saved();
    }
    QString Database() const { return t.settings().database; }
    // The database's files, named as the row of a case names them.
    QString File(const QString& kind) const {
        return kind == "lock" ? db::sqlite::LockFile(Database()) : Database() + (kind == "database" ? "" : kind);
    }
    QStringList Files() const { return {File("database"), File("-wal"), File("-shm"), File("lock")}; }
    // Both workstations save; a restore is refused.
    void Saved() {
        ++saves;
        QCOMPARE(other->Save(QStringLiteral("W%1").arg(saves)), QString("saved"));
        db::Transaction tx(&t.conn());
        t.conn().Exec("INSERT INTO ledger (idnum, stuname) VALUES (?, 'this workstation')",
                      {QStringLiteral("P%1").arg(saves)});
        tx.Commit();
        QVERIFY_THROWS_EXCEPTION(db::DatabaseInUse, db::RestoreBackup(*restorer, backup, schema::TakeRestored));
        QVERIFY(restorer->IsOpen());
    }
    // Every save of both is there, and the database is whole.
    void Whole() {
        QCOMPARE(t.conn().Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(t.Count("ledger", "idnum LIKE 'W%'"), saves);
        QCOMPARE(t.Count("ledger", "idnum LIKE 'P%'"), saves);
    }
};

// A file of no harm beside the database: a workbook, or a zip archive.
QString Harmless(const Live& l, bool archive) {
    const QString harmless = l.dir.filePath("收费.xls");
    if (archive) {
        ziparchive::AddData(harmless, "x", "N.b64", 6);
    } else {
        xls::Workbook book;
        book.AddSheet("Sheet1");
        xls::SaveWorkbook(book, harmless);
    }
    return harmless;
}

// A link in a folder of its own that turns to the database and back to a
// harmless file, each turn one step, for as long as the object lives.
struct SwappingLink {
    QString link, spare;
    std::atomic<bool> stop = false;
    std::thread swapper;
    SwappingLink(const Live& l, const QString& harmless)
        : link(l.dir.filePath("swap/link.xls")), spare(l.dir.filePath("swap/link.spare")) {
        QDir(l.dir.path()).mkdir("swap");
        QFile::link(harmless, link);
        swapper = std::thread([this, database = l.Database(), harmless] {
            namespace fs = std::filesystem;
            const fs::path to[] = {fs::path(database.toStdString()), fs::path(harmless.toStdString())};
            for (int turn = 0; !stop; ++turn) {
                std::error_code ec;
                fs::remove(fs::path(spare.toStdString()), ec);
                fs::create_symlink(to[turn % 2], fs::path(spare.toStdString()), ec);
                fs::rename(fs::path(spare.toStdString()), fs::path(link.toStdString()), ec);
            }
        });
    }
    ~SwappingLink() {
        stop = true;
        swapper.join();
    }
};

using Use = std::function<void(Live&, const QString& path)>;

// What the program does with a file an operator chose, by the name of the
// case.
const QMap<QString, Use>& Uses() {
    static const QMap<QString, Use> uses = {
        // readers
        {"xls import", [](Live&, const QString& p) { xls::ReadWorkbook(p); }},
        {"解压 of a bill package", [](Live&, const QString& p) { ziparchive::ReadEntry(p, {"N.b64"}); }},
        {"dBASE import", [](Live&, const QString& p) { dbf::ReadTable(p, {"XH"}); }},
        {"backup check", [](Live&, const QString& p) { db::BackupTables(db::Backend::SQLite, p); }},
        {"restore", [](Live& l, const QString& p) { db::RestoreBackup(*l.restorer, p, schema::TakeRestored); }},
        {"file packed into a zip", [](Live& l, const QString& p) {
             ziparchive::AddFile(l.dir.filePath("x.zip"), p, "x", 6);
         }},
        {"copy to the workstation", [](Live& l, const QString& p) { files::CopyInto(p, l.dir.path()); }},
        // writers
        {"xls export", [](Live&, const QString& p) {
             xls::Workbook book;
             book.AddSheet("Sheet1");
             xls::SaveWorkbook(book, p);
         }},
        {"bank list of two streams", [](Live&, const QString& p) {
             xls::Workbook book;
             book.AddSheet("Sheet1");
             xls::SaveDualWorkbook(book, p);
         }},
        {"file written in place (解密, 解压)", [](Live&, const QString& p) { files::WriteInPlace(p, "x"); }},
        {"earlier file kept aside", [](Live&, const QString& p) {
             files::Replacing earlier(p);
             earlier.KeepEarlier();
         }},
        {"zip archive", [](Live&, const QString& p) { ziparchive::AddData(p, "x", "x", 6); }},
        {"backup", [](Live& l, const QString& p) { db::WriteBackup(l.t.conn(), p); }},
        {"copy into the database's folder", [](Live& l, const QString& p) {
             const QString same = l.dir.filePath(QFileInfo(p).fileName());
             files::WriteInPlace(same, "x");
             files::CopyInto(same, QFileInfo(p).absolutePath());
         }},
        {"file replaced by an empty one", [](Live&, const QString& p) { files::CreateEmptyOwnerOnly(p); }},
    };
    return uses;
}

}  // namespace

class DatabaseFilesTest : public QObject {
    Q_OBJECT
private slots:
    void readersAndWritersRefuseTheDatabasesFiles_data() {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("kind");
        for (const QString& use : Uses().keys())
            for (const char* kind : {"database", "-wal", "-shm", "-journal", "lock"})
                QTest::newRow(qPrintable(use + " given " + kind)) << use << QString(kind);
    }
    void readersAndWritersRefuseTheDatabasesFiles() {
        QFETCH(QString, use);
        QFETCH(QString, kind);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString path = l.File(kind);
        const QStringList locks = LocksOn(l.Files());
        QVERIFY(!locks.isEmpty());
        const QString thrown = Thrown([&] { Uses()[use](l, path); });
        QVERIFY2(thrown.contains(kRefused), qPrintable(thrown));
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
        QCOMPARE(QFileInfo::exists(path), kind != "-journal");
        l.Saved();
        l.Whole();
    }

    // The same file by another name: a symbolic link, a hard link, a path
    // with "..".
    void otherNamesOfTheFilesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("symbolic link") << "symbolic";
        QTest::newRow("hard link") << "hard";
        QTest::newRow("path through ..") << "dots";
    }
    void otherNamesOfTheFilesAreRefused() {
        QFETCH(QString, name);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QStringList locks = LocksOn(l.Files());
        for (const QString& file : l.Files()) {
            QString path = l.dir.filePath("other name.xls");
            QFile::remove(path);
            if (name == "symbolic") QVERIFY(QFile::link(file, path));
            if (name == "hard") QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()) == 0);
            if (name == "dots") {
                const QFileInfo info(file);
                path = info.absolutePath() + "/../" + info.absoluteDir().dirName() + "/" + info.fileName();
            }
            for (const Use& use : {Uses()["xls import"], Uses()["xls export"]}) {
                const QString thrown = Thrown([&] { use(l, path); });
                QVERIFY2(thrown.contains(kRefused), qPrintable(thrown));
            }
        }
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
    }

    // The folder of the files by another path: a symbolic link to it, and,
    // where the system lets the test make one, a bind mount of it. A file
    // that does not exist yet (the rollback journal of a database in
    // write-ahead-log mode) is known by its folder and its name, so that an
    // export written under its name never keeps a new workstation out.
    void otherPathsOfTheFolderAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("symbolic link to the folder") << "symbolic";
        QTest::newRow("bind mount of the folder") << "bind";
    }
    void otherPathsOfTheFolderAreRefused() {
        QFETCH(QString, path);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString folder = QFileInfo(l.Database()).absolutePath();
        const QString other = l.dir.filePath("other path");
        if (path == "symbolic") QVERIFY(QFile::link(folder, other));
        if (path == "bind") {
            QVERIFY(QDir().mkpath(other));
            if (QProcess::execute("mount", {"--bind", folder, other}) != 0)
                QSKIP("the system lets this test mount nothing");
        }
        const auto unmount = qScopeGuard([&] {
            if (path == "bind") QProcess::execute("umount", {other});
        });
        const QStringList locks = LocksOn(l.Files());
        for (const QString kind : {"database", "-wal", "-shm", "-journal", "lock"}) {
            const QString file = QDir(other).filePath(QFileInfo(l.File(kind)).fileName());
            QCOMPARE(QFileInfo::exists(file), kind != "-journal");
            for (const QString use : {"xls export", "xls import", "file written in place (解密, 解压)",
                                      "file replaced by an empty one", "zip archive"}) {
                const QString thrown = Thrown([&] { Uses()[use](l, file); });
                QVERIFY2(thrown.contains(kRefused), qPrintable(kind + " " + use + ": " + thrown));
            }
            QCOMPARE(QFileInfo::exists(file), kind != "-journal");
        }
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
        // a workstation starting now opens the database
        OtherWorkstation newcomer(l.t.settings());
        QCOMPARE(newcomer.Save("N1"), QString("saved"));
        l.Saved();
        QCOMPARE(l.t.Count("ledger", "idnum = 'N1'"), 1);
        l.Whole();
    }

    // A link whose target changes between the check of the path and the
    // opening: the program's readers compare the opened file with the
    // database's files once more, keep the handle of one of them open (its
    // closing would let go of SQLite's locks) and read nothing of it.
    void linkSwappedBeforeTheOpeningReadsNothing_data() {
        QTest::addColumn<QString>("use");
        for (const char* use : {"xls import", "解压 of a bill package", "copy to the workstation", "earlier file kept aside"})
            QTest::newRow(use) << QString(use);
    }
    void linkSwappedBeforeTheOpeningReadsNothing() {
        QFETCH(QString, use);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString harmless = Harmless(l, use == "解压 of a bill package");
        const SwappingLink swapping(l, harmless);
        const QString& link = swapping.link;
        const QStringList locks = LocksOn(l.Files());
        // until the swap falls between the check and the opening once: a
        // handle of this program's own left on the database
        const int engines = HandlesOn(l.Database());
        int rounds = 0;
        for (; rounds < 20000 && HandlesOn(l.Database()) == engines; ++rounds) {
            const QString thrown = Thrown([&] { Uses()[use](l, link); });
            QVERIFY2(thrown == "done" || thrown.contains(kRefused), qPrintable(thrown));
        }
        // a handle on the database closed would have let go of its locks
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
        if (HandlesOn(l.Database()) == engines) QSKIP("the swap never fell between the check and the opening");
        l.Saved();
        l.Whole();
    }

    // The same for the writers: the workbook or archive is written into a
    // new file beside the link, which then takes the link's own name, so the
    // database is neither written, replaced nor opened (closing a handle on
    // it would let go of its locks), whichever way the link turns meanwhile.
    void linkSwappedWhileWritingWritesNoneOfTheFiles_data() {
        QTest::addColumn<QString>("use");
        for (const char* use : {"xls export", "bank list of two streams", "zip archive"})
            QTest::newRow(use) << QString(use);
    }
    void linkSwappedWhileWritingWritesNoneOfTheFiles() {
        QFETCH(QString, use);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString harmless = Harmless(l, use == "zip archive");
        const SwappingLink swapping(l, harmless);
        const QStringList locks = LocksOn(l.Files());
        const files::FileIdentity database = files::IdentityOf(l.Database());
        const int engines = HandlesOn(l.Database());
        const auto untouched = [&] {
            return files::IdentityOf(l.Database()) == database && HandlesOn(l.Database()) >= engines &&
                   Gone(locks, LocksOn(l.Files())).isEmpty();
        };
        for (int round = 0; round < 1000 && untouched(); ++round) {
            const QString thrown = Thrown([&] { Uses()[use](l, swapping.link); });
            QVERIFY2(thrown == "done" || thrown.contains(kRefused), qPrintable(thrown));
        }
        QVERIFY(files::IdentityOf(l.Database()) == database);
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
        l.Saved();
        l.Whole();
    }

    // A database file moved, renamed or given a second name (a hard link)
    // while workstations save: SQLite keeps what they save in a log beside
    // the name they opened, which a workstation opening the file by its new
    // name does not read. So no save is reported done after the change:
    // each is refused, saying that the program must be started again, and
    // each workstation writes its log into the file it has open, wherever
    // it lies now, leaving no log beside the old name. What was saved
    // before the change is in the file; where another workstation opened
    // it by its new name meanwhile, in what that one read.
    void databaseFileMovedWhileWorkstationsSave_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("newcomer");  // a workstation opens the file by its new name and saves
        QTest::newRow("renamed") << "renamed" << false;
        QTest::newRow("renamed, opened by the new name") << "renamed" << true;
        QTest::newRow("moved to another folder") << "moved" << false;
        QTest::newRow("moved, opened where it is now") << "moved" << true;
        QTest::newRow("given a second name") << "linked" << false;
    }
    void databaseFileMovedWhileWorkstationsSave() {
        QFETCH(QString, change);
        QFETCH(bool, newcomer);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("moved"));
        const db::ConnectionSettings opened = SqliteFile(dir.filePath("a.db"));
        const db::ConnectionSettings now = SqliteFile(dir.filePath(change == "moved" ? "moved/a.db" : "b.db"));
        auto here = std::make_unique<db::Connection>();
        here->Open(opened);
        here->Exec("CREATE TABLE ledger (idnum VARCHAR(18), stuname VARCHAR(30))");
        // the table is in the file itself, as an office's tables long are
        here->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        auto other = std::make_unique<OtherWorkstation>(opened);
        QMap<QString, QString> said;  // ID number -> what the save said
        const auto saveBoth = [&](int round) {
            const QString mine = QStringLiteral("P%1").arg(round);
            said[mine] = QStringLiteral("saved");
            try {
                db::Transaction tx(here.get());
                here->Exec("INSERT INTO ledger (idnum, stuname) VALUES (?, 'this workstation')", {mine});
                tx.Commit();
            } catch (const db::DbError& e) {
                said[mine] = e.message();
            }
            const QString its = QStringLiteral("W%1").arg(round);
            said[its] = other->Save(its);
        };
        for (int round = 1; round <= 5; ++round) saveBoth(round);
        for (const QString& answer : said) QCOMPARE(answer, QString("saved"));
        const QStringList before = said.keys();

        if (change == "linked")
            QVERIFY(::link(QFile::encodeName(opened.database).constData(), QFile::encodeName(now.database).constData()) == 0);
        else
            QVERIFY(QFile::rename(opened.database, now.database));
        std::unique_ptr<OtherWorkstation> later;
        if (newcomer) {
            later = std::make_unique<OtherWorkstation>(now);
            for (const char* id : {"N1", "N2", "N3"}) QCOMPARE(later->Save(id), QString("saved"));
        }
        for (int round = 6; round <= 10; ++round) saveBoth(round);
        for (auto it = said.cbegin(); it != said.cend(); ++it)
            if (!before.contains(it.key())) QCOMPARE(it.value(), FileMovedLine(opened.database));
        // no log of theirs beside the old name; where another workstation
        // has the file open by its new name, an empty one
        if (change != "linked") {
            if (newcomer) QCOMPARE(QFileInfo(opened.database + "-wal").size(), 0);
            else QVERIFY(!QFileInfo::exists(opened.database + "-wal"));
        }
        other.reset();
        later.reset();
        here->Close();

        // the saves are in the file where it is now; a second name taken
        // away, in the file under its one name
        db::ConnectionSettings found = now;
        if (change == "linked") {
            QVERIFY(QFile::remove(now.database));
            found = opened;
        }
        db::Connection reader;
        reader.Open(found);
        QCOMPARE(reader.Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        for (auto it = said.cbegin(); it != said.cend(); ++it) {
            // before the change, with another workstation saving by the new
            // name: that one read the file without them
            if (newcomer && before.contains(it.key())) continue;
            if (it.value() == "saved")
                QVERIFY2(reader.Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = ?", {it.key()}).toInt() == 1,
                         qPrintable(it.key()));
        }
        if (newcomer) QCOMPARE(reader.Scalar("SELECT COUNT(*) FROM ledger WHERE idnum LIKE 'N%'").toInt(), 3);
    }

    // A database file put back under its name after another workstation
    // saved on it under another, or replaced by another sound database,
    // while a workstation had it open. A workstation that acts after the
    // change writes its log into the file it has open and closes, whatever
    // it does (here it reads), so that the next opening finds no log of it.
    // One that ended without a word (a power cut) leaves its log beside the
    // name: the next opening refuses the file, the log being older than the
    // file's last change, and leaves both untouched; with the log moved
    // aside, the file opens. Either way the file opened is whole and holds
    // every save reported done on it.
    void databaseFilePutBackOrReplaced_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("killed");  // the workstation ended without a word after the change
        QTest::newRow("put back, the workstation acts") << "put back" << false;
        QTest::newRow("put back, the workstation was killed") << "put back" << true;
        QTest::newRow("replaced, the workstation acts") << "replaced" << false;
        QTest::newRow("replaced, the workstation was killed") << "replaced" << true;
    }
    void databaseFilePutBackOrReplaced() {
        QFETCH(QString, change);
        QFETCH(bool, killed);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        QTemporaryDir dir;
        const db::ConnectionSettings a = SqliteFile(dir.filePath("a.db")), b = SqliteFile(dir.filePath("b.db"));
        const QString log = a.database + "-wal";
        MakeLedgerFile(a.database);

        // workstation r saves on a.db: its saves are in its log
        std::unique_ptr<db::Connection> here;
        std::unique_ptr<OtherWorkstation> r;
        QStringList done;  // the saves reported done on the file that ends as a.db
        if (killed) {
            r = std::make_unique<OtherWorkstation>(a);
            for (int i = 1; i <= 5; ++i) QCOMPARE(r->Save(QStringLiteral("R%1").arg(i)), QString("saved"));
        } else {
            here = std::make_unique<db::Connection>();
            here->Open(a);
            for (int i = 1; i <= 5; ++i) {
                db::Transaction tx(here.get());
                here->Exec("INSERT INTO ledger (idnum, stuname) VALUES (?, 'r')", {QStringLiteral("R%1").arg(i)});
                tx.Commit();
            }
        }
        QVERIFY(QFileInfo(log).size() > 32);

        if (change == "put back") {
            // a.db moved to b.db, where workstation s saves; then put back
            QVERIFY(QFile::rename(a.database, b.database));
            if (killed) r->Kill();
            else QCOMPARE(Thrown([&] { here->Scalar("SELECT COUNT(*) FROM ledger"); }), FileMovedLine(a.database));
            // r's saves went with the file it wrote them into
            if (!killed) for (int i = 1; i <= 5; ++i) done << QStringLiteral("R%1").arg(i);
            auto s = std::make_unique<OtherWorkstation>(b);
            for (int i = 1; i <= 210; ++i) {
                const QString id = QStringLiteral("S%1").arg(i);
                QCOMPARE(s->Save(id), QString("saved"));
                done << id;
            }
            s.reset();
            QVERIFY(QFile::rename(b.database, a.database));
        } else {
            // another sound database moved over a.db
            const QString c = dir.filePath("c.db");
            MakeLedgerFile(c, {"C1", "C2", "C3"});
            done << "C1" << "C2" << "C3";
            std::filesystem::rename(QFile::encodeName(c).toStdString(), QFile::encodeName(a.database).toStdString());
            if (killed) r->Kill();
            else QCOMPARE(Thrown([&] { here->Scalar("SELECT COUNT(*) FROM ledger"); }), FileMovedLine(a.database));
        }
        // a workstation that acted left no log; every later action is refused
        if (!killed) {
            QVERIFY(!QFileInfo::exists(log));
            QCOMPARE(Thrown([&] { here->Scalar("SELECT 1"); }), FileMovedLine(a.database));
        }

        db::Connection reader;
        if (killed) {
            QVERIFY(QFileInfo(log).size() > 32);
            // the workstation ended an hour before the file changed
            std::filesystem::last_write_time(QFile::encodeName(log).toStdString(),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
            const QByteArray file = testsupport::ReadBytes(a.database), itsLog = testsupport::ReadBytes(log);
            const QString refusal = Thrown([&] { reader.Open(a); });
            QVERIFY2(refusal.startsWith("无法打开数据库文件：" + QDir::toNativeSeparators(a.database) + "。它旁边的日志文件 " +
                                        QDir::toNativeSeparators(log) + " 最后写入于 "),
                     qPrintable(refusal));
            QVERIFY(!reader.IsOpen());
            QCOMPARE(testsupport::ReadBytes(a.database), file);
            QCOMPARE(testsupport::ReadBytes(log), itsLog);
            QVERIFY(QFile::rename(log, log + ".kept"));
        }
        reader.Open(a);
        QCOMPARE(reader.Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        for (const QString& id : done)
            QVERIFY2(reader.Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = ?", {id}).toInt() == 1, qPrintable(id));
        QCOMPARE(reader.Scalar("SELECT COUNT(*) FROM ledger").toInt(), done.size());
        r.reset();
        here.reset();
    }

    // An opening refused once SQLite has read the file (here the caller
    // does not take the database) leaves the file and the log beside it as
    // they were: the log of a workstation that ended without a word is not
    // written into a file the program did not take.
    void refusedOpeningLeavesTheFileAndItsLog() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        QTemporaryDir dir;
        const db::ConnectionSettings a = SqliteFile(dir.filePath("a.db"));
        MakeLedgerFile(a.database);
        {
            OtherWorkstation r(a);
            QCOMPARE(r.Save("R1"), QString("saved"));
            r.Kill();
        }
        const QString log = a.database + "-wal";
        const QByteArray file = testsupport::ReadBytes(a.database), itsLog = testsupport::ReadBytes(log);
        QVERIFY(itsLog.size() > 32);
        db::Connection refused;
        QCOMPARE(Thrown([&] { refused.Open(a, [](db::Connection&) { throw db::DbError("not ours"); }); }),
                 QString("not ours"));
        QCOMPARE(testsupport::ReadBytes(a.database), file);
        QCOMPARE(testsupport::ReadBytes(log), itsLog);
        // taken, it holds the save
        db::Connection taken;
        taken.Open(a);
        QCOMPARE(taken.Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = 'R1'").toInt(), 1);
    }

    // An open or save dialog given one of the files says what it is and
    // asks again.
    void dialogsRefuseTheDatabasesFiles_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"database", "-wal", "-shm", "-journal", "lock"}) QTest::newRow(kind) << QString(kind);
    }
    void dialogsRefuseTheDatabasesFiles() {
        QFETCH(QString, kind);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString path = l.File(kind);
        const QString other = l.dir.filePath("收费.xls");
        for (const QString& dialog : {QStringLiteral("open"), QStringLiteral("save")}) {
            testsupport::QueuePath(path);
            testsupport::QueuePath(other);
            testsupport::Reply();
            const QString chosen = dialog == "open" ? ui::GetOpenFileName(nullptr, "打开", "*.xls (*.xls)")
                                                    : ui::GetSaveFileName(nullptr, "保存为", "*.xls (*.xls)");
            QCOMPARE(chosen, other);
            const auto boxes = testsupport::Messages();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.startsWith("文件 " + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + " " +
                                              kRefused),
                     qPrintable(boxes[0].text));
            // which database's it is
            QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(l.Database())), qPrintable(boxes[0].text));
            QVERIFY2(boxes[0].text.endsWith("。程序不能打开、写入或替换它，请另选一个文件。"), qPrintable(boxes[0].text));
        }
        l.Saved();
        l.Whole();
    }

    // The share of the lock file that keeps a restore out belongs to the
    // connection's own opening of it: a handle on it opened and closed
    // anywhere else in the program lets go of nothing.
    void lockFileShareOutlivesOtherHandles() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QString lock = l.File("lock");
        const QStringList locks = LocksOn({lock});
        QVERIFY(!locks.isEmpty());
        {
            QFile other(lock);
            QVERIFY(other.open(QIODevice::ReadOnly));
        }
        QCOMPARE(Gone(locks, LocksOn({lock})), QString());
        l.Saved();
        l.Whole();
    }

    // Qt's dialog listing the database's folder names each file's type by
    // its name: it opens none of them, and every lock stays.
    void fileDialogListsTheDatabasesFolderWithoutOpeningItsFiles() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Live l;
        const QStringList locks = LocksOn(l.Files());
        const auto dialog = ui::NewFileDialog(nullptr, "保存为", "*.xls (*.xls)", QFileInfo(l.Database()).absolutePath());
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        const auto* files = qobject_cast<const QFileSystemModel*>(dialog->proxyModel()->sourceModel());
        QVERIFY(files);
        const auto typed = [&] {
            for (const QString& file : l.Files())
                if (files->index(file, 2).data().toString().isEmpty()) return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(typed(), 20000);
        QCOMPARE(Gone(locks, LocksOn(l.Files())), QString());
        dialog->close();
        l.Saved();
        l.Whole();
    }
};

int main(int argc, char** argv) {
    if (int code; testsupport::RunAsWorkstation(argc, argv, &code)) return code;
    ui::Application app(argc, argv);
    testsupport::Init();
    DatabaseFilesTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "databasefiles_test.moc"
