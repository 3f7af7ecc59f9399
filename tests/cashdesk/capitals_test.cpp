#include <QTest>

#include "cashdesk/AmountInCapitals.h"

class CapitalsTest : public QObject {
    Q_OBJECT
private slots:
    void Words_data();
    void Words();
    void BeyondTenPlaces();
};

void CapitalsTest::Words_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");  // after the leading blank
    const QList<QPair<const char*, const char*>> cases = {
        {"0", "整"},
        {"0.01", "壹分"},
        {"0.05", "伍分"},
        {"0.10", "壹角整"},
        {"0.56", "伍角陆分"},
        {"0.70", "柒角整"},
        {"1.00", "壹元整"},
        {"1.05", "壹元零伍分"},
        {"1.15", "壹元壹角伍分"},
        {"10.05", "壹拾元零伍分"},
        {"100.50", "壹佰元零伍角整"},
        {"1000.50", "壹仟元零伍角整"},
        {"1005.00", "壹仟零伍元整"},
        {"3500.00", "叁仟伍佰元整"},
        {"10000.00", "壹万元整"},
        {"11000.00", "壹万壹仟元整"},
        {"100010.01", "壹拾万零壹拾元零壹分"},
        {"100100.00", "壹拾万零壹佰元整"},
        {"101000.00", "壹拾万零壹仟元整"},
        {"1000000.00", "壹佰万元整"},
        {"10000000.00", "壹仟万元整"},
        {"10010000.00", "壹仟零壹万元整"},
        {"21474836.47", "贰仟壹佰肆拾柒万肆仟捌佰叁拾陆元肆角柒分"},
        {"-25.50", "贰拾伍元伍角整"},
        // past the 32-bit fen of old, up to what the ten places hold
        {"21474836.48", "贰仟壹佰肆拾柒万肆仟捌佰叁拾陆元肆角捌分"},
        {"99999999.99", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    };
    for (const auto& [amount, words] : cases) QTest::newRow(amount) << QString(amount) << QString::fromUtf8(words);
}

void CapitalsTest::Words() {
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInCapitals(db::Money::FromText(amount)), " " + words);
}

// The forms have ten places of fen; a larger amount gets no words rather
// than words that drop its highest digit.
void CapitalsTest::BeyondTenPlaces() {
    QCOMPARE(AmountInCapitals(db::Money::FromText("100000000.00")), QString());
    QCOMPARE(AmountInCapitals(db::Money::FromText("-100000000.00")), QString());
}

QTEST_APPLESS_MAIN(CapitalsTest)
#include "capitals_test.moc"
