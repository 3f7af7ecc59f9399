// The adjustment window: its showing, the student look-up, the four kinds of
// move between fee items, the refusals that leave every table as it was, a
// failure before the log row, two workstations moving one row, and the
// question about exported rows.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <tuple>

#include "QueryFixture.h"
#include "common/Session.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/FocusLeave.h"
#include "queries/Adjust.h"
#include "queries/Sftz.h"
#include "schema/Withholding.h"

using namespace testsupport;
using namespace queries_test;

namespace {

const QString kDone = QStringLiteral("信息|information|调账成功。");
const QDate kPaid(2024, 9, 2);

// 张三 (A1) of level 大学专科, fee year 2024: his ledger row (tuition 1500
// collected, 300 for training) and a tuition withholding row of 1500, posted,
// without organisation; 李四 (B1) with a ledger row and an accommodation row.
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学专科')");
    p.Exec("insert into projectname (educationname, pcode, proname) values ('大学专科', '1', '学费'), "
           "('大学专科', '2', '住宿费'), ('大学专科', '3', '教材费'), ('大学专科', '4', '军训费'), "
           "('大学专科', '5', '代办费')");
    Register(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"stutestno", "T1"}, {"bankno", "6222001"},
                 {"admissiondate", "2023"}, {"departname", "计算机系"}, {"professionname", "软件技术"},
                 {"classname", "2023软件1班"}, {"Educationname", "大学专科"}});
    auto ledger = [&](const QString& id, const QString& name, const QString& card, const QString& tuition) {
        Ledger(p, {{"idnum", id}, {"stuname", name}, {"bankno", card}, {"schoolyear", "2024"},
                   {"Educationname", "大学专科"}, {"admissiondate", "2023"}, {"departno", "01"},
                   {"departname", "计算机系"}, {"professionno", "M1"}, {"professionname", "软件技术"},
                   {"classno", "C1"}, {"classname", "2023软件1班"}, {"tuition", tuition}, {"Mitraining", "300"}});
    };
    ledger("A1", "张三", "6222001", "1500");
    ledger("B1", "李四", "6222002", "0");
    p.Exec("insert into ktuition (schoolyear, paydate, idnum, bankno, stuname, mode, tuition, s_tuition, atuition, "
           "rmark, dcmark, Educationname) values ('2024', ?, 'A1', '6222001', '张三', '批量', 1500, 1500, 1500, 1, 0, "
           "'大学专科')",
           {kPaid});
    p.Exec("insert into kaccommodation (schoolyear, paydate, idnum, bankno, stuname, mode, accommodation, "
           "s_accommodation, aaccommodation, rmark, dcmark, Educationname) values ('2024', ?, 'B1', '6222002', '李四', "
           "'单笔', 800, 800, 800, 1, 0, '大学专科')",
           {kPaid});
}

// A value as text, amounts as the grids show them.
QString Value(Program& p, const QString& sql) {
    QVariant v;
    try {
        v = p.t.conn().Scalar(sql);
    } catch (const db::DbError& e) {
        return "error: " + e.detail();
    }
    if (v.isNull()) return QStringLiteral("NULL");
    if (const auto m = db::Money::FromDecimal(v.toString()); m && v.toString().contains('.'))
        return m->ToGeneral();
    if (v.typeId() == QMetaType::Double) return db::Money::FromVariant(v).ToGeneral();
    return v.toString();
}

// Every row of the tables a move writes, as text.
QStringList Everything(Program& p) {
    QStringList all;
    for (const schema::FeeItem& item : schema::FeeItems()) {
        QSqlQuery q = p.t.conn().Exec("select xid, " + item.amount + ", " + item.MovedIn() + ", " + item.MovedOut() +
                                      ", " + item.Adjusted() + ", " + item.Paid() + ", departno from " + item.table +
                                      " order by xid");
        while (q.next()) {
            QStringList row{item.table};
            for (int i = 0; i < 7; ++i) row << q.value(i).toString();
            all << row.join('|');
        }
    }
    QSqlQuery q = p.t.conn().Exec("select idno, tuition, accommodation, bookfee, Mitraining from costdata order by idno");
    while (q.next()) all << QStringLiteral("costdata|%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                                        q.value(2).toString(), q.value(3).toString(),
                                                                        q.value(4).toString());
    all << "Account|" + p.Scalar("select count(*) from Account");
    return all;
}

// The boxes as the operator fills them for 张三, the level and the year.
void Student(const QString& id = "A1", const QString& card = "6222001", const QString& name = "张三") {
    sftz->Edit2->setText(id);
    sftz->Edit3->setText(card);
    sftz->Edit4->setText(name);
    sftz->Edit5->setText("2023");
    sftz->Edit6->setText("计算机系");
    sftz->Edit7->setText("软件技术");
    sftz->Edit8->setText("2023软件1班");
}

// Shows the window, fills the boxes and makes the out and in choices.
void Choose(const QString& out, const QString& in) {
    sftz->show();
    sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
    sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
    sftz->DateTimePicker3->setDate(QDate(2024, 10, 8));
    sftz->ComboBox1->setEditText("2024");
    sftz->ComboBox2->setEditText("大学专科");
    Leave(sftz->ComboBox2);
    Student();
    sftz->ComboBox3->setEditText(out);
    sftz->ComboBox3Exit();
    if (in.isEmpty()) return;
    sftz->ComboBox4->setEditText(in);
    sftz->ComboBox4Exit();
}

// The out mode: whole ("") or part; the in mode: a new row or the current one.
void Modes(const QString& amount, bool modify) {
    (amount.isEmpty() ? sftz->RadioButton1 : sftz->RadioButton2)->setChecked(true);
    sftz->Edit9->setText(amount);
    (modify ? sftz->RadioButton4 : sftz->RadioButton3)->setChecked(true);
}

// The middle of a list's drop-down arrow, where the operator clicks.
QPoint Arrow(QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.subControls = QStyle::SC_All;
    return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list).center();
}

// The text shown in a list's open drop-down as its current entry.
QString OpenAt(QComboBox* list) { return list->view()->currentIndex().data().toString(); }

void Adjust() {
    Reply();
    Click(sftz, "ToolButton1");
}

// Over Seed: a second 张三, A0, of the lower ID, and C0 and C1, whom the
// card lists gave one card (6222C), each with his ledger row of 2024 and a
// posted tuition withholding row of 1500.
void SeedNamesakes(Program& p) {
    Seed(p);
    for (const auto& [id, name, card] : {std::tuple{"A0", "张三", "6222000"}, std::tuple{"C0", "赵六", "6222C"},
                                         std::tuple{"C1", "钱七", "6222C"}}) {
        Register(p, {{"idnum", id}, {"stuname", name}, {"bankno", card}, {"Educationname", "大学专科"}});
        Ledger(p, {{"idnum", id}, {"stuname", name}, {"bankno", card}, {"schoolyear", "2024"},
                   {"Educationname", "大学专科"}, {"tuition", "1500"}});
        p.Exec("insert into ktuition (schoolyear, paydate, idnum, bankno, stuname, mode, tuition, s_tuition, "
               "atuition, rmark, dcmark, Educationname) values ('2024', ?, ?, ?, ?, '批量', 1500, 1500, 1500, 1, 0, "
               "'大学专科')",
               {kPaid, id, card, name});
    }
}

}  // namespace

class SftzTest : public QObject {
    Q_OBJECT
private slots:
    // Size and limits, the guide, and what a showing resets; an operator of
    // other rights is refused by the window itself.
    void showing() {
        Program p;
        Seed(p);
        sftz->show();
        QCOMPARE(sftz->windowTitle(), QString("收费调账"));
        QCOMPARE(sftz->size(), QSize(926, 658));
        QCOMPARE(sftz->minimumSize(), QSize(812, 612));
        QCOMPARE(sftz->maximumSize(), QSize(926, 658));
        QVERIFY(!sftz->ToolButton1->isEnabled());
        QVERIFY(!sftz->ComboBox3->isEnabled() && !sftz->ComboBox4->isEnabled());
        QVERIFY(sftz->RadioButton1->isChecked() && sftz->RadioButton3->isChecked());
        QVERIFY(!sftz->Edit9->isVisible());
        QCOMPARE(sftz->ComboBox1->count(), 92);
        QCOMPARE(sftz->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(sftz->ComboBox2->currentText(), QString());
        QCOMPARE(sftz->focusWidget(), static_cast<QWidget*>(sftz->Edit1));
        QStringList guide;
        for (QLabel* label : sftz->GroupBox3->findChildren<QLabel*>())
            if (label->text().size() > 10) guide << label->styleSheet();
        QCOMPARE(guide.size(), 8);
        QCOMPARE(guide.count("color: red"), 2);
        sftz->RadioButton2->click();
        QVERIFY(sftz->Edit9->isVisible());
        sftz->ComboBox2->setEditText("大学专科");
        Leave(sftz->ComboBox2);
        QCOMPARE(sftz->ComboBox3->count(), 5);
        QCOMPARE(sftz->ComboBox4->itemText(1), QString("2 住宿费"));
        QVERIFY(sftz->ComboBox3->isEnabled());
        sftz->ComboBox2->setEditText("无项目");
        Leave(sftz->ComboBox2);
        QCOMPARE(sftz->ComboBox3->count(), 0);
        QVERIFY(sftz->ComboBox3->isEnabled());
        sftz->close();

        Session::Current().RightsLevel = "6";
        Reply();
        sftz->show();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|您没有使用该功能的权限。"});
        QTRY_VERIFY(!sftz->isVisible());
    }

    // The item lists act on a choice as the operator makes it, under his
    // eyes: a first click on the empty list's arrow opens it; a click on an
    // entry, or Alt+Down, an arrow and Enter, chooses it, the focus moves to
    // the item's grid and its rows show; Enter in a list with a typed item
    // does the same. The year list opens at the year shown; the ID and card
    // boxes show their numbers whole.
    void choicesByKeysAndClicks() {
        Program p;
        Seed(p);
        QVERIFY(ShowActive(sftz));
        sftz->ComboBox1->setFocus();
        QVERIFY(Press(sftz->ComboBox1, Qt::Key_Down, Qt::AltModifier));
        QVERIFY(sftz->ComboBox1->view()->isVisible());
        QCOMPARE(OpenAt(sftz->ComboBox1), QString::number(QDate::currentDate().year()));
        QVERIFY(Press(sftz->ComboBox1->view(), Qt::Key_Escape));
        sftz->ComboBox1->setEditText("2024");
        QVERIFY(ShowsWhole(sftz->Edit2, "11010519491231002X"));
        QVERIFY(ShowsWhole(sftz->Edit3, "6222020200112233445"));
        Student();
        sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
        sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
        sftz->ComboBox2->setEditText("大学专科");
        Leave(sftz->ComboBox2);

        // 调出项目 with the mouse
        sftz->ComboBox3->setFocus();
        QTest::mouseClick(sftz->ComboBox3, Qt::LeftButton, {}, Arrow(sftz->ComboBox3));
        QAbstractItemView* list = sftz->ComboBox3->view();
        QVERIFY(list->isVisible());
        QCOMPARE(Boxes(), QStringList());
        QVERIFY(ClickEntry(sftz->ComboBox3, 0));
        QCOMPARE(sftz->ComboBox3->currentText(), QString("1 学费"));
        QCOMPARE(FocusName(), QString("DBGridEh1"));
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 1);
        QVERIFY(sftz->ToolButton1->isEnabled());

        // 调入项目 with the keys
        sftz->ComboBox4->setFocus();
        QVERIFY(Press(sftz->ComboBox4, Qt::Key_Down, Qt::AltModifier));
        list = sftz->ComboBox4->view();
        QVERIFY(list->isVisible());
        QCOMPARE(Boxes(), QStringList());
        QVERIFY(Press(list, Qt::Key_Home));
        QVERIFY(Press(list, Qt::Key_Return));
        QCOMPARE(sftz->ComboBox4->currentText(), QString("1 学费"));
        QCOMPARE(FocusName(), QString("DBGridEh2"));
        QCOMPARE(sftz->ADOQuery3->RecordCount(), 1);

        // an item typed, then Enter
        sftz->ComboBox4->setFocus();
        sftz->ComboBox4->setEditText("4 军训费");
        QVERIFY(Press(sftz->ComboBox4, Qt::Key_Return));
        QCOMPARE(FocusName(), QString("DBGridEh2"));
        QVERIFY(GridRows(sftz->DBGridEh2).first().contains("军训费"));
        QCOMPARE(sftz->ADOQuery3->RecordCount(), 1);
        QVERIFY(Boxes().isEmpty());
        sftz->close();
    }

    // The level acts when it is picked or left, not at each key. Picked from
    // its list by Enter it keeps the focus, the next Enter moves on to the
    // import dates; left as it was, the choices made for it stay. Typed key
    // by key the box keeps the focus and the whole text until Enter moves on;
    // then the item lists hold the new level's items and the rows shown for
    // the level before are gone with 调账.
    void levelByKeys() {
        Program p;
        Seed(p);
        p.Exec("insert into education (ecode, educationname) values ('02', '大学本科')");
        p.Exec("insert into projectname (educationname, pcode, proname) values ('大学本科', '1', '学费')");
        QVERIFY(ShowActive(sftz));
        sftz->ComboBox1->setEditText("2024");
        sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
        sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
        Student();

        sftz->ComboBox2->setFocus();
        QVERIFY(Press(sftz->ComboBox2, Qt::Key_Down, Qt::AltModifier));
        QAbstractItemView* levels = sftz->ComboBox2->view();
        QVERIFY(Press(levels, Qt::Key_Home));
        QVERIFY(Press(levels, Qt::Key_Return));
        QCOMPARE(sftz->ComboBox2->currentText(), QString("大学专科"));
        QCOMPARE(FocusName(), QString("ComboBox2"));
        QCOMPARE(sftz->ComboBox3->count(), 5);
        QVERIFY(Press(sftz->ComboBox2, Qt::Key_Return));
        QCOMPARE(FocusName(), QString("DateTimePicker1"));
        sftz->ComboBox3->setEditText("1 学费");
        sftz->ComboBox3Exit();
        sftz->ComboBox4->setEditText("2 住宿费");
        sftz->ComboBox4Exit();
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 1);
        QVERIFY(sftz->ADOQuery3->Active());
        QVERIFY(sftz->ToolButton1->isEnabled());

        sftz->ComboBox2->setFocus();
        QVERIFY(Press(sftz->ComboBox2, Qt::Key_Return));
        QCOMPARE(sftz->ComboBox3->currentText(), QString("1 学费"));
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 1);
        QVERIFY(sftz->ToolButton1->isEnabled());

        sftz->ComboBox2->setFocus();
        sftz->ComboBox2->clearEditText();
        Type("大学本科");
        QCOMPARE(FocusName(), QString("ComboBox2"));
        QCOMPARE(sftz->ComboBox2->currentText(), QString("大学本科"));
        QCOMPARE(sftz->ComboBox3->count(), 5);
        QVERIFY(Press(sftz->ComboBox2, Qt::Key_Return));
        QCOMPARE(FocusName(), QString("DateTimePicker1"));
        QCOMPARE(sftz->ComboBox3->count(), 1);
        QCOMPARE(sftz->ComboBox4->itemText(0), QString("1 学费"));
        QCOMPARE(sftz->ComboBox3->currentText(), QString());
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 0);
        QVERIFY(!sftz->ADOQuery3->Active());
        QVERIFY(!sftz->ToolButton1->isEnabled());
        QVERIFY(Boxes().isEmpty());
        sftz->close();
    }

    // By examinee number, ID, card or name; the register first, then the
    // ledger; nothing for level 其它; a quote is a character.
    void lookup() {
        Program p;
        Seed(p);
        sftz->show();
        sftz->Edit1->setText(" T1 ");
        sftz->Edit1Exit();
        QCOMPARE(sftz->Edit2->text(), QString("A1"));
        QCOMPARE(sftz->Edit4->text(), QString("张三"));
        QCOMPARE(sftz->Edit5->text(), QString("2023"));
        QCOMPARE(sftz->Edit8->text(), QString("2023软件1班"));
        sftz->Edit3->setText("6222002");  // 李四 is in the ledger only
        sftz->Edit3Exit();
        QCOMPARE(sftz->Edit4->text(), QString("李四"));
        QCOMPARE(sftz->Edit6->text(), QString("计算机系"));
        Reply();
        sftz->Edit4->setText("O'Neil");
        sftz->Edit4Exit();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|您查询的同学没有找到，请输入正确的查询条件。"});
        QCOMPARE(sftz->Edit4->text(), QString("O'Neil"));
        sftz->ComboBox2->setEditText("其它");
        sftz->Edit2->setText("A1");
        sftz->Edit2Exit();
        QCOMPARE(sftz->Edit4->text(), QString("O'Neil"));
        sftz->close();
    }

    // A key typed over after the choices were made for 张三. Left, the
    // look-up shows another payer and takes both grids and 调账 with it, or
    // shows 张三 again (by another key) and keeps them; still in the box,
    // 调账 refuses. Only 张三's own rows ever move.
    void anotherPayerAfterTheChoices_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("said");  // at 调账; "" when 调账 is off
        const QString refused =
            "错误信息|error|检索条件中的学生与调出记录的学生不符，没有调账，请重新查询学生并选择调出项目。";
        QTest::newRow("李四's ID, looked up") << "Edit2" << "B1" << true << "";
        QTest::newRow("李四's card, looked up") << "Edit3" << "6222002" << true << "";
        QTest::newRow("李四's ID, still in the box") << "Edit2" << "B1" << false << refused;
        QTest::newRow("a name, still in the box") << "Edit4" << "李四" << false << refused;
        QTest::newRow("an examinee number, still in the box") << "Edit1" << "T9" << false << refused;
        QTest::newRow("张三's examinee number, looked up") << "Edit1" << "T1" << true << kDone;
    }
    void anotherPayerAfterTheChoices() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QString, said);
        Program p;
        Seed(p);
        QVERIFY(ShowActive(sftz));
        Choose("1 学费", "2 住宿费");
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 1);
        QVERIFY(sftz->ToolButton1->isEnabled());
        const QStringList before = Everything(p);
        auto* key = sftz->findChild<QLineEdit*>(box);
        key->setFocus();
        key->selectAll();
        Type(typed);
        if (leave) Leave(key);
        QVERIFY(Boxes().isEmpty());
        if (said.isEmpty()) {
            QCOMPARE(sftz->Edit2->text(), QString("B1"));
            QCOMPARE(sftz->Edit4->text(), QString("李四"));
            QVERIFY(!sftz->ADOQuery2->Active() && !sftz->ADOQuery3->Active());
            QVERIFY(!sftz->ToolButton1->isEnabled());
            QVERIFY(!TryClick(sftz, "ToolButton1", nullptr));
            // chosen again, the rows are 李四's, who paid no tuition
            Reply();
            sftz->ComboBox3Exit();
            QCOMPARE(Boxes(), QStringList{"错误信息|error|调出项目金额为0，不能调账。"});
            QCOMPARE(Everything(p), before);
            return;
        }
        Reply();
        Click(sftz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{said});
        if (said != kDone) {
            QCOMPARE(Everything(p), before);
            return;
        }
        QCOMPARE(Value(p, "select c_tuition from ktuition where idnum = 'A1'"), QString("1500"));
        QCOMPARE(Value(p, "select count(*) from kaccommodation where idnum = 'B1'"), QString("1"));
        QCOMPARE(Value(p, "select accommodation from costdata where idnum = 'B1'"), QString("0"));
        QCOMPARE(Value(p, "select idnum || stuname from Account"), QString("A1张三"));
    }

    // The log row takes the grade, department, major and class of the
    // ledger row the move goes through, whatever the boxes show (the
    // register's row, or texts typed there).
    void logTakesTheLedgerRowsClass() {
        Program p;
        Seed(p);
        p.Exec("update costdata set admissiondate = '2022', departname = '信息系', professionname = '网络技术', "
               "classname = '2022网络2班' where idnum = 'A1'");
        Choose("1 学费", "2 住宿费");
        sftz->Edit5->setText("2024");
        sftz->Edit6->setText("外语系");
        sftz->Edit7->setText("英语");
        sftz->Edit8->setText("2024英语1班");
        Adjust();
        QCOMPARE(Boxes(), QStringList{kDone});
        QCOMPARE(Value(p, "select admissiondate || '|' || departname || '|' || professionname || '|' || classname "
                          "from Account"),
                 QString("2022|信息系|网络技术|2022网络2班"));
        sftz->close();
    }

    // A level typed and not left, then 调账: the level shown takes effect
    // first, as leaving the box does; the rows chosen for the level before
    // do not move and the items are to be chosen for the new one.
    void levelTypedThenAdjust() {
        Program p;
        Seed(p);
        p.Exec("insert into education (ecode, educationname) values ('02', '大学本科')");
        p.Exec("insert into projectname (educationname, pcode, proname) values ('大学本科', '1', '学费')");
        QVERIFY(ShowActive(sftz));
        Choose("1 学费", "2 住宿费");
        QVERIFY(sftz->ToolButton1->isEnabled());
        const QStringList before = Everything(p);
        sftz->ComboBox2->setFocus();
        sftz->ComboBox2->clearEditText();
        Type("大学本科");
        QCOMPARE(FocusName(), QString("ComboBox2"));
        Reply();
        Click(sftz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|学历层次、调出项目、调入项目不能为空。"});
        QCOMPARE(Everything(p), before);
        QCOMPARE(sftz->ComboBox3->count(), 1);
        QVERIFY(!sftz->ADOQuery2->Active() && !sftz->ToolButton1->isEnabled());
        sftz->close();
    }

    // The fee year or an import date changed after both items were chosen
    // (typed and not left, or picked): the rows read for the ones before go
    // with 调账, as on a level change, and nothing moves; chosen again, the
    // rows are those of the year and dates shown.
    void yearOrDatesChangedAfterTheChoices_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("缴费年份 typed, not left") << "year typed";
        QTest::newRow("缴费年份 picked") << "year picked";
        QTest::newRow("导入日期 from") << "from";
        QTest::newRow("导入日期 to") << "to";
    }
    void yearOrDatesChangedAfterTheChoices() {
        QFETCH(QString, change);
        Program p;
        Seed(p);
        QVERIFY(ShowActive(sftz));
        Choose("1 学费", "2 住宿费");
        QCOMPARE(sftz->ADOQuery2->RecordCount(), 1);
        QVERIFY(sftz->ToolButton1->isEnabled());
        const QStringList before = Everything(p);
        if (change == "year typed") {
            sftz->ComboBox1->setFocus();
            sftz->ComboBox1->lineEdit()->selectAll();
            Type("2023");
            QCOMPARE(FocusName(), QString("ComboBox1"));
        } else if (change == "year picked") {
            sftz->ComboBox1->setCurrentIndex(sftz->ComboBox1->findText("2023"));
        } else {
            // after or before the day 张三's tuition was imported
            if (change == "from") sftz->DateTimePicker1->setDate(kPaid.addDays(1));
            else sftz->DateTimePicker2->setDate(kPaid.addDays(-1));
        }
        QVERIFY(!sftz->ADOQuery2->Active() && !sftz->ADOQuery3->Active());
        QVERIFY(!sftz->ToolButton1->isEnabled());
        QVERIFY(!TryClick(sftz, "ToolButton1", nullptr));
        QCOMPARE(Everything(p), before);
        // chosen again: none of 张三's tuition is of that year or those dates
        sftz->ComboBox3->setCurrentIndex(0);  // "1 学费" from the list
        Reply();
        ui::LeaveFor(sftz->ComboBox3, sftz->DBGridEh1->View());
        QCOMPARE(Boxes(), QStringList{"错误信息|error|调出项目金额为0，不能调账。"});
        QVERIFY(!sftz->ToolButton1->isEnabled());
        QCOMPARE(Everything(p), before);
        sftz->close();
    }

    // The four kinds of move; each checks its rows afterwards ("sql|value").
    void moves_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QStringList>("expected");
        const QString newAccommodation = "from kaccommodation where idnum = 'A1'";
        QTest::newRow("tuition to accommodation, part, new row")
            << "1 学费" << "2 住宿费" << "500" << false
            << QStringList{"select c_tuition from ktuition|500",
                           "select s_tuition from ktuition|1000",
                           "select atuition from ktuition|1000",
                           "select r_accommodation " + newAccommodation + "|500",
                           "select accommodation " + newAccommodation + "|0",
                           "select s_accommodation " + newAccommodation + "|500",
                           "select aaccommodation " + newAccommodation + "|500",
                           "select rmark " + newAccommodation + "|1",
                           "select dcmark " + newAccommodation + "|0",
                           "select mode " + newAccommodation + "|批量",
                           "select paydate " + newAccommodation + "|2024-09-02",
                           "select departname " + newAccommodation + "|计算机系",
                           "select classno " + newAccommodation + "|C1",
                           "select tuition from costdata where idnum = 'A1'|1000",
                           "select accommodation from costdata where idnum = 'A1'|500",
                           "select accommodation from costdata where idnum = 'B1'|0",
                           "select count(*) from Account|1",
                           "select VAdjust || TAdjust || mode || paydate || adate from Account|学费住宿费批量2024-09-022024-10-08",
                           "select Vmoney from Account|500",
                           "select Tmoney from Account|500",
                           "select admissiondate || departname || classname from Account|2023计算机系2023软件1班"};
        QTest::newRow("tuition to training, whole")
            << "1 学费" << "4 军训费" << "" << false
            << QStringList{"select c_tuition from ktuition|1500", "select atuition from ktuition|0",
                           "select tuition from costdata where idnum = 'A1'|0",
                           "select Mitraining from costdata where idnum = 'A1'|1800",
                           "select Mitraining from costdata where idnum = 'B1'|300",
                           "select count(*) from kMitraining|0", "select Vmoney from Account|1500"};
        QTest::newRow("training to textbooks, part, new row")
            << "4 军训费" << "3 教材费" << "100" << false
            << QStringList{"select Mitraining from costdata where idnum = 'A1'|200",
                           "select bookfee from costdata where idnum = 'A1'|100",
                           "select r_bookfee from kbookfee|100", "select s_bookfee from kbookfee|100",
                           "select rmark from kbookfee|1", "select dcmark from kbookfee|0",
                           "select mode from kbookfee|NULL", "select paydate from kbookfee|NULL",
                           "select departno from kbookfee|01",
                           "select mode || paydate from Account|调账2024-10-08"};
        QTest::newRow("training to training, whole")
            << "4 军训费" << "4 军训费" << "" << true
            << QStringList{"select Mitraining from costdata where idnum = 'A1'|300",
                           "select VAdjust || TAdjust from Account|军训费军训费", "select Tmoney from Account|300"};
    }
    void moves() {
        QFETCH(QString, out);
        QFETCH(QString, in);
        QFETCH(QString, amount);
        QFETCH(bool, modify);
        QFETCH(QStringList, expected);
        Program p;
        Seed(p);
        Choose(out, in);
        QVERIFY(sftz->ToolButton1->isEnabled());
        Modes(amount, modify);
        Adjust();
        QCOMPARE(Boxes(), QStringList{kDone});
        for (const QString& check : expected) {
            const qsizetype bar = check.lastIndexOf('|');
            const QString sql = check.left(bar);
            QCOMPARE(Value(p, sql) + " ← " + sql, check.mid(bar + 1) + " ← " + sql);
        }
        // a picture of the window after the move, when asked for
        if (const QString shots = qEnvironmentVariable("VELDOR_SCREENSHOTS"); !shots.isEmpty())
            sftz->grab().save(QStringLiteral("%1/sftz-%2.png").arg(shots, QTest::currentDataTag()).replace(' ', '_'));
        // both grids read again
        if (!adjust::OnLedger(*adjust::ItemOf(out)))
            QCOMPARE(sftz->ADOQuery2->AsMoney("held"), db::Money::FromText(amount.isEmpty() ? "0" : "1000"));
        sftz->close();
    }

    // Each refusal comes before any write and leaves every table as it was.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("message");
        QTest::newRow("no ledger row of the year") << "noledger" << "2 住宿费" << "" << false
                                                   << "收费表中没有该学生本年度的收费记录，不能调账。";
        QTest::newRow("another student's in row") << "other" << "2 住宿费" << "" << true
                                                  << "调入记录与调出记录不是同一学生，不能调账。";
        QTest::newRow("above what remains") << "" << "2 住宿费" << "1500.01" << false
                                            << "调出金额不能超过该行可调金额1500元。";
        QTest::newRow("zero") << "" << "2 住宿费" << "0" << false << "调出金额必须大于0。";
        QTest::newRow("negative") << "" << "2 住宿费" << "-5" << false << "调出金额必须大于0。";
        QTest::newRow("not an amount") << "" << "2 住宿费" << "abc" << false << "金额";
        QTest::newRow("three decimals") << "" << "2 住宿费" << "1.005" << false << "金额";
        QTest::newRow("too much") << "" << "2 住宿费" << "99999999999999999" << false << "金额";
        QTest::newRow("empty in grid, modify") << "" << "2 住宿费" << "" << true << "未选择调入项目。";
        QTest::newRow("empty in grid, training") << "emptytraining" << "4 军训费" << "" << true << "未选择调入项目。";
        QTest::newRow("no card") << "nocard" << "2 住宿费" << "" << false << "身份证号、姓名不能为空。";
        QTest::newRow("item list emptied") << "noitem" << "2 住宿费" << "" << false
                                           << "学历层次、调出项目、调入项目不能为空。";
        QTest::newRow("unknown item typed later") << "unknown" << "2 住宿费" << "" << false
                                                  << "只能在学费、住宿费、教材费、军训费之间调账。";
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, amount);
        QFETCH(bool, modify);
        QFETCH(QString, message);
        Program p;
        Seed(p);
        if (kind == "noledger") p.Exec("update costdata set schoolyear = '2023' where idnum = 'A1'");
        Choose(kind == "emptytraining" ? "4 军训费" : "1 学费", "");
        // the in choice made for other boxes: every student of the level
        // (李四's row), or nobody
        if (kind == "other") Student("", "", "");
        if (kind == "emptytraining") Student("X9", "1", "无人");
        sftz->ComboBox4->setEditText(in);
        sftz->ComboBox4Exit();
        Student();
        if (kind == "other") QCOMPARE(sftz->ADOQuery3->RecordCount(), 1);
        QVERIFY(sftz->ToolButton1->isEnabled());
        if (kind == "nocard") sftz->Edit3->clear();
        if (kind == "noitem") sftz->ComboBox4->setEditText("");
        if (kind == "unknown") sftz->ComboBox4->setEditText("5 代办费");
        Modes(amount, modify);
        const QStringList before = Everything(p);
        Adjust();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|" + message), qPrintable(boxes[0]));
        QCOMPARE(Everything(p), before);
        sftz->close();
    }

    // An item outside the four is refused at either choice and disables 调账.
    void unknownItem() {
        Program p;
        Seed(p);
        Reply();
        Choose("1 学费", "5 代办费");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|只能在学费、住宿费、教材费、军训费之间调账。"});
        QVERIFY(!sftz->ToolButton1->isEnabled());
        Reply();
        sftz->ComboBox3->setEditText("5 代办费");
        sftz->ComboBox3Exit();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|只能在学费、住宿费、教材费、军训费之间调账。"});
        sftz->close();
    }

    // "整笔调出" after a part was moved takes what the row still holds; then
    // the row holds nothing and the out choice refuses it.
    void wholeAfterPart() {
        Program p;
        Seed(p);
        Choose("1 学费", "2 住宿费");
        Modes("500", false);
        Adjust();
        Modes("", false);
        Adjust();
        QCOMPARE(Boxes(), (QStringList{kDone, kDone}));
        QCOMPARE(Value(p, "select c_tuition from ktuition"), QString("1500"));
        QCOMPARE(Value(p, "select sum(r_accommodation) from kaccommodation where idnum = 'A1'"), QString("1500"));
        QCOMPARE(Value(p, "select tuition from costdata where idnum = 'A1'"), QString("0"));
        QCOMPARE(Value(p, "select accommodation from costdata where idnum = 'A1'"), QString("1500"));
        QCOMPARE(Value(p, "select sum(Vmoney) from Account"), QString("1500"));
        Reply();
        sftz->ComboBox3Exit();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|调出项目金额为0，不能调账。"});
        QVERIFY(!sftz->ToolButton1->isEnabled());
        sftz->close();
    }

    // A failure at the log row leaves the out row, the in row and the ledger
    // as they were.
    void failureBeforeLog() {
        Program p;
        Seed(p);
        if (Backend() == db::Backend::PostgreSQL) {
            p.Exec("create function refuse() returns trigger as $$ begin raise exception 'refused'; end $$ "
                   "language plpgsql");
            p.Exec("create trigger refuse before insert on Account for each row execute function refuse()");
        } else {
            p.Exec("create trigger refuse before insert on Account begin select raise(abort, 'refused'); end");
        }
        Choose("1 学费", "2 住宿费");
        Modes("500", false);
        const QStringList before = Everything(p);
        Adjust();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|调账失败，本次没有调整任何金额。"), qPrintable(boxes[0]));
        QCOMPARE(Everything(p), before);
        sftz->close();
    }

    // Another workstation moves the row's whole amount first: this one's
    // move writes nothing and says the row changed.
    void twoWorkstations() {
        Program p;
        Seed(p);
        Choose("1 学费", "2 住宿费");
        const QVariant key = sftz->ADOQuery2->Value("rowkey");
        db::Connection other;
        other.Open(p.t.settings());
        {
            db::Transaction tx(&other);
            adjust::Move move;
            move.out = &schema::FeeItemByCode("1");
            move.in = &schema::FeeItemByCode("4");
            move.outKey = key;
            move.outHeld = db::Money::FromText("1500");
            move.inKey = other.Scalar("select idno from costdata where idnum = 'A1'");
            move.date = QDate(2024, 10, 8);
            QCOMPARE(adjust::Apply(other, move), db::Money::FromText("1500"));
            tx.Commit();
        }
        other.Close();
        const QStringList before = Everything(p);
        Adjust();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|该记录已被其他用户修改或删除，没有保存。"});
        QCOMPARE(Everything(p), before);
        QCOMPARE(p.Scalar("select count(*) from Account"), QString("1"));
        sftz->close();
    }

    // The out choice asks about the first row only; a later exported row
    // chosen asks at 调账, and No writes nothing.
    void exportedSecondRow() {
        Program p;
        Seed(p);
        p.Exec("insert into ktuition (schoolyear, paydate, idnum, bankno, stuname, mode, tuition, s_tuition, atuition, "
               "rmark, dcmark, Educationname) values ('2024', ?, 'A1', '6222001', '张三', '单笔', 200, 200, 200, 1, 1, "
               "'大学专科')",
               {kPaid.addDays(1)});
        Choose("1 学费", "2 住宿费");
        QVERIFY(sftz->ToolButton1->isEnabled());
        QCOMPARE(Boxes(), QStringList());
        sftz->ADOQuery2->MoveTo(1);
        const QStringList before = Everything(p);
        Reply(ui::Answer::No);
        Click(sftz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"提示|question|本项目收费已经打票，是否调账？"});
        QCOMPARE(Everything(p), before);
        Reply(ui::Answer::Yes);
        Adjust();
        QCOMPARE(Boxes(), (QStringList{"提示|question|本项目收费已经打票，是否调账？", kDone}));
        QCOMPARE(Value(p, "select c_tuition from ktuition where mode = '单笔'"), QString("200"));
        QCOMPARE(Value(p, "select dcmark from kaccommodation where idnum = 'A1'"), QString("1"));

        // an exported first row asks at the choice; No disables 调账
        Reply(ui::Answer::No);
        p.Exec("update ktuition set dcmark = 1");
        sftz->ComboBox3Exit();
        QCOMPARE(Boxes(), QStringList{"提示|question|本项目收费已经打票，是否调账？"});
        QVERIFY(!sftz->ToolButton1->isEnabled());
        sftz->close();
    }

    // Bills made from the out row after the out choice, which asked nothing:
    // the move checks the flag as it writes and moves nothing; chosen again,
    // the row asks. On PostgreSQL an export that commits while the move
    // waits for the row is caught by the write itself.
    // The log row takes the grade, department, major and class of the
    // student's ledger row as another workstation's change that the move
    // waited for left them, not as they were before.
    void logTakesTheLedgerRowAfterTheWait() {
        Program p;
        Seed(p);
        Choose("1 学费", "2 住宿费");
        QCOMPARE(Boxes(), QStringList());
        WhileOthersTransactionIsOpen(
            p.t.settings(),
            [](db::Connection& other) {
                other.Exec("update costdata set classname = '2023软件2班', departname = '软件学院' where idnum = 'A1'");
            },
            [] { Adjust(); }, *db::Connection::Main());
        QCOMPARE(Boxes(), QStringList{kDone});
        QCOMPARE(Value(p, "select departname || '|' || classname from Account"), QString("软件学院|2023软件2班"));
        sftz->close();
    }

    void exportedMeanwhile() {
        Program p;
        Seed(p);
        Choose("1 学费", "2 住宿费");
        QCOMPARE(Boxes(), QStringList());
        const QStringList before = Everything(p);
        const QString exported = "update ktuition set dcmark = 1 where idnum = 'A1'";
        if (Backend() == db::Backend::PostgreSQL) {
            // the move waits for the other's commit and reads the row as it left it
            WhileAnotherWrites(p, exported, {}, [] { Adjust(); });
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + adjust::kExportedMeanwhile});
            QCOMPARE(Everything(p), before);
            p.Exec("update ktuition set dcmark = 0");
        }
        db::Connection other;
        other.Open(p.t.settings());
        other.Exec(exported);
        Adjust();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|" + adjust::kExportedMeanwhile});
        QCOMPARE(Everything(p), before);

        Reply(ui::Answer::Yes);
        sftz->ComboBox3Exit();
        Adjust();
        QCOMPARE(Boxes(), (QStringList{"提示|question|本项目收费已经打票，是否调账？", kDone}));
        QCOMPARE(Value(p, "select c_tuition from ktuition where idnum = 'A1'"), QString("1500"));
        QCOMPARE(Value(p, "select dcmark from kaccommodation where idnum = 'A1'"), QString("1"));
        sftz->close();
    }

    // A look-up runs when the operator asks for one: a key box left that he
    // did not change looks nothing up; a key that several students share (a
    // name, a card) takes none of them and says so, and 调账 moves nobody's
    // money until a key of one student is given.
    void aLookUpRunsWhenTheOperatorAsks_data() {
        QTest::addColumn<QStringList>("steps");  // "type BOX TEXT", "enter", "tab", "reply"
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("moved");  // whose tuition 调账 moved
        const QString shared = "错误信息|error|有2名同学的%1都是“%2”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。";
        const QString empty = "错误信息|error|身份证号、姓名不能为空。";
        QTest::newRow("A1's ID, Enter three times")
            << QStringList{"type Edit2 A1", "enter", "enter", "enter"} << QStringList{kDone} << "A1";
        QTest::newRow("张三 typed") << QStringList{"type Edit4 张三", "reply", "tab"}
                                    << QStringList{shared.arg("姓名", "张三"), empty} << "";
        QTest::newRow("a card of two") << QStringList{"type Edit3 6222C", "reply", "tab"}
                                       << QStringList{shared.arg("银行卡号", "6222C"), empty} << "";
        QTest::newRow("a card of two, then C1's ID")
            << QStringList{"type Edit3 6222C", "reply", "tab", "type Edit2 C1", "tab"}
            << QStringList{shared.arg("银行卡号", "6222C"), kDone} << "C1";
    }
    void aLookUpRunsWhenTheOperatorAsks() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, moved);
        Program p;
        SeedNamesakes(p);
        QVERIFY(ShowActive(sftz));
        sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
        sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
        sftz->ComboBox1->setEditText("2024");
        sftz->ComboBox2->setEditText("大学专科");
        Leave(sftz->ComboBox2);
        for (const QString& step : steps) {
            const QStringList w = step.split(' ');
            if (w[0] == "type") {
                auto* box = sftz->findChild<QLineEdit*>(w[1]);
                box->setFocus();
                box->selectAll();
                Type(w[2]);
            } else if (w[0] == "reply") {
                Reply();
            } else {
                Press(QApplication::focusWidget(), w[0] == "enter" ? Qt::Key_Return : Qt::Key_Tab);
            }
        }
        sftz->ComboBox3->setEditText("1 学费");
        sftz->ComboBox3Exit();
        sftz->ComboBox4->setEditText("2 住宿费");
        sftz->ComboBox4Exit();
        Adjust();
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(Value(p, "select COALESCE(max(idnum), '') from Account"), moved);
        QCOMPARE(Value(p, "select count(*) from ktuition where c_tuition > 0"), QString(moved.isEmpty() ? "0" : "1"));
        sftz->close();
    }
};

VELDOR_TEST_MAIN(SftzTest)
#include "sftz_test.moc"
