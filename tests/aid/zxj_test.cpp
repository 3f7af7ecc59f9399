// The grants window: its frame and pages, the conditions of both pages'
// queries, the rights rule, the export group, the query page's columns and
// footer, and the deduction of the arrears from one kind of aid.
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

#include "aid/AwardDeduction.h"
#include "aid/Zxj.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const QString kNoDepartment = QStringLiteral("提示信息|information|部系不能为空。");
const QString kBadYear = QStringLiteral("提示信息|information|奖助学金年份不正确。");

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
    QString id, name, stuno, grade, level, category, dept, deptName, major, klass, examinee;
};
const Student kA = {"110101200001011234", "张三", "S1", "2023", "大学专科", "普通全日制", "01", "计算机系", "M1", "C1", "T1"};
const Student kB = {"220", "李四", "S2", "2024", "大学本科", "三二分段", "02", "外语系", "M2", "C2", "T2"};
const Student kC = {"330", "王_五%", "S3", "2023", "大学专科", "普通全日制", "01", "计算机系", "M1", "C1", "T3"};
const Student kD = {"440", "O'Neil", "S4", "2024", "大学本科", "三二分段", "02", "外语系", "M2", "C2", "T4"};

// An aid row of the student, year and term, with amounts, arrears and marks
// by column name (the names are this test's own).
void AddAid(Program& p, const Student& s, const QString& year, const QString& term,
            const QVariantMap& values = {}) {
    QStringList columns = {"idnum", "stuname", "stuno", "admissiondate", "Educationname", "sclassname", "departno",
                           "departname", "professionno", "classno", "stutestno", "bankno", "schoolyear", "term"};
    QVariantList binds = {s.id,    s.name,     s.stuno,    s.grade,   s.level,        s.category, s.dept,
                          s.deptName, s.major, s.klass, s.examinee, "6222" + s.stuno, year,       term};
    QStringList marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        binds << (it.value().typeId() == QMetaType::QString ? db::Money::FromText(it.value().toString()).ToBind()
                                                            : it.value());
    }
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    p.Exec("insert into AwardHelp (" + columns.join(", ") + ") values (" + marks.join(", ") + ")", binds);
}

void AddLedger(Program& p, const Student& s, const QString& year) {
    p.Exec("insert into costdata (idnum, stuname, stuno, admissiondate, Educationname, sclassname, departno, "
           "departname, professionno, classno, stutestno, schoolyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {s.id, s.name, s.stuno, s.grade, s.level, s.category, s.dept, s.deptName, s.major, s.klass, s.examinee,
            year});
}

// The four students' aid rows of the condition table.
void SeedAid(Program& p) {
    SeedCodes(p);
    AddAid(p, kA, "2023", "第一学期", {{"GAward", "1000"}, {"qtuition", "500"}, {"qfmark", 1}, {"dcmark1", 1}});
    AddAid(p, kB, "2024", "第二学期", {{"GLAward", "500"}});
    AddAid(p, kC, "2025", "第一学期", {{"GAward", "200"}, {"qbookfee", "80"}, {"qfmark", 1}});
    AddAid(p, kD, "2024", "第一学期");
}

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
        if (auto* box = qobject_cast<QComboBox*>(boxes[i])) box->setEditText(texts.value(i));
        else static_cast<QLineEdit*>(boxes[i])->setText(texts.value(i));
    }
}

void ToQueryPage() { zxj->PageControl1->setCurrentIndex(1); }

// The query page's options: kind -1 "全部" or 0..6; query option 0 全部,
// 1 清费, 2 欠费; output option 0 全部, 1 已输出, 2 未输出.
void Options(int kind, int query = 0, int output = 0) {
    auto press = [](const QString& name) {
        auto* b = zxj->findChild<QRadioButton*>(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(name));
        b->click();
    };
    press(kind < 0 ? QString("RadioButton1") : QString("RadioButton%1").arg(kind + 2));
    Click(zxj, QString("RadioButton%1").arg(9 + query));
    press(QString("RadioButton%1").arg(12 + output));
}

// What a data set holds as "name year" per row, sorted.
QStringList Rows(const db::DataSet* ds, const QString& nameField, const QString& yearField) {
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

int TopIn(QWidget* box, QWidget* group) { return box->mapTo(group, QPoint(0, 0)).y(); }

void Settle() {
    zxj->layout()->activate();
    zxj->GroupBox1->layout()->activate();
    QCoreApplication::processEvents();
}

}  // namespace

class ZxjTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // the frame: size, lists, what each page shows and where its lines of
    // boxes sit
    void showingAndPages() {
        Program p;
        SeedCodes(p);
        QWidget* opened = RunModal([] { QMetaObject::invokeMethod(ui::MainWindow(), "N47Click"); },
                                   [](QWidget* w) { w->close(); });
        QCOMPARE(opened, static_cast<QWidget*>(zxj));
        zxj->show();
        QCOMPARE(zxj->windowTitle(), QString("学生奖助学金管理"));
        QCOMPARE(zxj->size(), QSize(1131, 773));
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(zxj->ComboBox5->currentText(), year);
        QCOMPARE(zxj->ComboBox6->currentText(), year);
        QCOMPARE(zxj->ComboBox5->count(), 92);
        QCOMPARE(zxj->ComboBox9->count(), 3);
        QCOMPARE(zxj->ComboBox9->currentText(), QString());
        QCOMPARE(zxj->ComboBox2->itemText(1), QString("02 外语系"));
        QCOMPARE(zxj->ComboBox8->itemText(0), QString("1 普通全日制"));
        QVERIFY(zxj->ToolButton4->isVisible() && !zxj->ToolButton4->isEnabled() && zxj->ToolButton3->isVisible());
        QVERIFY(!zxj->ToolButton2->isVisible() && !zxj->ToolButton5->isVisible());
        QVERIFY(!zxj->RadioButton1->isVisible() && !zxj->GroupBox5->isVisible() && !zxj->GroupBox6->isVisible());
        for (QWidget* w : zxj->AmountFields()) QVERIFY(!w->isEnabled());
        for (QWidget* w : QList<QWidget*>{zxj->SpeedButton1, zxj->SpeedButton2, zxj->SpeedButton3, zxj->Button1,
                                          zxj->CheckBox1, zxj->RadioButton15})
            QVERIFY(!w->isEnabled());
        QVERIFY(zxj->CheckBox1->isChecked() && zxj->RadioButton15->isChecked());
        Settle();
        QCOMPARE(TopIn(zxj->ComboBox1, zxj->GroupBox1), 23);
        QCOMPARE(TopIn(zxj->ComboBox8, zxj->GroupBox1), 68);
        QCOMPARE(TopIn(zxj->ComboBox5, zxj->GroupBox1), 114);

        ToQueryPage();
        Settle();
        QVERIFY(zxj->ToolButton2->isVisible() && zxj->ToolButton5->isVisible() && !zxj->ToolButton4->isVisible());
        QVERIFY(zxj->RadioButton1->isChecked() && zxj->RadioButton9->isChecked() && zxj->RadioButton12->isChecked());
        QVERIFY(zxj->RadioButton8->isVisible() && zxj->GroupBox6->isVisible());
        // as high as the group's title lets them, 31 and 32 apart
        QVERIFY(TopIn(zxj->ComboBox1, zxj->GroupBox1) <= 23);
        QCOMPARE(TopIn(zxj->Edit1, zxj->GroupBox1) - TopIn(zxj->ComboBox1, zxj->GroupBox1), 31);
        QCOMPARE(TopIn(zxj->ComboBox9, zxj->GroupBox1) - TopIn(zxj->Edit1, zxj->GroupBox1), 32);
        zxj->PageControl1->setCurrentIndex(0);
        Settle();
        QCOMPARE(TopIn(zxj->ComboBox5, zxj->GroupBox1), 117);
        QVERIFY(!zxj->RadioButton1->isVisible());

        // the cascade: a department lists its majors; the grade narrows the
        // classes of a major by the class's grade
        zxj->ComboBox2->setEditText("01 计算机系");
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(zxj->ComboBox3->count(), 1);
        zxj->ComboBox1->setEditText("2024");
        zxj->ComboBox3->setEditText("M1 软件技术");
        zxj->Conditions->Cascade()->MajorLeft();
        QCOMPARE(zxj->ComboBox4->count(), 1);
        QCOMPARE(zxj->ComboBox4->itemText(0), QString("C3 2024软件1班"));
        zxj->ComboBox3->setEditText(QString());
        zxj->Conditions->Cascade()->MajorLeft();  // full rights, no major: every class
        QCOMPARE(zxj->ComboBox4->count(), 3);
        zxj->ComboBox2->setEditText(QString());
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(zxj->ComboBox3->count(), 2);
        zxj->close();
        QCOMPARE(zxj->PageControl1->currentIndex(), 0);
    }

    void conditions_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<int>>("options");  // kind, query option, output option
        QTest::addColumn<QStringList>("found");
        const QList<int> all = {-1, 0, 0};
        auto years = [](const QString& from, const QString& to, const QString& term = {}) {
            QStringList b(13);
            b[10] = from;
            b[11] = to;
            b[12] = term;
            return b;
        };
        const QStringList everyone = {"O'Neil 2024", "张三 2023", "李四 2024", "王_五% 2025"};
        QTest::newRow("none") << QStringList() << all << everyone;
        QTest::newRow("grade") << QStringList{" 2023 "} << all << QStringList{"张三 2023", "王_五% 2025"};
        QTest::newRow("level") << QStringList{"", "01 大学本科"} << all << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("department") << QStringList{"", "", "01 计算机系"} << all
                                    << QStringList{"张三 2023", "王_五% 2025"};
        QTest::newRow("department without a blank: no condition") << QStringList{"", "", "01"} << all << everyone;
        QTest::newRow("major") << QStringList{"", "", "", "M2 英语"} << all << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("class") << QStringList{"", "", "", "", "C1 2023软件1班"} << all
                               << QStringList{"张三 2023", "王_五% 2025"};
        QTest::newRow("category alone") << QStringList{"", "", "", "", "", "2 三二分段"} << all
                                        << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("category typed") << QStringList{"", "", "", "", "", "三二分段"} << all
                                        << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("name, part of it") << QStringList{"", "", "", "", "", "", "三"} << all
                                          << QStringList{"张三 2023"};
        QTest::newRow("name with a quote") << QStringList{"", "", "", "", "", "", "o'neil"} << all
                                           << QStringList{"O'Neil 2024"};
        QTest::newRow("% in a name") << QStringList{"", "", "", "", "", "", "%"} << all << QStringList{"王_五% 2025"};
        QTest::newRow("_ in a name") << QStringList{"", "", "", "", "", "", "_"} << all << QStringList{"王_五% 2025"};
        QTest::newRow("ID") << QStringList{"", "", "", "", "", "", "", "220"} << all << QStringList{"李四 2024"};
        QTest::newRow("ID too long") << QStringList{"", "", "", "", "", "", "", QString(40, '1')} << all
                                     << QStringList();
        QTest::newRow("examinee number") << QStringList{"", "", "", "", "", "", "", "", "T4"} << all
                                         << QStringList{"O'Neil 2024"};
        QTest::newRow("student number") << QStringList{"", "", "", "", "", "", "", "", "", "S1"} << all
                                        << QStringList{"张三 2023"};
        QTest::newRow("years equal") << years("2024", "2024") << all << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("years, a range") << years(" 2023", "2024 ") << all
                                        << QStringList{"O'Neil 2024", "张三 2023", "李四 2024"};
        QTest::newRow("first year only") << years("2024", "") << all
                                         << QStringList{"O'Neil 2024", "李四 2024", "王_五% 2025"};
        QTest::newRow("last year only") << years("", "2023") << all << QStringList{"张三 2023"};
        QTest::newRow("second before the first") << years("2025", "2023") << all << QStringList();
        QTest::newRow("清费") << QStringList() << QList<int>{-1, 1, 0} << QStringList{"O'Neil 2024", "李四 2024"};
        QTest::newRow("欠费") << QStringList() << QList<int>{-1, 2, 0} << QStringList{"张三 2023", "王_五% 2025"};
        QTest::newRow("one kind") << QStringList() << QList<int>{1, 0, 0} << QStringList{"李四 2024"};
        QTest::newRow("one kind, exported") << QStringList() << QList<int>{0, 0, 1} << QStringList{"张三 2023"};
        QTest::newRow("one kind, not exported") << QStringList() << QList<int>{0, 0, 2}
                                                << QStringList{"王_五% 2025"};
        QTest::newRow("all kinds: output options ignored") << QStringList() << QList<int>{-1, 0, 1} << everyone;
        QTest::newRow("term") << years("", "", "第二学期") << all << QStringList{"李四 2024"};
        QTest::newRow("term typed freely") << years("", "", "第三学期'") << all << QStringList();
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
        QCOMPARE(zxj->WindowConnection()->Scalar("select count(*) from kAwardHelp").toInt(), found.size());
        zxj->close();
    }

    // a year box that is not four digits is refused before anything runs
    void badYears() {
        Program p;
        SeedAid(p);
        zxj->show();
        for (const auto& [from, to] : QList<QPair<QString, QString>>{{"20a3", ""}, {"2023", "13"}, {"二〇二三", ""}}) {
            for (int page : {0, 1}) {
                zxj->PageControl1->setCurrentIndex(page);
                SetBoxes({"", "", "", "", "", "", "", "", "", "", from, to});
                Reply();
                Click(zxj, "ToolButton1");
                QCOMPARE(Boxes(), QStringList{kBadYear});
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
        AddLedger(p, kA, "2023");
        AddLedger(p, kA, "2024");
        AddLedger(p, kB, "2024");
        AddAid(p, kB, "2024", "第一学期");
        zxj->show();
        SetBoxes({"", "", "", "", "", "", "", "", "", "", "", "", "第一学期"});
        Click(zxj, "ToolButton1");
        QCOMPARE(Rows(zxj->ADOQuery2, "姓名", "学号"), (QStringList{"张三 S1", "张三 S1", "李四 S2"}));
        QCOMPARE(Rows(zxj->ADOQuery1, "stuname", "schoolyear"),
                 (QStringList{"O'Neil 2024", "张三 2023", "李四 2024", "王_五% 2025"}));
        QCOMPARE(GridRows(zxj->DBGridEh2).first(), QString("身份证号|学号|姓名"));
        QCOMPARE(GridRows(zxj->DBGridEh1).first(), QString("身份证号|学号|姓名"));
        QVERIFY(zxj->SpeedButton1->isEnabled() && zxj->SpeedButton2->isEnabled() && zxj->SpeedButton3->isEnabled());
        QCOMPARE(zxj->EditMode, QString("0"));

        SetBoxes({"", "", "", "", "", "", "", "", "", "", "2024", "2024", "第一学期"});
        Click(zxj, "ToolButton1");
        QCOMPARE(Rows(zxj->ADOQuery2, "姓名", "学号"), (QStringList{"张三 S1", "李四 S2"}));
        QCOMPARE(Rows(zxj->ADOQuery1, "stuname", "schoolyear"), (QStringList{"O'Neil 2024", "李四 2024"}));

        // the amounts of the row clicked, in general format
        p.Exec("update AwardHelp set GAward = 1500, GHelp = 1500.5, Other = 0.25 where stuname = 'O''Neil'");
        Click(zxj, "ToolButton1");
        ClickRow(zxj->DBGridEh2, "stuname", "O'Neil");
        QCOMPARE(zxj->Edit5->text(), QString("1500"));
        QCOMPARE(zxj->ComboBox10->currentText(), QString("1500.5"));
        QCOMPARE(zxj->Edit10->text(), QString("0.25"));
        QCOMPARE(zxj->Edit6->text(), QString("0"));
        zxj->ClearAidAmountFields();
        for (QLineEdit* e : zxj->findChildren<QLineEdit*>())
            if (zxj->AmountFields().contains(e)) QCOMPARE(e->text(), QString());
        QCOMPARE(zxj->ComboBox10->currentText(), QString());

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
            Session::Current().RightsLevel = "6";
            Reply();
            Click(zxj, "ToolButton1");
            QCOMPARE(Boxes(), QStringList{kNoDepartment});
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
        QCOMPARE(zxj->ADOQuery10->RecordCount(), 4);
        // the department box left empty: refused below full rights
        Session::Current().RightsLevel = "4";
        Reply();
        zxj->Conditions->Cascade()->DepartmentLeft();
        QCOMPARE(Boxes(), QStringList{kNoDepartment});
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
        SetBoxes({"", "", "01 计算机系"});
        Options(-1);
        Click(zxj, "ToolButton1");
        QStringList rows = GridRows(zxj->DBGridEh3);
        QCOMPARE(rows.first(), QString("学历层次|级次|部系名称|专业名称|班级名称|享受年份|身份证号|学号|银行卡号|姓名|"
                                       "国家奖学金|国家励志奖学金|国家助学金|临时生活补贴|勤工助学|社会捐助|其它|"
                                       "欠学费|欠住宿费|欠教材费|欠军训费|欠费标志"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last(), QString("|合计|2||||||||1200|0|0|0|0|0|0|500|0|80|0|"));
        QCOMPARE(zxj->DBGridEh3->View()->columnWidth(9), 100);
        QCOMPARE(zxj->DBGridEh3->View()->columnWidth(10), 70);
        QCOMPARE(zxj->DBGridEh3->View()->columnWidth(20), 70);

        Options(0, 2);
        Click(zxj, "ToolButton1");
        rows = GridRows(zxj->DBGridEh3);
        QCOMPARE(rows.first(), QString("学历层次|级次|部系名称|专业名称|班级名称|享受年份|身份证号|学号|银行卡号|姓名|"
                                       "国家奖学金|欠学费|欠住宿费|欠教材费|欠军训费|扣学费|扣住宿费|扣教材费|扣军训费|"
                                       "导出标志|欠费标志"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1], QString("大学专科|2023|计算机系|||2023|110101200001011234|S1|6222S1|张三|"
                                  "1000|500|0|0|0|500|0|0|0|1|1"));
        QCOMPARE(rows.last(), QString("|合计|2||||||||1200|500|0|80|0|500|0|80|0||"));
        QCOMPARE(zxj->DBGridEh3->View()->columnWidth(14), 70);
        zxj->close();
    }

    void deduction_data() {
        QTest::addColumn<QVariantMap>("aid");
        QTest::addColumn<QString>("deducted");
        auto row = [](const QString& k, const QString& t, const QString& a = "0", const QString& b = "0",
                      const QString& m = "0") {
            return QVariantMap{{"GAward", k},  {"qtuition", t}, {"qaccommodation", a},
                               {"qbookfee", b}, {"qmitraining", m}, {"qfmark", 1}};
        };
        QTest::newRow("aid below the tuition") << row("300", "500") << "300.00 0.00 0.00 0.00";
        QTest::newRow("aid runs out at the textbooks") << row("800", "500", "200", "100", "50")
                                                       << "500.00 200.00 100.00 0.00";
        QTest::newRow("aid covers every item") << row("900", "500", "200", "100", "50")
                                               << "500.00 200.00 100.00 50.00";
        QTest::newRow("aid equal to the arrears") << row("850", "500", "200", "100", "50")
                                                  << "500.00 200.00 100.00 50.00";
        QTest::newRow("aid runs out at the accommodation") << row("600", "500", "200", "100")
                                                           << "500.00 100.00 0.00 0.00";
        QTest::newRow("aid runs out at the training") << row("820", "500", "200", "100", "50")
                                                      << "500.00 200.00 100.00 20.00";
        // an overpaid item counts with its sign, and the steps decide
        QTest::newRow("a negative item") << row("300", "400", "-100") << "300.00 -100.00 0.00 0.00";
        QTest::newRow("nothing owed") << row("300", "0") << "0.00 0.00 0.00 0.00";
        QVariantMap other = row("100", "500");
        other["GLAward"] = "5000";
        QTest::newRow("another kind's amount plays no part") << other << "100.00 0.00 0.00 0.00";
        QTest::newRow("fen exact") << row("0.30", "0.10", "0.20") << "0.10 0.20 0.00 0.00";
        QTest::newRow("fen exact, running out") << row("0.35", "0.10", "0.20", "0.10") << "0.10 0.20 0.05 0.00";
        QVariantMap paid = row("300", "500");
        paid["qfmark"] = 0;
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
        AddAid(p, kA, "2024", "第一学期", {{"GAward", "300"}, {"qtuition", "500"}, {"qfmark", 1}});
        AddAid(p, kA, "2024", "第二学期",
               {{"GAward", "1000"}, {"qtuition", "200"}, {"qaccommodation", "100"}, {"qfmark", 1}});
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
        db::Connection& mine = *zxj->WindowConnection();
        db::Connection other;
        other.Open(p.t.settings());
        const db::Statement first{" where AwardHelp.qfmark = 1 and AwardHelp.GAward > 0", {}};
        const db::Statement second{" where AwardHelp.qfmark = 1 and AwardHelp.GLAward > 0", {}};
        aid::SelectAidRows(mine, first);
        aid::SelectAidRows(other, second);
        aid::DeductArrearsFromAid(mine, first, 0);
        aid::DeductArrearsFromAid(other, second, 1);
        auto held = [](db::Connection& c) {
            QStringList rows;
            QSqlQuery q = c.Exec("select stuname, dtuition from kAwardHelp order by stuname");
            while (q.next()) rows << q.value(0).toString() + " " + db::Money::FromVariant(q.value(1)).ToFixed();
            return rows;
        };
        QCOMPARE(held(mine), QStringList{"张三 300.00"});
        QCOMPARE(held(other), (QStringList{"张三 100.00", "李四 500.00"}));
        // the window's query on the first leaves the second's rows alone
        zxj->show();
        ToQueryPage();
        SetBoxes({});
        Options(0, 2);
        Click(zxj, "ToolButton1");
        QCOMPARE(held(mine), QStringList{"张三 300.00"});
        QCOMPARE(held(other), (QStringList{"张三 100.00", "李四 500.00"}));
        zxj->close();
    }
};

QTEST_MAIN(ZxjTest)
#include "zxj_test.moc"
