// The batch loan distribution: the worked cases, the order of the items and
// where the ledger's loan refund goes, rows without a loan, exact amounts,
// "本年", the arrows and one transaction.
#include <QListWidget>
#include <QRadioButton>

#include "LoanFixture.h"
#include "aid/Dkfp.h"
#include "aid/Loans.h"

using namespace testsupport;
using namespace loantest;

namespace {

QString Id(int n) { return QStringLiteral("1501021990010100%1").arg(n, 2, 10, QChar('0')); }

// A ledger row of 2013 with its loan and the items' arrears of the year
// (training, textbooks, accommodation, tuition) as due amounts; a negative
// one as an amount paid.
void AddRow(Program& p, int n, const QString& loan, const QStringList& arrears, const QStringList& more = {}) {
    const QStringList due = {"Mitrainingstandard", "bookfeestandard", "accommodationstandard"};
    const QStringList paid = {"Mitraining", "bookfee", "accommodation"};
    QStringList columns = QStringList{"loan=" + loan} + more;
    for (int i = 0; i < 3; ++i)
        columns << (arrears[i].startsWith('-') ? paid[i] + "=" + arrears[i].mid(1) : due[i] + "=" + arrears[i]);
    AddLedger(p, Id(n), "2013", arrears[3], "0", columns);
}

// ID, training, textbooks, accommodation, tuition parts and the rest
QStringList Parts(Program& p) {
    return Rows(p, "SELECT idnum, mloan, bloan, aloan, tloan, cloan FROM costdata WHERE schoolyear = '2013' ORDER BY idnum",
                {1, 2, 3, 4, 5});
}

void Distribute(const QString& year = "2013") {
    dkfp->Edit1->setText(year);
    Reply();
    Click(dkfp, "Button1");
}

}  // namespace

class LoanDistributionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // the three worked cases of a loan of 6000 in the default order, an
    // earlier year's arrears and parts counted, a row without loan only
    // folded, other years untouched
    void workedCases() {
        Program p;
        AddRow(p, 1, "6000", {"200", "300", "1000", "4400"});
        AddLedger(p, Id(1), "2012", "1000", "0", {"tloan=400", "cloan=9"});  // 600 of tuition still due
        AddRow(p, 2, "6000", {"200", "-100", "1000", "3000"});
        AddLedger(p, Id(2), "２０１２", "5000");  // full-width digits: not up to 2013, on any server
        AddRow(p, 3, "6000", {"7000", "300", "1000", "5000"});
        AddRow(p, 4, "0", {"0", "0", "0", "0"}, {"tloan=10", "aloan=-20", "bloan=30", "mloan=-40", "cloan=5"});
        dkfp->show();
        QCOMPARE(dkfp->Order(), (QStringList{"军训费", "教材费", "住宿费", "学费"}));
        QVERIFY(dkfp->RadioButton1->isChecked());
        for (int run = 0; run < 2; ++run) {  // a second run starts afresh
            Distribute();
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|分配完毕。"});
            QCOMPARE(Parts(p), (QStringList{Id(1) + "|200|300|1000|4500|0", Id(2) + "|200|0|1000|2900|1900",
                                            Id(3) + "|7000|0|0|-1000|0", Id(4) + "|0|30|0|-50|5"}));
            QCOMPARE(Rows(p, "SELECT tloan, cloan FROM costdata WHERE schoolyear = '2012'", {0, 1}),
                     QStringList{"400|9"});
            QVERIFY(!dkfp->ProgressBar1);
            QVERIFY(dkfp->isEnabled());
        }
    }

    // the ledger's loan refund goes to the item in position 4, whichever it
    // is; "学费" first takes its full arrears
    void orderAndRefund() {
        Program p;
        AddRow(p, 1, "6000", {"100", "300", "500", "2000"}, {"refund=250"});
        AddRow(p, 2, "3000", {"100", "300", "500", "4000"});
        dkfp->show();
        Distribute();
        Messages();
        QCOMPARE(Parts(p), (QStringList{Id(1) + "|100|300|500|2250|2850", Id(2) + "|100|300|500|2100|0"}));
        // 学费 up to the top, 军训费 last
        dkfp->ListBox1->setCurrentRow(3);
        for (int i = 0; i < 4; ++i) Click(dkfp, "SpeedButton1");
        QCOMPARE(dkfp->Order(), (QStringList{"学费", "军训费", "教材费", "住宿费"}));
        dkfp->ListBox1->setCurrentRow(1);
        for (int i = 0; i < 4; ++i) Click(dkfp, "SpeedButton2");
        QCOMPARE(dkfp->Order(), (QStringList{"学费", "教材费", "住宿费", "军训费"}));
        QCOMPARE(dkfp->ListBox1->currentItem()->text(), QStringLiteral("军训费"));
        // no selection: the arrows do nothing
        dkfp->ListBox1->setCurrentRow(-1);
        Click(dkfp, "SpeedButton1");
        Click(dkfp, "SpeedButton2");
        QCOMPARE(dkfp->Order(), (QStringList{"学费", "教材费", "住宿费", "军训费"}));
        Distribute();
        Messages();
        QCOMPARE(Parts(p), (QStringList{Id(1) + "|350|300|500|2000|2850", Id(2) + "|0|0|0|3000|0"}));
        // a new showing brings the default order back
        dkfp->close();
        dkfp->show();
        QCOMPARE(dkfp->Order(), aid::DefaultLoanOrder());
    }

    // amounts stay exact to the fen on every back end
    void exactAmounts() {
        Program p;
        AddRow(p, 1, "1234.56", {"0", "0.01", "234.47", "1000.10"});
        dkfp->show();
        Distribute();
        Messages();
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM costdata WHERE tloan = 1000.08 AND aloan = 234.47 AND bloan = 0.01 "
                          "AND mloan = 0 AND cloan = 0"),
                 QString("1"));
    }

    // "本年" and a year that is not one change nothing; a failing statement
    // rolls the whole distribution back
    void nothingHalfDone() {
        Program p;
        AddRow(p, 1, "6000", {"200", "300", "1000", "4400"}, {"tloan=1", "cloan=2"});
        const QStringList before = Parts(p);
        dkfp->show();
        dkfp->RadioButton2->setChecked(true);
        dkfp->Edit1->setText("2013");
        Click(dkfp, "Button1");
        QVERIFY(Boxes().isEmpty());
        dkfp->RadioButton1->setChecked(true);
        for (const QString& year : {QString("13"), QString("20a3"), QString()}) {
            Distribute(year);
            QCOMPARE(Boxes(), QStringList{"错误信息|error|请选择贷款年份。"});
        }
        QCOMPARE(Parts(p), before);
        RefuseLedgerUpdates(p, "NEW.cloan <> OLD.cloan AND NEW.cloan <> 0");
        Distribute();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|分配失败，本次没有分配任何贷款。"), qPrintable(boxes[0]));
        QCOMPARE(Parts(p), before);
        QVERIFY(!dkfp->ProgressBar1);
        QVERIFY(dkfp->isEnabled());
    }
};

VELDOR_TEST_MAIN(LoanDistributionTest)
#include "loan_distribution_test.moc"
