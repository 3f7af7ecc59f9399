// Random walks through the refund window (a look-up by each key box left by
// Tab, Enter or a click elsewhere, a key box entered and left untouched or
// retyped, a box typed over and not left, a paste, 清除, 查询, ▲/▼, 增加, 增行,
// a line typed (its item, its form and the level now and then typed over with
// a text their lists do not hold), 删行, 修改 (the year chosen before it now
// and then), 放弃, 删除, 保存, the level and the year, 全额退费, 记账) over
// students who differ in every fact, two namesakes 张三 (the one of the lower
// ID owns no voucher), one whose ledger card is not the register's, one whose
// register ID changed after his ledger row and voucher were written, and one
// with ledger rows in two years. After every write (保存, and 增行 storing a
// line) either nothing changed, or the voucher written holds one student's
// name, ID and card, every payer box and copy showed him at the click, and no
// other voucher and no other student's ledger or withholding row changed; its
// lines hold the items, codes, amounts and form the form showed, each of its
// list; it keeps its year, and its ID and card unless a key box was changed,
// or (增加) takes the year shown and that year's card; and 记账 can post it.
// After every 删除 or 删行 either nothing changed, or only lines of the voucher
// shown at the click went, every payer box and copy showed its payer, and
// nothing else changed. After every 记账 each student's ledger row took what
// his posted vouchers of the year hold, and his withholding row the same
// refunds.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <memory>

#include "cashdesk/RefundPosting.h"
#include "cashdesk/Tf.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;

namespace {

// A student as the payer boxes show him: examinee number, ID, student
// number, name, grade, department, major, class, card (the register's, or
// the ledger's for one in the ledger only).
struct Student {
    QStringList facts;
    bool registered;     // in the register
    QString ledgerCard;  // the card of his ledger row of 2013
    bool ledger = true;  // with a ledger row of 2013
    QString card2012;    // the card of his ledger row of 2012, when he has one
    QString id() const { return facts[1]; }
    QString name() const { return facts[3]; }
    // The card a voucher of the year stores and shows: the ledger's of that
    // year, else the one looked up.
    QString card(const QString& year) const {
        if (year == "2013" && ledger && !ledgerCard.isEmpty()) return ledgerCard;
        if (year == "2012" && !card2012.isEmpty()) return card2012;
        return facts[8];
    }
};

// No fact shared but the name of the two 张三: an ID ending in X, one in the
// ledger only, one without a card, one whose ledger holds another card than
// the register, one whose register ID changed after his ledger row was
// written (the two rows of 孙七), one with ledger rows of 2012 and 2013 (张三
// T3). The namesake 张三 T0 has the lower ID and no voucher.
const Student kStudents[] = {
    {{"T3", "11010119900101123X", "S1", "张三", "2012", "计算机系", "软件技术", "2012软件1班", "6222001"}, true,
     "6222001", true, "6222012"},
    {{"T9", "220101199001012222", "S9", "李四", "2013", "外语系", "英语", "2013英语1班", "6222320"}, false,
     "6222320"},
    {{"T5", "330101199001013333", "S5", "王五", "2011", "管理系", "会计", "2011会计1班", ""}, true, ""},
    {{"T6", "440101199001014444", "S6", "赵六", "2010", "艺术系", "美术", "2010美术1班", "6222006"}, true,
     "6222066"},
    {{"T0", "110101198001010000", "S0", "张三", "2012", "计算机系", "软件技术", "2012软件2班", "6222000"}, true,
     "6222000"},
    {{"T7", "550101900101555", "S7", "孙七", "2013", "管理系", "会计", "2013会计1班", "6222007"}, false, "6222007"},
    {{"T7", "550101199001015555", "S7", "孙七", "2013", "管理系", "会计", "2013会计1班", "6222007"}, true, "", false},
};
const int kNamesake = 4;
// The items of the levels' lists (大学专科 has none), with their codes; the
// forms of a refund.
const QMap<QString, QString> kItems = {{"学费", "101"}, {"住宿费", "102"}};
const QStringList kForms = {"银行", "现金"};

const QString kColumns = "stutestno, idnum, stuno, stuname, admissiondate, departname, professionname, classname, bankno";

void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', '101'), "
           "('大学本科', '住宿费', '102')");
    const auto ledger = [&p](const Student& s, const QString& year, const QString& card) {
        QVariantList values;
        for (const QString& f : s.facts) values << f;
        values[8] = card;
        values << year;
        p.Exec("insert into costdata (" + kColumns + ", schoolyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
        p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno, tuition) values (?, ?, ?, ?, 3000)",
               {year, s.id(), s.name(), card});
    };
    for (const Student& s : kStudents) {
        QVariantList values;
        for (const QString& f : s.facts) values << f;
        if (s.registered)
            p.Exec("insert into student (" + kColumns + ") values (?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
        if (s.ledger) ledger(s, "2013", s.ledgerCard);
        if (!s.card2012.isEmpty()) ledger(s, "2012", s.card2012);
    }
    // an unposted voucher of April for each of the first two and for 孙七
    // under his old ID
    for (int i : {0, 1, 5})
        p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, "
               "pcode, Proname, refund1, rmark) values (?, 1, ?, '2013', ?, ?, '退学', '银行', ?, '101', '学费', ?, 0)",
               {QStringLiteral("201300000%1").arg(i + 1), kStudents[i].name(), QDate(2013, 4, 20 + i), kStudents[i].id(),
                kStudents[i].card("2013"), db::Money::FromText(QString::number(100 * (i + 3))).ToBind()});
}

// What the database holds that a write may change: the voucher lines by key,
// and the ledger refunds and withholding row of each student and year.
struct Snapshot {
    QMap<QString, QString> lines;     // idno -> snum|srows|stuname|idnum|bankno|refund1|txbz|rmark|schoolyear|reMode|pcode|Proname
    QMap<QString, QString> students;  // idnum|year -> ledger|withholding
};
enum { kNumber, kRow, kName, kId, kCard, kRefund, kTxbz, kMark, kYear, kForm, kCode, kItem };

Snapshot Read(Program& p) {
    Snapshot s;
    QSqlQuery q = p.t.conn().Exec("select idno, snum, srows, stuname, idnum, bankno, refund1, txbz, rmark, schoolyear, "
                                  "reMode, pcode, Proname from re_receipts");
    while (q.next()) {
        QStringList v;
        for (int i = 1; i < 13; ++i)
            v << (i == 6 ? db::Money::FromVariant(q.value(i)).ToFixed() : q.value(i).toString().trimmed());
        s.lines.insert(q.value(0).toString(), v.join('|'));
    }
    for (QSqlQuery l = p.t.conn().Exec("select idnum, schoolyear, r_tuition, refund1, bz2 from costdata"); l.next();) {
        const QString key = l.value(0).toString() + "|" + l.value(1).toString();
        QStringList v{db::Money::FromVariant(l.value(2)).ToFixed(), db::Money::FromVariant(l.value(3)).ToFixed(),
                      l.value(4).toString()};
        QSqlQuery k = p.t.conn().Exec("select anum, dcmark from ktuition where idnum = ? and schoolyear = ?",
                                      {l.value(0), l.value(1)});
        if (k.next()) v << db::Money::FromVariant(k.value(0)).ToFixed() << k.value(1).toString();
        s.students.insert(key, v.join('|'));
    }
    return s;
}

// Every place that shows a payer fact, as compared: the boxes, then the
// copies 退费人姓名 and the card label while they are on screen.
QStringList PayerShown() {
    QStringList shown;
    for (QLineEdit* box : {tf->Edit1, tf->Edit2, tf->Edit3, tf->Edit4, tf->Edit5, tf->Edit6, tf->Edit7, tf->Edit8,
                           tf->Edit18})
        shown << box->text().trimmed();
    shown[1] = shown[1].toUpper();
    if (tf->Edit9->isVisible()) shown << tf->Edit9->text().trimmed();
    if (tf->Label20->isVisible()) shown << tf->Label20->text().trimmed();
    return shown;
}

// What PayerShown gives for a student whose card shown is `card`.
QStringList ShownOf(const Student& s, int places, const QString& card) {
    QStringList shown = s.facts;
    shown[8] = card;
    if (places > 9) shown << s.name();
    if (places > 10) shown << card;
    return shown.mid(0, places);
}

// The refunds of his posted voucher lines of the year: of 学费 (a line whose
// item a change of level emptied has none), and in all.
QStringList PostedRefunds(Program& p, const QString& id, const QString& year) {
    QSqlQuery q = p.t.conn().Exec("select sum(case when Proname = '学费' then refund1 else 0 end), sum(refund1) "
                                  "from re_receipts where rmark <> 0 and schoolyear = ? and idnum = ?",
                                  {year, id});
    q.next();
    return {db::Money::FromVariant(q.value(0)).ToFixed(), db::Money::FromVariant(q.value(1)).ToFixed()};
}

const Student* StudentOf(const QString& id) {
    for (const Student& s : kStudents)
        if (s.id() == id) return &s;
    return nullptr;
}

QLineEdit* BoxOf(int fact) {
    QLineEdit* boxes[] = {tf->Edit1, tf->Edit2, tf->Edit3, tf->Edit4, tf->Edit5,
                          tf->Edit6, tf->Edit7, tf->Edit8, tf->Edit18};
    return boxes[fact];
}

}  // namespace

class RefundWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        std::unique_ptr<Program> p;
        Walk walk(300, 40);
        QMap<QString, int> writes;
        const int students = int(std::size(kStudents));
        // each 增加 or 修改 begun starts another edit of a voucher
        int edit = 0;
        // a key box typed into since the boxes last showed a voucher's payer
        // anew; one of the namesake's own keys typed
        bool keyChanged = false, namesakeKeyed = false;
        auto press = [&edit](Walk& w, const char* name) {
            const bool browsing = tf->Bar->Mode() == ui::EditMode::Browse;
            QString why;
            if (!TryClick(tf, name, &why)) w.Note(why);
            if (browsing && tf->Bar->Mode() != ui::EditMode::Browse) ++edit;
        };
        // A step after which the boxes show a voucher's payer anew when they
        // changed, or another voucher is shown: no key box holds a change then.
        auto refilling = [&](Walk& w, const char* name) {
            const QStringList was = PayerShown().mid(0, 4);
            const QString number = tf->Label16->text();
            press(w, name);
            if (PayerShown().mid(0, 4) != was || tf->Label16->text() != number) keyChanged = false;
        };
        // a full refund without a card is told once in an edit, for a payer and year
        QMap<QString, int> noCardTold;
        // a value of a fact of some student, an ID now and then in small
        // letters; a key's text changed counts
        auto someFact = [&](Walk& w, int fact) {
            const Student& s = kStudents[w.Pick(students)];
            QString v = s.facts[fact];
            if (fact == 1 && w.Chance(3)) v = v.toLower();
            w.Note(QStringLiteral("%1 ← %2 (%3)").arg(BoxOf(fact)->objectName(), v, s.name()));
            if (fact < 4) keyChanged = true;
            if (fact < 3 && &s == &kStudents[kNamesake]) namesakeKeyed = true;
            return v;
        };
        // A click on a button that writes: what the database held before and
        // after, and what the window showed at the click; false when nothing
        // changed (counted under `nothing`).
        struct Clicked {
            Snapshot before, after;
            QStringList shown;  // PayerShown
            QString number;     // the voucher number shown
            QStringList boxes;  // the boxes the click showed
            ui::EditMode mode;  // the edit at the click
            QString year;       // the year box
            QString level;      // the level box
            QString form;       // the form of the refund
            QStringList items, amounts;  // lines 1 to 3, as shown
        };
        auto click = [&](Walk& w, const char* button, const QString& nothing, Clicked& c) {
            c.before = Read(*p);
            c.shown = PayerShown();
            c.number = tf->Label16->text();
            c.mode = tf->Bar->Mode();
            c.year = tf->ComboBox1->currentText().trimmed();
            c.level = tf->ComboBox2->currentText().trimmed();
            c.form = tf->ComboBox6->currentText().trimmed();
            for (int line = 1; line <= 3; ++line) {
                c.items << tf->ItemBox(line)->currentText().trimmed();
                c.amounts << tf->AmountBox(line)->text();
            }
            press(w, button);
            c.after = Read(*p);
            c.boxes = Boxes();
            if (!c.boxes.isEmpty()) w.Note(c.boxes.join(" / "));
            if (c.before.lines != c.after.lines || c.before.students != c.after.students) return true;
            ++writes[nothing];
            return false;
        };
        // Whether 记账 of the year posts every line of voucher `number`:
        // tried in a transaction rolled back. A voucher of a student with no
        // ledger row of its year waits for that row (counted, not failed).
        auto postable = [&](Walk& w, const QString& number, const QString& id, const QString& year) {
            db::Connection& c = p->t.conn();
            c.Begin();
            refund::PostRefunds(c, year, QDate(2000, 1, 1), QDate(2100, 12, 31));
            const int left = c.Scalar("select count(*) from re_receipts where snum = ? and rmark = 0", {number}).toInt();
            c.Rollback();
            if (left == 0) return;
            if (c.Scalar("select count(*) from costdata where idnum = ? and schoolyear = ?", {id, year}).toInt() == 0) {
                ++writes["saved for a year without his ledger row"];
                return;
            }
            w.Check(false, QStringLiteral("记账 can never post voucher %1 (%2, %3)").arg(number, id, year));
        };
        // A write (保存, or 增行 storing the lines so far): either nothing
        // changed, or it is one student's voucher, shown at the click, of the
        // lines on the form.
        auto write = [&](Walk& w, const char* button) {
            Clicked c;
            if (!click(w, button, "nothing written", c)) return;
            const Snapshot &before = c.before, &after = c.after;
            const QStringList& shown = c.shown;
            const QString number = tf->Label16->text();
            QString id, card, year;
            for (auto it = after.lines.begin(); it != after.lines.end(); ++it) {
                const QStringList v = it.value().split('|');
                if (v[kNumber] != number) {
                    w.Check(before.lines.value(it.key()) == it.value(), "a line of another voucher changed: " + it.value());
                    continue;
                }
                if (id.isEmpty()) id = v[kId], card = v[kCard], year = v[kYear];
                const Student* s = StudentOf(v[kId]);
                w.Check(s && v[kId] == id && v[kName] == s->name() &&
                            (v[kCard] == s->facts[8] || v[kCard] == s->ledgerCard || v[kCard] == s->card2012),
                        "the voucher holds no one student's name, ID and card: " + it.value());
                w.Check(v[kCard] == card && v[kYear] == year, "the lines of a voucher differ in card or year: " + it.value());
                // the line as the form showed it, its item and form of their lists
                const int line = v[kRow].toInt();
                if (line < 1 || line > 3) continue;
                const QString typed = c.amounts[line - 1].trimmed();
                const QString amount = (typed.isEmpty() ? db::Money() : db::Money::FromText(typed)).ToFixed();
                const QString item = c.items[line - 1];
                w.Check(v[kRefund] == amount && v[kItem] == item,
                        QStringLiteral("line %1 stored as %2 %3, the form showed %4 %5").arg(line).arg(v[kItem], v[kRefund], item, amount));
                w.Check(kItems.contains(v[kItem]) && v[kCode] == kItems.value(v[kItem]),
                        QStringLiteral("line %1 stored with item “%2”, code “%3”, of no item list (the level box "
                                       "showed %4)")
                            .arg(line)
                            .arg(v[kItem], v[kCode], c.level));
                w.Check(kForms.contains(v[kForm]), "a refund stored with the form “" + v[kForm] + "”, not of the list");
            }
            for (auto it = before.lines.begin(); it != before.lines.end(); ++it)
                if (!after.lines.contains(it.key()))
                    w.Check(it.value().section('|', 0, 0) == number, "a line of another voucher went: " + it.value());
            const Student* s = StudentOf(id);
            if (!s) return;
            ++writes[s->name()];
            if (c.boxes.contains(QStringLiteral("提示信息|information|没有该同学的银行卡号，银行代扣记录没有做全额退费标记。"))) {
                ++writes["told of no card"];
                w.Check(++noCardTold[QStringLiteral("%1|%2|%3").arg(edit).arg(id, year)] == 1,
                        "told again in the same edit that " + s->name() + " has no card");
            }
            w.Check(shown == ShownOf(*s, int(shown.size()), card),
                    "written for " + s->name() + " while the window showed " + shown.join(','));
            for (auto it = after.students.begin(); it != after.students.end(); ++it)
                if (it.key().section('|', 0, 0) != s->id())
                    w.Check(before.students.value(it.key()) == it.value(),
                            "another student's ledger or withholding row changed: " + it.key());
            // a voucher changed keeps its year, its student unless a key box
            // was typed into, and while it is his, his card; a new one takes
            // the year shown and that year's card
            QStringList was;
            for (auto it = before.lines.begin(); it != before.lines.end() && was.isEmpty(); ++it)
                if (it.value().section('|', 0, 0) == number) was = it.value().split('|');
            if (!was.isEmpty()) {
                w.Check(year == was[kYear], "voucher " + number + " moved from " + was[kYear] + " to " + year +
                                                " (the year box showed " + c.year + ")");
                if (c.mode == ui::EditMode::Modifying && !keyChanged)
                    w.Check(id == was[kId], QStringLiteral("修改 gave voucher %1 another ID while no key box was typed "
                                                           "into: %2 → %3")
                                                .arg(number, was[kId], id));
                if (c.mode == ui::EditMode::Modifying && id == was[kId])
                    w.Check(card == was[kCard], QStringLiteral("修改 changed the card of voucher %1's own student: %2 → %3")
                                                    .arg(number, was[kCard], card));
            } else if (c.mode == ui::EditMode::Modifying) {
                // a voucher changed whose stored lines 删行 took before the
                // save: it keeps the year its number was given in
                w.Check(year == number.left(4), "voucher " + number + " changed into " + year +
                                                     " (the year box showed " + c.year + ")");
            } else {
                w.Check(year == c.year, "a new voucher stored for " + year + " while the year box showed " + c.year);
                w.Check(card == s->card(year), "a new voucher of " + year + " stored with card " + card + ", " +
                                                   s->name() + "'s of that year is " + s->card(year));
            }
            w.Check(&*s != &kStudents[kNamesake] || namesakeKeyed,
                    "voucher " + number + " written for 张三 " + id + ", none of whose own keys was typed");
            postable(w, number, id, year);
        };
        // 删除 or 删行: either nothing changed, or only lines of the voucher
        // shown at the click went (删除: all of them), while every payer box
        // and copy showed its payer (a box the window leaves empty for a
        // payer of a year it finds nothing of shows no one else).
        auto remove = [&](Walk& w, const char* button, bool all) {
            Clicked c;
            if (!click(w, button, all ? "nothing deleted" : "no stored line deleted", c)) return;
            const Snapshot &before = c.before, &after = c.after;
            const QStringList& shown = c.shown;
            const QString& number = c.number;
            const QString what = all ? "删除" : "删行";
            QString id, card;
            for (auto it = before.lines.begin(); it != before.lines.end(); ++it) {
                const QStringList v = it.value().split('|');
                if (v[kNumber] != number) {
                    w.Check(after.lines.value(it.key()) == it.value(), what + " changed another voucher: " + it.value());
                    continue;
                }
                if (all) w.Check(!after.lines.contains(it.key()), "a line of the voucher deleted stayed: " + it.value());
                id = v[kId], card = v[kCard];
            }
            w.Check(after.lines.size() < before.lines.size(), what + " added or kept every line");
            if (all) w.Check(before.students == after.students, "删除 changed a ledger or withholding row");
            const Student* s = StudentOf(id);
            if (!w.Check(s != nullptr, what + " took a voucher of no student shown: " + number)) return;
            ++writes[what + " " + s->name()];
            const QStringList his = ShownOf(*s, int(shown.size()), card);
            bool same = true;
            for (int i = 0; i < shown.size(); ++i)
                same = same && (shown[i] == his[i] || (shown[i].isEmpty() && i != 1 && i != 3 && i != 8));
            w.Check(same, what + " of " + s->name() + "'s voucher " + number + " while the window showed " +
                              shown.join(','));
        };
        // the open line typed: its item, an amount, the form and the date; a
        // box of the form is clicked into first, as the operator does
        auto typeLine = [](Walk& w) {
            const int line = tf->CurrentLine;
            if (line < 1 || !tf->LineVisible(line)) return w.Note("no line open");
            tf->AmountBox(line)->setFocus(Qt::MouseFocusReason);
            const int whole = 1 + w.Pick(900);
            const QString amount = w.Chance(2) ? QString::number(whole)
                                               : QStringLiteral("%1.%2").arg(whole).arg(w.Pick(100), 2, 10, QChar('0'));
            const QString item = w.Chance(6) ? w.PickOf(QStringList{"学费X", "住宿"}) : w.PickOf(QStringList{"学费", "住宿费"});
            w.Note(QStringLiteral("line %1 %2 %3").arg(line).arg(item, amount));
            tf->ItemBox(line)->setEditText(item);
            tf->AmountBox(line)->setText(amount);
            if (tf->ComboBox6->currentText().isEmpty() || w.Chance(8)) {
                const QString form = w.Chance(6) ? w.PickOf(QStringList{"支票", "银行卡"}) : w.PickOf(kForms);
                w.Note(form);
                tf->ComboBox6->setEditText(form);
            }
            tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        };
        auto year = [](Walk& w) {
            const QString year = w.PickOf(QStringList{"2012", "2013", "2014"});
            w.Note(year);
            tf->ComboBox1->setEditText(year);
        };
        const QList<Walk::Action> actions = {
            {"look-up", [&](Walk& w) {
                 const int fact = w.Pick(4);
                 const QString v = someFact(w, fact);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, v)) LeaveBox(w, box, tf->Edit5);
             }},
            {"a key box passed through", [&](Walk& w) {
                 if (PassThrough(w, BoxOf(w.Pick(4)), tf->Edit5)) keyChanged = true;
             }},
            {"typed over, not left", [&](Walk& w) {
                 if (w.Chance(5) && tf->Edit9->isVisible() && !tf->Edit9->isReadOnly()) {
                     w.Note("退费人姓名");
                     TypeInto(tf->Edit9, kStudents[w.Pick(students)].name());
                     return;
                 }
                 const int fact = w.Pick(9);
                 TypeInto(BoxOf(fact), someFact(w, fact));
             }},
            {"paste", [&](Walk& w) {
                 const int fact = w.Pick(9);
                 QLineEdit* box = BoxOf(fact);
                 if (PasteInto(w, box, someFact(w, fact)) && fact < 4 && w.Chance(2)) LeaveBox(w, box, tf->Edit5);
             }},
            {"清除", [&](Walk& w) { press(w, "ToolButton13"); }},
            {"查询", [&](Walk& w) { refilling(w, "ToolButton1"); }},
            {"▲", [&](Walk& w) { refilling(w, "ToolButton6"); }},
            {"▼", [&](Walk& w) { refilling(w, "ToolButton7"); }},
            {"增加/放弃", [&](Walk& w) { refilling(w, "ToolButton5"); }},
            {"增行", [&](Walk& w) { write(w, "ToolButton11"); }},
            {"a line", typeLine},
            {"增加, 增行, a line", [&](Walk& w) {
                 if (tf->Bar->Mode() == ui::EditMode::Browse) press(w, "ToolButton5");
                 write(w, "ToolButton11");
                 typeLine(w);
             }},
            {"▲/▼, 修改", [&](Walk& w) {
                 if (tf->Bar->Mode() == ui::EditMode::Browse) refilling(w, w.Chance(2) ? "ToolButton6" : "ToolButton7");
                 if (tf->Bar->Mode() == ui::EditMode::Browse && w.Chance(3)) year(w);
                 press(w, "ToolButton4");
             }},
            {"删行", [&](Walk& w) {
                 QList<int> lines;
                 for (int line = 1; line <= 3; ++line)
                     if (tf->LineVisible(line)) lines << line;
                 if (!lines.isEmpty()) {
                     const int line = w.PickOf(lines);
                     w.Note(QStringLiteral("line %1").arg(line));
                     tf->AmountBox(line)->setFocus(Qt::MouseFocusReason);
                 }
                 remove(w, "ToolButton12", false);
             }},
            {"修改/放弃", [&](Walk& w) { refilling(w, "ToolButton4"); }},
            {"删除", [&](Walk& w) { remove(w, "ToolButton2", true); }},
            {"保存", [&](Walk& w) { write(w, "ToolButton3"); }},
            {"学历层次", [&](Walk& w) {
                 const QString level = w.Chance(6) ? QStringLiteral("大学") : w.PickOf(QStringList{"大学本科", "大学专科"});
                 w.Note(level);
                 tf->ComboBox2->setEditText(level);
                 Leave(tf->ComboBox2);
             }},
            {"缴费年份", year},
            {"全额退费", [&](Walk&) {
                 if (tf->CheckBox1->isEnabled()) tf->CheckBox1->setChecked(!tf->CheckBox1->isChecked());
             }},
            {"记账", [&](Walk& w) {
                 tf->DateTimePicker4->setDate(QDate(2013, 4, 1));
                 tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
                 press(w, "ToolButton8");
                 const Snapshot after = Read(*p);
                 for (auto it = after.students.begin(); it != after.students.end(); ++it) {
                     const QStringList v = it.value().split('|');
                     const QString who = it.key();
                     w.Check(v.size() == 5 && v[0] == v[3],
                             who + "'s ledger and withholding row took different refunds: " + v.join('|'));
                     const QStringList posted = PostedRefunds(*p, who.section('|', 0, 0), who.section('|', 1, 1));
                     w.Check(v.size() == 5 && v.mid(0, 2) == posted,
                             who + "'s ledger took other refunds than his posted vouchers hold (" + posted.join('|') +
                                 "): " + v.join('|'));
                 }
             }},
        };
        const QList<Walk::Action> weighted =
            Weighted(actions, {{"look-up", 4}, {"a key box passed through", 2}, {"增加, 增行, a line", 3},
                               {"▲/▼, 修改", 3}, {"a line", 2}, {"删行", 2}, {"保存", 4}});
        const bool ok = walk.Run(
            [&] {
                p.reset();
                p = std::make_unique<Program>();
                Seed(*p);
                keyChanged = namesakeKeyed = false;
                tf->show();
                QVERIFY(QTest::qWaitForWindowActive(tf));
                tf->ComboBox1->setEditText("2013");
                tf->ComboBox2->setEditText("大学本科");
                Leave(tf->ComboBox2);
                // most walks start from a student looked up by his ID
                if (walk.Chance(4)) return;
                const Student& s = kStudents[walk.Pick(students)];
                walk.Note("start: " + s.name() + " " + s.id());
                if (&s == &kStudents[kNamesake]) namesakeKeyed = true;
                tf->Edit2->setText(s.id());
                tf->PayerExit(2);
            },
            weighted, [&] { tf->close(); });
        p.reset();
        qInfo("%s; writes: %s", qPrintable(walk.Summary()), qPrintable(Tally(writes)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(RefundWalkTest)
#include "refund_walk_test.moc"
