// The fee standards window: a grade and level created, listed, edited one
// row at a time or by a column heading, deleted, and pushed into the ledger;
// every write limited to the grade and level chosen.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>

#include "platform/db/Money.h"
#include "reference/Sfbzsz.h"
#include "platform/db/Claim.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// The grid's heading row as GridRows returns it, the column titles joined by |. ClickHeading looks
// up the same titles.
const QString kHeadings = QStringLiteral("专业号|学历层次|专业名称|级次|学费标准|住宿费标准|教材费标准|军训费及其他");

// Two levels: M1 and M2 are 大学专科, B1 is 大学本科. There are no standards; each test adds its own.
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
           "('M1', '软件技术', '01', '大学专科'), ('M2', '网络技术', '01', '大学专科'), "
           "('B1', '计算机科学', '01', '大学本科')");
}

// Standards: major, grade, level and the four amounts.
void AddStandard(Program& p, const QString& major, const QString& grade, const QString& level,
                 const QStringList& amounts = {"0", "0", "0", "0"}) {
    // Amounts are passed as strings and default to four zeros.
    p.Exec("insert into coststandard (professionno, admissiondate, Educationname, tuitionstandard, "
           "accommodationstandard, bookfeestandard, Mitrainingstandard) values (?, ?, ?, ?, ?, ?, ?)",
           {major, grade, level, amounts[0], amounts[1], amounts[2], amounts[3]});
}

// Every standard as "major|grade|level|tuition|accommodation|books|training".
QStringList Standards(Program& p) {
    // Ordering by grade, then major keeps the list stable. Amounts go through ToFixed, so seeded
    // "100" reads as 100.00.
    QSqlQuery q = p.t.conn().Exec(
        "select professionno, admissiondate, Educationname, tuitionstandard, accommodationstandard, "
        "bookfeestandard, Mitrainingstandard from coststandard order by admissiondate, professionno");
    QStringList rows;
    while (q.next()) {
        QStringList cells = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        for (int i = 3; i < 7; ++i) cells << db::Money::FromVariant(q.value(i)).ToFixed();
        rows << cells.join('|');
    }
    return rows;
}

// Sets the lists' text only; nothing is queried until a button is clicked.
void Choose(const QString& grade, const QString& level) {
    sfbz->ComboBox1->setEditText(grade);
    sfbz->ComboBox2->setEditText(level);
}

// Clicks the heading of the grid column with that title.
void ClickHeading(const QString& title) {
    // Finds the column whose display label is the title; if two match, the last wins. With no
    // match QVERIFY2 fails the test and returns from this helper before clicking. The click lands
    // in the middle of the section.
    QHeaderView* header = sfbz->DBGridEh1->View()->horizontalHeader();
    int column = -1;
    for (int c = 0; c < sfbz->ADOQuery1->FieldCount(); ++c)
        if (sfbz->ADOQuery1->DisplayLabel(c) == title) column = c;
    QVERIFY2(column >= 0, qPrintable(title));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

// Uses setText without key events; the order matches kAmounts.
void TypeAmounts(const QStringList& amounts) {
    QLineEdit* boxes[] = {sfbz->Edit3, sfbz->Edit4, sfbz->Edit5, sfbz->Edit6};
    for (int i = 0; i < 4; ++i) boxes[i]->setText(amounts[i]);
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

class StandardsTest : public QObject {
    Q_OBJECT
private slots:
    void newGradeOfALevel() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2012", "大学专科", {"100", "0", "0", "0"});
        sfbz->show();
        // The window opens with its lists filled and nothing chosen. The grid is closed and the
        // card and save button are disabled until a query.
        QCOMPARE(Items(sfbz->ComboBox1).size(), 91);
        QCOMPARE(Items(sfbz->ComboBox3).first(), QString("2009"));
        QCOMPARE(Items(sfbz->ComboBox2), (QStringList{"01 大学本科", "02 大学专科"}));
        QVERIFY(sfbz->ComboBox1->currentText().isEmpty() && sfbz->ComboBox3->currentText().isEmpty());
        QVERIFY(!sfbz->ADOQuery1->Active());
        for (QWidget* w : QList<QWidget*>{sfbz->Edit1, sfbz->Edit3, sfbz->Edit6, sfbz->ToolButton3})
            QVERIFY(!w->isEnabled());

        // a grade and level without standards
        Choose("2013", "02 大学专科");
        Reply();
        // A grade and level with no standards gives an error box, and the grid shows headings
        // only.
        Click(sfbz, "Button2");
        QCOMPARE(Boxes(), QStringList{"提示信息|error|该届次专业不存在，请增加。"});
        QCOMPARE(GridRows(sfbz->DBGridEh1), QStringList{kHeadings});

        // one zero row per major of the level, the card on the first
        Click(sfbz, "Button1");
        QCOMPARE(Boxes(), QStringList());
        QCOMPARE(GridRows(sfbz->DBGridEh1), (QStringList{kHeadings, "M1|大学专科|软件技术|2013|0|0|0|0",
                                                         "M2|大学专科|网络技术|2013|0|0|0|0"}));
        QCOMPARE(sfbz->Edit1->text(), QString("M1"));
        QCOMPARE(sfbz->Edit2->text(), QString("软件技术"));
        QCOMPARE(sfbz->Edit3->text(), QString("0"));

        // a second time, also after a major joined the level, nothing is added
        p.Exec("insert into profession (professionno, professionname, educationname) values ('M3', '物联网', '大学专科')");
        Reply();
        Click(sfbz, "Button1");
        // a grade without a level would make standards of no level
        Choose("2014", "");
        Reply();
        Click(sfbz, "Button1");
        QCOMPARE(Boxes(), (QStringList{"提示信息|error|该届次专业已存在，请查询。", "错误信息|error|请选择级次和学历层次。"}));
        // The 2012 standard stays untouched throughout.
        QCOMPARE(Standards(p), (QStringList{"M1|2012|大学专科|100.00|0.00|0.00|0.00", "M1|2013|大学专科|0.00|0.00|0.00|0.00",
                                            "M2|2013|大学专科|0.00|0.00|0.00|0.00"}));
        sfbz->close();
    }

    // Another workstation generates the same grade and level and has not
    // yet committed when 生成 is clicked here: this one waits, finds its
    // rows and adds none.
    void generatingTheSameGradeAtOnce() {
        // The other connection locks the table and inserts both 大学专科 rows, and holds its
        // transaction open while 生成 is clicked. The click waits, then sees the rows and refuses,
        // so each major appears once.
        Program p;
        Seed(p);
        sfbz->show();
        Choose("2013", "02 大学专科");
        Reply();
        WhileOthersTransactionIsOpen(
            p.t.settings(),
            [](db::Connection& other) {
                db::LockTable(other, "coststandard");
                other.Exec("insert into coststandard (professionno, admissiondate, Educationname, tuitionstandard, "
                           "accommodationstandard, bookfeestandard, Mitrainingstandard) select professionno, "
                           "'2013', '大学专科', 0, 0, 0, 0 from profession where Educationname = '大学专科'");
            },
            [] { Click(sfbz, "Button1"); });
        QCOMPARE(Boxes(), QStringList{"提示信息|error|该届次专业已存在，请查询。"});
        QCOMPARE(Standards(p), (QStringList{"M1|2013|大学专科|0.00|0.00|0.00|0.00", "M2|2013|大学专科|0.00|0.00|0.00|0.00"}));
        sfbz->close();
    }

    void editOneRow_data() {
        QTest::addColumn<QStringList>("typed");
        // An empty box means the row expects a successful save.
        QTest::addColumn<QString>("box");  // "" when saved
        QTest::addColumn<QString>("shown");   // the grid's amounts afterwards
        QTest::addColumn<QString>("stored");  // the database's
        QTest::addColumn<QString>("move");    // what the operator does to the grid after typing
        // M2's seeded amounts as the grid shows them (no decimals) and as stored. These are
        // expected whenever a save is refused.
        const QString kept = "1|2|3|4", keptStored = "1.00|2.00|3.00|4.00";
        // Spaces are trimmed: " 1234.5 " shows as 1234.5 and is stored as 1234.50.
        QTest::newRow("amounts") << QStringList{"4500", " 1234.5 ", "0", "300.25"} << "" << "4500|1234.5|0|300.25"
                                 << "4500.00|1234.50|0.00|300.25" << QString();
        // the grid stays on the row being modified: the amounts typed go to it
        QTest::newRow("another row clicked") << QStringList{"4500", "0", "0", "0"} << "" << "4500|0|0|0"
                                             << "4500.00|0.00|0.00|0.00" << "click";
        QTest::newRow("up arrow") << QStringList{"4500", "0", "0", "0"} << "" << "4500|0|0|0"
                                  << "4500.00|0.00|0.00|0.00" << "up";
        // One bad amount refuses the whole save. The valid 4500 typed with it is not stored
        // either.
        QTest::newRow("letters") << QStringList{"4500", "abc", "0", "0"}
                                 << "错误信息|error|住宿费“abc”不是正确的金额，没有保存。" << kept << keptStored << QString();
        QTest::newRow("a third decimal") << QStringList{"4500", "0", "0", "1.005"}
                                         << "错误信息|error|军训费“1.005”不是正确的金额，没有保存。" << kept
                                         << keptStored << QString();
        QTest::newRow("negative") << QStringList{"-1", "0", "0", "0"} << "错误信息|error|学费标准不能是负数，没有保存。"
                                  << kept << keptStored << QString();
        QTest::newRow("empty") << QStringList{"", "0", "0", "0"} << "错误信息|error|学费标准“”不是正确的金额，没有保存。"
                               << kept << keptStored << QString();
        // One over the largest amount allowed, 999999999999.99.
        QTest::newRow("too large") << QStringList{"4500", "0", "1000000000000", "0"}
                                   << "错误信息|error|教材费“1000000000000”超出范围，不能超过999999999999.99，没有保存。"
                                   << kept << keptStored << QString();
    }
    void editOneRow() {
        QFETCH(QStringList, typed);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, move);
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科");
        // M2 is row 2 of GridRows, after the headings and M1.
        AddStandard(p, "M2", "2013", "大学专科", {"1", "2", "3", "4"});
        QVERIFY(ShowActive(sfbz));
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        ClickRow(sfbz->DBGridEh1, "professionno", "M2");
        QCOMPARE(sfbz->Edit2->text(), QString("网络技术"));
        QCOMPARE(sfbz->Edit6->text(), QString("4"));
        // Save stays disabled while browsing.
        QVERIFY(!sfbz->ToolButton3->isEnabled());

        // 修改 turns the button into 放弃, puts focus on tuition, and disables the major box, delete,
        // query and the push.
        Click(sfbz, "ToolButton4");
        QCOMPARE(sfbz->ToolButton4->text(), QString("放弃"));
        QCOMPARE(FocusName(), QString("Edit3"));
        QVERIFY(sfbz->Edit3->isEnabled() && !sfbz->Edit1->isEnabled() && !sfbz->ToolButton2->isEnabled());
        QVERIFY(!sfbz->Button2->isEnabled() && !sfbz->Button4->isEnabled());
        TypeAmounts(typed);
        // Moving the grid during 修改 must not retarget the save; the typed amounts still go to M2.
        if (move == "click") ClickRow(sfbz->DBGridEh1, "professionno", "M1");
        if (move == "up") QTest::keyClick(sfbz->DBGridEh1->View(), Qt::Key_Up);
        // The move did not reload the card over what was typed.
        QCOMPARE(sfbz->Edit3->text(), typed[0]);
        Reply();
        Click(sfbz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{box.isEmpty() ? QStringLiteral("提示信息|exclamation|保存成功。") : box});
        QCOMPARE(GridRows(sfbz->DBGridEh1).value(2), "M2|大学专科|网络技术|2013|" + shown);
        QCOMPARE(Standards(p), (QStringList{"M1|2013|大学专科|0.00|0.00|0.00|0.00", "M2|2013|大学专科|" + stored}));
        // Both after a save and after a refusal, the window returns to Browse with query enabled
        // again.
        QCOMPARE(sfbz->EditMode(), ui::EditMode::Browse);
        QVERIFY(!sfbz->ToolButton3->isEnabled() && sfbz->Button2->isEnabled());
        sfbz->close();
    }

    // Whatever reads the grid again (查询, 生成, the push into the ledger, a
    // heading's sort or 成批修改), the card shows the row the grid is on, so
    // that 修改 and 保存 with nothing typed leave every standard as it was.
    void cardFollowsTheGrid_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("查询 again") << QStringList{"click M2", "查询"};
        QTest::newRow("another grade, then 查询") << QStringList{"click M2", "grade 2014", "查询"};
        QTest::newRow("根据标准修改收费表") << QStringList{"click M2", "push 2013"};
        QTest::newRow("the 专业号 heading") << QStringList{"click M2", "heading 专业号"};
        QTest::newRow("成批修改 of 学费") << QStringList{"click M2", "batch 学费标准"};
        // 生成 of 2015 makes zero rows and moves the grid to them. The later 查询 of 2013 must bring
        // the card back to a 2013 row.
        QTest::newRow("生成 of another grade, then 查询")
            << QStringList{"click M2", "grade 2015", "生成", "click M2", "grade 2013", "查询"};
    }
    void cardFollowsTheGrid() {
        QFETCH(QStringList, steps);
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"10", "20", "30", "40"});
        AddStandard(p, "M2", "2013", "大学专科", {"5000", "1200", "300", "100"});
        AddStandard(p, "M1", "2014", "大学专科", {"1", "2", "3", "4"});
        AddStandard(p, "M2", "2014", "大学专科", {"6", "7", "8", "9"});
        // One ledger row, so the push step has something to change.
        p.Exec("insert into costdata (idnum, schoolyear, admissiondate, Educationname, professionno) "
               "values ('A', '2013', '2013', '大学专科', 'M1')");
        QVERIFY(ShowActive(sfbz));
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        for (const QString& step : steps) {
            const QString arg = step.section(' ', 1);
            if (step.startsWith("click ")) ClickRow(sfbz->DBGridEh1, "professionno", arg);
            if (step.startsWith("grade ")) Choose(arg, "02 大学专科");
            if (step == "查询") Click(sfbz, "Button2");
            if (step == "生成") Click(sfbz, "Button1");
            if (step.startsWith("push ")) {
                sfbz->ComboBox3->setEditText(arg);
                Reply();
                Click(sfbz, "Button4");
                QCOMPARE(Boxes().size(), 1);
            }
            if (step.startsWith("heading ")) ClickHeading(arg);
            // Answering 是 sets both 2013 大学专科 tuitions to M2's 5000, and the grid is read again.
            if (step.startsWith("batch ")) {
                Reply(ui::Answer::Yes);
                ClickHeading(arg);
                QCOMPARE(Boxes(), QStringList{"提示|question|您真的要成批修改吗？\n级次：2013　学历层次：大学专科\n"
                                              "将把这2条收费标准的学费标准都改为5000。"});
            }
        }
        // the card shows the grid's row: its major, name and four amounts
        const QStringList row = GridRows(sfbz->DBGridEh1).value(sfbz->ADOQuery1->Row() + 1).split('|');
        QCOMPARE((QStringList{sfbz->Edit1->text(), sfbz->Edit2->text(), sfbz->Edit3->text(), sfbz->Edit4->text(),
                              sfbz->Edit5->text(), sfbz->Edit6->text()}),
                 (QStringList{row.value(0), row.value(2), row.value(4), row.value(5), row.value(6), row.value(7)}));
        // 修改 then 保存 with nothing typed writes the card. If the card held another row's amounts,
        // they would land on the grid's row and Standards would differ.
        const QStringList before = Standards(p);
        Click(sfbz, "ToolButton4");
        Reply();
        Click(sfbz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QCOMPARE(Standards(p), before);
        sfbz->close();
    }

    // A heading sets the current row's amount for the grade and level of the
    // grid; the deletes take one row, or the grade and level chosen.
    void headingClickAndDeletes() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"1234.56", "0", "0", "0"});
        AddStandard(p, "M2", "2013", "大学专科", {"0", "800", "0", "0"});
        AddStandard(p, "B1", "2013", "大学本科");
        AddStandard(p, "M1", "2012", "大学专科");
        sfbz->show();
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        ClickRow(sfbz->DBGridEh1, "professionno", "M1");

        // Answered 否: the three zero-tuition standards (M2, B1 and 2012 M1) stay at 0.
        Reply(ui::Answer::No);
        ClickHeading("学费标准");
        QCOMPARE(p.t.Count("coststandard", "tuitionstandard = 0"), 3);
        Reply(ui::Answer::Yes);
        ClickHeading("学费标准");
        // The question was asked both times, but only the 是 answer wrote. M1's 1234.56 went to
        // both 2013 大学专科 rows; B1 and 2012 were left alone.
        QCOMPARE(Boxes(), QStringList(2, "提示|question|您真的要成批修改吗？\n级次：2013　学历层次：大学专科\n"
                                         "将把这2条收费标准的学费标准都改为1234.56。"));
        QCOMPARE(Standards(p), (QStringList{"M1|2012|大学专科|0.00|0.00|0.00|0.00", "B1|2013|大学本科|0.00|0.00|0.00|0.00",
                                            "M1|2013|大学专科|1234.56|0.00|0.00|0.00",
                                            "M2|2013|大学专科|1234.56|800.00|0.00|0.00"}));
        QCOMPARE(GridRows(sfbz->DBGridEh1), (QStringList{kHeadings, "M1|大学专科|软件技术|2013|1234.56|0|0|0",
                                                         "M2|大学专科|网络技术|2013|1234.56|800|0|0"}));
        // any other heading reloads the grid and asks nothing
        ClickHeading("专业名称");
        QCOMPARE(Boxes(), QStringList());

        // one row: its standard goes, its major stays
        ClickRow(sfbz->DBGridEh1, "professionno", "M2");
        Reply(ui::Answer::Yes);
        Click(sfbz, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"提示|question|您是否要删除该条记录？"});
        QCOMPARE(p.t.Count("coststandard", "professionno = 'M2'"), 0);
        QCOMPARE(p.t.Count("profession", "professionno = 'M2'"), 1);
        QCOMPARE(sfbz->Edit1->text(), QString("M1"));

        // the grade and level chosen: the other level and grade stay
        Reply(ui::Answer::Yes);
        Click(sfbz, "Button3");
        QCOMPARE(Boxes(), QStringList{"提示|question|您确定删除该届次专业费用标准吗？\n级次：2013　学历层次：大学专科"});
        QCOMPARE(Standards(p), (QStringList{"M1|2012|大学专科|0.00|0.00|0.00|0.00", "B1|2013|大学本科|0.00|0.00|0.00|0.00"}));
        QVERIFY(!sfbz->ADOQuery1->Active());
        sfbz->close();
    }

    // Another workstation adds a standard of the grade and level, deletes
    // one, or both, while the heading's question is open: no standard
    // changes, and the operator is told to query again.
    void headingRefusesWhenStandardsCameOrWent_data() {
        QTest::addColumn<QStringList>("meanwhile");
        const QString came = "insert into coststandard (professionno, admissiondate, Educationname, tuitionstandard, "
                             "accommodationstandard, bookfeestandard, Mitrainingstandard) values ('M3', '2013', "
                             "'大学专科', 1, 0, 0, 0)";
        const QString went = "delete from coststandard where professionno = 'M2'";
        QTest::newRow("one came") << QStringList{came};
        QTest::newRow("one went") << QStringList{went};
        QTest::newRow("one came, one went") << QStringList{came, went};
    }
    void headingRefusesWhenStandardsCameOrWent() {
        QFETCH(QStringList, meanwhile);
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"1500", "0", "0", "0"});
        AddStandard(p, "M2", "2013", "大学专科");
        AddStandard(p, "M1", "2012", "大学专科");
        // A second connection makes the changes while the question is open.
        db::Connection other;
        other.Open(p.t.settings());
        sfbz->show();
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        ClickRow(sfbz->DBGridEh1, "professionno", "M1");
        // The statements run while the question is showing, then 是 is answered. The count the
        // question named no longer matches, so nothing is written.
        ReplyAfter([&] { for (const QString& sql : meanwhile) other.Exec(sql); }, ui::Answer::Yes);
        Reply();
        ClickHeading("学费标准");
        QCOMPARE(Boxes(), (QStringList{"提示|question|您真的要成批修改吗？\n级次：2013　学历层次：大学专科\n"
                                       "将把这2条收费标准的学费标准都改为1500。",
                                       "错误信息|error|该级次和学历层次的收费标准已被其他用户增加或删除，没有修改，请重新查询。"}));
        // Only M1 holds 1500; M2 was not set. An added M3 keeps its tuition of 1.
        QCOMPARE(p.t.Count("coststandard", "tuitionstandard = 1500"), 1);
        const bool came = meanwhile.first().startsWith("insert");
        QCOMPARE(p.t.Count("coststandard", "professionno = 'M3' and tuitionstandard = 1"), came ? 1 : 0);
        sfbz->close();
        other.Close();
    }

    // The database refuses the heading's update: no standard changes, and
    // the box says what failed and that nothing was changed.
    void headingSetRefusedByTheDatabase() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"1500", "0", "0", "0"});
        AddStandard(p, "M2", "2013", "大学专科");
        // Updates of coststandard fail from here on, so the batch write after 是 is refused.
        RefuseWrites(p, "coststandard", "UPDATE");
        sfbz->show();
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        ClickRow(sfbz->DBGridEh1, "professionno", "M1");
        Reply(ui::Answer::Yes);
        Reply();
        ClickHeading("学费标准");
        QCOMPARE(Boxes(), (QStringList{"提示|question|您真的要成批修改吗？\n级次：2013　学历层次：大学专科\n"
                                       "将把这2条收费标准的学费标准都改为1500。",
                                       "错误信息|error|成批修改失败，本次没有修改任何收费标准。"}));
        // The failed batch left M2 unset; only M1 holds 1500.
        QCOMPARE(p.t.Count("coststandard", "tuitionstandard = 1500"), 1);
        sfbz->close();
    }

    // "根据标准修改收费表" pushes the standards into the fee year chosen.
    void pushIntoTheLedger() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"4500", "1200", "300.5", "80"});
        // Both ledger rows are grade 2013 M1, one of fee year 2013 and one of 2014.
        p.Exec("insert into costdata (idnum, schoolyear, admissiondate, Educationname, professionno, bookfeestandard) "
               "values ('A', '2013', '2013', '大学专科', 'M1', 0), ('B', '2014', '2013', '大学专科', 'M1', 50)");
        sfbz->show();
        Choose("2013", "02 大学专科");
        Reply();
        // Without a fee year the push is refused and no ledger amount changes.
        Click(sfbz, "Button4");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|请选择更新收费表的收费年份。"});
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard <> 0"), QString("0"));
        // Each fee year's push changes its one row.
        for (const QString year : {"2013", "2014"}) {
            sfbz->ComboBox3->setEditText(year);
            Reply();
            Click(sfbz, "Button4");
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|更改收费标准成功，共更改1条收费记录。"});
        }
        QSqlQuery q = p.t.conn().Exec("select idnum, tuitionstandard, accommodationstandard, bookfeestandard, "
                                      "Mitrainingstandard from costdata order by idnum");
        QStringList ledger;
        while (q.next())
            ledger << q.value(0).toString() + "|" + db::Money::FromVariant(q.value(1)).ToFixed() + "|" +
                          db::Money::FromVariant(q.value(2)).ToFixed() + "|" +
                          db::Money::FromVariant(q.value(3)).ToFixed() + "|" +
                          db::Money::FromVariant(q.value(4)).ToFixed();
        // Row A of 2013 takes all four amounts. Row B of 2014 takes tuition and accommodation, and
        // its book fee of 50 becomes 0.00.
        QCOMPARE(ledger, (QStringList{"A|4500.00|1200.00|300.50|80.00", "B|4500.00|1200.00|0.00|0.00"}));
        // After the push the grid holds the headings and M1.
        QCOMPARE(GridRows(sfbz->DBGridEh1).size(), 2);
        sfbz->close();
    }

    // A push that finds no ledger row says so; no ledger row changes.
    void pushFindingNothing() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"4500", "1200", "300.5", "80"});
        p.Exec("insert into costdata (idnum, schoolyear, admissiondate, Educationname, professionno) "
               "values ('A', '2013', '2013', '大学专科', 'M1')");
        sfbz->show();
        // The first pair has no ledger row of fee year 2015; the second has no standard of grade
        // 2014.
        for (const auto& [grade, year] : {std::pair{"2013", "2015"}, {"2014", "2013"}}) {
            Choose(grade, "02 大学专科");
            sfbz->ComboBox3->setEditText(year);
            Reply();
            Click(sfbz, "Button4");
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|没有符合条件的收费记录，收费标准未更改。"});
        }
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard <> 0"), QString("0"));
        sfbz->close();
    }

    // The grade and level are checked before anything is written or asked:
    // both chosen, each within its column, counted in characters.
    void gradeAndLevelCheckedFirst() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科");
        sfbz->show();
        // One character outside the Basic Multilingual Plane: two UTF-16 units, counted as one
        // character.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const struct {
            QString grade, level, refusal;
        } cases[] = {{"2013", "", "请选择级次和学历层次。"},
                     {"", "02 大学专科", "请选择级次和学历层次。"},
                     {QString(300, QChar('2')), "02 大学专科", "级次太长，不能超过10个字。"},
                     {"2013", "02 " + QString(31, QChar(u'层')), "学历层次太长，不能超过30个字。"},
                     {"2013", "02 " + QString(30, QChar(u'层')) + emoji, "学历层次太长，不能超过30个字。"}};
        // Each case is refused the same way by 生成 and by the grade delete.
        for (const auto& c : cases)
            for (const char* button : {"Button1", "Button3"}) {
                Choose(c.grade, c.level);
                Reply();
                Click(sfbz, button);
                QCOMPARE(Boxes(), QStringList{"错误信息|error|" + c.refusal});
            }
        // No refused click added or removed a standard.
        QCOMPARE(Standards(p), QStringList{"M1|2013|大学专科|0.00|0.00|0.00|0.00"});
        // a level of exactly its width, an emoji counting once, is taken
        Choose("2014", "02 " + QString(29, QChar(u'层')) + emoji);
        Click(sfbz, "Button1");
        QCOMPARE(Boxes(), QStringList());
        sfbz->close();
    }

    void headingSetsTheGradeAndLevelShown_data() {
        QTest::addColumn<QStringList>("steps");  // after 查询 of 2013 大学专科
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("standards");  // afterwards, with their tuition
        const QString of2013 = "您真的要成批修改吗？\n级次：2013　学历层次：大学专科\n将把这2条收费标准的学费标准都改为4500。";
        // After the heading, 2013 大学专科 tuition is 4500 from M1; 2014 and B1 keep theirs.
        const QStringList set2013 = {"B1|2013|大学本科|300.00", "M1|2013|大学专科|4500.00", "M2|2013|大学专科|4500.00",
                                     "M1|2014|大学专科|100.00", "M2|2014|大学专科|200.00"};
        // The lists changed without 查询, so the grid still shows 2013. The heading writes 2013 and
        // its question names 2013.
        QTest::newRow("another grade typed, no 查询") << QStringList{"click M1", "grade 2014"} << of2013 << set2013;
        QTest::newRow("another level chosen, no 查询") << QStringList{"click M1", "level 01 大学本科"} << of2013 << set2013;
        // After querying 2014, M2's 200 goes to both 2014 standards, and 2013 keeps its seeded
        // tuitions.
        QTest::newRow("another grade, then 查询")
            << QStringList{"grade 2014", "查询", "click M2"}
            << "您真的要成批修改吗？\n级次：2014　学历层次：大学专科\n将把这2条收费标准的学费标准都改为200。"
            << QStringList{"B1|2013|大学本科|300.00", "M1|2013|大学专科|4500.00", "M2|2013|大学专科|0.00",
                           "M1|2014|大学专科|200.00", "M2|2014|大学专科|200.00"};
        // The 专业名称 heading reads the grid again with the lists' new level. The tuition heading
        // then names 大学本科 and its single standard, whose tuition is already 300.
        QTest::newRow("another level, then another heading reads the grid again")
            << QStringList{"level 01 大学本科", "heading 专业名称", "click B1"}
            << "您真的要成批修改吗？\n级次：2013　学历层次：大学本科\n将把这1条收费标准的学费标准都改为300。"
            << QStringList{"B1|2013|大学本科|300.00", "M1|2013|大学专科|4500.00", "M2|2013|大学专科|0.00",
                           "M1|2014|大学专科|100.00", "M2|2014|大学专科|200.00"};
    }
    // The heading of an amount sets the standards of the grade and level the
    // grid shows, whatever the lists were changed to without 查询, and its
    // question names that grade and level and counts the standards.
    void headingSetsTheGradeAndLevelShown() {
        QFETCH(QStringList, steps);
        QFETCH(QString, question);
        QFETCH(QStringList, standards);
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"4500", "0", "0", "0"});
        AddStandard(p, "M2", "2013", "大学专科");
        AddStandard(p, "B1", "2013", "大学本科", {"300", "0", "0", "0"});
        AddStandard(p, "M1", "2014", "大学专科", {"100", "0", "0", "0"});
        AddStandard(p, "M2", "2014", "大学专科", {"200", "0", "0", "0"});
        sfbz->show();
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        for (const QString& step : steps) {
            const QString arg = step.section(' ', 1);
            if (step.startsWith("click ")) ClickRow(sfbz->DBGridEh1, "professionno", arg);
            if (step.startsWith("grade ")) sfbz->ComboBox1->setEditText(arg);
            if (step.startsWith("level ")) sfbz->ComboBox2->setEditText(arg);
            if (step == "查询") Click(sfbz, "Button2");
            if (step.startsWith("heading ")) ClickHeading(arg);
        }
        Reply(ui::Answer::Yes);
        ClickHeading("学费标准");
        QCOMPARE(Boxes(), QStringList{"提示|question|" + question});
        QStringList tuitions;
        // Keeps major, grade, level and tuition.
        for (const QString& row : Standards(p)) tuitions << row.section('|', 0, 3);
        QCOMPARE(tuitions, standards);
    }

    // 删除 of the grade and level chosen empties the card with the grid: no
    // row gone from the database stays on it for a 修改.
    void deletingTheGradeEmptiesTheCard() {
        Program p;
        Seed(p);
        AddStandard(p, "M1", "2013", "大学专科", {"4500", "1200", "0", "0"});
        sfbz->show();
        Choose("2013", "02 大学专科");
        Click(sfbz, "Button2");
        QCOMPARE(sfbz->Edit1->text(), QString("M1"));
        QCOMPARE(sfbz->Edit3->text(), QString("4500"));
        Reply(ui::Answer::Yes);
        Click(sfbz, "Button3");
        QCOMPARE(Boxes().size(), 1);
        // Every card box is emptied, so 修改 has no deleted row to save over.
        for (QLineEdit* box : {sfbz->Edit1, sfbz->Edit2, sfbz->Edit3, sfbz->Edit4, sfbz->Edit5, sfbz->Edit6})
            QCOMPARE(box->text(), QString());
        sfbz->close();
    }
};

VELDOR_TEST_MAIN(StandardsTest)
#include "standards_test.moc"
