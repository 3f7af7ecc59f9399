// The cash desk's payer lookup and the browsing of saved vouchers.
#include <QDate>
#include <QSignalBlocker>

#include "cashdesk/AmountInCapitals.h"
#include "cashdesk/Sfyw.h"
#include "platform/db/DayRange.h"
#include "platform/ui/PickList.h"

namespace {

// The same level text as in Sfyw.cpp, compared after trimming.
const QString kOtherLevel = QStringLiteral("其它");

// The current row's value, "" on an empty or closed data set.
QString Text(const db::DataSet* ds, const QString& field) {
    // On a set with no current row these helpers give "", zero or a null date, so the show
    // routines can run on an empty or closed set.
    return ds->HasCurrentRow() ? ds->AsString(field) : QString();
}
db::Money Amount(const db::DataSet* ds, const QString& field) {
    return ds->HasCurrentRow() ? ds->AsMoney(field) : db::Money();
}
int Whole(const db::DataSet* ds, const QString& field) {
    return ds->HasCurrentRow() ? ds->AsInteger(field) : 0;
}
QDate Date(const db::DataSet* ds) {
    return ds->HasCurrentRow() ? ds->Value("duedate").toDate() : QDate();
}

}  // namespace

// --- the payer lookup

void Tsfyw::Edit1Exit() { Lookup(Edit1); }
void Tsfyw::Edit2Exit() { Lookup(Edit2); }
void Tsfyw::Edit3Exit() { Lookup(Edit3); }
void Tsfyw::Edit4Exit() { Lookup(Edit4); }

// Level "其它" is no student: nothing is looked up. A key that several
// students share takes none of them: the boxes stay as they were.
void Tsfyw::Lookup(QLineEdit* key) {
    Run([&] {
        // At 其它 nothing is looked up, yet the focused lines are still reset.
        if (ui::Trimmed(ComboBox2->currentText()) != kOtherLevel) {
            // Only a key that was typed is looked up. A failed Find shows SharedKey's text when
            // several students share the key, and otherwise the not-found message.
            if (!Payer.KeyText(key).isEmpty() && !Payer.Find(key))
                return Error(Payer.SharedKey().isEmpty() ? QStringLiteral("您查询的同学没有找到，请输入正确的查询条件。")
                                                         : Payer.SharedKey());
            // The payer is shown only after a successful lookup of a typed key.
            if (Payer.Found() && !Payer.KeyText(key).isEmpty()) ShowFoundPayer();
        }
        FocusedSlipLine = 0;
        FocusedOtherLine = 0;
    });
}

void Tsfyw::ShowFoundPayer() { Payer.Show(); }

// The boxes and the payer's name on the forms emptied, the student held
// forgotten.
void Tsfyw::ToolButton13Click() { Payer.Clear(); }

// --- "查询"

void Tsfyw::ToolButton1Click() { Run([&] { Query(); }); }

// The vouchers of the keys typed (trimmed, an ID number in capitals as
// stored); the first found is shown and its payer held.
void Tsfyw::Query() {
    db::Statement payer;
    const QList<QPair<QLineEdit*, QString>> keys = {
        {Edit3, "stuno"}, {Edit2, "idnum"}, {Edit1, "stutestno"}, {Edit4, "stuname"}};
    // Each typed key adds one AND condition. Typing Edit3 and Edit4 gives " and stuno = ? and
    // stuname = ?".
    for (const auto& [box, column] : keys)
        if (const QString key = Payer.KeyText(box); !key.isEmpty())
            payer += db::Statement{" and " + column + " = ?", {key}};
    // The due-date range comes from the two search dates.
    const db::Statement dates = " and " + db::DayRange("duedate", DateTimePicker4->date(), DateTimePicker5->date());
    // The check is made on the untrimmed text, while the queries below use the trimmed level.
    if (ComboBox2->currentText().isEmpty()) {
        Error(QStringLiteral("必须选择学历层次。"));
        return;
    }
    const QString level = ui::Trimmed(ComboBox2->currentText());
    // the codes of the level's fee items: no item, no voucher
    const db::Statement items{"(select pcode from projectname where educationname = ?)", {level}};
    const QString order = QStringLiteral(" order by duedate, idno");
    const QString notFound = QStringLiteral("没有找到相关的交费信息。");

    switch (PageControl1->currentIndex()) {
    case 0: {
        // Tab 1 takes fcode '1' vouchers of any level but 其它 whose tuition or accommodation code
        // is one of the chosen level's items and that carry a positive amount.
        ADOQuery2->Open(db::Statement{"select * from receipt where educationname <> ? and fcode = '1'", {kOtherLevel}} +
                        db::Statement{" and (tcode in "} + items + db::Statement{" or acode in "} + items +
                        db::Statement{") and (tuition > 0 or accommodation > 0)"} + dates + payer +
                        db::Statement{order});
        // With no match the slip form is cleared, and the browse set stays open but empty.
        if (ADOQuery2->IsEmpty()) {
            Error(notFound);
            ClearSlipForm();
            voucherShown_ = false;
            return;
        }
        ShowStudentVoucher();
        return;
    }
    case 1: {
        // At 其它 only book fees count. At student levels a Mitraining amount also qualifies.
        const QString amounts =
            level == kOtherLevel ? QStringLiteral(" and bookfee > 0") : QStringLiteral(" and (bookfee > 0 or Mitraining > 0)");
        ADOQuery2->Open(db::Statement{"select * from receipt where educationname = ? and fcode = '2'" + amounts, {level}} +
                        dates + payer + db::Statement{order});
        // An empty tab 2 result leaves the form as it was.
        if (ADOQuery2->IsEmpty()) {
            Error(notFound);
            return;
        }
        ShowStudentVoucher();
        return;
    }
    default: {
        // The payer keys are not applied on tab 3, because level 其它 holds no student. Any of the
        // three codes may match the level's items.
        ADOQuery2->Open(db::Statement{"select * from receipt where educationname = ? and fcode = '1'", {kOtherLevel}} +
                        db::Statement{" and (tcode in "} + items + db::Statement{" or acode in "} + items +
                        db::Statement{" or bcode in "} + items +
                        db::Statement{") and (tuition > 0 or accommodation > 0 or bookfee > 0)"} + dates +
                        db::Statement{order});
        if (ADOQuery2->IsEmpty()) {
            // The total boxes Edit19 and Label35 stay visible on an empty result.
            for (QWidget* w : QList<QWidget*>{Edit18, Edit20, Edit21, Edit22, Edit23, Edit25, Edit26, Edit27, Edit28,
                                              ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, Label28, Label29,
                                              Label94})
                w->hide();
            Error(notFound);
            return;
        }
        ShowOtherVoucher();
        LockOtherForm();
        return;
    }
    }
}

// Tab 3's voucher read-only.
void Tsfyw::LockOtherForm() {
    // The boxes become read-only and the lists disabled, so only the edit commands can open them
    // again.
    for (QLineEdit* box : {Edit18, Edit20, Edit21, Edit22, Edit23, Edit25, Edit26, Edit27, Edit28}) box->setReadOnly(true);
    for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7}) list->setEnabled(false);
}

// --- stepping through the browse set

void Tsfyw::ToolButton6Click() { Step(false); }
void Tsfyw::ToolButton7Click() { Step(true); }

void Tsfyw::Step(bool forward) {
    Run([&] {
        // On a closed set the cursor does not move, and the current state is shown again.
        if (ADOQuery2->Active()) forward ? ADOQuery2->Next() : ADOQuery2->Prior();
        if (PageControl1->currentIndex() == 2) {
            ShowOtherVoucher();
            LockOtherForm();
            return;
        }
        ShowStudentVoucher();
        // On tabs 1 and 2 every entry box is locked after a step.
        for (QLineEdit* box : {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit16, Edit17, Edit29}) box->setReadOnly(true);
        for (QComboBox* list : {ComboBox8, ComboBox9, ComboBox10}) list->setEnabled(false);
    });
}

// --- showing a voucher

QString Tsfyw::PayerHintText(const QString& idnum) {
    // The student's first row by xid. With no row the parts are empty, giving "身份证号:X 级次:年 专业:
    // 班级:".
    ADOQuery7->Open("select admissiondate, professionname, classname from student where idnum = ? order by xid", {idnum});
    return QStringLiteral("身份证号:") + idnum + QStringLiteral(" 级次:") + ui::Trimmed(Text(ADOQuery7, "admissiondate")) +
           QStringLiteral("年 专业:") + ui::Trimmed(Text(ADOQuery7, "professionname")) + QStringLiteral(" 班级:") +
           ui::Trimmed(Text(ADOQuery7, "classname"));
}

void Tsfyw::ShowStudentVoucher() {
    const db::DataSet* r = ADOQuery2;
    const QString idnum = Text(r, "idnum");
    const int row1 = Whole(r, "row1"), row2 = Whole(r, "row2");
    // A voucher counts as shown only when the set has a current row.
    voucherShown_ = r->HasCurrentRow();
    // the voucher's own level, whatever was chosen before
    if (voucherShown_) ShowLevel(ui::Trimmed(Text(r, "educationname")));
    const QString level = ui::Trimmed(ComboBox2->currentText());
    // the voucher's payer: his ID number and name as it holds them, the rest
    // of him from the register
    if (voucherShown_)
        Payer.Hold({{common::PayerFact::IdNumber, idnum}, {common::PayerFact::Name, Text(r, "stuname")}});
    else
        Payer.Clear();

    Edit9->setToolTip(QString());
    for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit16, Edit17}) box->clear();
    // Both lines are emptied before any of them is filled, so nothing is left from the last
    // voucher.
    for (const VoucherLine& line : SlipLines()) line.Empty();
    {
        const QSignalBlocker block(ComboBox10);
        ComboBox10->setEditText(QString());
    }
    FundItemCode.clear();
    // at level 其它 the payer of a fund receipt is typed: no student's
    if (OtherLevel()) Edit29->clear();
    Label56->clear();
    Label11->clear();
    for (QWidget* w : QList<QWidget*>{Edit16, Label56, Edit9, DateTimePicker1}) w->show();
    // The hint is set even when there is no voucher, built from an empty ID number.
    Edit9->setToolTip(PayerHintText(idnum));

    for (const VoucherLine& line : SlipLines()) line.SetShown(false);
    for (QWidget* w : QList<QWidget*>{Edit12, Edit29, Label11}) w->hide();
    const bool fund = PageControl1->currentIndex() == 1;
    if (fund)
        for (QWidget* w : QList<QWidget*>{Edit12, Edit29, Label11, ComboBox10}) w->show();
    if (row1 == 1 || row2 == 1) slip_[0].SetShown(true);
    if (row1 == 2 || row2 == 2) slip_[1].SetShown(true);

    const QString tcode = ui::Trimmed(Text(r, "tcode")), acode = ui::Trimmed(Text(r, "acode"));
    if (PageControl1->currentIndex() == 0) {
        const db::Money a = Amount(r, "tuition"), b = Amount(r, "accommodation");
        // a voucher of no amount shows its bill number, date and items too,
        // which a change of it keeps
        if (!voucherShown_) return;
        // The names are looked up without a level, so a code matches at any level.
        const QString tuitionItem = ItemName(tcode), accommodationItem = ItemName(acode);
        Edit17->setText(Text(r, "nontaxbillid"));
        DateTimePicker1->setDate(Date(r));
        for (int line = 1; line <= 2; ++line) {
            if (row1 == line) slip_[line - 1].Fill(tuitionItem, Text(r, "tcode"), Whole(r, "nums1"), a);
            if (row2 == line) slip_[line - 1].Fill(accommodationItem, Text(r, "acode"), Whole(r, "nums2"), b);
        }
        ShowTotal(Edit16, Label56, a + b);
        return;
    }
    // Tab 1 has returned above; only the fund receipt of tab 2 goes on.
    if (!fund) return;
    // the item of the amount (a refund's negative one too); a fund receipt of
    // no amount shows the item it holds
    db::Money v;
    QString code;
    if (const db::Money book = Amount(r, "bookfee"); !book.IsZero()) {
        v = book;
        code = ui::Trimmed(Text(r, "bcode"));
    }
    // A nonzero Mitraining amount takes precedence over a book fee. With bookfee 30 and Mitraining
    // 20, 20 is shown with mcode.
    if (const db::Money other = Amount(r, "Mitraining"); !other.IsZero()) {
        v = other;
        code = ui::Trimmed(Text(r, "mcode"));
    }
    if (v.IsZero()) {
        // With both amounts zero, only a fund receipt (fcode "2") shows its item, taken from bcode
        // and otherwise from mcode.
        if (!voucherShown_ || Text(r, "fcode") != QLatin1String("2")) return;
        code = ui::Trimmed(Text(r, "bcode"));
        if (code.isEmpty()) code = ui::Trimmed(Text(r, "mcode"));
    }
    const QString item = ItemName(code, level);
    Edit12->show();
    Edit29->show();
    {
        const QSignalBlocker block(ComboBox10);
        ComboBox10->setEditText(item);
    }
    // the voucher's item code, which a change of it keeps
    FundItemCode = code;
    // At 其它 the typed payer is taken from the voucher's stuname.
    if (OtherLevel()) Edit29->setText(Text(r, "stuname"));
    DateTimePicker2->setDate(Date(r));
    Edit12->setText(v.ToFixed());
    Label11->setText(AmountInCapitals(v));
}

void Tsfyw::ShowOtherVoucher() {
    const db::DataSet* r = ADOQuery2;
    voucherShown_ = r->HasCurrentRow();
    if (voucherShown_) ShowLevel(ui::Trimmed(Text(r, "educationname")));
    // A mocode of "1" shows the payer's account and bank, and any other value hides them.
    const bool transfer = Text(r, "mocode") == QLatin1String("1");
    const int rows[3] = {Whole(r, "row1"), Whole(r, "row2"), Whole(r, "row3")};
    for (QLineEdit* box : {Edit18, Edit19, Edit25, Edit26}) box->clear();
    for (const VoucherLine& line : OtherLines()) line.Empty();
    Label35->clear();
    Edit25->setVisible(transfer);
    Edit26->setVisible(transfer);
    for (const VoucherLine& line : OtherLines()) line.SetShown(false);
    for (QWidget* w : QList<QWidget*>{Edit18, Edit19, Label35, DateTimePicker3}) w->show();
    // Line i is shown only when its row field holds i + 1. Unlike tab 1, lines are never swapped.
    for (int i = 0; i < 3; ++i)
        if (rows[i] == i + 1) other_[i].SetShown(true);

    const char* codes[3] = {"tcode", "acode", "bcode"};
    const char* counts[3] = {"nums1", "nums2", "nums3"};
    const char* amounts[3] = {"tuition", "accommodation", "bookfee"};
    db::Money money[3];
    // The amounts are read before the empty check. Without a current row they are zero, and
    // nothing is filled.
    for (int i = 0; i < 3; ++i) money[i] = Amount(r, amounts[i]);
    if (!voucherShown_) return;
    Edit18->setText(Text(r, "stuname"));
    Edit24->setText(Text(r, "nontaxbillid"));
    if (transfer) {
        Edit25->setText(Text(r, "bankno"));
        Edit26->setText(Text(r, "bank"));
    }
    DateTimePicker3->setDate(Date(r));
    for (int i = 0; i < 3; ++i)
        if (other_[i].Shown())
            other_[i].Fill(ItemName(ui::Trimmed(Text(r, codes[i]))), Text(r, codes[i]), Whole(r, counts[i]), money[i]);
    // The total adds all three amounts, shown lines or not. For example, 100 + 0 + 25 shows 125.
    ShowTotal(Edit19, Label35, money[0] + money[1] + money[2]);
}

// --- clearing and hiding

void Tsfyw::HideStudentFormEntries() {
    // the bill number stays: the save reads it, and nothing would show it again
    for (QWidget* w : QList<QWidget*>{Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit16, Edit29, ComboBox8, ComboBox9,
                                      ComboBox10, Label56, Label11, Label19, Label20, DateTimePicker1})
        w->hide();
}

void Tsfyw::ClearSlipForm() {
    // Both lines are emptied and hidden. Edit16 is cleared but stays visible, while the payer box
    // and the date are hidden.
    for (const VoucherLine& line : SlipLines()) {
        line.Empty();
        line.SetShown(false);
    }
    Label56->clear();
    Edit16->clear();
    Edit9->hide();
    DateTimePicker1->hide();
}
