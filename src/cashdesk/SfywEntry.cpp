// The cash desk's entry: "增加", "修改", "删除" and "保存" of vouchers.
#include <QDate>
#include <QHash>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>

#include "cashdesk/AmountInCapitals.h"
#include "cashdesk/Sfyw.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/PickList.h"
#include "schema/Catalogue.h"

namespace {

const QString kOtherLevel = QStringLiteral("其它");
const QString kTuition = QStringLiteral("学费");
const QString kAccommodation = QStringLiteral("住宿费");
const QString kTextbooks = QStringLiteral("教材费");
const QStringList kTabNames = {QStringLiteral("学费、住宿费"), QStringLiteral("教材费及其它"), QStringLiteral("其它收费")};

// A change of the voucher only while it is unposted and unexported.
const QString kUnposted =
    QStringLiteral(" and rmark = 0 and dcmark1 = 0 and dcmark2 = 0 and dcmark3 = 0");

// Every column of the voucher as it is stored now; empty when it is gone.
QVariantList StoredVoucher(db::Connection& c, const QVariant& key) {
    QSqlQuery q = c.Exec(QStringLiteral("select * from receipt where idno = ?"), {key});
    QVariantList values;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) values << q.value(i);
    return values;
}

// The refusal of a line that would be stored without its item: its amount
// would count in the voucher's total and in no item.
db::DbError NoItem(int line) { return db::DbError(QStringLiteral("第%1行的项目不能为空。").arg(line)); }

// A line's item is stored with its code and posted by it: only as its list
// offers it.
void RefuseUnlistedItem(const QComboBox* item, int line) {
    if (const QString refusal = ui::RefuseUnlisted(item, QStringLiteral("项目"), line); !refusal.isEmpty())
        throw db::DbError(refusal);
}

}  // namespace

struct Tsfyw::Values {
    QList<QPair<QString, QVariant>> columns;
    db::Money sums;  // the voucher's total
    // texts are never NULL: an empty box is an empty text
    void Set(const QString& column, const QVariant& value) {
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        columns.append({column, nullText ? QVariant(QStringLiteral("")) : value});
    }
    void Line(const QString& amount, db::Money money, const QString& count, int quantity, const QString& code,
              const QString& itemCode, const QString& row, int line) {
        Set(amount, money.ToBind());
        Set(count, quantity);
        Set(code, itemCode);
        Set(row, line);
    }
    // The text stored into a column ("" when none is).
    QString Text(const QString& column) const {
        for (const auto& [name, value] : columns)
            if (name == column) return value.toString();
        return QString();
    }
    void Sums(db::Money total) {
        sums = total;
        Set("sums", total.ToBind());
    }
    // The refusal of the first text longer than its column, naming its box
    // ("缴款人太长，不能超过60个字。"); "" when every text fits.
    QString TooLong() const {
        const schema::Table& receipt = schema::Catalogue(QStringLiteral("receipt"));
        for (const auto& [column, value] : columns)
            if (value.typeId() == QMetaType::QString)
                if (QString refusal = receipt.TooLong(column, value.toString()); !refusal.isEmpty()) return refusal;
        return QString();
    }
};

// --- "增加"

void Tsfyw::ToolButton5Click() {
    Run([&] {
        if (Bar->Mode() == ui::EditMode::Adding) return GiveUpAdding();
        const int tab = PageControl1->currentIndex();
        // a new voucher is of its tab's kind: on tab 3 of level 其它, on tabs 1
        // and 2 of the level the operator chose, not of one a voucher shown
        // put into the box; the box takes it as when the operator chooses it
        if (const QString own = tab == 2 ? kOtherLevel : chosenLevel_;
            ui::Trimmed(ComboBox2->currentText()) != ui::Trimmed(own)) {
            {
                const QSignalBlocker block(ComboBox2);
                ComboBox2->setEditText(own);
            }
            ComboBox2Change();
        }
        const QString level = ui::Trimmed(ComboBox2->currentText());
        if (ComboBox2->currentText().isEmpty()) return Error(QStringLiteral("必须选择学历层次。"));
        const bool payerNeeded = tab == 0 || (tab == 1 && level != kOtherLevel);
        if (payerNeeded && Edit2->text().isEmpty() && Edit1->text().isEmpty() && Edit3->text().isEmpty())
            return Error(QStringLiteral("没有输入交款人信息，不能增加。"));
        StartAdding();
    });
}

void Tsfyw::StartAdding() {
    Bar->ToggleAdding();
    const QString level = ui::Trimmed(ComboBox2->currentText());
    switch (PageControl1->currentIndex()) {
    case 0:
        ClearStudentFormEntries();
        HideStudentFormEntries();
        for (QWidget* w : QList<QWidget*>{Label56, Edit16, Edit9}) w->show();
        Payer.CopyBoxes();
        DateTimePicker1->show();
        DateTimePicker1->setEnabled(true);
        Edit17->setReadOnly(false);
        SlipLineCount = 0;
        break;
    case 1:
        Edit29->show();
        Edit12->show();
        Edit12->setReadOnly(false);
        Label11->clear();
        ComboBox10->show();
        ComboBox10->setEnabled(true);
        DateTimePicker2->setEnabled(true);
        DateTimePicker2->setDate(QDate::currentDate());
        if (level == kOtherLevel) {
            Edit29->clear();  // a payer typed: no student's
            Edit12->clear();
            {
                const QSignalBlocker block(ComboBox10);
                ComboBox10->setEditText(QString());
            }
            Edit29->setReadOnly(false);
            Edit29->setFocus();
        } else {
            Edit29->setReadOnly(true);
            Payer.CopyBoxes();
            ComboBox10->setFocus();
        }
        break;
    default:
        DateTimePicker3->show();
        DateTimePicker3->setEnabled(true);
        DateTimePicker3->setDate(QDate::currentDate());
        for (QLineEdit* box : {Edit18, Edit25, Edit26}) {
            box->show();
            box->setReadOnly(false);
        }
        ResetOtherPaymentForm();
        ComboBox6->show();
        ComboBox7->show();
        OtherLineCount = 0;
        break;
    }
}

// The form hidden: no voucher is shown until one is chosen again.
void Tsfyw::GiveUpAdding() {
    Bar->ToggleAdding();
    voucherShown_ = false;
    if (PageControl1->currentIndex() != 2) {
        for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit17}) box->clear();
        if (OtherLevel()) Edit29->clear();  // a payer typed: no student's
        Label56->clear();
        Label11->clear();
        for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit17, Edit29}) box->setReadOnly(true);
        for (QWidget* w : QList<QWidget*>{ComboBox10, DateTimePicker1, DateTimePicker2}) w->setEnabled(false);
        HideStudentFormEntries();
        Edit1->setFocus();
        return;
    }
    DateTimePicker3->hide();
    DateTimePicker3->setEnabled(false);
    DateTimePicker3->setDate(QDate::currentDate());
    for (QWidget* w : QList<QWidget*>{Edit18, Edit25, Edit26, ComboBox6, ComboBox7, Label28, Label29, Label94}) w->hide();
}

// --- "修改"

int Tsfyw::VoucherTab() const {
    if (ADOQuery2->AsString("fcode") == QLatin1String("2")) return 1;
    return ADOQuery2->Value("idnum").isNull() ? 2 : 0;
}

QString Tsfyw::RefuseChange(const QString& what) {
    const bool any = ADOQuery2->HasCurrentRow();
    const QVariant shown = any ? ADOQuery2->Value("idno") : QVariant();
    if (ADOQuery2->Active()) ADOQuery2->Requery();
    if (!ADOQuery2->Active() || ADOQuery2->IsEmpty())
        return QStringLiteral("没有未记账收费信息，不能%1。").arg(what);
    // a voucher the browse set no longer holds (saved with nothing the query
    // asks for, deleted meanwhile): never another row in its place
    if (!ADOQuery2->HasCurrentRow() || (any && ADOQuery2->Value("idno") != shown)) {
        voucherShown_ = false;
        return QStringLiteral("该单据已不在查询结果中，不能%1，请重新查询。").arg(what);
    }
    for (const char* mark : {"rmark", "dcmark1", "dcmark2", "dcmark3"})
        if (ADOQuery2->AsInteger(mark) != 0) return QStringLiteral("已经记账，不能%1。").arg(what);
    // a voucher is changed and deleted on the form it was written on, which
    // shows its payer and lines as they are
    if (const int tab = VoucherTab(); tab != PageControl1->currentIndex())
        return QStringLiteral("该单据是在“%1”页填写的，请在该页%2。").arg(kTabNames[tab], what);
    return QString();
}

void Tsfyw::ToolButton4Click() {
    Run([&] {
        if (Bar->Mode() == ui::EditMode::Modifying) return GiveUpModifying();
        if (const QString refusal = RefuseChange(QStringLiteral("修改")); !refusal.isEmpty()) return Error(refusal);
        if (!voucherShown_) return Error(QStringLiteral("没有显示要修改的单据，请先查询或选择单据。"));
        StartModifying();
    });
}

// The voucher shown again as it is stored, whole, its payer held with the
// facts it holds.
void Tsfyw::StartModifying() {
    Bar->ToggleModifying();
    if (PageControl1->currentIndex() == 2) ShowOtherVoucher();
    else ShowStudentVoucher();
    // the voucher keeps its student, his numbers and card, unless the
    // operator looks a student up while changing it
    using common::PayerFact;
    const std::pair<PayerFact, const char*> columns[] = {{PayerFact::ExamineeNo, "stutestno"},
                                                         {PayerFact::IdNumber, "idnum"},
                                                         {PayerFact::StudentNo, "stuno"},
                                                         {PayerFact::BankCard, "bankno"},
                                                         {PayerFact::Name, "stuname"}};
    QHash<PayerFact, QString> stored;
    for (const auto& [fact, column] : columns) stored.insert(fact, ADOQuery2->AsString(column));
    if (PageControl1->currentIndex() != 2) Payer.Hold(stored);
    changedPayer_ = Payer.HeldFacts();
    switch (PageControl1->currentIndex()) {
    case 0:
        DateTimePicker1->setEnabled(true);
        for (QLineEdit* box : {Edit10, Edit11, Edit13, Edit14, Edit17}) box->setReadOnly(false);
        ComboBox8->setEnabled(true);
        ComboBox9->setEnabled(true);
        SlipLineCount = CountShownSlipLines();
        break;
    case 1:
        Edit29->setReadOnly(!OtherLevel());  // a student's name is his
        Edit12->setReadOnly(false);
        ComboBox10->setEnabled(true);
        break;
    default:
        // its lines take the items of 其它, as when it was added
        FillOtherItemLists();
        OtherLineCount = UnlockOtherVoucherLines();
        break;
    }
}

// The stored voucher shown again, what was typed dropped.
void Tsfyw::GiveUpModifying() {
    Bar->ToggleModifying();
    if (PageControl1->currentIndex() == 2) ShowOtherVoucher();
    else ShowStudentVoucher();
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    switch (PageControl1->currentIndex()) {
    case 0:
        for (QLineEdit* box : {Edit10, Edit11, Edit13, Edit14, Edit17}) box->setReadOnly(true);
        ComboBox8->setEnabled(false);
        ComboBox9->setEnabled(false);
        break;
    case 1:
        Edit29->setReadOnly(true);
        Edit12->setReadOnly(true);
        break;
    default: LockOtherVoucherLines(); break;
    }
}

int Tsfyw::CountShownSlipLines() const { return int(!Edit10->isHidden()) + int(!Edit11->isHidden()); }

// Every shown line of tab 3 editable; their number.
int Tsfyw::UnlockOtherVoucherLines() {
    int shown = 0;
    for (const VoucherLine& line : OtherLines()) {
        if (!line.Shown()) continue;
        line.SetEditable(true);
        line.code->show();
        ++shown;
    }
    for (QLineEdit* box : {Edit18, Edit25, Edit26}) box->setReadOnly(false);
    return shown;
}

void Tsfyw::LockOtherVoucherLines() {
    for (const VoucherLine& line : OtherLines())
        if (line.Shown()) line.SetEditable(false);
    for (QLineEdit* box : {Edit18, Edit25, Edit26}) box->setReadOnly(true);
}

void Tsfyw::ClearStudentFormEntries() {
    for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit16, Edit17}) box->clear();
    {
        const QSignalBlocker block(ComboBox10);
        ComboBox10->setEditText(QString());
    }
    Label56->clear();
    Label11->clear();
}

void Tsfyw::FillOtherItemLists() {
    const QStringList items = LevelItems(kOtherLevel);
    for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5}) {
        const QSignalBlocker block(list);
        const QString text = list->currentText();
        list->clear();
        list->addItems(items);
        list->setEditText(text);
    }
}

void Tsfyw::ResetOtherPaymentForm() {
    FillOtherItemLists();
    for (QLineEdit* box : {Edit18, Edit19, Edit25, Edit26}) box->clear();
    Label35->clear();
    for (const VoucherLine& line : OtherLines()) line.SetShown(false);
}

// --- "删除"

// Tabs 1 and 2: the payer boxes and 缴款人 show the voucher's payer as
// showing it puts him there (at level 其它 tab 2's 缴款人 the payer typed);
// tab 3: its 缴款人.
QString Tsfyw::RefuseDeletingUnshown() {
    const QString name = ADOQuery2->AsString("stuname");
    const auto typedPayer = [&](QLineEdit* box) {
        return ui::Trimmed(box->text()) == ui::Trimmed(name)
                   ? QString()
                   : Payer.DeleteRefusal(QStringLiteral("缴款人"), box->text());
    };
    if (PageControl1->currentIndex() == 2) return typedPayer(Edit18);
    using common::PayerFact;
    if (QString refusal = Payer.RefuseDifferingForDelete(
            {{PayerFact::IdNumber, ADOQuery2->AsString("idnum")}, {PayerFact::Name, name}});
        !refusal.isEmpty())
        return refusal;
    return PageControl1->currentIndex() == 1 && OtherLevel() ? typedPayer(Edit29) : QString();
}

void Tsfyw::ToolButton2Click() {
    Run([&] {
        if (const QString refusal = RefuseChange(QStringLiteral("删除")); !refusal.isEmpty()) return Error(refusal);
        if (!voucherShown_) return Error(QStringLiteral("没有显示要删除的单据，请先查询或选择单据。"));
        // the voucher every payer box shows, and the question names it
        if (const QString refusal = RefuseDeletingUnshown(); !refusal.isEmpty()) return Error(refusal);
        const QVariant key = ADOQuery2->Value("idno");
        const QVariantList shown = StoredVoucher(*WindowConnection(), key);
        db::Money amount;
        for (const char* column : {"tuition", "accommodation", "bookfee", "Mitraining"})
            amount += ADOQuery2->AsMoney(column);
        const QString id = ui::Trimmed(ADOQuery2->AsString("idnum"));
        const QString payer = ui::Trimmed(ADOQuery2->AsString("stuname")) +
                              (id.isEmpty() ? QString() : QStringLiteral("（%1）").arg(id));
        if (Ask(common::DeleteQuestion(
                QStringLiteral("您是否要删除该条记录？"),
                {{QStringLiteral("票据号"), ADOQuery2->AsString("nontaxbillid")},
                 {QStringLiteral("日期"), ADOQuery2->Value("duedate").toDate().toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("缴款人"), payer},
                 {QStringLiteral("金额"), amount.ToFixed()}}))) {
            QString refused;
            const bool deleted = Write(
                [&] {
                    db::Connection& c = *WindowConnection();
                    // the update locks the voucher against a posting until the delete commits
                    if (c.ExecAffected("update receipt set rmark = 0 where idno = ?" + kUnposted, {key}) != 1)
                        refused = StoredVoucher(c, key).isEmpty() ? QStringLiteral("该记录已被其他用户删除。")
                                                                  : QStringLiteral("已经记账，不能删除。");
                    else if (StoredVoucher(c, key) != shown)
                        refused = QStringLiteral("该记录已被其他用户修改，没有删除。");
                    if (!refused.isEmpty()) throw db::DbError(refused);
                    c.Exec(QStringLiteral("delete from receipt where idno = ?"), {key});
                },
                {.message = QStringLiteral("不能执行删除操作，请保存或放弃后重试。"), .refusal = [&] { return refused; }});
            // the operator's own 删除 shows the voucher that took its place;
            // one deleted elsewhere meanwhile leaves none shown
            if (deleted) ADOQuery2->RequeryAfterDelete();
            else ADOQuery2->Requery();
        }
        if (PageControl1->currentIndex() == 2) ShowOtherVoucher();
        else ShowStudentVoucher();
    });
}

// --- "保存"

Tsfyw::Values Tsfyw::Read(const QString& level) {
    Values v;
    const int tab = PageControl1->currentIndex();
    v.Set("educationname", level);
    v.Set("fcode", tab == 1 ? "2" : "1");
    // a voucher changed keeps its fee year: the year box, which no change
    // may move, names the vouchers browsed, not the one shown
    v.Set("schoolyear", Bar->Mode() == ui::EditMode::Modifying ? ADOQuery2->AsString("schoolyear")
                                                               : ComboBox1->currentText());
    // a student's voucher takes the facts of the student the window writes
    // for (the one looked up or shown, or under 修改 the voucher's own), which
    // every payer box shows (ToolButton3Click); a voucher of level 其它 the
    // boxes as they are, and no card
    const bool student = tab != 2 && level != kOtherLevel;
    const auto payer = [&](common::PayerFact fact, QLineEdit* box) {
        return student ? Payer.Held(fact) : ui::Trimmed(box->text());
    };
    if (tab != 2) {
        v.Set("idnum", payer(common::PayerFact::IdNumber, Edit2).toUpper());
        v.Set("stutestno", payer(common::PayerFact::ExamineeNo, Edit1));
        v.Set("stuno", payer(common::PayerFact::StudentNo, Edit3));
        v.Set("bankno", student ? Payer.Held(common::PayerFact::BankCard) : QString());
    }
    v.Set("rmark", 0);
    v.Set("emark", 0);
    for (const char* mark : {"dcmark1", "dcmark2", "dcmark3"}) v.Set(mark, 0);

    if (tab == 0) {
        // each line's money goes to its item: tuition or accommodation, once
        v.Set("mocode", "2");
        v.Set("stuname", payer(common::PayerFact::Name, Edit4));
        v.Set("duedate", DateTimePicker1->date());
        if (!Edit17->text().isEmpty()) v.Set("nontaxbillid", ui::Trimmed(Edit17->text()));
        db::Money amounts[2];
        bool taken[2] = {false, false};
        const QList<VoucherLine> lines = SlipLines();
        for (int i = 0; i < lines.size(); ++i) {
            const VoucherLine& line = lines[i];
            if (line.item->isHidden()) continue;
            const QString item = ui::Trimmed(line.item->currentText());
            RefuseUnlistedItem(line.item, i + 1);
            const db::Money money = line.amount->text().isEmpty() ? db::Money() : db::Money::FromText(line.amount->text());
            const int quantity = Quantity(line.quantity->text());
            const int which = item == kTuition ? 0 : item == kAccommodation ? 1 : -1;
            if (which < 0) {
                if (item.isEmpty() && money.IsZero()) continue;
                if (item.isEmpty()) throw NoItem(i + 1);
                throw db::DbError(QStringLiteral("第%1行的项目“%2”不是学费或住宿费，不能保存。").arg(i + 1).arg(item));
            }
            if (taken[which])
                throw db::DbError(QStringLiteral("第%1行与第1行都是“%2”，不能保存。").arg(i + 1).arg(item));
            taken[which] = true;
            amounts[which] = money;
            v.Line(which == 0 ? "tuition" : "accommodation", money, which == 0 ? "nums1" : "nums2", quantity,
                   which == 0 ? "tcode" : "acode", line.code->text(), which == 0 ? "row1" : "row2", i + 1);
        }
        for (int which = 0; which < 2; ++which)
            if (!taken[which])
                v.Line(which == 0 ? "tuition" : "accommodation", {}, which == 0 ? "nums1" : "nums2", 0,
                       which == 0 ? "tcode" : "acode", QString(), which == 0 ? "row1" : "row2", 0);
        v.Sums(amounts[0] + amounts[1]);
        return v;
    }
    if (tab == 1) {
        v.Set("mocode", "2");
        v.Set("stuname", level == kOtherLevel ? ui::Trimmed(Edit29->text()) : payer(common::PayerFact::Name, Edit4));
        v.Set("duedate", DateTimePicker2->date());
        const db::Money amount = Edit12->text().isEmpty() ? db::Money() : db::Money::FromText(Edit12->text());
        const QString item = ui::Trimmed(ComboBox10->currentText());
        if (!amount.IsZero() && item.isEmpty()) throw NoItem(1);
        RefuseUnlistedItem(ComboBox10, 1);
        const QString code = Edit12->text().isEmpty() ? QString() : FundItemCode;
        const bool textbooks = level != kOtherLevel && item == kTextbooks;
        // the item not chosen is emptied, so that a changed item is not counted twice
        v.Set(textbooks ? "bookfee" : "Mitraining", amount.ToBind());
        v.Set(textbooks ? "bcode" : "mcode", code);
        v.Set(textbooks ? "Mitraining" : "bookfee", db::Money().ToBind());
        v.Set(textbooks ? "mcode" : "bcode", QString());
        v.Sums(amount);
        return v;
    }
    const bool transfer = !Edit25->text().isEmpty() && !Edit26->text().isEmpty();
    v.Set("mocode", transfer ? "1" : "2");
    if (transfer) {
        v.Set("bankno", Edit25->text());
        v.Set("bank", Edit26->text());
    }
    v.Set("stuname", ui::Trimmed(Edit18->text()));
    v.Set("duedate", DateTimePicker3->date());
    const char* amounts[3] = {"tuition", "accommodation", "bookfee"};
    const char* counts[3] = {"nums1", "nums2", "nums3"};
    const char* codes[3] = {"tcode", "acode", "bcode"};
    const char* rows[3] = {"row1", "row2", "row3"};
    db::Money sum;
    const QList<VoucherLine> lines = OtherLines();
    for (int i = 0; i < 3; ++i) {
        if (lines[i].item->isHidden()) {
            v.Line(amounts[i], {}, counts[i], 0, codes[i], QString(), rows[i], 0);
            continue;
        }
        if (ui::Trimmed(lines[i].item->currentText()).isEmpty()) throw NoItem(i + 1);
        RefuseUnlistedItem(lines[i].item, i + 1);
        const db::Money money = db::Money::FromText(lines[i].amount->text());
        if (lines[i].quantity->text().trimmed().isEmpty())
            throw db::DbError(QStringLiteral("第%1行的数量不能为空。").arg(i + 1));
        v.Line(amounts[i], money, counts[i], Quantity(lines[i].quantity->text()), codes[i], lines[i].code->text(),
               rows[i], i + 1);
        sum += money;
    }
    v.Sums(sum);
    return v;
}

// 记账 adds a voucher of a student's level to the ledger row of its ID
// number and copies one of level 其它 into qtreceipt under its payer's name:
// tab 3 takes payers of level 其它 alone (its vouchers carry no ID number);
// tabs 1 and 2 a student, with his ID number, or at level 其它 a payer whose
// name is typed, with no ID number of a student of another name.
QString Tsfyw::RefuseOtherKind(const Values& v) {
    const QString level = v.Text("educationname"), id = v.Text("idnum"), name = v.Text("stuname");
    if (PageControl1->currentIndex() == 2)
        return level == kOtherLevel
                   ? QString()
                   : QStringLiteral("“%1”页只收学历层次为“其它”的缴款人的款项，学历层次“%2”的单据没有保存。")
                         .arg(kTabNames[2], level);
    if (level != kOtherLevel)
        return id.isEmpty() ? QStringLiteral("该学生没有身份证号，单据无法记账，没有保存。") : QString();
    if (name.isEmpty()) return QStringLiteral("缴款人不能为空，保存失败。");
    if (id.isEmpty()) return QString();
    QSqlQuery q = WindowConnection()->Exec(
        QStringLiteral("select stuname from student where idnum = ? union select stuname from costdata where idnum = ?"),
        {id, id});
    QStringList students;  // the names of that ID number
    while (q.next()) {
        const QString his = ui::Trimmed(q.value(0).toString());
        if (his == name) return QString();
        students << his;
    }
    return students.isEmpty()
               ? QString()
               : QStringLiteral("身份证号“%1”是学生“%2”的身份证号，不能记在缴款人“%3”名下，没有保存。")
                     .arg(id, students.first(), name);
}

void Tsfyw::Store(const Values& v) {
    if (Bar->Mode() == ui::EditMode::Adding) ADOQuery2->Append();
    else ADOQuery2->Edit();
    for (const auto& [column, value] : v.columns) ADOQuery2->SetValue(column, value);
    ADOQuery2->Post();
}

void Tsfyw::ToolButton3Click() {
    Run([&] {
        const QString level = ui::Trimmed(ComboBox2->currentText());
        const int tab = PageControl1->currentIndex();
        if (tab == 0 && ui::Trimmed(Edit2->text()).isEmpty() && ui::Trimmed(Edit4->text()).isEmpty())
            return Error(QStringLiteral("身份证号或姓名不能为空，保存失败。"));
        if (tab == 1 && (ui::Trimmed(Edit29->text()).isEmpty() ||
                         (level != kOtherLevel && ui::Trimmed(Edit4->text()).isEmpty())))
            return Error(QStringLiteral("姓名不能为空，保存失败。"));
        if (tab == 2 && ui::Trimmed(Edit18->text()).isEmpty())
            return Error(QStringLiteral("缴款人不能为空，保存失败。"));
        if (ComboBox1->currentText().isEmpty()) return Error(QStringLiteral("请选择收费年份。"));
        // the level is stored and counted by the reports: as its list offers
        // it (其它, which tab 3 sets, too)
        if (level != kOtherLevel)
            if (const QString refusal = ui::RefuseUnlisted(ComboBox2, QStringLiteral("学历层次")); !refusal.isEmpty())
                return Error(refusal);
        // a student's voucher is written for the student held: every box and
        // name on the form shows him, or the save is refused
        if (tab != 2 && level != kOtherLevel)
            if (const QString refusal = Payer.RefuseDiffering(); !refusal.isEmpty()) return Error(refusal);
        const Values v = Read(level);  // a refusal leaves the voucher as typed, still under way
        if (const QString tooLong = v.TooLong(); !tooLong.isEmpty()) return Error(tooLong);
        if (const QString refusal = RefuseOtherKind(v); !refusal.isEmpty()) return Error(refusal);
        // the form writes its total in words too
        if (const QString beyond = RefuseBeyondCapitals(QStringLiteral("金额"), v.sums); !beyond.isEmpty())
            return Error(beyond);
        QString refused;
        const bool saved = Write(
            [&] {
                // a modified voucher stays unposted and unexported until this
                // transaction ends: the update locks it against a posting
                if (Bar->Mode() == ui::EditMode::Modifying &&
                    WindowConnection()->ExecAffected("update receipt set rmark = 0 where idno = ?" + kUnposted,
                                                     {ADOQuery2->Value("idno")}) != 1) {
                    refused = QStringLiteral("已经记账，不能修改。");
                    throw db::DbError(refused);
                }
                Store(v);
            },
                                 {.message = QStringLiteral("保存失败。"), .refusal = [&] { return refused; }});
        AfterSave(saved);
    });
}

void Tsfyw::AfterSave(bool saved) {
    const bool modifying = Bar->Mode() == ui::EditMode::Modifying;
    Bar->Browse();
    // the voucher saved is the one shown; a change that failed shows the
    // voucher as stored again, a new one that failed none
    voucherShown_ = saved;
    if (!saved && modifying) {
        if (PageControl1->currentIndex() == 2) {
            ShowOtherVoucher();
            LockOtherForm();
        } else {
            ShowStudentVoucher();
        }
    }
    const int tab = PageControl1->currentIndex();
    if (saved) {
        if (tab == 0) {
            if (Ask(QStringLiteral("保存成功。您是否继续收交教材费？"))) {
                const QString level = ui::Trimmed(ADOQuery2->AsString("educationname"));
                ShowLevel(level);
                chosenLevel_ = level;  // the next voucher's
                {
                    const QSignalBlocker block(ComboBox1);
                    ComboBox1->setCurrentText(ADOQuery2->AsString("schoolyear"));
                }
                // the payer stays for the textbooks, a new voucher: the
                // voucher's student as the register has him, as when a
                // voucher is shown
                using common::PayerFact;
                Payer.Hold({{PayerFact::IdNumber, ADOQuery2->AsString("idnum")},
                            {PayerFact::Name, ADOQuery2->AsString("stuname")}});
                DateTimePicker1->setDate(ADOQuery2->Value("duedate").toDate());
            } else {
                Payer.Clear();
            }
        } else if (tab == 1) {
            Payer.Clear();
            Info(QStringLiteral("保存成功。"));
        } else {
            Info(QStringLiteral("保存成功。"));
        }
    }
    if (tab != 2)
        for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit29}) box->setReadOnly(true);
}
