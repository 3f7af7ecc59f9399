// Random walks through the cash desk (tabs 1 to 3): seeded sequences of the
// window's own actions over students who differ in every fact (one without a
// card, one with an ID number ending in X), two namesakes 张三 (the one of the
// lower ID owns no voucher), one whose register card changed after his
// vouchers were written, one whose register ID changed (his vouchers and
// ledger row keep the old one) and one with ledger rows in two years,
// weighted so that a change of a voucher's amount or lines and its 保存 come
// often. Key boxes are left by Tab, Enter or a click, typed into, retyped or
// untouched; list boxes are typed over with texts their lists do not hold;
// the tab, the year and the level change before 修改, 增加 and 删除. After every
// 保存 the amounts and item codes stored are those of the lines on the form,
// a voucher is stored on the tab, at the level and (增加) of the year shown,
// a change keeps its year, tab, ID and card unless a key box was changed,
// and 记账 can post it. After every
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
// The register's rows: A0 and A1 share the name 张三, A1's card changed from
// 6222A1 (his vouchers') to 6222A9, 孙七's ID from E5A (his vouchers' and
// ledger row's) to E5.
const QList<QStringList> kStudents = {
    {"T0", "A0", "S0", "6222A0", "张三", "2024", "计算机系", "软件技术", "软件2班"},
    {"T1", "A1", "S1", "6222A9", "张三", "2024", "计算机系", "软件技术", "软件1班"},
    {"T2", "B2", "S2", "6222B2", "李四", "2023", "外语系", "英语", "英语1班"},
    {"T3", "C3X", "S3", "6222C3", "王五", "2025", "机电系", "机电", "机电2班"},
    {"T4", "D4", "S4", "", "赵六", "2022", "经管系", "会计", "会计3班"},
    {"T5", "E5", "S5", "6222E5", "孙七", "2021", "经管系", "会计", "会计1班"},
};
const QString kNamesake = QStringLiteral("A0");
const QString kOldId = QStringLiteral("E5A");
// 孙七 as his old ID finds him: in the ledger alone, which holds his ID and
// name.
const QStringList kLedgerOnly = {"", kOldId, "", "", "孙七", "", "", "", ""};
// The levels and the items of each, with their codes.
const QMap<QString, QMap<QString, QString>> kItems = {
    {"大学专科", {{"学费", "01"}, {"住宿费", "02"}, {"教材费", "03"}, {"军训费", "04"}}},
    {"其它", {{"资料费", "11"}, {"培训费", "12"}}},
};
// Texts typed over a list box that its list does not hold.
const QStringList kNoItem = {"学费X", "教材", "资料", "其他费"};
const QStringList kNoLevel = {"其他", "其 它", "大学"};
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
    const auto ledger = [&p](const QString& id, const QString& name, int year) {
        p.Exec("insert into costdata (idnum, stuname, schoolyear, tuition, accommodation, bookfee, Mitraining) "
               "values (?, ?, ?, 0, 0, 0, 0)",
               {id, name, QString::number(year)});
    };
    for (const QStringList& s : kStudents) {
        p.Exec("insert into student (stutestno, idnum, stuno, bankno, stuname, admissiondate, departname, "
               "professionname, classname, Educationname) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '大学专科')",
               {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]});
        ledger(s[1] == "E5" ? kOldId : s[1], s[4], kYear);
    }
    ledger("B2", "李四", kYear - 1);
    const QString insert =
        "insert into receipt (educationname, fcode, mocode, schoolyear, stutestno, idnum, stuno, bankno, stuname, "
        "duedate, tcode, tuition, nums1, row1, acode, accommodation, nums2, row2, bcode, bookfee, mcode, "
        "Mitraining, sums, rmark) values (?, ?, '2', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)";
    const auto m = [](const char* amount) { return db::Money::FromText(amount).ToBind(); };
    const QString y = QString::number(kYear);
    const QStringList& a = kStudents[1];
    const QStringList& b = kStudents[2];
    const QStringList& c = kStudents[3];
    const QStringList& d = kStudents[4];
    const QStringList& e = kStudents[5];
    // 张三 A1's tab-1 voucher, accommodation on line 1 and tuition on line 2,
    // and his textbooks, on his card of then
    p.Exec(insert, {"大学专科", "1", y, a[0], a[1], a[2], "6222A1", a[4], QDate(kYear, 3, 1), "01", m("3500"), 1, 2,
                    "02", m("800"), 1, 1, "", m("0"), "", m("0"), m("4300")});
    p.Exec(insert, {"大学专科", "2", y, a[0], a[1], a[2], "6222A1", a[4], QDate(kYear, 3, 2), "", m("0"), 0, 0, "",
                    m("0"), 0, 0, "03", m("120"), "", m("0"), m("120")});
    // 孙七's tuition under his old ID
    p.Exec(insert, {"大学专科", "1", y, e[0], kOldId, e[2], e[3], e[4], QDate(kYear, 3, 7), "01", m("2000.05"), 1, 1,
                    "", m("0"), 0, 0, "", m("0"), "", m("0"), m("2000.05")});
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
// the year, the payer's name on the form, the voucher on the form and the
// lines of the form (item and amount).
struct Shown {
    QStringList boxes;
    QString level;
    int tab = 0;
    QString year;
    QString copy;
    bool voucher = false;
    qint64 current = -1;
    QList<QPair<QString, QString>> lines;
};
Shown WhatIsShown() {
    Shown s;
    for (QLineEdit* box : PayerBoxes()) s.boxes << box->text();
    s.level = sfyw->ComboBox2->currentText().trimmed();
    s.tab = sfyw->PageControl1->currentIndex();
    s.year = sfyw->ComboBox1->currentText();
    s.copy = s.tab == 0 ? sfyw->Edit9->text() : s.tab == 1 ? sfyw->Edit29->text() : sfyw->Edit18->text();
    s.voucher = sfyw->VoucherShown();
    if (sfyw->ADOQuery2->HasCurrentRow()) s.current = sfyw->ADOQuery2->Value("idno").toLongLong();
    if (s.tab == 1) s.lines << qMakePair(sfyw->ComboBox10->currentText().trimmed(), sfyw->Edit12->text());
    for (const VoucherLine& line : s.tab == 0 ? sfyw->SlipLines() : s.tab == 2 ? sfyw->OtherLines() : QList<VoucherLine>())
        s.lines << (line.item->isHidden() ? qMakePair(QString(), QString())
                                          : qMakePair(line.item->currentText().trimmed(), line.amount->text()));
    return s;
}

// The tab a stored voucher belongs to: 2 (the fund receipt), 3 (level 其它 on
// the payment voucher) or 1.
int TabOf(const QStringList& row) {
    return row[kFcode] == "2" ? 1 : row[kLevel].trimmed() == kOther ? 2 : 0;
}

// The amounts (tuition, accommodation, bookfee, Mitraining) and item codes a
// voucher saved from the lines shown holds; `was` the stored row whose
// columns the tab does not write (none under 增加). A line of an item its
// level's list does not hold goes into `foreign`.
struct Expected {
    QStringList amounts{"0.00", "0.00", "0.00", "0.00"};
    QStringList codes{"", "", "", ""};
    QStringList foreign;
};
Expected FromLines(const Shown& at, const QStringList& was) {
    Expected e;
    if (!was.isEmpty()) e.amounts = was.mid(kAmounts, 4), e.codes = was.mid(kCodes, 4);
    const QMap<QString, QString> items = kItems.value(at.level);
    const auto put = [&](int column, const QPair<QString, QString>& line) {
        const db::Money money = line.second.trimmed().isEmpty() ? db::Money() : db::Money::FromText(line.second);
        e.amounts[column] = money.ToFixed();
        e.codes[column] = money.IsZero() ? QString() : items.value(line.first);
        if (!money.IsZero() && !items.contains(line.first)) e.foreign << line.first;
    };
    if (at.tab == 0) {
        for (int column : {0, 1}) e.amounts[column] = "0.00", e.codes[column] = "";
        for (const auto& line : at.lines)
            if (line.first == "学费") put(0, line);
            else if (line.first == "住宿费") put(1, line);
            else if (!line.first.isEmpty() || !line.second.trimmed().isEmpty()) e.foreign << line.first;
    } else if (at.tab == 1) {
        for (int column : {2, 3}) e.amounts[column] = "0.00", e.codes[column] = "";
        put(at.level != kOther && at.lines[0].first == "教材费" ? 2 : 3, at.lines[0]);
    } else {
        for (int column : {0, 1, 2}) put(column, at.lines[column]);
    }
    return e;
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
        amountTyped_ = itemTyped_ = keyChanged_ = namesakeKeyed_ = false;
    }
    void End() { program_.reset(); }

    QList<Walk::Action> Actions() {
        const QList<Walk::Action> actions = {
            {"查找", [this](Walk& w) { LookUp(w); }},
            {"改写", [this](Walk& w) { TypeOver(w); }},
            {"粘贴", [this](Walk& w) { Paste(w); }},
            {"进出关键框", [this](Walk& w) { PassThrough(w); }},
            {"清除", [](Walk&) { TryClick(sfyw, "ToolButton13", nullptr); }},
            {"查询", [this](Walk&) { Browse("ToolButton1"); }},
            {"向上", [this](Walk&) { Browse("ToolButton6"); }},
            {"向下", [this](Walk&) { Browse("ToolButton7"); }},
            {"增加", [this](Walk&) { Start(ui::EditMode::Adding, "ToolButton5"); }},
            {"增行", [this](Walk& w) { AddLine(w); }},
            {"删行", [this](Walk& w) { DeleteLine(w); }},
            {"金额", [this](Walk& w) { TypeAmount(w); }},
            {"修改", [this](Walk&) { Start(ui::EditMode::Modifying, "ToolButton4"); }},
            // the changes of a stored voucher, the most common work of a day
            {"▲/▼, 修改, 金额或增行", [this](Walk& w) {
                 if (sfyw->Bar->Mode() == ui::EditMode::Browse && w.Chance(2))
                     Browse(w.Chance(2) ? "ToolButton6" : "ToolButton7");
                 // now and then a key box passed through, or the year chosen, before 修改
                 if (sfyw->Bar->Mode() == ui::EditMode::Browse && w.Chance(3)) Year(w);
                 if (w.Chance(3)) PassThrough(w);
                 Start(ui::EditMode::Modifying, "ToolButton4");
                 if (sfyw->Bar->Mode() != ui::EditMode::Modifying) return w.Note("not changing");
                 // now and then the level, the tab or the year chosen meanwhile
                 if (w.Chance(3)) w.PickOf(QList<void (*)(Walk&)>{&Walker::Level, &Walker::Tab, &Walker::Year})(w);
                 const int what = w.Pick(4);
                 if (what == 0) AddLine(w);
                 else if (what == 1) DeleteLine(w);
                 else TypeAmount(w);
             }},
            {"增加, 增行", [this](Walk& w) {
                 Start(ui::EditMode::Adding, "ToolButton5");
                 AddLine(w);
             }},
            // another tab's vouchers paged to, then a new voucher or 删除
            {"换页, ▲/▼, 增加或删除", [this](Walk& w) {
                 if (sfyw->Bar->Mode() != ui::EditMode::Browse) return w.Note("not browsing");
                 Tab(w);
                 Browse(w.Chance(2) ? "ToolButton6" : "ToolButton7");
                 if (w.Chance(2)) return Delete(w);
                 Start(ui::EditMode::Adding, "ToolButton5");
                 AddLine(w);
             }},
            {"放弃", [this](Walk&) { GiveUp(); }},
            {"删除", [this](Walk& w) { Delete(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"学历层次", [](Walk& w) { Level(w); }},
            {"缴费年份", [](Walk& w) { Year(w); }},
            {"换页", [](Walk& w) { Tab(w); }},
            {"记账", [this](Walk& w) { Post(w); }},
        };
        return Weighted(actions, {{"查找", 3}, {"向下", 2}, {"增加", 2}, {"增行", 2}, {"修改", 2}, {"进出关键框", 2},
                                  {"▲/▼, 修改, 金额或增行", 4}, {"增加, 增行", 2}, {"删除", 2}, {"保存", 5},
                                  {"换页, ▲/▼, 增加或删除", 2}, {"学历层次", 2}});
    }

    // what the walks wrote, for the closing line
    QMap<QString, int> writes_;

private:
    Program& P() { return *program_; }

    // 查询, ▲ or ▼.
    void Browse(const char* button) { Refilling([button] { TryClick(sfyw, button, nullptr); }); }
    // A step after which the boxes show a voucher's payer anew when they
    // changed, or another voucher is shown: no key box holds a change then.
    void Refilling(const std::function<void()>& step) {
        const Shown was = WhatIsShown();
        step();
        const Shown now = WhatIsShown();
        if (now.boxes.mid(0, 4) != was.boxes.mid(0, 4) || now.current != was.current) keyChanged_ = false;
    }

    // The operator's text into a key box: a change of payer may follow; one
    // of the namesake's own keys, the name aside, lets a voucher of his
    // follow.
    void Keyed(Walk& w, int key, const QString& text) {
        w.Note(PayerBoxes()[key]->objectName() + " ← " + text);
        if (key < 4) keyChanged_ = true;
        if (key < 3 && Compared(text, key == 1) == kStudents[0][kBoxFact[key]]) namesakeKeyed_ = true;
    }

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
        Keyed(w, key, text);
        if (TypeInto(box, text)) LeaveBox(w, box, sfyw->DateTimePicker5);
    }

    // A key box entered and left, untouched or its own text typed again
    // (which may count as a look-up asked for).
    void PassThrough(Walk& w) {
        QLineEdit* box = PayerBoxes()[w.Pick(4)];
        if (box->isEnabled() && testsupport::PassThrough(w, box, sfyw->DateTimePicker5)) keyChanged_ = true;
    }

    // Any payer box typed over with another student's fact, the focus left in it.
    void TypeOver(Walk& w) {
        const int i = w.Pick(8);
        QLineEdit* box = PayerBoxes()[i];
        const QString text = kStudents[w.Pick(int(kStudents.size()))][kBoxFact[i]];
        if (!box->isEnabled() || text.isEmpty()) return;
        Keyed(w, i, text);
        TypeInto(box, text);
    }

    // A fact pasted into a key box with Ctrl+V, left or not.
    void Paste(Walk& w) {
        const int key = w.Pick(4);
        QLineEdit* box = PayerBoxes()[key];
        const QString text = kStudents[w.Pick(int(kStudents.size()))][kBoxFact[key]];
        if (!box->isEnabled() || text.isEmpty()) return;
        Keyed(w, key, text);
        if (PasteInto(w, box, text) && w.Chance(2)) LeaveBox(w, box, sfyw->DateTimePicker5);
    }

    void Start(ui::EditMode mode, const char* button) {
        if (sfyw->Bar->Mode() != ui::EditMode::Browse) return;
        if (TryClick(sfyw, button, nullptr) && sfyw->Bar->Mode() == mode) amountTyped_ = itemTyped_ = false;
    }

    void GiveUp() {
        Refilling([] {
            if (sfyw->Bar->Mode() == ui::EditMode::Adding) TryClick(sfyw, "ToolButton5", nullptr);
            else if (sfyw->Bar->Mode() == ui::EditMode::Modifying) TryClick(sfyw, "ToolButton4", nullptr);
        });
    }

    // A box of the form clicked into, as the operator does before typing:
    // the box the focus leaves runs its exit. False when the box is not
    // open to typing then.
    static bool ClickInto(QWidget* box) {
        if (box->isHidden() || !box->isEnabled()) return false;
        box->setFocus(Qt::MouseFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(box)) return !edit->isReadOnly() && !edit->isHidden();
        return !box->isHidden() && box->isEnabled();
    }

    // An item: one of the list now and then typed over with a text the list
    // does not hold.
    static QString Item(Walk& w, const QStringList& items) {
        return w.Chance(6) ? w.PickOf(kNoItem) : w.PickOf(items);
    }

    // An amount as typed: whole, or with fen.
    static QString Amount(Walk& w) {
        const int whole = 1 + w.Pick(900);
        switch (w.Pick(3)) {
        case 0: return QString::number(whole);
        case 1: return QString::number(whole) + ".50";
        default: return QStringLiteral("%1.%2").arg(whole).arg(1 + w.Pick(99), 2, 10, QChar('0'));
        }
    }

    // 增行 and the new line filled; on tab 2 the item and amount; the payer
    // typed where the form takes one.
    void AddLine(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        const QString amount = Amount(w);
        if (tab == 1) {
            if (sfyw->Edit12->isReadOnly()) return;
            const bool other = sfyw->ComboBox2->currentText().trimmed() == kOther;
            sfyw->ComboBox10->setEditText(Item(w, other ? QStringList{"资料费", "培训费"} : QStringList{"教材费", "军训费"}));
            if (!ClickInto(sfyw->Edit12)) return w.Note("the amount box closed");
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
        line.item->setEditText(Item(w, items));
        if (!ClickInto(line.amount)) return w.Note("the amount box closed");
        line.quantity->setText("1");
        line.amount->setText(amount);
        if (tab == 2 && sfyw->Edit18->text().isEmpty()) sfyw->Edit18->setText("某单位");
        amountTyped_ = itemTyped_ = true;
        w.Note(line.item->currentText() + " " + amount);
    }

    // A shown line of tab 1 or 3 clicked into, and 删行.
    void DeleteLine(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        if (tab == 1) return w.Note("no lines");
        QList<VoucherLine> shown;
        for (const VoucherLine& line : tab == 0 ? sfyw->SlipLines() : sfyw->OtherLines())
            if (line.Shown()) shown << line;
        if (shown.isEmpty()) return w.Note("no line shown");
        const int which = w.Pick(int(shown.size()));
        w.Note(QStringLiteral("line %1").arg(which + 1));
        if (!ClickInto(shown[which].amount)) return w.Note("the line is closed");
        if (TryClick(sfyw, "ToolButton12", nullptr)) amountTyped_ = itemTyped_ = true;
    }

    // The first amount box of the form clicked into and typed over, where it may be.
    void TypeAmount(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        QLineEdit* box = tab == 0 ? sfyw->Edit10 : tab == 1 ? sfyw->Edit12 : sfyw->Edit20;
        if (box->isReadOnly() || box->isHidden()) return w.Note("no amount box open");
        if (!ClickInto(box)) return w.Note("the amount box closed");
        const QString amount = Amount(w);
        box->setText(amount);
        amountTyped_ = true;
        w.Note(amount);
    }

    static void Level(Walk& w) {
        const QString level = w.Chance(6) ? w.PickOf(kNoLevel) : w.Chance(3) ? kOther : QStringLiteral("大学专科");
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

    // 删除: the voucher shown goes, nothing else; every box showed its payer,
    // its level and its tab, and the question named it.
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
        w.Check(TabOf(row) == at.tab, QStringLiteral("删除 on tab %1 of a voucher of tab %2: ").arg(at.tab + 1).arg(TabOf(row) + 1) +
                                          row.join(","));
        ShowedPayerOf(w, at, row, "删除");
        db::Money amount;
        for (int i = kAmounts; i < kAmounts + 4; ++i) amount += db::Money::FromText(row[i]);
        const QString question = texts.value(0);
        w.Check(question.startsWith("您是否要删除该条记录？") && question.contains(row[kDate]) &&
                    question.contains(row[kFacts + 4]) && question.contains(amount.ToFixed()),
                "删除 asked without naming the voucher: " + question + " / " + row.join(","));
    }

    // 记账: each ledger row holds the sums of its student's posted vouchers of
    // its year (it started at 0), item by item; a voucher changes by its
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
        QList<QStringList> ledgers;
        for (QSqlQuery q = P().t.conn().Exec("select idnum, schoolyear, stuname from costdata"); q.next();)
            ledgers << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        for (const QStringList& l : ledgers)
            for (const char* item : {"tuition", "accommodation", "bookfee", "Mitraining"}) {
                QSqlQuery q = P().t.conn().Exec(
                    QString("select (select %1 from costdata where idnum = ? and schoolyear = ?), "
                            "(select coalesce(sum(%1), 0) from receipt where idnum = ? and schoolyear = ? and "
                            "rmark = 1 and educationname <> ?)")
                        .arg(item),
                    {l[0], l[1], l[0], l[1], kOther});
                q.next();
                const QString ledger = db::Money::FromVariant(q.value(0)).ToFixed();
                const QString posted = db::Money::FromVariant(q.value(1)).ToFixed();
                q.finish();
                w.Check(ledger == posted, QString("%1's ledger %2 of %3 %4, his posted vouchers %5")
                                              .arg(l[2] + " " + l[0], item, l[1], ledger, posted));
            }
    }

    // Whether 记账 of the voucher's year posts it: tried in a transaction
    // rolled back. A voucher of a student with no ledger row of its year
    // waits for that row (counted, not failed).
    void Postable(Walk& w, qint64 id, const QStringList& row) {
        db::Connection& c = P().t.conn();
        c.Begin();
        PostCashVouchers(c, row[kYearColumn]);
        const bool posted = c.Scalar("select rmark from receipt where idno = ?", {id}).toInt() == 1;
        c.Rollback();
        if (posted) return;
        const QString idnum = row[kFacts + 1];
        if (row[kLevel].trimmed() != kOther && !idnum.isEmpty() &&
            c.Scalar("select count(*) from costdata where idnum = ? and schoolyear = ?", {idnum, row[kYearColumn]})
                    .toInt() == 0) {
            ++writes_["saved for a year without his ledger row"];
            return;
        }
        w.Check(false, "记账 can never post the voucher saved: " + row.join(","));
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
        const QStringList was = changing ? before.value(id) : QStringList();
        const QString stored = " (stored " + row.join(",") + ")";
        w.Check(row[kLevel].trimmed() == at.level,
                "a voucher stored at level " + row[kLevel] + " while the level box showed " + at.level);
        w.Check(kItems.contains(row[kLevel].trimmed()), "a voucher stored at level " + row[kLevel] + ", not of the list");
        w.Check(TabOf(row) == tab, QStringLiteral("a voucher of tab %1 saved on tab %2").arg(TabOf(row) + 1).arg(tab + 1) +
                                       stored);
        // the amounts and codes of the lines on the form, each item of its level's list
        const Expected expected = FromLines(at, was);
        w.Check(expected.foreign.isEmpty(), "saved with an item its list does not hold: " + expected.foreign.join(",") +
                                                stored);
        w.Check(row.mid(kAmounts, 4) == expected.amounts,
                "the amounts stored are not those on the form: " + row.mid(kAmounts, 4).join(",") + ", the form " +
                    expected.amounts.join(","));
        for (int i = 0; i < 4; ++i)
            if (!db::Money::FromText(row[kAmounts + i]).IsZero() && expected.foreign.isEmpty())
                w.Check(row[kCodes + i] == expected.codes[i],
                        QStringLiteral("an amount stored with item code “%1”, its line's item's is “%2”")
                                .arg(row[kCodes + i], expected.codes[i]) +
                            stored);
        if (changing) {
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
            // its student, unless a key box was typed into since its payer
            // was shown, and while it is his, his card
            if (!keyChanged_)
                w.Check(facts[1] == was[kFacts + 1],
                        "修改 gave the voucher another ID while no key box was typed into: " +
                            StoredFacts(was).join(",") + " → " + facts.join(","));
            if (facts[1] == was[kFacts + 1])
                w.Check(facts[3] == was[kFacts + 3],
                        "修改 changed the card of the voucher's own student: " + StoredFacts(was).join(",") + " → " +
                            facts.join(","));
        } else {
            w.Check(row[kYearColumn] == at.year, "增加 stored year " + row[kYearColumn] + " while the year box showed " +
                                                     at.year);
        }
        w.Check(facts[1] != kNamesake || namesakeKeyed_,
                "a voucher saved for 张三 " + kNamesake + ", none of whose own keys was typed" + stored);
        Postable(w, id, row);
        w.Check(facts[1] == facts[1].toUpper(), "an ID number stored in small letters: " + facts[1]);
        if (row[kLevel] == kOther || tab == 2) {
            // no student: the payer as the boxes showed him, never a
            // student's ID under another name
            const QString name = tab == 0 ? shown[3] : copy;
            const QStringList boxes = tab == 2 ? QStringList{"", "", "", "", name.trimmed()}
                                               : QStringList{shown[0].trimmed(), Compared(shown[1], true),
                                                             shown[2].trimmed(), "", name.trimmed()};
            QStringList stored = facts;
            stored[3] = "";
            w.Check(stored == boxes, "a payer of level 其它 stored as " + facts.join(",") + ", shown as " +
                                         boxes.join(","));
            if (const QStringList* s = StudentOfId(facts[1]))
                w.Check(facts[4] == (*s)[4], "a student's ID stored under another payer's name: " + facts.join(","));
            if (tab == 0) w.Check(copy.trimmed() == facts[4], "缴款人 showed " + copy + ", stored " + facts[4]);
            return;
        }
        // one student's facts, whom every box showed
        const QStringList own = changing ? StoredFacts(was) : QStringList();
        const QStringList* student = nullptr;
        static const QList<QStringList> known = kStudents + QList<QStringList>{kLedgerOnly};
        for (const QStringList& s : known) {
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
    bool amountTyped_ = false;    // an amount typed since 增加 or 修改 began
    bool itemTyped_ = false;      // an item chosen since then
    bool keyChanged_ = false;     // a key box typed into since the boxes last showed a voucher's payer
    bool namesakeKeyed_ = false;  // one of the namesake's own keys typed in this sequence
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
        qInfo("%s; writes: %s", qPrintable(walk.Summary()),
              qPrintable(Tally(walker.writes_)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(CashDeskWalkTest)
#include "sfyw_walk_test.moc"
