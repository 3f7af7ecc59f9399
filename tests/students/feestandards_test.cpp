// The per-student fee standard window: its lists, the ten query conditions,
// the card that follows the grid, saving one row's amounts, the heading
// click that sets one amount for the last query's rows, and sorting.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include "common/Session.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Money.h"
#include "students/Sfbzxg.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// The expected message boxes, written as caption, icon and text joined by '|'.
const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");
const QString kSaveFailed = QStringLiteral("错误信息|error|保存失败。");
// The ID ends in an upper-case X, so the query typed with a lower-case x can show that the ID
// condition ignores letter case.
const QString kX = QStringLiteral("11010119900101123X");

// Two years of 张三 (grade 2012, in the register), 李 O'Neil (grade 2013)
// and 王五 of level 中专, who is not in the register.
void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into profession (professionno, professionname, departno) values ('M1', '软件技术', '01'), "
           "('M2', '英语', '02')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
           "('C1', '2012软件1班', '01', 'M1', '2012'), ('C2', '2013英语1班', '02', 'M2', '2013')");
    // Only two levels are seeded. 王五's 中专 therefore matches no list item, and his card shows a
    // blank level.
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    // Only 张三 and O'Neil are in the register. The doubled quote escapes the name O'Neil in SQL,
    // and kX is bound to the single placeholder.
    p.Exec("insert into student (idnum, stuname, departno, professionno, classno, Educationname) values "
           "(?, '张三', '01', 'M1', 'C1', '大学专科'), ('310', 'O''Neil', '02', 'M2', 'C2', '大学本科')",
           {kX});
    const char* insert =
        "insert into costdata (idnum, stuname, stutestno, stuno, bankno, Educationname, departno, professionno, "
        "classno, admissiondate, schoolyear, tuitionstandard, accommodationstandard, bookfeestandard, "
        "Mitrainingstandard) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // 张三 has ledger rows for fee years 2012 and 2013, so a query by ID or name returns both. 王五
    // shares grade 2012 and department 01 with 张三, so "grade 2012" matches three rows.
    p.Exec(insert, {kX, "张三", "T3", "S1", "6222001", "大学专科", "01", "M1", "C1", "2012", "2012", "4500.00",
                    "1200.00", "356.80", "0"});
    p.Exec(insert, {kX, "张三", "T3", "S1", "6222001", "大学专科", "01", "M1", "C1", "2012", "2013", "4600.00",
                    "1200.00", "0", "0"});
    p.Exec(insert, {"310", "O'Neil", "T1", "S3", "6222003", "大学本科", "02", "M2", "C2", "2013", "2013", "5000.00",
                    "900.00", "300.00", "150.00"});
    p.Exec(insert, {"320", "王五", "T2", "S4", "6222004", "中专", "01", "M1", "C1", "2012", "2013", "3000.00",
                    "800.00", "0", "0"});
}

// The boxes of the query in the order of the window: grade, level,
// department, major, class, name, ID, examinee number, student number, year.
void SetConditions(const QStringList& texts) {
    // This list fixes the positions of every condition list below: index 2 is the department, 6
    // the ID and 9 the fee year.
    const QList<QWidget*> boxes = {sfbzxg->ComboBox1, sfbzxg->ComboBox9, sfbzxg->ComboBox2, sfbzxg->ComboBox3,
                                   sfbzxg->ComboBox7, sfbzxg->Edit6,     sfbzxg->Edit7,     sfbzxg->Edit8,
                                   sfbzxg->Edit9,     sfbzxg->ComboBox6};
    for (int i = 0; i < boxes.size(); ++i) {
        // Positions past the end come back empty from value(), so a short list clears the
        // remaining boxes. Combo boxes get edit text rather than a chosen item, as typing would
        // give them.
        if (auto* box = qobject_cast<QComboBox*>(boxes[i])) box->setEditText(texts.value(i));
        else static_cast<QLineEdit*>(boxes[i])->setText(texts.value(i));
    }
}

// With the default empty list, every box is cleared before the click, so Query() runs with no
// conditions.
void Query(const QStringList& texts = {}) {
    SetConditions(texts);
    Click(sfbzxg, "ToolButton1");
}

// The rows the grid shows as "name year", sorted.
QStringList Found() {
    QStringList found;
    // Reads the dataset behind the grid rather than the painted cells, and sorts the result, so
    // the checks do not depend on row order.
    const db::DataSet* ds = sfbzxg->ADOQuery1;
    for (int r = 0; r < ds->RecordCount(); ++r)
        found << db::DefaultText(ds->Value(r, ds->FieldIndex("stuname"))) + " " +
                     db::DefaultText(ds->Value(r, ds->FieldIndex("schoolyear")));
    found.sort();
    return found;
}

void ClickRowOf(const QString& name, const QString& year) {
    const db::DataSet* ds = sfbzxg->ADOQuery1;
    // Clicks the grid at the dataset index of the first row with that name and fee year. The test
    // fails if no row matches.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->Value(r, ds->FieldIndex("stuname")).toString() == name &&
            ds->Value(r, ds->FieldIndex("schoolyear")).toString() == year)
            return ClickRow(sfbzxg->DBGridEh1, r);
    QFAIL("no such row");
}

// A click on the heading over a field, as the operator makes it.
void ClickHeading(const QString& field) { testsupport::ClickHeading(sfbzxg->DBGridEh1, field); }

QString Amount(Program& p, const QString& column, const QString& idnum, const QString& year) {
    // Reading through Money turns the stored amount into fixed two-decimal text, so the expected
    // values can be written as "4500.00" or "1300.50".
    return db::Money::FromVariant(
               p.t.conn().Scalar("select " + column + " from costdata where idnum = ? and schoolyear = ?", {idnum, year}))
        .ToFixed();
}

QStringList CardTexts() {
    QStringList texts;
    // The card's boxes in screen order: level, ID, examinee number, student number, bank number,
    // grade, department, major, class, name, then tuition, accommodation, book and training
    // amounts.
    for (QWidget* w : QList<QWidget*>{sfbzxg->ComboBox10, sfbzxg->Edit1, sfbzxg->Edit2, sfbzxg->Edit3, sfbzxg->Edit4,
                                      sfbzxg->Edit5, sfbzxg->ComboBox4, sfbzxg->ComboBox5, sfbzxg->ComboBox8,
                                      sfbzxg->Edit13, sfbzxg->Edit10, sfbzxg->Edit11, sfbzxg->Edit12, sfbzxg->Edit14})
        texts << (qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                               : static_cast<QLineEdit*>(w)->text());
    return texts;
}

void TypeAmounts(const QStringList& amounts) {
    // The four amount boxes in card order. `amounts` must hold at least four texts, because it is
    // indexed directly.
    const QList<QLineEdit*> boxes = {sfbzxg->Edit10, sfbzxg->Edit11, sfbzxg->Edit12, sfbzxg->Edit14};
    for (int i = 0; i < boxes.size(); ++i) boxes[i]->setText(amounts[i]);
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

// Each slot builds its own Program, seeds it, shows the shared window sfbzxg and closes it at the
// end. The next slot therefore starts from whatever box texts and card the window kept.
class FeeStandardsTest : public QObject {
    Q_OBJECT
private slots:
    // Lists from the login's statements; "保存" waits for "修改"; closing
    // and opening again keeps the boxes and the card but not the grid.
    void showingAndShowingAgain() {
        Program p;
        Seed(p);
        sfbzxg->show();
        QCOMPARE(sfbzxg->windowTitle(), QString("收费标准修改"));
        QCOMPARE(sfbzxg->size(), QSize(871, 614));
        for (QComboBox* years : {sfbzxg->ComboBox1, sfbzxg->ComboBox6}) {
            // Both year lists offer 2010 through 2099, which is 90 items, and both start with no
            // text.
            QCOMPARE(years->count(), 90);
            QCOMPARE(years->itemText(0), QString("2010"));
            QCOMPARE(years->itemText(89), QString("2099"));
            QCOMPARE(years->currentText(), QString());
        }
        QCOMPARE(Items(sfbzxg->ComboBox2), (QStringList{"01 计算机系", "02 外语系"}));
        QCOMPARE(Items(sfbzxg->ComboBox3), (QStringList{"M1 软件技术", "M2 英语"}));
        QCOMPARE(Items(sfbzxg->ComboBox7), (QStringList{"C1 2012软件1班", "C2 2013英语1班"}));
        QCOMPARE(Items(sfbzxg->ComboBox9), (QStringList{"01 大学本科", "02 大学专科"}));
        // The card's level list offers the same items as the query's level list.
        QCOMPARE(Items(sfbzxg->ComboBox10), Items(sfbzxg->ComboBox9));
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("修改"));
        QVERIFY(sfbzxg->ToolButton1->isEnabled() && sfbzxg->ToolButton4->isEnabled());
        QVERIFY(!sfbzxg->ToolButton3->isEnabled());
        // Every line edit and combo box inside GroupBox2 starts disabled and waits for 修改.
        for (QWidget* w : sfbzxg->GroupBox2->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) QVERIFY(!w->isEnabled());

        // Grade 2012 with department 01 gives 张三's two rows and 王五's. 王五 is found through his
        // ledger row, although he has no register row.
        Query({"2012", "", "01 计算机系"});
        QCOMPARE(Found(), (QStringList{"张三 2012", "张三 2013", "王五 2013"}));
        const QStringList card = CardTexts();
        Click(sfbzxg, "ToolButton4");  // closed while modifying
        sfbzxg->close();
        // Closing deactivates the dataset, and showing again does not query again. The grid is
        // empty while the boxes keep their text.
        QVERIFY(!sfbzxg->ADOQuery1->Active());
        sfbzxg->show();
        QVERIFY(!sfbzxg->ADOQuery1->Active());
        QCOMPARE(sfbzxg->ComboBox1->currentText(), QString("2012"));
        QCOMPARE(sfbzxg->ComboBox2->currentText(), QString("01 计算机系"));
        // The department is kept as edit text, not as a chosen item, so the current index is -1.
        QCOMPARE(sfbzxg->ComboBox2->currentIndex(), -1);
        QCOMPARE(CardTexts(), card);
        // still modifying, but with nothing to save until "放弃"
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("放弃"));
        QVERIFY(!sfbzxg->ToolButton1->isEnabled() && !sfbzxg->ToolButton3->isEnabled());
        // 放弃 ends modifying and enables the query button again, after which the same conditions
        // still find three rows.
        Click(sfbzxg, "ToolButton4");
        QVERIFY(sfbzxg->ToolButton1->isEnabled());
        Query({"2012", "", "01 计算机系"});
        QCOMPARE(sfbzxg->ADOQuery1->RecordCount(), 3);
        sfbzxg->close();
    }

    void conditions_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("found");
        const QStringList all = {"O'Neil 2013", "张三 2012", "张三 2013", "王五 2013"};
        // Conditions are positional, as in SetConditions; an empty list sets no condition at all.
        QTest::newRow("none: the whole ledger") << QStringList() << all;
        QTest::newRow("grade and fee year")
            << QStringList{"2012", "", "", "", "", "", "", "", "", "2013"} << QStringList{"张三 2013", "王五 2013"};
        // Surrounding blanks are expected to be trimmed, so " 2013 " acts as grade 2013.
        QTest::newRow("grade with blanks") << QStringList{" 2013 "} << QStringList{"O'Neil 2013"};
        QTest::newRow("department") << QStringList{"", "", "01 计算机系"}
                                    << QStringList{"张三 2012", "张三 2013", "王五 2013"};
        // The bare text "01", without a department name, is expected to set no condition, so the
        // whole ledger comes back.
        QTest::newRow("department without a code") << QStringList{"", "", "01"} << all;
        QTest::newRow("major") << QStringList{"", "", "", "M2 英语"} << QStringList{"O'Neil 2013"};
        QTest::newRow("class") << QStringList{"", "", "", "", "C1 2012软件1班"}
                               << QStringList{"张三 2012", "张三 2013", "王五 2013"};
        // Name matching is expected to trim blanks, ignore case and compare the whole name. "Neil"
        // alone finds nothing, and the quote in O'Neil has to reach the database as data.
        QTest::newRow("name with a quote") << QStringList{"", "", "", "", "", " O'Neil "}
                                           << QStringList{"O'Neil 2013"};
        QTest::newRow("name, letter case aside") << QStringList{"", "", "", "", "", "o'NEIL"}
                                                 << QStringList{"O'Neil 2013"};
        QTest::newRow("name: the whole of it") << QStringList{"", "", "", "", "", "Neil"} << QStringList();
        // The lower-case x must still find both of kX's rows.
        QTest::newRow("ID in small letters") << QStringList{"", "", "", "", "", "", "11010119900101123x"}
                                             << QStringList{"张三 2012", "张三 2013"};
        QTest::newRow("examinee number") << QStringList{"", "", "", "", "", "", "", "T2"} << QStringList{"王五 2013"};
        QTest::newRow("student number") << QStringList{"", "", "", "", "", "", "", "", "S3"}
                                        << QStringList{"O'Neil 2013"};
        // A fee year made only of blanks counts as no fee year condition.
        QTest::newRow("fee year of blanks: none")
            << QStringList{"", "", "", "", "", "", "", "", "", "   "} << all;
        QTest::newRow("level") << QStringList{"", "01 大学本科"} << QStringList{"O'Neil 2013"};
        // A level typed by name alone matches 中专, although no list item carries that level.
        QTest::newRow("level typed without a code") << QStringList{"", "中专"} << QStringList{"王五 2013"};
        QTest::newRow("nothing matches") << QStringList{"2099"} << QStringList();
    }
    void conditions() {
        QFETCH(QStringList, boxes);
        Program p;
        Seed(p);
        sfbzxg->show();
        Query(boxes);
        QTEST(Found(), "found");
        // No condition in the table may raise a message box.
        QVERIFY(Boxes().isEmpty());
        sfbzxg->close();
    }

    // The saved conditions are the statement's WHERE with its values.
    void theLastQueryIsKept() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query({"2012", "", "", "", "", "", "", "", "", "2013"});
        // The kept where clause holds placeholders and a value list, in box order: grade before
        // fee year.
        QCOMPARE(sfbzxg->LastQueryWhere,
                 (db::Statement{" where admissiondate = ? and schoolyear = ?", {"2012", "2013"}}));
        QVERIFY(sfbzxg->LastQuerySql.text.startsWith("select "));
        QVERIFY(sfbzxg->LastQuerySql.text.endsWith(" from costdata where admissiondate = ? and schoolyear = ?"));
        // A query with no conditions leaves an empty where clause, and the statement ends at the
        // table name.
        Query();
        QVERIFY(sfbzxg->LastQueryWhere.IsEmpty());
        QVERIFY(sfbzxg->LastQuerySql.text.endsWith(" from costdata"));
        sfbzxg->close();
    }

    void aRestrictedOperatorNamesADepartment() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query({"2013"});
        // Rights level "6" is expected to require a department. The query without one shows an
        // information box and leaves the grid showing the earlier 2013 result.
        Session::Current().RightsLevel = "6";
        Reply();
        Query({"2012"});
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
        QCOMPARE(Found(), QStringList{"O'Neil 2013"});  // the grid keeps its rows
        Query({"2012", "", "01 计算机系"});
        QCOMPARE(Found(), (QStringList{"张三 2012", "张三 2013", "王五 2013"}));
        sfbzxg->close();
    }

    // The grid's columns; the card shows the row with the student's
    // department, major, class and level from the register.
    void theCardFollowsTheRow() {
        Program p;
        Seed(p);
        sfbzxg->show();
        // The ID kX and fee year 2012 together give only 张三's 2012 row.
        Query({"", "", "", "", "", "", kX, "", "", "2012"});
        const QStringList rows = GridRows(sfbzxg->DBGridEh1);
        QCOMPARE(rows.value(0), QString("学历层次|身份证号|考生号|学号|银行卡号|专业编号|班级号|级次|收费年份|学生姓名|"
                                        "应交学费|应交住宿费|应交教材费|应交军训费"));
        // The grid shows amounts with two decimals, but the card shows them without trailing
        // zeros: 356.80 in the grid becomes 356.8 in the card, and 0.00 becomes 0.
        QCOMPARE(rows.value(1), QString("大学专科|" + kX + "|T3|S1|6222001|M1|C1|2012|2012|张三|"
                                        "4500.00|1200.00|356.80|0.00"));
        // The grade and fee year columns keep their given width of 57.
        QVERIFY(HasGivenWidth(sfbzxg->DBGridEh1, sfbzxg->ADOQuery1->FieldIndex("admissiondate"), 57));
        QVERIFY(HasGivenWidth(sfbzxg->DBGridEh1, sfbzxg->ADOQuery1->FieldIndex("schoolyear"), 57));
        QCOMPARE(sfbzxg->focusWidget(), sfbzxg->DBGridEh1->View());
        const QStringList zhang2012 = {"02 大学专科", kX, "T3", "S1", "6222001", "2012", "01 计算机系",
                                       "M1 软件技术", "C1 2012软件1班", "张三", "4500", "1200", "356.8", "0"};
        QCOMPARE(CardTexts(), zhang2012);

        Query();
        ClickRowOf("王五", "2013");
        // 王五 has no register row, so level, department, major and class show a single blank. His
        // grade, 2012, comes from his ledger row.
        QCOMPARE(CardTexts(), (QStringList{" ", "320", "T2", "S4", "6222004", "2012", " ", " ", " ", "王五", "3000",
                                           "800", "0", "0"}));
        ClickRowOf("O'Neil", "2013");
        QCOMPARE(CardTexts(), (QStringList{"01 大学本科", "310", "T1", "S3", "6222003", "2013", "02 外语系",
                                           "M2 英语", "C2 2013英语1班", "O'Neil", "5000", "900", "300", "150"}));
        // the keyboard moves the card too
        QTest::keyClick(sfbzxg->DBGridEh1->View(), Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Home moves to dataset row 0, and the card's ID box follows it.
        QCOMPARE(CardTexts()[1], db::DefaultText(sfbzxg->ADOQuery1->Value(0, sfbzxg->ADOQuery1->FieldIndex("idnum"))));

        Query({"2099"});
        // A query with no rows empties the card: combo boxes show a blank, edits are empty and the
        // amounts show 0.
        QCOMPARE(CardTexts(), (QStringList{" ", "", "", "", "", "", " ", " ", " ", "", "0", "0", "0", "0"}));
        sfbzxg->close();
    }

    // "修改" opens the amounts and holds the grid on its row; "保存" writes
    // exactly the typed amounts into that row alone.
    void savingOneRow() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query();
        ClickRowOf("张三", "2012");
        // 修改 turns into 放弃 and enables 保存. It disables querying and the grid, so the current row
        // cannot change, and opens only the amount boxes.
        Click(sfbzxg, "ToolButton4");
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("放弃"));
        QVERIFY(sfbzxg->ToolButton3->isEnabled());
        QVERIFY(!sfbzxg->ToolButton1->isEnabled());
        QVERIFY(!sfbzxg->DBGridEh1->isEnabled());
        for (QLineEdit* e : {sfbzxg->Edit10, sfbzxg->Edit11, sfbzxg->Edit12, sfbzxg->Edit14}) QVERIFY(e->isEnabled());
        QVERIFY(!sfbzxg->Edit1->isEnabled() && !sfbzxg->ComboBox4->isEnabled());
        // " 1300.5" has a leading blank and one decimal; the save is expected to store it as
        // 1300.50.
        TypeAmounts({"4800", " 1300.5", "1234.56", "0"});
        Reply();
        Click(sfbzxg, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2012"), QString("4800.00"));
        QCOMPARE(Amount(p, "accommodationstandard", kX, "2012"), QString("1300.50"));
        QCOMPARE(Amount(p, "bookfeestandard", kX, "2012"), QString("1234.56"));
        QCOMPARE(Amount(p, "Mitrainingstandard", kX, "2012"), QString("0.00"));
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));
        // Only the 2012 row changed: exactly one ledger row holds 4800, and 张三's 2013 row keeps
        // 4600.
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = 4800"), QString("1"));
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("修改"));
        QVERIFY(!sfbzxg->ToolButton3->isEnabled() && sfbzxg->ToolButton1->isEnabled());
        QVERIFY(sfbzxg->DBGridEh1->isEnabled() && !sfbzxg->Edit10->isEnabled());
        // The grid's dataset shows the saved amount as well, with two decimals.
        const int row = sfbzxg->ADOQuery1->Row();
        QCOMPARE(sfbzxg->ADOQuery1->DisplayText(row, sfbzxg->ADOQuery1->FieldIndex("accommodationstandard")),
                 QString("1300.50"));

        // "放弃" writes nothing and shows the row's own amounts again
        Click(sfbzxg, "ToolButton4");
        // A second 修改 followed by 放弃 discards the typed 1 to 4 and brings back 4800, the amount
        // just saved.
        TypeAmounts({"1", "2", "3", "4"});
        Click(sfbzxg, "ToolButton4");
        QCOMPARE(sfbzxg->Edit10->text(), QString("4800"));
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2012"), QString("4800.00"));
        sfbzxg->close();
    }

    // An amount that is no amount, or a negative one, is refused before
    // anything is written; the window stays in modifying for the correction.
    void refusedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        // Every case types into the accommodation box, so every expected message names 应收住宿费.
        QTest::newRow("empty") << "" << "错误信息|error|应收住宿费不能为空。";
        QTest::newRow("blanks") << "  " << "错误信息|error|应收住宿费不能为空。";
        QTest::newRow("letters") << "abc" << "错误信息|error|应收住宿费“abc”不是正确的金额。";
        QTest::newRow("three decimals") << "1.005" << "错误信息|error|应收住宿费“1.005”不是正确的金额。";
        QTest::newRow("thousands") << "1,200" << "错误信息|error|应收住宿费“1,200”不是正确的金额。";
        // Thirteen digits exceed the largest allowed amount, 999999999999.99.
        QTest::newRow("too large") << "1000000000000"
                                   << "错误信息|error|应收住宿费“1000000000000”超出范围，不能超过999999999999.99。";
        QTest::newRow("negative") << "-100" << "错误信息|error|应收住宿费不能是负数。";
    }
    void refusedAmounts() {
        QFETCH(QString, typed);
        Program p;
        Seed(p);
        sfbzxg->show();
        Query({"", "", "", "", "", "", kX, "", "", "2013"});
        Click(sfbzxg, "ToolButton4");
        TypeAmounts({"1", typed, "3", "4"});
        Reply();
        Click(sfbzxg, "ToolButton3");
        QTEST(Boxes().value(0), "box");
        QCOMPARE(Boxes(), QStringList());
        // The tuition typed as 1 was not written either, so one bad box stops the whole save.
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));
        // The window stays in modifying, so the operator can correct the box and save again.
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("放弃"));
        QVERIFY(sfbzxg->ToolButton3->isEnabled() && sfbzxg->Edit11->isEnabled());
        Click(sfbzxg, "ToolButton4");
        sfbzxg->close();
    }

    // A save the database cannot make says "保存失败。" with the reason,
    // writes nothing and goes back to browsing.
    void failedSaves() {
        Program p;
        Seed(p);
        sfbzxg->show();
        // before any query there is no row
        Click(sfbzxg, "ToolButton4");
        TypeAmounts({"1", "2", "3", "4"});
        Reply();
        Click(sfbzxg, "ToolButton3");
        QList<ui::RecordedMessage> boxes = Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption + "|" + boxes[0].text, QString("错误信息|保存失败。"));
        QCOMPARE(boxes[0].detail, QString("没有要修改的收费记录。"));
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("修改"));

        // another workstation deleted the row meanwhile
        Query({"", "", "", "", "", "", "310"});
        Click(sfbzxg, "ToolButton4");
        // The row is deleted behind the window after 修改, so the save finds no row to update. The
        // ledger keeps its other three rows, and the window goes back to browsing.
        p.Exec("delete from costdata where idnum = '310'");
        TypeAmounts({"1", "2", "3", "4"});
        Reply();
        Click(sfbzxg, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaveFailed});
        QCOMPARE(p.t.Count("costdata"), 3);
        QCOMPARE(sfbzxg->ToolButton4->text(), QString("修改"));
        QVERIFY(!sfbzxg->ToolButton3->isEnabled());
        sfbzxg->close();
    }

    // A click on an amount heading sets the current row's amount in the
    // rows of the last query, after a question that counts them.
    void headingSetsTheLastQuerysRows() {
        Program p;
        Seed(p);
        sfbzxg->show();
        // Grade 2012 gives three rows. The current row, 张三 2012, supplies the amount 4500, and the
        // question counts those three rows.
        Query({"2012"});
        ClickRowOf("张三", "2012");
        // Answering No leaves every row as it was; 张三's 2013 row still holds 4600.
        Reply(ui::Answer::No);
        ClickHeading("tuitionstandard");
        QCOMPARE(Boxes(), QStringList{"提示|question|将把上次查询出的3条收费记录的应交学费都改为4500。\n"
                                      "您真的要成批修改吗？"});
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));

        Reply(ui::Answer::Yes);
        ClickHeading("tuitionstandard");
        // After Yes only the question appears, with no success box after it.
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4500.00"));
        QCOMPARE(Amount(p, "tuitionstandard", "320", "2013"), QString("4500.00"));
        QCOMPARE(Amount(p, "tuitionstandard", "310", "2013"), QString("5000.00"));  // not of the query
        QCOMPARE(Amount(p, "accommodationstandard", "320", "2013"), QString("800.00"));
        // the grid shows the query's rows again and the card its current row
        QCOMPARE(sfbzxg->ADOQuery1->RecordCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(sfbzxg->ADOQuery1->DisplayText(r, sfbzxg->ADOQuery1->FieldIndex("tuitionstandard")),
                     QString("4500.00"));
        QCOMPARE(sfbzxg->Edit1->text(), sfbzxg->ADOQuery1->AsString("idnum"));
        // The grid view's updates must be enabled again after the batch.
        QVERIFY(sfbzxg->DBGridEh1->View()->updatesEnabled());

        // a cent amount goes exactly, as "保存" writes it
        p.Exec("update costdata set bookfeestandard = 1234.56 where idnum = '310'");
        // Fee year 2013 gives three rows; 张三's 2012 row is outside the query and keeps 356.80.
        Query({"", "", "", "", "", "", "", "", "", "2013"});
        ClickRowOf("O'Neil", "2013");
        Reply(ui::Answer::Yes);
        ClickHeading("bookfeestandard");
        QCOMPARE(Boxes(), QStringList{"提示|question|将把上次查询出的3条收费记录的应交教材费都改为1234.56。\n"
                                      "您真的要成批修改吗？"});
        QCOMPARE(Amount(p, "bookfeestandard", "320", "2013"), QString("1234.56"));
        QCOMPARE(Amount(p, "bookfeestandard", kX, "2012"), QString("356.80"));
        sfbzxg->close();
    }

    // The rows come in the order of their key on both back ends, also after
    // a row was saved (PostgreSQL would put a row just changed last), and a
    // heading click orders equal values by the key too.
    void rowsInKeyOrder() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query();
        // Reads the key column idno from each dataset row, in dataset order.
        const auto keysShown = [] {
            QStringList shown;
            for (const QVariant& v : sfbzxg->ADOQuery1->Values("idno")) shown << v.toString();
            return shown;
        };
        const QStringList keys = keysShown();
        QStringList sorted = keys;
        // Keys are compared as numbers, so 10 sorts after 9 rather than after 1.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        QCOMPARE(keys, sorted);
        ClickRow(sfbzxg->DBGridEh1, 0);
        Click(sfbzxg, "ToolButton4");
        TypeAmounts({"1", "2", "3", "4"});
        Reply();
        Click(sfbzxg, "ToolButton3");
        QCOMPARE(Boxes().size(), 1);
        Query();
        QCOMPARE(keysShown(), keys);
        // 张三 twice in 2012's class: the heading orders them by key
        ClickHeading("stuname");
        QStringList byName;
        for (int r = 0; r < sfbzxg->ADOQuery1->RecordCount(); ++r)
            if (sfbzxg->ADOQuery1->Value(r, sfbzxg->ADOQuery1->FieldIndex("stuname")).toString() == "张三")
                byName << sfbzxg->ADOQuery1->Value(r, sfbzxg->ADOQuery1->FieldIndex("idno")).toString();
        // 张三's two rows were seeded first and so hold the two lowest keys. After sorting by name
        // they still come in key order.
        QCOMPARE(byName, keys.mid(0, 2));
        sfbzxg->close();
    }

    // Another workstation adds a row of the query, deletes one, or both (the
    // count stays), while the question is open: no row changes, the new one
    // neither, and the operator is told to query again.
    void headingRefusesWhenRowsCameOrWent_data() {
        QTest::addColumn<QStringList>("meanwhile");
        // The new row has grade 2012, so it falls within the query "grade 2012", and 320 is one of
        // that query's three rows. With one row in and one out the count stays three, so the
        // refusal cannot rest on the count alone.
        const QString came = "insert into costdata (idnum, stuname, admissiondate, schoolyear, tuitionstandard) "
                             "values ('330', '新生', '2012', '2014', 100)";
        const QString went = "delete from costdata where idnum = '320'";
        QTest::newRow("a row came") << QStringList{came};
        QTest::newRow("a row went") << QStringList{went};
        QTest::newRow("one came, one went") << QStringList{came, went};
    }
    void headingRefusesWhenRowsCameOrWent() {
        QFETCH(QStringList, meanwhile);
        Program p;
        Seed(p);
        sfbzxg->show();
        Query({"2012"});
        ClickRowOf("张三", "2012");
        // A second connection to the same database runs the statements in the callback that comes
        // with the Yes answer to the question.
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter([&] { for (const QString& sql : meanwhile) other.Exec(sql); }, ui::Answer::Yes);
        Reply();
        ClickHeading("tuitionstandard");
        // The second box is the refusal. Nothing was updated: 4500 stays on 张三's 2012 row alone.
        QCOMPARE(Boxes().value(1),
                 QString("错误信息|error|上次查询出的收费记录已被其他用户增加或删除，没有修改，请重新查询。"));
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = 4500"), QString("1"));
        // Only the cases that inserted have a row holding 100, and the batch did not change it.
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = 100"),
                 meanwhile.first().startsWith("insert") ? QString("1") : QString("0"));
        sfbzxg->close();
    }

    // Without conditions the question says that every row of the ledger
    // changes.
    void headingAfterAQueryWithoutConditions() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query();
        ClickRowOf("O'Neil", "2013");
        Reply(ui::Answer::Yes);
        ClickHeading("Mitrainingstandard");
        // With no conditions the question names all four ledger rows, and Yes sets 150 on all
        // four.
        QCOMPARE(Boxes(), QStringList{"提示|question|上次查询没有任何条件，将把收费库中全部4条收费记录的应交军训费都改为150。\n"
                                      "您真的要成批修改吗？"});
        QCOMPARE(p.Scalar("select count(*) from costdata where Mitrainingstandard = 150"), QString("4"));
        sfbzxg->close();
    }

    // An update the database refuses changes nothing; the grid shows the
    // last query again.
    void aFailedSetLeavesTheGridShowing() {
        Program p;
        Seed(p);
        // A trigger that raises on every update of costdata, written in each back end's own
        // syntax, makes the batch update fail.
        if (Backend() == db::Backend::PostgreSQL) {
            p.Exec("create function refuse() returns trigger as $$ begin raise exception 'refused'; end $$ "
                   "language plpgsql");
            p.Exec("create trigger refuse before update on costdata for each row execute function refuse()");
        } else {
            p.Exec("create trigger refuse before update on costdata begin select raise(abort, 'refused'); end");
        }
        sfbzxg->show();
        Query({"2012"});
        Reply(ui::Answer::Yes);
        Reply();
        ClickHeading("tuitionstandard");
        const QStringList boxes = Boxes();
        // The question and then the failure box come up. No row changed, and the dataset is open
        // again with the query's three rows.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], QString("错误信息|error|成批修改失败，本次没有修改任何收费记录。"));
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));
        QVERIFY(sfbzxg->ADOQuery1->Active());
        QCOMPARE(sfbzxg->ADOQuery1->RecordCount(), 3);
        QVERIFY(sfbzxg->DBGridEh1->View()->updatesEnabled());
        sfbzxg->close();
    }

    // Other headings sort the last query's rows by their column, when there
    // are two rows or more.
    void headingSorts() {
        Program p;
        Seed(p);
        sfbzxg->show();
        Query();
        // Sorting by examinee number puts T1, T2 and 张三's two T3 rows in order, and the card moves
        // to the first row.
        ClickHeading("stutestno");
        QStringList numbers;
        for (int r = 0; r < 4; ++r) numbers << sfbzxg->ADOQuery1->Value(r, sfbzxg->ADOQuery1->FieldIndex("stutestno")).toString();
        QCOMPARE(numbers, (QStringList{"T1", "T2", "T3", "T3"}));
        QCOMPARE(sfbzxg->Edit2->text(), QString("T1"));  // the card shows the first row
        // Sorting keeps the last query's statement, which has no conditions.
        QVERIFY(sfbzxg->LastQuerySql.text.endsWith(" from costdata"));

        // The query by name gives one row. With fewer than two rows the heading click must not
        // reopen the dataset, which the Opened signal counts.
        Query({"", "", "", "", "", "O'Neil"});
        int opened = 0;
        QObject::connect(sfbzxg->ADOQuery1, &db::DataSet::Opened, [&] { ++opened; });
        ClickHeading("stutestno");
        QCOMPARE(opened, 0);
        sfbzxg->close();
    }

    // Leaving the boxes as the operator does: the department lists its
    // majors; an empty fee year, or one of blanks, is refused and keeps the
    // focus.
    void leavingTheBoxes() {
        Program p;
        Seed(p);
        QVERIFY(ShowActive(sfbzxg));
        // Leaving the department box with 02 replaces the major list with department 02's majors
        // and clears the typed major, which belongs to department 01.
        sfbzxg->ComboBox2->setFocus();
        sfbzxg->ComboBox2->setEditText("02 外语系");
        sfbzxg->ComboBox3->setEditText("M1 软件技术");
        QVERIFY(Press(sfbzxg->ComboBox2, Qt::Key_Tab));
        QCOMPARE(FocusName(), QString("ComboBox3"));
        QCOMPARE(Items(sfbzxg->ComboBox3), QStringList{"M2 英语"});
        QCOMPARE(sfbzxg->ComboBox3->currentText(), QString());
        sfbzxg->ComboBox3->setEditText("M2 英语");
        QVERIFY(Press(sfbzxg->ComboBox3, Qt::Key_Tab));
        // Leaving the major box with M2 lists only M2's class.
        QCOMPARE(Items(sfbzxg->ComboBox7), QStringList{"C2 2013英语1班"});

        // An empty year and a year made only of blanks are both refused with the same box, and the
        // focus stays on the box.
        for (const QString& year : {QString(), QString("  ")}) {
            sfbzxg->ComboBox6->setFocus();
            sfbzxg->ComboBox6->setEditText(year);
            Reply();
            QVERIFY(Press(sfbzxg->ComboBox6, Qt::Key_Tab));
            QCOMPARE(Boxes(), QStringList{"错误信息|error|收费年份不能为空。"});
            QCOMPARE(FocusName(), QString("ComboBox6"));
        }
        sfbzxg->ComboBox6->setEditText("2013");
        QVERIFY(Press(sfbzxg->ComboBox6, Qt::Key_Tab));
        QVERIFY(Boxes().isEmpty());
        QVERIFY(FocusName() != "ComboBox6");
        // closing the window is no leaving of the box
        sfbzxg->ComboBox6->setFocus();
        sfbzxg->ComboBox6->setEditText(QString());
        // Clicking the close button while an empty fee year has the focus hides the window without
        // any box.
        Click(sfbzxg, "ToolButton10");
        QVERIFY(!sfbzxg->isVisible());
        QVERIFY(Boxes().isEmpty());
    }

    // PostgreSQL: another workstation deletes 张三's 2012 row, or changes its
    // standard, while it is being modified, and the program's server session
    // ends. 保存 writes nothing and says that the connection was made again;
    // no other row takes the amounts typed.
    void aSaveAfterAReconnectionWritesNothing_data() {
        QTest::addColumn<QString>("meanwhile");
        // Each statement binds kX to its single placeholder.
        QTest::newRow("deleted") << "delete from costdata where idnum = ? and schoolyear = '2012'";
        QTest::newRow("changed") << "update costdata set tuitionstandard = 4700 where idnum = ? and schoolyear = '2012'";
    }
    void aSaveAfterAReconnectionWritesNothing() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("a SQLite file has no server session");
        QFETCH(QString, meanwhile);
        Program p;
        Seed(p);
        sfbzxg->show();
        Query();
        ClickRowOf("张三", "2012");
        Click(sfbzxg, "ToolButton4");
        TypeAmounts({"7777", "1", "2", "3"});
        ChangedAndRestarted(p, meanwhile, {kX});
        Reply();
        Click(sfbzxg, "ToolButton3");
        // The failure box carries the reconnection line appended to it. No row anywhere holds
        // 7777, and 张三's 2013 row and O'Neil's row keep their amounts.
        QCOMPARE(Boxes(), QStringList{kSaveFailed + db::ReconnectedLine()});
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = 7777"), QString("0"));
        QCOMPARE(Amount(p, "tuitionstandard", kX, "2013"), QString("4600.00"));
        QCOMPARE(Amount(p, "tuitionstandard", "310", "2013"), QString("5000.00"));
        sfbzxg->close();
    }
};

VELDOR_TEST_MAIN(FeeStandardsTest)
#include "feestandards_test.moc"
