// What a data set keeps of each value it reads, on each back end: the value
// and its type, the same after an edit is cancelled, after a post and after
// a neighbour row is deleted; a read that fails part-way keeps no rows;
// whole numbers and amounts compare exactly; a data set read again holds
// only the new rows.
#include <QSqlQuery>

#include "platform/db/CellStore.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

using testsupport::TestDb;

namespace {

const int kMoneyType = qMetaTypeId<db::Money>();

// Three students; the middle one holds every kind of value.
void MakeKinds(TestDb& t) {
    schema::ExecDdl(t.conn(), "CREATE TABLE kinds (xid {ID}, name VARCHAR(20), note VARCHAR(20), n INTEGER, "
                              "big BIGINT, amount NUMERIC(14,2), whole NUMERIC(14,2), rate DOUBLE PRECISION, "
                              "born DATE, active BOOLEAN)");
    const QString insert = "INSERT INTO kinds (name, note, n, big, amount, whole, rate, born, active) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    t.conn().Exec(insert, {"甲", "x", 1, 1, "1.50", "1", 0.5, QDate(2000, 1, 1), false});
    t.conn().Exec(insert, {QStringLiteral("学生乙"), "", 42, 9000000000LL, db::Money::FromFen(123456789).ToBind(),
                           "4500", 0.125, QDate(2024, 2, 29), true});
    t.conn().Exec(insert, {"丙", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                           QVariant()});
}

const char* const kSelect =
    "SELECT xid, name, note, n, big, amount, whole, rate, born, active, n * 2 AS twice, amount + 1 AS more, "
    "'No.' || name AS label FROM kinds ORDER BY xid";

// A cell as the program sees it: its type, whether it is null, its text.
QString Seen(const QVariant& v) {
    return QStringLiteral("%1%2:%3")
        .arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? "(null)" : "", db::DefaultText(v));
}

QStringList RowSeen(const db::DataSet& ds, int row) {
    QStringList cells;
    for (int c = 0; c < ds.FieldCount(); ++c) cells << Seen(ds.Value(row, c));
    return cells;
}

bool Sqlite() { return testsupport::Backend() == db::Backend::SQLite; }

}  // namespace

class CellsTest : public QObject {
    Q_OBJECT
private slots:
    // Each kind of value as the back end's driver gives it: amounts as Money,
    // SQLite's whole numbers as qlonglong and its dates as text.
    void valuesKeepTheirKind_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");  // shown right-aligned
        const bool lite = Sqlite();
        QTest::newRow("integer") << "n" << int(lite ? QMetaType::LongLong : QMetaType::Int) << "42" << true;
        // PostgreSQL's driver gives a bigint that is not negative as qulonglong
        QTest::newRow("big integer") << "big" << int(lite ? QMetaType::LongLong : QMetaType::ULongLong) << "9000000000"
                                     << true;
        QTest::newRow("amount") << "amount" << kMoneyType << "1234567.89" << true;
        QTest::newRow("whole amount") << "whole" << kMoneyType << "4500" << true;
        QTest::newRow("double") << "rate" << int(QMetaType::Double) << "0.125" << true;
        QTest::newRow("chinese text") << "name" << int(QMetaType::QString) << QStringLiteral("学生乙") << false;
        QTest::newRow("empty text") << "note" << int(QMetaType::QString) << "" << false;
        QTest::newRow("date") << "born" << int(lite ? QMetaType::QString : QMetaType::QDate) << "2024-02-29" << false;
        QTest::newRow("bool") << "active" << int(lite ? QMetaType::LongLong : QMetaType::Bool) << (lite ? "1" : "true")
                              << lite;
        QTest::newRow("computed integer") << "twice" << int(lite ? QMetaType::LongLong : QMetaType::Int) << "84" << true;
        QTest::newRow("computed amount") << "more" << kMoneyType << "1234568.89" << true;
        QTest::newRow("computed text") << "label" << int(QMetaType::QString) << QStringLiteral("No.学生乙") << false;
    }
    void valuesKeepTheirKind() {
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, number);
        TestDb t;
        MakeKinds(t);
        db::DataSet ds;
        ds.Open(kSelect);
        QCOMPARE(ds.RecordCount(), 3);
        const int c = ds.FieldIndex(field);
        QVERIFY(c >= 0);
        const QVariant v = ds.Value(1, c);
        QCOMPARE(v.typeId(), type);
        QVERIFY(!v.isNull());
        QCOMPARE(db::DefaultText(v), text);
        if (type == QMetaType::QString) QVERIFY(!v.toString().isNull());  // an empty text is no NULL
        const bool right = ds.data(ds.index(1, c), Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
        QCOMPARE(right, number);
        // the row of NULLs: each NULL is no value, also in a computed column
        QVERIFY(field == "name" || field == "label" || ds.Value(2, c).isNull());
    }

    // A voucher's date and time shows in one form on both back ends (SQLite
    // holds it as ISO text, PostgreSQL as a timestamp): the time of day to
    // the second, a day at midnight alone; a text that only looks alike stays
    // as it is.
    void dateTimesShowAlike() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE stamps (xid {ID}, at TIMESTAMP, note VARCHAR(30))");
        const QList<QPair<QDateTime, QString>> rows = {
            {QDateTime(QDate(2024, 9, 4), QTime(10, 15, 30)), "2024-09-04 10:15:30"},
            {QDateTime(QDate(2024, 9, 4), QTime(23, 59, 59, 250)), "2024-09-04 23:59:59"},
            {QDateTime(QDate(2024, 9, 5), QTime(0, 0)), "2024-09-05"},
        };
        for (const auto& [at, shown] : rows)
            t.conn().Exec("INSERT INTO stamps (at, note) VALUES (?, ?)", {at, "2024-09-04T10:15:30 ok"});
        db::DataSet ds;
        ds.Open("SELECT at, note FROM stamps ORDER BY xid");
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(ds.DisplayText(r, 0), rows[r].second);
            QCOMPARE(ds.data(ds.index(r, 0)).toString(), rows[r].second);
            QCOMPARE(ds.DisplayText(r, 1), QString("2024-09-04T10:15:30 ok"));
        }
        // written as text with a blank between day and time (SQLite keeps it so)
        t.conn().Exec("DELETE FROM stamps");
        t.conn().Exec("INSERT INTO stamps (at) VALUES ('2024-09-30 00:00:00'), ('2024-09-30 08:05:01.250')");
        ds.Open("SELECT at FROM stamps ORDER BY xid");
        QCOMPARE(ds.DisplayText(0, 0), QString("2024-09-30"));
        QCOMPARE(ds.DisplayText(1, 0), QString("2024-09-30 08:05:01"));
    }

    // Statements with bound values of each kind and computed columns read
    // alike whichever way the back end's rows come in (on PostgreSQL a
    // double bound or a timestamp read goes through Qt's driver, the rest
    // straight from the server's result): each finds the middle student and
    // gives one value of the expected kind; a "?" inside quotes is no mark.
    void boundAndComputedValues_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        const bool lite = Sqlite();
        const QString name = "SELECT name AS v FROM kinds WHERE ";
        const int text = QMetaType::QString, whole = lite ? QMetaType::LongLong : QMetaType::ULongLong;
        const QString student = QStringLiteral("学生乙");
        QTest::newRow("text") << name + "name = ?" << QVariantList{student} << text << student;
        QTest::newRow("integer") << "SELECT amount AS v FROM kinds WHERE n = ?" << QVariantList{42} << kMoneyType
                                 << "1234567.89";
        QTest::newRow("big integer") << name + "big = ?" << QVariantList{9000000000LL} << text << student;
        QTest::newRow("amount") << name + "amount = ?" << QVariantList{db::Money::FromFen(123456789).ToBind()} << text
                                << student;
        QTest::newRow("date") << name + "born = ?" << QVariantList{QDate(2024, 2, 29)} << text << student;
        QTest::newRow("flag") << name + "active = ? AND n > 1" << QVariantList{true} << text << student;
        QTest::newRow("double") << name + "rate = ?" << QVariantList{0.125} << text << student;
        QTest::newRow("null") << "SELECT COUNT(*) AS v FROM kinds WHERE COALESCE(note, 'n') = COALESCE(?, 'n')"
                              << QVariantList{QVariant()} << whole << "1";
        QTest::newRow("null text") << "SELECT COUNT(*) AS v FROM kinds WHERE COALESCE(note, 'n') = COALESCE(?, 'n')"
                                   << QVariantList{QString()} << whole << "1";
        QTest::newRow("mark in quotes") << name + "name <> 'a?''b' AND n = ?" << QVariantList{42} << text << student;
        QTest::newRow("count") << "SELECT COUNT(*) AS v FROM kinds" << QVariantList{} << whole << "3";
        QTest::newRow("sum of amounts") << "SELECT SUM(amount) AS v FROM kinds" << QVariantList{} << kMoneyType
                                        << "1234569.39";
        QTest::newRow("negative big integer") << "SELECT -big AS v FROM kinds WHERE n = ?" << QVariantList{42}
                                              << int(QMetaType::LongLong) << "-9000000000";
        QTest::newRow("computed double") << "SELECT rate * 3 AS v FROM kinds WHERE n = ?" << QVariantList{42}
                                         << int(QMetaType::Double) << "0.375";
        if (!lite) {
            // a declared number with other decimals stays the server's text
            QTest::newRow("three decimals") << "SELECT CAST(rate AS NUMERIC(10,3)) AS v FROM kinds WHERE n = ?"
                                            << QVariantList{42} << text << "0.125";
            // a time of day shows where there is one
            QTest::newRow("timestamp") << "SELECT CAST(born AS TIMESTAMP) AS v FROM kinds WHERE n = ?"
                                       << QVariantList{42} << int(QMetaType::QDateTime) << "2024-02-29";
            QTest::newRow("timestamp with a time")
                << "SELECT CAST(born AS TIMESTAMP) + INTERVAL '10 hours 15 seconds' AS v FROM kinds WHERE n = ?"
                << QVariantList{42} << int(QMetaType::QDateTime) << "2024-02-29 10:00:15";
            QTest::newRow("padded") << "SELECT CAST(name AS CHAR(5)) AS v FROM kinds WHERE n = ?" << QVariantList{42}
                                    << text << QStringLiteral("学生乙  ");
        }
    }
    void boundAndComputedValues() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(int, type);
        QFETCH(QString, text);
        TestDb t;
        MakeKinds(t);
        db::DataSet ds;
        ds.Open(sql, binds);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.FieldName(0), QStringLiteral("v"));
        const QVariant v = ds.Value(0, 0);
        QCOMPARE(v.typeId(), type);
        QCOMPARE(db::DefaultText(v), text);
    }

    // Timestamps read from the server's rows are the values Qt's driver
    // gives, a run of equal ones and a NULL among them included.
    void timestampsReadAsTheDriverReadsThem() {
        TestDb t;
        MakeKinds(t);
        const QString sql = "SELECT CAST(born AS TIMESTAMP) + CAST(n AS INTEGER) * INTERVAL '1 second' AS v FROM kinds "
                            "UNION ALL SELECT CAST(born AS TIMESTAMP) FROM kinds UNION ALL SELECT CAST(NULL AS TIMESTAMP) "
                            "UNION ALL SELECT TIMESTAMP '1999-12-31 23:59:59.25' UNION ALL SELECT CAST(born AS "
                            "TIMESTAMP) FROM kinds";
        if (Sqlite()) return;
        db::DataSet ds;
        ds.Open(sql);
        QSqlQuery q = t.conn().Exec(sql);
        int r = 0;
        for (; q.next(); ++r) {
            const QVariant mine = ds.Value(r, 0), driver = q.value(0);
            QCOMPARE(mine.typeId(), driver.typeId());
            QCOMPARE(mine.isNull(), driver.isNull());
            QCOMPARE(mine.toDateTime(), driver.toDateTime());
            QCOMPARE(mine.toDateTime().timeSpec(), driver.toDateTime().timeSpec());
            QCOMPARE(db::DefaultText(mine), db::DefaultText(driver));
        }
        QCOMPARE(r, ds.RecordCount());
    }

    // A statement the server refuses is the engine's failure, with its own
    // words as the detail.
    void refusedReadIsTheEnginesFailure() {
        TestDb t;
        MakeKinds(t);
        db::DataSet ds;
        try {
            ds.Open("SELECT nosuch FROM kinds WHERE n = ?", {42});
            QFAIL("no failure");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("数据库语句执行出错。"));
            QVERIFY2(e.detail().contains("nosuch"), qPrintable(e.detail()));
        }
        QVERIFY(!ds.Active());
    }

    void rowsStayAsReadThroughEdits() {
        TestDb t;
        MakeKinds(t);
        db::DataSet ds;
        ds.SetBaseTable("kinds", {"xid"}, "xid");
        ds.Open(kSelect);
        const QStringList read = RowSeen(ds, 1);

        // every field set to a value of another kind, then cancelled
        ds.MoveTo(1);
        ds.Edit();
        for (const QString& field : ds.FieldNames()) ds.SetValue(field, field == "name" ? QVariant(7) : QVariant("改"));
        QCOMPARE(ds.AsString("n"), QStringLiteral("改"));
        ds.Cancel();
        QCOMPARE(RowSeen(ds, 1), read);

        // a null text written is NULL in the database, an empty one is not
        ds.Edit();
        ds.SetValue("note", QString());
        ds.SetValue("name", QStringLiteral("学生丁"));
        ds.Post();
        ds.MoveTo(2);
        ds.Edit();
        ds.SetValue("note", QStringLiteral(""));
        ds.Post();
        QCOMPARE(t.Count("kinds", "note IS NULL"), 1);
        QCOMPARE(t.Count("kinds", "note = ''"), 1);
        QStringList posted = read;
        posted[1] = Seen(QStringLiteral("学生丁"));
        posted[2] = Seen(QVariant(QString()));
        QCOMPARE(RowSeen(ds, 1), posted);

        // the row before it goes: the row moves up unchanged
        ds.MoveTo(0);
        ds.Delete();
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(RowSeen(ds, 0), posted);
        QCOMPARE(ds.Value(1, ds.FieldIndex("note")).toString(), QString(""));

        // and read again, the database holds what the data set shows
        ds.Requery();
        posted[2] = Seen(QVariant(QMetaType::fromType<QString>()));  // NULL as read
        posted[12] = Seen(QStringLiteral("No.学生丁"));
        QCOMPARE(RowSeen(ds, 0), posted);
    }

    // Whole numbers and amounts order by their exact value in fen, up to the
    // ends of 64 bits, where a whole number times 100 no longer fits.
    void wholeNumbersAgainstAmounts_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");
        const qlonglong max = std::numeric_limits<qlonglong>::max(), min = std::numeric_limits<qlonglong>::min();
        auto fen = [](qlonglong f) { return QVariant::fromValue(db::Money::FromFen(f)); };
        auto whole = [](qlonglong n) { return QVariant(n); };
        QTest::newRow("zero") << whole(0) << fen(0) << 0;
        QTest::newRow("one yuan") << whole(1) << fen(100) << 0;
        QTest::newRow("a fen below") << whole(1) << fen(99) << 1;
        QTest::newRow("a fen above") << whole(1) << fen(101) << -1;
        QTest::newRow("minus one yuan") << whole(-1) << fen(-100) << 0;
        QTest::newRow("a fen above minus one") << whole(-1) << fen(-99) << -1;
        QTest::newRow("a fen below minus one") << whole(-1) << fen(-101) << 1;
        QTest::newRow("minus a fen") << whole(0) << fen(-1) << 1;
        QTest::newRow("int") << QVariant(int(7)) << fen(700) << 0;
        QTest::newRow("largest") << whole(max) << fen(max) << 1;
        QTest::newRow("largest amount's yuan") << whole(max / 100) << fen(max) << -1;
        QTest::newRow("past largest amount") << whole(max / 100 + 1) << fen(max) << 1;
        QTest::newRow("smallest") << whole(min) << fen(min) << -1;
        QTest::newRow("smallest amount's yuan") << whole(min / 100) << fen(min) << 1;
        QTest::newRow("below smallest amount") << whole(min / 100 - 1) << fen(min) << -1;
        QTest::newRow("whole ends") << whole(min) << whole(max) << -1;
        QTest::newRow("amount ends") << fen(max) << fen(min) << 1;
    }
    void wholeNumbersAgainstAmounts() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, order);
        db::CellStore cells(1);
        cells.AddValue(a);
        cells.AddValue(b);
        QCOMPARE(cells.Compare(0, 1, 0), order);
        QCOMPARE(cells.Compare(1, 0, 0), -order);
    }

    // Texts are kept as UTF-8 and come back as they went in: characters of
    // one to four bytes, pairs beyond U+FFFF. A lone surrogate cannot be
    // carried by UTF-8: a text value keeps it, a text added as a view takes
    // what UTF-8 makes of it, as the driver's texts do.
    void textsComeBackAsTheyWentIn() {
        const QChar high(0xD840), low(0xDC00);
        const QList<QString> texts = {"", "abc", "é ü ß", "学生乙", "𠀀𠀁", "a学é𠀀z", QString(high) + "x",
                                      QString("x") + low, QString("x") + high, QString(low) + high};
        for (const QString& text : texts) {
            db::CellStore cells(2);
            cells.AddValue(text);
            cells.AddText(QStringView(text));
            const QString viewed = text.isValidUtf16() ? text : QString::fromUtf8(text.toUtf8());
            QCOMPARE(cells.Value(0, 0).toString(), text);
            QCOMPARE(cells.Value(0, 1).toString(), viewed);
            std::string_view utf8;
            if (text.isValidUtf16()) {
                QCOMPARE(cells.Utf8(0, 1, utf8), db::CellStore::TextCell::Text);
                QCOMPARE(QByteArray(utf8.data(), qsizetype(utf8.size())), text.toUtf8());
            }
        }
    }

    // A data set read again holds exactly the new rows, whatever it held
    // before (more columns, more rows, other kinds); the rows another data
    // set took from it stay as they were.
    void readingAgainReplacesTheRowsHeld() {
        TestDb t;
        MakeKinds(t);
        db::DataSet ds;
        ds.Open(kSelect);
        QList<QStringList> first;
        for (int r = 0; r < ds.RecordCount(); ++r) first << RowSeen(ds, r);
        db::DataSet taken;
        taken.OpenInKeyOrderOf({kSelect, {}}, ds, "xid");

        ds.Open("SELECT name FROM kinds WHERE xid = 2");
        QCOMPARE(ds.FieldCount(), 1);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(RowSeen(ds, 0), QStringList{"QString:学生乙"});
        ds.Open("SELECT xid, name FROM kinds WHERE xid = 0");
        QCOMPARE(ds.RecordCount(), 0);
        ds.Open(kSelect);
        QCOMPARE(ds.RecordCount(), first.size());
        for (int r = 0; r < ds.RecordCount(); ++r) QCOMPARE(RowSeen(ds, r), first[r]);

        ds.Open("SELECT note, name FROM kinds ORDER BY xid DESC");
        QCOMPARE(RowSeen(ds, 2), (QStringList{"QString:x", "QString:甲"}));
        QCOMPARE(taken.RecordCount(), first.size());
        for (int r = 0; r < taken.RecordCount(); ++r) QCOMPARE(RowSeen(taken, r), first[r]);
    }

    // A row that fails part-way through the read (a number out of range) is
    // an error; the data set keeps none of the rows before it.
    void readFailingPartWayKeepsNoRows() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE numbers (xid {ID}, n BIGINT)");
        for (const qlonglong n : {1LL, 2LL, std::numeric_limits<qlonglong>::min(), 4LL})
            t.conn().Exec("INSERT INTO numbers (n) VALUES (?)", {n});
        db::DataSet ds;
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.Open("SELECT xid, ABS(n) AS a FROM numbers"));
        QVERIFY(!ds.Active());
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(!t.conn().InTransaction());
        ds.Open("SELECT xid, ABS(n) AS a FROM numbers WHERE xid <> 3");
        QCOMPARE(ds.RecordCount(), 3);
    }
};

VELDOR_TEST_MAIN(CellsTest)
#include "cells_test.moc"
