// Random walks through the cash desk (tabs 1 to 3): seeded sequences of the
// window's own actions over four students who differ in every fact (one
// without a card, one with an ID number ending in X), weighted so that a
// change of a voucher's amount or lines and its 保存 come often. After every
// 保存 a voucher is either refused with a message and no row changes, or
// exactly the voucher added or changed is written, for one student whom every
// payer box and the payer's name on the form showed at the click (level 其它:
// the payer the boxes showed), at the level the level box showed; a change
// keeps its level, form, date and item codes, and the amounts nobody typed;
// 删除 removes the voucher shown, whose payer and level every box showed and
// whom its question named; 记账 puts into each ledger row what its student's
// vouchers hold and changes nothing else of a voucher.
#include <QSqlQuery>
#include <QTabBar>
#include <memory>

#include "cashdesk/Sfyw.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;

namespace {

const int kYear = QDate::currentDate().year();
const QString kOther = QStringLiteral("其它");

// By common::PayerFact: examinee number, ID number, student number, card,
// name, grade, department, major, class.
const QList<QStringList> kStudents = {
    {"T1", "A1", "S1", "6222A1", "张三", "2024", "计算机系", "软件技术", "软件1班"},
    {"T2", "B2", "S2", "6222B2", "李四", "2023", "外语系", "英语", "英语1班"},
    {"T3", "C3X", "S3", "6222C3", "王五", "2025", "机电系", "机电", "机电2班"},
    {"T4", "D4", "S4", "", "赵六", "2022", "经管系", "会计", "会计3班"},
};
// The fact of each payer box, Edit1 to Edit8.
const int kBoxFact[8] = {0, 1, 2, 4, 5, 6, 7, 8};
// The facts a voucher stores, as receipt's columns.
const int kStoredFact[5] = {0, 1, 2, 3, 4};
const char* kStoredColumns = "stutestno, idnum, stuno, bankno, stuname";

QList<QLineEdit*> PayerBoxes() {
    return {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4,
            sfyw->Edit5, sfyw->Edit6, sfyw->Edit7, sfyw->Edit8};
}

// A shown text as a save compares it: trimmed, an ID number in capitals.
QString Compared(const QString& text, bool id) { return id ? text.trimmed().toUpper() : text.trimmed(); }

void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('1', '大学专科'), ('9', '其它')");
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学专科', '学费', '01'), "
           "('大学专科', '住宿费', '02'), ('大学专科', '教材费', '03'), ('大学专科', '军训费', '04'), "
           "('其它', '资料费', '11'), ('其它', '培训费', '12')");
    p.Exec("insert into ucode (xmname, xmcode) values ('执收单位编码', '111'), ('执收单位名称', '澜岳学院')");
    for (const QStringList& s : kStudents) {
        p.Exec("insert into student (stutestno, idnum, stuno, bankno, stuname, admissiondate, departname, "
               "professionname, classname, Educationname) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '大学专科')",
               {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]});
        p.Exec("insert into costdata (idnum, stuname, schoolyear, tuition, accommodation, bookfee, Mitraining) "
               "values (?, ?, ?, 0, 0, 0, 0)",
               {s[1], s[4], QString::number(kYear)});
    }
    const QString insert =
        "insert into receipt (educationname, fcode, mocode, schoolyear, stutestno, idnum, stuno, bankno, stuname, "
        "duedate, tcode, tuition, nums1, row1, acode, accommodation, nums2, row2, bcode, bookfee, mcode, "
        "Mitraining, sums, rmark) values (?, ?, '2', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)";
    const auto m = [](const char* amount) { return db::Money::FromText(amount).ToBind(); };
    const QString y = QString::number(kYear);
    const QStringList& a = kStudents[0];
    const QStringList& b = kStudents[1];
    const QStringList& c = kStudents[2];
    const QStringList& d = kStudents[3];
    // 张三's tab-1 voucher, accommodation on line 1 and tuition on line 2
    p.Exec(insert, {"大学专科", "1", y, a[0], a[1], a[2], a[3], a[4], QDate(kYear, 3, 1), "01", m("3500"), 1, 2, "02",
                    m("800"), 1, 1, "", m("0"), "", m("0"), m("4300")});
    // 李四's, of a workstation that stored no numbers
    p.Exec(insert, {"大学专科", "1", y, "", b[1], "", "", b[4], QDate(kYear, 3, 5), "01", m("12.5"), 1, 1, "", m("0"), 0,
                    0, "", m("0"), "", m("0"), m("12.5")});
    // 王五's textbooks
    p.Exec(insert, {"大学专科", "2", y, c[0], c[1], c[2], c[3], c[4], QDate(kYear, 3, 3), "", m("0"), 0, 0, "", m("0"),
                    0, 0, "03", m("120"), "", m("0"), m("120")});
    // 赵六's voucher saved with no line, and his accommodation
    p.Exec(insert, {"大学专科", "1", y, d[0], d[1], d[2], d[3], d[4], QDate(kYear, 3, 3), "", m("0"), 0, 0, "", m("0"),
                    0, 0, "", m("0"), "", m("0"), m("0")});
    p.Exec(insert, {"大学专科", "1", y, d[0], d[1], d[2], d[3], d[4], QDate(kYear, 3, 4), "", m("0"), 0, 0, "02",
                    m("900"), 1, 1, "", m("0"), "", m("0"), m("900")});
    // a company's tab-3 voucher, next to 张三's, and a fund receipt of level 其它
    p.Exec(insert, {kOther, "1", y, "", QVariant(QMetaType(QMetaType::QString)), "", "", "某公司", QDate(kYear, 3, 2),
                    "11", m("100"), 2, 1, "", m("0"), 0, 0, "", m("0"), "", m("0"), m("100")});
    p.Exec(insert, {kOther, "2", y, "", "", "", "", "X单位", QDate(kYear, 3, 6), "", m("0"), 0, 0, "", m("0"), 0, 0, "",
                    m("0"), "12", m("20"), m("20")});
    // last year's voucher of 李四
    p.Exec(insert, {"大学专科", "1", QString::number(kYear - 1), b[0], b[1], b[2], b[3], b[4], QDate(kYear - 1, 9, 1),
                    "01", m("10"), 1, 1, "", m("0"), 0, 0, "", m("0"), "", m("0"), m("10")});
}

// Every voucher by key: educationname, fcode, schoolyear, the five payer
// facts, the four amounts, the posting mark, the date and the four item codes.
using Rows = QMap<qint64, QStringList>;
Rows Receipts(Program& p) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec(QString("select idno, educationname, fcode, schoolyear, %1, tuition, accommodation, "
                                          "bookfee, Mitraining, rmark, duedate, tcode, acode, bcode, mcode from receipt")
                                      .arg(kStoredColumns));
    while (q.next()) {
        QStringList row;
        for (int i = 1; i <= 8; ++i) row << q.value(i).toString();
        for (int i = 9; i <= 12; ++i) row << db::Money::FromVariant(q.value(i)).ToFixed();
        row << q.value(13).toString() << q.value(14).toDate().toString("yyyy-MM-dd");
        for (int i = 15; i <= 18; ++i) row << q.value(i).toString().trimmed();
        rows.insert(q.value(0).toLongLong(), row);
    }
    return rows;
}
// Positions in a row of Receipts.
enum { kLevel = 0, kFcode = 1, kYearColumn = 2, kFacts = 3, kAmounts = 8, kMark = 12, kDate = 13, kCodes = 14 };

QStringList StoredFacts(const QStringList& row) { return row.mid(kFacts, 5); }

const QStringList* StudentOfId(const QString& idnum) {
    for (const QStringList& s : kStudents)
        if (s[1] == idnum) return &s;
    return nullptr;
}

// What the window showed at a click: the payer boxes, the level, the tab,
// the payer's name on the form and the voucher on the form.
struct Shown {
    QStringList boxes;
    QString level;
    int tab = 0;
    QString copy;
    bool voucher = false;
    qint64 current = -1;
};
Shown WhatIsShown() {
    Shown s;
    for (QLineEdit* box : PayerBoxes()) s.boxes << box->text();
    s.level = sfyw->ComboBox2->currentText().trimmed();
    s.tab = sfyw->PageControl1->currentIndex();
    s.copy = s.tab == 0 ? sfyw->Edit9->text() : s.tab == 1 ? sfyw->Edit29->text() : sfyw->Edit18->text();
    s.voucher = sfyw->VoucherShown();
    if (sfyw->ADOQuery2->HasCurrentRow()) s.current = sfyw->ADOQuery2->Value("idno").toLongLong();
    return s;
}

class Walker {
public:
    void Fresh() {
        program_.reset();
        program_ = std::make_unique<Program>();
        Seed(*program_);
        sfyw->show();
        ShowActive(sfyw);
        sfyw->DateTimePicker4->setDate(QDate(kYear, 1, 1));
        sfyw->DateTimePicker5->setDate(QDate(kYear, 12, 31));
        sfyw->ComboBox2->setEditText(QStringLiteral("大学专科"));
        amountTyped_ = itemTyped_ = false;
    }
    void End() { program_.reset(); }

    QList<Walk::Action> Actions() {
        const QList<Walk::Action> actions = {
            {"查找", [this](Walk& w) { LookUp(w); }},
            {"改写", [this](Walk& w) { TypeOver(w); }},
            {"粘贴", [this](Walk& w) { Paste(w); }},
            {"清除", [](Walk&) { TryClick(sfyw, "ToolButton13", nullptr); }},
            {"查询", [](Walk&) { TryClick(sfyw, "ToolButton1", nullptr); }},
            {"向上", [](Walk&) { TryClick(sfyw, "ToolButton6", nullptr); }},
            {"向下", [](Walk&) { TryClick(sfyw, "ToolButton7", nullptr); }},
            {"增加", [this](Walk&) { Start(ui::EditMode::Adding, "ToolButton5"); }},
            {"增行", [this](Walk& w) { AddLine(w); }},
            {"金额", [this](Walk& w) { TypeAmount(w); }},
            {"修改", [this](Walk&) { Start(ui::EditMode::Modifying, "ToolButton4"); }},
            // the changes of a stored voucher, the most common work of a day
            {"▲/▼, 修改, 金额或增行", [this](Walk& w) {
                 if (sfyw->Bar->Mode() == ui::EditMode::Browse && w.Chance(2))
                     TryClick(sfyw, w.Chance(2) ? "ToolButton6" : "ToolButton7", nullptr);
                 Start(ui::EditMode::Modifying, "ToolButton4");
                 if (sfyw->Bar->Mode() != ui::EditMode::Modifying) return w.Note("not changing");
                 // now and then the level, the tab or the year chosen meanwhile
                 if (w.Chance(3)) w.PickOf(QList<void (*)(Walk&)>{&Walker::Level, &Walker::Tab, &Walker::Year})(w);
                 if (w.Chance(3)) AddLine(w);
                 else TypeAmount(w);
             }},
            {"增加, 增行", [this](Walk& w) {
                 Start(ui::EditMode::Adding, "ToolButton5");
                 AddLine(w);
             }},
            {"放弃", [](Walk&) { GiveUp(); }},
            {"删除", [this](Walk& w) { Delete(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"学历层次", [](Walk& w) { Level(w); }},
            {"缴费年份", [](Walk& w) { Year(w); }},
            {"换页", [](Walk& w) { Tab(w); }},
            {"记账", [this](Walk& w) { Post(w); }},
        };
        return Weighted(actions, {{"查找", 3}, {"向下", 2}, {"增加", 2}, {"增行", 2}, {"修改", 2},
                                  {"▲/▼, 修改, 金额或增行", 4}, {"增加, 增行", 2}, {"删除", 2}, {"保存", 5},
                                  {"学历层次", 2}});
    }

    // what the walks wrote, for the closing line
    QMap<QString, int> writes_;

private:
    Program& P() { return *program_; }

    // A key box typed into with a student's fact, left by Tab, Enter or a
    // click elsewhere: the lookup runs.
    void LookUp(Walk& w) {
        const int key = w.Pick(4);
        const int student = w.Pick(int(kStudents.size()));
        QLineEdit* box = PayerBoxes()[key];
        if (!box->isEnabled()) return;
        QString text = kStudents[student][kBoxFact[key]];
        if (key == 1 && w.Chance(2)) text = text.toLower();
        if (text.isEmpty()) return;
        w.Note(box->objectName() + " ← " + text);
        if (TypeInto(box, text)) LeaveBox(w, box, sfyw->DateTimePicker5);
    }

    // Any payer box typed over with another student's fact, the focus left in it.
    void TypeOver(Walk& w) {
        const int i = w.Pick(8);
        QLineEdit* box = PayerBoxes()[i];
        const QString text = kStudents[w.Pick(int(kStudents.size()))][kBoxFact[i]];
        if (!box->isEnabled() || text.isEmpty()) return;
        w.Note(box->objectName() + " ← " + text);
        TypeInto(box, text);
    }

    // A fact pasted into a key box with Ctrl+V, left or not.
    void Paste(Walk& w) {
        const int key = w.Pick(4);
        QLineEdit* box = PayerBoxes()[key];
        const QString text = kStudents[w.Pick(int(kStudents.size()))][kBoxFact[key]];
        if (!box->isEnabled() || text.isEmpty()) return;
        w.Note(box->objectName() + " ← " + text);
        if (PasteInto(w, box, text) && w.Chance(2)) LeaveBox(w, box, sfyw->DateTimePicker5);
    }

    void Start(ui::EditMode mode, const char* button) {
        if (sfyw->Bar->Mode() != ui::EditMode::Browse) return;
        if (TryClick(sfyw, button, nullptr) && sfyw->Bar->Mode() == mode) amountTyped_ = itemTyped_ = false;
    }

    static void GiveUp() {
        if (sfyw->Bar->Mode() == ui::EditMode::Adding) TryClick(sfyw, "ToolButton5", nullptr);
        else if (sfyw->Bar->Mode() == ui::EditMode::Modifying) TryClick(sfyw, "ToolButton4", nullptr);
    }

    // 增行 and the new line filled; on tab 2 the item and amount; the payer
    // typed where the form takes one.
    void AddLine(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        const QString amount = QString::number(1 + w.Pick(900)) + (w.Chance(2) ? ".50" : "");
        if (tab == 1) {
            if (sfyw->Edit12->isReadOnly()) return;
            sfyw->ComboBox10->setEditText(w.Chance(2) ? "教材费" : "军训费");
            sfyw->Edit12->setText(amount);
            if (!sfyw->Edit29->isReadOnly() && sfyw->Edit29->text().isEmpty()) sfyw->Edit29->setText("某人");
            amountTyped_ = itemTyped_ = true;
            w.Note(sfyw->ComboBox10->currentText() + " " + amount);
            return;
        }
        if (!TryClick(sfyw, "ToolButton11", nullptr)) return;
        const QList<VoucherLine> lines = tab == 0 ? sfyw->SlipLines() : sfyw->OtherLines();
        const int count = tab == 0 ? sfyw->SlipLineCount : sfyw->OtherLineCount;
        if (count < 1 || count > lines.size()) return;
        const QStringList items = tab == 0 ? QStringList{"学费", "住宿费"} : QStringList{"资料费", "培训费"};
        const VoucherLine& line = lines[count - 1];
        line.item->setEditText(items[w.Pick(2)]);
        line.quantity->setText("1");
        line.amount->setText(amount);
        if (tab == 2 && sfyw->Edit18->text().isEmpty()) sfyw->Edit18->setText("某单位");
        amountTyped_ = itemTyped_ = true;
        w.Note(line.item->currentText() + " " + amount);
    }

    // The first amount box of the form typed over, where it may be.
    void TypeAmount(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        QLineEdit* box = tab == 0 ? sfyw->Edit10 : tab == 1 ? sfyw->Edit12 : sfyw->Edit20;
        if (box->isReadOnly() || box->isHidden()) return w.Note("no amount box open");
        const QString amount = QString::number(1 + w.Pick(500));
        box->setText(amount);
        amountTyped_ = true;
        w.Note(amount);
    }

    static void Level(Walk& w) {
        const QString level = w.Chance(3) ? kOther : QStringLiteral("大学专科");
        w.Note(level);
        sfyw->ComboBox2->setEditText(level);
    }
    static void Year(Walk& w) {
        const QString year = QString::number(w.Chance(2) ? kYear - 1 : kYear);
        w.Note(year);
        sfyw->ComboBox1->setCurrentText(year);
    }
    static void Tab(Walk& w) {
        const int tab = w.Pick(3);
        w.Note(QString::number(tab + 1));
        sfyw->PageControl1->tabBar()->setCurrentIndex(tab);
    }

    // Whether every place that shows the payer of a stored voucher showed
    // `row`'s at the click: on tabs 1 and 2 the payer boxes (his ID and name,
    // and a student's other facts as the register has them) and the name on
    // the form; on tab 3 its 缴款人.
    static bool ShowedPayerOf(Walk& w, const Shown& at, const QStringList& row, const QString& what) {
        const QStringList facts = StoredFacts(row);
        const QString said = what + " " + facts.join(",") + ", shown " + at.boxes.join(",") + " / " + at.copy;
        if (at.tab == 2) return w.Check(at.copy.trimmed() == facts[4], what + " of another 缴款人: " + said);
        bool ok = w.Check(Compared(at.boxes[1], true) == facts[1] && at.boxes[3].trimmed() == facts[4],
                          what + " while the boxes showed another ID or name: " + said);
        if (const QStringList* s = StudentOfId(facts[1]))
            for (int i = 0; i < 8; ++i)
                if (i != 3)  // the name is the voucher's own, checked above
                    ok = ok && w.Check(Compared(at.boxes[i], i == 1) == (*s)[kBoxFact[i]],
                                   what + " while a box showed another payer: " + said);
        if (at.tab == 0 || row[kLevel] != kOther)
            ok = ok && w.Check(at.copy.trimmed() == facts[4], what + " while 缴款人 showed another: " + said);
        return ok;
    }

    // 删除: the voucher shown goes, nothing else; every box showed its payer
    // and its level, and the question named it.
    void Delete(Walk& w) {
        Messages();
        const Shown at = WhatIsShown();
        const Rows before = Receipts(P());
        if (!TryClick(sfyw, "ToolButton2", nullptr)) return;
        const QStringList texts = MessageTexts();
        w.Note(texts.join(" / "));
        const Rows after = Receipts(P());
        if (after.size() == before.size()) {
            ++writes_["删除 refused"];
            w.Check(!texts.isEmpty(), "删除 deleted nothing and said nothing");
            return;
        }
        ++writes_["deleted"];
        w.Check(after.size() == before.size() - 1 && !after.contains(at.current),
                QString("删除 removed another voucher than the one shown (%1)").arg(at.current));
        for (auto it = after.begin(); it != after.end(); ++it)
            w.Check(before.value(it.key()) == it.value(), "删除 changed another voucher");
        const QStringList row = before.value(at.current);
        if (row.isEmpty()) return;
        w.Check(at.voucher, "删除 while no voucher was shown");
        w.Check(at.level == row[kLevel].trimmed(), "删除 of a voucher of " + row[kLevel] + " while the level showed " + at.level);
        ShowedPayerOf(w, at, row, "删除");
        db::Money amount;
        for (int i = kAmounts; i < kAmounts + 4; ++i) amount += db::Money::FromText(row[i]);
        const QString question = texts.value(0);
        w.Check(question.startsWith("您是否要删除该条记录？") && question.contains(row[kDate]) &&
                    question.contains(row[kFacts + 4]) && question.contains(amount.ToFixed()),
                "删除 asked without naming the voucher: " + question + " / " + row.join(","));
    }

    // 记账: each student's ledger row holds the sums of his posted vouchers
    // of the year (it started at 0), item by item; a voucher changes by its
    // posting mark alone.
    void Post(Walk& w) {
        const Rows before = Receipts(P());
        if (!TryClick(sfyw, "ToolButton8", nullptr)) return;
        const Rows after = Receipts(P());
        w.Check(after.keys() == before.keys(), "记账 added or removed vouchers");
        for (auto it = after.begin(); it != after.end(); ++it) {
            QStringList was = before.value(it.key());
            if (was != it.value()) ++writes_["posted"];
            if (!was.isEmpty() && was[kMark] != it.value()[kMark]) was[kMark] = it.value()[kMark];
            w.Check(was == it.value(), "记账 changed a voucher: " + it.value().join(","));
        }
        const QString y = QString::number(kYear);
        for (const QStringList& s : kStudents)
            for (const char* item : {"tuition", "accommodation", "bookfee", "Mitraining"}) {
                QSqlQuery q = P().t.conn().Exec(
                    QString("select (select %1 from costdata where idnum = ? and schoolyear = ?), "
                            "(select coalesce(sum(%1), 0) from receipt where idnum = ? and schoolyear = ? and "
                            "rmark = 1 and educationname <> ?)")
                        .arg(item),
                    {s[1], y, s[1], y, kOther});
                q.next();
                const QString ledger = db::Money::FromVariant(q.value(0)).ToFixed();
                const QString posted = db::Money::FromVariant(q.value(1)).ToFixed();
                q.finish();
                w.Check(ledger == posted,
                        QString("%1's ledger %2 %3, his posted vouchers %4").arg(s[4], item, ledger, posted));
            }
    }

    // 保存 and what it wrote.
    void Save(Walk& w) {
        Messages();
        const Rows before = Receipts(P());
        const ui::EditMode mode = sfyw->Bar->Mode();
        const Shown at = WhatIsShown();
        const QStringList& shown = at.boxes;
        const int tab = at.tab;
        const QString& copy = at.copy;
        const bool edit9 = tab == 0, edit29 = tab == 1 && !sfyw->Edit29->isReadOnly();
        if (!TryClick(sfyw, "ToolButton3", nullptr)) return;
        const QStringList texts = MessageTexts();
        const Rows after = Receipts(P());
        QList<qint64> written;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value()) written << it.key();
        bool removed = false;
        for (auto it = before.begin(); it != before.end(); ++it) removed = removed || !after.contains(it.key());
        const bool saved = !texts.filter(QStringLiteral("保存成功")).isEmpty();
        w.Note(texts.join(" / "));
        if (written.isEmpty() && !removed) {
            ++writes_["保存 refused or unchanged"];
            w.Check(!texts.isEmpty(), "保存 wrote nothing and said nothing");
            return;
        }
        const bool changing = mode == ui::EditMode::Modifying;
        ++writes_[changing ? (amountTyped_ ? "changed, an amount or line typed" : "changed, no amount typed")
                           : "added"];
        if (!w.Check(saved && !removed && written.size() == 1, "保存 wrote rows without 保存成功, or more than one"))
            return;
        const qint64 id = written[0];
        if (changing)
            w.Check(before.contains(id) && id == at.current, "修改 wrote another voucher than the one changed");
        else
            w.Check(!before.contains(id), "增加 changed a stored voucher");
        const QStringList row = after[id];
        const QStringList facts = StoredFacts(row);
        w.Check(row[kLevel].trimmed() == at.level,
                "a voucher stored at level " + row[kLevel] + " while the level box showed " + at.level);
        if (changing) {
            const QStringList& was = before[id];
            if (!amountTyped_)
                w.Check(row.mid(kAmounts, 4) == was.mid(kAmounts, 4),
                        "修改 changed amounts nobody typed: " + was.mid(kAmounts, 4).join(",") + " → " +
                            row.mid(kAmounts, 4).join(","));
            // what no box showing it changed stays the voucher's own
            w.Check(row[kLevel] == was[kLevel] && row[kFcode] == was[kFcode] && row[kYearColumn] == was[kYearColumn],
                    "修改 moved the voucher to another level, form or year: " + was.mid(0, 3).join(",") + " → " +
                        row.mid(0, 3).join(","));
            w.Check(row[kDate] == was[kDate], "修改 changed the date: " + was[kDate] + " → " + row[kDate]);
            if (!itemTyped_)
                w.Check(row.mid(kCodes, 4) == was.mid(kCodes, 4),
                        "修改 changed item codes nobody chose: " + was.mid(kCodes, 4).join(",") + " → " +
                            row.mid(kCodes, 4).join(","));
        }
        w.Check(facts[1] == facts[1].toUpper(), "an ID number stored in small letters: " + facts[1]);
        if (row[kLevel] == kOther || tab == 2) {
            // no student: the payer as the boxes showed him
            const QString name = tab == 0 ? shown[3] : copy;
            const QStringList boxes = tab == 2 ? QStringList{"", "", "", "", name.trimmed()}
                                               : QStringList{shown[0].trimmed(), Compared(shown[1], true),
                                                             shown[2].trimmed(), "", name.trimmed()};
            QStringList stored = facts;
            stored[3] = "";
            w.Check(stored == boxes, "a payer of level 其它 stored as " + facts.join(",") + ", shown as " +
                                         boxes.join(","));
            if (tab == 0) w.Check(copy.trimmed() == facts[4], "缴款人 showed " + copy + ", stored " + facts[4]);
            return;
        }
        // one student's facts, whom every box showed
        const QStringList own = changing ? StoredFacts(before[id]) : QStringList();
        const QStringList* student = nullptr;
        for (const QStringList& s : kStudents) {
            QStringList his;
            for (int f : kStoredFact) his << s[f];
            if (his == facts) student = &s;
        }
        const QString said = "stored " + facts.join(",") + ", shown " + shown.join(",") + " / " + copy;
        if (student) {
            for (int i = 0; i < 8; ++i)
                w.Check(Compared(shown[i], i == 1) == (*student)[kBoxFact[i]], "a box showed another payer: " + said);
        } else {
            if (!w.Check(facts == own, "a voucher of no one student: " + said)) return;
            const QList<int> boxOf = {0, 1, 2, -1, 3};  // the box of each stored fact
            for (int f = 0; f < 5; ++f)
                if (boxOf[f] >= 0)
                    w.Check(Compared(shown[boxOf[f]], f == 1) == facts[f], "a box showed another payer: " + said);
        }
        if (edit9 || edit29 || tab == 1)
            w.Check(copy.trimmed() == facts[4], "缴款人 showed another payer: " + said);
    }

    std::unique_ptr<Program> program_;
    bool amountTyped_ = false;  // an amount typed since 增加 or 修改 began
    bool itemTyped_ = false;    // an item chosen since then
};

}  // namespace

class CashDeskWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    void walks() {
        Walker walker;
        Walk walk(300, 40);
        const bool ok = walk.Run([&] { walker.Fresh(); }, walker.Actions(), [&] { walker.End(); });
        qInfo("%d sequences on %s; writes: %s", walk.Sequences(), qPrintable(BackendName()),
              qPrintable(Tally(walker.writes_)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(CashDeskWalkTest)
#include "sfyw_walk_test.moc"
