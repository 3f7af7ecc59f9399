// The aid list table: one table whatever the letter case of its name, every
// amount and mark 0 until written, amounts exact to the fen.
#include <QSqlQuery>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "support/TestSupport.h"

using namespace testsupport;

class AwardHelpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    void newRowHoldsZeros() {
        TestDb t;
        t.conn().Exec(
            "INSERT INTO awardhelp (idnum, stuname, schoolyear, term) VALUES ('11010119900101001X', '张三', '2024', "
            "'第一学期')");
        // Table and column names are written in upper and mixed case here and looked up as
        // "AwardHelp" below, so all of them must reach the one table the insert created.
        t.conn().Exec("UPDATE AWARDHELP SET GHelp = ?, qtuition = ? WHERE idnum = ?",
                      {db::Money::FromText("300000.01").ToBind(), db::Money::FromText("0.30").ToBind(), "11010119900101001X"});
        QCOMPARE(t.Count("AwardHelp"), 1);
        QSqlQuery q = t.conn().Exec(
            "SELECT GAward, GLAward, TempSub, QHelp, Donor, Other, qaccommodation, qbookfee, qmitraining, qfmark, "
            "dcmark1, dcmark2, dcmark3, dcmark4, dcmark5, dcmark6, dcmark7, GHelp, qtuition, xid FROM AwardHelp");
        QVERIFY(q.next());
        // Columns 0 to 16 (GAward through dcmark7) were never written, so each must read back
        // equal to a default Money.
        for (int i = 0; i < 17; ++i) QCOMPARE(db::Money::FromVariant(q.value(i)), db::Money());
        // A large amount with a single fen must come back exact, with no rounding on the way in or
        // out.
        QCOMPARE(db::Money::FromVariant(q.value(17)).ToFixed(), QStringLiteral("300000.01"));
        QCOMPARE(db::Money::FromVariant(q.value(18)).ToFixed(), QStringLiteral("0.30"));
        // The insert gave no xid, so this checks that the row got one anyway.
        QVERIFY(!q.value(19).isNull());
    }
};

QTEST_MAIN(AwardHelpTest)
#include "awardhelp_test.moc"
