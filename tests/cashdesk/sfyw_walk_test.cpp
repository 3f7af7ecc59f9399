// Random walks through the cash desk (tabs 1 to 3): seeded sequences of the
// window's own actions over four students who differ in every fact (one
// without a card, one with an ID number ending in X). After every 保存 a
// voucher is either refused with a message and no row changes, or exactly
// the voucher added or changed is written, for one student whom every payer
// box and the payer's name on the form showed at the click (level 其它: the
// payer the boxes showed); a change keeps the amounts nobody typed; 删除
// removes the voucher shown; 记账 puts into each ledger row what its
// student's vouchers hold.
#include <QApplication>
#include <QClipboard>
#include <QSqlQuery>
#include <QTabBar>
#include <memory>

#include "cashdesk/Sfyw.h"
#include "support/TestSupport.h"
#include "support/Walk.h"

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

// A box typed into as the operator types, the focus left in it.
void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    Type(text);
}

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
    p.Exec(insert, {"大学专科", "1", y, "", b[1], "", "", b[4], QDate(kYear, 3, 2), "01", m("12.5"), 1, 1, "", m("0"), 0,
                    0, "", m("0"), "", m("0"), m("12.5")});
    // 王五's textbooks and 赵六's accommodation
    p.Exec(insert, {"大学专科", "2", y, c[0], c[1], c[2], c[3], c[4], QDate(kYear, 3, 3), "", m("0"), 0, 0, "", m("0"),
                    0, 0, "03", m("120"), "", m("0"), m("120")});
    p.Exec(insert, {"大学专科", "1", y, d[0], d[1], d[2], d[3], d[4], QDate(kYear, 3, 4), "", m("0"), 0, 0, "02",
                    m("900"), 1, 1, "", m("0"), "", m("0"), m("900")});
    // a company's tab-3 voucher, and a fund receipt of level 其它
    p.Exec(insert, {kOther, "1", y, "", QVariant(QMetaType(QMetaType::QString)), "", "", "某公司", QDate(kYear, 3, 5),
                    "11", m("100"), 2, 1, "", m("0"), 0, 0, "", m("0"), "", m("0"), m("100")});
    p.Exec(insert, {kOther, "2", y, "", "", "", "", "X单位", QDate(kYear, 3, 6), "", m("0"), 0, 0, "", m("0"), 0, 0, "",
                    m("0"), "12", m("20"), m("20")});
    // last year's voucher of 李四
    p.Exec(insert, {"大学专科", "1", QString::number(kYear - 1), b[0], b[1], b[2], b[3], b[4], QDate(kYear - 1, 9, 1),
                    "01", m("10"), 1, 1, "", m("0"), 0, 0, "", m("0"), "", m("0"), m("10")});
}

// Every voucher: educationname, fcode, schoolyear, the five payer facts, the
// four amounts and the posting mark, by key.
using Rows = QMap<qint64, QStringList>;
Rows Receipts(Program& p) {
    Rows rows;
    QSqlQuery q = p.t.conn().Exec(QString("select idno, educationname, fcode, schoolyear, %1, tuition, accommodation, "
                                          "bookfee, Mitraining, rmark from receipt")
                                      .arg(kStoredColumns));
    while (q.next()) {
        QStringList row;
        for (int i = 1; i <= 8; ++i) row << q.value(i).toString();
        for (int i = 9; i <= 12; ++i) row << db::Money::FromVariant(q.value(i)).ToFixed();
        row << q.value(13).toString();
        rows.insert(q.value(0).toLongLong(), row);
    }
    return rows;
}
// Positions in a row of Receipts.
enum { kLevel = 0, kFcode = 1, kYearColumn = 2, kFacts = 3, kAmounts = 8, kMark = 12 };

QStringList StoredFacts(const QStringList& row) { return row.mid(kFacts, 5); }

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
        amountTyped_ = false;
    }
    void End() { program_.reset(); }

    QList<Walk::Action> Actions() {
        return {
            {"查找", [this](Walk& w) { LookUp(w); }},
            {"查找", [this](Walk& w) { LookUp(w); }},
            {"查找", [this](Walk& w) { LookUp(w); }},
            {"改写", [this](Walk& w) { TypeOver(w); }},
            {"粘贴", [this](Walk& w) { Paste(w); }},
            {"清除", [](Walk&) { TryClick(sfyw, "ToolButton13", nullptr); }},
            {"查询", [](Walk&) { TryClick(sfyw, "ToolButton1", nullptr); }},
            {"向上", [](Walk&) { TryClick(sfyw, "ToolButton6", nullptr); }},
            {"向下", [](Walk&) { TryClick(sfyw, "ToolButton7", nullptr); }},
            {"向下", [](Walk&) { TryClick(sfyw, "ToolButton7", nullptr); }},
            {"增加", [this](Walk&) { Start(ui::EditMode::Adding, "ToolButton5"); }},
            {"增加", [this](Walk&) { Start(ui::EditMode::Adding, "ToolButton5"); }},
            {"增加", [this](Walk&) { Start(ui::EditMode::Adding, "ToolButton5"); }},
            {"增行", [this](Walk& w) { AddLine(w); }},
            {"增行", [this](Walk& w) { AddLine(w); }},
            {"金额", [this](Walk& w) { TypeAmount(w); }},
            {"修改", [this](Walk&) { Start(ui::EditMode::Modifying, "ToolButton4"); }},
            {"修改", [this](Walk&) { Start(ui::EditMode::Modifying, "ToolButton4"); }},
            {"修改", [this](Walk&) { Start(ui::EditMode::Modifying, "ToolButton4"); }},
            {"放弃", [](Walk&) { GiveUp(); }},
            {"删除", [this](Walk& w) { Delete(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"保存", [this](Walk& w) { Save(w); }},
            {"学历层次", [](Walk& w) { Level(w); }},
            {"缴费年份", [](Walk& w) { Year(w); }},
            {"换页", [](Walk& w) { Tab(w); }},
            {"记账", [this](Walk& w) { Post(w); }},
        };
    }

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
        static const char* ways[] = {"Tab", "Enter", "a click elsewhere"};
        const int way = w.Pick(3);
        w.Note(QString("%1 ← %2, left by %3").arg(box->objectName(), text, ways[way]));
        TypeInto(box, text);
        if (way == 0) Press(box, Qt::Key_Tab);
        else if (way == 1) Press(box, Qt::Key_Return);
        else QTest::mouseClick(sfyw->DateTimePicker5, Qt::LeftButton);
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
        const bool leave = w.Chance(2);
        w.Note(box->objectName() + " ← " + text + (leave ? ", left" : ""));
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        Press(box, Qt::Key_V, Qt::ControlModifier);
        if (leave) Press(box, Qt::Key_Tab);
    }

    void Start(ui::EditMode mode, const char* button) {
        if (sfyw->Bar->Mode() != ui::EditMode::Browse) return;
        if (TryClick(sfyw, button, nullptr) && sfyw->Bar->Mode() == mode) amountTyped_ = false;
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
            amountTyped_ = true;
            w.Note(amount);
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
        amountTyped_ = true;
        w.Note(line.item->currentText() + " " + amount);
    }

    // The first amount box of the form typed over, where it may be.
    void TypeAmount(Walk& w) {
        const int tab = sfyw->PageControl1->currentIndex();
        QLineEdit* box = tab == 0 ? sfyw->Edit10 : tab == 1 ? sfyw->Edit12 : sfyw->Edit20;
        if (box->isReadOnly() || box->isHidden()) return;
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

    // 删除: the voucher shown goes, nothing else.
    void Delete(Walk& w) {
        const qint64 shown = sfyw->ADOQuery2->Active() && !sfyw->ADOQuery2->IsEmpty()
                                 ? sfyw->ADOQuery2->Value("idno").toLongLong()
                                 : -1;
        const Rows before = Receipts(P());
        if (!TryClick(sfyw, "ToolButton2", nullptr)) return;
        const Rows after = Receipts(P());
        if (after.size() == before.size()) return;
        w.Check(after.size() == before.size() - 1 && !after.contains(shown),
                QString("删除 removed another voucher than the one shown (%1)").arg(shown));
        for (auto it = after.begin(); it != after.end(); ++it)
            w.Check(before.value(it.key()) == it.value(), "删除 changed another voucher");
    }

    // 记账: each student's ledger row holds the sums of his posted vouchers
    // of the year (it started at 0), item by item.
    void Post(Walk& w) {
        if (!TryClick(sfyw, "ToolButton8", nullptr)) return;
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
        const int tab = sfyw->PageControl1->currentIndex();
        QStringList shown;
        for (QLineEdit* box : PayerBoxes()) shown << box->text();
        const bool edit9 = tab == 0, edit29 = tab == 1 && !sfyw->Edit29->isReadOnly();
        const QString copy = tab == 0 ? sfyw->Edit9->text() : tab == 1 ? sfyw->Edit29->text() : sfyw->Edit18->text();
        const qint64 current = sfyw->ADOQuery2->Active() && !sfyw->ADOQuery2->IsEmpty()
                                   ? sfyw->ADOQuery2->Value("idno").toLongLong()
                                   : -1;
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
            ++refused_;
            w.Check(!texts.isEmpty(), "保存 wrote nothing and said nothing");
            return;
        }
        ++(mode == ui::EditMode::Modifying ? changed_ : added_);
        if (!w.Check(saved && !removed && written.size() == 1, "保存 wrote rows without 保存成功, or more than one"))
            return;
        const qint64 id = written[0];
        if (mode == ui::EditMode::Modifying)
            w.Check(before.contains(id) && id == current, "修改 wrote another voucher than the one changed");
        else
            w.Check(!before.contains(id), "增加 changed a stored voucher");
        const QStringList row = after[id];
        const QStringList facts = StoredFacts(row);
        if (mode == ui::EditMode::Modifying && !amountTyped_)
            w.Check(row.mid(kAmounts, 4) == before[id].mid(kAmounts, 4),
                    "修改 changed amounts nobody typed: " + before[id].mid(kAmounts, 4).join(",") + " → " +
                        row.mid(kAmounts, 4).join(","));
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
        const QStringList own = mode == ui::EditMode::Modifying ? StoredFacts(before[id]) : QStringList();
        const QStringList* student = nullptr;
        for (const QStringList& s : kStudents) {
            QStringList his;
            for (int f : kStoredFact) his << s[f];
            if (his == facts) student = &s;
        }
        const QString at = "stored " + facts.join(",") + ", shown " + shown.join(",") + " / " + copy;
        if (student) {
            for (int i = 0; i < 8; ++i)
                w.Check(Compared(shown[i], i == 1) == (*student)[kBoxFact[i]], "a box showed another payer: " + at);
        } else {
            if (!w.Check(facts == own, "a voucher of no one student: " + at)) return;
            const QList<int> boxOf = {0, 1, 2, -1, 3};  // the box of each stored fact
            for (int f = 0; f < 5; ++f)
                if (boxOf[f] >= 0)
                    w.Check(Compared(shown[boxOf[f]], f == 1) == facts[f], "a box showed another payer: " + at);
        }
        if (edit9 || edit29 || tab == 1)
            w.Check(copy.trimmed() == facts[4], "缴款人 showed another payer: " + at);
    }

public:
    // 保存 clicked that wrote nothing, added, changed
    int refused_ = 0, added_ = 0, changed_ = 0;

private:
    std::unique_ptr<Program> program_;
    bool amountTyped_ = false;  // an amount typed since 增加 or 修改 began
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
        qInfo("%d sequences walked: %d saves refused or unchanged, %d vouchers added, %d changed", walk.Sequences(),
              walker.refused_, walker.added_, walker.changed_);
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(CashDeskWalkTest)
#include "sfyw_walk_test.moc"
