// Random walks through 奖助学金 data entry (查询, a click on a candidate or an
// aid row, the arrow keys, >, √, ×, 保存, 放弃, typing over an amount, a
// paste, the aid year, the term, the other page and back) over four
// students who differ in every fact. The boxes start from the row that √
// edits; after every 保存 either nothing changed, or the aid row written is
// the one the list showed at √ (or the one > added), holding the amounts the
// boxes showed, an amount never typed there as it was, and no other row
// changed; > adds the candidate the grid shows, × deletes the row the list
// shows.
// Further: VELDOR_WALK_SEED, VELDOR_WALK_SEQUENCES (and, run outside ctest,
// QTEST_FUNCTION_TIMEOUT for a walk longer than five minutes).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <memory>
#include <optional>

#include "aid/AwardDeduction.h"
#include "aid/Zxj.h"
#include "platform/db/Money.h"
#include "platform/ui/PickList.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;

namespace {

// The identity columns, in the order of each kStudents entry; Seed binds them in this order for
// costdata and AwardHelp alike.
const QStringList kIdentity = {"idnum",     "stuname",  "stuno",   "admissiondate", "Educationname", "sclassname",
                               "departno",  "departname", "professionno", "classno", "stutestno",     "bankno"};

// Four students, no fact shared: an ID ending in X, one without a bank card.
const QStringList kStudents[] = {
    {"11010120000101123X", "张三", "S1", "2023", "大学专科", "普通全日制", "01", "计算机系", "M1", "C1", "T1", "6222001"},
    {"220101200001012222", "李四", "S2", "2024", "大学本科", "三二分段", "02", "外语系", "M2", "C2", "T2", "6222002"},
    {"330101200001013333", "王五", "S3", "2022", "成人本科", "2+3未转段", "03", "管理系", "M3", "C3", "T3", ""},
    {"440101200001014444", "赵六", "S4", "2021", "中专", "五年一贯", "04", "艺术系", "M4", "C4", "T4", "6222004"},
};

// The aid rows of the first three, each amount its own.
const QStringList kAmounts[] = {
    {"1000", "900.5", "800", "700", "600", "500", "0.01"},
    {"8000", "0", "3300", "0", "120.25", "0", "45"},
    {"0", "5000", "0", "60", "0", "2500", "0"},
};

// One "?" per bound value, joined for an SQL values list: Marks(3) gives "?, ?, ?".
QString Marks(qsizetype n) { return QStringList(n, "?").join(", "); }

// The amount columns in aid::kAidKinds order, so amounts[k] in Seed, ReadAid and the boxes of
// AmountFields() all mean kAidKinds[k].
QStringList AmountColumns() {
    QStringList columns;
    for (const aid::AidKind& k : aid::kAidKinds) columns << QLatin1String(k.column);
    return columns;
}

// Each of the four students gets a costdata row for 2023 and one for 2024, with tuition 1000 * (i
// + 1): the second student (i = 1) gets 2000. Only the first three get an AwardHelp row, for 2024
// 第一学期.
void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系'), "
           "('03', '管理系'), ('04', '艺术系')");
    for (int i = 0; i < 4; ++i) {
        QVariantList values;
        for (const QString& v : kStudents[i]) values << v;
        for (const char* year : {"2023", "2024"})
            p.Exec("insert into costdata (" + kIdentity.join(", ") + ", schoolyear, tuitionstandard) values (" +
                       Marks(kIdentity.size()) + ", ?, ?)",
                   values + QVariantList{QString::fromLatin1(year), 1000 * (i + 1)});
        // The fourth student gets no aid row, so he can be reached only as a candidate and added
        // by >.
        if (i == 3) continue;
        QVariantList aid = values;
        // Amounts go through db::Money, so a text such as "900.5" is stored as Money binds it, not
        // as the raw string.
        for (const QString& a : kAmounts[i]) aid << db::Money::FromText(a).ToBind();
        p.Exec("insert into AwardHelp (" + kIdentity.join(", ") + ", schoolyear, term, " + AmountColumns().join(", ") +
                   ") values (" + Marks(kIdentity.size()) + ", '2024', '第一学期', " + Marks(aid::kAidKindCount) + ")",
               aid);
    }
}

// An aid row: its student and its seven amounts (as fixed-point texts).
struct Aid {
    QString id, name;
    QStringList amounts;
    bool operator==(const Aid&) const = default;
};
using AidRows = QMap<QString, Aid>;

// Keyed by xid as text. Each amount is turned into a fixed-point text, so it can be compared with
// what Shown reads from a box.
AidRows ReadAid(Program& p) {
    AidRows rows;
    QSqlQuery q = p.t.conn().Exec("select xid, idnum, stuname, " + AmountColumns().join(", ") + " from AwardHelp");
    while (q.next()) {
        Aid a{q.value(1).toString(), q.value(2).toString(), {}};
        // Column 3 + k holds kind k, because the select lists AmountColumns() after xid, idnum and
        // stuname.
        for (int k = 0; k < aid::kAidKindCount; ++k) a.amounts << db::Money::FromVariant(q.value(3 + k)).ToFixed();
        rows.insert(q.value(0).toString(), a);
    }
    return rows;
}

// A box that is not a QLineEdit is taken to be a QComboBox.
QString BoxText(QWidget* box) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    return static_cast<QComboBox*>(box)->currentText();
}

void SetBoxText(QWidget* box, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
    else static_cast<QComboBox*>(box)->setEditText(text);
}

// The amount a box shows as a fixed-point text ("0.00" when empty, the text
// itself when it is no amount).
QString Shown(QWidget* box) {
    // Trimmed first, so a box holding only spaces counts as empty and reads as zero, like
    // Money().ToFixed().
    const QString text = ui::Trimmed(BoxText(box));
    if (text.isEmpty()) return db::Money().ToFixed();
    const std::optional<db::Money> m = db::Money::Parse(text);
    // Text that does not parse is returned unchanged, so a 保存 that stores anything for it fails
    // the comparison in the 保存 action.
    return m ? m->ToFixed() : text;
}

// The row a grid shows as current (-1 for none) and a field of it.
int GridRow(ui::Grid* grid) {
    // -1 when the data set is closed or has no rows, so callers never read currentIndex on an
    // empty grid.
    if (!grid->DataSet()->Active() || grid->DataSet()->IsEmpty()) return -1;
    return grid->View()->currentIndex().row();
}
QString GridValue(ui::Grid* grid, int row, const QString& field) {
    // For row -1 the value is an empty text, which the > and × actions then compare against.
    return row < 0 ? QString() : db::DefaultText(grid->DataSet()->Value(row, grid->DataSet()->FieldIndex(field)));
}

// State of one sequence. The setup lambda in walk() replaces all of it before each sequence
// starts.
struct Sequence {
    std::unique_ptr<Program> p;
    QString heldKey;        // the aid row shown at √, or added by >
    Aid held;               // it as stored then
    QList<bool> typedInto;  // the boxes typed into since
};

}  // namespace

class ZxjWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        Sequence s;
        Walk walk(300, 40);
        QMap<QString, int> outcomes;
        // the editing that a click began: the row, as stored, and no box typed into
        auto hold = [&](const QString& key) {
            s.heldKey = key;
            // A key that is not in AwardHelp, such as the empty key of an empty grid, yields a
            // default Aid with no amounts.
            s.held = ReadAid(*s.p).value(key);
            // No box counts as typed into until a typing or a paste action runs after this hold.
            s.typedInto = QList<bool>(aid::kAidKindCount, false);
        };
        // Pick(6) chooses among six cases. 0 is an empty box, 1 is text that is no amount, 2 is a
        // random amount, and 3 to 5 all take a seeded amount, so that case covers three of the six
        // picks.
        auto someAmount = [](Walk& w) {
            switch (w.Pick(6)) {
            case 0: return QString();
            case 1: return QStringLiteral("abc");
            // Pick(5000) = 37 and Pick(100) = 5 give "37.05"; the cents are padded to two digits
            // with '0'.
            case 2: return QStringLiteral("%1.%2").arg(w.Pick(5000)).arg(w.Pick(100), 2, 10, QChar('0'));
            default: return kAmounts[w.Pick(3)][w.Pick(aid::kAidKindCount)];
            }
        };
        const QList<Walk::Action> actions = {
            {"查询", [&](Walk& w) {
                 // An empty term is among the choices, as well as both named terms.
                 const QString term = w.PickOf(QStringList{QString(), "第一学期", "第二学期"});
                 w.Note(term);
                 zxj->ComboBox9->setEditText(term);
                 Press(w, zxj, "ToolButton1");
             }},
            {"click a candidate", [&](Walk& w) {
                 // With no candidate row there is nothing to click; the walk only notes it.
                 if (GridRow(zxj->DBGridEh1) < 0) return w.Note("no rows");
                 const int row = w.Pick(zxj->ADOQuery2->RecordCount());
                 w.Note(GridValue(zxj->DBGridEh1, row, "姓名"));
                 ClickRow(zxj->DBGridEh1, row);
             }},
            {"click an aid row", [&](Walk& w) {
                 if (GridRow(zxj->DBGridEh2) < 0) return w.Note("no rows");
                 const int row = w.Pick(zxj->ADOQuery1->RecordCount());
                 w.Note(GridValue(zxj->DBGridEh2, row, "stuname"));
                 ClickRow(zxj->DBGridEh2, row);
             }},
            {"↑/↓", [&](Walk& w) {
                 const bool up = w.Chance(2);
                 w.Note(up ? "↑" : "↓");
                 QTest::keyClick(zxj->DBGridEh2->View(), up ? Qt::Key_Up : Qt::Key_Down);
             }},
            {">", [&](Walk& w) {
                 // Candidate id and name are read before the press, because the press may move or
                 // requery the grid.
                 const int row = GridRow(zxj->DBGridEh1);
                 const QString id = GridValue(zxj->DBGridEh1, row, "身份证号");
                 const QString name = GridValue(zxj->DBGridEh1, row, "姓名");
                 const AidRows before = ReadAid(*s.p);
                 Press(w, zxj, "SpeedButton1");
                 const AidRows after = ReadAid(*s.p);
                 // After >, exactly one new key must exist, and its row must carry the id and name
                 // of the candidate the grid showed.
                 const QStringList added = ChangedKeys(before, after);
                 w.Note(added.isEmpty() ? QStringLiteral("nothing added") : name);
                 if (added.isEmpty()) return;
                 w.Check(added.size() == 1 && !before.contains(added[0]) && after[added[0]].id == id &&
                             after[added[0]].name == name,
                         "> added another student than the candidate shown, " + name);
                 // The new row is held only when the window is left in EditMode "2"; otherwise
                 // later 保存 checks keep the earlier hold.
                 if (zxj->EditMode == QLatin1String("2")) hold(added[0]);
             }},
            {"√", [&](Walk& w) {
                 // The mode is taken before the press. Only a change from "0" to "1" counts as √
                 // beginning an edit; any other press changes no state.
                 const QString mode = zxj->EditMode;
                 const int row = GridRow(zxj->DBGridEh2);
                 // The xid is read before the press, while the grid still shows the row that √
                 // acts on.
                 const QString key = GridValue(zxj->DBGridEh2, row, "xid");
                 Press(w, zxj, "SpeedButton3");
                 if (mode != QLatin1String("0") || zxj->EditMode != QLatin1String("1")) return;
                 w.Note(GridValue(zxj->DBGridEh2, row, "stuname"));
                 hold(key);
                 QStringList shown;
                 // Right after √, every box must show exactly the stored amount of the held row.
                 for (QWidget* box : zxj->AmountFields()) shown << Shown(box);
                 w.Check(shown == s.held.amounts, "√ began with boxes showing " + shown.join(' ') + ", not " +
                                                      s.held.name + "'s " + s.held.amounts.join(' '));
             }},
            {"×", [&](Walk& w) {
                 // As for √, the key of the shown row is captured before the press.
                 const int row = GridRow(zxj->DBGridEh2);
                 const QString key = GridValue(zxj->DBGridEh2, row, "xid");
                 const AidRows before = ReadAid(*s.p);
                 Press(w, zxj, "SpeedButton2");
                 const QStringList gone = ChangedKeys(before, ReadAid(*s.p));
                 w.Note(gone.isEmpty() ? QStringLiteral("nothing deleted") : before.value(key).name);
                 // × may delete nothing, or exactly the row the list showed, never any other.
                 w.Check(gone.isEmpty() || gone == QStringList{key}, "× deleted another row than the one shown");
             }},
            {"保存", [&](Walk& w) {
                 // Captured before the press, so the outcome tally reflects the state in which 保存
                 // was pressed.
                 const QString mode = zxj->EditMode;
                 QStringList shown;
                 // The boxes are read before the press, because a save may refresh or clear them.
                 for (QWidget* box : zxj->AmountFields()) shown << Shown(box);
                 const AidRows before = ReadAid(*s.p);
                 // Cleared so that MessageTexts holds only what this press said.
                 ui::testing::ClearMessages();
                 Press(w, zxj, "ToolButton4");
                 const QStringList said = MessageTexts();
                 // A save counts as done only when the message "保存成功。" appears; any other message,
                 // or none, counts as refused.
                 const bool saved = said.contains(QStringLiteral("保存成功。"));
                 w.Note(saved ? "saved " + shown.join(' ') : said.value(0, QStringLiteral("nothing said")));
                 // A press outside editing (mode "0") is tallied as "not editing", whatever it
                 // said.
                 ++outcomes[mode == QLatin1String("0") ? QStringLiteral("not editing")
                            : saved                    ? QStringLiteral("saved")
                                                       : QStringLiteral("refused")];
                 const AidRows after = ReadAid(*s.p);
                 const QStringList changed = ChangedKeys(before, after);
                 // A refused or failed save must leave every aid row as it was.
                 if (!saved) {
                     w.Check(changed.isEmpty(), "a save refused or failed changed aid rows");
                     return;
                 }
                 // A save may change nothing, or only the held row: the one shown at √ or added by
                 // >.
                 w.Check(changed.isEmpty() || changed == QStringList{s.heldKey},
                         "保存 wrote another aid row than " + s.held.name + "'s");
                 const Aid now = after.value(s.heldKey);
                 w.Check(now.id == s.held.id && now.name == s.held.name, "保存 changed the aid row's student");
                 w.Check(now.amounts == shown, s.held.name + "'s aid row holds " + now.amounts.join(' ') +
                                                   ", the boxes showed " + shown.join(' '));
                 // An amount may differ from the held one only if its box was typed into or pasted
                 // into since the hold.
                 for (int k = 0; k < aid::kAidKindCount; ++k)
                     w.Check(s.typedInto.value(k) || now.amounts.value(k) == s.held.amounts.value(k),
                             QString::fromUtf8(aid::kAidKinds[k].caption) + " of " + s.held.name + " became " +
                                 now.amounts.value(k) + " though nobody typed it");
             }},
            {"放弃", [&](Walk& w) { Press(w, zxj, "ToolButton3"); }},
            {"typing over an amount", [&](Walk& w) {
                 const int k = w.Pick(aid::kAidKindCount);
                 QWidget* box = zxj->AmountFields()[k];
                 // A disabled box is skipped and not marked as typed into, so the untyped-amount
                 // check still covers it.
                 if (!box->isEnabled()) return w.Note(box->objectName() + " disabled");
                 const QString text = someAmount(w);
                 w.Note(box->objectName() + " ← " + text);
                 SetBoxText(box, text);
                 // The guard is needed because typedInto stays empty until the first hold of the
                 // sequence.
                 if (k < s.typedInto.size()) s.typedInto[k] = true;
                 // Focus leaves the box in some moves and not in others, so 保存 is reached both
                 // after an edit was committed and while it is still pending.
                 if (w.Chance(2)) Leave(box);
             }},
            {"a paste", [&](Walk& w) {
                 const int k = w.Pick(aid::kAidKindCount);
                 QWidget* box = zxj->AmountFields()[k];
                 if (!box->isEnabled()) return w.Note(box->objectName() + " disabled");
                 const QString text = kAmounts[w.Pick(3)][w.Pick(aid::kAidKindCount)];
                 w.Note(box->objectName() + " ← " + text);
                 QApplication::clipboard()->setText(text);
                 // For a combo box the paste goes through its line edit.
                 QLineEdit* edit = qobject_cast<QLineEdit*>(box) ? static_cast<QLineEdit*>(box)
                                                                  : static_cast<QComboBox*>(box)->lineEdit();
                 // The whole text is selected first, so the paste replaces the old amount instead
                 // of joining it.
                 edit->selectAll();
                 edit->paste();
                 if (k < s.typedInto.size()) s.typedInto[k] = true;
             }},
            {"奖助学金年份", [&](Walk& w) {
                 // One year is set on both ComboBox5 and ComboBox6.
                 const QString year = w.PickOf(QStringList{"2023", "2024"});
                 w.Note(year);
                 zxj->ComboBox5->setEditText(year);
                 zxj->ComboBox6->setEditText(year);
             }},
            {"the other page and back", [&](Walk& w) {
                 // Switches to page 1, may run 查询 there, and always comes back to page 0 before
                 // the next action.
                 zxj->PageControl1->setCurrentIndex(1);
                 if (w.Chance(2)) {
                     w.Note("查询 there");
                     Press(w, zxj, "ToolButton1");
                 }
                 zxj->PageControl1->setCurrentIndex(0);
             }},
        };
        // the operator's usual moves come more often
        QList<Walk::Action> weighted;
        // The four usual moves are put into the list three times each, every other move once.
        for (const Walk::Action& a : actions) {
            const int times =
                QStringList{"click an aid row", "√", "typing over an amount", "保存"}.contains(a.name) ? 3 : 1;
            for (int i = 0; i < times; ++i) weighted << a;
        }
        // each sequence starts from the window as opened and queried for 2024
        const bool ok = walk.Run(
            [&] {
                // Each sequence gets a new Program and a freshly seeded database, so no sequence
                // sees what an earlier one wrote.
                s = Sequence{};
                s.p = std::make_unique<Program>();
                Seed(*s.p);
                zxj->show();
                zxj->ComboBox5->setEditText("2024");
                zxj->ComboBox6->setEditText("2024");
                // The window opens already queried for 2024, the year of the seeded aid rows.
                Click(zxj, "ToolButton1");
            },
            weighted, [&] { zxj->close(); });
        QVERIFY(ok);
        QStringList told;
        // One "outcome count" entry per 保存 outcome, added to the walk's summary.
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it) told << it.key() + " " + QString::number(it.value());
        qInfo("%s; saves: %s", qPrintable(walk.Summary()), qPrintable(told.join(", ")));
    }
};

VELDOR_TEST_MAIN(ZxjWalkTest)
#include "zxj_walk_test.moc"
