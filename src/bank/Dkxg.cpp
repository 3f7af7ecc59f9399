/*
 * Builds the withholding correction dialog and writes its edits back to the data set it was opened
 * on. Correct keeps the row's key, binds the editable fields to the fee item's withholding table
 * and shows the dialog modally. FormShow, and every failed save through its cleanup, call
 * ShowHeldRow to refill the boxes from the held key. 保存 checks lengths, confirms a changed posted
 * mark, then locates the held key again, edits and posts that row.
 */
#include "bank/Dkxg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/FormParts.h"
#include "schema/Catalogue.h"
#include "schema/Withholding.h"

Tdkxg* dkxg = nullptr;

Tdkxg::Tdkxg(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("银行代扣信息修改"));
    Place(ui::Placement::CentreOnScreen, {360, 300});

    GroupBox1 = new QGroupBox(QStringLiteral("网银代扣信息"), this);
    Edit1 = ui::NewNamedEdit(GroupBox1, "Edit1");
    Edit2 = ui::NewNamedEdit(GroupBox1, "Edit2");
    Edit3 = ui::NewNamedEdit(GroupBox1, "Edit3");
    Edit4 = ui::NewNamedEdit(GroupBox1, "Edit4");
    Edit5 = ui::NewNamedEdit(GroupBox1, "Edit5");
    Edit6 = ui::NewNamedEdit(GroupBox1, "Edit6");
    // Fee year, payment date and mode are bound only to `shown_`, which is shown but never stored,
    // so these three can't be typed into.
    for (QLineEdit* e : {Edit1, Edit2, Edit6}) e->setReadOnly(true);
    CheckBox1 = new QCheckBox(QStringLiteral("记账标记"), GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    QGridLayout* boxes = ui::LayOutLabelledBoxes(GroupBox1,
                                                 {{QStringLiteral("收费年份："), Edit1},
                                                  {QStringLiteral("入账日期："), Edit2},
                                                  {QStringLiteral("银行卡号："), Edit3},
                                                  {QStringLiteral("身份证号："), Edit4},
                                                  {QStringLiteral("学生姓名："), Edit5},
                                                  {QStringLiteral("代扣方式："), Edit6}},
                                                 1);
    boxes->addWidget(CheckBox1, boxes->rowCount(), 1);
    shown_.Text("schoolyear", Edit1).Text("paydate", Edit2).Text("mode", Edit6);

    Button1 = ui::NewNamedButton(this, QStringLiteral("保存"), "Button1");
    Button2 = ui::NewNamedButton(this, QStringLiteral("放弃"), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* body = new QVBoxLayout(this);
    body->addWidget(GroupBox1);
    body->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tdkxg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tdkxg::Button2Click);
}

void Tdkxg::Correct(db::DataSet* rows, const schema::FeeItem& item) {
    rows_ = rows;
    // The key is taken before `exec`, so a later move of the list's cursor does not change which
    // row is saved.
    key_ = rows_->Value("xid");
    // Replaced on each call because its columns come from the item's table; bindings from an
    // earlier call are not kept.
    card_ = ui::Card();
    card_.Columns(schema::Catalogue(item.table))
        .Text("bankno", Edit3)
        .UpperText("idnum", Edit4)
        .Text("stuname", Edit5);
    exec();
}

void Tdkxg::FormShow() {
    ShowHeldRow();
    Edit3->setFocus();
}

bool Tdkxg::ShowHeldRow() {
    // A key the list no longer holds returns false and leaves every box as it was.
    if (!rows_->Locate("xid", key_, false)) return false;
    shown_.Show(*rows_);
    card_.Show(*rows_);
    // Kept so 保存 can tell whether the check box was changed from what was shown.
    shownMark_ = rows_->AsInteger("rmark") != 0;
    CheckBox1->setChecked(shownMark_);
    return true;
}

// 保存
void Tdkxg::Button1Click() {
    // A value longer than its column is refused with the card's message before anything is
    // written.
    if (const QString refusal = card_.TooLong(); !refusal.isEmpty()) {
        Error(refusal);
        return;
    }
    // the ledger keeps what was posted; an unposted row is posted again
    if (CheckBox1->isChecked() != shownMark_ &&
        !Ask(QStringLiteral("记账标记改变后收费表金额不随之改变，确定保存吗？")))
        return;
    // Write returning true closes the dialog as accepted; on a refused or failed write the cleanup
    // refills the boxes from the held row and the dialog stays open.
    if (Write(
            [&] {
                // the row the dialog opened on, wherever the list is now
                if (!rows_->Locate("xid", key_, false)) throw db::DbError(db::DataSet::NotSaved());
                rows_->Edit();
                card_.Store(*rows_);
                // The mark is always stored as 1 or 0.
                rows_->SetValue("rmark", CheckBox1->isChecked() ? 1 : 0);
                rows_->Post();
            },
            // refused, the row shows as it now stands (what was typed over
            // another workstation's change goes); gone, the boxes stay
            {.cleanup = [&] { ShowHeldRow(); }}))
        accept();
}

// 放弃
void Tdkxg::Button2Click() { reject(); }
