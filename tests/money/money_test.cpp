// Amounts: the operator's texts, the database's decimals, rounding and
// the texts shown.
#include <QtTest>

#include "platform/db/DbError.h"
#include "platform/db/Money.h"

using db::Money;

class MoneyTest : public QObject {
    Q_OBJECT
private slots:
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
    void parsesOperatorText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, fen);
        const auto m = Money::Parse(text);
        QCOMPARE(bool(m), ok);
        if (ok) QCOMPARE(m->Fen(), fen);
        else QVERIFY_THROWS_EXCEPTION(db::DbError, Money::FromText(text));
    }

    void readsDatabaseValuesToTheFen_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("numeric text") << QVariant("1234567.890000") << qint64(123456789);
        QTest::newRow("half up") << QVariant("1.005") << qint64(101);
        QTest::newRow("half away from zero") << QVariant("-1.005") << qint64(-101);
        QTest::newRow("below half") << QVariant("0.0049999") << qint64(0);
        QTest::newRow("float sum") << QVariant(0.1 + 0.2) << qint64(30);
        QTest::newRow("single precision artefact") << QVariant(double(1234.56f)) << qint64(123456);
        QTest::newRow("integer yuan") << QVariant(qlonglong(4500)) << qint64(450000);
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("exponent") << QVariant(1e-7) << qint64(0);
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
        QCOMPARE((Money::FromText("0.10") + Money::FromText("0.20") - Money::FromText("0.30")).Fen(), 0);
        QCOMPARE(Money::FromText("10.00").MulDiv(1, 3).Fen(), 333);
        QCOMPARE(Money::FromText("0.05").MulDiv(1, 2).Fen(), 3);    // 2.5 fen away from zero
        QCOMPARE(Money::FromText("-0.05").MulDiv(1, 2).Fen(), -3);
        QVERIFY(Money::FromText("1.01") > Money::FromText("1"));
    }
};

QTEST_APPLESS_MAIN(MoneyTest)
#include "money_test.moc"
