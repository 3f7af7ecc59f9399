// Random walks through the fee standards window (a grade and a level chosen,
// 查询, 生成, 根据标准修改收费表, a row clicked, a heading clicked with its
// question answered 是, 修改, an amount typed over, 放弃, 保存) over three
// majors of two levels and two grades of differing amounts. While browsing,
// the card shows the row the grid is on. After every 保存 either nothing
// changed, or the standard written is the one the grid showed at 修改,
// holding the amounts the card showed at the click, and no other standard
// and no ledger row changed. A heading changes one amount of the grid's
// grade and level alone, to the grid row's; the push changes the ledger and
// no standard.
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <memory>

#include "platform/db/Money.h"
#include "platform/ui/PickList.h"
#include "reference/Sfbzsz.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;

namespace {

// The four amount columns in one fixed order. It matches the boxes Edit3 to Edit6 in AmountBox,
// the amount cells of ReadStandards, and the amounts GridShows adds after the major. The heading
// step uses a field's position here to find which cell it may change.
const char* const kAmounts[] = {"tuitionstandard", "accommodationstandard", "bookfeestandard", "Mitrainingstandard"};

// Two grades times three 大学专科 majors gives six standards. B1 is 大学本科 and has no standard, so 生成 of
// level 01 has rows to create. Each standard also gets one ledger row of schoolyear 2013 with the
// same grade and major, so a push of 2013 finds them.
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
           "('M1', '软件技术', '01', '大学专科'), ('M2', '网络技术', '01', '大学专科'), "
           "('M3', '物联网', '01', '大学专科'), ('B1', '计算机科学', '01', '大学本科')");
    // n runs from 1 to 6, one value per standard, so every standard's amounts differ. For example,
    // 2014 M2 is n = 5: 5000, 500, 50, 5. A heading or save that copies the wrong row's amounts
    // therefore always shows up as a changed string.
    int n = 0;
    for (const char* grade : {"2013", "2014"})
        for (const char* major : {"M1", "M2", "M3"}) {
            ++n;
            p.Exec("insert into coststandard (professionno, admissiondate, Educationname, tuitionstandard, "
                   "accommodationstandard, bookfeestandard, Mitrainingstandard) values (?, ?, '大学专科', ?, ?, ?, ?)",
                   {major, grade, 1000 * n, 100 * n, 10 * n, n});
            p.Exec("insert into costdata (idnum, stuname, schoolyear, admissiondate, Educationname, professionno) "
                   "values (?, ?, '2013', ?, '大学专科', ?)",
                   {QStringLiteral("ID%1").arg(n), QStringLiteral("学生%1").arg(n), grade, major});
        }
}

// Every standard by key, as "major|grade|level|four amounts".
using Rows = QMap<QString, QString>;

// Reads each standard keyed by xid as major|grade|level and four fixed-point amounts. ChangedKeys
// on two reads then names exactly the rows written between them, whatever form the database
// returns the numbers in.
Rows ReadStandards(Program& p) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec(
        "select xid, professionno, admissiondate, Educationname, tuitionstandard, accommodationstandard, "
        "bookfeestandard, Mitrainingstandard from coststandard");
    while (q.next()) {
        QStringList cells = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        for (int i = 4; i < 8; ++i) cells << db::Money::FromVariant(q.value(i)).ToFixed();
        rows.insert(q.value(0).toString(), cells.join('|'));
    }
    return rows;
}

// Reads each ledger row keyed by idno with its four amounts only. 保存 and the push are checked
// against this read.
Rows ReadLedger(Program& p) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec(
        "select idno, tuitionstandard, accommodationstandard, bookfeestandard, Mitrainingstandard from costdata");
    while (q.next()) {
        QStringList cells;
        for (int i = 1; i < 5; ++i) cells << db::Money::FromVariant(q.value(i)).ToFixed();
        rows.insert(q.value(0).toString(), cells.join('|'));
    }
    return rows;
}

// i must be 0 to 3; it indexes the card's amount boxes in kAmounts order.
QLineEdit* AmountBox(int i) {
    QLineEdit* boxes[] = {sfbz->Edit3, sfbz->Edit4, sfbz->Edit5, sfbz->Edit6};
    return boxes[i];
}

// What the card shows: the major and the four amounts, each as an exact
// amount where it reads as one.
QStringList CardShows() {
    // The major is trimmed so padding in the box does not count as a difference from the grid.
    QStringList shown = {ui::Trimmed(sfbz->Edit1->text())};
    for (int i = 0; i < 4; ++i) {
        // A text that is not an amount is kept raw between guillemets. It can then never equal a
        // ToFixed value from the grid, and a failure message shows exactly what the box held.
        const std::optional<db::Money> m = db::Money::Parse(AmountBox(i)->text());
        shown << (m ? m->ToFixed() : "«" + AmountBox(i)->text() + "»");
    }
    return shown;
}

// The same of the grid's current row; none without a row.
QStringList GridShows() {
    // An inactive or empty query gives an empty list. Every caller treats an empty list as "no row
    // to compare with".
    const db::DataSet* rows = sfbz->ADOQuery1;
    if (!rows->Active() || rows->IsEmpty()) return {};
    QStringList shown = {ui::Trimmed(rows->AsString("professionno"))};
    for (const char* a : kAmounts) shown << rows->AsMoney(a).ToFixed();
    return shown;
}

// The state of one walk sequence, rebuilt by the setup before each sequence. heldKey stays empty
// when 修改 began without a grid row.
struct Sequence {
    std::unique_ptr<Program> p;
    QString heldKey;  // the standard the grid showed at 修改
};

}  // namespace

class SfbzszWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        Sequence s;
        Walk walk(300, 40);
        // Counts each 保存 as not modifying, saved or refused; the totals are printed after the
        // walk.
        QMap<QString, int> outcomes;
        const QList<Walk::Action> actions = {
            {"级次/学历层次", [&](Walk& w) {
                 // 2015 has no standards, so 查询 finds nothing there and 生成 can create rows for it.
                 const QString grade = w.PickOf(QStringList{"2013", "2014", "2015"});
                 const QString level = w.Chance(5) ? QStringLiteral("01 大学本科") : QStringLiteral("02 大学专科");
                 w.Note(grade + " " + level);
                 // Only the lists change here. The grid keeps its rows until 查询 or another reload,
                 // which is why the heading step reads grade and level from the grid, not from the
                 // lists.
                 sfbz->ComboBox1->setEditText(grade);
                 sfbz->ComboBox2->setEditText(level);
             }},
            {"查询", [&](Walk& w) { Press(w, sfbz, "Button2"); }},
            {"生成", [&](Walk& w) {
                 // 生成 may only add. Any key that changed must be absent from the earlier read.
                 const Rows before = ReadStandards(*s.p);
                 Press(w, sfbz, "Button1");
                 for (const QString& k : ChangedKeys(before, ReadStandards(*s.p)))
                     w.Check(!before.contains(k), "生成 changed a standard that was there");
             }},
            {"根据标准修改收费表", [&](Walk& w) {
                 // The fee year is fixed at 2013, the schoolyear of every seeded ledger row, so
                 // the push has rows it can write.
                 sfbz->ComboBox3->setEditText("2013");
                 const Rows before = ReadStandards(*s.p);
                 Press(w, sfbz, "Button4");
                 // The push may write costdata only; every standard must read the same afterwards.
                 w.Check(ReadStandards(*s.p) == before, "the push changed a standard");
             }},
            {"click a row", [&](Walk& w) {
                 // Returns from the action after noting, so no row is clicked.
                 if (!sfbz->ADOQuery1->Active() || sfbz->ADOQuery1->IsEmpty()) return w.Note("no rows");
                 // The row is picked among the grid's records and its major is noted before the
                 // click moves the grid.
                 const int row = w.Pick(sfbz->ADOQuery1->RecordCount());
                 w.Note(sfbz->ADOQuery1->Value(row, sfbz->ADOQuery1->FieldIndex("professionno")).toString());
                 ClickRow(sfbz->DBGridEh1, row);
             }},
            {"a heading", [&](Walk& w) {
                 // Only an inactive grid is skipped; an empty one is still clicked, and the click
                 // must then change nothing.
                 if (!sfbz->ADOQuery1->Active()) return w.Note("no grid");
                 const QString field =
                     w.PickOf(QStringList{"professionno", "professionname", kAmounts[0], kAmounts[1], kAmounts[2],
                                          kAmounts[3]});
                 w.Note(field);
                 // The grid's row is taken before the click because a heading can reload the grid.
                 const QStringList grid = GridShows();
                 // the grade and level of the rows the grid shows, whatever the lists hold
                 const bool rows = sfbz->ADOQuery1->Active() && !sfbz->ADOQuery1->IsEmpty();
                 // The grid's current row gives the grade and level a heading may write; they stay
                 // empty when there is no row, and then any change fails the check.
                 const QString grade = rows ? ui::Trimmed(sfbz->ADOQuery1->AsString("admissiondate")) : QString();
                 const QString level = rows ? ui::Trimmed(sfbz->ADOQuery1->AsString("Educationname")) : QString();
                 const Rows before = ReadStandards(*s.p);
                 ClickHeading(sfbz->DBGridEh1, field);
                 const Rows after = ReadStandards(*s.p);
                 // amount stays -1 for 专业号 and 专业名称. Any standard changed by those headings then
                 // fails the check below.
                 int amount = -1;
                 for (int i = 0; i < 4; ++i)
                     if (field == kAmounts[i]) amount = i;
                 for (const QString& k : ChangedKeys(before, after)) {
                     const QStringList was = before.value(k).split('|'), now = after.value(k).split('|');
                     QStringList expected = was;
                     // Position 3 + amount in a standard (after major, grade and level) takes the
                     // grid's cell 1 + amount (after the major). Example: grid on 2013 M2 (n = 2:
                     // 2000, 200, 20, 2), tuition heading: each changed standard must be 2013 大学专科
                     // with tuition 2000.00 and all else as before.
                     if (amount >= 0 && !grid.isEmpty()) expected[3 + amount] = grid[1 + amount];
                     w.Check(amount >= 0 && was[1] == grade && was[2] == level && now == expected,
                             "the heading changed " + before.value(k) + " to " + after.value(k));
                 }
             }},
            {"修改", [&](Walk& w) {
                 // The same button reads 放弃 while modifying. Only a press that goes from Browse to
                 // Modifying starts a 修改 worth recording.
                 const ui::EditMode before = sfbz->EditMode();
                 Press(w, sfbz, "ToolButton4");
                 if (before != ui::EditMode::Browse || sfbz->EditMode() != ui::EditMode::Modifying) return;
                 // The key of the grid's row at this moment. 保存 may write this standard and no
                 // other.
                 s.heldKey = sfbz->ADOQuery1->Active() && !sfbz->ADOQuery1->IsEmpty()
                                 ? sfbz->ADOQuery1->AsString("xid")
                                 : QString();
                 w.Note(GridShows().value(0, "no row"));
                 // On entering 修改 the card must already show the grid's row; otherwise saving with
                 // nothing typed would write another row's amounts.
                 w.Check(GridShows().isEmpty() || GridShows() == CardShows(),
                         "修改 began with a card (" + CardShows().join('|') + ") other than the grid's row (" +
                             GridShows().join('|') + ")");
             }},
            {"typing over an amount", [&](Walk& w) {
                 // Outside 修改 the amount boxes are disabled, so those picks only note and return.
                 QLineEdit* box = AmountBox(w.Pick(4));
                 if (!box->isEnabled()) return w.Note(box->objectName() + " disabled");
                 // The texts include ones 保存 must refuse ("abc", empty) and one with a single
                 // decimal.
                 const QString text = w.PickOf(QStringList{"0", "4500", "1234.5", "88", "abc", ""});
                 w.Note(box->objectName() + " ← " + text);
                 // Either the text is set directly or it is typed key by key. Typing can fail when
                 // focus moves away, and that is only noted.
                 if (w.Chance(2)) box->setText(text);
                 else if (!TypeInto(box, text)) w.Note("the focus went elsewhere");
             }},
            {"保存", [&](Walk& w) {
                 // The mode is read before the press, since 保存 returns the window to Browse.
                 const ui::EditMode mode = sfbz->EditMode();
                 // The card is captured before the press; a successful save must store exactly
                 // these values.
                 const QStringList shown = CardShows();
                 const Rows before = ReadStandards(*s.p), ledger = ReadLedger(*s.p);
                 // Clears old messages so MessageTexts holds only what this 保存 said.
                 ui::testing::ClearMessages();
                 Press(w, sfbz, "ToolButton3");
                 const Rows after = ReadStandards(*s.p);
                 // Only the success message counts as saved. Any other message, or none, is
                 // treated as a refusal.
                 const bool saved = MessageTexts().contains(QStringLiteral("保存成功。"));
                 w.Note(saved ? QStringLiteral("saved") : MessageTexts().value(0, QStringLiteral("nothing said")));
                 ++outcomes[mode != ui::EditMode::Modifying ? QStringLiteral("not modifying")
                            : saved                        ? QStringLiteral("saved")
                                                           : QStringLiteral("refused")];
                 const QStringList changed = ChangedKeys(before, after);
                 // 保存 never touches the ledger, whether it saved or not.
                 w.Check(ReadLedger(*s.p) == ledger, "保存 changed the ledger");
                 if (!saved) {
                     w.Check(changed.isEmpty(), "a save refused changed a standard");
                     return;
                 }
                 // A save may change nothing when the amounts were unchanged; otherwise it must
                 // change only the held standard.
                 w.Check(changed.isEmpty() || changed == QStringList{s.heldKey},
                         "保存 wrote " + changed.join(',') + ", not the standard shown at 修改 " + s.heldKey);
                 const QStringList stored = after.value(s.heldKey).split('|');
                 // The stored major plus the four amounts (grade and level at positions 1 and 2
                 // dropped) must equal the card captured before the save.
                 w.Check((QStringList{stored.value(0)} + stored.mid(3)) == shown,
                         "the standard holds " + after.value(s.heldKey) + ", the card showed " + shown.join('|'));
             }},
        };
        // after each step, browsing, the card shows the grid's row
        QList<Walk::Action> checked;
        // Each action is wrapped with the browsing check. The check is skipped while modifying or
        // when the grid has no row.
        for (const Walk::Action& a : actions)
            checked << Walk::Action{a.name, [run = a.run](Walk& w) {
                                        run(w);
                                        if (sfbz->EditMode() != ui::EditMode::Browse || GridShows().isEmpty()) return;
                                        w.Check(GridShows() == CardShows(),
                                                "browsing, the card shows " + CardShows().join('|') +
                                                    " and the grid's row is " + GridShows().join('|'));
                                    }};
        const bool ok = walk.Run(
            [&] {
                // Replacing s destroys the previous sequence's Program before a new one is made,
                // and clears heldKey.
                s = Sequence{};
                s.p = std::make_unique<Program>();
                Seed(*s.p);
                sfbz->show();
                // Each sequence starts on 2013 大学专科 with the grid already queried, so rows are
                // there to click.
                sfbz->ComboBox1->setEditText("2013");
                sfbz->ComboBox2->setEditText("02 大学专科");
                Click(sfbz, "Button2");
            },
            Weighted(checked, {{"click a row", 3}, {"修改", 3}, {"保存", 3}, {"查询", 2}, {"a heading", 2}}),
            [&] { sfbz->close(); });
        QVERIFY(ok);
        qInfo("%s; saves: %s", qPrintable(walk.Summary()),
              qPrintable(Tally(outcomes)));
    }
};

VELDOR_TEST_MAIN(SfbzszWalkTest)
#include "sfbzsz_walk_test.moc"
