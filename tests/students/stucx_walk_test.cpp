// Random walks through the student window's own actions (查询, a click on a
// row, the arrow keys, 增加, 修改, 放弃, 删除, 保存, 更新, typing over the
// card's boxes, a paste, a fee year chosen) over four students who differ
// in every fact. After every 保存: either nothing changed, or the register
// row written is the one the grid showed at 修改 (a new one when adding)
// holding what the card showed at the click, his ledger rows alone follow,
// and no other row changed. 删除 and 个别更新 touch the grid's student alone,
// and 个别更新 nothing while a card is being edited.
// Further: VELDOR_WALK_SEED, VELDOR_WALK_SEQUENCES (and, run outside ctest,
// QTEST_FUNCTION_TIMEOUT for a walk longer than five minutes).
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <memory>

#include "StudentFixture.h"
#include "platform/ui/PickList.h"
#include "students/Bgxxzt.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;
using namespace studentfixture;

namespace {

// The facts the card writes, in the register and the ledger.
const QStringList kFacts = {"idnum",   "stuname",       "stutestno",  "stuno", "bankno",
                            "admissiondate", "Educationname", "sclassname", "state", "departno",
                            "departname",    "professionno",  "professionname", "classno", "classname",
                            "gender"};

// Four students, no fact shared: an ID ending in X, one without a bank
// card, each of his own grade, level, category, state, department, major,
// class and gender.
const QStringList kStudents[] = {
    {"11010119900101001X", "张三", "T001", "N001", "6222001", "2013", "大学专科", "普通全日制", "在读", "01", "计算机系",
     "M1", "软件技术", "C1", "2013软件1班", "男"},
    {"220101199001010022", "李四", "T002", "N002", "6222002", "2012", "大学本科", "三二分段", "复读", "02", "外语系",
     "M2", "英语", "C2", "2012英语1班", "女"},
    {"330101199001010033", "王五", "T003", "N003", "", "2011", "成人本科", "2+3未转段", "休学", "03", "管理系", "M3",
     "会计", "C3", "2011会计1班", ""},
    {"44010119900101004X", "赵六", "T004", "N004", "6222004", "2010", "中专", "五年一贯", "退学", "04", "艺术系", "M4",
     "美术", "C4", "2010美术1班", "未知"},
};

// Joins n placeholders: Marks(3) is "?, ?, ?", for example, and with kFacts' 16 fields it gives
// one bind per fact.
QString Marks(qsizetype n) { return QStringList(n, "?").join(", "); }

// On top of SeedCodes, adds departments 03 and 04, level 成人本科, category 五年一贯, majors M3 and M4 and
// classes C3 and C4, which the third and fourth students name.
void Seed(Program& p) {
    SeedCodes(p);
    p.Exec("insert into department (departno, departname) values ('03', '管理系'), ('04', '艺术系')");
    p.Exec("insert into education (ecode, educationname) values ('4', '成人本科')");
    p.Exec("insert into stuclass (sclassno, sclassname) values ('4', '五年一贯')");
    p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
           "('M3', '会计', '03', '成人本科'), ('M4', '美术', '04', '中专')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate, Educationname) values "
           "('C3', '2011会计1班', '03', 'M3', '2011', '成人本科'), ('C4', '2010美术1班', '04', 'M4', '2010', '中专')");
    // Each student gets a register row with gradmark 0 and a 2013 ledger row, both bound from his
    // facts in kFacts order, so register and ledger start out identical.
    for (const QStringList& s : kStudents) {
        QVariantList values;
        for (const QString& v : s) values << v;
        p.Exec("insert into student (" + kFacts.join(", ") + ", gradmark) values (" + Marks(kFacts.size()) + ", 0)",
               values);
        p.Exec("insert into costdata (" + kFacts.join(", ") + ", schoolyear) values (" + Marks(kFacts.size()) +
                   ", '2013')",
               values);
    }
    // an earlier year of the first student's ledger
    p.Exec("insert into costdata (" + kFacts.join(", ") + ", schoolyear) select " + kFacts.join(", ") +
               ", '2012' from student where idnum = ?",
           {kStudents[0][0]});
}

// A row: its facts by field.
using Row = QHash<QString, QString>;
// Every row of a table by key.
using Rows = QMap<QString, Row>;

// Column 0 is the key, so fact i is read from column i + 1. Each row is keyed "table:key", so rows
// of several tables share one map without collisions. A NULL reads as an empty string, so NULL and
// "" compare equal.
Rows Read(Program& p, const QString& table, const QString& key, const QStringList& more = {}) {
    Rows rows;
    const QStringList fields = kFacts + more;
    QSqlQuery q = p.t.conn().Exec("select " + key + ", " + fields.join(", ") + " from " + table);
    while (q.next()) {
        Row row;
        for (int i = 0; i < fields.size(); ++i) row.insert(fields[i], q.value(i + 1).toString());
        rows.insert(table + ":" + q.value(0).toString(), row);
    }
    return rows;
}

// A snapshot taken before and after an action; log counts the rows of the study-state change log.
struct Stored {
    Rows students, ledger;
    int log = 0;
};

Stored ReadAll(Program& p) {
    // Both registers go into one map, and their table prefixes keep rows with the same xid apart.
    Rows students = Read(p, "student", "xid", {"gradmark"});
    students.insert(Read(p, "zstudent", "xid", {"gradmark"}));
    // The ledger is keyed by idno, one entry per fee-year row.
    return {students, Read(p, "costdata", "idno", {"schoolyear"}), p.t.Count("Rtatestudent")};
}

QString Text(QWidget* box) {
    // A combo box's current text is its edit text, so typed text counts even when it names no
    // item.
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    return static_cast<QComboBox*>(box)->currentText();
}

// What the card shows, as the facts it stands for: names of the level,
// category and state lists, code and name of department, major and class.
Row CardShows() {
    // Every value is trimmed, and the ID is upper-cased so a typed lower-case x compares equal to
    // a stored X. Grade and gender are taken whole, the three name lists by their name part, and
    // department, major and class are split into code and name.
    Row r;
    auto text = [](QWidget* w) { return ui::Trimmed(Text(w)); };
    auto name = [](QComboBox* box) { return ui::Trimmed(ui::SplitPicked(box->currentText()).name); };
    auto codeName = [](QComboBox* box, const QString& code, const QString& name, Row& r) {
        const ui::PickedItem picked = ui::SplitPicked(box->currentText());
        r.insert(code, ui::Trimmed(picked.code));
        r.insert(name, ui::Trimmed(picked.name));
    };
    r.insert("idnum", text(stuinto->Edit1).toUpper());
    r.insert("stuname", text(stuinto->Edit13));
    r.insert("stutestno", text(stuinto->Edit2));
    r.insert("stuno", text(stuinto->Edit3));
    r.insert("bankno", text(stuinto->Edit4));
    r.insert("admissiondate", text(stuinto->ComboBox9));
    r.insert("Educationname", name(stuinto->ComboBox11));
    r.insert("sclassname", name(stuinto->ComboBox13));
    r.insert("state", name(stuinto->ComboBox14));
    codeName(stuinto->ComboBox4, "departno", "departname", r);
    codeName(stuinto->ComboBox5, "professionno", "professionname", r);
    codeName(stuinto->ComboBox6, "classno", "classname", r);
    r.insert("gender", text(stuinto->ComboBox16));
    return r;
}

// Where a stored row differs from the facts the card showed ("" when it
// holds them).
QString Differs(const Row& stored, const Row& shown) {
    // Only the first differing fact in kFacts order is reported; gradmark and schoolyear are never
    // compared.
    for (const QString& f : kFacts)
        if (stored.value(f) != shown.value(f))
            return f + " stored \"" + stored.value(f) + "\", the card showed \"" + shown.value(f) + "\"";
    return {};
}

// The data-set row the grid shows as current (-1 for none).
int GridRow() {
    // There is no row while the query is closed or empty; otherwise the view's current row is
    // taken as the data-set row.
    if (!stuinto->ADOQuery1->Active() || stuinto->ADOQuery1->IsEmpty()) return -1;
    return stuinto->DBGridEh1->View()->currentIndex().row();
}

QString GridValue(int row, const QString& field) {
    // Row -1 gives an empty text, so callers can pass GridRow() without checking it.
    return row < 0 ? QString() : db::DefaultText(stuinto->ADOQuery1->Value(row, stuinto->ADOQuery1->FieldIndex(field)));
}

// The facts of the grid's current row as the data set holds them (none
// without a row).
Row GridFacts() {
    Row r;
    const int row = GridRow();
    // Trimmed like CardShows, but the ID is not upper-cased here.
    for (const QString& f : kFacts) r.insert(f, row < 0 ? QString() : ui::Trimmed(GridValue(row, f)));
    return r;
}

// An ID number two rows of one register hold ("" when none).
QString TwiceInTheRegister(const Rows& students) {
    QSet<QString> seen;
    for (auto it = students.begin(); it != students.end(); ++it) {
        const QString id = it->value("idnum");
        if (id.isEmpty()) continue;
        // The table part of the key makes two equal IDs count only within one register; rows
        // without an ID were skipped above.
        const QString inRegister = it.key().section(':', 0, 0) + ":" + id;
        if (seen.contains(inRegister)) return inRegister;
        seen.insert(inRegister);
    }
    return {};
}

// One sequence's window and database, and what the walk remembers of the
// operator's view.
struct Sequence {
    // Each sequence gets its own Program through this pointer, and resetting the Sequence destroys
    // the previous one.
    std::unique_ptr<Program> p;
    QString shownRegister = QStringLiteral("student");  // the register the last 查询 read
    QString heldKey;   // the register row the grid showed at 修改
    // The ID and name of that row, by which his ledger rows are found at 保存.
    QString heldId, heldName;
};

// A value to type over a box of a field: another student's, a new one, or nothing.
QString SomeValue(Walk& w, int fact) {
    // Pick 0 empties the box, pick 1 types a new value such as 新37, and any other pick types a
    // fact of one of the four students.
    switch (w.Pick(4)) {
    case 0: return QString();
    case 1: return QStringLiteral("新%1").arg(w.Pick(100));
    default: return kStudents[w.Pick(4)][fact];
    }
}

}  // namespace

class StucxWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        Sequence s;
        Walk walk(300, 40);
        QMap<QString, int> outcomes;  // of the saves, told at the end
        // the card's boxes with the fact each shows (its index in kFacts),
        // the line edits first
        auto cardBoxes = [] {
            // Department, major and class point at their code fact (9, 11, 13) and their name
            // follows at index + 1, which listText relies on. The five line edits come first, so a
            // pick below 5 reaches only them.
            return QList<QPair<QWidget*, int>>{
                {stuinto->Edit1, 0},      {stuinto->Edit13, 1},     {stuinto->Edit2, 2},
                {stuinto->Edit3, 3},      {stuinto->Edit4, 4},      {stuinto->ComboBox9, 5},
                {stuinto->ComboBox11, 6}, {stuinto->ComboBox13, 7}, {stuinto->ComboBox14, 8},
                {stuinto->ComboBox4, 9},  {stuinto->ComboBox5, 11}, {stuinto->ComboBox6, 13},
                {stuinto->ComboBox16, 15}};
        };
        auto chooseYear = [](const QString& year) {
            // Index -1 leaves no fee year chosen; 保存 must then update every ledger row of the
            // student.
            if (year.isEmpty()) stuinto->ComboBox8->setCurrentIndex(-1);
            else Choose(stuinto->ComboBox8, year);
        };
        auto setText = [](QWidget* box, const QString& text) {
            if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
            else static_cast<QComboBox*>(box)->setEditText(text);
        };
        // a pick list's item, or what another student's row shows in it
        auto listText = [&](Walk& w, QComboBox* box, int fact) {
            // When no item is taken, department, major and class get another student's code and
            // name joined by a blank, the form of their items, such as "01 计算机系".
            if (box->count() > 0 && w.Chance(2)) return box->itemText(w.Pick(box->count()));
            const QStringList& other = kStudents[w.Pick(4)];
            return fact == 9 || fact == 11 || fact == 13 ? other[fact] + " " + other[fact + 1] : other[fact];
        };

        const QList<Walk::Action> actions = {
            {"查询", [&](Walk& w) {
                 // Sometimes the first character of a student's name becomes the name condition;
                 // otherwise there is none.
                 stuinto->Edit6->setText(w.Chance(3) ? kStudents[w.Pick(4)][1].left(1) : QString());
                 const bool secondary = w.Chance(5);
                 if (secondary) w.Note("中专");
                 stuinto->ComboBox10->setEditText(secondary ? QStringLiteral("3 中专") : QString());
                 Press(w, stuinto, "ToolButton1");
                 // The walk takes a 中专 query to read zstudent and any other query to read student;
                 // a query that leaves the window editing keeps the previous register.
                 if (stuinto->EditMode() == ui::EditMode::Browse)
                     s.shownRegister = secondary ? QStringLiteral("zstudent") : QStringLiteral("student");
             }},
            {"a heading", [&](Walk& w) {
                 if (!stuinto->ADOQuery1->Active()) return w.Note("no grid");
                 const QString field = w.PickOf(kFacts);
                 w.Note(field);
                 ClickHeading(stuinto->DBGridEh1, field);
             }},
            {"删除选择级次", [&](Walk& w) {
                 // 2011 and 2013 are grades some student holds; an empty pick chooses no grade.
                 const QString grade = w.PickOf(QStringList{QString(), "2011", "2013"});
                 w.Note(grade);
                 if (grade.isEmpty()) stuinto->ComboBox1->setCurrentIndex(-1);
                 else Choose(stuinto->ComboBox1, grade);
                 const Stored before = ReadAll(*s.p);
                 Press(w, stuinto, "Button3");
                 const Stored after = ReadAll(*s.p);
                 // Every changed register row must be gone, must belong to the student register
                 // and must be of the chosen grade; with no grade chosen, no row may change.
                 for (const QString& k : ChangedKeys(before.students, after.students))
                     w.Check(!after.students.contains(k) && k.startsWith("student:") &&
                                 before.students[k]["admissiondate"] == grade && !grade.isEmpty(),
                             "the grade delete changed a row of another grade");
                 w.Check(ChangedKeys(before.ledger, after.ledger).isEmpty(), "the grade delete changed the ledger");
             }},
            {"设置毕业标志", [&](Walk& w) {
                 Rows before = ReadAll(*s.p).students, after;
                 Press(w, stuinto, "Button2");
                 after = ReadAll(*s.p).students;
                 // gradmark is dropped from both snapshots, so only the mark itself may differ.
                 for (Rows* rows : {&before, &after})
                     for (Row& r : *rows) r.remove("gradmark");
                 w.Check(ChangedKeys(before, after).isEmpty(), "the graduation mark changed a student's facts");
             }},
            {"click a row", [&](Walk& w) {
                 if (GridRow() < 0) return w.Note("no rows");
                 const int row = w.Pick(stuinto->ADOQuery1->RecordCount());
                 w.Note(GridValue(row, "stuname"));
                 ClickRow(stuinto->DBGridEh1, row);
             }},
            {"↑/↓", [&](Walk& w) {
                 const bool up = w.Chance(2);
                 w.Note(up ? "↑" : "↓");
                 QTest::keyClick(stuinto->DBGridEh1->View(), up ? Qt::Key_Up : Qt::Key_Down);
             }},
            {"增加", [&](Walk& w) { Press(w, stuinto, "ToolButton5"); }},
            {"修改", [&](Walk& w) {
                 // Mode and row are read before the press, since 修改 changes the mode.
                 const ui::EditMode before = stuinto->EditMode();
                 const int row = GridRow();
                 Press(w, stuinto, "ToolButton4");
                 // Only a change from browsing to modifying takes hold of a row; a press that is
                 // refused or made while editing keeps the earlier hold.
                 if (before == ui::EditMode::Browse && stuinto->EditMode() == ui::EditMode::Modifying) {
                     // Prefixed with the register the last 查询 read, so the key matches those of
                     // ReadAll.
                     s.heldKey = row < 0 ? QString() : s.shownRegister + ":" + GridValue(row, "xid");
                     s.heldId = GridValue(row, "idnum");
                     s.heldName = GridValue(row, "stuname");
                     w.Note(row < 0 ? QStringLiteral("no row") : s.heldName);
                     // the card starts from the row it will write
                     const QString diff = row < 0 ? QString() : Differs(GridFacts(), CardShows());
                     w.Check(diff.isEmpty(),
                             "修改 began with a card other than the grid's row " + s.heldName + ": " + diff);
                 }
             }},
            {"typing over a box", [&](Walk& w) {
                 const auto boxes = cardBoxes();
                 const auto& [box, fact] = boxes[w.Pick(int(boxes.size()))];
                 if (!box->isEnabled()) return w.Note(box->objectName() + " disabled");
                 // Grade (5) and gender (15) get free values; the other combo boxes get list
                 // texts.
                 const QString text = qobject_cast<QComboBox*>(box) && fact != 5 && fact != 15
                                          ? listText(w, static_cast<QComboBox*>(box), fact)
                                          : SomeValue(w, fact);
                 w.Note(box->objectName() + " ← " + text);
                 setText(box, text);
                 // The box is left only some of the time, so the next action sometimes follows the
                 // leave handling and sometimes the bare typing.
                 if (w.Chance(2)) Leave(box);
             }},
            {"a paste", [&](Walk& w) {
                 const auto boxes = cardBoxes();
                 const auto& [box, fact] = boxes[w.Pick(5)];  // the line edits
                 if (!box->isEnabled()) return w.Note(box->objectName() + " disabled");
                 const QString text = kStudents[w.Pick(4)][fact];
                 w.Note(box->objectName() + " ← " + text);
                 // selectAll followed by paste replaces the whole text through the clipboard
                 // instead of setText.
                 QApplication::clipboard()->setText(text);
                 auto* edit = static_cast<QLineEdit*>(box);
                 edit->selectAll();
                 edit->paste();
             }},
            {"收费年份", [&](Walk& w) {
                 // 2012 and 2013 are the seeded fee years; an empty pick leaves no year chosen.
                 const QString year = w.PickOf(QStringList{QString(), "2012", "2013"});
                 w.Note(year);
                 chooseYear(year);
             }},
            {"删除", [&](Walk& w) {
                 const ui::EditMode mode = stuinto->EditMode();
                 // The row's key, ID and name are read before the press, while the row still
                 // exists; with no row, the key matches nothing.
                 const int row = GridRow();
                 const QString key = s.shownRegister + ":" + GridValue(row, "xid"), id = GridValue(row, "idnum"),
                               name = GridValue(row, "stuname");
                 const Stored before = ReadAll(*s.p);
                 ui::testing::ClearMessages();
                 Press(w, stuinto, "ToolButton2");
                 const Stored after = ReadAll(*s.p);
                 // Success shows only in the message text; any other outcome, or a press while
                 // editing, must leave both snapshots as they were.
                 const bool deleted = MessageTexts().join('|').contains(QStringLiteral("成功删除该条记录"));
                 w.Note(deleted ? name + " deleted" : QStringLiteral("nothing deleted"));
                 if (!deleted || mode != ui::EditMode::Browse) {
                     w.Check(ChangedKeys(before.students, after.students).isEmpty() &&
                                 ChangedKeys(before.ledger, after.ledger).isEmpty(),
                             "删除 changed rows without deleting");
                     return;
                 }
                 // Exactly the grid's register row changed, and the ledger may lose only rows with
                 // that ID and name.
                 w.Check(ChangedKeys(before.students, after.students) == QStringList{key},
                         "删除 deleted another register row than the grid's " + name);
                 for (const QString& k : ChangedKeys(before.ledger, after.ledger))
                     w.Check(!after.ledger.contains(k) && before.ledger[k]["idnum"] == id &&
                                 before.ledger[k]["stuname"] == name,
                             "删除 changed a ledger row of another student than the grid's " + name);
             }},
            {"更新 (个别)", [&](Walk& w) {
                 // No ledger row holds 2014, so every ledger row written must be a new key.
                 chooseYear("2014");
                 stuinto->RadioButton2->setChecked(true);
                 // without a grade the purge it asks about (a grade's, by design) purges nothing
                 stuinto->ComboBox1->setCurrentIndex(-1);
                 const int row = GridRow();
                 const QString id = GridValue(row, "idnum");
                 w.Note(row < 0 ? QStringLiteral("no row") : GridValue(row, "stuname"));
                 const Stored before = ReadAll(*s.p);
                 const ui::EditMode mode = stuinto->EditMode();
                 Press(w, stuinto, "ToolButton6");
                 const Stored after = ReadAll(*s.p);
                 w.Check(ChangedKeys(before.students, after.students).isEmpty(), "更新 changed the register");
                 // while a card is edited it shows another student than the row, or none
                 w.Check(mode == ui::EditMode::Browse || ChangedKeys(before.ledger, after.ledger).isEmpty(),
                         "个别更新 wrote while a card was being edited");
                 // Each changed ledger row must be new and must carry the ID of the grid's row.
                 for (const QString& k : ChangedKeys(before.ledger, after.ledger))
                     w.Check(after.ledger.value(k).value("idnum") == id && !before.ledger.contains(k),
                             "个别更新 changed a ledger row other than a new one of the grid's student: " + k + " " +
                                 QStringList(before.ledger.value(k).values()).join('|') + " → " +
                                 QStringList(after.ledger.value(k).values()).join('|'));
             }},
            {"保存", [&](Walk& w) {
                 // Mode, card, fee year and snapshot are all taken before the press, since saving
                 // can change the mode and the card.
                 const ui::EditMode mode = stuinto->EditMode();
                 const Row shown = CardShows();
                 const QString year = ui::Trimmed(stuinto->ComboBox8->currentText());
                 const Stored before = ReadAll(*s.p);
                 // the study-state dialog, when it comes, is confirmed or closed
                 const bool confirm = w.Chance(2);
                 // The timer fires every 5 ms while events are processed during the press and
                 // handles the study-state dialog once it is visible; it stops after the first
                 // handling and again after the press.
                 QTimer dialog;
                 QObject::connect(&dialog, &QTimer::timeout, [&] {
                     if (!xxztbg->isVisible()) return;
                     dialog.stop();
                     w.Note(confirm ? "变更学习状态 确定" : "变更学习状态 closed");
                     if (confirm) Click(xxztbg, "Button1");
                     else xxztbg->close();
                 });
                 dialog.start(5);
                 ui::testing::ClearMessages();
                 Press(w, stuinto, "ToolButton3");
                 dialog.stop();
                 const Stored after = ReadAll(*s.p);
                 const QStringList said = MessageTexts();
                 // A save counts only with this message; any other text is noted as the reason.
                 const bool saved = said.contains(QStringLiteral("保存成功。"));
                 w.Note(saved ? QStringLiteral("saved") : said.value(0, QStringLiteral("nothing said")));
                 // Saves are tallied by the mode at the press and their result, for the summary
                 // printed at the end.
                 ++outcomes[mode == ui::EditMode::Browse ? QStringLiteral("not editing")
                            : saved ? (mode == ui::EditMode::Adding ? QStringLiteral("added") : QStringLiteral("modified"))
                                    : QStringLiteral("refused")];
                 const QStringList students = ChangedKeys(before.students, after.students);
                 const QStringList ledger = ChangedKeys(before.ledger, after.ledger);
                 if (!saved || mode == ui::EditMode::Browse) {
                     // Without a save nothing may change, not even the study-state log; after a
                     // save the log count is not checked.
                     w.Check(students.isEmpty() && ledger.isEmpty() && after.log == before.log,
                             "a save refused or failed changed rows");
                     return;
                 }
                 QString diff;
                 if (mode == ui::EditMode::Modifying) {
                     // Either nothing in the register changed, or only the row held at 修改.
                     w.Check(students.isEmpty() || students == QStringList{s.heldKey},
                             "保存 wrote another register row than " + s.heldName + "'s, shown at 修改");
                     diff = after.students.contains(s.heldKey) ? Differs(after.students[s.heldKey], shown)
                                                                : QStringLiteral("the row is gone");
                     w.Check(diff.isEmpty(), s.heldName + "'s register row does not hold what the card showed: " + diff);
                     // every ledger row of his follows, and no other
                     for (auto it = before.ledger.begin(); it != before.ledger.end(); ++it)
                         if (it->value("idnum") == s.heldId && it->value("stuname") == s.heldName &&
                             (year.isEmpty() || it->value("schoolyear") == year)) {
                             // A ledger row is his when it had his held ID and name and, with a
                             // fee year chosen, that year: with 2012 chosen, only the first
                             // student's 2012 row must follow.
                             diff = Differs(after.ledger.value(it.key()), shown);
                             w.Check(diff.isEmpty(),
                                     s.heldName + "'s ledger row of " + it->value("schoolyear") +
                                         " does not hold what the card showed: " + diff);
                         }
                     // The converse: every changed ledger row was his and now holds what the card
                     // showed.
                     for (const QString& k : ledger) {
                         const Row& was = before.ledger[k];
                         w.Check(was.value("idnum") == s.heldId && was.value("stuname") == s.heldName &&
                                     (year.isEmpty() || was.value("schoolyear") == year),
                                 "保存 changed a ledger row of another student than " + s.heldName);
                         diff = Differs(after.ledger[k], shown);
                         w.Check(diff.isEmpty(), s.heldName + "'s ledger row does not hold what the card showed: " + diff);
                     }
                 } else {
                     // Adding must change exactly one register key, a new one, which holds what
                     // the card showed.
                     w.Check(students.size() == 1 && !before.students.contains(students.value(0)),
                             "adding changed a register row other than a new one");
                     diff = Differs(after.students.value(students.value(0)), shown);
                     w.Check(diff.isEmpty(),
                             "the new register row does not hold what the card showed: " + diff);
                     // When adding, ledger changes may only be new rows that hold what the card
                     // showed.
                     for (const QString& k : ledger)
                         w.Check(!before.ledger.contains(k) && Differs(after.ledger[k], shown).isEmpty(),
                                 "adding changed a ledger row other than the new student's own");
                 }
                 // This check runs after every kind of successful save.
                 const QString twice = TwiceInTheRegister(after.students);
                 w.Check(twice.isEmpty(), "保存 left the ID number " + twice + " twice in the register");
             }},
        };
        // the operator's usual moves come more often: a row clicked, 修改,
        // a box typed over, 保存
        QList<Walk::Action> weighted;
        // and after each, browsing, the card shows the grid's row
        for (const Walk::Action& a : actions) {
            // The four usual moves go in three times each, every other action once.
            const int times = QStringList{"click a row", "修改", "typing over a box", "保存"}.contains(a.name) ? 3 : 1;
            // The wrapper copies run, so it does not refer back into actions.
            const Walk::Action checked{a.name, [run = a.run](Walk& w) {
                                           run(w);
                                           // The card is compared with the grid only while
                                           // browsing, since while editing it may differ.
                                           if (stuinto->EditMode() != ui::EditMode::Browse) return;
                                           const QString diff = Differs(GridFacts(), CardShows());
                                           w.Check(diff.isEmpty(),
                                                   "browsing, the card shows another student than the grid's row: " +
                                                       diff);
                                       }};
            for (int i = 0; i < times; ++i) weighted << checked;
        }
        // each sequence starts from the window as opened and queried
        const bool ok = walk.Run(
            [&] {
                // Assigning a fresh Sequence destroys the previous Program before the next one is
                // made and clears what was held.
                s = Sequence{};
                s.p = std::make_unique<Program>();
                Seed(*s.p);
                stuinto->show();
                Query();
            },
            weighted, [&] { stuinto->close(); });
        QVERIFY(ok);
        QStringList told;
        // The tally reads like "added 3, modified 12, not editing 20, refused 7", with the keys in
        // QMap's sorted order.
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it) told << it.key() + " " + QString::number(it.value());
        qInfo("%s; saves: %s", qPrintable(walk.Summary()), qPrintable(told.join(", ")));
    }
};

VELDOR_TEST_MAIN(StucxWalkTest)
#include "stucx_walk_test.moc"
