// The grants window: its frame and pages, the conditions of both pages'
// queries, the rights rule, the export group, the query page's columns and
// footer, and the deduction of the arrears from one kind of aid.
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "aid/AwardDeduction.h"
#include "aid/Zxj.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "xls/ExternalTools.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Expected message boxes as the test support's Boxes() records them, as title, icon and text
// joined by '|'. This one is what a rights level of "6" gets when no department is chosen, and
// also what leaving the department box empty gets below full rights.
const QString kNoDepartment = QStringLiteral("提示信息|information|部系不能为空。");
// What every year check refuses with. Both pages' queries show it, and so does "刷新", when a year
// box does not hold four digits.
const QString kBadYear = QStringLiteral("提示信息|information|奖助学金年份不正确。");

// The code tables that the boxes list and the cascade narrows. C1 is a 2023 class and C3 a 2024
// class, both under major M1. That lets a grade of 2024 narrow M1's classes to C3 alone.
void SeedCodes(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into profession (professionno, professionname, departno) values ('M1', '软件技术', '01'), "
           "('M2', '英语', '02')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
           "('C1', '2023软件1班', '01', 'M1', '2023'), ('C2', '2024英语1班', '02', 'M2', '2024'), "
           "('C3', '2024软件1班', '01', 'M1', '2024')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into stuclass (sclassno, sclassname) values ('1', '普通全日制'), ('2', '三二分段')");
}

// One student as the aid rows and the ledger copy him.
struct Student {
    // The fields are in the order that AddAid and AddLedger bind them: ID, name, student number,
    // grade, level, category, department code and name, major, class and examinee number.
    QString id, name, stuno, grade, level, category, dept, deptName, major, klass, examinee;
};
// The four students are chosen to cover the conditions. kA and kC share department 01 and level
// 大学专科, and kB and kD share 02, 大学本科 and 三二分段.
const Student kA = {"110101200001011234", "张三", "S1", "2023", "大学专科", "普通全日制", "01", "计算机系", "M1", "C1", "T1"};
const Student kB = {"220", "李四", "S2", "2024", "大学本科", "三二分段", "02", "外语系", "M2", "C2", "T2"};
// The '_' and '%' in this name are LIKE wildcards. The "% in a name" and "_ in a name" rows expect
// a match on this name alone, so both characters must be matched as plain text.
const Student kC = {"330", "王_五%", "S3", "2023", "大学专科", "普通全日制", "01", "计算机系", "M1", "C1", "T3"};
// The quote in this name checks that a typed name reaches the query as a bound value. A lower-case
// "o'neil" still finds it.
const Student kD = {"440", "O'Neil", "S4", "2024", "大学本科", "三二分段", "02", "外语系", "M2", "C2", "T4"};

// An aid row of the student, year and term, with amounts, arrears and marks
// by column name (the names are this test's own).
void AddAid(Program& p, const Student& s, const QString& year, const QString& term,
            const QVariantMap& values = {}) {
    // These fourteen columns are written for every row. Callers add further columns through
    // values, such as amounts, arrears and the marks qfmark and dcmark1..4.
    QStringList columns = {"idnum", "stuname", "stuno", "admissiondate", "Educationname", "sclassname", "departno",
                           "departname", "professionno", "classno", "stutestno", "bankno", "schoolyear", "term"};
    QVariantList binds = {s.id,    s.name,     s.stuno,    s.grade,   s.level,        s.category, s.dept,
                          s.deptName, s.major, s.klass, s.examinee, "6222" + s.stuno, year,       term};
    QStringList marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        // Strings are read as money, so "1500.5" is stored to the fen, with no floating-point step
        // in between. Other values, such as the marks 0 and 1, are bound as they are.
        binds << (it.value().typeId() == QMetaType::QString ? db::Money::FromText(it.value().toString()).ToBind()
                                                            : it.value());
    }
    // There is one placeholder per column, so the extra values add both their column and their
    // "?".
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    p.Exec("insert into AwardHelp (" + columns.join(", ") + ") values (" + marks.join(", ") + ")", binds);
}

// Adds one ledger row of a fee year, with the student's columns only. The fee columns stay at
// their defaults until a test sets them with an update. The data-entry page lists one candidate
// per such row.
void AddLedger(Program& p, const Student& s, const QString& year) {
    p.Exec("insert into costdata (idnum, stuname, stuno, admissiondate, Educationname, sclassname, departno, "
           "departname, professionno, classno, stutestno, schoolyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {s.id, s.name, s.stuno, s.grade, s.level, s.category, s.dept, s.deptName, s.major, s.klass, s.examinee,
            year});
}

// The four students' aid rows of the condition table.
void SeedAid(Program& p) {
    // With the query page's options: 欠费 (qfmark 1) selects kA and kC, 清费 selects kB and kD, and
    // kind 0 (GAward > 0) selects kA and kC. Only kA has dcmark1 set, so kind 0 with "已输出" finds
    // kA alone, and with "未输出" finds kC.
    SeedCodes(p);
    AddAid(p, kA, "2023", "第一学期", {{"GAward", "1000"}, {"qtuition", "500"}, {"qfmark", 1}, {"dcmark1", 1}});
    AddAid(p, kB, "2024", "第二学期", {{"GLAward", "500"}});
    AddAid(p, kC, "2025", "第一学期", {{"GAward", "200"}, {"qbookfee", "80"}, {"qfmark", 1}});
    AddAid(p, kD, "2024", "第一学期");
}

// The order here is the index order SetBoxes fills. Entries 10 and 11 are the first and last aid
// year and entry 12 is the term.
QList<QWidget*> FilterBoxes() {
    return {zxj->ComboBox1, zxj->ComboBox7, zxj->ComboBox2, zxj->ComboBox3, zxj->ComboBox4,
            zxj->ComboBox8, zxj->Edit1,     zxj->Edit2,     zxj->Edit3,     zxj->Edit4,
            zxj->ComboBox5, zxj->ComboBox6, zxj->ComboBox9};
}

// Fills the boxes in the order grade, level, department, major, class,
// category, name, ID, examinee number, student number, first and last aid
// year, term; a box not given is emptied.
void SetBoxes(const QStringList& texts) {
    const QList<QWidget*> boxes = FilterBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        // texts.value(i) gives an empty string past the list's end, so SetBoxes({}) empties every
        // box. A box that is not a combo box is taken to be a line edit.
        if (auto* box = qobject_cast<QComboBox*>(boxes[i])) box->setEditText(texts.value(i));
        else static_cast<QLineEdit*>(boxes[i])->setText(texts.value(i));
    }
}

// Index 1 is the query page and index 0 the data-entry page, which is also where the window opens
// after closing.
void ToQueryPage() { zxj->PageControl1->setCurrentIndex(1); }

// The query page's options: kind -1 "全部" or 0..6; query option 0 全部,
// 1 清费, 2 欠费; output option 0 全部, 1 已输出, 2 未输出.
void Options(int kind, int query = 0, int output = 0) {
    // QVERIFY2 inside the lambda returns only from the lambda, so a failed check records the
    // failure and skips that one click.
    auto press = [](const QString& name) {
        auto* b = zxj->findChild<QRadioButton*>(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(name));
        b->click();
    };
    // Kind -1 maps to RadioButton1 (全部). Kind k maps to RadioButton(k+2), so kind 0 presses
    // RadioButton2 and kind 6 presses RadioButton8.
    press(kind < 0 ? QString("RadioButton1") : QString("RadioButton%1").arg(kind + 2));
    // Query options are RadioButton9 to 11 and output options are RadioButton12 to 14. The query
    // option goes through Click without the visibility check.
    Click(zxj, QString("RadioButton%1").arg(9 + query));
    press(QString("RadioButton%1").arg(12 + output));
}

// What a data set holds as "name year" per row, sorted.
QStringList Rows(const db::DataSet* ds, const QString& nameField, const QString& yearField) {
    // Each row is turned into "name year" and the list is sorted, so the expected lists do not
    // depend on the order the query returns rows in.
    QStringList rows;
    for (int r = 0; r < ds->RecordCount(); ++r)
        rows << ds->Value(r, ds->FieldIndex(nameField)).toString() + " " +
                    ds->Value(r, ds->FieldIndex(yearField)).toString();
    rows.sort();
    return rows;
}

// The deductions the query page shows per row, "name term: 扣学费 扣住宿费
// 扣教材费 扣军训费", sorted.
QStringList Deductions() {
    // Reads the four deduction columns of the query page's data set. Each is formatted to two
    // decimals, so "300" shows as "300.00" and the fen cases can be told apart.
    QStringList rows;
    const db::DataSet* ds = zxj->ADOQuery10;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList d;
        for (const char* f : {"扣学费", "扣住宿费", "扣教材费", "扣军训费"})
            d << db::Money::FromVariant(ds->Value(r, ds->FieldIndex(QString::fromUtf8(f)))).ToFixed();
        rows << ds->Value(r, ds->FieldIndex("姓名")).toString() + " " +
                    ds->Value(r, ds->FieldIndex("享受年份")).toString() + ": " + d.join(' ');
    }
    rows.sort();
    return rows;
}

// The box's top edge in the group box's coordinates, used to check where each line of boxes sits.
int TopIn(QWidget* box, QWidget* group) { return box->mapTo(group, QPoint(0, 0)).y(); }

// Both layouts are activated and the event queue is run before positions are measured. Otherwise a
// page just switched to could still report its old geometry.
void Settle() {
    zxj->layout()->activate();
    zxj->GroupBox1->layout()->activate();
    QCoreApplication::processEvents();
}


// A bank list's rows as our reader reads them: "t:" text or "n:" number
// cells joined by "|", sorted.
QStringList BankRowsSorted(const QString& path) {
    // Only the first sheet is read.
    const xls::Workbook book = xls::ReadWorkbook(path);
    const xls::Sheet& sheet = book.sheet(0);
    QStringList rows;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.ColumnCount(); ++c) {
            // Empty cells are skipped. A row without a card therefore has one cell fewer, which is
            // the form kNoCard expects.
            if (sheet.Kind(r, c) == xls::CellKind::Empty) continue;
            // The "n:" or "t:" prefix tells a card number stored as text, which keeps its leading
            // zeros, from a numeric amount.
            cells << (sheet.Kind(r, c) == xls::CellKind::Number ? "n:" : "t:") + xls::CellText(sheet, r, c);
        }
        rows << cells.join('|');
    }
    rows.sort();
    return rows;
}

// As xlrd reads the list: its size, the kinds of the first row's cells and
// every cell's font, size, style and number format, once.
QStringList XlrdCells(const QString& path) {
    const QJsonObject sheet = xlstest::XlrdSheet(path);
    QStringList lines = {QString("%1 rows %2 columns").arg(sheet["nrows"].toInt()).arg(sheet["ncols"].toInt())};
    QStringList kinds, looks;
    for (int r = 0; r < sheet["nrows"].toInt(); ++r)
        for (int c = 0; c < sheet["ncols"].toInt(); ++c) {
            const QJsonObject cell = xlstest::XlrdCell(sheet, r, c);
            // In xlrd, cell type 1 is text and 2 is a number. Only the first row's kinds are
            // recorded.
            if (r == 0) kinds << (cell["type"].toInt() == 1 ? "text" : cell["type"].toInt() == 2 ? "number" : "?");
            const QString look = QString("%1 %2 %3 %4")
                                     .arg(cell["font"].toString())
                                     .arg(cell["size"].toDouble())
                                     .arg(cell["bold"].toBool() ? "bold" : "regular", cell["format"].toString());
            // Each distinct look is kept once, so a list written in one font and format gives a
            // single look line.
            if (!looks.contains(look)) looks << look;
        }
    return lines << kinds.join('|') << looks;
}

}  // namespace

class ZxjTest : public QObject {
    Q_OBJECT
private slots:
    // The test support's Init runs once before all the slots; each slot builds its own Program.
    void initTestCase() { Init(); }

    // the frame: size, lists, what each page shows and where its lines of
    // boxes sit
    void showingAndPages() {
        Program p;
        SeedCodes(p);
        // Opens the window through the main window's N47Click slot. RunModal hands the widget that
        // opened to the second lambda, which closes it so that the comparison below can run.
        QWidget* opened = RunModal([] { QMetaObject::invokeMethod(ui::MainWindow(), "N47Click"); },
                                   [](QWidget* w) { w->close(); });
        QCOMPARE(opened, static_cast<QWidget*>(zxj));
        zxj->show();
        QCOMPARE(zxj->windowTitle(), QString("学生奖助学金管理"));
        QCOMPARE(zxj->size(), QSize(1131, 773));
        const QString year = QString::number(QDate::currentDate().year());
        // Both year boxes start at the current year.
        QCOMPARE(zxj->ComboBox5->currentText(), year);
        QCOMPARE(zxj->ComboBox6->currentText(), year);
        // The year list has 92 entries. The term box has 3 entries and starts blank, so no term is
        // a condition until one is chosen.
        QCOMPARE(zxj->ComboBox5->count(), 92);
        QCOMPARE(zxj->ComboBox9->count(), 3);
        QCOMPARE(zxj->ComboBox9->currentText(), QString());
        QCOMPARE(zxj->ComboBox2->itemText(1), QString("02 外语系"));
        QCOMPARE(zxj->ComboBox8->itemText(0), QString("1 普通全日制"));
        // 保存 (ToolButton4) is shown but disabled until editing starts. 输出 and 刷新 (ToolButton2 and
        // 5) and the kind options belong to the query page only.
        QVERIFY(zxj->ToolButton4->isVisible() && !zxj->ToolButton4->isEnabled() && zxj->ToolButton3->isVisible());
        QVERIFY(!zxj->ToolButton2->isVisible() && !zxj->ToolButton5->isVisible());
        QVERIFY(!zxj->RadioButton1->isVisible() && !zxj->GroupBox5->isVisible() && !zxj->GroupBox6->isVisible());
        // The amount boxes and the add, delete and edit buttons stay disabled until a query has
        // filled the lists.
        for (QWidget* w : zxj->AmountFields()) QVERIFY(!w->isEnabled());
        for (QWidget* w : QList<QWidget*>{zxj->SpeedButton1, zxj->SpeedButton2, zxj->SpeedButton3, zxj->Button1,
                                          zxj->CheckBox1, zxj->RadioButton15})
            QVERIFY(!w->isEnabled());
        // The deduction-export controls start disabled, with the ID column and the first item
        // (RadioButton15) preselected.
        QVERIFY(zxj->CheckBox1->isChecked() && zxj->RadioButton15->isChecked());
        Settle();
        // On the data-entry page the three lines of boxes sit at 23, 68 and 114 within GroupBox1.
        QCOMPARE(TopIn(zxj->ComboBox1, zxj->GroupBox1), 23);
        QCOMPARE(TopIn(zxj->ComboBox8, zxj->GroupBox1), 68);
        QCOMPARE(TopIn(zxj->ComboBox5, zxj->GroupBox1), 114);

        ToQueryPage();
        Settle();
        // The query page swaps the buttons and starts at kind 全部, query option 全部 and output
        // option 全部.
        QVERIFY(zxj->ToolButton2->isVisible() && zxj->ToolButton5->isVisible() && !zxj->ToolButton4->isVisible());
        QVERIFY(zxj->RadioButton1->isChecked() && zxj->RadioButton9->isChecked() && zxj->RadioButton12->isChecked());
        QVERIFY(zxj->RadioButton8->isVisible() && zxj->GroupBox6->isVisible());
        // as high as the group's title lets them, 31 and 32 apart
        QVERIFY(TopIn(zxj->ComboBox1, zxj->GroupBox1) <= 23);
        QCOMPARE(TopIn(zxj->Edit1, zxj->GroupBox1) - TopIn(zxj->ComboBox1, zxj->GroupBox1), 31);
        QCOMPARE(TopIn(zxj->ComboBox9, zxj->GroupBox1) - TopIn(zxj->Edit1, zxj->GroupBox1), 32);
        zxj->PageControl1->setCurrentIndex(0);
        Settle();
        // After the query page has been shown, the data-entry page's year line sits at 117 rather
        // than the 114 it had at first.
        QCOMPARE(TopIn(zxj->ComboBox5, zxj->GroupBox1), 117);
        QVERIFY(!zxj->RadioButton1->isVisible());

        // the cascade: a department lists its majors; the grade narrows the
        // classes of a major by the class's grade
        zxj->ComboBox2->setEditText("01 计算机系");
        // Called directly, in place of focus leaving the department box. Department 01 has a
        // single major, M1.
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(zxj->ComboBox3->count(), 1);
        zxj->ComboBox1->setEditText("2024");
        zxj->ComboBox3->setEditText("M1 软件技术");
        // With grade 2024 and major M1, only C3 is listed, because C1 of the same major is a 2023
        // class.
        zxj->Conditions->Cascade()->MajorLeft();
        QCOMPARE(zxj->ComboBox4->count(), 1);
        QCOMPARE(zxj->ComboBox4->itemText(0), QString("C3 2024软件1班"));
        zxj->ComboBox3->setEditText(QString());
        // With no major and full rights, the class list is not narrowed by major. All three seeded
        // classes are listed, whatever the grade says.
        zxj->Conditions->Cascade()->MajorLeft();  // full rights, no major: every class
        QCOMPARE(zxj->ComboBox4->count(), 3);
        zxj->ComboBox2->setEditText(QString());
        // With no department, both majors are listed again.
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(zxj->ComboBox3->count(), 2);
        zxj->close();
        // Closing the window returns it to the data-entry page, which the next slot relies on.
        QCOMPARE(zxj->PageControl1->currentIndex(), 0);
    }

    void conditions_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<int>>("options");  // kind, query option, output option
        QTest::addColumn<QStringList>("found");
        // No kind, query option 全部 and output option 全部, so only the boxes decide the rows.
        const QList<int> all = {-1, 0, 0};
        // Builds a full 13-entry box list with only the years and the term set.
        auto years = [](const QString& from, const QString& to, const QString& term = {}) {
            QStringList b(13);
            b[10] = from;
            b[11] = to;
            b[12] = term;
            return b;
        };
        // The order is the sorted order Rows gives; "O'Neil" sorts before the Chinese names.
        const QStringList everyone = {"O'Neil 2024", "张三 2023", "李四 2024", "王_五% 2025"};
        QTest::newRow("none") << QStringList() << all << everyone;
        // The spaces around the grade are trimmed before it is compared.
        QTest::newRow("grade") << QStringList{" 2023 "} << all << QStringList{"张三 2023", "王_五% 2025"};
        // A level box holds "code name". The condition is built from the name, since both 大学本科
        // students are found.
        QTest::newRow("level") << QStringList{"", "01 大学本科"} << all << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("department") << QStringList{"", "", "01 计算机系"} << all
                                    << QStringList{"张三 2023", "王_五% 2025"};
        // A department entry without the blank between code and name sets no condition, so every
        // row is found.
        QTest::newRow("department without a blank: no condition") << QStringList{"", "", "01"} << all << everyone;
        QTest::newRow("major") << QStringList{"", "", "", "M2 英语"} << all << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("class") << QStringList{"", "", "", "", "C1 2023软件1班"} << all
                               << QStringList{"张三 2023", "王_五% 2025"};
        QTest::newRow("category alone") << QStringList{"", "", "", "", "", "2 三二分段"} << all
                                        << QStringList{"O'Neil 2024", "李四 2024"};
        // A category typed as its name alone matches the same rows as "2 三二分段".
        QTest::newRow("category typed") << QStringList{"", "", "", "", "", "三二分段"} << all
                                        << QStringList{"O'Neil 2024", "李四 2024"};
        // Names match on any part of the stored name.
        QTest::newRow("name, part of it") << QStringList{"", "", "", "", "", "", "三"} << all
                                          << QStringList{"张三 2023"};
        // The name match ignores case: "o'neil" finds "O'Neil".
        QTest::newRow("name with a quote") << QStringList{"", "", "", "", "", "", "o'neil"} << all
                                           << QStringList{"O'Neil 2024"};
        QTest::newRow("% in a name") << QStringList{"", "", "", "", "", "", "%"} << all << QStringList{"王_五% 2025"};
        QTest::newRow("_ in a name") << QStringList{"", "", "", "", "", "", "_"} << all << QStringList{"王_五% 2025"};
        QTest::newRow("ID") << QStringList{"", "", "", "", "", "", "", "220"} << all << QStringList{"李四 2024"};
        // A 40-character ID matches nothing, and it raises no error.
        QTest::newRow("ID too long") << QStringList{"", "", "", "", "", "", "", QString(40, '1')} << all
                                     << QStringList();
        QTest::newRow("examinee number") << QStringList{"", "", "", "", "", "", "", "", "T4"} << all
                                         << QStringList{"O'Neil 2024"};
        QTest::newRow("student number") << QStringList{"", "", "", "", "", "", "", "", "", "S1"} << all
                                        << QStringList{"张三 2023"};
        QTest::newRow("years equal") << years("2024", "2024") << all << QStringList{"O'Neil 2024", "李四 2024"};
        // Spaces around the years are trimmed. 2023 to 2024 takes both ends, which leaves out kC's
        // 2025.
        QTest::newRow("years, a range") << years(" 2023", "2024 ") << all
                                        << QStringList{"O'Neil 2024", "张三 2023", "李四 2024"};
        // Either year may be left empty, leaving that end of the range open.
        QTest::newRow("first year only") << years("2024", "") << all
                                         << QStringList{"O'Neil 2024", "李四 2024", "王_五% 2025"};
        QTest::newRow("last year only") << years("", "2023") << all << QStringList{"张三 2023"};
        // A first year after the last selects nothing, with no message.
        QTest::newRow("second before the first") << years("2025", "2023") << all << QStringList();
        // 清费 takes the rows without the arrears flag, and 欠费 takes those with it.
        QTest::newRow("清费") << QStringList() << QList<int>{-1, 1, 0} << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("欠费") << QStringList() << QList<int>{-1, 2, 0} << QStringList{"张三 2023", "王_五% 2025"};
        // Kind 1 selects rows with GLAward above 0, which is kB alone.
        QTest::newRow("one kind") << QStringList() << QList<int>{1, 0, 0} << QStringList{"李四 2024"};
        // For kind 0 the output options read dcmark1. "已输出" finds kA, who has dcmark1 = 1, and
        // "未输出" finds kC.
        QTest::newRow("one kind, exported") << QStringList() << QList<int>{0, 0, 1} << QStringList{"张三 2023"};
        QTest::newRow("one kind, not exported") << QStringList() << QList<int>{0, 0, 2}
                                                << QStringList{"王_五% 2025"};
        // With all kinds there is no mark to read, so the output option does not narrow the rows.
        QTest::newRow("all kinds: output options ignored") << QStringList() << QList<int>{-1, 0, 1} << everyone;
        QTest::newRow("term") << years("", "", "第二学期") << all << QStringList{"李四 2024"};
        // A term that is not in the list, even with a quote, is matched as text and finds nothing.
        QTest::newRow("term typed freely") << years("", "", "第三学期'") << all << QStringList();
        // All thirteen boxes and all three options narrow to the one row that meets every
        // condition.
        QTest::newRow("every box") << QStringList{"2024", "01 大学本科", "02 外语系", "M2 英语", "C2 2024英语1班",
                                                  "2 三二分段", "李", "220", "T2", "S2", "2024", "2024", "第二学期"}
                                   << QList<int>{1, 1, 2} << QStringList{"李四 2024"};
    }

    // each condition alone on the query page, as the rows it selects
    void conditions() {
        QFETCH(QStringList, boxes);
        QFETCH(QList<int>, options);
        QFETCH(QStringList, found);
        Program p;
        SeedAid(p);
        zxj->show();
        ToQueryPage();
        Options(options[0], options[1], options[2]);
        SetBoxes(boxes);
        Click(zxj, "ToolButton1");
        QCOMPARE(Rows(zxj->ADOQuery10, "姓名", "享受年份"), found);
        // The query also copies the selected rows into kAwardHelp on the window's own connection,
        // so its count must equal the rows shown.
        QCOMPARE(zxj->WindowConnection()->Scalar("select count(*) from kAwardHelp").toInt(), found.size());
        zxj->close();
    }

    // a year box that is not four digits is refused before anything runs
    void badYears() {
        Program p;
        SeedAid(p);
        zxj->show();
        // Each pair is refused: a letter in the year, a two-digit last year, and a year in Chinese
        // numerals.
        for (const auto& [from, to] : QList<QPair<QString, QString>>{{"20a3", ""}, {"2023", "13"}, {"二〇二三", ""}}) {
            for (int page : {0, 1}) {
                zxj->PageControl1->setCurrentIndex(page);
                SetBoxes({"", "", "", "", "", "", "", "", "", "", from, to});
                // Reply queues the answer for the message box that the click is expected to raise.
                Reply();
                Click(zxj, "ToolButton1");
                QCOMPARE(Boxes(), QStringList{kBadYear});
                // The refusal comes before any data set is opened, on either page.
                QVERIFY(!zxj->ADOQuery1->Active() && !zxj->ADOQuery2->Active() && !zxj->ADOQuery10->Active());
            }
        }
        zxj->close();
    }

    // the data-entry page: candidates of the ledger, once per fee year; the
    // aid list by the same conditions and the term alone
    void dataEntryPage() {
        Program p;
        SeedAid(p);
        // kA has ledger rows for 2023 and 2024 and kB for 2024, so the candidate list holds 张三
        // twice, once per fee year.
        AddLedger(p, kA, "2023");
        AddLedger(p, kA, "2024");
        AddLedger(p, kB, "2024");
        // kB's seeded row is 第二学期. This 第一学期 row is the one the term condition lets into the aid
        // list.
        AddAid(p, kB, "2024", "第一学期");
        zxj->show();
        // Only the term is set here, so the aid list (ADOQuery1) takes every year's 第一学期 rows and
        // leaves out kB's 第二学期 row.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "", "", "第一学期"});
        Click(zxj, "ToolButton1");
        QCOMPARE(Rows(zxj->ADOQuery2, "姓名", "学号"), (QStringList{"张三 S1", "张三 S1", "李四 S2"}));
        QCOMPARE(Rows(zxj->ADOQuery1, "stuname", "schoolyear"),
                 (QStringList{"O'Neil 2024", "张三 2023", "李四 2024", "王_五% 2025"}));
        QCOMPARE(GridRows(zxj->DBGridEh2).first(), QString("身份证号|学号|姓名"));
        QCOMPARE(GridRows(zxj->DBGridEh1).first(), QString("身份证号|学号|姓名"));
        QVERIFY(zxj->SpeedButton1->isEnabled() && zxj->SpeedButton2->isEnabled() && zxj->SpeedButton3->isEnabled());
        // EditMode "0" means no row is being edited. Later slots show "2" after ">" adds a row and
        // "1" after "√" edits one.
        QCOMPARE(zxj->EditMode, QString("0"));

        // Years 2024 to 2024 narrow the candidates to the 2024 ledger rows and the aid list to its
        // 2024 rows.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        QCOMPARE(Rows(zxj->ADOQuery2, "姓名", "学号"), (QStringList{"张三 S1", "李四 S2"}));
        QCOMPARE(Rows(zxj->ADOQuery1, "stuname", "schoolyear"), (QStringList{"O'Neil 2024", "李四 2024"}));

        // the amounts of the row clicked, in general format
        p.Exec("update AwardHelp set GAward = 1500, GHelp = 1500.5, Other = 0.25 where stuname = 'O''Neil'");
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", "O'Neil");
        // Amounts are shown in general format without trailing zeros: 1500, 1500.5, 0.25. A zero
        // amount shows "0".
        QCOMPARE(zxj->Edit5->text(), QString("1500"));
        QCOMPARE(zxj->ComboBox10->currentText(), QString("1500.5"));
        QCOMPARE(zxj->Edit10->text(), QString("0.25"));
        QCOMPARE(zxj->Edit6->text(), QString("0"));
        // Empties every amount box, the line edits and the combo box that holds 国家助学金 alike.
        zxj->ClearAidAmountFields();
        for (QLineEdit* e : zxj->findChildren<QLineEdit*>())
            if (zxj->AmountFields().contains(e)) QCOMPARE(e->text(), QString());
        QCOMPARE(zxj->ComboBox10->currentText(), QString());

        // the aid list as entered, also a row whose ID number was corrected
        // since (stored anew), on both back ends
        p.Exec("update AwardHelp set idnum = '441' where stuname = 'O''Neil'");
        Click(zxj, "ToolButton1");
        QCOMPARE(zxj->ADOQuery1->Values("stuname"), (QVariantList{"O'Neil", "李四"}));

        // A year with no rows leaves the add and delete buttons disabled, because there is no
        // current row to act on.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2030", "2030"});
        Click(zxj, "ToolButton1");
        QVERIFY(!zxj->SpeedButton1->isEnabled() && !zxj->SpeedButton2->isEnabled());
        zxj->close();
    }

    // rights "6" need a department; "4" and "0" do not
    void rights() {
        Program p;
        SeedAid(p);
        zxj->show();
        for (int page : {0, 1}) {
            zxj->PageControl1->setCurrentIndex(page);
            SetBoxes({});
            // Session::Current() is shared by the window and the test, so the rights level takes
            // effect on the next query without reopening the window.
            Session::Current().RightsLevel = "6";
            Reply();
            Click(zxj, "ToolButton1");
            QCOMPARE(Boxes(), QStringList{kNoDepartment});
            // The refused query leaves the page's data set closed: ADOQuery2 on the data-entry
            // page and ADOQuery10 on the query page.
            QVERIFY(!(page == 0 ? zxj->ADOQuery2 : zxj->ADOQuery10)->Active());
            SetBoxes({"", "", "01 计算机系"});
            Click(zxj, "ToolButton1");
            QCOMPARE(Boxes(), QStringList());
            for (const char* level : {"4", "0"}) {
                Session::Current().RightsLevel = level;
                SetBoxes({});
                Click(zxj, "ToolButton1");
                QCOMPARE(Boxes(), QStringList());
            }
        }
        // The last query ran on the query page at level "0" with no conditions, so it found all
        // four rows.
        QCOMPARE(zxj->ADOQuery10->RecordCount(), 4);
        // the department box left empty: refused below full rights
        Session::Current().RightsLevel = "4";
        Reply();
        // The cascade checks the rights as well: leaving the department box empty at level "4"
        // raises the same message.
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(Boxes(), QStringList{kNoDepartment});
        // The rights level is global, so it is put back to full rights for the slots that follow.
        Session::Current().RightsLevel = "0";
        zxj->close();
    }

    // the export group: only after a query with "欠费" and one kind, and off
    // at once when another query option is chosen
    void exportGroup() {
        Program p;
        SeedAid(p);
        zxj->show();
        ToQueryPage();
        SetBoxes({});
        const struct {
            int kind, query;
            bool enabled;
        } cases[] = {{0, 2, true}, {-1, 2, false}, {0, 1, false}, {3, 0, false}, {6, 2, true}};
        for (const auto& c : cases) {
            Options(c.kind, c.query, 0);
            Click(zxj, "ToolButton1");
            for (QWidget* w : QList<QWidget*>{zxj->Button1, zxj->CheckBox1, zxj->RadioButton15, zxj->RadioButton18})
                QCOMPARE(w->isEnabled(), c.enabled);
        }
        // Switching from 欠费 to 清费 disables the group at once. Switching back to 欠费 leaves it
        // disabled until a new query runs.
        Click(zxj, "RadioButton10");
        QVERIFY(!zxj->Button1->isEnabled());
        Click(zxj, "RadioButton11");
        QVERIFY(!zxj->Button1->isEnabled());
        zxj->close();
    }

    // the query page's columns and footer with all kinds and with one
    void queryColumnsAndFooter() {
        Program p;
        SeedAid(p);
        zxj->show();
        ToQueryPage();
        // Department 01 selects kA and kC.
        SetBoxes({"", "", "01 计算机系"});
        Options(-1);
        Click(zxj, "ToolButton1");
        QStringList rows = GridRows(zxj->DBGridEh3);
        QCOMPARE(rows.first(), QString("学历层次|级次|部系名称|专业名称|班级名称|享受年份|身份证号|学号|银行卡号|姓名|"
                                       "国家奖学金|国家励志奖学金|国家助学金|临时生活补贴|勤工助学|社会捐助|其它|"
                                       "欠学费|欠住宿费|欠教材费|欠军训费|欠费标志"));
        // The header, the two rows and the footer make four lines.
        QCOMPARE(rows.size(), 4);
        // The footer puts "合计" under 级次 and the row count 2 under 部系名称. It sums each amount: 国家奖学金
        // 1000 + 200 = 1200, 欠学费 500 from kA and 欠教材费 80 from kC.
        QCOMPARE(rows.last(), QString("|合计|2||||||||1200|0|0|0|0|0|0|500|0|80|0|"));
        // Column 9 is 姓名 at width 100, and columns 10 (国家奖学金) and 20 (欠军训费) are 70.
        QVERIFY(HasGivenWidth(zxj->DBGridEh3, 9, 100));
        QVERIFY(HasGivenWidth(zxj->DBGridEh3, 10, 70));
        QVERIFY(HasGivenWidth(zxj->DBGridEh3, 20, 70));

        Options(0, 2);
        Click(zxj, "ToolButton1");
        rows = GridRows(zxj->DBGridEh3);
        // With one kind, only that kind's amount column is shown, followed by the arrears, the
        // four deductions and the export flag.
        QCOMPARE(rows.first(), QString("学历层次|级次|部系名称|专业名称|班级名称|享受年份|身份证号|学号|银行卡号|姓名|"
                                       "国家奖学金|欠学费|欠住宿费|欠教材费|欠军训费|扣学费|扣住宿费|扣教材费|扣军训费|"
                                       "导出标志|欠费标志"));
        QCOMPARE(rows.size(), 4);
        // kA's 1000 of aid covers the 500 of tuition owed, so 扣学费 is 500. Both flags are 1, from
        // dcmark1 and qfmark.
        QCOMPARE(rows[1], QString("大学专科|2023|计算机系|||2023|110101200001011234|S1|6222S1|张三|"
                                  "1000|500|0|0|0|500|0|0|0|1|1"));
        // The footer now also sums the deductions: 500 of tuition from kA and 80 of textbooks from
        // kC, whose 200 of aid covers the 80 owed.
        QCOMPARE(rows.last(), QString("|合计|2||||||||1200|500|0|80|0|500|0|80|0||"));
        QVERIFY(HasGivenWidth(zxj->DBGridEh3, 14, 70));
        zxj->close();
    }

    void deduction_data() {
        QTest::addColumn<QVariantMap>("aid");
        QTest::addColumn<QString>("deducted");
        // One row with kind 0's amount k and the arrears of tuition, accommodation, textbooks and
        // training, flagged in arrears.
        auto row = [](const QString& k, const QString& t, const QString& a = "0", const QString& b = "0",
                      const QString& m = "0") {
            return QVariantMap{{"GAward", k},  {"qtuition", t}, {"qaccommodation", a},
                               {"qbookfee", b}, {"qmitraining", m}, {"qfmark", 1}};
        };
        QTest::newRow("aid below the tuition") << row("300", "500") << "300.00 0.00 0.00 0.00";
        // The aid is taken item by item in the order tuition, accommodation, textbooks, training,
        // each at most what is owed. 800 pays 500 and 200, leaves 100 for the 100 of textbooks and
        // nothing for training.
        QTest::newRow("aid runs out at the textbooks") << row("800", "500", "200", "100", "50")
                                                       << "500.00 200.00 100.00 0.00";
        QTest::newRow("aid covers every item") << row("900", "500", "200", "100", "50")
                                               << "500.00 200.00 100.00 50.00";
        // Aid exactly equal to the total of 850 pays every item in full, with nothing left over.
        QTest::newRow("aid equal to the arrears") << row("850", "500", "200", "100", "50")
                                                  << "500.00 200.00 100.00 50.00";
        QTest::newRow("aid runs out at the accommodation") << row("600", "500", "200", "100")
                                                           << "500.00 100.00 0.00 0.00";
        // 820 less 500, 200 and 100 leaves 20 toward the 50 of training.
        QTest::newRow("aid runs out at the training") << row("820", "500", "200", "100", "50")
                                                      << "500.00 200.00 100.00 20.00";
        // an overpaid item counts with its sign, and the steps decide
        QTest::newRow("a negative item") << row("300", "400", "-100") << "300.00 -100.00 0.00 0.00";
        // With every item at 0, nothing is deducted although the row is selected.
        QTest::newRow("nothing owed") << row("300", "0") << "0.00 0.00 0.00 0.00";
        QVariantMap other = row("100", "500");
        other["GLAward"] = "5000";
        // Only the queried kind's amount pays: GLAward's 5000 is ignored, and 100 of GAward goes
        // to tuition.
        QTest::newRow("another kind's amount plays no part") << other << "100.00 0.00 0.00 0.00";
        QTest::newRow("fen exact") << row("0.30", "0.10", "0.20") << "0.10 0.20 0.00 0.00";
        // The steps are exact to the fen: 0.35 pays 0.10 and 0.20 and leaves 0.05 for the 0.10 of
        // textbooks.
        QTest::newRow("fen exact, running out") << row("0.35", "0.10", "0.20", "0.10") << "0.10 0.20 0.05 0.00";
        QVariantMap paid = row("300", "500");
        paid["qfmark"] = 0;
        // An empty expectation means the row is not selected at all. qfmark 0 fails 欠费, and a
        // GAward of 0 fails the kind.
        QTest::newRow("qfmark 0: not selected") << paid << "";
        QTest::newRow("kind at 0: not selected") << row("0", "500") << "";
    }

    // Each case is one student's aid row queried with "欠费" and 国家奖学金.
    void deduction() {
        QFETCH(QVariantMap, aid);
        QFETCH(QString, deducted);
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", aid);
        zxj->show();
        ToQueryPage();
        SetBoxes({});
        Options(0, 2);
        Click(zxj, "ToolButton1");
        QCOMPARE(Deductions(), deducted.isEmpty() ? QStringList() : QStringList{"张三 2024: " + deducted});
        // what the database holds is the amount itself, to the fen
        if (!deducted.isEmpty()) {
            const QStringList d = deducted.split(' ');
            // kAwardHelp holds the deductions as exact money. The comparison binds each one
            // through Money, so "0.05" must match to the fen.
            QCOMPARE(zxj->WindowConnection()
                         ->Scalar("select count(*) from kAwardHelp where dtuition = ? and daccommodation = ? and "
                                 "dbookfee = ? and dmitraining = ?",
                                 {db::Money::FromText(d[0]).ToBind(), db::Money::FromText(d[1]).ToBind(),
                                  db::Money::FromText(d[2]).ToBind(), db::Money::FromText(d[3]).ToBind()})
                         .toInt(),
                     1);
        }
        // the stored aid and arrears stay as they were
        QCOMPARE(p.t.conn().ScalarMoney("select GAward from AwardHelp"),
                 db::Money::FromText(aid["GAward"].toString()));
        zxj->close();
    }

    // a student with two aid rows selected: two rows, each with the
    // deduction of its own amount and arrears
    void twoTermsOfOneStudent() {
        Program p;
        SeedCodes(p);
        // Two terms of kA in one year. Each row is deducted from its own amount: 300 against 500
        // of tuition, then 1000 against 200 of tuition and 100 of accommodation.
        AddAid(p, kA, "2024", "第一学期", {{"GAward", "300"}, {"qtuition", "500"}, {"qfmark", 1}});
        AddAid(p, kA, "2024", "第二学期",
               {{"GAward", "1000"}, {"qtuition", "200"}, {"qaccommodation", "100"}, {"qfmark", 1}});
        // kB owes only textbooks, so his 50 lands in 扣教材费.
        AddAid(p, kB, "2024", "第一学期", {{"GAward", "50"}, {"qbookfee", "80"}, {"qfmark", 1}});
        zxj->show();
        ToQueryPage();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Options(0, 2);
        Click(zxj, "ToolButton1");
        QCOMPARE(Deductions(), (QStringList{"张三 2024: 200.00 100.00 0.00 0.00", "张三 2024: 300.00 0.00 0.00 0.00",
                                            "李四 2024: 0.00 0.00 50.00 0.00"}));
        // the term chosen: the other term's row is neither shown nor deducted
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第二学期"});
        Click(zxj, "ToolButton1");
        QCOMPARE(Deductions(), (QStringList{"张三 2024: 200.00 100.00 0.00 0.00"}));
        zxj->close();
    }

    // two workstations querying different kinds at once each keep their own
    // selection and deductions
    void twoWorkstations() {
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", {{"GAward", "300"}, {"GLAward", "100"}, {"qtuition", "500"}, {"qfmark", 1}});
        AddAid(p, kB, "2024", "第一学期", {{"GLAward", "700"}, {"qtuition", "500"}, {"qfmark", 1}});
        // kAwardHelp is read through each connection separately, so the window's connection and a
        // second one opened on the same settings each see only their own selection.
        db::Connection& mine = *zxj->WindowConnection();
        db::Connection other;
        other.Open(p.t.settings());
        const db::Statement first{" where AwardHelp.qfmark = 1 and AwardHelp.GAward > 0", {}};
        const db::Statement second{" where AwardHelp.qfmark = 1 and AwardHelp.GLAward > 0", {}};
        // Each connection selects its own kind's rows into its kAwardHelp. The deduction's last
        // argument is the kind whose amount pays: 0 is GAward and 1 is GLAward.
        aid::SelectAidRows(mine, first);
        aid::SelectAidRows(other, second);
        aid::DeductArrearsFromAid(mine, first, 0);
        aid::DeductArrearsFromAid(other, second, 1);
        auto held = [](db::Connection& c) {
            QStringList rows;
            QSqlQuery q =
                c.Exec("select stuname, dtuition from kAwardHelp order by stuname" + db::CodePointOrder(c.backend()));
            while (q.next()) rows << q.value(0).toString() + " " + db::Money::FromVariant(q.value(1)).ToFixed();
            return rows;
        };
        QCOMPARE(held(mine), QStringList{"张三 300.00"});
        // The other connection holds kA's GLAward of 100 against 500 of tuition and kB's 700,
        // capped at the 500 owed.
        QCOMPARE(held(other), (QStringList{"张三 100.00", "李四 500.00"}));
        // the window's query on the first leaves the second's rows alone
        zxj->show();
        ToQueryPage();
        SetBoxes({});
        Options(0, 2);
        // The window's new query rebuilds kAwardHelp on its own connection only. Both connections
        // still hold what they held.
        Click(zxj, "ToolButton1");
        QCOMPARE(held(mine), QStringList{"张三 300.00"});
        QCOMPARE(held(other), (QStringList{"张三 100.00", "李四 500.00"}));
        zxj->close();
    }

    // ">" then "保存": the candidate's ledger columns, the amounts as typed
    // and his arrears over every fee year; a second ">" and a candidate
    // without a ledger row of the year are refused; a bad amount writes
    // nothing; "保存" writes the row being edited, also of a later year
    void editingTheAidList() {
        Program p;
        SeedCodes(p);
        AddLedger(p, kA, "2023");
        AddLedger(p, kA, "2024");
        AddLedger(p, kB, "2024");
        // The 2024 ledger row carries the fees that the new aid row's arrears and bank card are
        // taken from. The 2023 row is part of the arrears taken over every fee year.
        p.Exec("update costdata set tuitionstandard = 5000, tuition = 4000, tloan = 600, refund = 100, "
               "accommodationstandard = 1200, accommodation = 1000, bookfeestandard = 100, bankno = '6222S1', "
               "Mitrainingstandard = 50.01, r_Mitraining = 299950 where idnum = ? and schoolyear = '2024'",
               {kA.id});
        p.Exec("update costdata set tuitionstandard = 3000, tuition = 3000, refund1 = 70 where idnum = ? and "
               "schoolyear = '2023'",
               {kA.id});
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        // Selecting a candidate and pressing ">" (SpeedButton1) adds his aid row and starts
        // editing it in mode "2". The aid list is disabled meanwhile.
        ClickRow(zxj->DBGridEh1, "姓名", "张三");
        Click(zxj, "SpeedButton1");
        QCOMPARE(zxj->EditMode, QString("2"));
        QVERIFY(!zxj->DBGridEh2->isEnabled() && zxj->Edit5->isEnabled() && zxj->ToolButton4->isEnabled());
        zxj->Edit5->setText("1500");
        // 300000.01 checks that a large amount survives to the fen. " 0.5 " checks that spaces
        // around an amount are trimmed.
        zxj->ComboBox10->setEditText("300000.01");
        zxj->Edit10->setText(" 0.5 ");
        Reply();
        Click(zxj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        auto row = [&](const QString& where, const QVariantList& binds) {
            QSqlQuery q = p.t.conn().Exec("select GAward, GHelp, Other, qtuition, qaccommodation, qbookfee, "
                                          "qmitraining, qfmark, departname, bankno, schoolyear, term from AwardHelp " +
                                              where,
                                          binds);
            QStringList cells;
            if (!q.next()) return cells;
            for (int i = 0; i < 7; ++i) cells << db::Money::FromVariant(q.value(i)).ToFixed();
            for (int i = 7; i < 12; ++i) cells << q.value(i).toString();
            return cells;
        };
        // The row holds the typed amounts, the arrears and flag computed for him, and the ledger's
        // department name and card, under the queried first year and term.
        QCOMPARE(row("where idnum = ?", {kA.id}),
                 (QStringList{"1500.00", "300000.01", "0.50", "500.00", "200.00", "100.00", "300000.01", "1",
                              "计算机系", "6222S1", "2024", "第一学期"}));
        QCOMPARE(zxj->EditMode, QString("0"));
        QVERIFY(zxj->DBGridEh2->isEnabled() && !zxj->Edit5->isEnabled() && !zxj->ToolButton4->isEnabled());

        // the same student again, and one without a ledger row of 2023
        ClickRow(zxj->DBGridEh1, "姓名", "张三");
        Reply();
        Click(zxj, "SpeedButton1");
        // A second ">" for the same year and term is refused and adds no row.
        QVERIFY(MessageTexts().value(0).startsWith("该学生已在本年度本学期奖助学金名单中。"));
        QCOMPARE(p.t.Count("AwardHelp"), 1);
        QCOMPARE(zxj->EditMode, QString("0"));
        // kB has a ledger row only for 2024. With the years starting at 2023, his ">" is refused
        // because he has no fee record in that year.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2023", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh1, "姓名", "李四");
        Reply();
        Click(zxj, "SpeedButton1");
        QVERIFY(MessageTexts().value(0).startsWith("该学生在奖助学金年份没有收费记录。"));
        QCOMPARE(p.t.Count("AwardHelp"), 1);

        // the row of 2024 shown with the range from 2023: "√" and "保存" write it
        ClickRow(zxj->DBGridEh2, "stuname", "张三");
        // "√" (SpeedButton3) edits the current aid row in mode "1". The row is 2024 although the
        // list's range starts at 2023.
        Click(zxj, "SpeedButton3");
        QCOMPARE(zxj->EditMode, QString("1"));
        zxj->Edit5->setText("777");
        Reply();
        Click(zxj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QCOMPARE(row("where idnum = ?", {kA.id}).value(0), QString("777.00"));

        // a bad amount: a message, nothing written, still editing
        for (const char* bad : {"abc", "-", "1.005"}) {
            Click(zxj, "SpeedButton3");
            zxj->Edit6->setText(bad);
            zxj->Edit5->setText("1");
            Reply();
            Click(zxj, "ToolButton4");
            QCOMPARE(Messages().size(), 1);
            QCOMPARE(row("where idnum = ?", {kA.id}).value(0), QString("777.00"));
            QCOMPARE(zxj->EditMode, QString("1"));
            QVERIFY(zxj->Edit6->isEnabled() && zxj->ToolButton4->isEnabled());
            Click(zxj, "ToolButton3");
        }

        // "放弃" after ">": the row stays with its amounts 0
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第二学期"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh1, "姓名", "李四");
        Click(zxj, "SpeedButton1");
        zxj->Edit5->setText("100");
        // 放弃 after ">" ends the editing but keeps the added row. Its amounts stay 0 and its flag
        // 0, as checked on the first eight columns.
        Click(zxj, "ToolButton3");
        QCOMPARE(zxj->EditMode, QString("0"));
        QCOMPARE(row("where idnum = ?", {kB.id}).mid(0, 8),
                 (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0"}));

        // "×" by key, after asking
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", "李四");
        // × (SpeedButton2) asks first. Answered Yes, it deletes only kB's row.
        Reply(ui::Answer::Yes);
        Click(zxj, "SpeedButton2");
        QCOMPARE(Boxes(), QStringList{"提示|question|您是否要删除该条信息？"});
        QCOMPARE(p.t.Count("AwardHelp", "idnum = ?", {kB.id}), 0);
        QCOMPARE(p.t.Count("AwardHelp"), 1);
        zxj->close();
    }

    // "保存" writes only the amounts the boxes changed, each where the row
    // still holds what the list read: another workstation's amount of another
    // kind stays, one of the same kind (or the row gone) refuses the save and
    // the row is shown as it now stands
    void savingOverAnotherWorkstation() {
        const QString kChanged = QStringLiteral("该记录已被其他用户修改或删除，没有保存。");
        const struct {
            const char* name;
            const char* meanwhile;  // run by the other workstation after "√"
            const char* typed;      // into 国家奖学金
            QString message;
            // An empty list here means the row no longer exists.
            QStringList held;       // GAward, GHelp, Other after the save ("" gone)
            QString shown;          // 国家奖学金 afterwards
        } cases[] = {
            {"another kind", "update AwardHelp set GHelp = 800 where stuname = '张三'", "1200", "保存成功。",
             {"1200.00", "800.00", "0.50"}, ""},
            {"nothing changed meanwhile", "update AwardHelp set GHelp = 500 where stuname = '张三'", "1200",
             "保存成功。", {"1200.00", "500.00", "0.50"}, ""},
            {"the same kind", "update AwardHelp set GAward = 1300 where stuname = '张三'", "1500", kChanged,
             {"1300.00", "500.00", "0.50"}, "1300"},
            {"the row deleted", "delete from AwardHelp where stuname = '张三'", "1500", kChanged, {}, ""},
        };
        for (const auto& c : cases) {
            Program p;
            SeedCodes(p);
            AddAid(p, kA, "2024", "第一学期", {{"GAward", "1000"}, {"GHelp", "500"}, {"Other", "0.5"}});
            AddAid(p, kB, "2024", "第一学期", {{"GAward", "10"}});
            db::Connection other;
            other.Open(p.t.settings());
            zxj->show();
            SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
            Click(zxj, "ToolButton1");
            // Clicking kB first and then kA makes kA the list's current row by a row change, not
            // just as the first row.
            ClickRow(zxj->DBGridEh2, "stuname", "李四");
            ClickRow(zxj->DBGridEh2, "stuname", "张三");
            QCOMPARE(zxj->ComboBox10->currentText(), QString("500"));
            Click(zxj, "SpeedButton3");
            // The change is made after "√" read the row and before 保存, on a separate connection.
            other.Exec(c.meanwhile);
            zxj->Edit5->setText(c.typed);
            Reply();
            Click(zxj, "ToolButton4");
            QVERIFY2(MessageTexts().value(0).startsWith(c.message), c.name);
            QSqlQuery q = p.t.conn().Exec("select GAward, GHelp, Other from AwardHelp where stuname = ?", {kA.name});
            QStringList held;
            if (q.next())
                for (int i = 0; i < 3; ++i) held << db::Money::FromVariant(q.value(i)).ToFixed();
            QVERIFY2(held == c.held, qPrintable(QString(c.name) + ": " + held.join(' ')));
            // kB's row is untouched in every case, so the save touches kA's row alone.
            QCOMPARE(p.t.Count("AwardHelp", "stuname = ? and GAward = 10", {kB.name}), 1);
            // refused or saved, the row is no longer being edited
            QCOMPARE(zxj->EditMode, QString("0"));
            // Refused or saved, the editing ends the same way: mode "0", amounts disabled and the
            // list enabled.
            QVERIFY(!zxj->Edit5->isEnabled() && !zxj->ToolButton4->isEnabled() && zxj->DBGridEh2->isEnabled());
            if (!c.shown.isEmpty()) QCOMPARE(zxj->Edit5->text(), c.shown);
            zxj->close();
        }

        // a row just added by ">", given an amount by another workstation
        // before "保存"
        Program p;
        SeedCodes(p);
        AddLedger(p, kA, "2024");
        db::Connection other;
        other.Open(p.t.settings());
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh1, "姓名", "张三");
        Click(zxj, "SpeedButton1");
        // The other workstation sets GAward and QHelp right after ">" added the row. The save of
        // 100 and 40 is refused, and the row keeps 300 and 40.
        other.Exec("update AwardHelp set GAward = 300, QHelp = 40");
        zxj->Edit5->setText("100");
        zxj->Edit8->setText("40");
        Reply();
        Click(zxj, "ToolButton4");
        QVERIFY(MessageTexts().value(0).startsWith(kChanged));
        QCOMPARE(p.t.Count("AwardHelp", "GAward = 300 and QHelp = 40"), 1);
        QCOMPARE(zxj->Edit5->text(), QString("300"));
        zxj->close();
    }

    // While a row's amounts are being edited ("√" or ">"), the aid list stays
    // on that row: a click on another student's row does not move it, so the
    // amounts typed go to the student the list shows; "查询", "放弃" and "×"
    // end the editing and free the list again.
    void editingStaysOnItsRow() {
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", {{"GAward", "1000"}});
        AddAid(p, kB, "2024", "第一学期", {{"GAward", "10"}});
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", kA.name);
        Click(zxj, "SpeedButton3");
        // The aid list is disabled while editing, so the click on kB's row below must leave kA
        // current.
        QVERIFY(!zxj->DBGridEh2->isEnabled());
        zxj->Edit5->setText("1500");
        ClickRow(zxj->DBGridEh2, "stuname", kB.name);
        // ClickRow on the disabled list does not move the current row.
        QCOMPARE(zxj->ADOQuery1->AsString("stuname"), kA.name);
        Reply();
        Click(zxj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QCOMPARE(p.t.Count("AwardHelp", "stuname = ? and GAward = 1500", {kA.name}), 1);
        QCOMPARE(p.t.Count("AwardHelp", "stuname = ? and GAward = 10", {kB.name}), 1);
        QCOMPARE(zxj->ADOQuery1->AsString("stuname"), kA.name);
        QVERIFY(zxj->DBGridEh2->isEnabled());

        // each way out of the editing frees the list
        const std::function<void()> ends[] = {
            [] { Click(zxj, "ToolButton1"); },
            [] { Click(zxj, "ToolButton3"); },
            [] {
                Reply(ui::Answer::No);
                Click(zxj, "SpeedButton2");
            },
        };
        for (const auto& end : ends) {
            ClickRow(zxj->DBGridEh2, "stuname", kB.name);
            Click(zxj, "SpeedButton3");
            QVERIFY(!zxj->DBGridEh2->isEnabled());
            end();
            QCOMPARE(zxj->EditMode, QString("0"));
            QVERIFY(zxj->DBGridEh2->isEnabled() && !zxj->Edit5->isEnabled() && !zxj->ToolButton4->isEnabled());
        }
        // × answered No deletes nothing, so both rows remain.
        QCOMPARE(p.t.Count("AwardHelp"), 2);
        zxj->close();
    }

    // "√" starts from the amounts of the row it edits, however the boxes were
    // emptied before (查询, 放弃): "保存" writes what the boxes show, so an
    // amount the operator never saw is never written as 0.
    void editingStartsFromTheRowsAmounts_data() {
        QTest::addColumn<QString>("emptiedBy");
        // The 查询 case and the 放弃 case each empty the amount boxes while the list stays on kA.
        QTest::newRow("查询") << "ToolButton1";
        QTest::newRow("√ and 放弃") << "ToolButton3";
    }
    void editingStartsFromTheRowsAmounts() {
        QFETCH(QString, emptiedBy);
        Program p;
        SeedCodes(p);
        // The amount columns, in the order AmountFields returns their boxes.
        const QStringList columns = {"GAward", "GLAward", "GHelp", "TempSub", "QHelp", "Donor", "Other"};
        const QStringList shown = {"1000", "900.5", "800", "700", "600", "500", "0.01"};
        QVariantMap amounts;
        for (int k = 0; k < columns.size(); ++k) amounts.insert(columns[k], shown[k]);
        AddAid(p, kA, "2024", "第一学期", amounts);
        AddAid(p, kB, "2024", "第一学期", {{"GAward", "10"}});
        auto stored = [&](const Student& s) {
            QSqlQuery q = p.t.conn().Exec("select " + columns.join(", ") + " from AwardHelp where idnum = ?", {s.id});
            QStringList cells;
            if (q.next())
                for (int k = 0; k < columns.size(); ++k) cells << db::Money::FromVariant(q.value(k)).ToGeneral();
            return cells;
        };
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", kA.name);
        // For the 放弃 case, editing is started first so that 放弃 has something to cancel.
        if (emptiedBy == "ToolButton3") Click(zxj, "SpeedButton3");
        Click(zxj, emptiedBy);
        QCOMPARE(zxj->Edit5->text(), QString());
        QCOMPARE(zxj->ADOQuery1->AsString("stuname"), kA.name);
        // "√" reloads every amount of the current row into the boxes, in general format, even
        // after they were emptied.
        Click(zxj, "SpeedButton3");
        QStringList boxes;
        for (QWidget* field : zxj->AmountFields())
            boxes << (qobject_cast<QLineEdit*>(field) ? static_cast<QLineEdit*>(field)->text()
                                                      : static_cast<QComboBox*>(field)->currentText());
        QCOMPARE(boxes, shown);
        zxj->Edit8->setText("650");  // 勤工助学 alone changed
        Reply();
        Click(zxj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QStringList expected = shown;
        // Index 4 is QHelp, 勤工助学, the only box changed. Every other amount is stored as it was.
        expected[4] = "650";
        QCOMPARE(stored(kA), expected);
        // kB's row is untouched; its zero amounts read back as "0" in general format.
        QCOMPARE(stored(kB), (QStringList{"10", "0", "0", "0", "0", "0", "0"}));
        zxj->close();
    }

    // A ">" refused while a row's amounts are being edited leaves the boxes
    // showing them: "保存" then keeps what they show.
    void aRefusedAddKeepsTheAmountsShown() {
        Program p;
        SeedCodes(p);
        AddLedger(p, kA, "2024");
        AddAid(p, kA, "2024", "第一学期", {{"GAward", "1000"}, {"GHelp", "500"}});
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", kA.name);
        // kA's existing row is being edited when ">" is pressed for him.
        Click(zxj, "SpeedButton3");
        ClickRow(zxj->DBGridEh1, "姓名", kA.name);
        Reply();
        Click(zxj, "SpeedButton1");  // he is listed already
        QVERIFY(MessageTexts().value(0).startsWith("该学生已在本年度本学期奖助学金名单中。"));
        // The refused ">" leaves the boxes showing the edited row's amounts, so the following 保存
        // writes them back unchanged.
        QCOMPARE(zxj->Edit5->text(), QString("1000"));
        QCOMPARE(zxj->ComboBox10->currentText(), QString("500"));
        Reply();
        Click(zxj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QCOMPARE(p.t.Count("AwardHelp", "GAward = 1000 and GHelp = 500"), 1);
        zxj->close();
    }

    // "×" deletes the row only as the list read it: a row another
    // workstation gave 2000 of 国家助学金 and marked paid while the question
    // was open stays, and the list shows it as it now stands.
    void deletingOverAnotherWorkstation() {
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", {{"GHelp", "1000"}});
        db::Connection other;
        other.Open(p.t.settings());
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", "张三");
        // ReplyAfter runs the other connection's update first and then answers Yes, so the change
        // lands while the delete question is open.
        ReplyAfter([&] { other.Exec("update AwardHelp set GHelp = 2000, dcmark3 = 1 where stuname = '张三'"); },
                   ui::Answer::Yes);
        // Queues the answer for the error box that the refused delete raises.
        Reply();
        Click(zxj, "SpeedButton2");
        QCOMPARE(Boxes(), (QStringList{"提示|question|您是否要删除该条信息？",
                                       "错误信息|error|该记录已被其他用户修改或删除，没有删除。"}));
        QCOMPARE(p.t.Count("AwardHelp", "GHelp = 2000 and dcmark3 = 1"), 1);
        // After the refusal, the list is re-read and shows the row with the other workstation's
        // 2000.
        QCOMPARE(zxj->ADOQuery1->RecordCount(), 1);
        QCOMPARE(zxj->ADOQuery1->AsMoney("GHelp"), db::Money::FromText("2000"));
        zxj->close();
    }

    // A student without a student number is listed and added like any other.
    void studentWithoutNumber() {
        Program p;
        SeedCodes(p);
        AddLedger(p, kB, "2024");
        // The ledger row has no student number at all, not an empty one.
        p.Exec("update costdata set stuno = NULL");
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh1, "姓名", "李四");
        Click(zxj, "SpeedButton1");
        // The add raises no message and writes kB's 2024 row. 放弃 then ends the editing, keeping
        // the row.
        QCOMPARE(MessageTexts(), QStringList{});
        QCOMPARE(p.t.Count("AwardHelp", "idnum = ? and schoolyear = '2024'", {kB.id}), 1);
        Click(zxj, "ToolButton3");
        zxj->close();
    }

    // "刷新": the rows of the year (and term) recomputed, other years kept;
    // paid-up arrears drop the flag; no ledger rows give 0
    void refreshingTheArrears() {
        Program p;
        SeedCodes(p);
        AddLedger(p, kA, "2024");
        // kA's 2024 ledger owes 5000 less 4500.01, so the refresh sets his 2024 第一学期 tuition
        // arrears to 499.99.
        p.Exec("update costdata set tuitionstandard = 5000, tuition = 4500.01");
        AddAid(p, kA, "2023", "第一学期", {{"qtuition", "999"}, {"qfmark", 1}});
        // This row has textbook arrears of 5 and no flag. The refresh replaces them with the
        // ledger's figures, 0 for textbooks, and sets the flag.
        AddAid(p, kA, "2024", "第一学期", {{"qbookfee", "5"}});
        // kD has no ledger row, so the refresh sets his arrears to 0 and drops the flag.
        AddAid(p, kD, "2024", "第一学期", {{"qtuition", "50"}, {"qfmark", 1}});
        // kB's row is 第二学期. The first refresh, limited to 第一学期, leaves it as it is.
        AddAid(p, kB, "2024", "第二学期", {{"qtuition", "60"}, {"qfmark", 1}});
        zxj->show();
        ToQueryPage();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Reply();
        Click(zxj, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|已成功刷新，请重新查询。"});
        auto held = [&] {
            QStringList rows;
            QSqlQuery q = p.t.conn().Exec(
                "select stuname, schoolyear, term, qtuition, qbookfee, qfmark from AwardHelp order by xid");
            while (q.next())
                rows << q.value(0).toString() + " " + q.value(1).toString() + q.value(2).toString() + " " +
                            db::Money::FromVariant(q.value(3)).ToFixed() + " " +
                            db::Money::FromVariant(q.value(4)).ToFixed() + " " + q.value(5).toString();
            return rows;
        };
        // Rows are read in xid order, the order they were added. kA's 2023 row keeps its 999
        // because 2023 is outside the years.
        QCOMPARE(held(), (QStringList{"张三 2023第一学期 999.00 0.00 1", "张三 2024第一学期 499.99 0.00 1",
                                      "O'Neil 2024第一学期 0.00 0.00 0", "李四 2024第二学期 60.00 0.00 1"}));
        p.Exec("update costdata set tuition = 5000");
        // No term this time, so every 2024 row is recomputed. kA is now paid up, kB has no ledger
        // row, and both drop to 0 with flag 0.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Reply();
        Click(zxj, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|已成功刷新，请重新查询。"});
        QCOMPARE(held(), (QStringList{"张三 2023第一学期 999.00 0.00 1", "张三 2024第一学期 0.00 0.00 0",
                                      "O'Neil 2024第一学期 0.00 0.00 0", "李四 2024第二学期 0.00 0.00 0"}));
        // A bad year is refused before anything is recomputed.
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "20a3", "2024"});
        Reply();
        Click(zxj, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{kBadYear});
        zxj->close();
    }

    // "输出" of one kind: the payment list of the rows not yet exported,
    // read back by our reader and by xlrd; the marks are the rows written;
    // a second "输出" without a new query writes and marks nothing; changed
    // options and a cancelled dialog are refused
    void paymentList() {
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", {{"GHelp", "1500.5"}});
        // kB's row is already exported for kind 2 (dcmark3), so the list leaves him out although
        // the query shows him.
        AddAid(p, kB, "2024", "第一学期", {{"GHelp", "300000.01"}, {"dcmark3", 1}});
        AddAid(p, kD, "2024", "第一学期", {{"GHelp", "20"}});
        AddAid(p, kC, "2024", "第一学期", {{"GAward", "20"}});
        // A card with leading zeros must reach the list as text with its zeros.
        p.Exec("update AwardHelp set bankno = '0012345678901234567' where stuname = ?", {kA.name});
        QTemporaryDir dir;
        zxj->show();
        ToQueryPage();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        // Kind 2 selects the GHelp rows: kA, kB and kD. kC has only GAward.
        Options(2);
        Click(zxj, "ToolButton1");
        QCOMPARE(zxj->ADOQuery10->RecordCount(), 3);

        // cancelled: a message, nothing written or marked
        QueuePath("");
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        QCOMPARE(Dialogs().size(), 1);
        QCOMPARE(p.t.Count("AwardHelp", "dcmark3 = 1"), 1);

        // the kind changed since the query: refused before the dialog
        Options(1);
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|查询条件已改变，请重新查询。"});
        QVERIFY(Dialogs().isEmpty());
        Options(2);

        // The brackets in the file name come out as underscores in the sheet name, "发放_3_".
        const QString path = dir.filePath("发放[3].xls");
        QueuePath(path);
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
        QCOMPARE(xls::ReadWorkbook(path).sheet(0).Name(), QString("发放_3_"));
        const QStringList rows = BankRowsSorted(path);
        // Only the rows not yet exported are written: kA with his zero-led card, and kD. kB was
        // exported before.
        QCOMPARE(rows, (QStringList{"t:0012345678901234567|t:张三|n:1500.5", "t:6222S4|t:O'Neil|n:20"}));
        QCOMPARE(XlrdCells(path), (QStringList{"2 rows 3 columns", "text|text|number", "MS Sans Serif 10 regular General"}));
        // The export marks the two rows it wrote, making three with kB. Other kinds' marks stay as
        // they were.
        QCOMPARE(p.t.Count("AwardHelp", "dcmark3 = 1"), 3);
        QCOMPARE(p.t.Count("AwardHelp", "dcmark1 = 1"), 0);

        // again without a new query: the rows are taken; nothing written
        const QString again = dir.filePath("again.xls");
        QueuePath(again);
        Reply();
        Click(zxj, "ToolButton2");
        QVERIFY(MessageTexts().value(0).startsWith("查询条件已改变，请重新查询。"));
        QVERIFY(!QFile::exists(again));
        // after a new query: an empty list, nothing more marked
        Click(zxj, "ToolButton1");
        QueuePath(again);
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(BankRowsSorted(again), QStringList());
        QCOMPARE(p.t.Count("AwardHelp", "dcmark3 = 1"), 3);
        zxj->close();
    }

    // a failure after the file is in place and before the marks commit: no
    // file, or the file chosen as it was, no mark; two workstations
    // exporting one kind make one list
    void paymentListAllOrNothing() {
        Program p;
        SeedCodes(p);
        AddAid(p, kA, "2024", "第一学期", {{"TempSub", "100"}});
        AddAid(p, kB, "2024", "第一学期", {{"TempSub", "200"}});
        QTemporaryDir dir;
        zxj->show();
        ToQueryPage();
        SetBoxes({});
        Options(3);
        Click(zxj, "ToolButton1");
        // The hook throws after the file is written and before the marks commit. The whole export
        // is undone: no file and no mark.
        zxj->BeforeMarksCommit = [] { throw db::DbError(QStringLiteral("数据库操作失败。"), "disk full"); };
        QueuePath(dir.filePath("failed.xls"));
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(MessageTexts().value(0), QString("输出失败，本次没有输出名单，导出标志没有改变。"));
        QVERIFY(!QFile::exists(dir.filePath("failed.xls")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        // an earlier file chosen to be replaced is put back as it was
        const QString earlier = dir.filePath("earlier.xls");
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the list of last term");
        }
        QueuePath(earlier);
        Reply();
        Click(zxj, "ToolButton2");
        // The hook is cleared so that the exports below can succeed.
        zxj->BeforeMarksCommit = nullptr;
        QCOMPARE(MessageTexts().value(0), QString("输出失败，本次没有输出名单，导出标志没有改变。"));
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the list of last term"));
        f.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"earlier.xls"});
        QFile::remove(earlier);
        QCOMPARE(p.t.Count("AwardHelp", "dcmark4 = 1"), 0);

        // another workstation marks one of the rows meanwhile
        db::Connection other;
        other.Open(p.t.settings());
        // kB is marked by the other connection after the query. The next export is refused because
        // its rows are no longer the ones queried.
        other.Exec("update AwardHelp set dcmark4 = 1 where stuname = ?", {kB.name});
        QueuePath(dir.filePath("late.xls"));
        Reply();
        Click(zxj, "ToolButton2");
        QVERIFY(MessageTexts().value(0).startsWith("查询条件已改变，请重新查询。"));
        QVERIFY(!QFile::exists(dir.filePath("late.xls")));
        QCOMPARE(p.t.Count("AwardHelp", "dcmark4 = 1"), 1);
        Click(zxj, "ToolButton1");
        QueuePath(dir.filePath("rest.xls"));
        Reply();
        Click(zxj, "ToolButton2");
        // After a new query, only kA is left to export, and his mark brings the count to 2.
        QCOMPARE(BankRowsSorted(dir.filePath("rest.xls")), QStringList{"t:6222S1|t:张三|n:100"});
        QCOMPARE(p.t.Count("AwardHelp", "dcmark4 = 1"), 2);
        zxj->close();
    }

    // The payment list pays what the rows hold: an amount, card or name
    // changed by another workstation after the query (or a row gone) refuses
    // the whole list, no file, nothing marked; a new query lists it as it
    // is. So does a change in the other's transaction that still holds the
    // row when "输出" claims it (PostgreSQL): the claim waits for its commit
    // and sees the change.
    void paymentListOfWhatTheRowsHold() {
        // kD's card is set to NULL below, so his row has no text cell for it.
        const QString kNoCard = "t:O'Neil|n:5";  // the list leaves a missing card empty
        const struct {
            const char* name;
            const char* meanwhile;
            QStringList listed;  // after a new query
            bool waited = false;
        } cases[] = {
            {"a larger amount", "update AwardHelp set GHelp = 2000 where stuname = '张三'",
             {"t:6222S1|t:张三|n:2000", "t:6222S2|t:李四|n:300", kNoCard}},
            {"a larger amount, committed while the claim waits",
             "update AwardHelp set GHelp = 2000 where stuname = '张三'",
             {"t:6222S1|t:张三|n:2000", "t:6222S2|t:李四|n:300", kNoCard},
             true},
            {"a cent less", "update AwardHelp set GHelp = 1000 where stuname = '张三'",
             {"t:6222S1|t:张三|n:1000", "t:6222S2|t:李四|n:300", kNoCard}},
            {"another card", "update AwardHelp set bankno = '6228' where stuname = '李四'",
             {"t:6222S1|t:张三|n:1000.01", "t:6228|t:李四|n:300", kNoCard}},
            {"a card where there was none", "update AwardHelp set bankno = '6229' where stuname = 'O''Neil'",
             {"t:6222S1|t:张三|n:1000.01", "t:6222S2|t:李四|n:300", "t:6229|t:O'Neil|n:5"}},
            {"another name", "update AwardHelp set stuname = '李肆' where stuname = '李四'",
             {"t:6222S1|t:张三|n:1000.01", "t:6222S2|t:李肆|n:300", kNoCard}},
            {"a row gone", "delete from AwardHelp where stuname = '李四'", {"t:6222S1|t:张三|n:1000.01", kNoCard}},
        };
        for (const auto& c : cases) {
            // SQLite allows one writer at a time, so the case of a change committed while the
            // claim waits runs only on PostgreSQL.
            if (c.waited && Backend() != db::Backend::PostgreSQL) continue;  // one writer at a time on SQLite
            Program p;
            SeedCodes(p);
            AddAid(p, kA, "2024", "第一学期", {{"GHelp", "1000.01"}});
            AddAid(p, kB, "2024", "第一学期", {{"GHelp", "300"}});
            AddAid(p, kD, "2024", "第一学期", {{"GHelp", "5"}});
            p.Exec("update AwardHelp set bankno = NULL where stuname = ?", {kD.name});
            db::Connection other;
            other.Open(p.t.settings());
            QTemporaryDir dir;
            zxj->show();
            ToQueryPage();
            SetBoxes({});
            Options(2);
            Click(zxj, "ToolButton1");
            const QString path = dir.filePath("pay.xls");
            QueuePath(path);
            Reply();
            if (c.waited) {
                // The other's update runs in an open transaction while 输出 is clicked. The claim
                // waits for its commit and must then see the change.
                WhileOthersTransactionIsOpen(
                    p.t.settings(), [&](db::Connection& another) { another.Exec(c.meanwhile); },
                    [] { Click(zxj, "ToolButton2"); });
            } else {
                other.Exec(c.meanwhile);
                Click(zxj, "ToolButton2");
            }
            // Every change to an amount, card or name, and every row gone, refuses the whole list:
            // no file in the folder and no mark.
            QVERIFY2(MessageTexts().value(0).startsWith("查询条件已改变，请重新查询。"), c.name);
            QVERIFY2(QDir(dir.path()).entryList(QDir::Files).isEmpty(), c.name);
            QCOMPARE(p.t.Count("AwardHelp", "dcmark3 = 1"), 0);

            // A new query then lists the rows as they now stand, and the export marks exactly the
            // rows it wrote.
            Click(zxj, "ToolButton1");
            QueuePath(path);
            Reply();
            Click(zxj, "ToolButton2");
            QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
            QStringList listed = c.listed;
            listed.sort();
            QVERIFY2(BankRowsSorted(path) == listed, qPrintable(QString(c.name) + ": " + BankRowsSorted(path).join(", ")));
            QCOMPARE(p.t.Count("AwardHelp", "dcmark3 = 1"), int(listed.size()));
            zxj->close();
        }
    }

    // "欠费输出": the chosen item's deductions above 0, with and without the
    // ID; "输出" of all kinds: the titled detail list of the queried year
    void deductionListAndDetailList() {
        Program p;
        SeedCodes(p);
        // kA's 800 pays 500 of tuition and 200 of accommodation, leaving 100 toward the 400 of
        // textbooks. kB's 300 goes to tuition.
        AddAid(p, kA, "2024", "第一学期",
               {{"GAward", "800"}, {"qtuition", "500"}, {"qaccommodation", "200"}, {"qbookfee", "400"}, {"qfmark", 1}});
        AddAid(p, kB, "2024", "第一学期", {{"GAward", "300"}, {"qtuition", "500"}, {"qfmark", 1}});
        QTemporaryDir dir;
        zxj->show();
        ToQueryPage();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Options(0, 2);
        Click(zxj, "ToolButton1");
        QVERIFY(zxj->Button1->isEnabled());
        const struct {
            const char* item;
            bool withId;
            QStringList rows;
        } cases[] = {
            {"RadioButton15", true, {"t:6222S1|t:张三|n:500|t:110101200001011234", "t:6222S2|t:李四|n:300|t:220"}},
            {"RadioButton15", false, {"t:6222S1|t:张三|n:500", "t:6222S2|t:李四|n:300"}},
            {"RadioButton16", true, {"t:6222S1|t:张三|n:200|t:110101200001011234"}},
            {"RadioButton17", false, {"t:6222S1|t:张三|n:100"}},
            {"RadioButton18", true, {}},
        };
        int n = 0;
        for (const auto& c : cases) {
            zxj->findChild<QRadioButton*>(c.item)->setChecked(true);
            zxj->CheckBox1->setChecked(c.withId);
            const QString path = dir.filePath(QString("deduct%1.xls").arg(++n));
            QueuePath(path);
            Reply();
            Click(zxj, "Button1");
            QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
            QCOMPARE(BankRowsSorted(path), c.rows);
        }
        QCOMPARE(XlrdCells(dir.filePath("deduct1.xls")),
                 (QStringList{"2 rows 4 columns", "text|text|number|text", "MS Sans Serif 10 regular General"}));
        // The deduction lists are written without marking any row.
        QCOMPARE(p.t.Count("AwardHelp", "dcmark1 = 1"), 0);

        // all kinds: the detail list, titled with the queried year
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024"});
        Options(-1);
        Click(zxj, "ToolButton1");
        // The year box is changed after the query. The detail list's title still takes the queried
        // 2024.
        zxj->ComboBox5->setEditText("2030");
        const QString detail = dir.filePath("detail.xls");
        QueuePath(detail);
        Reply();
        Click(zxj, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
        const xls::Workbook book = xls::ReadWorkbook(detail);
        // Row 0 holds the title with the year, and row 2 holds the column headers, with 姓名 in
        // column 9.
        QCOMPARE(xls::CellText(book.sheet(0), 0, 0), QString("澜岳学院2024奖助学金明细表"));
        QCOMPARE(xls::CellText(book.sheet(0), 2, 9), QString("姓名"));
        QCOMPARE(p.t.Count("AwardHelp", "dcmark1 = 1"), 0);
        zxj->close();
    }
};

// Builds the QApplication that the widget tests need and runs every slot of ZxjTest.
QTEST_MAIN(ZxjTest)
#include "zxj_test.moc"
