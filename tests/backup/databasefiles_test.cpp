// The files of the SQLite database are SQLite's alone. Every reader and
// writer of files, given the database, its "-wal", "-shm", "-journal" or
// lock file, refuses it before opening it, with a message saying what it
// is; a file dialog refuses it where it is chosen; a dialog listing the
// database's folder opens none of its files. Beside a second workstation,
// the program's locks stay where they were, the saves of both workstations
// are kept, the database stays whole, and a restore is still refused.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QSet>
#include <QTemporaryDir>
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
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "platform/zip/ZipArchive.h"
#include "schema/BackupCheck.h"
#include "schema/Schema.h"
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

// The locks of before that are gone now, one a line.
QString Gone(const QStringList& before, const QStringList& now) {
    QStringList gone;
    for (const QString& lock : before)
        if (!now.contains(lock)) gone << lock;
    return gone.join('\n');
}

const QString kRefused = QStringLiteral("是收费系统正在使用的");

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
