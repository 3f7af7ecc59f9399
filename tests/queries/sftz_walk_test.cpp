// Random walks through 收费调账 (a look-up by each key box left by Tab, Enter
// or a click elsewhere, a box typed over and not left, a paste, the level,
// the fee year and the import dates, the out and in items, a row clicked in
// either grid, the out and in modes and the part amount, 调账) over four
// students who differ in every fact. After every 调账 either nothing changed,
// or every row it changed or added (withholding rows, ledger rows, the log)
// is one student's, the key boxes showed him at the click, and no other
// student's row changed. The amounts are worked out here from what the window
// showed at the click (the items the lists name, the rows the grids
// highlight, the mode and the amount typed): the out row gives them, the in
// row (or a new one) takes them, the student's ledger row of the year moves
// them from the one item to the other, the log row names both, and every
// ledger item stays what was seeded plus what the log moved in, less what it
// moved out.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSqlQuery>
#include <memory>
#include <optional>

#include "QueryFixture.h"
#include "platform/db/Money.h"
#include "platform/ui/FocusLeave.h"
#include "queries/Sftz.h"
#include "schema/Withholding.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;
using namespace queries_test;

namespace {

// Examinee number, ID, card, name (the key boxes Edit1 to Edit4), then grade,
// department, major, class.
struct Student {
    QStringList facts;
    QString id() const { return facts[1]; }
    QString card() const { return facts[2]; }
    QString name() const { return facts[3]; }
};

// No fact shared: an ID ending in X, one without a card.
const Student kStudents[] = {
    {{"T1", "11010120000101123X", "6222001", "张三", "2023", "计算机系", "软件技术", "2023软件1班"}},
    {{"T2", "220101200001012222", "6222002", "李四", "2022", "外语系", "英语", "2022英语1班"}},
    {{"T3", "330101200001013333", "", "王五", "2021", "管理系", "会计", "2021会计1班"}},
    {{"T4", "440101200001014444", "6222004", "赵六", "2020", "艺术系", "美术", "2020美术1班"}},
};

const QDate kPaid(2024, 9, 2);

void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学专科'), ('02', '大学本科')");
    p.Exec("insert into projectname (educationname, pcode, proname) values ('大学专科', '1', '学费'), "
           "('大学专科', '2', '住宿费'), ('大学专科', '3', '教材费'), ('大学专科', '4', '军训费'), "
           "('大学专科', '5', '代办费'), ('大学本科', '1', '学费')");
    int n = 0;
    for (const Student& s : kStudents) {
        ++n;
        const QMap<QString, QVariant> who = {{"stutestno", s.facts[0]},      {"idnum", s.id()},
                                             {"bankno", s.card()},           {"stuname", s.name()},
                                             {"admissiondate", s.facts[4]},  {"departname", s.facts[5]},
                                             {"professionname", s.facts[6]}, {"classname", s.facts[7]},
                                             {"Educationname", "大学专科"}};
        Register(p, who);
        for (const char* year : {"2023", "2024"}) {
            QMap<QString, QVariant> ledger = who;
            ledger.remove("stutestno");
            ledger.insert("schoolyear", year);
            ledger.insert("tuition", 1000 * n);
            ledger.insert("accommodation", 500 * n);
            ledger.insert("bookfee", 100 * n);
            ledger.insert("Mitraining", 300);
            Ledger(p, ledger);
            const QDate paid = QString(year) == "2024" ? kPaid : kPaid.addYears(-1);
            for (const auto& [table, column, amount] :
                 {std::tuple{"ktuition", "tuition", 1000 * n}, std::tuple{"kaccommodation", "accommodation", 500 * n},
                  std::tuple{"kbookfee", "bookfee", 100 * n}})
                // a part refunded, so that a row holds less than it was withheld
                p.Exec(QStringLiteral("insert into %1 (schoolyear, paydate, idnum, bankno, stuname, mode, %2, s_%2, "
                                      "anum, a%2, rmark, dcmark, Educationname) values (?, ?, ?, ?, ?, '批量', ?, ?, "
                                      "?, ?, 1, ?, '大学专科')")
                           .arg(QLatin1String(table), QLatin1String(column)),
                       {QString(year), paid, s.id(), s.card(), s.name(), amount, amount, 10 * n, amount - 10 * n,
                        n % 2});
        }
    }
}

// A row a move may write: whose it is, of which fee year, its amounts by
// column, and for a log row its card and items ("6222001|学费|住宿费").
struct Stored {
    QString idnum, name, year;
    QMap<QString, db::Money> amounts;
    QString text;
    bool operator==(const Stored&) const = default;
    QString Shown() const {
        QStringList v{idnum, name, year};
        for (auto it = amounts.begin(); it != amounts.end(); ++it) v << it.key() + "=" + it.value().ToFixed();
        if (!text.isEmpty()) v << text;
        return v.join('|');
    }
};
// Every row a move may write, by "table|key": the withholding rows, the
// ledger rows (costdata) and the log rows (Account).
using Snapshot = QMap<QString, Stored>;

const QStringList kLedgerItems = {"tuition", "accommodation", "bookfee", "Mitraining"};

QStringList WithholdingColumns(const schema::FeeItem& item) {
    return {item.amount, item.MovedIn(), item.MovedOut(), item.Adjusted(), item.Paid(), "anum"};
}

void Read(Program& p, Snapshot& rows, const QString& table, const QString& key, const QStringList& amounts,
          const QStringList& texts = {}) {
    const QStringList columns = QStringList{key, "idnum", "stuname", "schoolyear"} + amounts + texts;
    QSqlQuery q = p.t.conn().Exec("select " + columns.join(", ") + " from " + table);
    while (q.next()) {
        Stored r{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), {}, {}};
        int i = 4;
        for (const QString& column : amounts) r.amounts.insert(column, db::Money::FromVariant(q.value(i++)));
        QStringList text;
        for (int t = 0; t < texts.size(); ++t) text << q.value(i++).toString();
        r.text = text.join('|');
        rows.insert(table + "|" + q.value(0).toString(), r);
    }
}

Snapshot Rows(Program& p) {
    Snapshot rows;
    for (const schema::FeeItem& item : schema::FeeItems()) Read(p, rows, item.table, "xid", WithholdingColumns(item));
    Read(p, rows, "costdata", "idno", kLedgerItems);
    Read(p, rows, "Account", "xid", {"Vmoney", "Tmoney"}, {"bankno", "VAdjust", "TAdjust"});
    return rows;
}

// The rows that differ, with both versions, for a failure's message.
QString Differences(const Snapshot& expected, const Snapshot& got) {
    QStringList lines;
    QStringList keys = expected.keys() + got.keys();
    keys.removeDuplicates();
    for (const QString& key : keys)
        if (expected.value(key) != got.value(key) || expected.contains(key) != got.contains(key))
            lines << key + ": expected " + (expected.contains(key) ? expected[key].Shown() : "none") + ", got " +
                         (got.contains(key) ? got[key].Shown() : "none");
    return lines.join("; ");
}

// The item a list's entry names ("1 学费"), read here as the operator reads
// it; nullptr for another.
const schema::FeeItem* ItemNamed(const QString& entry) {
    const QString name = entry.trimmed().section(' ', -1);
    for (const schema::FeeItem& item : schema::FeeItems())
        if (item.word == name) return &item;
    return nullptr;
}

bool OnLedger(const schema::FeeItem& item) { return item.table == "kMitraining"; }

// What the window showed at the click of 调账.
struct MoveShown {
    const schema::FeeItem* out = nullptr;  // 调出项目
    const schema::FeeItem* in = nullptr;   // 调入项目
    QVariant outKey, inKey;                // the rows the grids highlight
    bool part = false;                     // 部分调出
    QString amount;                        // 调出金额
    bool modify = false;                   // 修改方式
};

QVariant Highlighted(ui::Grid* grid) {
    db::DataSet* rows = grid->DataSet();
    return rows->HasCurrentRow() ? rows->Value("rowkey") : QVariant();
}

QString RowOf(const schema::FeeItem& item, const QVariant& key) {
    return (OnLedger(item) ? QStringLiteral("costdata") : item.table) + "|" + key.toString();
}

// The rows after the move shown, worked out from the rows before it, or
// nothing where the move cannot be made (no row, nothing held, more asked
// than held, no ledger row): "" or why not. A new withholding row and the log
// row take the keys they got in `after`.
std::optional<Snapshot> Expected(const Snapshot& before, const Snapshot& after, const MoveShown& move,
                                 QString* why) {
    const auto cannot = [why](const QString& reason) {
        *why = reason;
        return std::nullopt;
    };
    if (!move.out || !move.in || !move.outKey.isValid()) return cannot("no move shown");
    const schema::FeeItem& out = *move.out;
    const schema::FeeItem& in = *move.in;
    const QString outRow = RowOf(out, move.outKey);
    if (!before.contains(outRow)) return cannot("no out row " + outRow);
    Snapshot expected = before;
    const Stored from = before[outRow];
    const auto& a = from.amounts;
    const db::Money held = OnLedger(out) ? a["Mitraining"]
                                         : a[out.amount] + a[out.MovedIn()] - a[out.MovedOut()] - a["anum"];
    db::Money m = held;
    if (move.part) {
        bool ok = false;
        const qint64 yuan = move.amount.trimmed().toLongLong(&ok);
        if (!ok) return cannot("调出金额 " + move.amount);
        m = db::Money::FromFen(yuan * 100);
    }
    if (m <= db::Money() || m > held)
        return cannot("moving " + m.ToFixed() + " out of " + held.ToFixed());
    QString ledgerRow;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key().startsWith("costdata|") && it->idnum == from.idnum && it->year == from.year) ledgerRow = it.key();
    if (ledgerRow.isEmpty()) return cannot("no ledger row");

    // the out row gives m, the in row takes it
    if (OnLedger(out)) expected[outRow].amounts["Mitraining"] -= m;
    else expected[outRow].amounts[out.MovedOut()] += m;
    const auto added = [&](const QString& table) {
        QStringList keys;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.key().startsWith(table + "|") && !before.contains(it.key())) keys << it.key();
        return keys;
    };
    if (OnLedger(in) || move.modify) {
        const QString inRow = RowOf(in, move.inKey);
        if (!move.inKey.isValid() || !before.contains(inRow)) return cannot("no in row");
        expected[inRow].amounts[OnLedger(in) ? "Mitraining" : in.MovedIn()] += m;
    } else {
        const QStringList keys = added(in.table);
        if (keys.size() != 1) return cannot("new " + in.table + " rows: " + keys.join(','));
        Stored row{from.idnum, from.name, from.year, {}, {}};
        for (const QString& column : WithholdingColumns(in)) row.amounts[column] = db::Money();
        row.amounts[in.MovedIn()] = m;
        expected.insert(keys[0], row);
    }
    // the student's ledger row of the year, from the out item to the in item
    if (!OnLedger(out)) expected[ledgerRow].amounts[out.amount] -= m;
    if (!OnLedger(in)) expected[ledgerRow].amounts[in.amount] += m;
    // the student's withholding rows of both items, their sums again
    for (const schema::FeeItem* item : {&out, &in}) {
        if (OnLedger(*item)) continue;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!it.key().startsWith(item->table + "|") || it->idnum != from.idnum || it->name != from.name) continue;
            auto& v = it->amounts;
            v[item->Adjusted()] = v[item->amount] + v[item->MovedIn()] - v[item->MovedOut()];
            v[item->Paid()] = v[item->Adjusted()] - v["anum"];
        }
    }
    // the log row
    const QStringList logs = added("Account");
    if (logs.size() != 1) return cannot("new log rows: " + logs.join(','));
    QString card;
    for (const Student& s : kStudents)
        if (s.id() == from.idnum && s.name() == from.name) card = s.card();
    expected.insert(logs[0],
                    Stored{from.idnum, from.name, from.year, {{"Vmoney", m}, {"Tmoney", m}}, card + "|" + out.word + "|" + in.word});
    return expected;
}

// Each ledger item of each student and year: what was seeded, plus what the
// log moved into it, less what it moved out of it. "" or the first that
// differs.
QString LedgerAgainstLog(const Snapshot& seeded, const Snapshot& now) {
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (!it.key().startsWith("costdata|")) continue;
        for (const QString& column : kLedgerItems) {
            db::Money moved;
            for (auto log = now.begin(); log != now.end(); ++log) {
                if (!log.key().startsWith("Account|") || log->idnum != it->idnum || log->name != it->name ||
                    log->year != it->year)
                    continue;
                const QStringList items = log->text.split('|');
                if (ItemNamed(items.value(2)) && ItemNamed(items.value(2))->amount == column) moved += log->amounts["Tmoney"];
                if (ItemNamed(items.value(1)) && ItemNamed(items.value(1))->amount == column) moved -= log->amounts["Vmoney"];
            }
            const db::Money was = seeded.value(it.key()).amounts.value(column);
            if (it->amounts.value(column) != was + moved)
                return QStringLiteral("%1 %2 %3 %4: seeded %5, the log moved %6, the ledger holds %7")
                    .arg(it->idnum, it->name, it->year, column, was.ToFixed(), moved.ToFixed(),
                         it->amounts.value(column).ToFixed());
        }
    }
    return QString();
}

QLineEdit* BoxOf(int fact) {
    QLineEdit* boxes[] = {sftz->Edit1, sftz->Edit2, sftz->Edit3, sftz->Edit4,
                          sftz->Edit5, sftz->Edit6, sftz->Edit7, sftz->Edit8};
    return boxes[fact];
}

// The key boxes as compared: trimmed, the ID in capitals.
QStringList KeysShown() {
    QStringList keys;
    for (int f = 0; f < 4; ++f) keys << BoxOf(f)->text().trimmed();
    keys[1] = keys[1].toUpper();
    return keys;
}

}  // namespace

class SftzWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        std::unique_ptr<Program> p;
        Walk walk(300, 40);
        QMap<QString, int> moves;
        auto someFact = [](Walk& w, int fact) {
            const Student& s = kStudents[w.Pick(4)];
            QString v = s.facts[fact];
            if (fact == 1 && w.Chance(3)) v = v.toLower();
            w.Note(QStringLiteral("%1 ← %2's").arg(BoxOf(fact)->objectName(), s.name()));
            return v;
        };
        auto choose = [](Walk& w, QComboBox* list, ui::Grid* grid) {
            if (!list->isEnabled() || list->count() == 0) return w.Note("no items");
            const int item = w.Pick(list->count());
            w.Note(list->itemText(item));
            list->setCurrentIndex(item);
            ui::LeaveFor(list, grid->View());
        };
        auto clickRow = [](Walk& w, ui::Grid* grid) {
            if (!grid->DataSet()->Active() || grid->DataSet()->IsEmpty()) return w.Note("no rows");
            const int row = w.Pick(grid->DataSet()->RecordCount());
            w.Note(QString::number(row + 1));
            ClickRow(grid, row);
        };
        // 调账, checked
        Snapshot seeded;
        auto adjust = [&](Walk& w) {
            const Snapshot before = Rows(*p);
            const QStringList shown = KeysShown();
            const QString year = sftz->ComboBox1->currentText().trimmed();
            const MoveShown move{ItemNamed(sftz->ComboBox3->currentText()), ItemNamed(sftz->ComboBox4->currentText()),
                                 Highlighted(sftz->DBGridEh1),                Highlighted(sftz->DBGridEh2),
                                 sftz->RadioButton2->isChecked(),             sftz->Edit9->text(),
                                 sftz->RadioButton4->isChecked()};
            QString why;
            if (!TryClick(sftz, "ToolButton1", &why)) return w.Note(why);
            const QStringList boxes = Boxes();
            if (!boxes.isEmpty()) w.Note(boxes.join(" / "));
            const Snapshot after = Rows(*p);
            const bool done = boxes.join('\n').contains(QStringLiteral("调账成功。"));
            if (!done) {
                ++moves["nothing moved"];
                w.Check(before == after, "rows changed without 调账成功: " + Differences(before, after));
                return;
            }
            QString id, name;
            for (auto it = after.begin(); it != after.end(); ++it) {
                if (before.contains(it.key()) && before.value(it.key()) == it.value()) continue;
                if (id.isEmpty()) {
                    id = it->idnum;
                    name = it->name;
                }
                w.Check(it->idnum == id && it->name == name, "rows of more than one student changed: " + it.key() +
                                                                 " " + it->Shown() + " besides " + id + " " + name);
                w.Check(it->year == year, "a row of another fee year than the one shown (" + year +
                                              ") changed: " + it.key() + " " + it->Shown());
            }
            w.Check(before.size() <= after.size(), "a row went");
            const Student* s = nullptr;
            for (const Student& st : kStudents)
                if (st.id() == id && st.name() == name) s = &st;
            if (!w.Check(s != nullptr, "the rows moved are no student's: " + id + " " + name)) return;
            ++moves[s->name()];
            w.Check(shown == s->facts.mid(0, 4),
                    "moved " + s->name() + "'s rows while the boxes showed " + shown.join(','));

            // the amounts: as worked out from what the window showed
            QString cannot;
            const std::optional<Snapshot> expected = Expected(before, after, move, &cannot);
            if (!w.Check(expected.has_value(), "调账成功 where the move shown cannot be made (" + cannot + ")")) return;
            w.Check(*expected == after, "the amounts moved are not those shown: " + Differences(*expected, after));
            const QString log = LedgerAgainstLog(seeded, after);
            w.Check(log.isEmpty(), "the ledger and the log differ: " + log);
            ++moves[move.part ? "part" : "whole"];
        };
        const QList<Walk::Action> actions = {
            {"look-up", [&](Walk& w) {
                 const int fact = w.Pick(4);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, someFact(w, fact))) LeaveBox(w, box, sftz->Edit6);
             }},
            {"look-up", [&](Walk& w) {
                 const int fact = 1 + w.Pick(3);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, someFact(w, fact))) LeaveBox(w, box, sftz->Edit6);
             }},
            {"typed over, not left", [&](Walk& w) {
                 const int fact = w.Pick(8);
                 TypeInto(BoxOf(fact), someFact(w, fact));
             }},
            {"paste", [&](Walk& w) {
                 const int fact = w.Pick(8);
                 QLineEdit* box = BoxOf(fact);
                 if (PasteInto(w, box, someFact(w, fact)) && fact < 4 && w.Chance(2)) LeaveBox(w, box, sftz->Edit6);
             }},
            {"学历层次", [&](Walk& w) {
                 const QString level = w.PickOf(QStringList{"大学专科", "大学专科", "大学本科"});
                 w.Note(level);
                 sftz->ComboBox2->setEditText(level);
                 sftz->ComboBox2Change();
             }},
            {"缴费年份", [&](Walk& w) {
                 const QString year = w.PickOf(QStringList{"2024", "2024", "2023"});
                 w.Note(year);
                 sftz->ComboBox1->setEditText(year);
             }},
            {"导入日期", [&](Walk& w) {
                 const QDate from = w.Chance(2) ? QDate(2023, 1, 1) : QDate(2024, 1, 1);
                 const QDate to = w.Chance(3) ? QDate(2024, 9, 1) : QDate(2024, 12, 31);
                 w.Note(from.toString(Qt::ISODate) + " " + to.toString(Qt::ISODate));
                 sftz->DateTimePicker1->setDate(from);
                 sftz->DateTimePicker2->setDate(to);
             }},
            {"调出项目", [&](Walk& w) { choose(w, sftz->ComboBox3, sftz->DBGridEh1); }},
            {"调入项目", [&](Walk& w) { choose(w, sftz->ComboBox4, sftz->DBGridEh2); }},
            {"调出 row", [&](Walk& w) { clickRow(w, sftz->DBGridEh1); }},
            {"调入 row", [&](Walk& w) { clickRow(w, sftz->DBGridEh2); }},
            {"modes", [&](Walk& w) {
                 const bool part = w.Chance(2), modify = w.Chance(2);
                 const QString amount = QString::number(1 + w.Pick(1200));
                 w.Note(QStringLiteral("%1 %2, %3").arg(part ? "部分" : "整笔", part ? amount : "",
                                                        modify ? "修改方式" : "增行方式"));
                 (part ? sftz->RadioButton2 : sftz->RadioButton1)->click();
                 sftz->Edit9->setText(amount);
                 (modify ? sftz->RadioButton4 : sftz->RadioButton3)->click();
             }},
            {"调账", adjust},
            {"调出项目, 调入项目, 调账", [&](Walk& w) {
                 choose(w, sftz->ComboBox3, sftz->DBGridEh1);
                 choose(w, sftz->ComboBox4, sftz->DBGridEh2);
                 adjust(w);
             }},
        };
        const QList<Walk::Action> weighted = Weighted(
            actions, {{"look-up", 2}, {"调账", 2}, {"调出项目, 调入项目, 调账", 3}});
        const bool ok = walk.Run(
            [&] {
                p.reset();
                p = std::make_unique<Program>();
                Seed(*p);
                seeded = Rows(*p);
                sftz->show();
                QVERIFY(QTest::qWaitForWindowActive(sftz));
                sftz->DateTimePicker3->setDate(QDate(2024, 10, 8));
                sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
                sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
                sftz->ComboBox1->setEditText("2024");
                sftz->ComboBox2->setEditText("大学专科");
                sftz->ComboBox2Change();
                // most walks start from a student looked up by his ID
                if (walk.Chance(4)) return;
                const Student& s = kStudents[walk.Pick(4)];
                walk.Note("start: " + s.name());
                sftz->Edit2->setText(s.id());
                sftz->Edit2Exit();
            },
            weighted, [&] { sftz->close(); });
        p.reset();
        qInfo("%s; moves: %s", qPrintable(walk.Summary()),
              qPrintable(Tally(moves)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(SftzWalkTest)
#include "sftz_walk_test.moc"
