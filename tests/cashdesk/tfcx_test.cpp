// The daily refund query: opening from the menu, the refund lines alone and
// joined with the ledger under each condition, the columns, footer and
// widths, the rights rule, each showing's reset, and the export as a titled
// report read back.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "cashdesk/Tfcx.h"
#include "common/Session.h"
#include "shell/Veldform.h"
#include "xjsf_fixture.h"

using namespace testsupport;
using cashq::kA;
using cashq::kB;

namespace {

using cashq::Texts;

// Six refund lines in September 2024, told apart by their amounts: the
// fourth of the refund year 2023, the last two without an ID number.
void Seed(Program& p) {
    // The ledger that SeedLedger writes holds only kA and kB, in both 2024 and 2023. In joined
    // mode, therefore, kA's 2023 refund line can join under either year.
    cashq::SeedLedger(p);
    const char* line =
        "insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, pcode, "
        "Proname, refund1, rmark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    auto day = [](int d) { return QDate(2024, 9, d); };
    // The amount is written as "1500.50" but every expectation reads "1500.5", the text the grid
    // displays.
    p.Exec(line, {"2024000001", 1, "张三", "2024", day(1), kA, "退学", "现金", "6222", "P01", "学费", "1500.50", 0});
    p.Exec(line, {"2024000001", 2, "张三", "2024", day(1), kA, "退学", "现金", "6222", "P02", "住宿费", "600", 0});
    p.Exec(line, {"2024000002", 1, "王'五%", "2024", day(2), kB, "多交", "转账", "6333", "P03", "教材费", "99.99", 1});
    p.Exec(line, {"2024000003", 1, "张三", "2023", day(3), kA, "补退", "现金", "", "P01", "学费", "10", 0});
    p.Exec(line, {"2024000004", 1, "无名", "2024", day(4), "", "", "现金", "", "P01", "学费", "5", 0});
    // A null string variant makes idnum NULL here, beside the empty string of the line above.
    // Neither of these two lines appears in any expected list.
    p.Exec(line, {"2024000005", 1, "无号", "2024", day(5), QVariant(QMetaType(QMetaType::QString)), "", "现金", "",
                  "P01", "学费", "6", 0});
}

// "查询" in a mode with the boxes named (cashq::Fill).
void Query(bool joined, const Texts& texts) {
    // Fill runs before the mode is chosen, and the click on ToolButton1 then queries with both the
    // boxes and the mode in place.
    cashq::Fill(tfcx, texts);
    (joined ? tfcx->RadioButton2 : tfcx->RadioButton1)->setChecked(true);
    Click(tfcx, "ToolButton1");
}

// Column sorts by default, so the amounts come back in string order. Every expected list below is
// written in that order, e.g. "10", "1500.5", "600", "99.99".
QStringList Amounts() { return cashq::Column(tfcx->DBGridEh1, "退费金额"); }

Texts Footer() { return cashq::Footer(tfcx->DBGridEh1); }

}  // namespace

class TfcxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // The menu entry opens it; each showing selects "关联单据", removes the
    // footer and sets the year and the dates; the other boxes keep theirs.
    void openingAndEachShowing() {
        Program p;
        Seed(p);
        // The second lambda gets the window that the menu click brings up, and it must be the tfcx
        // object itself.
        RunModal([] { Click(sfcl, "N33"); },
                 [](QWidget* w) {
                     QCOMPARE(w, static_cast<QWidget*>(tfcx));
                     QCOMPARE(w->windowTitle(), QString("日常退费数据查询"));
                     w->close();
                 });
        tfcx->show();
        QVERIFY(tfcx->RadioButton2->isChecked());
        QVERIFY(!tfcx->RadioButton1->isHidden());
        // The year box defaults to the current year, not to the 2024 of the seed data.
        QCOMPARE(tfcx->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(tfcx->ComboBox3->count(), 92);
        // List items read code, blank, name; ComboBox6 below holds the two seeded classes.
        QCOMPARE(tfcx->ComboBox5->itemText(0), QString("M1 软件技术"));
        QCOMPARE(tfcx->ComboBox6->count(), 2);
        QCOMPARE(tfcx->DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(tfcx->DBGridEh1->FooterRowCount(), 0);
        // Any query adds one footer row, and the next showing has to remove it again.
        Query(false, {{"Edit4", "张"}});
        QCOMPARE(tfcx->DBGridEh1->FooterRowCount(), 1);
        tfcx->close();
        tfcx->show();
        QVERIFY(tfcx->RadioButton2->isChecked());
        QCOMPARE(tfcx->DBGridEh1->FooterRowCount(), 0);
        QVERIFY(!tfcx->ADOQuery1->Active());
        // The name box keeps what Query typed, while the year box and the mode are set anew on
        // each showing.
        QCOMPARE(tfcx->Edit4->text(), QString("张"));
        QCOMPARE(tfcx->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        tfcx->ComboBox2->setEditText("01 大学专科");
        // Choosing the level fills the fee item box with 大学专科's five items.
        QCOMPARE(tfcx->ComboBox7->count(), 5);
        tfcx->close();
    }

    void conditions_data() {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QStringList>("amounts");
        using L = QStringList;
        const L alone = {"1500.5", "600", "99.99"};
        // Joined, the year is matched in the ledger, which has kA and kB in both years. So kA's
        // 2023 line of 10 joins as well, giving four amounts.
        const L all = {"10", "1500.5", "600", "99.99"};
        QTest::newRow("lines: the year") << false << Texts{} << alone;
        QTest::newRow("lines: 2023") << false << Texts{{"ComboBox1", "2023"}} << L{"10"};
        QTest::newRow("lines: empty year") << false << Texts{{"ComboBox1", ""}} << L{};
        // The quote and % are taken literally, so only 王'五% matches. The "_" row finds nothing, so
        // "_" does not match any character either.
        QTest::newRow("lines: name with % and a quote") << false << Texts{{"Edit4", "'五%"}} << L{"99.99"};
        QTest::newRow("lines: _ alone") << false << Texts{{"Edit4", "_"}} << L{};
        // A 400-character name finds nothing, and like every row it raises no message box.
        QTest::newRow("lines: over-long name") << false << Texts{{"Edit4", QString(400, 'x')}} << L{};
        // The lower-case x matches kA's upper-case X. kA's 2023 line is left out by the year.
        QTest::newRow("lines: ID in lower case") << false << Texts{{"Edit2", "11010119900101123x"}} << L{"1500.5", "600"};
        QTest::newRow("lines: equal dates") << false << Texts{{"from", "2024-09-02"}, {"to", "2024-09-02"}} << L{"99.99"};
        QTest::newRow("lines: reverse dates") << false << Texts{{"from", "2024-09-03"}, {"to", "2024-09-01"}} << L{};
        QTest::newRow("lines: fee item") << false << Texts{{"ComboBox7", "P01 学费"}} << L{"1500.5"};
        // A fee item with no code is matched by its name, so 住宿费 keeps only the 600 line.
        QTest::newRow("lines: fee item typed") << false << Texts{{"ComboBox7", "住宿费"}} << L{"600"};
        QTest::newRow("lines: fee item with a quote") << false << Texts{{"ComboBox7", "x' y"}} << L{};
        // In lines mode the ledger's boxes filter nothing, even with values that match kB only.
        QTest::newRow("lines: the ledger's boxes ignored")
            << false
            << Texts{{"ComboBox3", "2013"}, {"ComboBox4", "02 外语系"}, {"ComboBox5", "M2 英语"},
                     {"ComboBox6", "C2 2013英语1班"}, {"Edit1", "T2"}, {"Edit3", "S2"}}
            << alone;
        QTest::newRow("joined: the ledger's year") << true << Texts{} << all;
        QTest::newRow("joined: 2023") << true << Texts{{"ComboBox1", "2023"}} << all;
        QTest::newRow("joined: empty year") << true << Texts{{"ComboBox1", ""}} << L{};
        QTest::newRow("joined: grade") << true << Texts{{"ComboBox3", "2013"}} << L{"99.99"};
        QTest::newRow("joined: department") << true << Texts{{"ComboBox4", "01 计算机系"}} << L{"10", "1500.5", "600"};
        // A department typed without its code filters nothing, so all four joined lines return.
        QTest::newRow("joined: department without a code") << true << Texts{{"ComboBox4", "计算机系"}} << all;
        QTest::newRow("joined: major") << true << Texts{{"ComboBox5", "M2 英语"}} << L{"99.99"};
        QTest::newRow("joined: class") << true << Texts{{"ComboBox6", "C1 2012软件1班"}} << L{"10", "1500.5", "600"};
        QTest::newRow("joined: class with a quote") << true << Texts{{"ComboBox6", "C1' x"}} << L{};
        QTest::newRow("joined: examinee number") << true << Texts{{"Edit1", "T2"}} << L{"99.99"};
        QTest::newRow("joined: student number") << true << Texts{{"Edit3", "S1"}} << L{"10", "1500.5", "600"};
        // % alone matches only the one name containing it.
        QTest::newRow("joined: % alone") << true << Texts{{"Edit4", "%"}} << L{"99.99"};
        QTest::newRow("joined: ID") << true << Texts{{"Edit2", kB}} << L{"99.99"};
        QTest::newRow("joined: fee item") << true << Texts{{"ComboBox7", "P03 教材费"}} << L{"99.99"};
        // Equal dates take in that whole day: both of kA's lines of 1 September.
        QTest::newRow("joined: one day") << true << Texts{{"from", "2024-09-01"}, {"to", "2024-09-01"}}
                                         << L{"1500.5", "600"};
    }
    // Each condition in each mode.
    void conditions() {
        QFETCH(bool, joined);
        QFETCH(Texts, texts);
        Program p;
        Seed(p);
        tfcx->show();
        Query(joined, texts);
        QTEST(Amounts(), "amounts");
        // No condition, however odd, may bring up a message box.
        QVERIFY(Boxes().isEmpty());
        tfcx->close();
    }

    // The columns of each mode, the footer by heading, the widths.
    void columnsFooterAndWidths() {
        Program p;
        Seed(p);
        tfcx->show();
        const QStringList lines = {"退费年份", "退费日期", "单据编号", "退费形式", "退费原因"};
        const QStringList payee = {"身份证号", "银行卡号", "姓名", "项目代码", "项目名称", "退费金额", "记账标志"};
        for (bool joined : {false, true}) {
            Query(joined, {});
            const QStringList ledger = {"级次", "部系名称", "专业名称", "班级名称"};
            // Joined, the four ledger columns sit between the refund-line columns and the payee
            // columns.
            QCOMPARE(cashq::Headings(tfcx->DBGridEh1), joined ? lines + ledger + payee : lines + payee);
            // The lines give 1500.5 + 600 + 99.99 = 2200.49 over 3 lines. Joined adds kA's 2023
            // line of 10, giving 2210.49 over 4 lines.
            QCOMPARE(Footer(), (Texts{{"退费日期", "合计"},
                                      {"单据编号", joined ? "4" : "3"},
                                      {"退费金额", joined ? "2210.49" : "2200.49"}}));
            QList<int> widths;
            // Columns 1 to 4 are 退费日期, 单据编号, 退费形式 and 退费原因.
            for (int c : {1, 2, 3, 4}) widths << tfcx->DBGridEh1->ColumnWidth(c);
            QCOMPARE(widths, (QList<int>{80, 100, 80, 100}));
            if (joined)
                for (int c : {6, 7, 8}) QCOMPARE(tfcx->DBGridEh1->ColumnWidth(c), 100);
        }
        // an empty list still shows the footer, a count of 0
        Query(true, {{"Edit4", "nobody"}});
        QCOMPARE(Footer().value("单据编号"), QString("0"));
        tfcx->close();
    }

    // Rights "4": the lines alone are not offered, and a department (by its
    // code) is needed.
    void aRestrictedOperator() {
        Program p;
        Seed(p);
        // The rights level is set before showing, because the showing decides whether RadioButton1
        // is offered.
        Session::Current().RightsLevel = "4";
        tfcx->show();
        QVERIFY(tfcx->RadioButton1->isHidden());
        QVERIFY(tfcx->RadioButton2->isChecked());
        Query(true, {{"ComboBox4", "02 外语系"}});
        // 外语系 keeps kB's line alone.
        QCOMPARE(Amounts(), QStringList{"99.99"});
        for (const QString& department : {QString(), QString("计算机系")}) {
            // Reply comes before each query that is expected to bring up a message box.
            Reply();
            Query(true, {{"ComboBox4", department}});
            QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
            // The refused query leaves the previous result of 99.99 in the grid.
            QCOMPARE(Amounts(), QStringList{"99.99"});
        }
        tfcx->close();
    }

    // "输出": nothing before a query, a cancelled file name, then the titled
    // report of each mode read back.
    void exporting() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        tfcx->show();
        Reply();
        Click(tfcx, "ToolButton6");
        // With no query run yet, export only reports that there is no data, and no file dialog
        // comes up.
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        QVERIFY(Dialogs().isEmpty());
        Query(false, {});
        // With an empty path queued, the export ends in an error box and writes no file.
        QueuePath("");
        Reply();
        Click(tfcx, "ToolButton6");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        // Lines mode leaves the ledger boxes out of the title, which keeps only the school and the
        // date range.
        cashq::CheckExport(tfcx, "ToolButton6", tfcx->DBGridEh1, dir.path(), "澜岳学院2024-09-01至2024-09-30日常退费明细表");
        // The ledger boxes enter the title as the grade with 级, then the department, major and
        // class names without their codes.
        Query(true, {{"ComboBox3", "2012"}, {"ComboBox4", "01 计算机系"}, {"ComboBox5", "M1 软件技术"},
                     {"ComboBox6", "C1 2012软件1班"}});
        cashq::CheckExport(tfcx, "ToolButton6", tfcx->DBGridEh1, dir.path(),
                           "澜岳学院2012级计算机系软件技术2012软件1班2024-09-01至2024-09-30日常退费明细表");
        tfcx->close();
    }
};

VELDOR_TEST_MAIN(TfcxTest)
#include "tfcx_test.moc"
