// Backup and restore of the fee database: names of the backup set, the zip
// copy and the workstation copies, pruning of old sets and of what broken
// backups left (never the database's own files), permissions of the files, restore while the program runs,
// restore while other workstations use the database, come in meanwhile or
// another program holds the file, what a restore leaves behind, files that
// must not be restored, and
// PostgreSQL tools that hang or outlive the program.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <zip.h>

#include "platform/db/Backup.h"
#include "platform/db/DataSet.h"
#include "platform/db/PgTools.h"
#include "platform/db/SqliteHold.h"
#include "platform/ui/FileDialogs.h"
#include "schema/BackupCheck.h"
#include "schema/Schema.h"
#include "shell/BackupSet.h"
#include "shell/Bf.h"
#include "shell/Startup.h"
#include "shell/Veldform.h"
#include "shell/Windows.h"
#include "support/FileModes.h"
#include "support/OtherWorkstation.h"
#include "support/TestSupport.h"

using testsupport::OtherWorkstation;
using testsupport::TestDb;

namespace {

// The entries of a zip archive: name -> content.
QMap<QString, QByteArray> ZipEntries(const QString& path) {
    QMap<QString, QByteArray> entries;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(za);
    return entries;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The permission bits of a file or folder.
int Mode(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Puts into folder a stand-in for a PostgreSQL tool that notes its process
// id in the file "pid" of the folder and then hangs; given the real tool, it
// runs that one for a listing of an archive.
void HangingTool(const QString& folder, const QString& name, const QString& realForListing = QString()) {
    const QString path = QDir(folder).filePath(name);
    QByteArray script = "#!/bin/sh\n";
    if (!realForListing.isEmpty())
        script += "case \" $* \" in *\" --list \"*) exec '" + QFile::encodeName(realForListing) + "' \"$@\";; esac\n";
    WriteFile(path, script + "echo $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 120\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Puts into folder a stand-in for pg_restore that runs the real one, but for
// a restore only once the file "go" is in the folder; it makes the file
// "started" first.
void PausedTool(const QString& folder, const QString& real) {
    const QString path = QDir(folder).filePath("pg_restore");
    const QByteArray tool = "'" + QFile::encodeName(real) + "'";
    WriteFile(path, "#!/bin/sh\n"
                    "here=\"$(dirname \"$0\")\"\n"
                    "case \" $* \" in *\" --list \"*) exec " + tool + " \"$@\";; esac\n"
                    "touch \"$here/started\"\n"
                    "i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                    "exec " + tool + " \"$@\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

qint64 NotedPid(const QString& folder) { return ReadAll(QDir(folder).filePath("pid")).trimmed().toLongLong(); }

// Whether a process runs (an ended one not yet reaped counts as ended).
bool Alive(qint64 pid) {
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// Every table of a database with all its rows, and on SQLite the file's
// application id, as one text.
// Another program on the SQLite database file that keeps it to itself (an
// exclusive lock, kept until it closes the file), as a tool on the file may.
class FileKeeper {
public:
    explicit FileKeeper(const QString& file) {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~FileKeeper() { sqlite3_close(handle_); }
    // true once it holds the file
    bool Keep() {
        return sqlite3_exec(handle_, "PRAGMA locking_mode = EXCLUSIVE; UPDATE ledger SET stuname = stuname", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* handle_ = nullptr;
};

QString Everything(db::Connection& c) {
    QStringList tables;
    for (const QString& table : c.TableNames()) {
        QSqlQuery q = c.Exec("SELECT * FROM \"" + table + "\"");
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            rows << values.join('|');
        }
        rows.sort();
        tables << QStringLiteral("%1 (%2 rows)\n%3").arg(table).arg(rows.size()).arg(rows.join('\n'));
    }
    if (!c.IsPostgres()) tables << "application_id " + c.Scalar("PRAGMA application_id").toString();
    return tables.join("\n\n");
}

// Makes an empty database into one as the last build before our mark left
// it: at version 51, unmarked.
void MakeEarlierBuildsDatabase(db::Connection& c) {
    QList<schema::Step> earlier;
    for (const schema::Step& step : schema::AllSteps())
        if (step.version <= 51) earlier << step;
    schema::Migrate(c, earlier);
    c.Exec("DROP TABLE veldor_database");
    if (!c.IsPostgres()) c.Exec("PRAGMA application_id = 0");
}

// The time limit of PostgreSQL tools and the folder of stand-in tools, for
// one test.
struct ToolSettings {
    int previous;
    explicit ToolSettings(int limitMs, const QString& folder = QString())
        : previous(db::pg::SetTimeLimit(limitMs)) {
        db::pg::testing::SetToolFolder(folder);
    }
    ~ToolSettings() {
        db::pg::SetTimeLimit(previous);
        db::pg::testing::SetToolFolder(QString());
    }
};

// A fee database with ledger-like rows, the program's windows on it, and the
// backup window open and connected. Backups go to folder(), workstation
// copies to workstation(). The program's own connection is the only one to
// the database besides the backup window's.
struct Fixture {
    TestDb t;
    testsupport::StrictQueues strict;
    QTemporaryDir dir;

    explicit Fixture(const QString& workstationSetting = QString()) {
        const QString program = t.ProgramDir();
        QDir().mkpath(folder());
        QFile ini(QDir(program).filePath("server.ini"));
        if (ini.open(QIODevice::Append))
            ini.write(("[backup]\nworkstationfolder=" +
                       (workstationSetting.isEmpty() ? workstation() : workstationSetting) + "\n")
                          .toUtf8());
        ini.close();
        schema::ExecDdl(t.conn(), "CREATE TABLE ledger (xid {ID}, idnum VARCHAR(18) NOT NULL, "
                                  "schoolyear VARCHAR(4), stuname VARCHAR(30), tuition NUMERIC(14,2) DEFAULT 0)");
        Insert("44010119900101001X", "张三", "4800.50");
        Insert("440101199202023456", "O'Brien", "1234567.89");
        CreateProgramWindows(program);
        t.conn().Close();
        bfhf->show();
        testsupport::Click(bfhf, "Button4");
        testsupport::Messages();
    }
    ~Fixture() {
        bfhf->hide();
        DestroyProgramWindows();
    }
    // The program's connection.
    db::Connection& db() { return *db::Connection::Main(); }
    QString folder() const { return dir.filePath("server share"); }
    QString workstation() const { return dir.filePath("sfbaks"); }
    void Insert(const QString& idnum, const QString& name, const QString& amount) {
        db().Exec("INSERT INTO ledger (idnum, schoolyear, stuname, tuition) VALUES (?, '2013', ?, ?)",
                  {idnum, name, amount});
    }
    // The rows of the ledger as one text, in key order.
    QString Ledger() {
        QStringList rows;
        QSqlQuery q = db().Exec("SELECT xid, idnum, stuname, tuition FROM ledger ORDER BY xid");
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                db::DefaultText(q.value(3))}
                        .join('|');
        return rows.join('\n');
    }
    QString Backup(const QString& name = "sfhzbak.dat") {
        testsupport::QueuePath(QDir(folder()).filePath(name));
        testsupport::Reply();  // every backup ends in one box
        testsupport::Click(bfhf, "Button1");
        return backupset::BackupFile(QDir(folder()).filePath(name), QDate::currentDate());
    }
    void Restore(const QString& path) {
        testsupport::QueuePath(path);
        testsupport::Reply();  // and so does every restore
        testsupport::Click(bfhf, "Button2");
    }
};

}  // namespace

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void namesOfTheBackupSet_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("zip");
        QTest::newRow("without .dat") << "/srv/baks/sfhzbak" << "/srv/baks/sfhzbak2013-10-28.dat"
                                      << "/srv/baks/sfhzbak2013-10-28.zip";
        QTest::newRow("with .dat") << "/srv/baks/sfhzbak.dat" << "/srv/baks/sfhzbak2013-10-28.dat"
                                   << "/srv/baks/sfhzbak2013-10-28.zip";
        QTest::newRow("other extension") << "/srv/baks/收费.bak" << "/srv/baks/收费2013-10-28.dat"
                                         << "/srv/baks/收费2013-10-28.zip";
        QTest::newRow("dot in folder only") << "/srv/v1.2/sfhzbak" << "/srv/v1.2/sfhzbak2013-10-28.dat"
                                            << "/srv/v1.2/sfhzbak2013-10-28.zip";
    }
    void namesOfTheBackupSet() {
        QFETCH(QString, chosen);
        QFETCH(QString, backup);
        QFETCH(QString, zip);
        QCOMPARE(backupset::BackupFile(chosen, QDate(2013, 10, 28)), backup);
        QCOMPARE(backupset::ZipFile(backup), zip);
    }

    void windowStates() {
        Fixture f;
        QVERIFY(bfhf->Button1->isEnabled() && bfhf->Button2->isEnabled() && !bfhf->Button4->isEnabled());
        QVERIFY(bfhf->ADOConnection1->IsOpen());
        bfhf->Button3Click();
        QVERIFY(!bfhf->isVisible());
        QVERIFY(!bfhf->ADOConnection1->IsOpen());
        bfhf->Edit3->setText("/kept");
        bfhf->show();
        QVERIFY(!bfhf->Button1->isEnabled() && !bfhf->Button2->isEnabled());
        QVERIFY(bfhf->Button4->isEnabled() && bfhf->Button3->isEnabled());
        QVERIFY(bfhf->Edit1->isReadOnly() && !bfhf->Edit1->text().isEmpty());
        QCOMPARE(bfhf->Edit3->text(), QString("/kept"));
        QCOMPARE(bfhf->StatusText(), QString());

        // a database file that has gone is not made anew by connecting
        if (testsupport::Backend() == db::Backend::SQLite) {
            const QString file = f.t.settings().database;
            QVERIFY(QFile::rename(file, file + ".away"));
            testsupport::Reply();
            bfhf->Button4Click();
            QCOMPARE(testsupport::Messages().size(), 1);
            QVERIFY(!QFile::exists(file));
            QVERIFY(!bfhf->Button1->isEnabled() && bfhf->Button4->isEnabled());
            QVERIFY(QFile::rename(file + ".away", file));
        }
    }

    // The whole round: backup, later changes, restore gives back the backup's
    // data while the program keeps running.
    void backupThenRestoreGivesBackTheData() {
        Fixture f;
        const QString before = f.Ledger();
        const QString backup = f.Backup();
        QCOMPARE(testsupport::Boxes(), QStringList{"提示信息|information|备份完成。"});
        QCOMPARE(bfhf->StatusText(), QString());
        const QString zip = backupset::ZipFile(backup);
        QVERIFY(QFileInfo(backup).isFile());
        const auto entries = ZipEntries(zip);
        QCOMPARE(entries.keys(), QStringList{QFileInfo(backup).fileName()});
        QCOMPARE(entries.first(), ReadAll(backup));
        QCOMPARE(ReadAll(QDir(f.workstation()).filePath(QFileInfo(backup).fileName())), ReadAll(backup));
        QCOMPARE(ReadAll(QDir(f.workstation()).filePath(QFileInfo(zip).fileName())), ReadAll(zip));

        f.db().Exec("DELETE FROM ledger WHERE stuname = ?", {"张三"});
        f.db().Exec("UPDATE ledger SET tuition = 1");
        f.Insert("440101199303033333", "李四", "99.99");
        schema::ExecDdl(f.db(), "CREATE TABLE made_later (xid {ID}, note VARCHAR(10))");
        QVERIFY(f.Ledger() != before);

        // a window's data set on the old database is closed
        db::DataSet* held = new db::DataSet(sfcl);
        held->Open("SELECT idnum FROM ledger");
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QCOMPARE(f.Ledger(), before);
        QVERIFY(!held->Active());
        QCOMPARE(f.db().Scalar(f.db().IsPostgres()
                                   ? "SELECT COUNT(*) FROM pg_tables WHERE tablename = 'made_later'"
                                   : "SELECT COUNT(*) FROM sqlite_master WHERE name = 'made_later'")
                     .toInt(),
                 0);
        // the program goes on: its connection works and new keys follow the restored ones
        sfcl->ADOConnection1->Exec("INSERT INTO ledger (idnum, stuname) VALUES ('X1', 'after')");
        QVERIFY(sfcl->ADOConnection1->Scalar("SELECT xid FROM ledger WHERE idnum = 'X1'").toInt() > 2);
        QVERIFY(bfhf->ADOConnection1->IsOpen() && bfhf->Button1->isEnabled());
    }

    void secondBackupOnTheSameDayReplacesTheFile() {
        Fixture f;
        const QString first = f.Backup("sfhzbak");
        f.Insert("440101199303033333", "李四", "99.99");
        const QString second = f.Backup("sfhzbak.dat");
        QCOMPARE(first, second);
        QCOMPARE(testsupport::MessageTexts(), QStringList({"备份完成。", "备份完成。"}));
        QCOMPARE(db::BackupColumn(db::Connection::Main()->backend(), second, "ledger", "idnum").size(), 3);
        const auto entries = ZipEntries(backupset::ZipFile(second));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first(), ReadAll(second));
        QCOMPARE(ReadAll(QDir(f.workstation()).filePath(QFileInfo(second).fileName())), ReadAll(second));
        QCOMPARE(QDir(f.folder()).entryList(QDir::Files).size(), 2);  // no leftovers
    }

    void setsDated7To26DaysBackAreRemoved() {
        Fixture f;
        const QDate today = QDate::currentDate();
        auto stem = [&](const QString& folder, int daysBack) {
            return QDir(folder).filePath("sfhzbak" + backupset::DateText(today.addDays(-daysBack)));
        };
        const QList<int> days = {1, 6, 7, 15, 26, 27, 40};
        for (int n : days) {
            WriteFile(stem(f.folder(), n) + ".dat", "old");
            WriteFile(stem(f.folder(), n) + ".zip", "old");
        }
        WriteFile(stem(f.folder(), 10) + ".zip", "zip alone");  // its backup file is gone already
        QDir().mkpath(f.workstation());
        WriteFile(stem(f.workstation(), 15) + ".dat", "copy");
        WriteFile(QDir(f.folder()).filePath("other" + backupset::DateText(today.addDays(-15)) + ".dat"), "x");

        f.Backup();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"备份完成。"});
        for (int n : days) {
            const bool gone = n >= 7 && n <= 26;
            QCOMPARE(QFile::exists(stem(f.folder(), n) + ".dat"), !gone);
            QCOMPARE(QFile::exists(stem(f.folder(), n) + ".zip"), !gone);
        }
        QVERIFY(QFile::exists(stem(f.folder(), 10) + ".zip"));
        QVERIFY(QFile::exists(stem(f.workstation(), 15) + ".dat"));
        QVERIFY(QFile::exists(QDir(f.folder()).filePath("other" + backupset::DateText(today.addDays(-15)) + ".dat")));
    }

    void cancelledDialogs() {
        Fixture f;
        testsupport::QueuePath("");
        testsupport::Reply();
        bfhf->Button1Click();
        auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("没有备份文件名。"));
        QCOMPARE(boxes[0].caption, QString("提示信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Exclamation);
        const auto dialogs = testsupport::Dialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].caption, QString("备份文件保存到"));
        QCOMPARE(dialogs[0].filter, QString("*.dat (*.dat)"));
        testsupport::QueuePath("");
        testsupport::Reply();
        bfhf->Button2Click();
        boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("没有选定源备份文件，请重新选定。"));
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(bfhf->StatusText(), QString());
        QVERIFY(QDir(f.folder()).entryList(QDir::Files).isEmpty());
    }

    // A backup that cannot be written is reported with the reason; nothing
    // else happens.
    void failedBackupIsReported() {
        Fixture f;
        f.Backup("no such folder/sfhzbak");
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("备份失败。"));
        QVERIFY2(boxes[0].detail.contains("no such folder"), qPrintable(boxes[0].detail));
        QCOMPARE(boxes[0].caption, QString("提示信息"));
        QCOMPARE(bfhf->StatusText(), QString("备份失败"));
        QVERIFY(!QDir(f.workstation()).exists());
    }

    // A workstation folder that cannot be made is an error, not a success.
    void failedWorkstationCopyIsReported() {
        QTemporaryDir blocker;
        const QString file = blocker.filePath("a file");
        WriteFile(file, "x");
        Fixture f(file + "/sfbaks");
        const QString backup = f.Backup();
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QVERIFY2(boxes[0].text.contains("sfbaks"), qPrintable(boxes[0].text));
        QCOMPARE(bfhf->StatusText(), QString("正在将备份文件复制到本地计算机，请稍候......"));
        QVERIFY(QFile::exists(backup));
    }

    // A zip copy that cannot be written: the box says that the backup file
    // itself was written, and where; the status line no longer says that it
    // is zipping.
    void failedZipCopyIsReported() {
        Fixture f;
        const QString backup = backupset::BackupFile(QDir(f.folder()).filePath("sfhzbak.dat"), QDate::currentDate());
        QVERIFY(QDir().mkpath(backupset::ZipFile(backup)));  // a folder where the zip copy goes
        QCOMPARE(f.Backup(), backup);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(boxes[0].text, QStringLiteral("备份文件已写入 %1，但没能写出它的压缩副本 %2，两者都没有复制到本地计算机。")
                                    .arg(QDir::toNativeSeparators(backup),
                                         QDir::toNativeSeparators(backupset::ZipFile(backup))));
        QCOMPARE(bfhf->StatusText(), QString("压缩备份文件失败"));
        QVERIFY(QFileInfo(backup).isFile());
        QCOMPARE(db::BackupColumn(f.db().backend(), backup, "ledger", "idnum").size(), 2);
        QVERIFY(!QDir(f.workstation()).exists());
    }

    // Files that are no backup of the fee database, and backups that cannot
    // be restored or brought up to date: the database keeps every table as it
    // was, and the box says why and that nothing was changed.
    void badFileForRestoreChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString notABackup = "所选文件不是收费数据库的备份，数据库没有改变。\n";
        QTest::newRow("text file") << "text" << notABackup;
        QTest::newRow("truncated backup") << "truncated" << "";
        QTest::newRow("damaged backup") << "damaged" << "";
        QTest::newRow("backup of another database") << "foreign" << notABackup + "文件中没有收费数据库的表。";
        QTest::newRow("backup of an empty database") << "empty" << notABackup + "文件中没有收费数据库的表。";
        QTest::newRow("backup from a newer program") << "newer" << notABackup + "备份由较新版本的程序建立";
        QTest::newRow("another program's version table") << "versioned" << notABackup + "文件中没有收费数据库的表。";
        // tables schema_version (version) and users (userno, password) of
        // another program, at a version before or at our first step's
        QTest::newRow("another program's operators, version 3")
            << "operators 3" << notABackup + "文件中没有收费数据库的表。";
        QTest::newRow("another program's operators, version 10")
            << "operators 10" << notABackup + "文件中没有收费数据库的表。";
        // our database without a table or a column of its version
        QTest::newRow("backup without a table") << "no table" << notABackup + "备份中的收费数据库不完整：没有表 costdata。";
        QTest::newRow("backup without a column")
            << "no column" << notABackup + "备份中的收费数据库不完整：表 costdata 没有列 remark。";
        // our tables in a file that another program marked as its own
        if (testsupport::Backend() == db::Backend::SQLite)
            QTest::newRow("another program's file") << "their file" << notABackup + "文件是其他程序的数据库";
        // an earlier build's database that this build refuses to upgrade
        QTest::newRow("upgrade refused") << "upgrade" << "恢复失败，数据库没有改变。\n表 class 中有重复的编号";
        // a dump that reads well but cannot be applied: nothing of it may stay
        if (testsupport::Backend() == db::Backend::PostgreSQL)
            QTest::newRow("restore failing half-way") << "clash" << "恢复失败，数据库没有改变。\n";
    }
    void badFileForRestoreChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Fixture f;
        const QString good = f.Backup();
        testsupport::Messages();
        const QString bad = QDir(f.folder()).filePath("bad.dat");
        const QByteArray bytes = ReadAll(good);
        if (kind == "text") {
            WriteFile(bad, QByteArray("SQLite format 3 is not what this is\n").repeated(200));
        } else if (kind == "truncated") {
            WriteFile(bad, bytes.left(bytes.size() * 2 / 3));
        } else if (kind == "damaged") {
            QByteArray d = bytes;
            for (qsizetype i = d.size() / 3; i < d.size() * 2 / 3; ++i) d[i] = char(i * 7);
            WriteFile(bad, d);
        } else {
            TestDb other(false);
            db::Connection& o = other.conn();
            const bool ours = kind == "newer" || kind == "no table" || kind == "no column" || kind == "their file";
            if (ours) schema::Ensure(o);
            if (kind == "newer") o.Exec("UPDATE schema_version SET version = 999");
            if (kind == "no table") o.Exec("DROP TABLE costdata");
            if (kind == "no column") o.Exec("ALTER TABLE costdata DROP COLUMN remark");
            if (kind == "their file") o.Exec("PRAGMA application_id = 1");
            if (kind == "upgrade") {  // an earlier build's classes "C2" and "c2"
                MakeEarlierBuildsDatabase(o);
                o.Exec("INSERT INTO class (classno, classname) VALUES ('C2', '甲'), ('c2', '乙')");
            }
            if (kind != "empty" && !ours && kind != "upgrade") {
                o.Exec("CREATE TABLE notes (txt VARCHAR(10))");
                o.Exec("INSERT INTO notes (txt) VALUES ('theirs')");
            }
            if (kind == "clash" || kind.startsWith("operators"))
                o.Exec("CREATE TABLE users (userno VARCHAR(10), password VARCHAR(100))");
            if (kind == "clash") {
                o.Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
                o.Exec("CREATE SCHEMA clash");
                o.Exec("CREATE TABLE clash.t (x INTEGER)");
                f.db().Exec("CREATE SCHEMA clash");
            }
            if (kind == "versioned" || kind.startsWith("operators")) {
                o.Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
                o.Exec("INSERT INTO schema_version (version) VALUES (?)", {kind == "operators 10" ? 10 : 3});
            }
            if (kind.startsWith("operators")) o.Exec("INSERT INTO users (userno, password) VALUES ('admin', 'x')");
            db::WriteBackup(o, bad);
        }
        f.db().Exec("UPDATE ledger SET tuition = 7");
        const QString live = Everything(f.db());
        QVERIFY(live.contains("schema_version") && live.contains("veldor_database") && live.contains("ledger"));

        f.Restore(bad);
        const auto boxes = testsupport::Messages();
        QCOMPARE(Everything(f.db()), live);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY2(boxes[0].text.startsWith(message), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains("数据库没有改变"), qPrintable(boxes[0].text));
        QCOMPARE(bfhf->StatusText(), QString());
        QVERIFY(bfhf->ADOConnection1->IsOpen() && bfhf->Button2->isEnabled());
    }

    // A backup of a database that an earlier build made, before our mark, is
    // restored and brought up to this build's schema.
    void earlierBuildsBackupIsRestoredAndUpgraded() {
        Fixture f;
        TestDb other(false);
        db::Connection& o = other.conn();
        MakeEarlierBuildsDatabase(o);
        o.Exec("INSERT INTO class (classno, classname) VALUES ('C2', '甲')");
        const QString file = QDir(f.folder()).filePath("earlier.dat");
        db::WriteBackup(o, file);

        f.Restore(file);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QCOMPARE(f.db().Scalar("SELECT classname FROM class WHERE classno = 'C2'").toString(), QString("甲"));
        QCOMPARE(f.db().Scalar("SELECT mark FROM veldor_database").toString(), QString("veldor fee database"));
        int known = 0;
        for (const schema::Step& step : schema::AllSteps()) known = std::max(known, step.version);
        QCOMPARE(schema::CurrentVersion(f.db()), known);
        if (!f.db().IsPostgres()) QCOMPARE(f.db().Scalar("PRAGMA application_id").toInt(), 0x56454C44);
        QVERIFY(!f.db().TableNames().contains("ledger"));  // the tables are the backup's
    }

    // What a backup broken off half-way left is removed by the next backup;
    // other files of the folders stay.
    void leftoversOfABrokenBackupAreRemoved() {
        Fixture f;
        const QDate today = QDate::currentDate();
        auto in = [](const QString& folder, const QString& name) { return QDir(folder).filePath(name); };
        auto dated = [&](int daysBack) { return "sfhzbak" + backupset::DateText(today.addDays(-daysBack)); };
        QDir().mkpath(f.workstation());
        const QStringList leftovers = {in(f.folder(), dated(0) + ".dat.part"),
                                       in(f.folder(), dated(3) + ".dat.part"),
                                       in(f.folder(), dated(3) + ".dat.part-journal"),
                                       in(f.folder(), dated(2) + ".zip.k3x9q0"),
                                       in(f.workstation(), dated(2) + ".dat.part"),
                                       in(f.workstation(), dated(2) + ".zip.part")};
        const QStringList kept = {in(f.folder(), dated(2) + ".dat"),
                                  in(f.folder(), dated(2) + ".zip"),
                                  in(f.folder(), "other" + backupset::DateText(today) + ".dat.part"),
                                  in(f.folder(), dated(2) + ".zip.notes"),
                                  in(f.workstation(), dated(2) + ".dat"),
                                  in(f.workstation(), "notes.txt")};
        for (const QString& file : leftovers + kept) WriteFile(file, "x");

        const QString backup = f.Backup();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"备份完成。"});
        for (const QString& file : leftovers) QVERIFY2(!QFile::exists(file), qPrintable(file));
        for (const QString& file : kept) QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY(QFile::exists(backup) && QFile::exists(backupset::ZipFile(backup)));
    }

    // An office's SQLite database may lie under a name that a backup's
    // clean-up would remove: a dated set of 7 to 26 days back, its zip copy,
    // or what a broken backup leaves. The clean-up leaves the database's own
    // files where they are, and the closing message names them; the data
    // stays, and the program goes on saving.
    void cleanUpLeavesTheDatabasesFiles_data() {
        QTest::addColumn<QString>("where");     // the folder: "share", "workstation" or "both"
        QTest::addColumn<int>("daysBack");      // of the date in the name
        QTest::addColumn<QString>("ending");    // after the date
        QTest::addColumn<QString>("companion");  // a file of the database's made beside it, or none
        QTest::newRow("dated set") << "share" << 10 << ".dat" << "";
        QTest::newRow("zip copy of a dated set") << "share" << 26 << ".zip" << "";
        QTest::newRow("half-written backup") << "share" << 1 << ".dat.part" << "";
        QTest::newRow("half-written backup with its journal") << "share" << 3 << ".dat.part" << "-journal";
        QTest::newRow("zip temporary") << "share" << 2 << ".zip.k3x9q0" << "";
        QTest::newRow("half-written workstation copy") << "workstation" << 2 << ".dat.part" << "";
        // the share is the workstation folder too: the file is named once
        QTest::newRow("half-written backup, the share the workstation folder") << "both" << 1 << ".dat.part" << "";
    }
    void cleanUpLeavesTheDatabasesFiles() {
        QFETCH(QString, where);
        QFETCH(int, daysBack);
        QFETCH(QString, ending);
        QFETCH(QString, companion);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite database");
        Fixture f;
        const QString live = f.Ledger();
        const QString stem = "sfhzbak" + backupset::DateText(QDate::currentDate().addDays(-daysBack));
        const QString folder = where == "workstation" ? f.workstation() : f.folder();
        if (where == "both") {
            QFile ini(QDir(shell::ProgramDir()).filePath("server.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            const QByteArray settings = ini.readAll();
            ini.close();
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(settings.contains(f.workstation().toUtf8()));
            ini.write(QByteArray(settings).replace(f.workstation().toUtf8(), folder.toUtf8()));
            ini.close();
        }
        const QString database = QDir(folder).filePath(stem + ending);
        QDir().mkpath(folder);
        // the program's database moves to that name while the program is closed
        db::ConnectionSettings settings = f.db().Settings();
        bfhf->ADOConnection1->Close();
        f.db().Close();
        QVERIFY(QFile::rename(settings.database, database));
        settings.database = database;
        f.db().Open(settings);
        bfhf->hide();
        bfhf->show();
        testsupport::Click(bfhf, "Button4");
        QStringList left{database};
        if (!companion.isEmpty()) {
            WriteFile(database + companion, QByteArray());
            left << database + companion;
        }
        // the rest of the set, which is no file of the database's, goes
        const QString zipOfTheSet = QDir(folder).filePath(stem + ".zip");
        if (ending == ".zip") WriteFile(QDir(folder).filePath(stem + ".dat"), "old");
        else if (ending == ".dat") WriteFile(zipOfTheSet, "old");

        const QString backup = f.Backup();
        QStringList shown;
        for (const QString& file : left) shown << QDir::toNativeSeparators(file);
        QCOMPARE(testsupport::MessageTexts(),
                 QStringList{"备份完成。\n以下文件是收费系统正在使用的数据库的文件，清理旧备份时没有删除它们：\n" +
                             shown.join('\n')});
        for (const QString& file : left) QVERIFY2(QFile::exists(file), qPrintable(file));
        if (ending == ".zip") QVERIFY(!QFile::exists(QDir(folder).filePath(stem + ".dat")));
        if (ending == ".dat") QVERIFY(!QFile::exists(zipOfTheSet));
        QVERIFY(QFile::exists(backup));
        QCOMPARE(f.Ledger(), live);
        f.Insert("440101199303033333", "李四", "99.99");
        f.db().Close();
        db::Connection again;
        again.Open(settings);
        QCOMPARE(again.Scalar("SELECT COUNT(*) FROM ledger").toInt(), 3);
        QCOMPARE(again.Scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // Backups, zip copies, workstation copies, the folders made for them and a
    // new SQLite database are readable by their owner only, also where a
    // backup replaces files that an older version left open to everyone.
    void filesHoldingFeeDataAreOwnerOnly() {
        QTemporaryDir parent;
        const QString workstation = parent.filePath("made/for/sfbaks");
        Fixture f(workstation);
        if (testsupport::Backend() == db::Backend::SQLite)  // with the files SQLite keeps beside it
            for (const char* suffix : {"", "-wal", "-shm", ".lock"})
                QCOMPARE(Mode(f.t.settings().database + suffix), 0600);
        QString backup = f.Backup();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"备份完成。"});
        const QString zip = backupset::ZipFile(backup);
        const QStringList files = {backup, zip, QDir(workstation).filePath(QFileInfo(backup).fileName()),
                                   QDir(workstation).filePath(QFileInfo(zip).fileName())};
        for (const QString& file : files) QCOMPARE(Mode(file), 0600);
        for (const QString& folder : {parent.filePath("made"), parent.filePath("made/for"), workstation})
            QCOMPARE(Mode(folder), 0700);

        const auto everyoneReads = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther;
        for (const QString& file : files) QVERIFY(QFile::setPermissions(file, everyoneReads));
        QCOMPARE(Mode(zip), 0644);
        backup = f.Backup();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"备份完成。"});
        for (const QString& file : files) QCOMPARE(Mode(file), 0600);
        QCOMPARE(ZipEntries(zip).size(), 1);
    }

    // Another workstation on the database: the restore is refused at once,
    // names the workstation where the server tells, and changes nothing;
    // once it has gone the restore runs.
    void restoreRefusedWhileOthersUseTheDatabase_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("connected") << "connected";
        QTest::newRow("reading in a transaction") << "reading";
        QTest::newRow("writing in a transaction") << "writing";
    }
    void restoreRefusedWhileOthersUseTheDatabase() {
        QFETCH(QString, other);
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        f.db().Exec("UPDATE ledger SET tuition = 7");
        const QString live = f.Ledger();

        db::Connection workstation;
        workstation.Open(f.t.settings());
        if (other != "connected") {
            workstation.Begin();
            if (other == "reading") workstation.Exec("SELECT COUNT(*) FROM ledger");
            if (other == "writing") workstation.Exec("UPDATE ledger SET stuname = stuname");
        }
        f.Restore(backup);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith("其他工作站正在使用数据库"), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.endsWith("数据库没有改变。"), qPrintable(boxes[0].text));
        if (testsupport::Backend() == db::Backend::PostgreSQL)
            QVERIFY2(boxes[0].text.contains("本机"), qPrintable(boxes[0].text));  // where it comes from
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(bfhf->StatusText(), QString());
        QCOMPARE(f.Ledger(), live);
        QVERIFY(bfhf->ADOConnection1->IsOpen() && bfhf->Button2->isEnabled());

        workstation.Rollback();
        workstation.Close();
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QVERIFY(f.Ledger() != live);
    }

    // The restore's lock follows the database file, not the name typed: a
    // workstation that reaches the file through a symbolic link keeps the
    // restore out, and a lock file that can only be read refuses the
    // restore, naming that file. Nothing of the workstation is lost, and it
    // goes on saving.
    void restoreLockFollowsTheFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("workstation through a symbolic link") << "link";
        QTest::newRow("lock file that can only be read") << "read-only";
    }
    void restoreLockFollowsTheFile() {
        QFETCH(QString, kind);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the lock beside a SQLite file");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        const QString file = f.t.settings().database;
        const QString lock = db::sqlite::LockFile(file);
        db::ConnectionSettings settings = f.t.settings();
        QTemporaryDir elsewhere;
        if (kind == "link") {
            settings.database = elsewhere.filePath("收费.db");
            QVERIFY(QFile::link(file, settings.database));
        }
        OtherWorkstation workstation(settings);
        QCOMPARE(workstation.Save("W1"), QString("saved"));
        std::optional<testsupport::FileModesBind> modes;
        if (kind == "read-only") {
            QVERIFY(testsupport::SetMode(lock, 0400));
            modes.emplace();
            if (!testsupport::FileModesBind::Binding()) QSKIP("permissions do not bind this test");
        }
        const QString live = f.Ledger();
        f.Restore(backup);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        const QString refused = kind == "link" ? QStringLiteral("其他工作站正在使用数据库")
                                               : "恢复失败，数据库没有改变。\n数据库文件 " + QDir::toNativeSeparators(file) +
                                                     " 的锁文件 " + QDir::toNativeSeparators(lock) + " 只能读取";
        QVERIFY2(boxes[0].text.startsWith(refused), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains("数据库没有改变。"), qPrintable(boxes[0].text));
        QCOMPARE(f.Ledger(), live);
        QCOMPARE(workstation.Save("W2"), QString("saved"));
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum IN ('W1', 'W2')").toInt(), 2);
    }

    // Two idle workstations and a lock file deleted, replaced by an empty
    // file or emptied: the restore still finds them (each holds a share of
    // the database file itself as long as it has it open), is refused and
    // changes nothing; both go on saving, and a later restore is refused
    // too.
    void restoreRefusedBesideIdleWorkstationsWhateverBecameOfTheLock_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("replaced by an empty file") << "replaced";
        QTest::newRow("emptied") << "emptied";
    }
    void restoreRefusedBesideIdleWorkstationsWhateverBecameOfTheLock() {
        QFETCH(QString, lock);
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the lock beside a SQLite file");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        OtherWorkstation first(f.t.settings()), second(f.t.settings());
        QCOMPARE(first.Save("W1"), QString("saved"));
        QCOMPARE(second.Save("W2"), QString("saved"));
        const QString file = db::sqlite::LockFile(f.t.settings().database);
        QVERIFY(lock == "emptied" || QFile::remove(file));
        if (lock != "deleted") WriteFile(file, QByteArray());
        const QString live = f.Ledger();
        f.Restore(backup);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, db::InUseText({}));
        QCOMPARE(f.Ledger(), live);
        QCOMPARE(first.Save("W3"), QString("saved"));
        QCOMPARE(second.Save("W4"), QString("saved"));
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList{db::InUseText({})});
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum IN ('W1', 'W2', 'W3', 'W4')").toInt(), 4);
        QCOMPARE(f.db().Scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // A workstation whose lock file was replaced while a restore holds the
    // new one: a write outside a transaction (an operator's password made a
    // hash at the login) is refused as one inside is, and nothing is
    // written into the database the restore replaces.
    void writeOutsideATransactionWaitsForTheRestore() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the lock beside a SQLite file");
        Fixture f;
        const QString file = f.t.settings().database;
        QVERIFY(QFile::remove(db::sqlite::LockFile(file)));
        std::optional<db::sqlite::Hold> restore;
        restore.emplace(file, db::sqlite::Hold::Kind::Alone);
        QVERIFY(restore->Taken());
        for (const bool inTransaction : {false, true}) {
            try {
                std::optional<db::Transaction> tx;
                if (inTransaction) tx.emplace(&f.db());
                f.db().Exec("INSERT INTO ledger (idnum, stuname) VALUES ('W1', 'during')");
                if (tx) tx->Commit();
                QFAIL("written");
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().contains("其他工作站正在恢复数据库，请等恢复完成后再试。"), qPrintable(e.message()));
            }
        }
        restore.reset();
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = 'W1'").toInt(), 0);
        f.db().Exec("INSERT INTO ledger (idnum, stuname) VALUES ('W2', 'after')");
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = 'W2'").toInt(), 1);
    }

    // A database file with a second name (a hard link) is refused at
    // opening, saying why: each name would get its own log and lock file.
    void databaseWithTwoNamesIsRefused() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("names of a SQLite file");
        TestDb t;
        const QString file = t.settings().database;
        t.conn().Close();
        QTemporaryDir elsewhere;
        const QString second = elsewhere.filePath("收费.db");
        std::error_code linked;
        std::filesystem::create_hard_link(std::filesystem::path(file.toStdString()),
                                          std::filesystem::path(second.toStdString()), linked);
        if (linked) QSKIP("no hard links here");
        for (const QString& name : {file, second}) {
            db::ConnectionSettings settings = t.settings();
            settings.database = name;
            db::Connection c;
            try {
                c.Open(settings);
                QFAIL("opened");
            } catch (const db::DbError& e) {
                QCOMPARE(e.message(), "无法打开数据库文件：" + QDir::toNativeSeparators(name) +
                                          "。这个文件共有 2 个名字（硬链接）：数据库按名字建立它的日志和锁文件，通过不同名字"
                                          "打开它的工作站保存的数据会丢失。请删除其他名字，只保留一个，然后再打开。");
            }
            QVERIFY(!c.IsOpen());
            QVERIFY(!QFile::exists(name + "-wal"));
        }
        QVERIFY(QFile::remove(second));
        t.conn().Open(t.settings());
        QVERIFY(t.conn().Scalar("SELECT COUNT(*) FROM sqlite_master").toInt() > 0);
    }

    // A backup whose ledger holds one fee year of a student under two
    // spellings of the ID number: the restore says that the backup holds
    // them and changes nothing.
    void backupWithOneYearUnderTwoIdSpellings() {
        Fixture f;
        const QString live = f.Ledger();
        QString backup;
        {
            TestDb older(false);
            QList<schema::Step> before;
            for (const schema::Step& s : schema::AllSteps())
                if (s.version <= 127) before << s;
            schema::Migrate(older.conn(), before);
            for (const char* id : {"11010119900101001x", "11010119900101001X"})
                older.conn().Exec("INSERT INTO costdata (idnum, schoolyear) VALUES (?, '2013')", {id});
            backup = QDir(f.folder()).filePath("older.dat");
            db::WriteBackup(older.conn(), backup);
        }
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(),
                 QStringList{"恢复失败，数据库没有改变。\n备份中的收费表有只差字母大小写的身份证号在同一收费年份各有一条记录"
                             "（11010119900101001X/2013），程序不能恢复这个备份。"});
        QCOMPARE(f.Ledger(), live);
    }

    // A workstation that opens the database while a restore runs is told to
    // wait and saves nothing into the database the restore replaces; once
    // the restore has ended it opens by itself, and what it saves stays.
    void workstationIsKeptOutWhileARestoreRuns() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the lock beside a SQLite file");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        bfhf->ADOConnection1->Close();
        db::Connection workstation;
        QString refusal;
        db::RestoreBackup(f.db(), backup, [&](db::Connection& restored) {
            schema::TakeRestored(restored);
            try {
                workstation.Open(f.t.settings());
                workstation.Exec("INSERT INTO ledger (idnum, stuname) VALUES ('W1', 'during')");
            } catch (const db::DbError& e) {
                refusal = e.message();
            }
        });
        QVERIFY2(refusal.contains("其他工作站正在恢复数据库，请等恢复完成后再试。"), qPrintable(refusal));
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = 'W1'").toInt(), 0);
        workstation.Exec("INSERT INTO ledger (idnum, stuname) VALUES ('W1', 'after')");
        QCOMPARE(f.db().Scalar("SELECT stuname FROM ledger WHERE idnum = 'W1'").toString(), QString("after"));
    }

    // Another program that keeps the database file to itself: opening says
    // that the file is in use (not that it is damaged), and so does a
    // restore, which leaves the database as it was; the program's
    // connection works again once the other has let go.
    void fileKeptByAnotherProgram() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("a lock on the SQLite file");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        f.db().Exec("UPDATE ledger SET tuition = 7");
        const QString live = f.Ledger();
        const QString file = f.t.settings().database;
        bfhf->ADOConnection1->Close();

        {  // at start-up
            f.db().Close();
            FileKeeper other(file);
            QVERIFY(other.Keep());
            try {
                f.db().Open(f.t.settings());
                QFAIL("opened");
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().endsWith("它正被其他程序使用，请稍后重试。"), qPrintable(e.message()));
            }
        }
        QCOMPARE(f.Ledger(), live);  // opened at the next action

        {  // when it takes the file while a restore runs
            std::optional<FileKeeper> other;
            bool kept = false;
            try {
                db::RestoreBackup(f.db(), backup, [&](db::Connection& restored) {
                    schema::TakeRestored(restored);
                    other.emplace(file);
                    kept = other->Keep();
                });
                QFAIL("restored");
            } catch (const db::DatabaseInUse& e) {
                QCOMPARE(e.message(), db::InUseText({}));
            }
            QVERIFY(kept);
        }
        QCOMPARE(f.Ledger(), live);
    }

    // A restore leaves no file in the temporary folder, whether it ends well
    // or is refused; what a restore broken off half-way left there (the copy
    // of the backup, its journal, its log) goes when the next one of the
    // same file starts, by whatever name it reaches the file.
    void restoreLeavesNoFilesBehind() {
        if (testsupport::Backend() == db::Backend::PostgreSQL) QSKIP("the files of a SQLite restore");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        bfhf->ADOConnection1->Close();
        QTemporaryDir temp, killed;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const auto back = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        const auto files = [&](const QString& folder) {
            return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        QStringList during;
        for (const bool refused : {false, true}) {
            bool thrown = false;
            try {
                db::RestoreBackup(f.db(), backup, [&](db::Connection& restored) {
                    schema::TakeRestored(restored);
                    during = files(temp.path());
                    for (const QString& name : during) QFile::copy(temp.filePath(name), killed.filePath(name));
                    if (refused) throw db::DbError(QStringLiteral("拒绝"));
                });
            } catch (const db::DbError&) {
                thrown = true;
            }
            QCOMPARE(thrown, refused);
            QVERIFY(!during.isEmpty());
            QCOMPARE(files(temp.path()), QStringList());
        }

        // what the killed restore left, with the journal a full disk leaves
        QStringList left = files(killed.path());
        for (const QString& name : left) QVERIFY(QFile::copy(killed.filePath(name), temp.filePath(name)));
        const QString copy = during.filter(QRegularExpression(R"(\.db$)")).value(0);
        QVERIFY(!copy.isEmpty());
        WriteFile(temp.filePath(copy + "-journal"), "x");
        left << copy + "-journal";
        // the next restore goes through another name of the file
        f.db().Close();
        QTemporaryDir elsewhere;
        db::ConnectionSettings linked = f.t.settings();
        linked.database = elsewhere.filePath("fee.db");
        QVERIFY(QFile::link(f.t.settings().database, linked.database));
        db::Connection byLink;
        byLink.Open(linked);
        db::RestoreBackup(byLink, backup, [&](db::Connection& restored) {
            schema::TakeRestored(restored);
            during = files(temp.path());
        });
        for (const QString& name : left) QVERIFY2(!during.contains(name), qPrintable(name));
        QCOMPARE(files(temp.path()), QStringList());
    }

    // A dump that hangs behind a lock and a restore whose tool hangs are
    // stopped at the time limit with a message; nothing of them stays, on the
    // disk, in the database or among the processes.
    void hungToolIsStoppedAtTheTimeLimit() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("SQLite runs no tools");
        Fixture f;
        const QString good = f.Backup();
        testsupport::Messages();
        {
            ToolSettings limit(1500);
            db::Connection holder;
            holder.Open(f.t.settings());
            holder.Begin();
            holder.Exec("LOCK TABLE ledger IN ACCESS EXCLUSIVE MODE");
            const QString backup = f.Backup("later");
            const auto boxes = testsupport::Messages();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, QString("备份失败。"));
            QVERIFY2(boxes[0].detail.contains("pg_dump") && boxes[0].detail.contains("已停止"),
                     qPrintable(boxes[0].detail));
            QCOMPARE(bfhf->StatusText(), QString("备份失败"));
            QVERIFY(!QFile::exists(backup) && !QFile::exists(backup + ".part"));
            // the server lets go of the stopped dump's session and the locks it waited for
            QTRY_COMPARE_WITH_TIMEOUT(
                f.db().Scalar("SELECT COUNT(*) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND application_name = 'pg_dump'")
                    .toInt(),
                0,
                20000);
        }

        // the file's listing answers; the restore's own run of pg_restore hangs
        QTemporaryDir tools;
        HangingTool(tools.path(), "pg_restore", db::pg::FindTool("pg_restore"));
        ToolSettings limit(4000, tools.path());  // long enough for the real listing
        f.db().Exec("UPDATE ledger SET tuition = 7");
        const QString live = f.Ledger();
        f.Restore(good);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith("恢复失败，数据库没有改变。") && boxes[0].text.contains("pg_restore") &&
                     boxes[0].text.contains("已停止"),
                 qPrintable(boxes[0].text));
        QCOMPARE(bfhf->StatusText(), QString());
        QCOMPARE(f.Ledger(), live);
        QVERIFY(NotedPid(tools.path()) > 0);
        QVERIFY(!Alive(NotedPid(tools.path())));
        QVERIFY(bfhf->ADOConnection1->IsOpen());
    }

    // A workstation that connects while a restore runs is told to wait and
    // writes nothing that the restore would replace; once the restore has
    // ended it connects.
    void workstationStartingDuringRestoreIsKeptOut() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("the restore's tool runs on PostgreSQL");
        Fixture f;
        const QString backup = f.Backup();
        testsupport::Messages();
        QTemporaryDir tools;
        PausedTool(tools.path(), db::pg::FindTool("pg_restore"));
        ToolSettings limit(120000, tools.path());
        const db::ConnectionSettings settings = f.t.settings();
        QString refusal;
        bool wrote = false;
        std::thread workstation([&] {
            QDeadlineTimer deadline(60000);
            while (!QFile::exists(QDir(tools.path()).filePath("started")) && !deadline.hasExpired())
                QThread::msleep(20);
            try {
                db::Connection c;
                c.Open(settings);
                c.Exec("INSERT INTO ledger (idnum, stuname) VALUES ('W1', 'meanwhile')");
                wrote = true;
            } catch (const db::DbError& e) {
                refusal = e.message();
            }
            QFile go(QDir(tools.path()).filePath("go"));
            go.open(QIODevice::WriteOnly);
        });
        f.Restore(backup);
        workstation.join();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QVERIFY(!wrote);
        QVERIFY2(refusal.contains("正在由另一个工作站恢复，请等恢复完成后再连接。"), qPrintable(refusal));
        QCOMPARE(f.db().Scalar("SELECT COUNT(*) FROM ledger WHERE idnum = 'W1'").toInt(), 0);

        db::Connection later;
        later.Open(settings);
        QCOMPARE(later.Scalar("SELECT COUNT(*) FROM ledger").toInt(), 2);
    }

    // A restore leaves the session's settings as they were, and no copy of
    // the data in the temporary folder, whether it ends well or is refused;
    // what a restore that was killed left there goes with the next one.
    void restoreLeavesNothingBehind() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("the session's settings are PostgreSQL's");
        Fixture f;
        const QString good = f.Backup();
        testsupport::Messages();
        const QString bad = QDir(f.folder()).filePath("bad.dat");
        {
            TestDb other(false);
            schema::Ensure(other.conn());
            other.conn().Exec("DROP TABLE costdata");
            db::WriteBackup(other.conn(), bad);
        }
        QTemporaryDir temp;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const auto back = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        const QString killed = temp.filePath("veldor-restore-k3x9q0.sql");
        WriteFile(killed, "SET client_encoding = 'UTF8';\n");
        const auto files = [&] { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };

        f.db().Exec("SET lock_timeout = '7s'");
        f.Restore(good);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QCOMPARE(f.db().Scalar("SHOW lock_timeout").toString(), QString("7s"));
        QCOMPARE(files(), QStringList());

        f.Restore(bad);
        QVERIFY(testsupport::MessageTexts().value(0).contains("没有表 costdata"));
        QCOMPARE(f.db().Scalar("SHOW lock_timeout").toString(), QString("7s"));
        QCOMPARE(files(), QStringList());
    }

    // A table's comment holds lines that would be commands of psql or the
    // start of rows outside a text: it is restored as the text it is.
    void commentOfSeveralLinesIsRestored() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("SQLite keeps no comments");
        Fixture f;
        const QString comment = "first line\n\\second line starts with a backslash\n"
                                "COPY ledger (xid) FROM stdin;\n\\.\n$$ '' -- /* end";
        QString quoted = comment;
        f.db().Exec("COMMENT ON TABLE ledger IS '" + quoted.replace("'", "''") + "'");
        const QString backup = f.Backup();
        f.db().Exec("COMMENT ON TABLE ledger IS 'changed'");
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList({"备份完成。", "恢复完成。"}));
        QCOMPARE(f.db().Scalar("SELECT obj_description('ledger'::regclass, 'pg_class')").toString(), comment);
        QCOMPARE(f.Ledger().count('\n'), 1);
    }

    // A backup made where a backslash in a text is an escape (the server's
    // standard_conforming_strings off) is restored as it was: the script's
    // setting is in force for the texts that follow it, and every backslash
    // of a comment and a default stays single.
    void backupWithBackslashEscapesIsRestored() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("a setting of PostgreSQL");
        Fixture f;
        f.db().Exec("COMMENT ON TABLE ledger IS 'C:\\fees\\2013 \\\\ end\\'");
        f.db().Exec("ALTER TABLE ledger ALTER COLUMN stuname SET DEFAULT 'a\\b'");
        const auto texts = [&] {
            return f.db().Scalar("SELECT obj_description('ledger'::regclass, 'pg_class')").toString() + "|" +
                   f.db().Scalar("SELECT column_default FROM information_schema.columns WHERE table_name = 'ledger' "
                                 "AND column_name = 'stuname'")
                       .toString();
        };
        const QString made = texts();
        QCOMPARE(made.section('|', 0, 0), QStringLiteral("C:\\fees\\2013 \\\\ end\\"));
        const QString database = f.t.settings().database;
        f.db().Exec("ALTER DATABASE " + database + " SET standard_conforming_strings = off");
        const QString backup = f.Backup();
        f.db().Exec("ALTER DATABASE " + database + " RESET standard_conforming_strings");
        f.db().Exec("COMMENT ON TABLE ledger IS 'changed'");
        f.db().Exec("ALTER TABLE ledger ALTER COLUMN stuname DROP DEFAULT");
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList({"备份完成。", "恢复完成。"}));
        QCOMPARE(texts(), made);
        f.db().Exec("INSERT INTO ledger (idnum) VALUES ('D1')");
        QCOMPARE(f.db().Scalar("SELECT stuname FROM ledger WHERE idnum = 'D1'").toString(), QStringLiteral("a\\b"));
    }

    // A tool ends with the program that started it, even when the program is
    // killed.
    void toolEndsWithTheProgram() {
#ifndef Q_OS_LINUX
        QSKIP("the tools are tied to the program on Linux");
#endif
        QTemporaryDir tools;
        HangingTool(tools.path(), "pg_restore");
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {"--run-tool", tools.path(), QCoreApplication::applicationFilePath()});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(NotedPid(tools.path()) > 0, 20000);
        const qint64 tool = NotedPid(tools.path());
        QVERIFY(Alive(tool));
        program.kill();
        QVERIFY(program.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(tool), 20000);
    }
};

// With "--run-tool FOLDER FILE" the test program is a program that runs the
// tool pg_restore of FOLDER on FILE and waits for it.
int RunTool(const QString& folder, const QString& file) {
    db::pg::testing::SetToolFolder(folder);
    try {
        db::BackupTables(db::Backend::PostgreSQL, file);
    } catch (const std::exception&) {
    }
    return 0;
}

int main(int argc, char** argv) {
    if (int code; testsupport::RunAsWorkstation(argc, argv, &code)) return code;
    if (argc == 4 && qstrcmp(argv[1], "--run-tool") == 0) {
        QCoreApplication app(argc, argv);
        return RunTool(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    testsupport::Init();
    BackupTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "backup_test.moc"
