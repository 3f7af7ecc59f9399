// The study-state change query: its lists, the nine conditions on the log,
// the log alone and joined with the ledger, titles and widths by position,
// and the export as a titled report workbook read back.
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "common/Session.h"
#include "platform/xls/XlsReader.h"
#include "students/Xxztbgcx1.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// The one ID ending in an upper-case X; the "ID in small letters" case types it lower-case and
// padded and still expects only its change, and theLogAlone queries it to get a single row.
const QString kX = QStringLiteral("11010119900101123X");
// The box the export must leave, in the caption|icon|text form Boxes() returns, the same shape as
// the refusal checked in aRestrictedOperatorNamesADepartment.
const QString kDone = QStringLiteral("输出EXCEL文档|information|EXCEL文档输出完成。");

// Four logged changes; 老张 has no ledger rows, 张三 has two fee years.
void Seed(Program& p) {
    // Department 01 has two majors (M1 and M3) and 02 has one, so leaving the department box with
    // 01 narrows the major list to two, as leavingTheBoxes checks.
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into profession (professionno, professionname, departno) values ('M1', '软件技术', '01'), "
           "('M2', '英语', '02'), ('M3', '网络技术', '01')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
           "('C1', '2012软件1班', '01', 'M1', '2012'), ('C3', '2012网络1班', '01', 'M3', '2012')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科'), "
           "('03', '中专')");
    // Code 2 is inserted before code 1, yet the category list is expected as 1 then 2, so the list
    // follows the code and not the order of insertion.
    p.Exec("insert into stuclass (sclassno, sclassname) values ('2', '2+3'), ('1', '普通全日制')");
    p.Exec("insert into stustate (lno, state) values ('1', '在读'), ('2', '休学'), ('3', '退学')");
    // The log carries names, not codes, of level, category, department, major and class, so a
    // box's "code name" text is matched by its name part; state is the state before the change,
    // state1 the state after it.
    const char* log =
        "insert into Rtatestudent (idnum, admissiondate, Educationname, sclassname, departname, professionname, "
        "classname, stuname, dates, state, state1, Reason) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    p.Exec(log, {kX, "2012", "大学专科", "普通全日制", "计算机系", "软件技术", "2012软件1班", "张三",
                 QDate(2013, 9, 1), "在读", "休学", "生病"});
    // A name holding % here and one holding _ next let the name condition show that both are
    // matched as plain characters, not as LIKE wildcards.
    p.Exec(log, {"310", "2013", "大学本科", "普通全日制", "外语系", "英语", "2013英语1班", "100%王",
                 QDate(2014, 3, 1), "在读", "退学", "出国"});
    p.Exec(log, {"320", "2012", "中专", "2+3", "计算机系", "网络技术", "2012网络1班", "张_明", QDate(2014, 5, 6),
                 "休学", "在读", "复学"});
    // This change has no ledger rows, so it drops out of every joined query; its reason is empty.
    p.Exec(log, {"330", "2012", "大学专科", "普通全日制", "计算机系", "软件技术", "2012软件1班", "老张",
                 QDate(2015, 1, 1), "在读", "退学", ""});
    const char* ledger =
        "insert into costdata (idnum, schoolyear, tuitionstandard, accommodationstandard, bookfeestandard, tuition, "
        "accommodation, bookfee) values (?, ?, ?, ?, ?, ?, ?, ?)";
    // Two fee years for kX make the joined mode list that change twice; 356.8 and 300.5 check that
    // decimal amounts come through as written.
    p.Exec(ledger, {kX, "2012", "4500", "1200", "356.8", "4500", "600", "0"});
    p.Exec(ledger, {kX, "2013", "4600", "1200", "0", "0", "0", "0"});
    p.Exec(ledger, {"310", "2013", "5000", "900", "300", "5000", "900", "300.5"});
    p.Exec(ledger, {"320", "2013", "3000", "800", "0", "1500", "0", "0"});
}

// Grade, level, department, major, class, category, state, ID, name: the
// boxes in the order of the window.
void SetConditions(const QStringList& texts) {
    // This order fixes what index i of a texts list stands for: index 2 is the department and
    // index 8 the name, for example.
    const QList<QWidget*> boxes = {xxztbgcx1->ComboBox1,  xxztbgcx1->ComboBox10, xxztbgcx1->ComboBox2,
                                   xxztbgcx1->ComboBox3,  xxztbgcx1->ComboBox7,  xxztbgcx1->ComboBox12,
                                   xxztbgcx1->ComboBox15, xxztbgcx1->Edit7,      xxztbgcx1->Edit6};
    for (int i = 0; i < boxes.size(); ++i) {
        // QStringList::value returns an empty string past the end, so a shorter list blanks the
        // remaining boxes and an empty list clears all nine.
        if (auto* box = qobject_cast<QComboBox*>(boxes[i])) box->setEditText(texts.value(i));
        else static_cast<QLineEdit*>(boxes[i])->setText(texts.value(i));
    }
}

// RadioButton2 picks the log joined with the ledger and RadioButton1 the log alone; ToolButton1
// then runs the query on the conditions set just before.
void Query(const QStringList& texts, bool joined = false) {
    SetConditions(texts);
    (joined ? xxztbgcx1->RadioButton2 : xxztbgcx1->RadioButton1)->setChecked(true);
    Click(xxztbgcx1, "ToolButton1");
}

// The names of the listed changes, in the grid's order.
QStringList Names() {
    QStringList names;
    const db::DataSet* ds = xxztbgcx1->ADOQuery1;
    // Reads the data set record by record rather than the grid, so the order is the query's own.
    for (int r = 0; r < ds->RecordCount(); ++r) names << ds->Value(r, ds->FieldIndex("stuname")).toString();
    return names;
}

// The log-alone mode's order is not checked, so its names are compared sorted; the joined mode's
// order is compared as it comes.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

QList<int> Widths() {
    QList<int> widths;
    // Takes grid column c to show data-set field c, so each width belongs to the field at the same
    // position.
    for (int c = 0; c < xxztbgcx1->ADOQuery1->FieldCount(); ++c) widths << xxztbgcx1->DBGridEh1->ColumnWidth(c);
    return widths;
}

}  // namespace

class StateChangesTest : public QObject {
    Q_OBJECT
private slots:
    void showingAndShowingAgain() {
        Program p;
        Seed(p);
        xxztbgcx1->show();
        QCOMPARE(xxztbgcx1->windowTitle(), QString("学生学习状态变更查询"));
        // The grades run from 2008 through 2099 inclusive, which gives 2099 − 2008 + 1 = 92 items.
        QCOMPARE(xxztbgcx1->ComboBox1->count(), 92);
        QCOMPARE(xxztbgcx1->ComboBox1->itemText(0), QString("2008"));
        QCOMPARE(xxztbgcx1->ComboBox1->itemText(91), QString("2099"));
        QCOMPARE(Items(xxztbgcx1->ComboBox2), (QStringList{"01 计算机系", "02 外语系"}));
        // The majors are not in code order: M3, of department 01, comes before M2 of 02.
        QCOMPARE(Items(xxztbgcx1->ComboBox3), (QStringList{"M1 软件技术", "M3 网络技术", "M2 英语"}));
        QCOMPARE(Items(xxztbgcx1->ComboBox7), (QStringList{"C1 2012软件1班", "C3 2012网络1班"}));
        QCOMPARE(Items(xxztbgcx1->ComboBox10), (QStringList{"01 大学本科", "02 大学专科", "03 中专"}));
        QCOMPARE(Items(xxztbgcx1->ComboBox12), (QStringList{"1 普通全日制", "2 2+3"}));
        QCOMPARE(Items(xxztbgcx1->ComboBox15), (QStringList{"1 在读", "2 休学", "3 退学"}));
        QVERIFY(xxztbgcx1->RadioButton1->isChecked());
        // No box has a current item when the window first shows.
        for (QComboBox* box : xxztbgcx1->findChildren<QComboBox*>()) QCOMPARE(box->currentIndex(), -1);

        // Grade 2012 and department 01, joined: kX's change twice (two fee years) plus one ledger
        // row of ID 320 gives 3; ID 330, also 2012 and 01, has no ledger rows.
        Query({"2012", "", "01 计算机系"}, true);
        QCOMPARE(xxztbgcx1->ADOQuery1->RecordCount(), 3);
        // Closing and reopening closes the query and returns to the log-alone mode, but the typed
        // conditions stay.
        xxztbgcx1->close();
        xxztbgcx1->show();
        QVERIFY(!xxztbgcx1->ADOQuery1->Active());
        QVERIFY(xxztbgcx1->RadioButton1->isChecked());
        QCOMPARE(xxztbgcx1->ComboBox1->currentText(), QString("2012"));
        QCOMPARE(xxztbgcx1->ComboBox2->currentText(), QString("01 计算机系"));
        xxztbgcx1->close();
    }

    // Each row gives the box texts in SetConditions order and the expected names sorted; the seed
    // has four changes, so the full list means no condition took effect.
    void conditions_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("names");
        const QStringList all = {"100%王", "张_明", "张三", "老张"};
        QTest::newRow("none: the whole log") << QStringList() << all;
        QTest::newRow("grade with blanks") << QStringList{" 2012 "} << QStringList{"张_明", "张三", "老张"};
        QTest::newRow("department") << QStringList{"", "", "01 计算机系"} << QStringList{"张_明", "张三", "老张"};
        // A department typed by its name alone still filters, while a major or a class typed
        // without a code (the next rows) applies no condition at all.
        QTest::newRow("department typed without a code") << QStringList{"", "", "外语系"} << QStringList{"100%王"};
        QTest::newRow("major by its name") << QStringList{"", "", "", "M1 软件技术"} << QStringList{"张三", "老张"};
        QTest::newRow("major without a code: none") << QStringList{"", "", "", "软件技术"} << all;
        QTest::newRow("class by its name") << QStringList{"", "", "", "", "C3 2012网络1班"} << QStringList{"张_明"};
        QTest::newRow("class without a code: none") << QStringList{"", "", "", "", "2012网络1班"} << all;
        // The name condition matches anywhere in the name: three of the four names contain 张, one
        // of them not at its start.
        QTest::newRow("a character of the name") << QStringList{"", "", "", "", "", "", "", "", "张"}
                                                 << QStringList{"张_明", "张三", "老张"};
        QTest::newRow("percent is a character") << QStringList{"", "", "", "", "", "", "", "", "%"}
                                                << QStringList{"100%王"};
        QTest::newRow("underscore is a character") << QStringList{"", "", "", "", "", "", "", "", "_"}
                                                   << QStringList{"张_明"};
        // A quote yields no rows and, as conditions checks, no message box.
        QTest::newRow("a quote") << QStringList{"", "", "", "", "", "", "", "", "'"} << QStringList();
        QTest::newRow("ID in small letters") << QStringList{"", "", "", "", "", "", "", " 11010119900101123x "}
                                             << QStringList{"张三"};
        QTest::newRow("level") << QStringList{"", "03 中专"} << QStringList{"张_明"};
        QTest::newRow("category") << QStringList{"", "", "", "", "", "2 2+3"} << QStringList{"张_明"};
        // The state condition looks at the state after the change, which picks the two changes to
        // 退学.
        QTest::newRow("state after") << QStringList{"", "", "", "", "", "", "3 退学"}
                                     << QStringList{"100%王", "老张"};
        // Both conditions must hold: of the two 退学 changes only the one of grade 2012 is left.
        QTest::newRow("grade and state") << QStringList{"2012", "", "", "", "", "", "3 退学"} << QStringList{"老张"};
    }
    void conditions() {
        QFETCH(QStringList, boxes);
        Program p;
        Seed(p);
        xxztbgcx1->show();
        Query(boxes);
        QTEST(Sorted(Names()), "names");
        // No condition here raises a message box, not even the quote.
        QVERIFY(Boxes().isEmpty());
        xxztbgcx1->close();
    }

    // The log alone: twelve columns titled by position, 140 or 80 wide.
    void theLogAlone() {
        Program p;
        Seed(p);
        xxztbgcx1->show();
        Query({"", "", "", "", "", "", "", kX});
        // GridRows gives the captions, then each row joined by |; the change date is shown as
        // yyyy-MM-dd.
        QCOMPARE(GridRows(xxztbgcx1->DBGridEh1),
                 (QStringList{"级次|学历层次|学生类别|部系名称|专业名称|班级名称|原学习状态|现学习状态|变更日期|身份证号|"
                              "姓名|变更原因",
                              "2012|大学专科|普通全日制|计算机系|软件技术|2012软件1班|在读|休学|2013-09-01|" + kX +
                                  "|张三|生病"}));
        // Department, major, class, ID and reason are 140 wide; every other log column is 80.
        QCOMPARE(Widths(), (QList<int>{80, 80, 80, 140, 140, 140, 80, 80, 80, 140, 80, 140}));
        QCOMPARE(xxztbgcx1->DBGridEh1->FooterRowCount(), 0);
        xxztbgcx1->close();
    }

    // Joined with the ledger: a change once per fee-year row, ordered by
    // ID number; a change of a student without ledger rows is not listed.
    void joinedWithTheLedger() {
        Program p;
        Seed(p);
        xxztbgcx1->show();
        Query({}, true);
        // The rows are ordered by ID as text, so kX (starting 1101) comes before 310 and 320; the
        // order of kX's two fee years is not fixed, hence the contains check below.
        QCOMPARE(Names().mid(0, 2), (QStringList{"张三", "张三"}));
        QCOMPARE(Names().mid(2), (QStringList{"100%王", "张_明"}));
        const QStringList rows = GridRows(xxztbgcx1->DBGridEh1);
        QCOMPARE(rows[0], QString("级次|学历层次|学生类别|部系名称|专业名称|班级名称|原学习状态|现学习状态|变更日期|"
                                  "身份证号|姓名|收费年份|应交学费|应交住宿费|应交教材费|已交学费|已交住宿费|已交教材费"));
        QVERIFY(rows.contains("2012|大学专科|普通全日制|计算机系|软件技术|2012软件1班|在读|休学|2013-09-01|" + kX +
                              "|张三|2012|4500|1200|356.8|4500|600|0"));
        // rows[0] holds the captions, so rows[3] is the third data row, the change of ID 310.
        QCOMPARE(rows[3], QString("2013|大学本科|普通全日制|外语系|英语|2013英语1班|在读|退学|2014-03-01|310|100%王|"
                                  "2013|5000|900|300|5000|900|300.5"));
        // The six ledger columns after the twelve of the log are all 80 wide.
        QCOMPARE(Widths(), (QList<int>{80, 80, 80, 140, 140, 140, 80, 80, 80, 140, 80, 140, 80, 80, 80, 80, 80, 80}));

        // the level the log now carries filters in both modes
        Query({"", "02 大学专科"}, true);
        QCOMPARE(Names(), (QStringList{"张三", "张三"}));
        Query({"", "02 大学专科"});
        QCOMPARE(Sorted(Names()), (QStringList{"张三", "老张"}));
        // Joined, only changes with ledger rows show, so the 张 search keeps kX's two rows and the
        // one row of ID 320.
        Query({"", "", "", "", "", "", "", "", "张"}, true);
        QCOMPARE(Names(), (QStringList{"张三", "张三", "张_明"}));
        xxztbgcx1->close();
    }

    void aRestrictedOperatorNamesADepartment() {
        Program p;
        Seed(p);
        xxztbgcx1->show();
        // This unrestricted query leaves the 2013 change listed; the refused queries below must
        // leave that result as it is.
        Query({"2013"});
        Session::Current().RightsLevel = "4";
        for (bool joined : {false, true}) {
            Reply();
            Query({"2012", "", "01 "}, joined);  // a code without a name
            // Both modes refuse with the message, and the grid still shows the earlier result.
            QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
            QCOMPARE(Names(), QStringList{"100%王"});
        }
        // With the department named, the restricted operator's query runs.
        Query({"", "", "01 计算机系"});
        QCOMPARE(Sorted(Names()), (QStringList{"张_明", "张三", "老张"}));
        xxztbgcx1->close();
    }

    void exportTitles_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("title");
        // The title holds the grade text untrimmed, hence the blanks around 2012, followed by the
        // names of department, major and class without their codes.
        QTest::newRow("grade, department, major and class")
            << QStringList{" 2012 ", "", "01 计算机系", "M1 软件技术", "C1 2012软件1班"}
            << "澜岳学院 2012 级计算机系软件技术2012软件1班学习状态变更明细表";
        QTest::newRow("grade alone") << QStringList{"2012"} << "澜岳学院2012级学习状态变更明细表";
        QTest::newRow("nothing chosen") << QStringList() << "澜岳学院学习状态变更明细表";
    }
    // The grid as a titled report workbook: the title over the columns,
    // the captions, every row; read back from the file.
    void exportTitles() {
        QFETCH(QStringList, boxes);
        Program p;
        Seed(p);
        QTemporaryDir dir;
        xxztbgcx1->show();
        // The query is joined, so the sheet carries the ledger columns up to 已交教材费 in column 17.
        Query(boxes, true);
        const int rows = xxztbgcx1->ADOQuery1->RecordCount();
        QVERIFY(rows > 0);
        // The save dialog is answered with a path without an extension, and the file is read back
        // as changes.xls.
        QueuePath(dir.filePath("changes"));
        Reply();
        Click(xxztbgcx1, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{kDone});
        const QList<ui::RecordedDialog> dialogs = Dialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].caption, QString("保存为"));
        QCOMPARE(dialogs[0].filter, QString("*.xls (*.xls)"));
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("changes.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        QTEST(sheet.Text(0, 0), "title");
        // Sheet row 0 holds the title and row 2 the captions; the data starts at row 3.
        QCOMPARE(sheet.Text(2, 0), QString("级次"));
        QCOMPARE(sheet.Text(2, 11), QString("收费年份"));
        QCOMPARE(sheet.Text(2, 17), QString("已交教材费"));
        // The name column, 10, is filled on the last data row and empty right after it, so exactly
        // rows data rows were written.
        QCOMPARE(sheet.Text(3 + rows - 1, 10).isEmpty(), false);
        QCOMPARE(sheet.Text(3 + rows, 10), QString());
        QStringList names;
        for (int r = 0; r < rows; ++r) names << sheet.Text(3 + r, 10);
        QCOMPARE(names, Names());
        // An amount is written as a number cell, not as text.
        QCOMPARE(sheet.Kind(3, 12), xls::CellKind::Number);
        xxztbgcx1->close();
    }

    void exportCancelled() {
        Program p;
        Seed(p);
        xxztbgcx1->show();
        Query({});
        // An empty path from the save dialog raises the error box instead of writing a file.
        QueuePath("");
        Reply();
        Click(xxztbgcx1, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        xxztbgcx1->close();
    }

    // Leaving the department and the major box as the operator does.
    void leavingTheBoxes() {
        Program p;
        Seed(p);
        // The window is shown active, so Tab moves the focus out of a box and that box's leave
        // handling runs.
        QVERIFY(ShowActive(xxztbgcx1));
        xxztbgcx1->ComboBox1->setEditText("2012");
        xxztbgcx1->ComboBox2->setFocus();
        xxztbgcx1->ComboBox2->setEditText("01 计算机系");
        QVERIFY(Press(xxztbgcx1->ComboBox2, Qt::Key_Tab));
        // Leaving the department box with 01 keeps only department 01's majors.
        QCOMPARE(Items(xxztbgcx1->ComboBox3), (QStringList{"M1 软件技术", "M3 网络技术"}));
        xxztbgcx1->ComboBox3->setEditText("M3 网络技术");
        QVERIFY(Press(xxztbgcx1->ComboBox3, Qt::Key_Tab));
        // Leaving the major box with M3 keeps only its class.
        QCOMPARE(Items(xxztbgcx1->ComboBox7), QStringList{"C3 2012网络1班"});
        QVERIFY(Boxes().isEmpty());
        xxztbgcx1->close();
    }
};

VELDOR_TEST_MAIN(StateChangesTest)
#include "statechanges_test.moc"
