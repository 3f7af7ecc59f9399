// The database layer: write-back of data sets, transactions of handlers,
// schema upgrades and the counted statement runner, on each back end.
#include <QSqlRecord>
#include <QWidget>

#include "common/ExecCountedSql.h"
#include "platform/db/BoundTexts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "schema/Schema.h"
#include "schema/UserTables.h"
#include "common/Jd.h"
#include "support/TestSupport.h"

using testsupport::TestDb;

class DbTest : public QObject {
    Q_OBJECT
private:
    void MakeCodes(TestDb& t) {
        schema::ExecDdl(t.conn(), "CREATE TABLE codes (xid {ID}, code VARCHAR(10) NOT NULL, name VARCHAR(40), "
                                  "amount NUMERIC(14,2) DEFAULT 0)");
        for (auto [code, name, amount] : {std::tuple{"A1", "Alpha", "10.10"}, {"b2", "Beta", "0.20"},
                                          {"C3", "Gamma", "1234567.89"}})
            t.conn().Exec("INSERT INTO codes (code, name, amount) VALUES (?, ?, ?)", {code, name, amount});
    }

private slots:
    void dataSetWritesBackByKey() {
        TestDb t;
        MakeCodes(t);
        db::DataSet ds;
        ds.SetBaseTable("codes", {"xid"}, "xid");
        ds.Open("SELECT xid, code, name, amount FROM codes ORDER BY code");
        QCOMPARE(ds.RecordCount(), 3);

        // a quote in a value is just a character
        ds.Append();
        ds.SetValue("code", "D'4");
        ds.SetValue("name", "O'Brien; DROP TABLE codes");
        ds.SetValue("amount", "0.07");
        ds.Post();
        QVERIFY(!ds.Value("xid").isNull());
        QCOMPARE(t.Count("codes", "code = ? AND name = ?", {"D'4", "O'Brien; DROP TABLE codes"}), 1);

        QVERIFY(ds.Locate("code", "B2"));  // letter case ignored
        ds.Edit();
        ds.SetValue("name", "Beta two");
        ds.Post();
        QCOMPARE(t.conn().Scalar("SELECT name FROM codes WHERE code = 'b2'").toString(), QString("Beta two"));

        QVERIFY(ds.Locate("code", "A1"));
        ds.Delete();
        QCOMPARE(t.Count("codes"), 3);
        QCOMPARE(t.Count("codes", "code = 'A1'"), 0);
        QCOMPARE(ds.RecordCount(), 3);

        // exact money: amounts come back to the fen
        QVERIFY(ds.Locate("code", "c3"));
        QCOMPARE(ds.AsString("amount"), QString("1234567.89"));
        QVERIFY(!ds.Locate("code", "zz"));
        QVERIFY(ds.Locate({"code", "name"}, {"c3", "GAMMA"}));
    }

    void dataSetNavigatesAndCancels() {
        TestDb t;
        MakeCodes(t);
        db::DataSet ds;
        ds.SetBaseTable("codes", {"xid"}, "xid");
        ds.Open("SELECT * FROM codes WHERE code <> ? ORDER BY xid", {"none"});
        QStringList seen;
        for (ds.First(); !ds.Eof(); ds.Next()) seen << ds.AsString("CODE");
        QCOMPARE(seen, QStringList({"A1", "b2", "C3"}));
        ds.Append();
        ds.SetValue("code", "X");
        ds.Cancel();
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(t.Count("codes"), 3);

        // a row deleted behind the data set's back is reported, not ignored
        ds.First();
        t.conn().Exec("DELETE FROM codes WHERE code = 'A1'");
        ds.Edit();
        ds.SetValue("name", "changed");
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.Post());

        db::DataSet empty;
        empty.Open("SELECT * FROM codes WHERE 1 = 0");
        QVERIFY(empty.Eof());
        QCOMPARE(empty.RecNo(), 0);
        QVERIFY(empty.Value("code").isNull());
    }

    // An amount column's values that the database holds as doubles (SQLite
    // keeps a sum so) read as the fen of their shortest text rounded half
    // up, near a whole fen or between two, large or small.
    void amountsHeldAsDoubles() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE sums (xid {ID}, amount NUMERIC(14,2))");
        const QList<double> values = {1234.56, 0.1 + 0.2, 1.005, 2.675, -0.125, -1234.5600000001, 0.004999,
                                      1e-9, 123456789012.34, 99999999999.99, 0.07 * 3};
        for (const double v : values) t.conn().Exec("INSERT INTO sums (amount) VALUES (?)", {v});
        db::DataSet sums;
        sums.Open("SELECT amount FROM sums ORDER BY xid");
        for (int i = 0; i < values.size(); ++i, sums.Next())
            QCOMPARE(sums.AsMoney("amount"), db::Money::FromDouble(values[i]));
    }

    // A second order of the same rows takes them from the first data set in
    // the order of their keys, read or ascending; keys that do not match
    // those rows one to one (a row added meanwhile) make it read its own
    // statement.
    void dataSetInOrderOfKeys() {
        TestDb t;
        MakeCodes(t);
        db::DataSet byCode, byName;
        byCode.Open("SELECT code, name, amount, xid FROM codes ORDER BY code");
        const db::Statement byNameSql{"SELECT code, name, amount, xid FROM codes ORDER BY name DESC"};
        byName.OpenInOrderOf(byNameSql, byCode, "xid", {"SELECT xid FROM codes ORDER BY name DESC"});
        QCOMPARE(byName.Values("code"), (QVariantList{"C3", "b2", "A1"}));
        QCOMPARE(byName.AsMoney("amount"), db::Money::FromFen(123456789));
        QCOMPARE(byName.Select(), byNameSql);
        t.conn().Exec("INSERT INTO codes (code, name) VALUES ('D4', 'Delta')");
        byName.OpenInOrderOf(byNameSql, byCode, "xid", {"SELECT xid FROM codes ORDER BY name DESC"});
        QCOMPARE(byName.Values("code"), (QVariantList{"C3", "D4", "b2", "A1"}));
        byName.Requery();
        QCOMPARE(byName.RecordCount(), 4);

        // in the ascending order of the keys: nothing read; keys that repeat
        // or are missing make it read its statement
        db::DataSet byKey;
        const db::Statement byKeySql{"SELECT code, name, amount, xid FROM codes ORDER BY xid"};
        t.conn().Exec("UPDATE codes SET name = 'read' WHERE code = 'b2'");
        byKey.OpenInKeyOrderOf(byKeySql, byName, "xid");
        QCOMPARE(byKey.Values("name"), (QVariantList{"Alpha", "Beta", "Gamma", "Delta"}));
        byKey.MoveTo(2);
        QCOMPARE(byKey.AsMoney("amount"), db::Money::FromFen(123456789));
        QCOMPARE(byKey.Select(), byKeySql);
        byKey.Requery();
        QCOMPARE(byKey.Values("name"), (QVariantList{"Alpha", "read", "Gamma", "Delta"}));
        for (const char* key : {"xid - xid", "NULLIF(xid, 2)"}) {
            byName.Open(QString("SELECT code, name, amount, %1 AS xid FROM codes ORDER BY name DESC").arg(key));
            byKey.OpenInKeyOrderOf(byKeySql, byName, "xid");
            QCOMPARE(byKey.Values("name"), (QVariantList{"Alpha", "read", "Gamma", "Delta"}));
        }

        // as many keys read as rows, but one twice and one not: the
        // statement is read
        byCode.Open("SELECT code, name, amount, xid FROM codes ORDER BY code");
        byName.OpenInOrderOf(byNameSql, byCode, "xid",
                             {"SELECT CASE WHEN code = 'A1' THEN 2 ELSE xid END FROM codes ORDER BY name DESC"});
        QCOMPARE(byName.Values("code"), (QVariantList{"b2", "C3", "D4", "A1"}));
    }

    // The two orders hold the same rows without copying them; an edit, a
    // deletion or an appended row of either leaves the other as it was.
    void secondOrderKeepsItsRows() {
        TestDb t;
        MakeCodes(t);
        db::DataSet byCode, byName;
        for (db::DataSet* ds : {&byCode, &byName}) ds->SetBaseTable("codes", {"xid"}, "xid");
        byCode.Open("SELECT code, name, amount, xid FROM codes ORDER BY code" + db::CodePointOrder(t.conn().backend()));
        byName.OpenInOrderOf({"SELECT code, name, amount, xid FROM codes ORDER BY name DESC"}, byCode, "xid",
                             {"SELECT xid FROM codes ORDER BY name DESC"});
        byName.First();
        byName.Edit();
        byName.SetValue("name", "Zeta");
        byName.Post();
        QCOMPARE(byName.Values("name"), (QVariantList{"Zeta", "Beta", "Alpha"}));
        QCOMPARE(byCode.Values("name"), (QVariantList{"Alpha", "Gamma", "Beta"}));
        QVERIFY(byCode.Locate("code", "b2"));
        byCode.Delete();
        byCode.Append();
        byCode.SetValue("code", "E5");
        byCode.Post();
        QCOMPARE(byCode.Values("code"), (QVariantList{"A1", "C3", "E5"}));
        QCOMPARE(byName.Values("code"), (QVariantList{"C3", "b2", "A1"}));
        QVERIFY(byName.Locate("code", "A1"));
        byName.Delete();
        QCOMPARE(byName.Values("code"), (QVariantList{"C3", "b2"}));
        QCOMPARE(byCode.Values("code"), (QVariantList{"A1", "C3", "E5"}));
        QCOMPARE(t.Count("codes"), 2);
    }

    // Different values of a field, a missing one not counted, the empty
    // text counted: of texts, of numbers, and in a second order of the rows.
    void distinctValues() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE texts (xid {ID}, name VARCHAR(40), rank INTEGER)");
        const QList<std::pair<QVariant, QVariant>> rows = {{"a", 1}, {"a", 1}, {QVariant(), 2}, {"", QVariant()},
                                                           {"b", 3}, {"张", 3}, {"张", 2}};
        for (const auto& [name, rank] : rows)
            t.conn().Exec("INSERT INTO texts (name, rank) VALUES (?, ?)", {name, rank});
        db::DataSet byKey, byName;
        byKey.Open("SELECT name, rank, xid FROM texts ORDER BY xid");
        byName.OpenInTextOrderOf({"SELECT name, rank, xid FROM texts ORDER BY name, xid"}, byKey, "name");
        for (const db::DataSet* ds : {&byKey, &byName}) {
            QCOMPARE(ds->DistinctCount("name"), 4);
            QCOMPARE(ds->DistinctCount("RANK"), 3);
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, byKey.DistinctCount("none"));
    }

    // A second order by several fields sorts the rows of the first in
    // memory as the database orders them: amounts downwards (no value last),
    // then texts as bytes, then whole numbers, equal rows in the first
    // order. A field of flags (SQLite: of bytes) makes it read its own
    // statement.
    void dataSetInFieldOrder() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE rowsof (xid {ID}, name VARCHAR(40), amount NUMERIC(14,2), rank INTEGER)");
        const QList<QVariantList> rows = {{"b", "10.50", 2}, {"a", "10.50", 2}, {"a", QVariant(), 1},
                                          {"B", "9.99", 3},  {"b", "10.50", 1}, {QVariant(), "-1", 2},
                                          {"张", "100", 2},  {"a", "10.50", 2}, {"", "0", QVariant()}};
        for (const QVariantList& r : rows)
            t.conn().Exec("INSERT INTO rowsof (name, amount, rank) VALUES (?, ?, ?)", r);
        const bool pg = t.conn().IsPostgres();
        const QString order = pg ? "amount DESC NULLS LAST, name COLLATE \"C\" NULLS FIRST, rank NULLS FIRST, xid"
                                 : "amount DESC, name, rank, xid";
        const QString columns = QString("SELECT name, amount, rank, %1 AS other, xid FROM rowsof ORDER BY ")
                                    .arg(pg ? "TRUE" : "x'00'");
        db::DataSet byKey, sorted, expected;
        byKey.Open(columns + "xid DESC");
        const db::Statement select{columns + order};
        sorted.OpenInFieldOrderOf(select, byKey, {{"amount", true}, {"name"}, {"rank"}, {"xid"}});
        expected.Open(select);
        QCOMPARE(sorted.Values("xid"), expected.Values("xid"));
        // equal rows stay in the first order
        sorted.OpenInFieldOrderOf(select, byKey, {{"amount", true}, {"name"}, {"rank"}});
        QCOMPARE(sorted.Values("xid"), (QVariantList{7, 8, 2, 5, 1, 4, 9, 6, 3}));

        t.conn().Exec("UPDATE rowsof SET name = 'read'");
        sorted.OpenInFieldOrderOf(select, byKey, {{"other"}, {"xid"}});
        QVERIFY(sorted.Values("name").contains("read"));
    }

    // A second order by a text field sorts the rows of the first in memory
    // as SQLite orders texts (UTF-8 bytes, no value first), keeping the
    // first order among equal texts: a character beyond U+FFFF after
    // U+FF21 (UTF-16 would put it before), upper case before lower, a text
    // before its longer ones. A field of numbers makes it read its own
    // statement.
    void dataSetInTextOrder() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE texts (xid {ID}, name VARCHAR(40), rank INTEGER)");
        const QStringList names = {"b", "a", QString(), "", "ab", "a", "张三", QString::fromUtf8("\xF0\xA0\x80\x80"),
                                   QString::fromUtf8("\xEF\xBC\xA1"), "B", QString::fromUtf8("é"), "张"};
        for (int i = 0; i < names.size(); ++i)
            t.conn().Exec("INSERT INTO texts (name, rank) VALUES (?, ?)", {names[i], (i * 7) % 5});
        const QString order = t.conn().IsPostgres() ? "name COLLATE \"C\" NULLS FIRST" : "name";
        db::DataSet byRank, byName, expected;
        byRank.Open("SELECT name, rank, xid FROM texts ORDER BY rank, xid");
        const db::Statement byNameSql{"SELECT name, rank, xid FROM texts ORDER BY " + order + ", rank, xid"};
        t.conn().Exec("UPDATE texts SET name = 'read' WHERE name = 'B'");
        byName.OpenInTextOrderOf(byNameSql, byRank, "NAME");
        QCOMPARE(byName.Select(), byNameSql);
        QVERIFY(!byName.Values("name").contains("read"));
        expected.Open("SELECT xid FROM texts ORDER BY " + QString(order).replace("name", "(CASE WHEN name = 'read' THEN "
                                                                                        "'B' ELSE name END)") +
                      ", rank, xid");
        QCOMPARE(byName.Values("xid"), expected.Values("xid"));
        byName.Requery();
        QVERIFY(byName.Values("name").contains("read"));

        byName.OpenInTextOrderOf(byNameSql, byRank, "rank");
        expected.Open(byNameSql);
        QCOMPARE(byName.Values("xid"), expected.Values("xid"));

        // no value last, as PostgreSQL sorts upwards
        t.conn().Exec("UPDATE texts SET name = 'B' WHERE name = 'read'");
        const bool pg = t.conn().IsPostgres();
        const QString last = pg ? "name COLLATE \"C\"" : "name IS NULL, name";
        byName.OpenInTextOrderOf({"SELECT name, rank, xid FROM texts ORDER BY " + last + ", rank, xid"}, byRank, "name",
                                 db::DataSet::NoValue::Last);
        expected.Open("SELECT xid FROM texts ORDER BY " + last + ", rank, xid");
        QCOMPARE(byName.Values("xid"), expected.Values("xid"));
    }

    // A grid moves its current row while a row goes; the data set must still
    // drop the row it deleted or cancelled, and not post the cancelled one.
    void rowsLeaveAGridCleanly() {
        TestDb t;
        MakeCodes(t);
        db::DataSet ds;
        ui::Grid grid;
        grid.SetDataSet(&ds);
        ds.SetBaseTable("codes", {"xid"}, "xid");
        ds.Open("SELECT xid, code FROM codes ORDER BY xid");
        auto codes = [&] {
            QStringList seen;
            for (int r = 0; r < ds.RecordCount(); ++r) seen << ds.Value(r, 1).toString();
            return seen;
        };
        QVERIFY(ds.Locate("code", "A1"));
        ds.Delete();
        QCOMPARE(codes(), QStringList({"b2", "C3"}));
        QCOMPARE(ds.AsString("code"), QString("b2"));
        ds.Append();
        ds.SetValue("code", "X");
        ds.Cancel();
        QCOMPARE(codes(), QStringList({"b2", "C3"}));
        QCOMPARE(t.Count("codes"), 2);
    }

    void failingHandlerLeavesNothing() {
        TestDb t;
        MakeCodes(t);
        jd = new Tjd;
        QWidget window;
        window.setEnabled(false);  // as a handler does while it works
        jd->Show();
        const bool ok = ui::Guarded(&window, [&] {
            db::Transaction tx;
            t.conn().Exec("INSERT INTO codes (code, name) VALUES ('N1', 'first')");
            t.conn().Exec("UPDATE codes SET amount = amount + 1");
            t.conn().Exec("INSERT INTO codes (code, name) VALUES (NULL, 'fails: code is required')");
            t.conn().Exec("DELETE FROM codes");
            tx.Commit();
        });
        QVERIFY(!ok);
        QCOMPARE(t.Count("codes"), 3);
        QCOMPARE(t.Count("codes", "code = 'N1'"), 0);
        QCOMPARE(t.conn().Scalar("SELECT amount FROM codes WHERE code = 'A1'").toDouble(), 10.10);
        QVERIFY(window.isEnabled());
        QVERIFY(!jd->isVisible());
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY(!t.conn().InTransaction());

        // the connection is usable afterwards
        QVERIFY(ui::Guarded(&window, [&] {
            db::Transaction tx;
            t.conn().Exec("INSERT INTO codes (code) VALUES ('ok')");
            tx.Commit();
        }));
        QCOMPARE(t.Count("codes"), 4);
        delete jd;
        jd = nullptr;
    }

    void olderDatabaseIsUpgradedInPlace() {
        TestDb t(false);
        const schema::Step one{1, "codes", [](db::Connection& c) {
                                   c.Exec("CREATE TABLE demo (code VARCHAR(10) NOT NULL)");
                               }};
        const schema::Step two{2, "names", [](db::Connection& c) {
                                   c.Exec("ALTER TABLE demo ADD COLUMN name VARCHAR(40)");
                               }};
        const schema::Step three{3, "more", [](db::Connection& c) {
                                     schema::ExecDdl(c, "CREATE TABLE demo2 (xid {ID}, note VARCHAR(10))");
                                 }};
        schema::Migrate(t.conn(), {one});
        QCOMPARE(schema::CurrentVersion(t.conn()), 1);
        t.conn().Exec("INSERT INTO demo (code) VALUES ('kept')");

        schema::Migrate(t.conn(), {three, one, two});  // order of the list does not matter
        QCOMPARE(schema::CurrentVersion(t.conn()), 3);
        QCOMPARE(t.conn().Scalar("SELECT code FROM demo").toString(), QString("kept"));
        t.conn().Exec("UPDATE demo SET name = 'n'");
        t.conn().Exec("INSERT INTO demo2 (note) VALUES ('x')");
        schema::Migrate(t.conn(), {one, two, three});  // nothing left to do
        QCOMPARE(t.Count("demo"), 1);

        // a step that fails leaves the database at its old version
        const schema::Step broken{4, "broken", [](db::Connection& c) {
                                      c.Exec("CREATE TABLE demo3 (a INTEGER)");
                                      c.Exec("ALTER TABLE no_such_table ADD COLUMN b INTEGER");
                                  }};
        QVERIFY_THROWS_EXCEPTION(db::DbError, schema::Migrate(t.conn(), {one, two, three, broken}));
        QCOMPARE(schema::CurrentVersion(t.conn()), 3);
        QVERIFY_THROWS_EXCEPTION(db::DbError, t.conn().Exec("SELECT * FROM demo3"));

        // a database of a newer build is refused
        QVERIFY_THROWS_EXCEPTION(db::DbError, schema::Migrate(t.conn(), {one, two}));

        // the real schema goes onto an empty database and again changes nothing
        TestDb fresh(false);
        schema::Ensure(fresh.conn());
        const int v = schema::CurrentVersion(fresh.conn());
        schema::Ensure(fresh.conn());
        QCOMPARE(schema::CurrentVersion(fresh.conn()), v);
    }

    // An older database's ID numbers with small letters go into capitals in
    // every table that holds them, as the program writes them (a final "x"
    // to "X", a full-width "ｘ" to "Ｘ"), so that an exact look-up finds
    // them; other numbers stay as they are. A ledger holding one fee year of
    // a student under two spellings is refused, named, and left as it was.
    void idNumbersStoredInCapitals() {
        const QString small = "11010119900101001x", capital = "11010119900101001X";
        const QString wide = "11010119900101002ｘ", wideCapital = "11010119900101002Ｘ";
        auto older = [](TestDb& t) {
            QList<schema::Step> before;
            for (const schema::Step& s : schema::AllSteps())
                if (s.version <= 127) before << s;
            schema::Migrate(t.conn(), before);
        };
        auto insert = [](TestDb& t, const QString& table, const QVariant& id, const QString& year = "2013") {
            const bool voucher = table.compare("re_receipts", Qt::CaseInsensitive) == 0;
            const bool ledger = table.compare("costdata", Qt::CaseInsensitive) == 0;
            t.conn().Exec("INSERT INTO " + table + " (idnum" + (voucher ? ", snum, srows" : "") +
                              (ledger ? ", schoolyear" : "") + ") VALUES (?" + (voucher ? ", '2013000001', 1" : "") +
                              (ledger ? ", ?" : "") + ")",
                          ledger ? QVariantList{id, year} : QVariantList{id});
        };
        {
            TestDb t(false);
            older(t);
            QStringList tables;
            for (const QString& table : t.conn().TableNames())
                if (t.conn().Exec("SELECT * FROM " + table + " WHERE 1 = 0").record().contains("idnum")) {
                    tables << table;
                    insert(t, table, small);
                }
            QVERIFY2(tables.size() >= 15, qPrintable(tables.join(", ")));
            // the ledger: the same student's other year written in capitals,
            // a full-width letter, numbers of digits alone, empty and none
            insert(t, "costdata", capital, "2014");
            insert(t, "costdata", wide);
            insert(t, "costdata", "110101199001010033");
            insert(t, "costdata", "", "2014");
            insert(t, "costdata", QVariant(QMetaType::fromType<QString>()), "2015");
            schema::Ensure(t.conn());
            QCOMPARE(schema::CurrentVersion(t.conn()), schema::AllSteps().last().version);
            for (const QString& table : tables) {
                QVERIFY2(t.Count(table, "idnum = ?", {small}) == 0, qPrintable(table));
                QVERIFY2(t.Count(table, "idnum = ?", {capital}) == (table == "costdata" ? 2 : 1), qPrintable(table));
            }
            QCOMPARE(t.Count("costdata", "idnum = ?", {wideCapital}), 1);
            QCOMPARE(t.Count("costdata", "idnum = '110101199001010033' OR idnum = '' OR idnum IS NULL"), 3);
            QCOMPARE(t.Count("costdata"), 6);
        }
        {
            TestDb t(false);
            older(t);
            insert(t, "costdata", small);
            insert(t, "costdata", capital);
            insert(t, "student", small);
            try {
                schema::Ensure(t.conn());
                QFAIL("upgraded");
            } catch (const db::DbError& e) {
                QCOMPARE(e.message(), "收费表中有只差字母大小写的身份证号在同一收费年份各有一条记录（" + capital +
                                          "/2013），请先合并后再启动程序。");
            }
            QCOMPARE(schema::CurrentVersion(t.conn()), 127);
            QCOMPARE(t.Count("costdata", "idnum = ?", {small}), 1);
            QCOMPARE(t.Count("student", "idnum = ?", {small}), 1);
        }
    }

    // Our database is known by our own mark. An earlier build's database
    // (version table and operators, no mark) gets the mark at its upgrade;
    // another program's database, also one with a version table of its own
    // or a table of our mark's name with another row, is refused untouched.
    void databaseIsKnownByOurMark() {
        const auto OnPostgres = [] { return testsupport::Backend() == db::Backend::PostgreSQL; };
        const auto tables = [](TestDb& t) { return t.conn().TableNames(); };
        const auto applicationId = [&](TestDb& t) {
            return OnPostgres() ? 0x56454C44 : t.conn().Scalar("PRAGMA application_id").toInt();
        };
        {
            // the schema as the earlier build left it: no step above 52
            TestDb t(false);
            QList<schema::Step> earlier;
            for (const schema::Step& step : schema::AllSteps())
                if (step.version <= 52) earlier << step;
            schema::Migrate(t.conn(), earlier);
            QCOMPARE(t.conn().Scalar("SELECT mark FROM veldor_database").toString(), QString("veldor fee database"));
            QCOMPARE(applicationId(t), 0x56454C44);
            // an earlier build's database
            t.conn().Exec("DROP TABLE veldor_database");
            if (!OnPostgres()) t.conn().Exec("PRAGMA application_id = 0");
            t.conn().Exec("DELETE FROM schema_version");
            t.conn().Exec("INSERT INTO schema_version (version) VALUES (51)");
            t.conn().Exec("DROP INDEX ux_class_classno");
            QCOMPARE(schema::Recognise(t.conn()), schema::DatabaseKind::Earlier);
            schema::Ensure(t.conn());
            QVERIFY(schema::CurrentVersion(t.conn()) > 51);
            QCOMPARE(t.Count("veldor_database"), 1);
            QCOMPARE(applicationId(t), 0x56454C44);
        }
        // a database at each version that the builds before the mark wrote
        for (const schema::Step& last : schema::AllSteps()) {
            if (last.version > 51) break;
            TestDb t(false);
            QList<schema::Step> earlier;
            for (const schema::Step& step : schema::AllSteps())
                if (step.version <= last.version) earlier << step;
            schema::Migrate(t.conn(), earlier);
            t.conn().Exec("DROP TABLE veldor_database");
            if (!OnPostgres()) t.conn().Exec("PRAGMA application_id = 0");
            QCOMPARE(schema::Recognise(t.conn()), schema::DatabaseKind::Earlier);
            schema::Ensure(t.conn());
            QVERIFY2(schema::CurrentVersion(t.conn()) > 52, qPrintable(last.name));
            QCOMPARE(t.Count("veldor_database"), 1);
        }
        const QString version = "CREATE TABLE schema_version (version INTEGER NOT NULL)";
        const QString theirUsers = "CREATE TABLE users (userno VARCHAR(10), password VARCHAR(100))";
        const QList<QStringList> foreign = {
            {version, "INSERT INTO schema_version (version) VALUES (3)"},
            {version, "CREATE TABLE users (name VARCHAR(10))"},
            {"CREATE TABLE veldor_database (mark VARCHAR(40) NOT NULL)",
             "INSERT INTO veldor_database (mark) VALUES ('another program')"},
            // another program's version table and operators, which looked
            // like an earlier build's database
            {version, "INSERT INTO schema_version (version) VALUES (3)", theirUsers},
            {version, "INSERT INTO schema_version (version) VALUES (10)", theirUsers},
            {version, theirUsers},
            // our operators' table, but no version an earlier build wrote, or
            // not the tables it had made by then
            {version, "INSERT INTO schema_version (version) VALUES (15)", "users"},
            {version, "INSERT INTO schema_version (version) VALUES (60)", "users"},
            {version, "INSERT INTO schema_version (version) VALUES (21)", "users",
             "CREATE TABLE projectname (eid INTEGER)"},
        };
        for (const QStringList& ddl : foreign) {
            TestDb t(false);
            for (const QString& sql : ddl) {
                if (sql == "users") schema::CreateUserTables(t.conn());
                else t.conn().Exec(sql);
            }
            const QStringList before = tables(t);
            try {
                schema::Ensure(t.conn());
                QFAIL(qPrintable("upgraded: " + ddl.join("; ")));
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().contains("不是收费系统的数据库"), qPrintable(e.message()));
            }
            QCOMPARE(tables(t), before);
            QVERIFY(!before.contains("costdata"));
            QCOMPARE(schema::Recognise(t.conn()), schema::DatabaseKind::Foreign);
        }
        if (!OnPostgres()) {  // a file marked by another program
            TestDb t(false);
            t.conn().Exec("PRAGMA application_id = 1");
            t.conn().Exec("CREATE TABLE users (userno VARCHAR(10), password VARCHAR(100))");
            t.conn().Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
            QVERIFY_THROWS_EXCEPTION(db::DbError, schema::Ensure(t.conn()));
            QCOMPARE(tables(t), QStringList({"schema_version", "users"}));
        }
    }

    void countedStatements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<int>("count");
        QTest::newRow("update matching nothing") << "UPDATE codes SET name = 'x' WHERE code = ?"
                                                 << QVariantList{"none"} << 0;
        QTest::newRow("update two") << "UPDATE codes SET name = 'x' WHERE code <> ?" << QVariantList{"A1"} << 2;
        QTest::newRow("insert select from empty") << "INSERT INTO codes (code, name) SELECT code, name FROM empty_src"
                                                  << QVariantList{} << 0;
        QTest::newRow("insert select") << "INSERT INTO codes (code, name) SELECT code, name FROM codes WHERE code <> ?"
                                       << QVariantList{"b2"} << 2;
        QTest::newRow("select") << "SELECT code FROM codes WHERE amount > ?" << QVariantList{"1"} << 2;
        QTest::newRow("select none") << "  select code from codes where 1 = 0" << QVariantList{} << 0;
        QTest::newRow("delete") << "DELETE FROM codes WHERE code = ?" << QVariantList{"C3"} << 1;
    }
    void countedStatements() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(int, count);
        TestDb t;
        MakeCodes(t);
        t.conn().Exec("CREATE TABLE empty_src (code VARCHAR(10), name VARCHAR(40))");
        QCOMPARE(ExecCountedSql(sql, binds), count);
    }

    // Texts bound as one value pick exactly their rows, whatever
    // characters they hold: quotes, a backslash, JSON's own signs, a
    // character beyond U+FFFF, the empty text; a text the list lacks, or
    // differs from by letter case or a blank, picks none. Numbered, each
    // row gets its text's place in the list.
    void boundTextsPickTheirRows() {
        TestDb t;
        const std::vector<QString> texts = {"it's", "say \"hi\"", "a\\b", "[1, {\"x\": 2}]", "𠀀学", "", "tab\there"};
        t.conn().Exec("CREATE TABLE picked (xid INTEGER, name VARCHAR(40))");
        QStringList stored = {"IT'S", "𠀀学 ", "none"};
        for (const QString& text : texts) stored << text;
        for (int i = 0; i < stored.size(); ++i)
            t.conn().Exec("INSERT INTO picked (xid, name) VALUES (?, ?)", {i, stored[i]});
        db::DataSet rows;
        rows.Open("SELECT name FROM picked WHERE name IN (" + db::BoundTexts(t.conn().backend()) + ") ORDER BY xid",
                  {db::TextsValue(texts)});
        std::vector<QString> found;
        for (int r = 0; r < rows.RecordCount(); ++r) found.push_back(rows.Value(r, 0).toString());
        QCOMPARE(found, texts);

        // numbered, each row comes with the place of its text in the list
        rows.Open("SELECT p.name, j.n FROM (" + db::NumberedTexts(t.conn().backend()) +
                      ") j CROSS JOIN picked p WHERE p.name = j.value ORDER BY p.xid",
                  {db::TextsValue(texts)});
        QCOMPARE(rows.RecordCount(), int(texts.size()));
        for (int r = 0; r < rows.RecordCount(); ++r) {
            QCOMPARE(rows.Value(r, 0).toString(), texts[size_t(r)]);
            QCOMPARE(rows.Value(r, 1).toLongLong(), qlonglong(r));
        }
    }

    void countedStatementErrorsReachTheCaller() {
        TestDb t;
        QVERIFY_THROWS_EXCEPTION(db::DbError, ExecCountedSql("UPDATE no_such_table SET a = 1"));
    }
};

VELDOR_TEST_MAIN(DbTest)
#include "db_test.moc"
