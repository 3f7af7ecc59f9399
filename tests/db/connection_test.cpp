// The connection: a dropped session is opened again, a database of another
// program and our database without a table or column of its version are
// refused untouched, errors read as a Chinese line with the
// engine's text as detail, and the bulk load keeps every value.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QWidget>
#include <optional>
#include <sqlite3.h>

#include "common/QueryConditions.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Identifier.h"
#include "platform/db/Money.h"
#include "platform/db/SqliteHold.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "shell/Startup.h"
#include "support/FileModes.h"
#include "support/TestSupport.h"

using db::Money;
using testsupport::TestDb;

namespace {

bool OnPostgres() { return testsupport::Backend() == db::Backend::PostgreSQL; }

// Why the program does not start on the test's database; "" when it starts.
QString StartRefusal(TestDb& t) {
    QString message;
    try {
        CreateProgramWindows(t.ProgramDir());
    } catch (const db::DbError& e) {
        message = e.message();
    }
    DestroyProgramWindows();
    return message;
}

void MakeItemsOn(db::Connection& c) {
    schema::ExecDdl(c, "CREATE TABLE item (xid {ID}, code VARCHAR(10) NOT NULL UNIQUE, name VARCHAR(40))");
    for (const char* code : {"A", "B"}) c.Exec("INSERT INTO item (code, name) VALUES (?, 'x')", {code});
}

void MakeItems(TestDb& t) { MakeItemsOn(t.conn()); }

// SQLite: the journal mode the file's header names (1 the rollback journal,
// 2 the write-ahead log).
int HeaderJournalMode(const QString& file) {
    QFile f(file);
    const QByteArray header = f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
    return header.size() == 20 ? int(header[18]) : -1;
}

// SQLite: the test's database as a file that the program has never opened:
// the connection closed, the file in the rollback-journal mode, no lock file
// beside it.
void AsNeverOpened(TestDb& t) {
    const QString file = t.settings().database;
    t.conn().Close();
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    QFile::remove(db::sqlite::LockFile(file));
    QCOMPARE(HeaderJournalMode(file), 1);
}

// SQLite: the file is as AsNeverOpened left it; the connection is opened
// again.
void LeftAsItWas(TestDb& t) {
    const QString file = t.settings().database;
    const int mode = HeaderJournalMode(file);
    const bool locked = QFileInfo::exists(db::sqlite::LockFile(file));
    t.conn().Open(t.settings());
    QCOMPARE(mode, 1);
    QVERIFY(!locked);
}

db::ConnectionSettings SqliteFile(const QString& file) {
    db::ConnectionSettings s;
    s.database = file;
    return s;
}

QStringList Column(const db::DataSet& ds, int column) {
    QStringList values;
    for (int r = 0; r < ds.RecordCount(); ++r) values << db::DefaultText(ds.Value(r, column));
    return values;
}

}  // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private:
    // Ends the server session of the connection from another session, as a
    // server restart or an administrator does, and waits until it is gone.
    static void DropSession(db::Connection& victim, db::Connection& admin) { testsupport::EndSession(victim, admin); }

private slots:
    void droppedSessionIsOpenedAgain() {
        if (!OnPostgres()) QSKIP("a SQLite file has no server session");
        TestDb t;
        MakeItems(t);
        db::Connection admin;
        admin.Open(t.settings());
        db::DataSet ds;
        ds.SetBaseTable("item", {"xid"}, "xid");
        ds.Open("SELECT xid, code FROM item ORDER BY code");
        QWidget window;
        auto addItem = [&](const QString& code) {
            return ui::Guarded(&window, [&] {
                db::Transaction tx;
                t.conn().Exec("INSERT INTO item (code) VALUES (?)", {code});
                tx.Commit();
            });
        };

        // between two actions: the next one reconnects, and the open data set
        // shows what happened meanwhile; a write that had to reconnect first
        // writes nothing and says so, the next one works
        admin.Exec("INSERT INTO item (code) VALUES ('M')");
        DropSession(t.conn(), admin);
        QVERIFY(!addItem("N"));
        QCOMPARE(testsupport::MessageTexts(), QStringList{db::ReconnectedLine()});
        QCOMPARE(Column(ds, 1), QStringList({"A", "B", "M"}));
        QCOMPARE(admin.Scalar("SELECT COUNT(*) FROM item WHERE code = 'N'").toInt(), 0);
        QVERIFY(addItem("N"));
        QCOMPARE(testsupport::MessageTexts(), QStringList());
        DropSession(t.conn(), admin);
        QCOMPARE(t.conn().Scalar("SELECT COUNT(*) FROM item").toInt(), 4);

        // in the middle of a handler: nothing of it stays, one message, and
        // the window goes on working
        ds.Requery();
        window.setEnabled(false);
        const bool ok = ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Append();
            ds.SetValue("code", "P");
            ds.Post();
            t.conn().Exec("UPDATE item SET name = 'changed'");
            DropSession(t.conn(), admin);
            t.conn().Exec("DELETE FROM item WHERE code = 'A'");
            tx.Commit();
        });
        QVERIFY(!ok);
        QVERIFY(window.isEnabled());
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, db::LostConnectionLine(true));
        QVERIFY(!boxes[0].detail.isEmpty());
        QCOMPARE(admin.Scalar("SELECT COUNT(*) FROM item WHERE code = 'P' OR name = 'changed'").toInt(), 0);
        QCOMPARE(Column(ds, 1), QStringList({"A", "B", "M", "N"}));
        QVERIFY(addItem("Q"));
        QCOMPARE(admin.Scalar("SELECT COUNT(*) FROM item").toInt(), 5);

        // the row shown deleted meanwhile: the rows read again keep none
        // current, never its neighbour, and a write refuses
        QVERIFY(ds.Locate("code", "A"));
        admin.Exec("DELETE FROM item WHERE code = 'A'");
        DropSession(t.conn(), admin);
        auto rename = [&] {
            return ui::Guarded(&window, [&] {
                db::Transaction tx;
                ds.Edit();
                ds.SetValue("code", "typed");
                ds.Post();
                tx.Commit();
            });
        };
        QVERIFY(!rename());
        QCOMPARE(testsupport::MessageTexts(), QStringList{db::ReconnectedLine()});
        QCOMPARE(ds.Row(), -1);
        QVERIFY(!rename());
        QCOMPARE(testsupport::MessageTexts(), QStringList{db::DataSet::NotSaved()});
        QCOMPARE(admin.Scalar("SELECT COUNT(*) FROM item WHERE code = 'typed'").toInt(), 0);

        // a computation of scratch tables alone goes on
        DropSession(t.conn(), admin);
        QVERIFY(ui::Guarded(&window, [&] {
            db::Transaction tx(nullptr, db::Writes::ScratchOnly);
            t.conn().Exec("CREATE TEMP TABLE scratch (x INTEGER)");
            tx.Commit();
        }));
        QCOMPARE(testsupport::MessageTexts(), QStringList());
    }

    // A database that holds tables of another program is refused and left as
    // it was; the message names the file or the server.
    void foreignDatabaseIsRefusedUntouched() {
        TestDb t(false);
        t.conn().Exec("CREATE TABLE notes (id INTEGER, body VARCHAR(100))");
        t.conn().Exec("INSERT INTO notes (id, body) VALUES (1, 'kept')");
        if (!OnPostgres()) AsNeverOpened(t);
        const QString message = StartRefusal(t);
        if (!OnPostgres()) LeftAsItWas(t);
        QVERIFY(!message.isEmpty());
        const QString name = OnPostgres() ? t.settings().database : QDir::toNativeSeparators(t.settings().database);
        QVERIFY2(message.contains(name), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("不是收费系统的数据库")), qPrintable(message));
        QCOMPARE(t.conn().TableNames(), QStringList{"notes"});
        QCOMPARE(t.conn().Scalar("SELECT body FROM notes").toString(), QString("kept"));

        // an empty database gets the schema
        TestDb empty(false);
        schema::Ensure(empty.conn());
        QVERIFY(empty.conn().TableNames().contains("schema_version"));
        QVERIFY(schema::CurrentVersion(empty.conn()) > 0);
    }

    // Our database without a table or a column of its version is refused
    // when the program opens it, the message saying what is missing; it is
    // left as it was (on SQLite also its journal mode, and no lock file is
    // made beside it).
    void incompleteDatabaseIsRefusedUntouched_data() {
        QTest::addColumn<int>("version");  // of the database; 0: this build's
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("missing");
        QTest::newRow("table") << 0 << "DROP TABLE costdata" << "没有表 costdata";
        QTest::newRow("column") << 0 << "ALTER TABLE costdata DROP COLUMN remark" << "表 costdata 没有列 remark";
        QTest::newRow("table of an older version") << 52 << "DROP TABLE class" << "没有表 class";
    }
    void incompleteDatabaseIsRefusedUntouched() {
        QFETCH(int, version);
        QFETCH(QString, ddl);
        QFETCH(QString, missing);
        TestDb t(false);
        QList<schema::Step> steps;
        for (const schema::Step& step : schema::AllSteps())
            if (version == 0 || step.version <= version) steps << step;
        schema::Migrate(t.conn(), steps);
        t.conn().Exec(ddl);
        const QStringList tables = t.conn().TableNames();
        const int before = schema::CurrentVersion(t.conn());
        if (!OnPostgres()) AsNeverOpened(t);
        const QString message = StartRefusal(t);
        if (!OnPostgres()) LeftAsItWas(t);
        QVERIFY2(message.contains("不完整：" + missing + "。"), qPrintable(message));
        QCOMPARE(t.conn().TableNames(), tables);
        QCOMPARE(schema::CurrentVersion(t.conn()), before);
    }

    void openErrorsNameTheDatabase() {
        db::ConnectionSettings s;
        if (OnPostgres()) {
            s = db::ConnectionSettings::Parse(qEnvironmentVariable("VELDOR_TEST_PG"));
            s.database = "no_such_fee_database";
        } else {
            s.database = QDir::temp().filePath("no-such-folder/fee.db");
        }
        db::Connection c;
        try {
            c.Open(s);
            QFAIL("opened");
        } catch (const db::DbError& e) {
            const QString start = OnPostgres() ? QStringLiteral("无法连接数据库服务器：") : QStringLiteral("无法打开数据库文件：");
            QVERIFY2(e.message().startsWith(start), qPrintable(e.message()));
            QVERIFY2(e.message().contains(OnPostgres() ? s.database : QDir::toNativeSeparators(s.database)),
                     qPrintable(e.message()));
            QVERIFY(!e.detail().isEmpty());
        }
    }

    // A SQLite file is said to be damaged only when it is: a sound database
    // in a folder the program may not write, or with a folder where its lock
    // file goes, is refused for what is in the way, and opens once that is
    // mended. A file that a broken-off restore left out of the
    // write-ahead-log mode goes back into it at the opening, or the opening
    // is refused, saying why (the folder, another program reading the file),
    // and the file stays as it is; another program's file opens at the next
    // action.
    void soundDatabaseIsNotCalledDamaged_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("outOfWal");  // in the rollback-journal mode, its lock file kept
        QTest::newRow("folder that cannot be written") << "folder" << false;
        QTest::newRow("folder that cannot be written, out of WAL") << "folder" << true;
        QTest::newRow("another program reading, out of WAL") << "reader" << true;
        QTest::newRow("folder in the lock file's place") << "lock" << false;
        QTest::newRow("not a database") << "garbage" << false;
    }
    void soundDatabaseIsNotCalledDamaged() {
        QFETCH(QString, kind);
        QFETCH(bool, outOfWal);
        if (OnPostgres()) QSKIP("files beside a SQLite database");
        QTemporaryDir dir;
        const QString folder = dir.filePath("office");
        const QString file = folder + "/fee.db";
        const QString lock = db::sqlite::LockFile(file);
        QVERIFY(QDir().mkpath(folder));
        if (kind == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("no database at all\n").repeated(500));
        } else {
            db::Connection made;
            made.Open(SqliteFile(file));
            MakeItemsOn(made);
        }
        sqlite3* other = nullptr;
        const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
        if (outOfWal) {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(HeaderJournalMode(file), 1);
        }
        std::optional<testsupport::FileModesBind> modes;
        if (kind == "folder") {
            QVERIFY(testsupport::SetMode(folder, 0500));
            modes.emplace();
            if (!testsupport::FileModesBind::Binding()) QSKIP("permissions do not bind this test");
        }
        if (kind == "reader")
            QCOMPARE(sqlite3_exec(other, "BEGIN; SELECT COUNT(*) FROM item", nullptr, nullptr, nullptr), SQLITE_OK);
        if (kind == "lock") QVERIFY(QFile::remove(lock) && QDir().mkpath(lock));
        QString message;
        db::Connection c;
        try {
            c.Open(SqliteFile(file));
        } catch (const db::DbError& e) {
            message = e.message();
        }
        const QString where = QDir::toNativeSeparators(file);
        const QString said = kind == "garbage" ? "无法打开数据库文件：" + where + "。它不是数据库文件，或已损坏。"
                             : kind == "folder"
                                 ? "无法打开数据库文件：" + where + "。程序不能在它所在的文件夹 " +
                                       QDir::toNativeSeparators(folder) + " 中建立文件"
                             : kind == "reader"
                                 ? "无法打开数据库文件：" + where + "。它正被其他程序使用，请稍后重试。"
                                 : "数据库文件 " + where + " 的锁文件 " + QDir::toNativeSeparators(lock) +
                                       " 的位置上是一个文件夹，请移走它。";
        QVERIFY2(message.startsWith(said), qPrintable(message));
        QCOMPARE(message.contains("已损坏"), kind == "garbage");
        if (kind == "garbage") return;
        if (outOfWal) QCOMPARE(HeaderJournalMode(file), 1);
        modes.reset();
        QVERIFY(testsupport::SetMode(folder, 0700));
        QDir(lock).removeRecursively();
        if (kind == "reader") QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        else c.Open(SqliteFile(file));
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM item").toInt(), 2);
        QCOMPARE(c.Scalar("PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(HeaderJournalMode(file), 2);
    }

    // A database file that the program may only read is read as it lies: it
    // leaves nothing beside it that would refuse the saves once the file may
    // be written again.
    void readOnlyDatabaseLeavesNothingBehind() {
        if (OnPostgres()) QSKIP("files beside a SQLite database");
        QTemporaryDir dir;
        const QString file = dir.filePath("fee.db");
        {
            db::Connection made;
            made.Open(SqliteFile(file));
            MakeItemsOn(made);
        }
        QCOMPARE(HeaderJournalMode(file), 2);
        testsupport::FileModesBind modes;
        if (!testsupport::FileModesBind::Binding()) QSKIP("permissions do not bind this test");
        QVERIFY(testsupport::SetMode(file, 0400));
        {
            db::Connection c;
            c.Open(SqliteFile(file));
            QCOMPARE(c.Scalar("SELECT COUNT(*) FROM item").toInt(), 2);
            QVERIFY_THROWS_EXCEPTION(db::DbError, c.Exec("INSERT INTO item (code, name) VALUES ('R', 'x')"));
            QVERIFY(!QFileInfo::exists(file + "-wal") && !QFileInfo::exists(file + "-shm"));
        }
        QVERIFY(testsupport::SetMode(file, 0600));
        db::Connection c;
        c.Open(SqliteFile(file));
        c.Exec("INSERT INTO item (code, name) VALUES ('S', 'saved')");
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM item").toInt(), 3);
    }

    // The write-ahead log that a long transaction (or a long reader) let grow
    // shrinks back after its next checkpoint.
    void writeAheadLogShrinksBack() {
        if (OnPostgres()) QSKIP("SQLite's write-ahead log");
        TestDb t(false);
        const QString wal = t.settings().database + "-wal";
        t.conn().Exec("CREATE TABLE big (x BLOB)");
        t.conn().Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                      "INSERT INTO big (x) SELECT randomblob(1000) FROM n");
        QVERIFY(QFileInfo(wal).size() > 12000000);
        t.conn().Exec("INSERT INTO big (x) VALUES (1)");
        QVERIFY2(QFileInfo(wal).size() <= 8 << 20, qPrintable(QString::number(QFileInfo(wal).size())));
    }

    // The name search needs the ICU collation und-x-icu on PostgreSQL: a
    // server without it (built without ICU support; here a database that
    // lost the collation) is refused at connection, the message naming the
    // server and saying why.
    void serverWithoutIcuIsRefused() {
        if (!OnPostgres()) QSKIP("SQLite folds letter case itself");
        TestDb t(false);
        t.conn().Exec(QStringLiteral("DROP COLLATION pg_catalog.\"und-x-icu\""));
        db::Connection c;
        try {
            c.Open(t.settings());
            QFAIL("opened");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("没有 ICU 排序规则 und-x-icu")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(t.settings().database), qPrintable(e.message()));
        }
    }

    // What an operator reads when the database refuses a statement: the line
    // first, the engine's text as detail, never the statement. The
    // connection reads on in a transaction afterwards.
    void errorsReadAsOneChineseLine_data() {
        QTest::addColumn<QString>("setup");  // "" where the back end cannot show the case
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("line");
        const bool pg = OnPostgres();
        QTest::newRow("duplicate key") << "SELECT 1" << "INSERT INTO item (code, name) VALUES ('A', 'twice')"
                                       << "数据重复（编号或关键字已存在），没有保存。";
        QTest::newRow("required value") << "SELECT 1" << "INSERT INTO item (name) VALUES ('no code')"
                                        << "必填的数据为空，没有保存。";
        QTest::newRow("read-only database")
            << (pg ? "SET default_transaction_read_only = on" : "PRAGMA query_only = 1")
            << "INSERT INTO item (code, name) VALUES ('R', 'read only')" << "数据库只读，不能保存。";
        // the file may not grow beyond its pages
        QTest::newRow("full database") << (pg ? "" : "PRAGMA max_page_count = 1")
                                       << "INSERT INTO item (code, name) VALUES ('F', hex(zeroblob(100000)))"
                                       << "数据库已满，保存失败。";
        QTest::newRow("text too long") << (pg ? "SELECT 1" : "")
                                       << "INSERT INTO item (code, name) VALUES ('LONGER THAN TEN', 'x')"
                                       << "文字太长，没有保存。";
        QTest::newRow("statement of the program") << "SELECT 1" << "SELEC code FROM item WHERE code = 'A'"
                                                  << "数据库语句执行出错。";
    }
    void errorsReadAsOneChineseLine() {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, line);
        if (setup.isEmpty()) QSKIP("the back end cannot show this case");
        TestDb t;
        MakeItems(t);
        t.conn().Exec(setup);
        QWidget window;
        QVERIFY(!ui::Guarded(&window, [&] {
            db::Transaction tx;
            t.conn().Exec(sql);
            tx.Commit();
        }));
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, line);
        QVERIFY(!boxes[0].detail.isEmpty());
        QVERIFY2(!boxes[0].detail.contains(sql) && !boxes[0].detail.contains("LINE 1"), qPrintable(boxes[0].detail));
        QCOMPARE(t.Count("item"), 2);
        // a transaction that only reads still reads, a read-only database too
        db::Transaction tx;
        QCOMPARE(t.conn().Scalar("SELECT COUNT(*) FROM item").toInt(), 2);
        tx.Commit();
    }

    // A failure at COMMIT reads as the engine's failure on both back ends:
    // a deferred constraint that fails only there.
    void commitFailureReadsRight() {
        TestDb t(false);
        if (!OnPostgres()) t.conn().Exec("PRAGMA foreign_keys = ON");
        t.conn().Exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
        t.conn().Exec("CREATE TABLE child (id INTEGER, parent INTEGER REFERENCES parent (id) "
                      "DEFERRABLE INITIALLY DEFERRED)");
        t.conn().Begin();
        t.conn().Exec("INSERT INTO child (id, parent) VALUES (1, 99)");
        try {
            t.conn().Commit();
            QFAIL("committed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("数据与其他记录的引用关系不符，没有保存。"));
            QVERIFY(!e.detail().isEmpty());
        }
        QVERIFY(!t.conn().InTransaction());
        QCOMPARE(t.Count("child"), 0);
        t.conn().Exec("INSERT INTO parent (id) VALUES (1)");  // the connection goes on
    }

    // Names put into SQL pass one check; anything else throws before a
    // statement runs.
    void namesAreChecked() {
        const struct { const char* name; bool ok; } names[] = {
            {"costdata", true}, {"_x1", true}, {"s.idnum", true}, {"\"身份证号\"", true},
            {"", false}, {"1abc", false}, {"a b", false}, {"a;DROP TABLE x", false}, {"\"学号\"", false},
            {"\"身份证号\" x", false}, {"a.b.c", false}, {"idnum--", false}, {"学号", false}, {"\"a\"\"b\"", false},
        };
        for (const auto& n : names)
            QVERIFY2(db::IsIdentifier(QString::fromUtf8(n.name), {QStringLiteral("身份证号")}) == n.ok, n.name);
        TestDb t;
        MakeItems(t);
        db::DataSet ds;
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.SetBaseTable("item; DELETE FROM item", {"xid"}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.SetBaseTable("item", {"xid OR 1=1"}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::BulkInsert(t.conn(), "item", {"name) SELECT 1 --"}, {{"x"}}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, QueryConditions(db::Backend::SQLite).Equal("name = name OR 1", "x"));
        QCOMPARE(QueryConditions(db::Backend::SQLite).Equal("i.name", "x").Where().text, QString(" where i.name = ?"));
    }

    void bulkLoadKeepsEveryValue() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE staging (xid {ID}, code VARCHAR(10) NOT NULL, name VARCHAR(40), "
                                  "n INTEGER, amount NUMERIC(14,2), d DATE)");
        const QStringList columns = {"code", "name", "n", "amount", "d"};
        const QList<QVariantList> rows = {
            {"1", "tab\there", 1, Money::FromText("0.10").ToBind(), QDate(2024, 2, 29)},
            {"2", "line\nbreak\r", -2, Money::FromText("1234567.89").ToBind(), QDate()},
            {"3", "back\\slash \\N", QVariant(), Money::FromText("-0.07").ToBind(), QDate(1999, 12, 31)},
            {"4", QStringLiteral("引号'\"中文"), 4, QVariant(), QDate(2000, 1, 1)},
            {"5", "", 5, Money().ToBind(), QDate(2000, 1, 1)},
            {"6", QString(), 6, Money::FromText("4500").ToBind(), QDate(2000, 1, 1)},
            {"7", "early year", 7, Money().ToBind(), QDate(987, 3, 4)},
        };
        QCOMPARE(db::BulkInsert(t.conn(), "staging", columns, rows), int(rows.size()));
        QVERIFY(!t.conn().InTransaction());
        db::DataSet ds;
        ds.Open("SELECT code, name, n, amount, d FROM staging ORDER BY code");
        QCOMPARE(ds.RecordCount(), int(rows.size()));
        for (int r = 0; r < ds.RecordCount(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant& want = rows[r][c];
                const QVariant got = ds.Value(r, c);
                const bool null = want.isNull() || (want.typeId() == QMetaType::QString && want.toString().isNull()) ||
                                  (want.typeId() == QMetaType::QDate && want.toDate().isNull());
                if (null) {
                    QVERIFY2(got.isNull(), qPrintable(QString("%1/%2").arg(r).arg(columns[c])));
                } else if (c == 3) {
                    QCOMPARE(Money::FromVariant(got), Money::FromVariant(want));
                } else {
                    QCOMPARE(db::DefaultText(got), db::DefaultText(want));
                }
            }
        }
        QCOMPARE(t.Count("staging", "name = ''"), 1);
        // a bound date finds the loaded one
        QCOMPARE(t.conn().Scalar("SELECT code FROM staging WHERE d = ?", {QDate(987, 3, 4)}).toString(), QString("7"));

        // a refused row: nothing of the load stays, nor what the handler did before it
        QWidget window;
        QVERIFY(!ui::Guarded(&window, [&] {
            db::Transaction tx;
            t.conn().Exec("DELETE FROM staging");
            db::BulkLoad load(t.conn(), "staging", columns);
            for (int i = 0; i < 5000; ++i)
                load.Add({i == 4321 ? QVariant() : QVariant(QString::number(i)), "x", i, Money::FromFen(i).ToBind(),
                          QDate(2024, 1, 1)});
            load.Finish();
            tx.Commit();
        }));
        QCOMPARE(testsupport::MessageTexts(), QStringList{"必填的数据为空，没有保存。"});
        QCOMPARE(t.Count("staging"), int(rows.size()));
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::BulkInsert(t.conn(), "staging", columns, {{"too", "few"}}));
        QCOMPARE(t.Count("staging"), int(rows.size()));
        QVERIFY(!t.conn().InTransaction());
    }

    // Texts loaded as views, or as values, arrive as they are, a null one as
    // NULL and an empty one as '': each is the text a bound value finds,
    // whatever the rows before it held.
    void bulkLoadOfTextsKeepsEveryText() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE staging (xid {ID}, code VARCHAR(10) NOT NULL, name VARCHAR(40))");
        QList<QStringList> rows = {{"1", "tab\there"},
                                   {"2", "line\nbreak\r"},
                                   {"3", "back\\slash \\N"},
                                   {"4", QStringLiteral("引号'\"中文𠀀")},
                                   {"5", ""},
                                   {"6", QString()},
                                   {"7", QStringLiteral("长的名字长的名字长的名字长的名字长的名字长的名字长的名字长的名字长的名字")},
                                   {"8", QStringLiteral("é ü ß")},
                                   {"9", "a"}};
        // SQLite keeps a surrogate without its pair as a bound text keeps it
        if (!t.conn().IsPostgres()) rows.append({"10", QString("x") + QChar(0xD840) + "y"});
        {
            db::BulkLoad load(t.conn(), "staging", {"code", "name"});
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (i % 2) load.AddTexts({rows[i][0], rows[i][1]});
                else load.Add({rows[i][0], rows[i][1]});
            QCOMPARE(load.Finish(), int(rows.size()));
        }
        db::DataSet ds;
        ds.Open("SELECT code, name FROM staging ORDER BY xid");
        QCOMPARE(ds.RecordCount(), int(rows.size()));
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QCOMPARE(ds.Value(r, 0).toString(), rows[r][0]);
            QCOMPARE(ds.Value(r, 1).isNull(), rows[r][1].isNull());
            if (rows[r][1].isValidUtf16()) QCOMPARE(ds.Value(r, 1).toString(), rows[r][1]);
            if (!rows[r][1].isNull())
                QCOMPARE(t.conn().Scalar("SELECT code FROM staging WHERE name = ?", {rows[r][1]}).toString(), rows[r][0]);
        }
        QCOMPARE(t.Count("staging", "name = ''"), 1);
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::BulkLoad(t.conn(), "staging", {"code", "name"}).AddTexts({u"x"}));
        QVERIFY(!t.conn().InTransaction());
    }

    // A handler's transaction waits for another workstation's write instead
    // of failing, also when it reads before it writes (as a save that reads
    // the ledger card first); when the wait runs out, the box says so at
    // once and nothing of the handler is saved. A handler that writes only
    // its session's scratch tables does not wait.
    void aWriteWaitsForAnotherWorkstation() {
        TestDb t;
        MakeItems(t);
        ui::Window window;
        const auto save = [&] {
            return window.Write(
                [&] {
                    t.conn().Scalar("SELECT COUNT(*) FROM item");
                    t.conn().Exec("INSERT INTO item (code, name) VALUES ('M', 'mine')");
                    t.conn().Exec("UPDATE item SET name = 'mine' WHERE code = 'A'");
                },
                {.message = QStringLiteral("保存失败。")});
        };
        const auto names = [&] {
            QStringList rows;
            QSqlQuery q = t.conn().Exec("SELECT code, name FROM item ORDER BY code");
            while (q.next()) rows << q.value(0).toString() + " " + q.value(1).toString();
            return rows;
        };
        bool saved = false;
        testsupport::WhileOthersTransactionIsOpen(
            t.settings(), [](db::Connection& other) { other.Exec("UPDATE item SET name = 'theirs' WHERE code = 'B'"); },
            [&] { saved = save(); }, t.conn());
        QCOMPARE(testsupport::MessageTexts(), QStringList());
        QVERIFY(saved);
        QCOMPARE(names(), (QStringList{"A mine", "B theirs", "M mine"}));

        // the wait cut short, the other's write held longer
        t.conn().Exec(OnPostgres() ? "SET lock_timeout = 200" : "PRAGMA busy_timeout = 200");
        t.conn().Exec("DELETE FROM item WHERE code = 'M'");
        testsupport::WhileOthersTransactionIsOpen(
            t.settings(), [](db::Connection& other) { other.Exec("UPDATE item SET name = 'held' WHERE code = 'A'"); },
            [&] { saved = save(); }, testsupport::kUntilDone);
        QVERIFY(!saved);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("保存失败。") + db::BusyWriteLine());
        QVERIFY(!boxes[0].detail.isEmpty());
        QCOMPARE(names(), (QStringList{"A held", "B theirs"}));
        QVERIFY(!t.conn().InTransaction());

        bool computed = false;
        testsupport::WhileOthersTransactionIsOpen(
            t.settings(), [](db::Connection& other) { other.Exec("UPDATE item SET name = 'again' WHERE code = 'A'"); },
            [&] {
                computed = window.Compute(
                    [&] { t.conn().Exec("CREATE TEMP TABLE counted AS SELECT COUNT(*) AS n FROM item"); });
            },
            testsupport::kUntilDone);
        QCOMPARE(testsupport::MessageTexts(), QStringList());
        QVERIFY(computed);
        QCOMPARE(t.conn().Scalar("SELECT n FROM counted").toInt(), 2);
    }

    // A report reading in its transaction holds no save of another
    // workstation up: the save is done at once, while the report still
    // reads.
    void aSaveDoesNotWaitForAReport() {
        TestDb t;
        MakeItems(t);
        db::Connection report;
        report.Open(t.settings());
        report.Begin(db::Writes::ScratchOnly);
        QCOMPARE(report.Scalar("SELECT COUNT(*) FROM item").toInt(), 2);
        // a save that had to wait for the report would give up at once
        t.conn().Exec(OnPostgres() ? "SET lock_timeout = 1" : "PRAGMA busy_timeout = 1");
        ui::Window window;
        const bool saved = window.Write(
            [&] {
                t.conn().Exec("INSERT INTO item (code, name) VALUES ('M', 'mine')");
                t.conn().Exec("UPDATE item SET name = 'mine' WHERE code = 'A'");
            },
            {.message = QStringLiteral("保存失败。")});
        QCOMPARE(testsupport::MessageTexts(), QStringList());
        QVERIFY(saved);
        QVERIFY(report.InTransaction());
        report.Commit();
        QCOMPARE(report.Scalar("SELECT COUNT(*) FROM item WHERE name = 'mine'").toInt(), 2);
    }

    // A voucher's time of day is the operator's wall-clock time on both
    // back ends, whatever the zones of the workstation and of the server:
    // bound in a statement or loaded in bulk, it is stored as it was typed
    // (SQLite keeps the text it always kept), read back unchanged by a
    // statement and by a data set, and a bound one finds it. A time before
    // 08:00 keeps its day.
    void timesOfDayStayWallClock() {
        TestDb t;
        db::Connection& c = t.conn();
        testsupport::ServerInAnotherTimeZone(c);
        const struct {
            const char* idnum;
            QDateTime at;
            const char* sqlite;
            const char* postgres;
        } vouchers[] = {
            {"T1", QDateTime(QDate(2013, 12, 31), QTime(10, 15, 30)), "2013-12-31T10:15:30.000", "2013-12-31 10:15:30"},
            {"T2", QDateTime(QDate(2013, 12, 31), QTime(7, 30, 0)), "2013-12-31T07:30:00.000", "2013-12-31 07:30:00"},
            {"T3", QDateTime(QDate(2013, 9, 5), QTime(8, 0, 0, 120)), "2013-09-05T08:00:00.120", "2013-09-05 08:00:00.12"},
        };
        for (const auto& v : vouchers) {
            const QString bulk = QString::fromLatin1(v.idnum) + "b";
            c.Exec("INSERT INTO receipt (idnum, duedate) VALUES (?, ?)", {v.idnum, v.at});
            QCOMPARE(db::BulkInsert(c, "receipt", {"idnum", "duedate"}, {{bulk, v.at}}), 1);
            for (const QString& idnum : {QString::fromLatin1(v.idnum), bulk}) {
                const QString what = idnum + " " + v.at.toString(Qt::ISODateWithMs);
                QCOMPARE(c.Scalar("SELECT CAST(duedate AS VARCHAR(30)) FROM receipt WHERE idnum = ?", {idnum}).toString(),
                         QString::fromLatin1(OnPostgres() ? v.postgres : v.sqlite));
                const QDateTime read = c.Scalar("SELECT duedate FROM receipt WHERE idnum = ?", {idnum}).toDateTime();
                QVERIFY2(read.date() == v.at.date() && read.time() == v.at.time(), qPrintable(what));
                db::DataSet ds;
                ds.Open("SELECT duedate FROM receipt WHERE idnum = ? AND duedate = ?", {idnum, v.at});
                QVERIFY2(ds.RecordCount() == 1, qPrintable(what));
                const QDateTime shown = ds.Value(0, 0).toDateTime();
                QVERIFY2(shown.date() == v.at.date() && shown.time() == v.at.time(), qPrintable(what));
            }
        }
        // the day's range finds both vouchers of the last day
        QCOMPARE(t.Count("receipt", "duedate >= ? AND duedate < ?", {QDate(2013, 12, 31), QDate(2014, 1, 1)}), 4);
    }

    // A streamed load keeps its COPY open over its many parts: every
    // row arrives; a refused row, or a load given up between two rows,
    // leaves nothing and a connection that works on.
    void streamedBulkLoadStoresOrLeavesNothing() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE staging (xid {ID}, code VARCHAR(10) NOT NULL, name VARCHAR(60))");
        const int rows = 40000;  // some 1.6 MB
        auto load = [&](int refused, int givenUp) {
            db::Transaction tx;
            t.conn().Exec("INSERT INTO staging (code, name) VALUES ('before', 'x')");
            db::BulkLoad load(t.conn(), "staging", {"code", "name"});
            load.Stream();
            for (int i = 0; i < rows; ++i) {
                if (i == givenUp) throw db::DbError("given up");
                load.Add({i == refused ? QVariant() : QVariant(QString::number(i)),
                          QStringLiteral("学生姓名\t%1 with a longer text").arg(i)});
            }
            QCOMPARE(load.Finish(), rows);
            tx.Commit();
        };
        QWidget window;
        // refused in the first part, while the next are sent, and in the last
        for (const int refused : {100, 39000}) {
            QVERIFY(!ui::Guarded(&window, [&] { load(refused, -1); }));
            QCOMPARE(testsupport::MessageTexts(), QStringList{"必填的数据为空，没有保存。"});
        }
        QVERIFY(!ui::Guarded(&window, [&] { load(-1, 35000); }));
        QCOMPARE(t.Count("staging"), 0);
        QVERIFY(!t.conn().InTransaction());
        load(-1, -1);
        QCOMPARE(t.Count("staging"), rows + 1);
        QCOMPARE(t.conn().Scalar("SELECT name FROM staging WHERE code = '39999'").toString(),
                 QStringLiteral("学生姓名\t39999 with a longer text"));
    }
};

VELDOR_TEST_MAIN(ConnectionTest)
#include "connection_test.moc"
