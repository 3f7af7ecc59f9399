// The bank card window: its student list in both modes and registers, the
// change of one student's card with its log row, the refusals, and the
// change-log query, as an operator does them, on each back end.
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "CardFixture.h"
#include "bank/Yhkbd1.h"
#include "bank/Yhkcx.h"
#include "common/CascadingPickLists.h"
#include "platform/ui/Grid.h"
#include "shell/Windows.h"

using namespace testsupport;
using namespace cardfixture;

namespace {

// The question of a change, naming the student and both numbers.
QString AskChange(const QString& name, const QString& id, const QString& from, const QString& to) {
    return QStringLiteral("提示|question|您确定要将%1（身份证号：%2）的银行卡号由%3变更为%4吗？").arg(name, id, from, to);
}
const QString kChanged = QStringLiteral("提示信息|exclamation|变更成功。");
const QString kNotChanged = QStringLiteral("错误信息|error|没有执行变更操作。");
const QString kNoYear = QStringLiteral("错误信息|error|必须输入变动年份。");
const QString kChangedMeanwhile =
    QStringLiteral("错误信息|error|该学生的银行卡号已被其他用户变更，没有执行变更操作，请重新查询。");
const QString kNoList = QStringLiteral("错误信息|error|请先查询学生，并在学生列表中选定要变更银行卡号的学生。");

const QString kRegisteredTitles = QStringLiteral("身份证号|学号|姓名|信息表银行卡号|收费表银行卡号");
const QString kLedgerTitles = QStringLiteral("身份证号|学号|姓名|收费表银行卡号");

// Students: 甲 in `student` with ledger rows of this and last year, 乙 in
// `zstudent` (中专), 丙 with a ledger row only, 丁% whose name holds "%".
void Seed(Program& p) {
    SeedCodes(p);
    Register(p, "student", Id(1), "张甲", "R1");
    Ledger(p, Id(1), "张甲", ThisYear(), "L1");
    Ledger(p, Id(1), "张甲", LastYear(), "L1-OLD");
    Register(p, "zstudent", Id(2), "李乙", "R2", "中专");
    Ledger(p, Id(2), "李乙", ThisYear(), "L2", "中专");
    Ledger(p, Id(3), "王丙", ThisYear(), QVariant());
    Register(p, "student", Id(4), "赵丁%", "R4");
    Ledger(p, Id(4), "赵丁%", ThisYear(), "L4");
}

QString Line(const QStringList& cells) { return cells.join('|'); }

void Query() { Click(yhkbd, "ToolButton1"); }

// The log's rows as "bnum|idnum|stuname|oldbankno|newbankno|usebankno|Reason".
QStringList LogRows(Program& p) {
    QSqlQuery q = p.t.conn().Exec(
        "SELECT bnum, idnum, stuname, oldbankno, newbankno, usebankno, Reason, bdate FROM adminbank ORDER BY xid");
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i) cells << q.value(i).toString();
        cells << q.value(7).toDate().toString("yyyy-MM-dd");
        rows << Line(cells);
    }
    return rows;
}

// Opens the change-log dialog and lets `driver` work it.
void ChangeLog(const std::function<void(Tyhk*)>& driver) {
    RunModal([] { Click(yhkbd, "Button2"); }, [&](QWidget* w) { driver(static_cast<Tyhk*>(w)); });
}

}  // namespace

class CardsTest : public QObject {
    Q_OBJECT
private slots:
    void listsStudentsInBothModesAndRegisters() {
        Program p;
        Seed(p);
        QCOMPARE(shell::FindWindow("yhkbd"), static_cast<QWidget*>(yhkbd));
        yhkbd->show();
        QCOMPARE(yhkbd->windowTitle(), QString("银行卡变动处理"));
        QCOMPARE(yhkbd->ComboBox1->currentText(), ThisYear());
        QCOMPARE(yhkbd->ComboBox2->currentText(), QString());
        QVERIFY(yhkbd->RadioButton4->isChecked());
        QCOMPARE(yhkbd->DateTimePicker1->date(), QDate::currentDate());

        // registered, no level: the register `student`, the change year's rows
        Query();
        QCOMPARE(GridRows(yhkbd->DBGridEh1),
                 (QStringList{kRegisteredTitles, Line({Id(1), "S001", "张甲", "R1", "L1"}),
                              Line({Id(4), "S004", "赵丁%", "R4", "L4"})}));
        // "中专" joins `zstudent`
        Choose(yhkbd->ComboBox6, "3 中专");
        Query();
        QCOMPARE(GridRows(yhkbd->DBGridEh1), (QStringList{kRegisteredTitles, Line({Id(2), "S002", "李乙", "R2", "L2"})}));

        // unregistered, no level, no year: every ledger row, once per fee year
        yhkbd->RadioButton3->click();
        Choose(yhkbd->ComboBox6, "");
        yhkbd->ComboBox1->setEditText("");
        Query();
        QCOMPARE(GridRows(yhkbd->DBGridEh1).size(), 6);
        QCOMPARE(GridRows(yhkbd->DBGridEh1).value(0), kLedgerTitles);
        // a part of the name, "%" and "_" as characters
        const QList<QPair<QString, int>> names = {{"甲", 2}, {"%", 1}, {"_", 0}, {"丙", 1}};
        for (const auto& [name, rows] : names) {
            yhkbd->Edit4->setText(name);
            Query();
            QCOMPARE(GridRows(yhkbd->DBGridEh1).size() - 1, rows);
        }

        // a row clicked copies into the boxes: the ledger's number in this mode
        yhkbd->Edit4->setText("甲");
        yhkbd->ComboBox1->setEditText(ThisYear());
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        QCOMPARE(Line({yhkbd->Edit2->text(), yhkbd->Edit3->text(), yhkbd->Edit4->text(), yhkbd->Edit5->text()}),
                 Line({Id(1), "S001", "张甲", "L1"}));
        // the register's number while the list is of registered students
        yhkbd->RadioButton4->click();
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        QCOMPARE(yhkbd->Edit5->text(), QString("R1"));
        Shot(yhkbd, "after_query");
        QCOMPARE(Boxes(), QStringList());
        yhkbd->close();
    }

    void theCascadeFollowsTheLevel() {
        Program p;
        Seed(p);
        yhkbd->show();
        auto items = [](QComboBox* box) {
            QStringList all;
            for (int i = 0; i < box->count(); ++i) all << box->itemText(i);
            return all;
        };
        QCOMPARE(yhkbd->ComboBox4->count(), 0);
        Choose(yhkbd->ComboBox6, "3 中专");
        yhkbd->ComboBox3->setCurrentIndex(yhkbd->ComboBox3->findText("01 计算机系"));
        emit yhkbd->ComboBox3->activated(yhkbd->ComboBox3->currentIndex());
        QCOMPARE(items(yhkbd->ComboBox4), QStringList{"M2 会计"});
        QCOMPARE(yhkbd->ComboBox5->count(), 0);  // a changed department leaves the classes alone
        // a major typed lists its classes of the level and the grade
        yhkbd->ComboBox2->setEditText("2013");
        yhkbd->ComboBox4->setEditText("");
        for (const QChar c : QString("M2 会计")) {
            QTest::sendKeyEvent(QTest::Press, yhkbd->ComboBox4->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, yhkbd->ComboBox4->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(items(yhkbd->ComboBox5), QStringList{"C2 2013会计1班"});
        // the lists keep their items over another showing
        yhkbd->close();
        yhkbd->show();
        QCOMPARE(items(yhkbd->ComboBox5), QStringList{"C2 2013会计1班"});
        QCOMPARE(yhkbd->ComboBox3->currentText(), QString());
        yhkbd->close();
    }

    void changesRegisterLogAndTheChangeYearsLedgerRow() {
        Program p;
        Seed(p);
        yhkbd->show();
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        // the level box changed after the list was made does not move the change
        Choose(yhkbd->ComboBox6, "3 中专");
        yhkbd->Edit6->setText(" 6222NEW ");
        yhkbd->Edit1->setText(" 换卡 'x' ");
        yhkbd->DateTimePicker1->setDate(QDate(2026, 3, 4));
        Reply(ui::Answer::Yes);
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), (QStringList{AskChange("张甲", Id(1), "R1", "6222NEW"), kChanged}));
        QCOMPARE(LogRows(p), QStringList{Line({ThisYear(), Id(1), "张甲", "R1", "6222NEW", "6222NEW", "换卡 'x'",
                                               "2026-03-04"})});
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("6222NEW"));
        QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("6222NEW"));
        QCOMPARE(LedgerCard(p, Id(1), LastYear()), QString("L1-OLD"));
        QCOMPARE(RegisterCard(p, "student", Id(4)), QString("R4"));
        QCOMPARE(LedgerCard(p, Id(4), ThisYear()), QString("L4"));

        // an empty new number asks first; No changes nothing
        ClickRow(yhkbd->DBGridEh1, 1);
        yhkbd->Edit6->clear();
        Reply(ui::Answer::No);
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), (QStringList{"提示|question|新银行卡号为空，确定清除该学生的银行卡号吗？", kNotChanged}));
        QCOMPARE(LogRows(p).size(), 1);
        // No to the change itself
        yhkbd->Edit6->setText("X");
        Reply(ui::Answer::No);
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), (QStringList{AskChange("赵丁%", Id(4), "R4", "X"), kNotChanged}));
        // a change year that is not four digits
        for (const QString& year : {QString(""), QString("26"), QString("20x6")}) {
            yhkbd->ComboBox1->setEditText(year);
            Reply();
            Click(yhkbd, "ToolButton3");
            QCOMPARE(Boxes(), QStringList{kNoYear});
        }
        QCOMPARE(LogRows(p).size(), 1);
        QCOMPARE(RegisterCard(p, "student", Id(4)), QString("R4"));
        yhkbd->close();
    }

    // A new 查询 empties 原银行卡号, which showed the card of the student
    // picked from the list before; a row picked from the new list shows its
    // own, and the change goes to that student alone.
    void aNewQueryEmptiesTheOldNumber() {
        Program p;
        Seed(p);
        yhkbd->show();
        yhkbd->Edit2->setText(Id(1));
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        QCOMPARE(yhkbd->Edit5->text(), QString("R1"));
        // the pick filled the ID, number and name boxes: another student's ID
        yhkbd->Edit2->setText(Id(4));
        yhkbd->Edit3->clear();
        yhkbd->Edit4->clear();
        Query();
        QCOMPARE(GridRows(yhkbd->DBGridEh1).value(1), Line({Id(4), "S004", "赵丁%", "R4", "L4"}));
        QCOMPARE(yhkbd->Edit5->text(), QString());
        ClickRow(yhkbd->DBGridEh1, 0);
        QCOMPARE(yhkbd->Edit5->text(), QString("R4"));
        yhkbd->Edit6->setText("NEW");
        Reply(ui::Answer::Yes);
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), (QStringList{AskChange("赵丁%", Id(4), "R4", "NEW"), kChanged}));
        QCOMPARE(LogRows(p).value(0).section('|', 1, 4), Line({Id(4), "赵丁%", "R4", "NEW"}));
        QCOMPARE(RegisterCard(p, "student", Id(4)), QString("NEW"));
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("R1"));
        yhkbd->close();
    }

    // After 变更 the list and 原银行卡号 show the new number, the student
    // still picked: a second 变更 asks from it and is done, in either mode.
    void aSecondChangeStartsFromTheFirst_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("listed");  // 张甲's old number in the list
        QTest::newRow("已注册学生") << true << "R1";
        QTest::newRow("未注册学生") << false << "L1";
    }
    void aSecondChangeStartsFromTheFirst() {
        QFETCH(bool, registered);
        QFETCH(QString, listed);
        Program p;
        Seed(p);
        yhkbd->show();
        (registered ? yhkbd->RadioButton4 : yhkbd->RadioButton3)->click();
        Query();
        QStringList rows = GridRows(yhkbd->DBGridEh1);
        ClickRow(yhkbd->DBGridEh1, 0);
        QString from = listed;
        for (const QString to : {"NEW1", "NEW2"}) {
            yhkbd->Edit6->setText(to);
            Reply(ui::Answer::Yes);
            Reply();
            Click(yhkbd, "ToolButton3");
            QCOMPARE(Boxes(), (QStringList{AskChange("张甲", Id(1), from, to), kChanged}));
            QCOMPARE(yhkbd->Edit5->text(), to);
            QCOMPARE(yhkbd->ADOQuery1->Row(), 0);
            // his row alone shows another number
            rows[1] = registered ? Line({Id(1), "S001", "张甲", to, to}) : Line({Id(1), "S001", "张甲", to});
            QCOMPARE(GridRows(yhkbd->DBGridEh1), rows);
            from = to;
        }
        QCOMPARE(LogRows(p).size(), 2);
        QCOMPARE(LogRows(p).value(1).section('|', 3, 4), QString("NEW1|NEW2"));
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("NEW2"));
        QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("NEW2"));
        yhkbd->close();
    }

    void changeActsOnlyOnTheStudentList() {
        Program p;
        Seed(p);
        yhkbd->show();
        // no list yet
        yhkbd->Edit6->setText("N");
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kNoList});
        // an empty list
        yhkbd->Edit2->setText("NOBODY");
        Query();
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kNoList});
        // the grid shows the change log: clicks copy nothing, the change is refused
        yhkbd->Edit2->clear();
        Query();
        ChangeLog([](Tyhk* d) { Click(d, "Button1"); });
        QCOMPARE(GridRows(yhkbd->DBGridEh1).value(0), QString("变更年份|变更日期|身份证号|姓名|原银行卡号|现使用银行卡号|变更原因"));
        yhkbd->Edit6->setText("N");
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kNoList});
        QCOMPARE(p.t.Count("adminbank"), 0);
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("R1"));
        yhkbd->close();
    }

    // "变更" acts only on a row picked from the list since the last 查询,
    // while 身份证号, 姓名, 学号 and 原银行卡号 still show it; otherwise it
    // is refused and nothing changes. A step is "查询", "pick <row>",
    // "未注册学生" (the mode), or "<box>=<text>" typing over 身份证号 (Edit2),
    // 学号 (Edit3) or 姓名 (Edit4).
    void changeNeedsTheRowEveryBoxShows_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        const QString notShowing = QStringLiteral(
            "错误信息|error|%1与学生列表中选定的学生不符，没有执行变更操作，请在学生列表中重新选定要变更银行卡号的学生。");
        QTest::newRow("查询 of all, no row picked") << QStringList{"查询"} << kNoList;
        QTest::newRow("张甲 picked, 赵丁's ID typed over")
            << QStringList{"查询", "pick 0", "Edit2=" + Id(4)} << notShowing.arg("身份证号");
        QTest::newRow("赵丁 picked, then 查询 of 张甲 by name")
            << QStringList{"查询", "pick 1", "Edit2=", "Edit3=", "Edit4=张甲", "查询"} << kNoList;
        QTest::newRow("张甲 picked, his name typed over") << QStringList{"查询", "pick 0", "Edit4=赵丁%"}
                                                         << notShowing.arg("姓名");
        QTest::newRow("张甲 picked, the student number emptied") << QStringList{"查询", "pick 0", "Edit3="}
                                                                 << notShowing.arg("学号");
        QTest::newRow("张甲 picked, a new 查询 of the same list") << QStringList{"查询", "pick 0", "查询"} << kNoList;
        // every box shows the only row (王丙 has no card), and yet none was picked
        QTest::newRow("王丙's facts typed, 查询, no pick")
            << QStringList{"未注册学生", "Edit2=" + Id(3), "Edit3=S003", "Edit4=王丙", "查询"} << kNoList;
    }
    void changeNeedsTheRowEveryBoxShows() {
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        Program p;
        Seed(p);
        yhkbd->show();
        for (const QString& step : steps) {
            if (step == "查询") Query();
            else if (step == "未注册学生") yhkbd->RadioButton3->click();
            else if (step.startsWith("pick ")) ClickRow(yhkbd->DBGridEh1, step.mid(5).toInt());
            else yhkbd->findChild<QLineEdit*>(step.section('=', 0, 0))->setText(step.section('=', 1));
        }
        yhkbd->Edit6->setText("NEW");
        Reply();
        Click(yhkbd, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{message});
        QCOMPARE(p.t.Count("adminbank"), 0);
        for (int n : {1, 4}) {
            QCOMPARE(RegisterCard(p, "student", Id(n)), QString("R%1").arg(n));
            QCOMPARE(LedgerCard(p, Id(n), ThisYear()), QString("L%1").arg(n));
        }
        QCOMPARE(LedgerCard(p, Id(3), ThisYear()), QString("NULL"));
        yhkbd->close();
    }

    // What another workstation does while the question is open, and what
    // the change then writes: it changes the table the old number was listed
    // from only while that still holds the number; otherwise nothing, log
    // row included. `before` runs ahead of the query, `meanwhile` on a
    // second connection (a "?" takes the ID number, a second the change
    // year).
    void changeHoldsTheListedCard_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("student");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("registerCard");  // of `student`, afterwards
        QTest::addColumn<QString>("ledgerCard");    // of the change year
        const QString registerChanged = "UPDATE student SET bankno = 'C3' WHERE idnum = ?";
        const QString ledgerChanged = "UPDATE costdata SET bankno = 'C3' WHERE idnum = ? AND schoolyear = ?";
        QTest::newRow("registered, nothing meanwhile")
            << true << 1 << "" << QStringList{} << true << "NEW" << "NEW";
        QTest::newRow("registered, changed meanwhile")
            << true << 1 << "" << QStringList{registerChanged, ledgerChanged} << false << "C3" << "C3";
        QTest::newRow("registered, the register's card removed meanwhile")
            << true << 1 << "" << QStringList{"UPDATE student SET bankno = NULL WHERE idnum = ?"} << false << "NULL"
            << "L1";
        QTest::newRow("registered, only the ledger changed meanwhile")
            << true << 1 << "" << QStringList{ledgerChanged} << true << "NEW" << "NEW";
        QTest::newRow("unregistered, changed meanwhile")
            << false << 1 << "" << QStringList{ledgerChanged} << false << "R1" << "C3";
        QTest::newRow("unregistered, only the register changed meanwhile")
            << false << 1 << "" << QStringList{registerChanged} << true << "NEW" << "NEW";
        QTest::newRow("unregistered, no card and none meanwhile")
            << false << 3 << "" << QStringList{} << true << "NULL" << "NEW";
        QTest::newRow("unregistered, a card given meanwhile")
            << false << 3 << "" << QStringList{ledgerChanged} << false << "NULL" << "C3";
        // the register spells the name otherwise: left as it is, as before
        const QString renamed = "UPDATE student SET stuname = '张甲乙' WHERE idnum = ?";
        QTest::newRow("registered, named otherwise")
            << true << 1 << renamed << QStringList{} << true << "R1" << "NEW";
        QTest::newRow("registered, named otherwise, changed meanwhile")
            << true << 1 << renamed << QStringList{registerChanged} << false << "C3" << "L1";
    }
    void changeHoldsTheListedCard() {
        QFETCH(bool, registered);
        QFETCH(int, student);
        QFETCH(QString, before);
        QFETCH(QStringList, meanwhile);
        QFETCH(bool, changed);
        QFETCH(QString, registerCard);
        QFETCH(QString, ledgerCard);
        Program p;
        Seed(p);
        const QString id = Id(student);
        if (!before.isEmpty()) p.Exec(before, {id});
        yhkbd->show();
        (registered ? yhkbd->RadioButton4 : yhkbd->RadioButton3)->click();
        yhkbd->Edit2->setText(id);
        Query();
        QCOMPARE(yhkbd->ADOQuery1->RecordCount(), 1);
        ClickRow(yhkbd->DBGridEh1, 0);
        const QString listedOld = yhkbd->Edit5->text();
        yhkbd->Edit6->setText("NEW");
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter(
            [&] {
                for (const QString& sql : meanwhile)
                    other.Exec(sql, sql.count('?') == 1 ? QVariantList{id} : QVariantList{id, ThisYear()});
            },
            ui::Answer::Yes);
        Reply();
        Click(yhkbd, "ToolButton3");
        const QString name =
            p.Scalar("SELECT stuname FROM costdata WHERE idnum = ? AND schoolyear = ?", {id, ThisYear()});
        QCOMPARE(Boxes(), (QStringList{AskChange(name, id, listedOld.isEmpty() ? "（无）" : listedOld, "NEW"),
                                       changed ? kChanged : kChangedMeanwhile}));
        QCOMPARE(RegisterCard(p, "student", id), registerCard);
        QCOMPARE(LedgerCard(p, id, ThisYear()), ledgerCard);
        QCOMPARE(LogRows(p), changed ? QStringList{Line({ThisYear(), id, name, listedOld, "NEW", "NEW", "",
                                                          QDate::currentDate().toString("yyyy-MM-dd")})}
                                     : QStringList{});
        QVERIFY(yhkbd->isEnabled());
        yhkbd->close();
    }

    void aFailureAfterTheLogRowLeavesNothing() {
        Program p;
        Seed(p);
        if (Backend() == db::Backend::PostgreSQL) {
            p.Exec("CREATE FUNCTION refuse_card() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                   "LANGUAGE plpgsql");
            p.Exec("CREATE TRIGGER refuse_card BEFORE UPDATE ON costdata FOR EACH ROW EXECUTE FUNCTION refuse_card()");
        } else {
            p.Exec("CREATE TRIGGER refuse_card BEFORE UPDATE ON costdata BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        yhkbd->show();
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        yhkbd->Edit6->setText("NEW");
        Reply(ui::Answer::Yes);
        Reply();
        Click(yhkbd, "ToolButton3");
        const QList<ui::RecordedMessage> shown = Messages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].icon, ui::Icon::Error);
        QCOMPARE(p.t.Count("adminbank"), 0);
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("R1"));
        QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("L1"));
        QVERIFY(yhkbd->isEnabled());
        yhkbd->close();
    }

    void changeLogQuery() {
        Program p;
        Seed(p);
        const QDate today = QDate::currentDate();
        const QList<QVariantList> log = {{today, ThisYear(), Id(1), "张甲", "R1", "N1", "N1", "换卡"},
                                         {today, LastYear(), Id(2), "李乙", "R2", "N2", "N2", "补办"},
                                         {today.addDays(-1), ThisYear(), Id(4), "赵丁%", "R4", "N4", "N4", "挂失"}};
        for (const QVariantList& row : log)
            p.Exec("INSERT INTO adminbank (bdate, bnum, idnum, stuname, oldbankno, newbankno, usebankno, Reason) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   row);
        yhkbd->show();
        Query();
        ClickRow(yhkbd->DBGridEh1, 0);
        yhkbd->Edit6->setText("typed");

        // empty fields: today's changes of the change year
        ChangeLog([](Tyhk* d) {
            QCOMPARE(d->windowTitle(), QString("银行卡变更查询条件"));
            QCOMPARE(d->DateTimePicker1->date(), QDate::currentDate());
            QCOMPARE(d->Edit1->text() + d->Edit2->text(), QString());
            Click(d, "Button1");
        });
        const QString today_ = today.toString("yyyy-MM-dd");
        QCOMPARE(GridRows(yhkbd->DBGridEh1).mid(1), QStringList{Line({ThisYear(), today_, Id(1), "张甲", "R1", "N1", "换卡"})});
        QCOMPARE(yhkbd->Edit6->text() + yhkbd->Edit2->text(), QString());
        QCOMPARE(yhkbd->GridShowsStudents, 0);

        // the name exactly, a range of dates, the change year dropped
        yhkbd->ComboBox1->setEditText("");
        ChangeLog([&](Tyhk* d) {
            d->Edit2->setText("赵丁%");
            d->DateTimePicker1->setDate(today.addDays(-3));
            Click(d, "Button1");
        });
        QCOMPARE(GridRows(yhkbd->DBGridEh1).size(), 2);
        QCOMPARE(GridRows(yhkbd->DBGridEh1).value(1).section('|', 2, 3), QString(Id(4) + "|赵丁%"));
        // an ID number, of another change year
        ChangeLog([&](Tyhk* d) {
            d->Edit1->setText(Id(2));
            Click(d, "Button1");
        });
        QCOMPARE(GridRows(yhkbd->DBGridEh1).size(), 2);

        // closed by its frame: as "退出", the list and the boxes stay
        const QStringList before = GridRows(yhkbd->DBGridEh1);
        yhkbd->Edit6->setText("kept");
        ChangeLog([](Tyhk* d) {
            d->Edit1->setText(Id(1));
            d->close();
        });
        QCOMPARE(GridRows(yhkbd->DBGridEh1), before);
        QCOMPARE(yhkbd->Edit6->text(), QString("kept"));
        QVERIFY(CardChangeQuerySql.IsEmpty());
        QCOMPARE(Boxes(), QStringList());
        yhkbd->close();
    }
};

VELDOR_TEST_MAIN(CardsTest)
#include "cards_test.moc"
