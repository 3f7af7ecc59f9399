// Amounts: the operator's texts, the database's decimals, rounding and
// the texts shown.
#include <QTest>

#include "platform/db/DbError.h"
#include "platform/db/Money.h"

using db::Money;

// Amounts are checked through Fen(), a whole number of fen with one hundred to each unit of text,
// so "4500" gives 450000.
class MoneyTest : public QObject {
    Q_OBJECT
private slots:
    // Operator text takes an optional sign, ASCII digits, at most two decimals and surrounding
    // blanks. "1.005" is refused rather than rounded, and so are a comma, an exponent, full-width
    // digits and anything beyond the range.
    void parsesOperatorText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("whole") << "4500" << true << qint64(450000);
        QTest::newRow("one decimal") << "1234.5" << true << qint64(123450);
        QTest::newRow("negative") << "-0.10" << true << qint64(-10);
        QTest::newRow("blanks") << "  12.30 " << true << qint64(1230);
        QTest::newRow("leading dot") << ".5" << true << qint64(50);
        QTest::newRow("plus") << "+7" << true << qint64(700);
        QTest::newRow("comma") << "12,5" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("double sign") << "--1" << false << qint64(0);
        QTest::newRow("three decimals") << "1.005" << false << qint64(0);
        QTest::newRow("dot only") << "." << false << qint64(0);
        QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << qint64(0);
        QTest::newRow("too large") << "123456789012345678" << false << qint64(0);
    }
    // Parse reports failure through its boolean test. FromText throws DbError for exactly the
    // texts Parse refuses.
    void parsesOperatorText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, fen);
        const auto m = Money::Parse(text);
        QCOMPARE(bool(m), ok);
        if (ok) QCOMPARE(m->Fen(), fen);
        else QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromText(text));
    }

    // Database values are rounded to the nearest fen, half away from zero: "1.005" gives 101 and
    // "-1.005" gives -101.
    void readsDatabaseValuesToTheFen_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("numeric text") << QVariant("1234567.890000") << qint64(123456789);
        QTest::newRow("half up") << QVariant("1.005") << qint64(101);
        QTest::newRow("half away from zero") << QVariant("-1.005") << qint64(-101);
        QTest::newRow("below half") << QVariant("0.0049999") << qint64(0);
        // The sum of 0.1 and 0.2 is not exactly 0.3 as a double, yet it still reads as 30 fen.
        QTest::newRow("float sum") << QVariant(0.1 + 0.2) << qint64(30);
        QTest::newRow("single precision artefact") << QVariant(double(1234.56f)) << qint64(123456);
        QTest::newRow("integer yuan") << QVariant(qlonglong(4500)) << qint64(450000);
        // A null value reads as zero fen.
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("exponent") << QVariant(1e-7) << qint64(0);
        QTest::newRow("double of whole fen") << QVariant(6000.5) << qint64(600050);
        QTest::newRow("negative double") << QVariant(-1234.56) << qint64(-123456);
        QTest::newRow("double half a fen") << QVariant(0.125) << qint64(13);
        // -268 is expected even though the double nearest 2.675 lies just below it, so the exact
        // binary value is not what gets rounded.
        QTest::newRow("negative double half a fen") << QVariant(-2.675) << qint64(-268);
        // The largest NUMERIC(14,2) value survives the double and reads exactly.
        QTest::newRow("double at the column's end") << QVariant(999999999999.99) << qint64(99999999999999);
        QTest::newRow("negative zero") << QVariant(-0.0) << qint64(0);
    }
    void readsDatabaseValuesToTheFen() {
        QFETCH(QVariant, value);
        QFETCH(qint64, fen);
        QCOMPARE(Money::FromVariant(value).Fen(), fen);
    }

    // PostgreSQL's NUMERIC texts: a whole number of fen is taken as it is,
    // anything finer is no amount.
    void takesExactDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("fen");
        // Trailing zeros are accepted, but any nonzero digit past the second decimal makes the
        // text no amount. "largest" passes here although 9999999999999999 fen lies above
        // Money::Largest().
        QTest::newRow("two decimals") << "10.10" << true << qint64(1010);
        QTest::newRow("trailing zeros") << "15.1500" << true << qint64(1515);
        QTest::newRow("whole") << "-3" << true << qint64(-300);
        QTest::newRow("largest") << "99999999999999.99" << true << qint64(9999999999999999);
        QTest::newRow("part of a fen") << "0.333" << false << qint64(0);
        QTest::newRow("below a fen") << "0.001" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("dot only") << "." << false << qint64(0);
        QTest::newRow("too large") << "999999999999999999" << false << qint64(0);
    }
    void takesExactDecimals() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, fen);
        const auto m = Money::FromExactDecimal(text);
        QCOMPARE(bool(m), ok);
        if (ok) QCOMPARE(m->Fen(), fen);
    }

    // ToFixed keeps two decimals, ToGeneral drops trailing zeros and ToGrouped puts a comma every
    // three digits. ToBind read back through FromVariant gives the same amount.
    void showsAndComputes() {
        const struct { qint64 fen; const char* fixed; const char* general; const char* grouped; } cases[] = {
            {450000, "4500.00", "4500", "4,500.00"},
            {123450, "1234.50", "1234.5", "1,234.50"},
            {-10, "-0.10", "-0.1", "-0.10"},
            {0, "0.00", "0", "0.00"},
            {123456789, "1234567.89", "1234567.89", "1,234,567.89"},
        };
        for (const auto& c : cases) {
            const Money m = Money::FromFen(c.fen);
            QCOMPARE(m.ToFixed(), QString(c.fixed));
            QCOMPARE(m.ToGeneral(), QString(c.general));
            QCOMPARE(m.ToGrouped(), QString(c.grouped));
            QCOMPARE(Money::FromVariant(m.ToBind()), m);
        }
        // Adding and subtracting whole fen is exact, so the result is zero.
        QCOMPARE((Money::FromText("0.10") + Money::FromText("0.20") - Money::FromText("0.30")).Fen(), 0);
        // 1000 fen divided by three is 333.33 fen, which rounds to 333.
        QCOMPARE(Money::FromText("10.00").MulDiv(1, 3).Fen(), 333);
        QCOMPARE(Money::FromText("0.05").MulDiv(1, 2).Fen(), 3);    // 2.5 fen away from zero
        QCOMPARE(Money::FromText("-0.05").MulDiv(1, 2).Fen(), -3);
        QVERIFY(Money::FromText("1.01") > Money::FromText("1"));
    }

    // What NUMERIC(14,2) holds is what the operator may type, on every back end.
    void refusesAmountsBeyondTheColumn() {
        // Largest() is 999999999999.99, that is 99999999999999 fen. Its negation is the lowest
        // amount allowed.
        QCOMPARE(Money::FromText("999999999999.99"), Money::Largest());
        QCOMPARE(Money::Parse("-999999999999.99").value_or(Money()), -Money::Largest());
        QVERIFY(!Money::Parse("1000000000000"));
        QCOMPARE(Money::FromText("-999999999999.99"), -Money::Largest());
        for (const char* text : {"1000000000000", "9999999999999", "-1000000000000.00", "99999999999999999999"}) {
            try {
                Money::FromText(text);
                QFAIL(text);
            } catch (const db::DbError& e) {
                // The message quotes the text exactly as it was given.
                QCOMPARE(e.message(), QString("金额“%1”超出范围，不能超过999999999999.99。").arg(text));
            }
        }
        // too large, as opposed to no amount at all
        for (const char* text : {"1000000000000", " -1000000000000.5 ", "99999999999999999999"})
            QVERIFY2(Money::TooLarge(text), text);
        for (const char* text : {"999999999999.99", "1000000000000.005", "1,000", "1e13", ""})
            QVERIFY2(!Money::TooLarge(text), text);
    }

    // Products and shares exact to the fen, and an overflow refused, not wrapped.
    void multipliesWithoutOverflow() {
        const qint64 max = 9'999'999'999'999'999LL;
        const struct { qint64 fen, num, den, expected; } shares[] = {
            {1000, 1, 3, 333},
            {5, 1, 2, 3},
            {-5, 1, 2, -3},
            {5, -1, 2, -3},
            {5, 1, -2, -3},
            {-5, -1, -2, -3},
            {7, 0, 5, 0},
            {max, 3, 3, max},                                          // the product needs 128 bits
            {9'000'000'000'000'000LL, 1'000'000'000LL, 1'000'000'001LL, 8'999'999'991'000'000LL},
            {max, 2, 4, 5'000'000'000'000'000LL},                      // half away from zero
            {INT64_MIN / 2, 2, 1'000'000, -9'223'372'036'855LL},
        };
        for (const auto& c : shares)
            QCOMPARE(Money::FromFen(c.fen).MulDiv(c.num, c.den).Fen(), c.expected);
        QCOMPARE((Money::FromFen(-1234) * 3).Fen(), -3702);
        // max / 3 is 3333333333333333, so multiplying by -3 gives -9999999999999999 exactly.
        QCOMPARE((Money::FromFen(max / 3) * -3).Fen(), -(max / 3) * 3);
        // Doubling max is refused even though the result fits in qint64.
        QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromFen(max).MulDiv(2, 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromFen(max).MulDiv(INT64_MAX, 1));
        // A zero denominator throws DbError instead of dividing.
        QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromFen(1).MulDiv(1, 0));
        // (4999999999999999 + 1) × 2 is 10000000000000000, one fen above max.
        QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromFen(max / 2 + 1) * 2);
        QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromFen(4) * INT64_MIN);
    }

    // A Money in a QVariant reads as its text and never as a rounded number.
    void variantHoldsNoNumber() {
        // Only text conversion succeeds. Reading it as double, long long or int fails, so no code
        // can take a rounded number from it.
        const QVariant v = Money::FromText("1234.56").ToBind();
        QCOMPARE(v.toString(), QString("1234.56"));
        bool ok = true;
        v.toDouble(&ok);
        QVERIFY(!ok);
        v.toLongLong(&ok);
        QVERIFY(!ok);
        v.toInt(&ok);
        QVERIFY(!ok);
    }
};

// Runs without a QApplication, since no widgets are involved.
QTEST_APPLESS_MAIN(MoneyTest)
#include "money_test.moc"
