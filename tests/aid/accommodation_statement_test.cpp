// The high-rise accommodation statement: the residents of a fee year (due
// 1500) with their year and cumulative sums, the tick that reaches the next
// year, the filters, the footer and the titled report read back.
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

#include "aid/Zsf.h"
#include "aid/Zsfdr.h"
#include "shell/Veldform.h"
#include "platform/xls/XlsReader.h"
#include "xls/ExternalTools.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// (by department name 外语系 comes first) 甲 lives in the high-rise in 2013 and 2014 and owes on both; 乙 paid
// 300 more than due; 丙 lives elsewhere.
void Seed(Program& p) {
    // Department boxes take values like "01 机电系", a code and a name. The rows below sort by
    // department name, so 外语系 comes before 机电系.
    p.Exec("insert into department (departno, departname) values ('01', '机电系'), ('02', '外语系')");
    const char* row =
        "insert into costdata (idnum, stuname, schoolyear, Educationname, admissiondate, departname, classname, bankno, "
        "accommodationstandard, accommodation, aloan, r_accommodation) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // 甲's 2012 row (1200 due, 1200 paid) counts only in cumulative sums up to a later year. It is
    // not a high-rise year at 1200.
    p.Exec(row, {"R1", "甲", "2012", "大学专科", "2012", "机电系", "2012机电1班", "6222", "1200", "1200", "0", "0"});
    // In 2013 甲 owes 400: 1500 due against 1000 paid plus 100 in r_accommodation, giving 1100 paid
    // for the year.
    p.Exec(row, {"R1", "甲", "2013", "大学专科", "2012", "机电系", "2012机电1班", "6222", "1500", "1000", "200", "100"});
    // This 2014 row (1500 due, 300 paid) enters the cumulative sums only when the tick for the
    // next year is set.
    p.Exec(row, {"R1", "甲", "2014", "大学专科", "2012", "机电系", "2012机电1班", "6222", "1500", "300", "0", "0"});
    p.Exec(row, {"R2", "乙", "2013", "大学本科", "2013", "外语系", "2013英语1班", "6223", "1500", "1800", "0", "0"});
    // 丙 is due 1200 in 2013, so 丙 never appears in the 2013 statement.
    p.Exec(row, {"N1", "丙", "2013", "大学本科", "2013", "外语系", "2013英语1班", "6224", "1200", "0", "0", "0"});
    // 丁 lives there in 2022 and 2024, and has a row of a fee year in
    // full-width digits, which is not up to 2024 (nor 2013)
    for (const char* year : {"2022", "２０２３", "2024"})
        p.Exec(row, {"R3", "丁", year, "大学专科", "2022", "机电系", "2022机电1班", "6225", "1500", "0", "0", "0"});
}

// Fee year, level, grade, department, major, class.
void Query(const QStringList& boxes, bool tick = false) {
    // The boxes are listed in the order of the helper's argument: fee year, level, grade,
    // department, major, class. A missing entry clears its box, because value() returns an empty
    // string.
    const QList<QComboBox*> order = {gczsf->ComboBox1, gczsf->ComboBox2, gczsf->ComboBox6,
                                     gczsf->ComboBox3, gczsf->ComboBox4, gczsf->ComboBox5};
    for (int i = 0; i < order.size(); ++i) order[i]->setEditText(boxes.value(i));
    gczsf->CheckBox1->setChecked(tick);
    Click(gczsf, "ToolButton6");
}

// The expected heading row of the grid. The footer row below it puts "合计" under 级次 and the row
// count under 部系名称.
const QString kTitles = "学历层次|级次|部系名称|班级名称|身份证号|银行卡号|姓名|累计应交住宿费|累计已交住宿费|"
                        "累计欠交住宿费|本年应交住宿费|本年已交住宿费|本年欠交住宿费|实际欠交住宿费";
const QString kFirst = "大学专科|2012|机电系|2012机电1班|R1|6222|甲|";
// 乙 overpaid by 300 and has only one row, so every owed column shows -300.
const QString kSecond = "大学本科|2013|外语系|2013英语1班|R2|6223|乙|1500|1800|-300|1500|1800|-300|-300";

}  // namespace

class StatementTest : public QObject {
    Q_OBJECT
private slots:
    // Below full rights neither accommodation window opens from its menu.
    void onlyAtFullRights() {
        // A user whose rights are only "j5" gets the permission error from both menu items, and
        // neither window opens.
        Program p({"a0701", "电子工程系", {"j5"}});
        for (const char* item : {"N52", "N62"}) {
            Reply();
            sfcl->Item(item)->trigger();
            QCOMPARE(Boxes(), QStringList{"错误信息|error|您没有使用该功能的权限。"});
        }
        QVERIFY(!zsfsb->isVisible() && !gczsf->isVisible());
    }

    void statement_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("the year and before")
            << QStringList{"2013"} << false
            << QStringList{kTitles, kSecond, kFirst + "2700|2300|400|1500|1100|400|400",
                           "|合计|2|||||4200|4100|100|3000|2900|100|100"};
        QTest::newRow("ticked: the next year too")
            << QStringList{"2013"} << true
            << QStringList{kTitles, kSecond, kFirst + "4200|2600|1600|1500|1100|400|1600",
                           "|合计|2|||||5700|4400|1300|3000|2900|100|1300"};
        QTest::newRow("a department") << QStringList{"2013", "", "", "01 机电系"} << false
                                      << QStringList{kTitles, kFirst + "2700|2300|400|1500|1100|400|400",
                                                     "|合计|1|||||2700|2300|400|1500|1100|400|400"};
        QTest::newRow("a level and a grade") << QStringList{"2013", "1 大学本科", "2013"} << false
                                             << QStringList{kTitles, kSecond,
                                                            "|合计|1|||||1500|1800|-300|1500|1800|-300|-300"};
        QTest::newRow("a class with a quote") << QStringList{"2013", "", "", "", "", "C1 2012'班"} << false
                                              << QStringList{kTitles, "|合计|0|||||0|0|0|0|0|0|0"};
        // 丁's full-width year "２０２３" compares above "2024" by code point, so only 2022 and 2024
        // count: 3000 due, 3000 owed.
        QTest::newRow("years up to the year by code point")
            << QStringList{"2024"} << false
            << QStringList{kTitles, "大学专科|2022|机电系|2022机电1班|R3|6225|丁|3000|0|3000|1500|0|1500|3000",
                           "|合计|1|||||3000|0|3000|1500|0|1500|3000"};
        // No one is due 1500 in 2020, so only the heading row and an all-zero footer remain.
        QTest::newRow("no resident") << QStringList{"2020"} << true
                                     << QStringList{kTitles, "|合计|0|||||0|0|0|0|0|0|0"};
    }
    void statement() {
        QFETCH(QStringList, boxes);
        QFETCH(bool, tick);
        Program p;
        Seed(p);
        gczsf->show();
        Query(boxes, tick);
        QVERIFY(Boxes().isEmpty());
        QTEST(GridRows(gczsf->DBGridEh1), "rows");
        // the widths given, each at least as wide as its whole title
        const QList<int> given{60, 60, 60, 100, 100, 100, 80, 80, 80, 80, 80, 80, 80, 80};
        QHeaderView* titles = gczsf->DBGridEh1->View()->horizontalHeader();
        for (int c = 0; c < 14; ++c) {
            const int width = gczsf->DBGridEh1->ColumnWidth(c);
            QVERIFY2(width >= given[c] && width >= titles->sectionSizeHint(c), qPrintable(QString::number(c)));
        }
        // Column 7, 累计应交住宿费, needs more than its given 80 to fit its title.
        QVERIFY(gczsf->DBGridEh1->ColumnWidth(7) > 80);
        gczsf->close();
    }

    void theWindowAndItsRefusals() {
        Program p;
        Seed(p);
        gczsf->show();
        QCOMPARE(gczsf->windowTitle(), QString("高层住宿费收费情况"));
        QCOMPARE(gczsf->maximumSize(), QSize(783, 575));
        // The fee-year box starts at the current year.
        QCOMPARE(gczsf->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(gczsf->CheckBox1->text(), QString("累计住宿费统计包含下年补上年欠费"));
        Reply();
        Click(gczsf, "ToolButton7");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        // A year with a letter and an empty year are both refused before any query runs, even with
        // the tick set.
        for (const QString& year : {QString("20a3"), QString("")}) {
            Reply();
            Query({year}, true);
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|请选择收费年份。"});
        }
        gczsf->close();
    }

    void report() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        gczsf->show();
        Query({"2013"});
        QueuePath(dir.filePath("gczsf"));
        Reply();
        Click(gczsf, "ToolButton7");
        QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
        // The report layout is title in row 0, headings in row 2, 乙 and 甲 in rows 3 and 4, and the
        // footer in row 5. Cell (5, 7) holds the 4200 cumulative due.
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("gczsf.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        QCOMPARE(sheet.Text(0, 0), QString("澜岳学院2013年高层住宿费收费情况表"));
        QCOMPARE(sheet.Text(2, 0), QString("学历层次"));
        QCOMPARE(sheet.Text(2, 13), QString("实际欠交住宿费"));
        QCOMPARE(sheet.Text(3, 6), QString("乙"));
        QCOMPARE(sheet.Text(4, 6), QString("甲"));
        QCOMPARE(sheet.Text(5, 1), QString("合计"));
        QCOMPARE(sheet.Number(5, 7), 4200.0);
        // the footer inside the frame, as every row of the table
        const QJsonObject read = xlstest::XlrdSheet(dir.filePath("gczsf.xls"));
        // Borders are read back through xlrd; the four 1s mean a thin line on each side of the
        // footer cells.
        for (int c : {0, 7, 13}) QCOMPARE(xlstest::XlrdCell(read, 5, c)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));

        // the title names the grade, the department and the year of the
        // query, whatever the boxes came to hold after it
        Query({"2013", "", "2012", "01 机电系"});
        // These edits after the query must not change the title, which is expected to show the
        // queried grade 2012, department 机电系 and year 2013.
        gczsf->ComboBox1->setEditText("2014");
        gczsf->ComboBox6->setEditText("");
        gczsf->ComboBox3->setEditText("02 外语系");
        gczsf->ComboBox5->setEditText("C1 2013英语1班");
        QueuePath(dir.filePath("titled.xls"));
        Reply();
        Click(gczsf, "ToolButton7");
        QCOMPARE(xls::ReadWorkbook(dir.filePath("titled.xls")).sheet(0).Text(0, 0),
                 QString("澜岳学院2012级机电系2013年高层住宿费收费情况表"));
        gczsf->close();
    }

    void cascades_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("major");
        QTest::addColumn<QStringList>("majors");
        QTest::addColumn<QStringList>("classes");
        const QStringList allMajors = {"P1 机电一体化", "P2 英语"};
        QTest::newRow("nothing chosen") << "" << "" << "" << allMajors
                                        << QStringList{"C1 2012机电1班", "C2 2013机电1班", "C3 2013英语1班"};
        QTest::newRow("a department lists its majors")
            << "01 机电系" << "" << "P1 机电一体化" << QStringList{"P1 机电一体化"}
            << QStringList{"C1 2012机电1班", "C2 2013机电1班"};
        QTest::newRow("a major and a grade") << "01 机电系" << "2013" << "P1 机电一体化" << QStringList{"P1 机电一体化"}
                                             << QStringList{"C2 2013机电1班"};
        // With the major empty again, classes are filtered by grade alone. C3 of department 02
        // therefore appears although 01 is chosen.
        QTest::newRow("the major emptied again: every class of the grade")
            << "01 机电系" << "2013" << "" << QStringList{"P1 机电一体化"}
            << QStringList{"C2 2013机电1班", "C3 2013英语1班"};
        // A quote in the department code lists no majors, leaves every class, and raises no
        // message box.
        QTest::newRow("a quote in the department") << "0' 机电系" << "" << "" << QStringList()
                                                   << QStringList{"C1 2012机电1班", "C2 2013机电1班", "C3 2013英语1班"};
    }

    // the department reloads the majors, the major (and the grade) the classes
    void cascades() {
        QFETCH(QString, department);
        QFETCH(QString, grade);
        QFETCH(QString, major);
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno) values ('P1', '机电一体化', '01'), "
               "('P2', '英语', '02')");
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
               "('C1', '2012机电1班', '01', 'P1', '2012'), ('C2', '2013机电1班', '01', 'P1', '2013'), "
               "('C3', '2013英语1班', '02', 'P2', '2013')");
        gczsf->show();
        // Skips empty items, so a blank first entry in a box does not count as a choice.
        auto items = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                if (!box->itemText(i).isEmpty()) texts << box->itemText(i);
            return texts;
        };
        gczsf->ComboBox3->setEditText(department);
        // Filling the box is not enough: the cascade reloads the majors only when DepartmentLeft
        // is called.
        gczsf->Conditions->Cascade()->DepartmentLeft();
        QTEST(items(gczsf->ComboBox4), "majors");
        gczsf->ComboBox6->setEditText(grade);
        gczsf->ComboBox4->setEditText(major);
        gczsf->Conditions->Cascade()->MajorLeft();
        QTEST(items(gczsf->ComboBox5), "classes");
        QVERIFY(Boxes().isEmpty());
        gczsf->close();
    }
};

VELDOR_TEST_MAIN(StatementTest)
#include "accommodation_statement_test.moc"
