// Backup and restore of the fee database: names of the backup set, the zip
// copy and the workstation copies, pruning of old sets, restore while the
// program runs, and files that must not be restored.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

#include "platform/db/Backup.h"
#include "platform/db/DataSet.h"
#include "platform/ui/FileDialogs.h"
#include "schema/Schema.h"
#include "shell/BackupSet.h"
#include "shell/Bf.h"
#include "shell/Startup.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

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

// A fee database with ledger-like rows, the program's windows on it, and the
// backup window open and connected. Backups go to folder(), workstation
// copies to workstation().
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
        bfhf->show();
        testsupport::Click(bfhf, "Button4");
        testsupport::Messages();
    }
    ~Fixture() {
        bfhf->hide();
        DestroyProgramWindows();
    }
    QString folder() const { return dir.filePath("server share"); }
    QString workstation() const { return dir.filePath("sfbaks"); }
    void Insert(const QString& idnum, const QString& name, const QString& amount) {
        t.conn().Exec("INSERT INTO ledger (idnum, schoolyear, stuname, tuition) VALUES (?, '2013', ?, ?)",
                      {idnum, name, amount});
    }
    // The rows of the ledger as one text, in key order.
    QString Ledger() {
        QStringList rows;
        QSqlQuery q = t.conn().Exec("SELECT xid, idnum, stuname, tuition FROM ledger ORDER BY xid");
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
        QCOMPARE(testsupport::MessageTexts(), QStringList{"备份完成。"});
        QCOMPARE(bfhf->StatusText(), QString());
        const QString zip = backupset::ZipFile(backup);
        QVERIFY(QFileInfo(backup).isFile());
        const auto entries = ZipEntries(zip);
        QCOMPARE(entries.keys(), QStringList{QFileInfo(backup).fileName()});
        QCOMPARE(entries.first(), ReadAll(backup));
        QCOMPARE(ReadAll(QDir(f.workstation()).filePath(QFileInfo(backup).fileName())), ReadAll(backup));
        QCOMPARE(ReadAll(QDir(f.workstation()).filePath(QFileInfo(zip).fileName())), ReadAll(zip));

        f.t.conn().Exec("DELETE FROM ledger WHERE stuname = ?", {"张三"});
        f.t.conn().Exec("UPDATE ledger SET tuition = 1");
        f.Insert("440101199303033333", "李四", "99.99");
        schema::ExecDdl(f.t.conn(), "CREATE TABLE made_later (xid {ID}, note VARCHAR(10))");
        QVERIFY(f.Ledger() != before);

        // a window's data set on the old database is closed
        db::DataSet* held = new db::DataSet(sfcl);
        held->Open("SELECT idnum FROM ledger");
        f.Restore(backup);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"恢复完成。"});
        QCOMPARE(f.Ledger(), before);
        QVERIFY(!held->Active());
        QCOMPARE(f.t.conn().Scalar(f.t.conn().IsPostgres()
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
        QVERIFY2(boxes[0].text.startsWith("备份失败。\n") && boxes[0].text.size() > 6, qPrintable(boxes[0].text));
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

    void badFileForRestoreChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("truncated backup") << "truncated";
        QTest::newRow("damaged backup") << "damaged";
        QTest::newRow("backup of another database") << "foreign";
        QTest::newRow("backup from a newer program") << "newer";
        // a dump that reads well but cannot be applied: nothing of it may stay
        if (testsupport::Backend() == db::Backend::PostgreSQL) QTest::newRow("restore failing half-way") << "clash";
    }
    void badFileForRestoreChangesNothing() {
        QFETCH(QString, kind);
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
            other.conn().Exec("CREATE TABLE notes (txt VARCHAR(10))");
            if (kind == "clash") {
                other.conn().Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
                other.conn().Exec("CREATE SCHEMA clash");
                other.conn().Exec("CREATE TABLE clash.t (x INTEGER)");
                f.t.conn().Exec("CREATE SCHEMA clash");
            }
            if (kind == "newer") {
                other.conn().Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
                other.conn().Exec("INSERT INTO schema_version (version) VALUES (999)");
            }
            db::WriteBackup(other.conn(), bad);
        }
        f.t.conn().Exec("UPDATE ledger SET tuition = 7");
        const QString live = f.Ledger();
        const int versionRows = f.t.Count("schema_version");

        f.Restore(bad);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY(boxes[0].text != "恢复完成。");
        QCOMPARE(f.Ledger(), live);
        QCOMPARE(sfcl->ADOConnection1->Scalar("SELECT COUNT(*) FROM ledger").toInt(), 2);
        QCOMPARE(f.t.Count("schema_version"), versionRows);
        if (kind == "foreign" || kind == "newer" || kind == "text")
            QVERIFY2(boxes[0].text.startsWith("所选文件不是收费数据库的备份"), qPrintable(boxes[0].text));
    }
};

VELDOR_TEST_MAIN(BackupTest)
#include "backup_test.moc"
