// The student window: the query and its saved conditions, rights, cascades,
// the card, adding, modifying with the study-state change dialog, deleting,
// the grade delete and the graduation mark, on each back end.
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "StudentFixture.h"
#include "platform/db/Claim.h"
#include "students/Bgxxzt.h"
#include "schema/Catalogue.h"

using namespace testsupport;
using namespace studentfixture;

namespace {

const QString kS1 = QStringLiteral("11010119900101001X");
const QString kS2 = QStringLiteral("220101199001010022");
const QString kS3 = QStringLiteral("330101199001010033");
const QString kS4 = QStringLiteral("440101199001010044");
const QString kZ1 = QStringLiteral("550101199001010055");
const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");

// Four students in student and one in zstudent, each with a ledger row of
// 2013 copied from the register.
void SeedStudents(Program& p) {
    SeedCodes(p);
    Register(p, "student", {kS1, "张三", "2013", "大学专科", "普通全日制", "在读", "01", "M1", "C1", "T001", "N001"});
    Register(p, "student", {kS2, "李四", "2012", "大学本科", "三二分段", "复读", "02", "M2", "C2", "T002", "N002", 1});
    Register(p, "student", {kS3, "王_五%", "2013", "大学专科", "普通全日制", "休学", "01", "M1", "C1", "T003", "N003"});
    Register(p, "student", {kS4, "王小五", "2013", "大学专科", "普通全日制", "在读", "01", "M1", "C1", "T004", "N004"});
    Register(p, "zstudent", {kZ1, "赵六", "2013", "中专", "普通全日制", "在读", "01", "M1", "C1", "T005", "N005"});
    for (const QString& id : {kS1, kS2, kS3, kS4}) LedgerFromRegister(p, "student", id, "2013");
    LedgerFromRegister(p, "zstudent", kZ1, "2013");
}

void Open() {
    stuinto->show();
    QVERIFY(stuinto->isVisible());
}

// Every card text box and list, for a student.
void FillCard(const QString& id, const QString& name, const QString& text = QStringLiteral("A")) {
    Choose(stuinto->ComboBox11, "2 大学专科");
    Choose(stuinto->ComboBox13, "1 普通全日制");
    Choose(stuinto->ComboBox14, "1 在读");
    stuinto->Edit1->setText(id);
    stuinto->Edit2->setText(text + "考");
    stuinto->Edit3->setText(text + "学");
    stuinto->Edit4->setText(text + "卡");
    Choose(stuinto->ComboBox9, "2013");
    Choose(stuinto->ComboBox4, "01 计算机系");
    Choose(stuinto->ComboBox5, "M1 软件技术");
    Choose(stuinto->ComboBox6, "C1 2013软件1班");
    stuinto->Edit13->setText(name);
    Choose(stuinto->ComboBox16, "女");
}

void Save() {
    Reply();
    Click(stuinto, "ToolButton3");
}

QString Cell(Program& p, const QString& table, const QString& column, const QString& idnum) {
    return p.Scalar("select " + column + " from " + table + " where idnum = ?", {idnum});
}

}  // namespace

class StuintoTest : public QObject {
    Q_OBJECT
private slots:
    // Each kind of condition finds its students, in the register and, by
    // the saved ledger conditions, in the ledger.
    void queryByEachCondition_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("none") << QString() << QString() << QStringList{kS1, kS2, kS3, kS4};
        QTest::newRow("grade") << "ComboBox1" << "2012" << QStringList{kS2};
        QTest::newRow("department") << "ComboBox2" << "02 外语系" << QStringList{kS2};
        QTest::newRow("major") << "ComboBox3" << "M2 英语" << QStringList{kS2};
        QTest::newRow("part of the name") << "Edit6" << "小" << QStringList{kS4};
        QTest::newRow("% and _ are characters") << "Edit6" << "_五%" << QStringList{kS3};
        QTest::newRow("a quote is a character") << "Edit6" << "王'" << QStringList{};
        QTest::newRow("the escape mark is a character") << "Edit6" << "五!" << QStringList{};  // not "五%"
        QTest::newRow("a backslash is a character") << "Edit6" << "五\\" << QStringList{};
        QTest::newRow("ID typed with a small x") << "Edit7" << " 11010119900101001x " << QStringList{kS1};
        QTest::newRow("examinee number") << "Edit8" << "T003" << QStringList{kS3};
        QTest::newRow("class") << "ComboBox7" << "C2 2012英语1班" << QStringList{kS2};
        QTest::newRow("student number") << "Edit9" << "N004" << QStringList{kS4};
        QTest::newRow("level") << "ComboBox10" << "2 大学专科" << QStringList{kS1, kS3, kS4};
        QTest::newRow("level 中专 reads zstudent") << "ComboBox10" << "中专" << QStringList{kZ1};
        QTest::newRow("category") << "ComboBox12" << "2 三二分段" << QStringList{kS2};
        QTest::newRow("state") << "ComboBox15" << "3 休学" << QStringList{kS3};
        QTest::newRow("graduated") << "CheckBox2" << QString() << QStringList{kS2};
    }
    void queryByEachCondition() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        Program p;
        SeedStudents(p);
        Open();
        if (QWidget* w = stuinto->findChild<QWidget*>(control)) {
            if (auto* list = qobject_cast<QComboBox*>(w)) Choose(list, value);
            else if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(value);
            else if (auto* check = qobject_cast<QCheckBox*>(w)) check->setChecked(true);
        }
        Query();
        QStringList shown = GridIds();
        shown.sort();
        QCOMPARE(shown, found);
        QCOMPARE(stuinto->LastQueryWhere.IsEmpty(), control.isEmpty());
        QVERIFY(stuinto->LastQuerySql.text.contains(found == QStringList{kZ1} ? " from zstudent" : " from student"));
        // the same conditions on the ledger, aliased b
        QStringList ledger;
        QSqlQuery q = p.t.conn().Exec("select b.idnum from costdata b where b.schoolyear = '2013'" +
                                          stuinto->LastQueryLedgerWhere.text,
                                      stuinto->LastQueryLedgerWhere.binds);
        while (q.next()) ledger << q.value(0).toString();
        ledger.sort();
        QStringList inLedger = found;
        if (control.isEmpty()) inLedger << kZ1;  // no condition: every row of the fee year
        QCOMPARE(ledger, inLedger);
        stuinto->close();
    }

    void showingFillsTheListsAndRightsDecideTheTools() {
        {
            Program p;
            SeedStudents(p);
            Open();
            QCOMPARE(stuinto->ComboBox1->count(), 92);  // 2008 to 2099
            QCOMPARE(stuinto->ComboBox1->currentIndex(), -1);
            QCOMPARE(stuinto->ComboBox8->currentIndex(), -1);
            QCOMPARE(stuinto->ComboBox14->itemText(2), QString("3 休学"));
            QCOMPARE(stuinto->ComboBox4->itemText(1), QString("02 外语系"));
            QVERIFY(stuinto->RadioButton2->isChecked() && !stuinto->CheckBox1->isChecked());
            for (QWidget* w : QList<QWidget*>{stuinto->ToolButton5, stuinto->ToolButton6, stuinto->ToolButton7,
                                              stuinto->RadioButton1, stuinto->CheckBox1, stuinto->Button3})
                QVERIFY(w->isVisible());
            QVERIFY(!stuinto->Button1->isVisible());
            QVERIFY(!stuinto->Edit1->isEnabled() && !stuinto->ToolButton3->isEnabled());
            stuinto->close();
        }
        // level 4 queries everything without a department, and the lists
        // cascade without asking for one; nothing that writes is offered
        {
            Program p({"0104", "查询员", {"j4"}});
            SeedStudents(p);
            Open();
            for (QWidget* w : QList<QWidget*>{stuinto->ToolButton2, stuinto->ToolButton3, stuinto->ToolButton4,
                                              stuinto->ToolButton5, stuinto->ToolButton6, stuinto->ToolButton7,
                                              stuinto->RadioButton1, stuinto->CheckBox1, stuinto->Button3})
                QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
            QVERIFY(stuinto->Button2->isVisible());
            Query();
            QCOMPARE(GridIds().size(), 4);
            Leave(stuinto->ComboBox2);
            Leave(stuinto->ComboBox3);
            stuinto->ComboBox7Change();
            Leave(stuinto->ComboBox4);
            Leave(stuinto->ComboBox5);
            QCOMPARE(Boxes(), QStringList());
            // the handlers themselves refuse to write for him
            ClickStudent(kS1);
            stuinto->ToolButton5Click();
            stuinto->ToolButton4Click();
            QCOMPARE(stuinto->EditMode(), ui::EditMode::Browse);
            stuinto->ToolButton2Click();
            stuinto->ToolButton7Click();
            QCOMPARE(p.t.Count("student"), 4);
            QCOMPARE(p.t.Count("costdata"), 5);
            stuinto->close();
        }
        // a restricted operator needs a department for the query and the lists
        {
            Program p({"0115", "部门员", {"j5"}});
            SeedStudents(p);
            Open();
            Reply(ui::Answer::Ok, 5);
            Query();
            Leave(stuinto->ComboBox2);
            Leave(stuinto->ComboBox3);
            stuinto->ComboBox7Change();
            Leave(stuinto->ComboBox5);
            const QString noDepartment = QStringLiteral("提示信息|information|部系不能为空。");
            QCOMPARE(Boxes(), (QStringList{noDepartment, noDepartment, noDepartment, noDepartment,
                                           QStringLiteral("修改收费学生信息|information|部系不能为空。")}));
            QVERIFY(!stuinto->ADOQuery1->Active());
            stuinto->close();
        }
    }

    void listsCascade() {
        Program p;
        SeedStudents(p);
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
               "('C3', '2012软件1班', '01', 'M1', '2012')");
        Open();
        QVERIFY(ShowActive(stuinto));
        // leaving the department filter narrows majors and classes
        Choose(stuinto->ComboBox2, "01 计算机系");
        stuinto->ComboBox2->setFocus();
        stuinto->Edit6->setFocus();
        QCOMPARE(stuinto->ComboBox3->count(), 1);
        QCOMPARE(stuinto->ComboBox3->itemText(0), QString("M1 软件技术"));
        QCOMPARE(stuinto->ComboBox7->count(), 2);
        // with a grade, only its classes
        Choose(stuinto->ComboBox1, "2012");
        Leave(stuinto->ComboBox2);
        QCOMPARE(stuinto->ComboBox7->count(), 1);
        QCOMPARE(stuinto->ComboBox7->itemText(0), QString("C3 2012软件1班"));
        Choose(stuinto->ComboBox3, "M1 软件技术");
        Choose(stuinto->ComboBox1, "2013");
        Leave(stuinto->ComboBox3);
        QCOMPARE(stuinto->ComboBox7->count(), 1);
        QCOMPARE(stuinto->ComboBox7->itemText(0), QString("C1 2013软件1班"));

        // the card: department gives majors, major and grade give classes;
        // what the card holds stays while the list still offers it
        Query();
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        Choose(stuinto->ComboBox4, "02 外语系");
        Leave(stuinto->ComboBox4);
        QCOMPARE(stuinto->ComboBox5->count(), 1);
        QCOMPARE(stuinto->ComboBox5->currentText(), QString());  // M1 is not a major of 外语系
        Choose(stuinto->ComboBox4, "01 计算机系");
        Choose(stuinto->ComboBox5, "M1 软件技术");
        Leave(stuinto->ComboBox4);
        QCOMPARE(stuinto->ComboBox5->currentText(), QString("M1 软件技术"));
        Choose(stuinto->ComboBox9, "2012");
        Leave(stuinto->ComboBox5);
        QCOMPARE(stuinto->ComboBox6->count(), 1);
        QCOMPARE(stuinto->ComboBox6->itemText(0), QString("C3 2012软件1班"));
        Click(stuinto, "ToolButton4");
        QCOMPARE(Boxes(), QStringList());
        stuinto->close();
    }

    void cardShowsTheRowAndTitlesSort() {
        Program p;
        SeedStudents(p);
        Open();
        Query();
        ClickStudent(kS2);
        QCOMPARE(stuinto->ComboBox11->currentText(), QString("1 大学本科"));
        QCOMPARE(stuinto->ComboBox13->currentText(), QString("2 三二分段"));
        QCOMPARE(stuinto->ComboBox14->currentText(), QString("2 复读"));
        QCOMPARE(stuinto->Edit1->text(), kS2);
        QCOMPARE(stuinto->Edit2->text(), QString("T002"));
        QCOMPARE(stuinto->Edit3->text(), QString("N002"));
        QCOMPARE(stuinto->Edit4->text(), QString("6222"));
        QCOMPARE(stuinto->ComboBox9->currentText(), QString("2012"));
        QCOMPARE(stuinto->ComboBox4->currentText(), QString("02 外语系"));
        QCOMPARE(stuinto->ComboBox5->currentText(), QString("M2 英语"));
        QCOMPARE(stuinto->ComboBox6->currentText(), QString("C2 2012英语1班"));
        QCOMPARE(stuinto->Edit13->text(), QString("李四"));
        QCOMPARE(stuinto->ComboBox16->currentText(), QString("男"));
        // the keyboard moves the same way
        ClickStudent(kS3);
        QTest::keyClick(stuinto->DBGridEh1->View(), Qt::Key_Up);
        const QStringList ids = GridIds();
        QCOMPARE(stuinto->Edit1->text(), ids.value(ids.indexOf(kS3) - 1));
        QTest::keyClick(stuinto->DBGridEh1->View(), Qt::Key_Down);
        QCOMPARE(stuinto->Edit1->text(), kS3);
        QCOMPARE(stuinto->ComboBox14->currentText(), QString("3 休学"));
        QCOMPARE(GridRows(stuinto->DBGridEh1).value(0),
                 QString("学历层次|学生类别|学习状态|身份证号|考生号|学号|银行卡号|班级号|专业号|部系号|入学级次|姓名"));

        // a title sorts by its column; the card shows the first row, now current
        const int examinee = stuinto->ADOQuery1->FieldIndex("stutestno");
        p.Exec("update student set stutestno = 'T000' where idnum = ?", {kS4});
        stuinto->DBGridEh1->View()->horizontalHeader()->sectionClicked(examinee);
        QCOMPARE(GridIds(), (QStringList{kS4, kS1, kS2, kS3}));
        QCOMPARE(stuinto->DBGridEh1->View()->currentIndex().row(), 0);
        QCOMPARE(stuinto->Edit1->text(), kS4);
        QCOMPARE(stuinto->Edit2->text(), QString("T000"));

        // no row: empty boxes, also where code and name join
        stuinto->Edit7->setText("nobody");
        Query();
        QCOMPARE(stuinto->Edit1->text(), QString());
        QCOMPARE(stuinto->ComboBox4->currentText().trimmed(), QString());
        QCOMPARE(stuinto->ComboBox14->currentText().trimmed(), QString());
        stuinto->close();
    }

    // The shown columns are as wide as the register's catalogue makes them,
    // whatever the rows hold, query after query and in either register.
    void gridColumnsTakeTheCatalogueWidths() {
        Program p;
        SeedStudents(p);
        p.Exec("update student set stuname = ? where idnum = ?",
               {QString(60, QChar(0x738B)), kS1});  // wider than its column
        Open();
        for (const char* level : {"", "", "3 中专"}) {
            if (*level) Choose(stuinto->ComboBox10, QString::fromUtf8(level));
            Query();
            const schema::Table& table = schema::Catalogue(*level ? "zstudent" : "student");
            for (int c : stuinto->DBGridEh1->VisibleColumns()) {
                const QString name = stuinto->ADOQuery1->FieldName(c);
                QCOMPARE(stuinto->DBGridEh1->ColumnWidth(c), table.Find(name)->GridWidth());
            }
        }
        stuinto->close();
    }

    void addingAStudent() {
        Program p;
        SeedStudents(p);
        Open();
        Reply();
        Click(stuinto, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|首先选择学历层次进行查询后再增加学生信息。"});
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Browse);

        Query();
        // with a fee year: a register row and its ledger row; quotes are characters
        Click(stuinto, "ToolButton5");
        QCOMPARE(stuinto->ToolButton5->text(), QString("放弃"));
        QVERIFY(!stuinto->ToolButton1->isEnabled() && stuinto->Edit1->isEnabled());
        QCOMPARE(stuinto->Edit1->text(), QString());
        // a quote in every box of the card is just a character
        FillCard(" 66010119900101006x ", " 孙'七 ", "O'");
        Choose(stuinto->ComboBox11, "2 大学'专科");
        Choose(stuinto->ComboBox13, "9 普通'全日制");
        Choose(stuinto->ComboBox14, "1 在'读");
        Choose(stuinto->ComboBox9, "2'13");
        Choose(stuinto->ComboBox4, "0'1 计算'机系");
        Choose(stuinto->ComboBox5, "M'1 软件'技术");
        Choose(stuinto->ComboBox6, "C'1 2013'软件1班");
        Choose(stuinto->ComboBox16, "女'");
        Choose(stuinto->ComboBox8, "2013");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Browse);
        const QString id = QStringLiteral("66010119900101006X");
        const QList<QPair<QString, QString>> stored = {
            {"idnum", id},          {"stuname", "孙'七"},         {"stutestno", "O'考"},
            {"stuno", "O'学"},       {"bankno", "O'卡"},           {"Educationname", "大学'专科"},
            {"sclassname", "普通'全日制"}, {"state", "在'读"},      {"admissiondate", "2'13"},
            {"departno", "0'1"},     {"departname", "计算'机系"},  {"professionno", "M'1"},
            {"professionname", "软件'技术"}, {"classno", "C'1"},  {"classname", "2013'软件1班"},
            {"gender", "女'"}};
        QStringList where;
        QVariantList values;
        for (const auto& [column, value] : stored) {
            where << column + " = ?";
            values << value;
        }
        QCOMPARE(p.t.Count("student", where.join(" and ") + " and gradmark = 0", values), 1);
        QCOMPARE(p.t.Count("costdata", where.join(" and ") + " and schoolyear = '2013' and loanbz = 0 and "
                                                             "tuition = 0 and tuitionstandard = 0",
                           values),
                 1);
        QVERIFY(GridIds().contains(id));
        QCOMPARE(p.t.Count("Rtatestudent"), 0);

        // without a fee year: the register row alone
        Click(stuinto, "ToolButton5");
        FillCard("770101199001010077", "周八");
        stuinto->ComboBox8->setCurrentIndex(-1);
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("student", "idnum = '770101199001010077'"), 1);
        QCOMPARE(p.t.Count("costdata", "idnum = '770101199001010077'"), 0);
        // without an ID number: no ledger row either, and no clash with another student without one
        for (int i = 0; i < 2; ++i) {
            Click(stuinto, "ToolButton5");
            FillCard(QString(), "无号");
            Choose(stuinto->ComboBox8, "2013");
            Save();
            QCOMPARE(Boxes(), QStringList{kSaved});
        }
        QCOMPARE(p.t.Count("student", "idnum = ''"), 2);
        QCOMPARE(p.t.Count("costdata", "idnum = '' or stuname = '无号'"), 0);

        // refused before writing, and still adding: a taken ID number, an
        // over-long code
        Click(stuinto, "ToolButton5");
        FillCard(kS1.toLower(), "重号");
        Save();
        QCOMPARE(Boxes(), QStringList{"提示信息|error|身份证号重复，不能保存。"});
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Adding);
        stuinto->Edit1->setText("880101199001010088");
        Choose(stuinto->ComboBox5, "M1234567890123456789012 软件技术");
        Save();
        QCOMPARE(Boxes(), QStringList{"提示信息|error|专业编号太长，不能超过20个字。"});
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Adding);
        // a name over 60 characters is cut to 60
        Choose(stuinto->ComboBox5, "M1 " + QString(70, QChar(u'长')));
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Cell(p, "student", "professionname", "880101199001010088"), QString(60, QChar(u'长')));
        QCOMPARE(p.t.Count("student"), 9);

        // "放弃" leaves the grid empty until the next query or add
        Click(stuinto, "ToolButton5");
        Click(stuinto, "ToolButton5");
        QCOMPARE(stuinto->ToolButton5->text(), QString("增加"));
        QVERIFY(!stuinto->ADOQuery1->Active());
        stuinto->close();
    }

    void modifyingAndTheStateChangeDialog() {
        Program p;
        SeedStudents(p);
        LedgerFromRegister(p, "student", kS1, "2012");
        Open();
        Query();
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        QCOMPARE(stuinto->OldStudyState, QString("在读"));
        Choose(stuinto->ComboBox14, "3 休学");
        stuinto->Edit13->setText(" 张三丰 ");
        // the grid stays on his row meanwhile, and the card with it
        ClickStudent(kS4);
        QCOMPARE(stuinto->Edit13->text(), QString(" 张三丰 "));
        QCOMPARE(stuinto->ADOQuery1->AsString("idnum"), kS1);
        Reply();
        QWidget* dialog = RunModal([] { Click(stuinto, "ToolButton3"); },
                                   [](QWidget* d) {
                                       auto* x = static_cast<Txxztbg*>(d);
                                       QCOMPARE(x->windowTitle(), QString("变更学习状态"));
                                       QCOMPARE(x->Edit1->text(), kS1);
                                       QCOMPARE(x->Edit2->text(), QString("2013"));
                                       QCOMPARE(x->Edit3->text(), QString("1 普通全日制"));
                                       QCOMPARE(x->Edit4->text(), QString("在读"));
                                       QCOMPARE(x->Edit5->text(), QString("3 休学"));
                                       QCOMPARE(x->Edit6->text(), QString("张三丰"));
                                       QCOMPARE(x->DateTimePicker1->date(), QDate::currentDate());
                                       QCOMPARE(x->Edit7->text(), QString());
                                       x->DateTimePicker1->setDate(QDate(2024, 3, 5));
                                       x->Edit7->setText("  因病 休学'  ");
                                       Click(x, "Button1");
                                   });
        QCOMPARE(dialog, static_cast<QWidget*>(xxztbg));
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Cell(p, "student", "stuname", kS1), QString("张三丰"));
        QCOMPARE(Cell(p, "student", "state", kS4), QString("在读"));
        // no fee year: every ledger row of the student
        QCOMPARE(p.t.Count("costdata", "idnum = ? and stuname = '张三丰' and state = '休学'", {kS1}), 2);
        QCOMPARE(p.t.Count("Rtatestudent", "idnum = ? and state = '在读' and state1 = '休学' and dates = ? and "
                                           "Reason = ? and stuname = '张三丰' and Educationname = '大学专科' and "
                                           "admissiondate = '2013' and sclassname = '普通全日制' and "
                                           "departname = '计算机系' and professionname = '软件技术' and "
                                           "classname = '2013软件1班'",
                           {kS1, QDate(2024, 3, 5), "因病 休学'"}),
                 1);

        // closing the dialog by its close box saves nothing and keeps modifying
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        Choose(stuinto->ComboBox14, "4 退学");
        RunModal([] { Click(stuinto, "ToolButton3"); },
                 [](QWidget* d) {
                     const QString kept = static_cast<Txxztbg*>(d)->Edit7->text();  // as typed before
                     d->close();
                     QCOMPARE(kept, QString("  因病 休学'  "));
                 });
        QCOMPARE(Boxes(), QStringList());
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Modifying);
        QCOMPARE(Cell(p, "student", "state", kS1), QString("休学"));
        QCOMPARE(p.t.Count("Rtatestudent"), 1);

        // with a fee year only that year's row; an unchanged state asks nothing
        Choose(stuinto->ComboBox14, "3 休学");
        stuinto->Edit4->setText("7777");
        Choose(stuinto->ComboBox8, "2013");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Cell(p, "student", "bankno", kS1), QString("7777"));
        QCOMPARE(p.Scalar("select bankno from costdata where idnum = ? and schoolyear = '2013'", {kS1}), QString("7777"));
        QCOMPARE(p.Scalar("select bankno from costdata where idnum = ? and schoolyear = '2012'", {kS1}), QString("6222"));
        QCOMPARE(p.t.Count("Rtatestudent"), 1);
        stuinto->close();
    }

    // A card is the row it writes: what was typed and given up never stays
    // on the card, and while a card is being changed the grid stays on its
    // row, so that the next 修改 and 保存 write that row with its own facts
    // and no other row changes.
    void aCardWritesTheRowItShows_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("another student typed over the card, 放弃") << "typed";
        QTest::newRow("another row clicked while modifying") << "click";
        QTest::newRow("down arrow while modifying") << "down";
        QTest::newRow("a heading clicked while modifying") << "heading";
    }
    void aCardWritesTheRowItShows() {
        QFETCH(QString, path);
        Program p;
        SeedStudents(p);
        Open();
        Query();
        const QStringList before = StoredStudents(p);
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        if (path == "typed") {  // 王小五's ID, name and examinee number
            stuinto->Edit1->setText(kS4);
            stuinto->Edit13->setText("王小五");
            stuinto->Edit2->setText("T004");
        } else if (path == "click") {
            ClickStudent(kS4);
        } else if (path == "down") {
            QTest::keyClick(stuinto->DBGridEh1->View(), Qt::Key_Down);
        } else {
            p.Exec("update student set stutestno = 'T000' where idnum = ?", {kS4});
            ClickHeading(stuinto->DBGridEh1, "stutestno");
        }
        Click(stuinto, "ToolButton4");  // 放弃
        // the card shows the grid's row again, and the grid is where it was
        QCOMPARE(stuinto->ADOQuery1->AsString("idnum"), kS1);
        QCOMPARE(stuinto->Edit1->text(), kS1);
        QCOMPARE(stuinto->Edit13->text(), QString("张三"));
        QCOMPARE(stuinto->Edit2->text(), QString("T001"));
        Click(stuinto, "ToolButton4");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        if (path == "heading") p.Exec("update student set stutestno = 'T004' where idnum = ?", {kS4});
        QCOMPARE(StoredStudents(p), before);
        stuinto->close();
    }

    // A save the database refuses half-way leaves register, ledger and log
    // as they were, and the card showing the grid's row again.
    void aFailedSaveWritesNothing() {
        Program p;
        SeedStudents(p);
        p.Exec("insert into costdata (idnum, stuname, schoolyear) values ('990101199001010099', '别人', '2013')");
        Open();
        Query();
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        stuinto->Edit1->setText("990101199001010099");  // the ledger has that number for 2013 already
        Choose(stuinto->ComboBox14, "3 休学");
        Reply();
        RunModal([] { Click(stuinto, "ToolButton3"); }, [](QWidget* d) { Click(d, "Button1"); });
        const QList<ui::RecordedMessage> boxes = Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption + "|" + boxes[0].text, QString("错误信息|保存失败。"));
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Browse);
        QCOMPARE(Cell(p, "student", "state", kS1), QString("在读"));
        QCOMPARE(p.t.Count("costdata", "idnum = ?", {kS1}), 1);
        QCOMPARE(p.t.Count("Rtatestudent"), 0);
        QVERIFY(GridIds().contains(kS1));

        // the grid is read again after the failure and the card shows its
        // row, not what was typed for another student: a 修改 then writes
        // that row as it is, never the typed number and name over it
        ClickStudent(kS4);
        Click(stuinto, "ToolButton4");
        stuinto->Edit1->setText("990101199001010099");
        stuinto->Edit13->setText("王小六");
        Save();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|保存失败。"});
        QCOMPARE(stuinto->Edit1->text(), stuinto->ADOQuery1->AsString("idnum"));
        QCOMPARE(stuinto->Edit13->text(), stuinto->ADOQuery1->AsString("stuname"));
        Click(stuinto, "ToolButton4");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("student", "idnum = '990101199001010099' or stuname = '王小六'"), 0);
        const QStringList names = {"张三", "李四", "王_五%", "王小五"};
        const QStringList ids = {kS1, kS2, kS3, kS4};
        for (int i = 0; i < ids.size(); ++i) QCOMPARE(Cell(p, "student", "stuname", ids[i]), names[i]);
        stuinto->close();
    }

    void deletingAStudent() {
        Program p;
        SeedStudents(p);
        // rows with money of any kind stay
        LedgerFromRegister(p, "student", kS1, "2012", ", tuition", {"100.5"});
        LedgerFromRegister(p, "student", kS1, "2011", ", loan", {"500"});
        LedgerFromRegister(p, "student", kS1, "2010", ", r_Mitraining", {"10"});
        LedgerFromRegister(p, "student", kS1, "2009", ", tuitionstandard", {"4500"});  // only due: goes
        Open();
        Query();
        ClickStudent(kS1);
        Reply(ui::Answer::No);
        Click(stuinto, "ToolButton2");
        QCOMPARE(p.t.Count("student", "idnum = ?", {kS1}), 1);
        Reply(ui::Answer::Yes);
        Reply();
        Click(stuinto, "ToolButton2");
        const QString question = "提示|question|您是否要删除学生“张三”（身份证号" + kS1 + "）的记录？";
        QCOMPARE(Boxes(), (QStringList{question, question,
                                       "提示信息|exclamation|成功删除该条记录。该学生在收费表中有3条记录已有收费、"
                                       "贷款或退费数据，未删除。"}));
        QCOMPARE(p.t.Count("student", "idnum = ?", {kS1}), 0);
        QCOMPARE(p.t.Count("costdata", "idnum = ?", {kS1}), 3);
        QVERIFY(!GridIds().contains(kS1));
        QCOMPARE(stuinto->Edit1->text(), stuinto->ADOQuery1->AsString("idnum"));  // the card shows the new row

        ClickStudent(kS4);
        Reply(ui::Answer::Yes);
        Reply();
        Click(stuinto, "ToolButton2");
        QCOMPARE(Boxes().value(1), QString("提示信息|exclamation|成功删除该条记录。"));
        QCOMPARE(p.t.Count("costdata", "idnum = ?", {kS4}), 0);
        stuinto->close();
    }

    // Another workstation adds a student of the same ID number and has not
    // yet committed when 保存 is clicked here: this save waits, finds the
    // number taken and adds nothing.
    void addingTheSameIdAtOnce() {
        Program p;
        SeedStudents(p);
        Open();
        Query();
        const QString id = QStringLiteral("660101199001010066");
        Click(stuinto, "ToolButton5");
        FillCard(id, "钱九");
        WhileOthersTransactionIsOpen(
            p.t.settings(),
            [&](db::Connection& other) {
                db::LockTable(other, "student");
                other.Exec("insert into student (idnum, stuname) values (?, '钱九')", {id});
            },
            [] { Save(); });
        QCOMPARE(Boxes(), QStringList{"提示信息|error|身份证号重复，不能保存。"});
        QCOMPARE(p.t.Count("student", "idnum = ?", {id}), 1);
        QCOMPARE(p.t.Count("costdata", "idnum = ?", {id}), 0);
        stuinto->close();
    }

    // Another workstation overwrites the student asked about while the
    // question is open (another ID and name, or only another name): nothing
    // is deleted, neither his register row nor his ledger row.
    void deletingAStudentChangedMeanwhile_data() {
        QTest::addColumn<QString>("newId");
        QTest::newRow("another student") << QStringLiteral("550101199001010055");
        QTest::newRow("renamed") << kS4;
    }
    void deletingAStudentChangedMeanwhile() {
        QFETCH(QString, newId);
        Program p;
        SeedStudents(p);
        Open();
        Query();
        ClickStudent(kS4);
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter([&] { other.Exec("update student set idnum = ?, stuname = '孙七' where idnum = ?", {newId, kS4}); },
                   ui::Answer::Yes);
        Reply();
        Click(stuinto, "ToolButton2");
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].contains("该记录已被其他用户修改或删除，没有删除。"), qPrintable(boxes[1]));
        QCOMPARE(p.t.Count("student", "idnum = ? and stuname = '孙七'", {newId}), 1);
        QCOMPARE(p.t.Count("costdata", "idnum = ?", {kS4}), 1);
        QVERIFY(GridIds().contains(newId));
        stuinto->close();
    }

    // A student another workstation deleted meanwhile: the layer says so,
    // nobody else goes, and the next question names the student then shown.
    void deletingAStudentAlreadyGone() {
        Program p;
        SeedStudents(p);
        Open();
        Query();
        ClickStudent(kS3);
        p.Exec("delete from student where idnum = ?", {kS3});
        Reply(ui::Answer::Yes);
        Reply();
        Click(stuinto, "ToolButton2");
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0], "提示|question|您是否要删除学生“王_五%”（身份证号" + kS3 + "）的记录？");
        QVERIFY2(boxes[1].contains("该记录已被其他用户修改或删除，没有删除。"), qPrintable(boxes[1]));
        QCOMPARE(p.t.Count("student"), 3);
        QCOMPARE(p.t.Count("costdata"), 5);
        QVERIFY(!GridIds().contains(kS3));
        // the card shows the row now current, and the question names it
        const QString shown = stuinto->ADOQuery1->AsString("idnum");
        QCOMPARE(stuinto->Edit1->text(), shown);
        Reply(ui::Answer::No);
        Click(stuinto, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"提示|question|您是否要删除学生“" + stuinto->ADOQuery1->AsString("stuname") +
                                      "”（身份证号" + shown + "）的记录？"});
        QCOMPARE(p.t.Count("student"), 3);
        stuinto->close();
    }

    // The card writes department, major and class as code and name, each
    // part to its own column of the register and the ledger; lengths are
    // the catalogue's and count characters; the grid's titles and widths
    // are the catalogue's.
    void cardColumnsFromTheCatalogue() {
        Program p;
        SeedStudents(p);
        Open();
        Query();
        const schema::Table& register_ = schema::Catalogue("student");
        for (int c = 0; c < stuinto->ADOQuery1->FieldCount(); ++c) {
            if (!stuinto->ADOQuery1->FieldVisible(c)) continue;
            const schema::Field& f = register_.At(stuinto->ADOQuery1->FieldName(c));
            QCOMPARE(stuinto->DBGridEh1->View()->columnWidth(c), f.GridWidth());
            QCOMPARE(stuinto->ADOQuery1->headerData(c, Qt::Horizontal).toString(), f.Title());
        }

        // the card's labels: the columns' captions, where the window gives none
        QHash<QWidget*, QString> labels;
        for (QLabel* l : stuinto->GroupBox2->findChildren<QLabel*>()) labels.insert(l->buddy(), l->text());
        const QList<QPair<QWidget*, QString>> expected = {
            {stuinto->ComboBox11, "学历层次："}, {stuinto->Edit1, "身份证号："}, {stuinto->ComboBox9, "级次："},
            {stuinto->ComboBox4, "部系："},       {stuinto->ComboBox6, "班级："}, {stuinto->Edit13, "学生姓名："},
            {stuinto->ComboBox16, "性别："}};
        for (const auto& [box, text] : expected) QCOMPARE(labels.value(box), text);

        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString id = QStringLiteral("990101199001010099");
        Click(stuinto, "ToolButton5");
        FillCard(id, QString(60, QChar(u'名')) + emoji);
        Save();
        QCOMPARE(Boxes(), QStringList{"提示信息|error|学生姓名太长，不能超过60个字。"});
        QCOMPARE(stuinto->EditMode(), ui::EditMode::Adding);
        const struct {
            QComboBox* box;
            QString text;
            QString refusal;
        } tooLong[] = {{stuinto->ComboBox4, "D12345678901 计算机系", "部系编号太长，不能超过10个字。"},
                       {stuinto->ComboBox6, QString(31, QChar('C')) + " 班", "班级编号太长，不能超过30个字。"},
                       {stuinto->ComboBox11, "2 " + QString(31, QChar(u'层')), "学历层次太长，不能超过30个字。"}};
        stuinto->Edit13->setText(QString(59, QChar(u'名')) + emoji);
        for (const auto& t : tooLong) {
            const QString before = t.box->currentText();
            Choose(t.box, t.text);
            Save();
            QCOMPARE(Boxes(), QStringList{"提示信息|error|" + t.refusal});
            Choose(t.box, before);
        }
        // a name part longer than its column is cut on a character
        Choose(stuinto->ComboBox4, "D9  " + QString(59, QChar(u'系')) + emoji + "尾 ");
        Choose(stuinto->ComboBox8, "2013");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        for (const char* table : {"student", "costdata"}) {
            QCOMPARE(Cell(p, table, "stuname", id), QString(59, QChar(u'名')) + emoji);
            QCOMPARE(Cell(p, table, "departno", id), QString("D9"));
            QCOMPARE(Cell(p, table, "departname", id), QString(59, QChar(u'系')) + emoji);
            QCOMPARE(Cell(p, table, "professionno", id), QString("M1"));
            QCOMPARE(Cell(p, table, "professionname", id), QString("软件技术"));
            QCOMPARE(Cell(p, table, "classno", id), QString("C1"));
            QCOMPARE(Cell(p, table, "classname", id), QString("2013软件1班"));
        }
        // the card shows the code and the name the row holds
        ClickStudent(id);
        QCOMPARE(stuinto->ComboBox4->currentText(), "D9 " + QString(59, QChar(u'系')) + emoji);
        stuinto->close();
    }

    void deletingAGrade() {
        Program p;
        SeedStudents(p);
        Open();
        Query();
        ClickStudent(kS1);
        Reply();
        Click(stuinto, "Button3");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|请选择要删除学生信息的级次。"});
        Choose(stuinto->ComboBox1, "2013");
        Reply(ui::Answer::No);
        Reply();
        Click(stuinto, "Button3");
        QCOMPARE(Boxes().value(1), QString("提示信息|exclamation|未进行删除操作。"));
        QCOMPARE(p.t.Count("student"), 4);
        Reply(ui::Answer::Yes);
        Reply();
        Click(stuinto, "Button3");
        QCOMPARE(Boxes(), (QStringList{"提示|question|删除后不可恢复，您确定还删除该级次学生信息吗？",
                                       "提示信息|exclamation|已删除该级次学生信息。"}));
        QCOMPARE(p.t.Count("student"), 1);
        QCOMPARE(p.t.Count("zstudent"), 1);
        QCOMPARE(p.t.Count("costdata"), 5);
        QVERIFY(!stuinto->ADOQuery1->Active());
        // the card is emptied with the grid
        QCOMPARE(stuinto->Edit1->text(), QString());
        QCOMPARE(stuinto->Edit13->text(), QString());
        stuinto->close();
    }

    void graduationMark() {
        Program p;
        SeedStudents(p);
        LedgerFromRegister(p, "student", kS1, "2012");
        Open();
        Reply();
        Click(stuinto, "Button2");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|首先查询要设置毕业标志的学生，再设置毕业标志。"});
        // after a query with conditions: its students and all their ledger rows
        Choose(stuinto->ComboBox1, "2013");
        Choose(stuinto->ComboBox15, "1 在读");
        Query();
        Reply();
        Click(stuinto, "Button2");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|标记完成。"});
        QCOMPARE(p.t.Count("student", "gradmark = 1"), 3);  // S1, S4 and S2 marked before
        QCOMPARE(p.t.Count("costdata", "gradmark = 1"), 4);  // S1 twice, S2, S4
        // without conditions the operator is told how many and may decline
        stuinto->ComboBox1->setCurrentIndex(-1);
        stuinto->ComboBox15->setCurrentIndex(-1);
        Query();
        Reply(ui::Answer::No);
        Click(stuinto, "Button2");
        QCOMPARE(Boxes(), QStringList{"提示|question|上次查询没有任何条件，将给学生信息中的全部4名学生设置毕业标志，确定吗？"});
        QCOMPARE(p.t.Count("student", "gradmark = 1"), 3);
        // the mark goes to the register the query read
        Choose(stuinto->ComboBox10, "3 中专");
        Query();
        Reply();
        Click(stuinto, "Button2");
        QCOMPARE(p.t.Count("zstudent", "gradmark = 1"), 1);
        QCOMPARE(p.t.Count("costdata", "gradmark = 1 and idnum = ?", {kZ1}), 1);
        QCOMPARE(Boxes(), QStringList{"提示信息|information|标记完成。"});
        stuinto->close();
    }

    // Under 修改 the card keeps the student's department, major and class
    // while the operator changes neither them nor a box above them: a class
    // not in his grade's list (a 复读 student, a class since removed) and a
    // major the code table changed since (renamed, renumbered, moved to
    // another department) survive a Tab through the card or a click into a
    // list and out, and 保存 writes the register and the ledger as they were.
    // A department the operator changes still narrows the major (listsCascade).
    void aModifiedCardKeepsItsStoredLists_data() {
        QTest::addColumn<QString>("change");  // of the code tables or the student, before the window opens
        QTest::addColumn<QString>("leave");   // "tab" or "click"
        const QStringList changes = {
            "update student set admissiondate = '2012', state = '复读'",  // his class is of 2013
            "update student set classno = 'C9', classname = '2013软件9班'",
            "update profession set professionname = '软件工程' where professionno = 'M1'",
            "update profession set professionno = 'M7' where professionno = 'M1'",
            "update profession set departno = '02' where professionno = 'M1'",
        };
        const QStringList names = {"a class of another grade", "a class since removed", "a major renamed",
                                   "a major renumbered", "a major moved"};
        for (int i = 0; i < changes.size(); ++i)
            for (const QString leave : {"tab", "click"})
                QTest::newRow(qPrintable(names[i] + ", " + leave)) << changes[i] << leave;
    }
    void aModifiedCardKeepsItsStoredLists() {
        QFETCH(QString, change);
        QFETCH(QString, leave);
        Program p;
        SeedStudents(p);
        const bool student = change.startsWith("update student");
        if (student) {
            p.Exec(change + " where idnum = ?", {kS1});
            p.Exec(QString(change).replace("update student", "update costdata") + " where idnum = ?", {kS1});
        } else {
            p.Exec(change);
        }
        Open();
        QVERIFY(ShowActive(stuinto));
        Query();
        const QStringList before = StoredStudents(p);
        ClickStudent(kS1);
        Click(stuinto, "ToolButton4");
        if (leave == "tab") {
            for (QWidget* box : QList<QWidget*>{stuinto->ComboBox9, stuinto->ComboBox4, stuinto->ComboBox5,
                                                stuinto->ComboBox6})
                Leave(box);
        } else {  // from 部系 to 姓名, into 专业 and out
            for (QWidget* box : QList<QWidget*>{stuinto->ComboBox4, stuinto->Edit13, stuinto->ComboBox5,
                                                stuinto->Edit13})
                box->setFocus();
        }
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(StoredStudents(p), before);
        stuinto->close();
    }

    // The query's lists are refilled only when a box they depend on
    // changed: the department or the major left as it was keeps the major
    // and the class chosen below it (and a list not refilled does not offer
    // a major added meanwhile); another department still empties the major.
    void aListIsRefilledOnlyWhenItsBoxChanged() {
        Program p;
        SeedStudents(p);
        Open();
        Choose(stuinto->ComboBox2, "01 计算机系");
        Leave(stuinto->ComboBox2);
        Choose(stuinto->ComboBox3, "M1 软件技术");
        Leave(stuinto->ComboBox3);
        Choose(stuinto->ComboBox7, "C1 2013软件1班");
        p.Exec("insert into profession (professionno, professionname, departno) values ('M3', '网络技术', '01')");
        for (QComboBox* box : {stuinto->ComboBox2, stuinto->ComboBox3, stuinto->ComboBox2}) Leave(box);
        QCOMPARE(stuinto->ComboBox3->currentText() + "|" + stuinto->ComboBox7->currentText(),
                 QString("M1 软件技术|C1 2013软件1班"));
        QCOMPARE(stuinto->ComboBox3->count(), 1);
        Choose(stuinto->ComboBox2, "02 外语系");
        Leave(stuinto->ComboBox2);
        QCOMPARE(stuinto->ComboBox3->currentText(), QString());
        QCOMPARE(stuinto->ComboBox3->count(), 1);
        Choose(stuinto->ComboBox2, "01 计算机系");
        Leave(stuinto->ComboBox2);
        QCOMPARE(stuinto->ComboBox3->count(), 2);
        stuinto->close();
    }
};

VELDOR_TEST_MAIN(StuintoTest)
#include "stuinto_test.moc"
