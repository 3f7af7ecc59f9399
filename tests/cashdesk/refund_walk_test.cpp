// Random walks through the refund window (a look-up by each key box left by
// Tab, Enter or a click elsewhere, a box typed over and not left, a paste,
// 清除, 查询, ▲/▼, 增加, 增行, a line typed, 删行, 修改, 放弃, 删除, 保存, the
// level and the year, 全额退费, 记账) over four students who differ in every
// fact. After every write (保存, and 增行 storing a line) either nothing
// changed, or the voucher written holds one student's name, ID and card, every
// payer box and copy showed him at the click, and no other voucher and no
// other student's ledger or withholding row changed. After every 删除 either
// nothing changed, or exactly the lines of the voucher shown at the click
// went, every payer box and copy showed its payer, and nothing else changed.
// After every 记账 each student's ledger row took what his posted vouchers of
// the year hold, and his withholding row the same refunds.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <memory>

#include "cashdesk/Tf.h"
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
    bool registered;     // in the register, else in the ledger only
    QString ledgerCard;  // the card of his ledger row of 2013
    QString id() const { return facts[1]; }
    QString name() const { return facts[3]; }
    // The card a voucher of the year stores and shows: the ledger's of that
    // year, else the one looked up.
    QString card(const QString& year) const {
        return year == "2013" && !ledgerCard.isEmpty() ? ledgerCard : facts[8];
    }
};

// No fact shared: an ID ending in X, one in the ledger only, one without a
// card, one whose ledger holds another card than the register.
const Student kStudents[] = {
    {{"T3", "11010119900101123X", "S1", "张三", "2012", "计算机系", "软件技术", "2012软件1班", "6222001"}, true,
     "6222001"},
    {{"T9", "220101199001012222", "S9", "李四", "2013", "外语系", "英语", "2013英语1班", "6222320"}, false,
     "6222320"},
    {{"T5", "330101199001013333", "S5", "王五", "2011", "管理系", "会计", "2011会计1班", ""}, true, ""},
    {{"T6", "440101199001014444", "S6", "赵六", "2010", "艺术系", "美术", "2010美术1班", "6222006"}, true,
     "6222066"},
};

const QString kColumns = "stutestno, idnum, stuno, stuname, admissiondate, departname, professionname, classname, bankno";

void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', '101'), "
           "('大学本科', '住宿费', '102')");
    for (const Student& s : kStudents) {
        QVariantList values;
        for (const QString& f : s.facts) values << f;
        if (s.registered)
            p.Exec("insert into student (" + kColumns + ") values (?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
        values[8] = s.ledgerCard;
        p.Exec("insert into costdata (" + kColumns + ", schoolyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '2013')", values);
        p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno, tuition) values ('2013', ?, ?, ?, 3000)",
               {s.id(), s.name(), s.ledgerCard});
    }
    // an unposted voucher of April for each of the first two
    for (int i = 0; i < 2; ++i)
        p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, "
               "pcode, Proname, refund1, rmark) values (?, 1, ?, '2013', ?, ?, '退学', '银行', ?, '101', '学费', ?, 0)",
               {QStringLiteral("201300000%1").arg(i + 1), kStudents[i].name(), QDate(2013, 4, 20 + i), kStudents[i].id(),
                kStudents[i].card("2013"), db::Money::FromText(QString::number(100 * (i + 3))).ToBind()});
}

// What the database holds that a write may change: the voucher lines by key,
// and each student's ledger refunds and withholding row.
struct Snapshot {
    QMap<QString, QString> lines;     // idno -> snum|srows|stuname|idnum|bankno|refund1|txbz|rmark|schoolyear
    QMap<QString, QString> students;  // idnum -> ledger|withholding
};

Snapshot Read(Program& p) {
    Snapshot s;
    QSqlQuery q = p.t.conn().Exec(
        "select idno, snum, srows, stuname, idnum, bankno, refund1, txbz, rmark, schoolyear from re_receipts");
    while (q.next()) {
        QStringList v;
        for (int i = 1; i < 10; ++i)
            v << (i == 6 ? db::Money::FromVariant(q.value(i)).ToFixed() : q.value(i).toString());
        s.lines.insert(q.value(0).toString(), v.join('|'));
    }
    for (const Student& st : kStudents) {
        QSqlQuery l = p.t.conn().Exec(
            "select r_tuition, refund1, bz2 from costdata where idnum = ? and schoolyear = '2013'", {st.id()});
        QSqlQuery k = p.t.conn().Exec("select anum, dcmark from ktuition where idnum = ?", {st.id()});
        QStringList v;
        if (l.next())
            v << db::Money::FromVariant(l.value(0)).ToFixed() << db::Money::FromVariant(l.value(1)).ToFixed()
              << l.value(2).toString();
        if (k.next()) v << db::Money::FromVariant(k.value(0)).ToFixed() << k.value(1).toString();
        s.students.insert(st.id(), v.join('|'));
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

// The refunds of his posted voucher lines of 2013: of 学费 (a line whose
// item a change of level emptied has none), and in all.
QStringList PostedRefunds(Program& p, const Student& s) {
    QSqlQuery q = p.t.conn().Exec("select sum(case when Proname = '学费' then refund1 else 0 end), sum(refund1) "
                                  "from re_receipts where rmark <> 0 and schoolyear = '2013' and idnum = ?",
                                  {s.id()});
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
        // each 增加 or 修改 begun starts another edit of a voucher
        int edit = 0;
        auto press = [&edit](Walk& w, const char* name) {
            const bool browsing = tf->Bar->Mode() == ui::EditMode::Browse;
            QString why;
            if (!TryClick(tf, name, &why)) w.Note(why);
            if (browsing && tf->Bar->Mode() != ui::EditMode::Browse) ++edit;
        };
        // a full refund without a card is told once in an edit, for a payer and year
        QMap<QString, int> noCardTold;
        // a value of a fact of some student, an ID now and then in small letters
        auto someFact = [](Walk& w, int fact) {
            const Student& s = kStudents[w.Pick(4)];
            QString v = s.facts[fact];
            if (fact == 1 && w.Chance(3)) v = v.toLower();
            w.Note(QStringLiteral("%1 ← %2's").arg(BoxOf(fact)->objectName(), s.name()));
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
        };
        auto click = [&](Walk& w, const char* button, const QString& nothing, Clicked& c) {
            c.before = Read(*p);
            c.shown = PayerShown();
            c.number = tf->Label16->text();
            press(w, button);
            c.after = Read(*p);
            c.boxes = Boxes();
            if (!c.boxes.isEmpty()) w.Note(c.boxes.join(" / "));
            if (c.before.lines != c.after.lines || c.before.students != c.after.students) return true;
            ++writes[nothing];
            return false;
        };
        // A write (保存, or 增行 storing the lines so far): either nothing
        // changed, or it is one student's voucher, shown at the click.
        auto write = [&](Walk& w, const char* button) {
            Clicked c;
            if (!click(w, button, "nothing written", c)) return;
            const Snapshot &before = c.before, &after = c.after;
            const QStringList& shown = c.shown;
            const QString number = tf->Label16->text();
            QString id, card, year;
            for (auto it = after.lines.begin(); it != after.lines.end(); ++it) {
                const QStringList v = it.value().split('|');
                if (v[0] != number) {
                    w.Check(before.lines.value(it.key()) == it.value(), "a line of another voucher changed: " + it.value());
                    continue;
                }
                if (id.isEmpty()) id = v[3], card = v[4], year = v[8];
                const Student* s = StudentOf(v[3]);
                w.Check(s && v[3] == id && v[2] == s->name() &&
                            (v[4] == s->facts[8] || v[4] == s->ledgerCard),
                        "the voucher holds no one student's name, ID and card: " + it.value());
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
            for (const Student& other : kStudents)
                if (other.id() != s->id())
                    w.Check(before.students.value(other.id()) == after.students.value(other.id()),
                            "another student's ledger or withholding row changed: " + other.name());
        };
        // 删除: either nothing changed, or every line of the voucher shown
        // at the click went and nothing else, while every payer box and copy
        // showed its payer (a box the window leaves empty for a payer of a
        // year it finds nothing of shows no one else).
        auto remove = [&](Walk& w) {
            Clicked c;
            if (!click(w, "ToolButton2", "nothing deleted", c)) return;
            const Snapshot &before = c.before, &after = c.after;
            const QStringList& shown = c.shown;
            const QString& number = c.number;
            QString id, card;
            for (auto it = before.lines.begin(); it != before.lines.end(); ++it) {
                const QStringList v = it.value().split('|');
                if (v[0] != number) {
                    w.Check(after.lines.value(it.key()) == it.value(), "删除 changed another voucher: " + it.value());
                    continue;
                }
                w.Check(!after.lines.contains(it.key()), "a line of the voucher deleted stayed: " + it.value());
                id = v[3], card = v[4];
            }
            w.Check(after.lines.size() <= before.lines.size(), "删除 added a line");
            w.Check(before.students == after.students, "删除 changed a ledger or withholding row");
            const Student* s = StudentOf(id);
            if (!w.Check(s != nullptr, "删除 took a voucher of no student shown: " + number)) return;
            ++writes["删除 " + s->name()];
            const QStringList his = ShownOf(*s, int(shown.size()), card);
            bool same = true;
            for (int i = 0; i < shown.size(); ++i)
                same = same && (shown[i] == his[i] || (shown[i].isEmpty() && i != 1 && i != 3 && i != 8));
            w.Check(same, "deleted " + s->name() + "'s voucher " + number + " while the window showed " +
                              shown.join(','));
        };
        // the open line typed: 学费 and an amount, the form and the date
        auto typeLine = [](Walk& w) {
            const int line = tf->CurrentLine;
            if (line < 1 || !tf->LineVisible(line)) return w.Note("no line open");
            const QString amount = QString::number(1 + w.Pick(900));
            w.Note(QStringLiteral("line %1 学费 %2").arg(line).arg(amount));
            tf->ItemBox(line)->setEditText("学费");
            tf->AmountBox(line)->setText(amount);
            if (tf->ComboBox6->currentText().isEmpty()) tf->ComboBox6->setEditText("银行");
            tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        };
        const QList<Walk::Action> actions = {
            {"look-up", [&](Walk& w) {
                 const int fact = w.Pick(4);
                 const QString v = someFact(w, fact);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, v)) LeaveBox(w, box, tf->Edit5);
             }},
            {"typed over, not left", [&](Walk& w) {
                 if (w.Chance(5) && tf->Edit9->isVisible() && !tf->Edit9->isReadOnly()) {
                     w.Note("退费人姓名");
                     TypeInto(tf->Edit9, kStudents[w.Pick(4)].name());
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
            {"查询", [&](Walk& w) { press(w, "ToolButton1"); }},
            {"▲", [&](Walk& w) { press(w, "ToolButton6"); }},
            {"▼", [&](Walk& w) { press(w, "ToolButton7"); }},
            {"增加/放弃", [&](Walk& w) { press(w, "ToolButton5"); }},
            {"增行", [&](Walk& w) { write(w, "ToolButton11"); }},
            {"a line", typeLine},
            {"增加, 增行, a line", [&](Walk& w) {
                 if (tf->Bar->Mode() == ui::EditMode::Browse) press(w, "ToolButton5");
                 write(w, "ToolButton11");
                 typeLine(w);
             }},
            {"▲/▼, 修改", [&](Walk& w) {
                 if (tf->Bar->Mode() == ui::EditMode::Browse) press(w, w.Chance(2) ? "ToolButton6" : "ToolButton7");
                 press(w, "ToolButton4");
             }},

            {"删行", [&](Walk& w) {
                 if (tf->CurrentLine >= 1) tf->AmountBox(1)->setFocus();
                 press(w, "ToolButton12");
             }},
            {"修改/放弃", [&](Walk& w) { press(w, "ToolButton4"); }},
            {"删除", remove},
            {"保存", [&](Walk& w) { write(w, "ToolButton3"); }},
            {"学历层次", [&](Walk& w) {
                 const QString level = w.PickOf(QStringList{"大学本科", "大学专科"});
                 w.Note(level);
                 tf->ComboBox2->setEditText(level);
                 Leave(tf->ComboBox2);
             }},
            {"缴费年份", [&](Walk& w) {
                 const QString year = w.PickOf(QStringList{"2013", "2014"});
                 w.Note(year);
                 tf->ComboBox1->setEditText(year);
             }},
            {"全额退费", [&](Walk&) {
                 if (tf->CheckBox1->isEnabled()) tf->CheckBox1->setChecked(!tf->CheckBox1->isChecked());
             }},
            {"记账", [&](Walk& w) {
                 tf->DateTimePicker4->setDate(QDate(2013, 4, 1));
                 tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
                 press(w, "ToolButton8");
                 const Snapshot after = Read(*p);
                 for (const Student& s : kStudents) {
                     const QStringList v = after.students.value(s.id()).split('|');
                     w.Check(v.size() == 5 && v[0] == v[3],
                             s.name() + "'s ledger and withholding row took different refunds: " + v.join('|'));
                     const QStringList posted = PostedRefunds(*p, s);
                     w.Check(v.size() == 5 && v.mid(0, 2) == posted,
                             s.name() + "'s ledger took other refunds than his posted vouchers hold (" +
                                 posted.join('|') + "): " + v.join('|'));
                 }
             }},
        };
        const QList<Walk::Action> weighted = Weighted(
            actions, {{"look-up", 4}, {"增加, 增行, a line", 3}, {"▲/▼, 修改", 2}, {"a line", 2}, {"保存", 4}});
        const bool ok = walk.Run(
            [&] {
                p.reset();
                p = std::make_unique<Program>();
                Seed(*p);
                tf->show();
                QVERIFY(QTest::qWaitForWindowActive(tf));
                tf->ComboBox1->setEditText("2013");
                tf->ComboBox2->setEditText("大学本科");
                Leave(tf->ComboBox2);
                // most walks start from a student looked up by his ID
                if (walk.Chance(4)) return;
                const Student& s = kStudents[walk.Pick(4)];
                walk.Note("start: " + s.name());
                tf->Edit2->setText(s.id());
                tf->PayerExit(2);
            },
            weighted, [&] { tf->close(); });
        p.reset();
        qInfo("%d sequences on %s; writes: %s", walk.Sequences(), qPrintable(BackendName()),
              qPrintable(Tally(writes)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(RefundWalkTest)
#include "refund_walk_test.moc"
