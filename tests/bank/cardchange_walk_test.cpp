// Random walks through the bank card window's change of a card (查询 in
// either mode, a click on a row, the arrow keys, typing over or pasting into
// 身份证号, 学号 and 姓名, the change year, the mode, 变更) over five
// students, two of them namesakes. After every 变更: either a message
// refused it and no row changed, or the student changed is the one every
// box (身份证号, 姓名, 学号, 原银行卡号) showed at the click, his register rows
// and his ledger row of the change year alone took the new number, and one
// log row names him. Further: VELDOR_WALK_SEED, VELDOR_WALK_SEQUENCES.
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <memory>

#include "CardFixture.h"
#include "bank/Yhkbd1.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PickList.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;
using namespace cardfixture;

namespace {

// 张甲 with ledger rows of this and last year, 李乙 in zstudent (中专), 王丙
// with a ledger row and no card, 赵丁% whose name holds "%", and another
// 张甲 (a namesake of the first).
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
    Register(p, "student", Id(5), "张甲", "R5");
    Ledger(p, Id(5), "张甲", ThisYear(), "L5");
    Ledger(p, Id(5), "张甲", LastYear(), QVariant());
}

// The facts each box can show: ID number, student number, name.
const QStringList kIds = {Id(1), Id(2), Id(3), Id(4), Id(5)};
const QStringList kNames = {"张甲", "李乙", "王丙", "赵丁%"};

// A row of a table: "idnum|stuname|stuno|bankno" (and "|schoolyear" for the ledger).
using Rows = QMap<QString, QString>;

Rows Read(Program& p, const QString& table, const QString& key, const QString& more = {}) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec("SELECT " + key + ", idnum, stuname, stuno, COALESCE(bankno, '')" + more +
                                  " FROM " + table);
    while (q.next()) {
        QStringList cells;
        for (int i = 1; i < q.record().count(); ++i) cells << q.value(i).toString().trimmed();
        rows.insert(table + ":" + q.value(0).toString(), cells.join('|'));
    }
    return rows;
}

struct Stored {
    Rows registers, ledger;
    int log = 0;
};

Stored ReadAll(Program& p) {
    Rows registers = Read(p, "student", "xid");
    registers.insert(Read(p, "zstudent", "xid"));
    return {registers, Read(p, "costdata", "idno", ", schoolyear"), p.t.Count("adminbank")};
}

QString Cell(const QString& row, int i) { return row.section('|', i, i); }

// What the boxes show of a student at a click.
struct Shown {
    QString id, name, stuno, oldCard, year;
};

}  // namespace

class CardChangeWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        std::unique_ptr<Program> p;
        bool listRegistered = true;  // the mode of the last 查询 that made a list
        int numbers = 0;             // the new numbers typed, each its own
        QMap<QString, int> outcomes;
        Walk walk(300, 40);
        const auto boxes = [] { return QList<QLineEdit*>{yhkbd->Edit2, yhkbd->Edit3, yhkbd->Edit4}; };
        // another student's fact for a box, a new text, or nothing
        const auto someValue = [](Walk& w, QLineEdit* box) {
            switch (w.Pick(4)) {
            case 0: return QString();
            case 1: return QStringLiteral("新%1").arg(w.Pick(10));
            default:
                if (box == yhkbd->Edit2) return w.PickOf(kIds);
                if (box == yhkbd->Edit3) return "S" + w.PickOf(kIds).right(3);
                return w.PickOf(kNames);
            }
        };
        const QList<Walk::Action> actions = {
            {"查询", [&](Walk& w) {
                 if (w.Chance(2)) {
                     w.Note("the boxes emptied first");
                     for (QLineEdit* box : boxes()) box->clear();
                 }
                 Click(yhkbd, "ToolButton1");
                 if (yhkbd->GridShowsStudents == 1) listRegistered = yhkbd->RadioButton4->isChecked();
                 w.Note(QStringLiteral("%1 rows").arg(yhkbd->ADOQuery1->Active() ? yhkbd->ADOQuery1->RecordCount() : 0));
             }},
            {"click a row", [&](Walk& w) {
                 if (!yhkbd->ADOQuery1->Active() || yhkbd->ADOQuery1->IsEmpty()) return w.Note("no rows");
                 const int row = w.Pick(yhkbd->ADOQuery1->RecordCount());
                 w.Note(QString::number(row));
                 ClickRow(yhkbd->DBGridEh1, row);
             }},
            {"↑/↓", [&](Walk& w) {
                 const bool up = w.Chance(2);
                 w.Note(up ? "↑" : "↓");
                 QTest::keyClick(yhkbd->DBGridEh1->View(), up ? Qt::Key_Up : Qt::Key_Down);
             }},
            {"typing over a box", [&](Walk& w) {
                 QLineEdit* box = w.PickOf(boxes());
                 const QString text = someValue(w, box);
                 w.Note(box->objectName() + " ← " + text);
                 const bool typed = TypeInto(box, text);
                 if (!typed) w.Note("not all typed");
                 ++outcomes[typed ? QStringLiteral("typed") : QStringLiteral("not typed")];
                 if (w.Chance(2)) LeaveBox(w, box, yhkbd->Edit6);
             }},
            {"a paste", [&](Walk& w) {
                 QLineEdit* box = w.PickOf(boxes());
                 const QString text = someValue(w, box);
                 w.Note(box->objectName() + " ← " + text);
                 ++outcomes[PasteInto(w, box, text) ? QStringLiteral("pasted") : QStringLiteral("not pasted")];
             }},
            {"变动年份", [&](Walk& w) {
                 const QString year = w.PickOf(QStringList{ThisYear(), ThisYear(), LastYear()});
                 w.Note(year);
                 Choose(yhkbd->ComboBox1, year);
             }},
            {"模式", [&](Walk& w) {
                 const bool registered = w.Chance(2);
                 w.Note(registered ? "已注册学生" : "未注册学生");
                 (registered ? yhkbd->RadioButton4 : yhkbd->RadioButton3)->click();
             }},
            {"变更", [&](Walk& w) {
                 const QString number = w.Chance(8) ? QString() : QStringLiteral("N%1").arg(++numbers);
                 yhkbd->Edit6->setText(number);
                 const Shown shown{ui::Trimmed(yhkbd->Edit2->text()).toUpper(), ui::Trimmed(yhkbd->Edit4->text()),
                                   ui::Trimmed(yhkbd->Edit3->text()), ui::Trimmed(yhkbd->Edit5->text()),
                                   ui::Trimmed(yhkbd->ComboBox1->currentText())};
                 const Stored before = ReadAll(*p);
                 ui::testing::ClearMessages();
                 Click(yhkbd, "ToolButton3");
                 const Stored after = ReadAll(*p);
                 const bool changed = MessageTexts().contains(QStringLiteral("变更成功。"));
                 const QStringList registers = ChangedKeys(before.registers, after.registers);
                 const QStringList ledger = ChangedKeys(before.ledger, after.ledger);
                 const QString who = shown.name + " " + shown.id + " " + shown.stuno + " " + shown.oldCard;
                 w.Note((changed ? "changed, the boxes showed " : "refused, the boxes showed ") + who);
                 ++outcomes[changed ? QStringLiteral("changed") : QStringLiteral("refused")];
                 if (!changed) {
                     w.Check(registers.isEmpty() && ledger.isEmpty() && after.log == before.log,
                             "a refused change changed rows");
                     return;
                 }
                 w.Check(!shown.id.isEmpty(), "变更 changed a student while 身份证号 was empty");
                 w.Check(after.log == before.log + 1, "变更 wrote no log row, or more than one");
                 // his ledger row of the change year (none where the year was
                 // changed after the list to one he has no row of)
                 QString ledgerKey;
                 for (auto it = before.ledger.begin(); it != before.ledger.end(); ++it)
                     if (Cell(*it, 0) == shown.id && Cell(*it, 1) == shown.name && Cell(*it, 4) == shown.year)
                         ledgerKey = it.key();
                 const QString row = before.ledger.value(ledgerKey);
                 if (!ledgerKey.isEmpty())
                     w.Check(Cell(row, 2) == shown.stuno, "变更 changed " + row + " while the boxes showed " + who);
                 // (unchanged where it held the new number already)
                 w.Check(ledgerKey.isEmpty() ? ledger.isEmpty()
                                             : (ledger.isEmpty() || ledger == QStringList{ledgerKey}) &&
                                                   Cell(after.ledger[ledgerKey], 3) == number,
                         "变更 changed other ledger rows than " + who + "'s of the year: " + ledger.join(", "));
                 // his register rows alone, the card shown being the listed one
                 QString listedCard = listRegistered ? QString() : Cell(row, 3);
                 bool registered = false;
                 for (auto it = before.registers.begin(); it != before.registers.end(); ++it)
                     if (Cell(*it, 0) == shown.id && Cell(*it, 1) == shown.name) {
                         registered = true;
                         if (listRegistered) listedCard = Cell(*it, 3);
                     }
                 w.Check(registered || !ledgerKey.isEmpty(), "变更 changed " + who + ", whom no row holds");
                 w.Check(listedCard == shown.oldCard,
                         "变更 changed " + who + " whose listed card is \"" + listedCard + "\"");
                 for (const QString& k : registers)
                     w.Check(Cell(before.registers[k], 0) == shown.id && Cell(before.registers[k], 1) == shown.name &&
                                 Cell(after.registers[k], 3) == number,
                             "变更 changed the register row " + before.registers[k] + " while the boxes showed " +
                                 who);
             }},
        };
        const bool ok = walk.Run(
            [&] {
                p.reset();  // the last sequence's windows go before the new ones come
                p = std::make_unique<Program>();
                Seed(*p);
                ShowActive(yhkbd);
                listRegistered = true;
            },
            Weighted(actions, {{"click a row", 3}, {"typing over a box", 2}, {"变更", 3}}),
            [&] { yhkbd->close(); });
        QVERIFY(ok);
        qInfo("%s; 变更 and the boxes: %s", qPrintable(walk.Summary()),
              qPrintable(Tally(outcomes)));
    }
};

VELDOR_TEST_MAIN(CardChangeWalkTest)
#include "cardchange_walk_test.moc"
