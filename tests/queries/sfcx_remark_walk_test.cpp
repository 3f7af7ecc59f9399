// Random walks through the remark of the fee records query (查询 of one fee
// year, the examinee look-up, a row clicked, a heading's sort, 刷新, 备注
// and 放弃, a remark typed, 保存, 删除) over four students of two fee years,
// every row with a remark of its own. After each move of the grid the remark
// box shows the remark of the grid's row and the arrears its student, and so
// does the box at 备注. After every 保存 either nothing changed, or the row written is
// the one the grid showed at 备注, holding the remark the box showed at the
// click (an empty box leaves it), and no other row changed; 删除 deletes the
// grid's row at the click and no other.
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <memory>

#include "QueryFixture.h"
#include "platform/ui/PickList.h"
#include "queries/Sfcx.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;
using namespace queries_test;

namespace {

// Each student carries an ID number, a name and an examinee number; the 考生号 move types the
// examinee number into Edit3, while 查询 narrows by the ID number in Edit2.
struct Student {
    QString id, name, examinee;
};

const Student kStudents[] = {{"11010120000101123X", "张三", "13010101000001"},
                             {"220101200001012222", "李四", "13010101000002"},
                             {"330101200001013333", "王五", "13010101000003"},
                             {"440101200001014444", "赵六", "13010101000004"}};

// Seed writes eight ledger rows, one per student and fee year, in the order 张三 2012, 张三 2013, 李四
// 2012 and so on. The counter n runs from 1 to 8, so each row gets its own tuition standard (李四
// 2012 is the third row, so 3000). Each remark is name, year and 备注, such as 李四2013备注. Because no
// two rows share a remark, a box that shows another row's remark is detectable.
void Seed(Program& p) {
    int n = 0;
    for (const Student& s : kStudents)
        for (const char* year : {"2012", "2013"}) {
            ++n;
            Ledger(p, {{"idnum", s.id},
                       {"stuname", s.name},
                       {"stutestno", s.examinee},
                       {"admissiondate", "2012"},
                       {"schoolyear", year},
                       {"tuitionstandard", QString::number(1000 * n)},
                       {"remark", s.name + year + QStringLiteral("备注")}});
        }
}

// Every ledger row by key, as "ID|name|year|remark".
using Rows = QMap<QString, QString>;

// Rows are keyed by idno, and each value joins idnum, stuname, schoolyear and remark in that
// order. The 保存 check therefore replaces field 3 to build the expected row.
Rows ReadRows(Program& p) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec("select idno, idnum, stuname, schoolyear, remark from costdata");
    while (q.next())
        rows.insert(q.value(0).toString(), QStringList{q.value(1).toString(), q.value(2).toString(),
                                                       q.value(3).toString(), q.value(4).toString()}
                                               .join('|'));
    return rows;
}

// This is true only when the query is open and holds at least one record.
bool OnARow() { return sfcx->ADOQuery1->Active() && !sfcx->ADOQuery1->IsEmpty(); }

// With no row this gives an empty key, which the 保存 and 删除 checks compare against heldKey or the
// changed keys.
QString RowKey() { return OnARow() ? sfcx->ADOQuery1->AsString("idno") : QString(); }

// Where the remark box shows another remark than the grid's row's, or the
// arrears another student ("" when both show the row's).
QString ShowsAnother(Program& p) {
    // Without a row there is nothing to compare, so the result is empty, meaning no mismatch.
    if (!OnARow()) return {};
    const QString id = ui::Trimmed(sfcx->ADOQuery1->AsString("idnum"));
    const QString name = ui::Trimmed(sfcx->ADOQuery1->AsString("stuname"));
    // The remark comes from the database by idno, not from the grid. Both sides are trimmed before
    // comparing.
    const QString remark =
        ui::Trimmed(p.Scalar("select remark from costdata where idno = ?", {sfcx->ADOQuery1->Value("idno")}));
    if (ui::Trimmed(sfcx->Edit5->text()) != remark)
        return "the remark box shows \"" + sfcx->Edit5->text() + "\", " + name + "'s remark is \"" + remark + "\"";
    const QStringList arrears = GridRows(sfcx->DBGridEh2).value(1).split('|');
    if (arrears.value(0) != id || arrears.value(1) != name)
        return "the arrears show " + arrears.mid(0, 2).join(' ') + ", the grid's row " + id + " " + name;
    return {};
}

// This is the state of one walk. It is reset at every start, so a walk never sees the Program or
// heldKey of a previous one.
struct Sequence {
    std::unique_ptr<Program> p;
    QString heldKey;  // the row the grid showed at 备注
};

}  // namespace

class SfcxRemarkWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        Sequence s;
        Walk walk(300, 40);
        // This counts the outcomes of 保存 as "not editing", "saved" or "refused", and they are
        // printed with the walk's summary at the end.
        QMap<QString, int> outcomes;
        // after a move of the grid, browsing, the boxes show its row's student
        auto follows = [&](Walk& w) {
            // While a record is being edited, the boxes may hold typed text, so the follow check
            // is skipped.
            if (sfcx->ADOQuery1->Editing()) return;
            const QString another = ShowsAnother(*s.p);
            w.Check(another.isEmpty(), another);
        };
        const QList<Walk::Action> actions = {
            {"查询", [&](Walk& w) {
                 if (!sfcx->ToolButton1->isEnabled()) return w.Note("disabled");
                 const QString year = w.PickOf(QStringList{"2012", "2013"});
                 // When one is true, Edit2 also gets the chosen student's ID, so the query narrows
                 // to that student within the year.
                 const bool one = w.Chance(3);
                 const Student& who = w.PickOf(QList<Student>(std::begin(kStudents), std::end(kStudents)));
                 w.Note(year + (one ? " " + who.name : QString()));
                 // Both year combo boxes get the same year, so the query covers a single fee year.
                 Settings settings = {{"ComboBox5", year}, {"ComboBox6", year}};
                 if (one) settings << qMakePair(QStringLiteral("Edit2"), who.id);
                 SetConditions(settings);
                 Press(w, sfcx, "ToolButton1");
                 follows(w);
             }},
            {"考生号", [&](Walk& w) {
                 const Student& who = w.PickOf(QList<Student>(std::begin(kStudents), std::end(kStudents)));
                 w.Note(who.name);
                 sfcx->Edit3->setText(who.examinee);
                 Leave(sfcx->Edit3);
                 follows(w);
             }},
            {"click a row", [&](Walk& w) {
                 if (!OnARow()) return w.Note("no rows");
                 // The row is picked and noted before checking whether the grid is held, so the
                 // log names the intended student even when the click is skipped.
                 const int row = w.Pick(sfcx->ADOQuery1->RecordCount());
                 w.Note(sfcx->ADOQuery1->Value(row, sfcx->ADOQuery1->FieldIndex("stuname")).toString());
                 if (!sfcx->DBGridEh1->isEnabled()) return w.Note("the grid is held");
                 ClickRow(sfcx->DBGridEh1, row);
                 follows(w);
             }},
            {"a heading", [&](Walk& w) {
                 if (!sfcx->ADOQuery1->Active()) return w.Note("no grid");
                 const QString field = w.PickOf(QStringList{"idnum", "stuname", "schoolyear"});
                 w.Note(field);
                 if (!sfcx->DBGridEh1->isEnabled()) return w.Note("the grid is held");
                 ClickHeading(sfcx->DBGridEh1, field);
                 follows(w);
             }},
            {"刷新", [&](Walk& w) {
                 Press(w, sfcx, "ToolButton7");
                 follows(w);
             }},
            {"备注", [&](Walk& w) {
                 // The editing state and the key are captured before the press. While editing,
                 // ToolButton9 acts as 放弃 and nothing is checked. Otherwise the check runs only if
                 // remark editing actually opened.
                 const bool editing = sfcx->ADOQuery1->Editing();
                 const QString key = RowKey();
                 // The mismatch is computed before the press, because afterwards the box holds the
                 // remark being edited.
                 const QString another = editing ? QString() : ShowsAnother(*s.p);
                 Press(w, sfcx, "ToolButton9");
                 if (editing) return w.Note("放弃");
                 if (!sfcx->EditingRemark()) return;
                 // This records the row shown at 備注 so that 保存 can check that it writes this row
                 // and no other.
                 s.heldKey = key;
                 w.Check(another.isEmpty(), "备注 opened on a box of another student: " + another);
             }},
            {"typing a remark", [&](Walk& w) {
                 if (!sfcx->EditingRemark()) return w.Note("not open");
                 // The choices include an empty text and one padded with spaces, which exercises
                 // the "empty box leaves the remark" rule and the trimming rule at 保存.
                 const QString text = w.PickOf(QStringList{"", "缓交", " 新的备注 ", "另一条"});
                 w.Note(text);
                 // Sometimes the text is set directly and sometimes typed key by key. TypeInto
                 // returns false when focus leaves the box, and that is only noted.
                 if (w.Chance(2)) sfcx->Edit5->setText(text);
                 else if (!TypeInto(sfcx->Edit5, text)) w.Note("the focus went elsewhere");
             }},
            {"保存", [&](Walk& w) {
                 // Everything is captured before the press, because the save itself may move the
                 // grid or reload it.
                 const bool editing = sfcx->ADOQuery1->Editing();
                 const QString shown = ui::Trimmed(sfcx->Edit5->text());
                 const QString key = RowKey();
                 const Rows before = ReadRows(*s.p);
                 ui::testing::ClearMessages();
                 Press(w, sfcx, "ToolButton3");
                 const Rows after = ReadRows(*s.p);
                 const bool saved = MessageTexts().contains(QStringLiteral("保存成功。"));
                 w.Note(saved ? QStringLiteral("saved") : MessageTexts().value(0, QStringLiteral("nothing said")));
                 ++outcomes[!editing ? QStringLiteral("not editing")
                            : saved  ? QStringLiteral("saved")
                                     : QStringLiteral("refused")];
                 const QStringList changed = ChangedKeys(before, after);
                 // A refused save must leave every row as it was.
                 if (!saved) {
                     w.Check(changed.isEmpty(), "a save refused changed a row");
                     return;
                 }
                 w.Check(key == s.heldKey, "the grid left the row of 备注 " + s.heldKey + " for " + key);
                 w.Check(changed.isEmpty() || changed == QStringList{s.heldKey},
                         "保存 wrote " + changed.join(',') + ", not the row shown at 备注 " + s.heldKey);
                 // The expected row is built from the stored row before the save. For example,
                 // with 李四2013备注 stored and " 新的备注 " in the box, shown is 新的备注, so field 3 becomes
                 // 新的备注. If the box is empty, the old remark is expected to stay.
                 QStringList expected = before.value(s.heldKey).split('|');
                 if (!shown.isEmpty()) expected[3] = shown;
                 w.Check(after.value(s.heldKey) == expected.join('|'),
                         "the row holds " + after.value(s.heldKey) + ", the box showed " + shown);
             }},
            {"删除", [&](Walk& w) {
                 // The key is read before the press, because deletion moves the grid to another
                 // row.
                 const QString key = RowKey();
                 const Rows before = ReadRows(*s.p);
                 Press(w, sfcx, "ToolButton4");
                 const QStringList changed = ChangedKeys(before, ReadRows(*s.p));
                 w.Note(changed.isEmpty() ? QStringLiteral("nothing deleted") : before.value(key));
                 w.Check(changed.isEmpty() || changed == QStringList{key},
                         "删除 deleted " + changed.join(',') + ", not the grid's row " + key);
                 follows(w);
             }},
        };
        // Run takes a setup, the weighted moves and a teardown. Each walk starts from a fresh
        // seeded Program, with the window open on a 2013 query.
        const bool ok = walk.Run(
            [&] {
                // Assigning an empty Sequence destroys the previous walk's Program before the next
                // one is created.
                s = Sequence{};
                s.p = std::make_unique<Program>();
                Seed(*s.p);
                sfcx->show();
                Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
            },
            Weighted(actions, {{"click a row", 2}, {"备注", 3}, {"保存", 3}, {"查询", 2}, {"考生号", 2}}),
            [&] { sfcx->close(); });
        // Run returns false when any check in any walk failed.
        QVERIFY(ok);
        qInfo("%s; saves: %s", qPrintable(walk.Summary()),
              qPrintable(Tally(outcomes)));
    }
};

VELDOR_TEST_MAIN(SfcxRemarkWalkTest)
#include "sfcx_remark_walk_test.moc"
