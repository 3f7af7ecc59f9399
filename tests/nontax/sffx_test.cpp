// The fee collection analysis: the window, the four grouped modes and the
// by-standard mode against hand-computed rows, the filters and the rights
// rule, exact sums on SQLite, two sessions at once, a failed run, and the
// export read back.
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "common/Jd.h"
#include "common/Session.h"
#include "nontax/CollectionAnalysis.h"
#include "nontax/Fx1.h"
#include "platform/xls/XlsReader.h"
#include "support/TestSupport.h"

// Registers AnalysisMode so QTest data rows can carry it. Each window test seeds a fresh Program,
// shows sffx, fills the six filter boxes and checks a mode through Analyse, then clicks the run
// button. It then compares grid rows, message boxes or the exported workbook with values worked
// out below. Rows are compared as cells joined by '|'. Block and Grouped build a grouped row as
// its leading cells followed by five eight-cell blocks. twoSessionsAtOnce skips the window and
// calls RunCollectionAnalysis on two connections directly.
Q_DECLARE_METATYPE(nontax::AnalysisMode)

using namespace testsupport;

namespace {

// Ten positional placeholders, bound in this column order by the lists given to Program::Exec.
// Paid is tuition plus tloan, so 乙 with 3000 and 1000 counts 4000 paid against 5000 due.
const char* const kLedger =
    "insert into costdata (idnum, stuname, schoolyear, departno, departname, Educationname, admissiondate, "
    "tuitionstandard, tuition, tloan) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The reference: three students of two departments.
void SeedReference(Program& p) {
    // These rows fill the department and level boxes as 'code name' items, which theWindow checks.
    p.Exec("insert into department (departno, departname) values ('01', '机电系'), ('02', '外语系')");
    p.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    // admissiondate is the grade and schoolyear the fee year that the filters compare. So 甲 and 乙
    // are grade 2012, 丙 is grade 2013, and all three are in fee year 2013.
    p.Exec(kLedger, {"A1", "甲", "2013", "01", "机电系", "大学专科", "2012", "5000", "5000", "0"});
    p.Exec(kLedger, {"B1", "乙", "2013", "01", "机电系", "大学专科", "2012", "5000", "3000", "1000"});
    p.Exec(kLedger, {"C1", "丙", "2013", "02", "外语系", "大学本科", "2013", "4000", "4000", "0"});
}

// The reference, 甲's second fee year and 丁, who paid 500 more than due.
void SeedModes(Program& p) {
    SeedReference(p);
    // Same student and grade in another fee year: the grouped modes count 甲 once over both rows,
    // but by standard counts each row, giving 4 students but 5 ledger rows.
    p.Exec(kLedger, {"A1", "甲", "2014", "01", "机电系", "大学专科", "2012", "5000", "5000", "0"});
    // Due 3000 and paid 3500, so owed is -500 and the rate is 3500 × 100 / 3000 = 116.67.
    p.Exec(kLedger, {"D1", "丁", "2013", "01", "机电系", "大学本科", "2013", "3000", "3500", "0"});
}

// Overall has no button case of its own: it falls through to RadioButton3, the button checked when
// the window opens.
QRadioButton* ModeButton(nontax::AnalysisMode mode) {
    switch (mode) {
    case nontax::AnalysisMode::ByGrade: return sffx->RadioButton1;
    case nontax::AnalysisMode::ByLevelAndGrade: return sffx->RadioButton2;
    case nontax::AnalysisMode::ByLevel: return sffx->RadioButton4;
    case nontax::AnalysisMode::ByStandard: return sffx->RadioButton5;
    case nontax::AnalysisMode::Overall: break;
    }
    return sffx->RadioButton3;
}

// Grade from and to, department, level, fee year from and to.
void Analyse(nontax::AnalysisMode mode, const QStringList& boxes = {}) {
    // The box order matches the comment above, so boxes[2] is the department and boxes[4] the
    // first fee year. value(i) yields an empty string past the list's end, so every box is
    // rewritten and no filter from an earlier call survives.
    const QList<QComboBox*> order = {sffx->ComboBox1, sffx->ComboBox6, sffx->ComboBox5,
                                     sffx->ComboBox2, sffx->ComboBox3, sffx->ComboBox4};
    for (int i = 0; i < order.size(); ++i) order[i]->setEditText(boxes.value(i));
    ModeButton(mode)->setChecked(true);
    // ToolButton1 runs the analysis with whatever mode button is checked. A refused input leaves
    // the grid as it was, which refusedYears and rights rely on.
    Click(sffx, "ToolButton1");
}

// The rows as shown, without the title line.
QStringList Shown() { return GridRows(sffx->DBGridEh1).mid(1); }

// The eight cells of an item's block in a grouped row.
QStringList Block(const QString& due, const QString& paid, const QString& owed, const QString& counted,
                  const QString& inFull, const QString& owing, const QString& rate, const QString& arrears) {
    // Cell order within a block: the three amounts, then the three counts, then the paid and owing
    // percentages with two decimals. An empty string is an empty cell.
    return {due, paid, owed, counted, inFull, owing, rate, arrears};
}

// A grouped row where only tuition is due: the three other items due and
// paid 0 (every student paid in full, none counted as due), the totals as
// tuition.
QString Grouped(const QStringList& lead, const QStringList& tuition, const QString& students) {
    // An item with nothing due keeps 0 amounts but has empty due and owing counts and no
    // percentages, since a zero due gives no rate. Only the paid-in-full count is filled, with the
    // group's student count.
    const QStringList nothing = Block("0", "0", "0", "", students, "", "", "");
    // The lead cells plus 5 × 8 block cells, so one lead column gives the 41 columns checked in
    // overallReference. The last block repeats tuition because tuition is the only item with
    // anything due.
    return (lead + tuition + nothing + nothing + nothing + tuition).join('|');
}

// An all-empty total row: 总计, then leading - 1 empty lead cells and 40 empty block cells.
// EmptyTotal(3) gives the 43 cells of a three-lead-column mode.
QString EmptyTotal(int leading) { return (QStringList{"总计"} + QStringList(leading - 1 + 40)).join('|'); }

}  // namespace

// QTest runs the slots in declaration order, and the _data slots feed modes, filters and
// refusedYears one row at a time.
class SffxTest : public QObject {
    Q_OBJECT
private slots:
    void theWindow() {
        Program p;
        SeedReference(p);
        sffx->show();
        QCOMPARE(sffx->windowTitle(), QString("收费统计分析"));
        QCOMPARE(sffx->minimumSize(), QSize(791, 580));
        QCOMPARE(sffx->maximumSize(), QSize(791, 580));
        // The grade and fee-year boxes list every year from 2008 through 2099, which is 92 items.
        for (QComboBox* box : {sffx->ComboBox1, sffx->ComboBox6, sffx->ComboBox3, sffx->ComboBox4}) {
            QCOMPARE(box->count(), 92);
            QCOMPARE(box->itemText(0), QString("2008"));
            QCOMPARE(box->itemText(91), QString("2099"));
        }
        QCOMPARE(sffx->ComboBox5->itemText(0), QString("01 机电系"));
        QCOMPARE(sffx->ComboBox2->itemText(1), QString("2 大学专科"));
        // Every box, department and level included, opens with no text, so a first run has no
        // filter.
        for (QComboBox* box : sffx->findChildren<QComboBox*>()) QCOMPARE(box->currentText(), QString());
        QVERIFY(sffx->RadioButton3->isChecked());

        // frozen leading columns, widths, green centred titles
        const QList<QPair<nontax::AnalysisMode, int>> frozen = {{nontax::AnalysisMode::Overall, 1},
                                                                 {nontax::AnalysisMode::ByGrade, 2},
                                                                 {nontax::AnalysisMode::ByLevelAndGrade, 3},
                                                                 {nontax::AnalysisMode::ByLevel, 1},
                                                                 {nontax::AnalysisMode::ByStandard, 3}};
        // Frozen columns by mode: one for Overall and ByLevel, two for ByGrade, and three for
        // ByLevelAndGrade and ByStandard (序号, 项目名称, 收费标准).
        for (const auto& [mode, count] : frozen) {
            Analyse(mode);
            QCOMPARE(sffx->DBGridEh1->FrozenColumns(), count);
            QTableView* view = sffx->DBGridEh1->FrozenView();
            QVERIFY(view && view->isVisible());
            int frozenWidth = 0;
            for (int c = 0; c < sffx->ADOQuery1->FieldCount(); ++c) {
                // The first column is 100 wide and every other column 90. The frozen view hides
                // all but the frozen columns, so its width is their sum, e.g. 100 + 90 = 190 for
                // ByGrade.
                QVERIFY(HasGivenWidth(sffx->DBGridEh1, c, c == 0 ? 100 : 90));
                QCOMPARE(view->isColumnHidden(c), c >= count);
                if (c < count) frozenWidth += sffx->DBGridEh1->ColumnWidth(c);
            }
            QCOMPARE(view->width(), frozenWidth);
        }
        QHeaderView* header = sffx->DBGridEh1->View()->horizontalHeader();
        QCOMPARE(header->defaultAlignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(header->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
        QVERIFY(sffx->isEnabled());
        QVERIFY(!jd->isVisible());

        // closing empties the grid and the boxes; the mode goes back
        sffx->close();
        // Text set between close and show is gone after show, and ADOQuery1 is inactive, so a
        // reopened window starts blank in Overall mode.
        sffx->ComboBox1->setEditText("2012");
        sffx->show();
        QVERIFY(!sffx->ADOQuery1->Active());
        QCOMPARE(sffx->ComboBox1->currentText(), QString());
        QVERIFY(sffx->RadioButton3->isChecked());
        sffx->close();
    }

    // The reference in "综合统计", every value by hand: 机电系 10000 due,
    // 9000 paid (1000 of it a loan part), 外语系 4000 paid in full.
    void overallReference() {
        Program p;
        SeedReference(p);
        sffx->show();
        Analyse(nontax::AnalysisMode::Overall);
        const QStringList rows = GridRows(sffx->DBGridEh1);
        QCOMPARE(rows[0].split('|').size(), 41);
        QCOMPARE(rows[0], QString("项目名称|应交学费|已交学费|欠交学费|应交学费人数|已交清学费人数|未交清学费人数|"
                                  "学费缴费率%|学费欠费率%|应交住宿费|已交住宿费|欠交住宿费|应交住宿费人数|"
                                  "已交清住宿费人数|未交清住宿费人数|住宿费缴费率%|住宿费欠费率%|应交教材费|已交教材费|"
                                  "欠交教材费|应交教材费人数|已交清教材费人数|未交清教材费人数|教材费缴费率%|"
                                  "教材费欠费率%|应交军训费|已交军训费|欠交军训费|应交军训费人数|已交清军训费人数|"
                                  "未交清军训费人数|军训费缴费率%|军训费欠费率%|应交合计|已交合计|欠交合计|应交人数合计|"
                                  "已交清人数合计|未交清人数合计|综合缴费率%|综合欠费率%"));
        // Rows sort by name with 总计 last. 总计 adds both departments: 13000 × 100 / 14000 = 92.857,
        // shown as 92.86, and 1000 × 100 / 14000 = 7.14. 外语系's owing count is empty, not 0, since
        // nobody there owes.
        QCOMPARE(Shown(),
                 (QStringList{
                     Grouped({"外语系"}, Block("4000", "4000", "0", "1", "1", "", "100.00", "0.00"), "1"),
                     Grouped({"机电系"}, Block("10000", "9000", "1000", "2", "1", "1", "90.00", "10.00"), "2"),
                     Grouped({"总计"}, Block("14000", "13000", "1000", "3", "2", "1", "92.86", "7.14"), "3")}));
        // A normal run shows no message box.
        QVERIFY(Boxes().isEmpty());
        sffx->close();
    }

    // The reference by fee standard: tuition 4000 and 5000, the other
    // items' standard 0 of every row.
    void byStandardReference() {
        Program p;
        SeedReference(p);
        sffx->show();
        Analyse(nontax::AnalysisMode::ByStandard);
        // Each non-tuition item is one standard-0 row covering all 3 students. Those rows show 0
        // due with 3 counted, 0 paid with 3 in full, and 0 owed, while the owing count and both
        // rates stay empty because nothing is due.
        const QStringList zero = {"0", "3", "0", "3", "0", "", "", ""};
        auto row = [](const QString& n, const QString& item, const QStringList& values) {
            return (QStringList{n, item} + values).join('|');
        };
        // Rows are numbered in order: each item's standards ascending, then its 小计 with an empty
        // standard. 合计 leaves every count empty.
        QCOMPARE(GridRows(sffx->DBGridEh1),
                 (QStringList{"序号|项目名称|收费标准|应交费用|应交人数|已交费用|已交清人数|欠交费用|未交清人数|缴费率%|欠费率%",
                              row("1", "学费", {"4000", "4000", "1", "4000", "1", "0", "", "100.00", "0.00"}),
                              row("2", "学费", {"5000", "10000", "2", "9000", "1", "1000", "1", "90.00", "10.00"}),
                              row("3", "学费小计", {"", "14000", "3", "13000", "2", "1000", "1", "92.86", "7.14"}),
                              row("4", "住宿费", QStringList{"0"} + zero),
                              row("5", "住宿费小计", QStringList{""} + zero),
                              row("6", "教材费", QStringList{"0"} + zero),
                              row("7", "教材费小计", QStringList{""} + zero),
                              row("8", "军训费", QStringList{"0"} + zero),
                              row("9", "军训费小计", QStringList{""} + zero),
                              row("10", "合计", {"", "14000", "", "13000", "", "1000", "", "92.86", "7.14"})}));
        sffx->close();
    }

    // The other grouped modes over 甲 (two fee years), 乙, 丙 and the
    // overpaid 丁; empty values sort first, "总计" by its name. Then with 戊,
    // a ledger row without an ID number, who adds his amounts to 机电系's
    // 2013 本科 group and to the total but is counted as no student: where
    // he alone owes, the count is 0, not empty.
    void modes_data() {
        QTest::addColumn<nontax::AnalysisMode>("mode");
        QTest::addColumn<bool>("withoutId");
        QTest::addColumn<QStringList>("rows");
        using M = nontax::AnalysisMode;
        // 机电系's grade 2012 is 甲's two fee years plus 乙: 15000 due, 14000 paid, 2 students, and
        // 14000 × 100 / 15000 = 93.33.
        const QStringList y2012 = Block("15000", "14000", "1000", "2", "1", "1", "93.33", "6.67");
        const QStringList overpaid = Block("3000", "3500", "-500", "1", "1", "", "116.67", "-16.67");
        const QStringList foreign = Block("4000", "4000", "0", "1", "1", "", "100.00", "0.00");
        // All five ledger rows give 22000 due and 21500 paid. 乙's 1000 owed less 丁's 500 overpaid
        // leaves 500, and 21500 × 100 / 22000 = 97.73.
        const QStringList total = Block("22000", "21500", "500", "4", "3", "1", "97.73", "2.27");
        QTest::newRow("overall") << M::Overall << false
                                 << QStringList{Grouped({"外语系"}, foreign, "1"),
                                                Grouped({"机电系"},
                                                        Block("18000", "17500", "500", "3", "2", "1", "97.22", "2.78"),
                                                        "3"),
                                                Grouped({"总计"}, total, "4")};
        // With a grade column, 总计 lands second here instead of last as in Overall.
        QTest::newRow("by grade") << M::ByGrade << false
                                  << QStringList{Grouped({"外语系", "2013"}, foreign, "1"),
                                                 Grouped({"总计", ""}, total, "4"),
                                                 Grouped({"机电系", "2012"}, y2012, "2"),
                                                 Grouped({"机电系", "2013"}, overpaid, "1")};
        QTest::newRow("by level and grade")
            << M::ByLevelAndGrade << false
            << QStringList{Grouped({"外语系", "大学本科", "2013"}, foreign, "1"),
                           Grouped({"总计", "", ""}, total, "4"),
                           Grouped({"机电系", "大学专科", "2012"}, y2012, "2"),
                           Grouped({"机电系", "大学本科", "2013"}, overpaid, "1")};
        // 大学本科 gathers 丙 and 丁 across departments: 7000 due, 7500 paid, and 7500 × 100 / 7000 =
        // 107.14.
        QTest::newRow("by level") << M::ByLevel << false
                                  << QStringList{Grouped({"大学本科"},
                                                         Block("7000", "7500", "-500", "2", "2", "", "107.14", "-7.14"),
                                                         "2"),
                                                 Grouped({"大学专科"}, y2012, "2"), Grouped({"总计"}, total, "4")};

        // 戊 adds 2000 due and 1000 paid to 丁's group, giving 5000 due and 4500 paid (90.00). The
        // owing count reads 0 because the only debtor has no ID.
        const QStringList y2013 = Block("5000", "4500", "500", "1", "1", "0", "90.00", "10.00");
        // The total without an ID: 24000 due, 22500 paid, still 4 students, and 22500 × 100 /
        // 24000 = 93.75.
        const QStringList withoutId = Block("24000", "22500", "1500", "4", "3", "1", "93.75", "6.25");
        QTest::newRow("overall, without ID")
            << M::Overall << true
            << QStringList{Grouped({"外语系"}, foreign, "1"),
                           Grouped({"机电系"}, Block("20000", "18500", "1500", "3", "2", "1", "92.50", "7.50"), "3"),
                           Grouped({"总计"}, withoutId, "4")};
        QTest::newRow("by grade, without ID")
            << M::ByGrade << true
            << QStringList{Grouped({"外语系", "2013"}, foreign, "1"), Grouped({"总计", ""}, withoutId, "4"),
                           Grouped({"机电系", "2012"}, y2012, "2"), Grouped({"机电系", "2013"}, y2013, "1")};
        QTest::newRow("by level and grade, without ID")
            << M::ByLevelAndGrade << true
            << QStringList{Grouped({"外语系", "大学本科", "2013"}, foreign, "1"), Grouped({"总计", "", ""}, withoutId, "4"),
                           Grouped({"机电系", "大学专科", "2012"}, y2012, "2"),
                           Grouped({"机电系", "大学本科", "2013"}, y2013, "1")};
        QTest::newRow("by level, without ID")
            << M::ByLevel << true
            << QStringList{Grouped({"大学本科"}, Block("9000", "8500", "500", "2", "2", "0", "94.44", "5.56"), "2"),
                           Grouped({"大学专科"}, y2012, "2"), Grouped({"总计"}, withoutId, "4")};
    }
    void modes() {
        QFETCH(nontax::AnalysisMode, mode);
        QFETCH(bool, withoutId);
        Program p;
        SeedModes(p);
        // The invalid QVariant binds a NULL idnum.
        if (withoutId) p.Exec(kLedger, {QVariant(), "戊", "2013", "01", "机电系", "大学本科", "2013", "2000", "1000", "0"});
        sffx->show();
        Analyse(mode);
        QTEST(Shown(), "rows");
        sffx->close();
    }

    // 甲's two fee years count twice by standard; no ledger row gives the
    // empty total and the empty numbered subtotals.
    void byStandardCountsLedgerRows() {
        Program p;
        SeedModes(p);
        sffx->show();
        Analyse(nontax::AnalysisMode::ByStandard);
        const QStringList rows = Shown();
        // Standard 5000 holds 甲 twice and 乙, so it counts 3 and has 15000 due. The tuition
        // subtotal counts 5 rows, against 4 students in the grouped modes.
        QCOMPARE(rows[0], QString("1|学费|3000|3000|1|3500|1|-500||116.67|-16.67"));
        QCOMPARE(rows[2], QString("3|学费|5000|15000|3|14000|2|1000|1|93.33|6.67"));
        QCOMPARE(rows[3], QString("4|学费小计||22000|5|21500|4|500|1|97.73|2.27"));
        // The zero-standard items now count all 5 ledger rows.
        QCOMPARE(rows[4], QString("5|住宿费|0|0|5|0|5|0|||"));

        // No ledger row has fee year 2020 or later. By standard still numbers every subtotal and
        // 合计 with empty cells, while a grouped mode keeps only an all-empty 总计 row.
        Analyse(nontax::AnalysisMode::ByStandard, {"", "", "", "", "2020"});
        QCOMPARE(Shown(), (QStringList{"1|学费小计|||||||||", "2|住宿费小计|||||||||", "3|教材费小计|||||||||",
                                       "4|军训费小计|||||||||", "5|合计|||||||||"}));
        Analyse(nontax::AnalysisMode::ByLevelAndGrade, {"", "", "", "", "2020"});
        QCOMPARE(Shown(), QStringList{EmptyTotal(3)});
        sffx->close();
    }

    // Overall mode, the total's due of each slice; "" for an empty total.
    void filters_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("due");
        // With no filter the total due is 22000, all five rows.
        QTest::newRow("none") << QStringList() << "22000";
        QTest::newRow("grade bounds equal") << QStringList{"2012", "2012"} << "15000";
        // Surrounding blanks are trimmed; grade 2013 is 丙's 4000 plus 丁's 3000.
        QTest::newRow("grade from") << QStringList{" 2013 "} << "7000";
        QTest::newRow("grade to") << QStringList{"", "2012"} << "15000";
        // A two-digit grade is used as typed and not widened to a year. As the lower bound every
        // grade passes; as the upper bound none does, so the total is empty.
        QTest::newRow("a grade of two digits, as typed") << QStringList{"13"} << "22000";
        QTest::newRow("a grade of two digits as the end") << QStringList{"", "13"} << "";
        QTest::newRow("fee years equal") << QStringList{"", "", "", "", "2014", "2014"} << "5000";
        QTest::newRow("fee year from") << QStringList{"", "", "", "", "2014"} << "5000";
        // Fee year up to 2013 keeps every row but 甲's 2014 one: 22000 - 5000 = 17000.
        QTest::newRow("fee year to") << QStringList{"", "", "", "", "", "2013"} << "17000";
        QTest::newRow("the end before the start") << QStringList{"", "", "", "", "2014", "2013"} << "";
        // The department filters on the code before the first blank: 01 is 机电系's four rows, 18000.
        // Text without a blank sets no department filter.
        QTest::newRow("department") << QStringList{"", "", "01 机电系"} << "18000";
        QTest::newRow("department without a blank: none") << QStringList{"", "", "机电系"} << "22000";
        // A quote or an over-long name filters out every row without raising an error box.
        QTest::newRow("department with a quote") << QStringList{"", "", "01 机电'系"} << "";
        QTest::newRow("department too long") << QStringList{"", "", "01 " + QString(300, QChar(u'系'))} << "";
        // The level filters whether or not a code precedes it (丙 and 丁, 7000). Text past 30
        // characters does not stop the match.
        QTest::newRow("level") << QStringList{"", "", "", "1 大学本科"} << "7000";
        QTest::newRow("level without a blank") << QStringList{"", "", "", "大学本科"} << "7000";
        QTest::newRow("level cut at 30 characters")
            << QStringList{"", "", "", "1 大学本科" + QString(26, ' ') + "xyz"} << "7000";
        // Neither odd grade narrows the slice; the whole 22000 stays.
        QTest::newRow("a quote in a grade") << QStringList{"20'2"} << "22000";
        QTest::newRow("a full-width grade as the end") << QStringList{"", "２０１２"} << "22000";
        // Grades 2012 to 2013, 机电系, 大学专科 and fee year 2013 leave the 2013 rows of 甲 and 乙, 5000
        // each.
        QTest::newRow("department, level and years")
            << QStringList{"2012", "2013", "01 机电系", "2 大学专科", "2013", "2013"} << "10000";
    }
    void filters() {
        QFETCH(QStringList, boxes);
        Program p;
        SeedModes(p);
        sffx->show();
        Analyse(nontax::AnalysisMode::Overall, boxes);
        QVERIFY(Boxes().isEmpty());
        const QStringList rows = Shown();
        // Even a filter that leaves no row still ends the grid with a 总计 row.
        QCOMPARE(rows.last().section('|', 0, 0), QString("总计"));
        // Cell 33 is the total due: one lead cell plus four item blocks of 8 (1 + 32).
        QTEST(rows.last().section('|', 33, 33), "due");
        sffx->close();
    }

    // Malformed fee years are refused before anything runs: the previous
    // result stays.
    void refusedYears_data() {
        QTest::addColumn<QStringList>("boxes");
        // Only the fee-year boxes are checked this way: each must be four digits. The two-digit
        // and quoted values that run in a grade box (see filters) are refused here.
        QTest::newRow("letters") << QStringList{"", "", "", "", "20a3"};
        QTest::newRow("two digits") << QStringList{"", "", "", "", "", "13"};
        QTest::newRow("a quote") << QStringList{"", "", "", "", "2013'"};
        QTest::newRow("five digits") << QStringList{"", "", "", "", "20133"};
    }
    void refusedYears() {
        QFETCH(QStringList, boxes);
        Program p;
        SeedModes(p);
        sffx->show();
        Analyse(nontax::AnalysisMode::Overall);
        const QStringList before = Shown();
        Reply();
        Analyse(nontax::AnalysisMode::ByStandard, boxes);
        // The click also switched to ByStandard, yet the grid still holds the Overall rows.
        QCOMPARE(Boxes(), QStringList{"提示信息|information|统计年份不正确。"});
        QCOMPARE(Shown(), before);
        sffx->close();
    }

    // Rights "6" need a department (by its code); "4" analyse every one.
    void rights() {
        Program p;
        SeedModes(p);
        sffx->show();
        // This run, before the rights change, is the result every refused run must leave
        // untouched.
        Analyse(nontax::AnalysisMode::Overall, {"", "", "01 机电系"});
        const QStringList before = Shown();
        // RightsLevel on the current session is read by the next run.
        Session::Current().RightsLevel = "6";
        // Both an empty department and a name without its code are refused under rights 6.
        for (const QString& department : {QString(), QString("机电系")}) {
            Reply();
            Analyse(nontax::AnalysisMode::Overall, {"", "", department});
            QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
            QCOMPARE(Shown(), before);
        }
        Analyse(nontax::AnalysisMode::Overall, {"", "", "02 外语系"});
        // Rights 6 with a coded department shows that department's row plus 总计.
        QCOMPARE(Shown().size(), 2);
        Session::Current().RightsLevel = "4";
        Analyse(nontax::AnalysisMode::Overall);
        // Rights 4 with no department shows 外语系, 机电系 and 总计.
        QCOMPARE(Shown().size(), 3);
        QVERIFY(Boxes().isEmpty());
        sffx->close();
    }

    // SQLite keeps 0.10 + 0.20 as 0.30000000000000004: the student due 0.30
    // is still paid in full, and owes 0.
    void exactSums() {
        Program p;
        // Paid is tuition 0.1 plus tloan 0.2 against 0.3 due. The paid-in-full count and the 0
        // owed show the sum is compared as exactly 0.3.
        p.Exec(kLedger, {"E1", "戊", "2013", "01", "机电系", "大学专科", "2012", "0.3", "0.1", "0.2"});
        sffx->show();
        Analyse(nontax::AnalysisMode::Overall);
        QCOMPARE(Shown().first(), Grouped({"机电系"}, Block("0.3", "0.3", "0", "1", "1", "", "100.00", "0.00"), "1"));
        Analyse(nontax::AnalysisMode::ByStandard);
        QCOMPARE(Shown().first(), QString("1|学费|0.3|0.3|1|0.3|1|0||100.00|0.00"));
        sffx->close();
    }

    // Each session keeps its own result, also while another runs.
    void twoSessionsAtOnce() {
        Program p;
        SeedModes(p);
        // A second connection to the same database, opened with the test's settings.
        db::Connection other;
        other.Open(p.t.settings());
        db::Connection& mine = p.t.conn();
        auto slice = [](const QString& department) {
            return db::Statement{" where departname = ?", {department}};
        };
        // Both transactions allow scratch writes only. second opens and commits while first is
        // still open, so the two runs overlap.
        db::Transaction first(&mine, db::Writes::ScratchOnly);
        nontax::RunCollectionAnalysis(mine, nontax::AnalysisMode::Overall, slice("机电系"));
        {
            db::Transaction second(&other, db::Writes::ScratchOnly);
            nontax::RunCollectionAnalysis(other, nontax::AnalysisMode::ByStandard, slice("外语系"));
            second.Commit();
        }
        first.Commit();
        auto projects = [](db::Connection& c) {
            QStringList names;
            QSqlQuery q = c.Exec("select Project from chStatistics order by xid");
            while (q.next()) names << q.value(0).toString();
            return names;
        };
        // mine holds only its own 机电系 run, not other's 外语系 one.
        QCOMPARE(projects(mine), (QStringList{"机电系", "总计"}));
        // By standard over 外语系: one tuition row and its 小计, three zero-standard items each with a
        // 小计, and 合计, making 9 rows.
        QCOMPARE(projects(other).size(), 9);
        // 400000 fen is 4000, the one 外语系 student's tuition.
        QCOMPARE(other.ScalarMoney("select tuitionstandard from chStatistics where Project = '学费小计'"),
                 db::Money::FromFen(400000));
        // mine just read chStatistics, yet its TableNames does not list it.
        QVERIFY(!mine.TableNames().contains("chStatistics", Qt::CaseInsensitive));
        other.Close();
    }

    // A statement that fails half-way: the error is shown, the window is
    // usable again, jd gone, and the previous result stays, in the grid
    // and in the session.
    void aFailedRun() {
        Program p;
        SeedModes(p);
        sffx->show();
        // The 外语系 run leaves two rows, 外语系 and 总计, in the grid and in chStatistics.
        Analyse(nontax::AnalysisMode::Overall, {"", "", "02 外语系"});
        const QStringList before = Shown();
        // the window's session: the program's connection
        db::Connection& session = *db::Connection::Main();
        // The trigger aborts only the 总计 insert, so the run fails part-way. PostgreSQL needs a
        // trigger function, placed in pg_temp beside the session's temporary objects; SQLite uses
        // a temp trigger.
        if (session.IsPostgres()) {
            session.Exec("create function pg_temp.refuse_total() returns trigger as $$ begin raise exception 'refused'; "
                   "end $$ language plpgsql");
            session.Exec("create trigger refuse_total before insert on chStatistics for each row when (new.Project = "
                   "'总计') execute function pg_temp.refuse_total()");
        } else {
            session.Exec("create temp trigger refuse_total before insert on chStatistics when new.Project = '总计' "
                   "begin select raise(abort, 'refused'); end");
        }
        Reply();
        Analyse(nontax::AnalysisMode::Overall);
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|"), qPrintable(boxes[0]));
        QVERIFY(sffx->isEnabled());
        QVERIFY(!jd->isVisible());
        QCOMPARE(Shown(), before);
        // Still 2 rows: what the failed run inserted is gone and the earlier result remains.
        QCOMPARE(session.Scalar("select count(*) from chStatistics").toInt(), 2);
        sffx->close();
    }

    // "输出": nothing before a run; the 43 columns of "按学历层次和级次统计"
    // under a title merged over all of them, the headings in row 3.
    void exportReport() {
        Program p;
        SeedModes(p);
        QTemporaryDir dir;
        sffx->show();
        Reply();
        // ToolButton4 exports; with no run yet it only shows a box and opens no dialog.
        Click(sffx, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        QVERIFY(Dialogs().isEmpty());

        // Grade from 2012 and fee years ' 2013' to '2014 '; the blanks are trimmed, as the title
        // in A1 shows.
        Analyse(nontax::AnalysisMode::ByLevelAndGrade, {"2012", "", "", "", " 2013", "2014 "});
        // 43 cells = 3 lead columns + 40 block cells.
        QCOMPARE(sffx->ADOQuery1->FieldCount(), 43);
        // An empty path from the save dialog is refused with an error box.
        QueuePath("");
        Reply();
        Click(sffx, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});

        // The path has no extension; the workbook is read back from analysis.xls.
        QueuePath(dir.filePath("analysis"));
        Reply();
        Click(sffx, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("analysis.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        QCOMPARE(sheet.Text(0, 0), QString("澜岳学院2012级2013年至2014年收费统计表"));
        // AQ is the 43rd column (26 + 17), so the title spans every column.
        QVERIFY(sheet.Merges().contains(xls::Range::Parse("A1:AQ1")));
        // Row index 2 holds the headings, and data starts at index 3.
        QCOMPARE(sheet.Text(2, 0), QString("项目名称"));
        QCOMPARE(sheet.Text(2, 2), QString("级次"));
        QCOMPARE(sheet.Text(2, 42), QString("综合欠费率%"));
        QCOMPARE(sheet.Text(3, 0), QString("外语系"));
        // Column 35 is the total due: 3 lead cells + 32.
        QCOMPARE(sheet.Number(3, 35), 4000.0);
        QCOMPARE(sheet.Text(4, 0), QString("总计"));
        QCOMPARE(sheet.Number(4, 35), 22000.0);
        // Column 41, the overall paid rate, is written unrounded: 21500 × 100 / 22000 = 97.7272…,
        // not the grid's 97.73.
        QCOMPARE(sheet.Number(4, 41), 21500.0 * 100 / 22000);
        QCOMPARE(sheet.Text(5, 1), QString("大学专科"));
        // Row 5 is 机电系, 大学专科, grade 2012, and column 3 is its tuition due: 15000.
        QCOMPARE(sheet.Number(5, 3), 15000.0);
        sffx->close();
    }
};

VELDOR_TEST_MAIN(SffxTest)
#include "sffx_test.moc"
