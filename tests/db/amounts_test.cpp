// Amounts in the database on each back end: sums and differences computed in
// SQL stay exact through MoneySql, NUMERIC values are read to the fen, and
// amount texts that are no amount store nothing.
#include <QWidget>

#include "platform/db/BulkLoad.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

using db::Money;
using db::MoneySql;
using testsupport::TestDb;

namespace {

Money M(const char* text) { return Money::FromText(QString::fromLatin1(text)); }

void MakeTables(TestDb& t) {
    schema::ExecDdl(t.conn(), "CREATE TABLE ledger (xid {ID}, idnum VARCHAR(18), paid NUMERIC(14,2) DEFAULT 0)");
    schema::ExecDdl(t.conn(), "CREATE TABLE posting (xid {ID}, idnum VARCHAR(18), amount NUMERIC(14,2))");
}

}  // namespace

class AmountsTest : public QObject {
    Q_OBJECT
private slots:
    void computedAmountsCompareExactly() {
        TestDb t;
        MakeTables(t);
        t.conn().Exec("INSERT INTO ledger (idnum, paid) VALUES ('A', 0)");
        // 0.10, then 0.20 added, then 0.30 taken off: the row is found by "= 0"
        t.conn().Exec("UPDATE ledger SET paid = " + MoneySql("paid + ?"), {M("0.10").ToBind()});
        t.conn().Exec("UPDATE ledger SET paid = " + MoneySql("paid + ?"), {M("0.20").ToBind()});
        QCOMPARE(t.Count("ledger", "paid = ?", {M("0.30").ToBind()}), 1);
        t.conn().Exec("UPDATE ledger SET paid = " + MoneySql("paid - ?"), {M("0.30").ToBind()});
        QCOMPARE(t.Count("ledger", "paid = 0"), 1);
        QCOMPARE(t.Count("ledger", "paid = ?", {Money().ToBind()}), 1);

        // the sum of 0.10 and 0.20 is 0.30, in a comparison and when read
        for (const char* a : {"0.10", "0.20"})
            t.conn().Exec("INSERT INTO posting (idnum, amount) VALUES ('A', ?)", {M(a).ToBind()});
        const QString sum = MoneySql("SUM(amount)");
        QCOMPARE(t.conn().Scalar("SELECT COUNT(*) FROM posting HAVING " + sum + " = ?", {M("0.30").ToBind()}).toInt(), 2);
        QCOMPARE(t.conn().Scalar("SELECT COUNT(*) FROM posting HAVING " + sum + " > ?", {M("0.29").ToBind()}).toInt(), 2);
        QCOMPARE(t.conn().ScalarMoney("SELECT " + sum + " FROM posting"), M("0.30"));
        QCOMPARE(t.conn().ScalarMoney("SELECT " + sum + " FROM posting WHERE 1 = 0"), Money());
    }

    // 1,000 postings of awkward amounts, each added to the ledger's running
    // total in SQL: the total, SQL's sum of the postings, the grid's footer
    // and the sum in Money agree to the fen.
    void thousandPostingsAgree() {
        TestDb t;
        MakeTables(t);
        t.conn().Exec("INSERT INTO ledger (idnum, paid) VALUES ('A', 0)");
        const Money awkward[] = {M("0.01"), M("0.07"), M("1234.56"), M("0.1") + M("0.2"), -M("0.03")};
        Money expected;
        {
            db::Transaction tx;
            db::BulkLoad load(t.conn(), "posting", {"idnum", "amount"});
            for (int i = 0; i < 1000; ++i) {
                const Money a = awkward[i % 5];
                expected += a;
                load.Add({"A", a.ToBind()});
                t.conn().Exec("UPDATE ledger SET paid = " + MoneySql("paid + ?") + " WHERE idnum = ?", {a.ToBind(), "A"});
            }
            load.Finish();
            tx.Commit();
        }
        QCOMPARE(expected, M("246982.00"));
        QCOMPARE(t.conn().ScalarMoney("SELECT paid FROM ledger"), expected);
        QCOMPARE(t.conn().ScalarMoney("SELECT " + MoneySql("SUM(amount)") + " FROM posting"), expected);
        QCOMPARE(t.Count("ledger", "paid = (SELECT " + MoneySql("SUM(amount)") + " FROM posting)"), 1);

        db::DataSet ds;
        ui::Grid grid;
        grid.SetDataSet(&ds);
        ds.Open("SELECT xid, amount FROM posting ORDER BY xid");
        grid.ShowTotals("xid", {"amount"});
        QCOMPARE(grid.FooterText(ds.FieldIndex("amount")), expected.ToGeneral());
        Money read;
        for (ds.First(); !ds.Eof(); ds.Next()) read += ds.AsMoney("amount");
        QCOMPARE(read, expected);
    }

    // What the database holds is what the program reads and shows, on both
    // back ends alike.
    void amountsAreReadAndShownExactly() {
        TestDb t;
        MakeTables(t);
        const char* amounts[] = {"9999999999.99", "1234567.89", "-0.10", "4500.00", "1234.5"};
        for (const char* a : amounts) t.conn().Exec("INSERT INTO posting (amount) VALUES (?)", {M(a).ToBind()});
        db::DataSet ds;
        ds.Open("SELECT amount, amount * 2 AS doubled FROM posting ORDER BY xid");
        ds.SetDisplayFormat("doubled", "#,##0.00");
        const QStringList general = {"9999999999.99", "1234567.89", "-0.1", "4500", "1234.5"};
        const QStringList grouped = {"19,999,999,999.98", "2,469,135.78", "-0.20", "9,000.00", "2,469.00"};
        for (int r = 0; r < ds.RecordCount(); ++r) {
            ds.MoveTo(r);
            QCOMPARE(ds.AsMoney("amount"), M(amounts[r]));
            QCOMPARE(ds.AsString("amount"), general[r]);
            QCOMPARE(ds.DisplayText(r, 0), general[r]);
            QCOMPARE(ds.DisplayText(r, 1), grouped[r]);
        }
        QVERIFY(ds.Locate("amount", M("1234.5").ToBind()));
        QCOMPARE(ds.RecNo(), 5);
    }

    // Text that is no amount is refused with a clear message, and the
    // handler stores nothing.
    void amountTextsThatAreNoAmountStoreNothing() {
        TestDb t;
        MakeTables(t);
        QWidget window;
        // the last beyond NUMERIC(14,2): SQLite would store it, PostgreSQL refuse it
        for (const char* text : {"12,5", "1e3", "", "--1", "1.005", "12元", "9999999999999"}) {
            const bool ok = ui::Guarded(&window, [&] {
                db::Transaction tx;
                t.conn().Exec("INSERT INTO ledger (idnum) VALUES ('B')");
                t.conn().Exec("UPDATE ledger SET paid = ? WHERE idnum = 'B'",
                              {Money::FromText(QString::fromUtf8(text)).ToBind()});
                tx.Commit();
            });
            QVERIFY(!ok);
            const auto boxes = testsupport::Messages();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.startsWith(QStringLiteral("金额")), qPrintable(boxes[0].text));
            QCOMPARE(t.Count("ledger"), 0);
        }
        // the largest amount the column holds goes in and comes back whole
        t.conn().Exec("INSERT INTO ledger (idnum, paid) VALUES ('C', ?)", {Money::FromText("999999999999.99").ToBind()});
        QCOMPARE(t.conn().ScalarMoney("SELECT paid FROM ledger"), Money::Largest());
    }

    // A column of amounts holds Money in every row and never leaves as a
    // double; other numbers stay numbers.
    void amountColumnsHoldMoneyInEveryRow() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE mixed (xid {ID}, amount NUMERIC(14,2), rate NUMERIC(6,4), "
                                  "n INTEGER)");
        // SQLite keeps a sum made without rounding a few bits off the fen
        t.conn().Exec("INSERT INTO mixed (amount, rate, n) VALUES (?, 0.5, 2)", {M("0.10").ToBind()});
        t.conn().Exec("UPDATE mixed SET amount = amount + 0.2");
        t.conn().Exec("INSERT INTO mixed (amount, rate, n) VALUES (?, 0.3333, 3)", {M("12").ToBind()});
        db::DataSet ds;
        ds.Open("SELECT amount, rate, n, amount * 2 AS twice, amount / 4 AS quarter, rate * 2 AS rates "
                "FROM mixed ORDER BY xid");
        const int money = qMetaTypeId<Money>();
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(ds.Value(r, 0).typeId(), money);  // declared
            QCOMPARE(ds.Value(r, 3).typeId(), money);  // computed, whole fen in every row
            QVERIFY(ds.Value(r, 1).typeId() != money);  // a rate, though 0.5 is a whole number of fen
            QVERIFY(ds.Value(r, 4).typeId() != money);  // 0.075 and 3: a double in both rows
            QVERIFY(ds.Value(r, 5).typeId() != money);
        }
        QCOMPARE(Money::FromVariant(ds.Value(0, 0)), M("0.30"));
        QCOMPARE(ds.AsFloat("rate"), 0.5);
        QCOMPARE(ds.AsInteger("n"), 2);
        for (const char* field : {"amount", "twice"}) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, ds.AsFloat(field));
            QVERIFY_THROWS_EXCEPTION(db::DbError, ds.AsInteger(field));
        }
        QCOMPARE(ds.AsMoney("amount"), M("0.30"));
    }
};

VELDOR_TEST_MAIN(AmountsTest)
#include "amounts_test.moc"
