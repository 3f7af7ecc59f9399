#include "shell/Usersetup1.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Messages.h"

Tusersetup* usersetup = nullptr;

namespace {

bool FullRights() { return Session::Current().FullRights(); }
bool IsAdmin() { return Session::Current().IsAdmin(); }

// The number of a list item: its text before the first blank.
QString NumberOf(const QString& item) { return item.section(' ', 0, 0); }

// Whether a number is taken by any operator, listed or not, the case of a
// to z aside (db::UpperAscii: "ａ1" and "Ａ1" are two numbers on any server).
bool NumberTaken(db::Connection* c, const QString& number) {
    const db::Backend b = c->backend();
    return c->Scalar("SELECT COUNT(*) FROM users WHERE " + db::UpperAscii(b, "userno") + " = " + db::UpperAscii(b, "?"),
                     {number})
               .toInt() > 0;
}

}  // namespace

Tusersetup::Tusersetup(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("操作员及权限设置"));
    Place(ui::Placement::CentreOnScreen, {696, 480});

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    connect(ToolButton1, &QToolButton::clicked, this, &Tusersetup::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tusersetup::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tusersetup::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tusersetup::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tusersetup::ToolButton10Click);

    GroupBox1 = new QGroupBox(QStringLiteral("操作员"), this);
    GroupBox1->setObjectName("GroupBox1");
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    Edit3->setObjectName("Edit3");
    ui::MakePasswordBox(Edit3);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("操作员编号："), Edit1);
    form->addRow(QStringLiteral("操作员姓名："), Edit2);
    form->addRow(QStringLiteral("操作员密码："), Edit3);

    GroupBox3 = new QGroupBox(QStringLiteral("操作员权限"), this);
    GroupBox3->setObjectName("GroupBox3");
    const QStringList captions = {QStringLiteral("全部"),         QStringLiteral("远程教育"),
                                  QStringLiteral("中专"),         QStringLiteral("数据查询（全部）"),
                                  QStringLiteral("数据查询（部门）"), QStringLiteral("银行代扣记账"),
                                  QStringLiteral("校园卡管理"),     QStringLiteral("解锁"),
                                  QStringLiteral("奖助学金管理")};
    auto* grid = new QGridLayout(GroupBox3);
    for (int i = 0; i < 9; ++i) {
        auto* box = new QCheckBox(captions[i], GroupBox3);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(box, i / 3, i % 3);
        rights_ << box;
    }
    CheckBox1 = rights_[0];
    CheckBox2 = rights_[1];
    CheckBox3 = rights_[2];
    CheckBox4 = rights_[3];
    CheckBox5 = rights_[4];
    CheckBox6 = rights_[5];
    CheckBox7 = rights_[6];
    CheckBox8 = rights_[7];
    CheckBox9 = rights_[8];
    card_.Text("userno", Edit1).Text("username", Edit2);
    for (int i = 0; i < rights_.size(); ++i) card_.Check(QStringLiteral("j%1").arg(i + 1), rights_[i]);

    GroupBox2 = new QGroupBox(QStringLiteral("操作员列表"), this);
    GroupBox2->setObjectName("GroupBox2");
    ListBox1 = new QListWidget(GroupBox2);
    ListBox1->setObjectName("ListBox1");
    (new QVBoxLayout(GroupBox2))->addWidget(ListBox1);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox3);
    left->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addWidget(GroupBox2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(ToolBar1);
    layout->addLayout(body);

    ADOQuery1 = new db::DataSet(this);
    ADOQuery1->SetBaseTable("users", {"userid"}, "userid");

    // While an operator is added or modified the list stays on the one
    // highlighted; browsing again, the data set and the boxes go back to
    // him, so that "修改" and "删除" act on the operator the list highlights
    // (a refused "增加" left the data set on the operator of the number typed).
    Bar = new ui::EditBar(this, ToolButton1, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetRows(ListBox1, [this] {
        if (ListBox1->currentItem()) ListBox1Click();
        else ClearOperatorFields();
    });

    // the list changes its current item by clicks and keys alike: one event
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) ListBox1Click();
    });
    card_.ChainTabOrder();
}

void Tusersetup::FormShow() {
    Run([&] {
        QString sql = QStringLiteral("select * from users where userno<>'admin' order by userid");
        QVariantList binds;
        if (!FullRights()) {
            sql = QStringLiteral("select * from users where userno=?");
            binds = {Session::Current().OperatorNo};
        }
        if (IsAdmin()) {
            sql = QStringLiteral("select * from users where userno='admin'");
            binds.clear();
        }
        filling_ = true;
        ListBox1->clear();
        ADOQuery1->Close();
        ADOQuery1->Open(sql, binds);
        for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
            ListBox1->addItem(ADOQuery1->AsString("userno").trimmed() + " " +
                              ADOQuery1->AsString("username").trimmed());
        ADOQuery1->First();
        if (ListBox1->count()) ListBox1->setCurrentRow(0);
        filling_ = false;
        if (ListBox1->count())
            ListBox1Click();  // the first item and the operator shown agree, also in a sorted list
        else
            ClearOperatorFields();
    });
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    Bar->Reshow();  // a window closed while adding or modifying still reads "放弃"
    ui::SetToolButtonVisible(ToolButton1, FullRights());
    ui::SetToolButtonVisible(ToolButton2, FullRights());
    GroupBox3->setVisible(FullRights());
    if (FullRights()) {
        for (QCheckBox* box : rights_) box->setEnabled(false);
        setWindowTitle(QStringLiteral("操作员及权限设置"));
    } else {
        setWindowTitle(QStringLiteral("修改密码"));
    }
    CheckBox8->setVisible(IsAdmin());
}

void Tusersetup::ShowOperatorRecord() {
    card_.Show(*ADOQuery1);
    Edit3->clear();  // a stored password is never shown
}

void Tusersetup::ClearOperatorFields() {
    card_.Clear();
    Edit3->clear();
}

void Tusersetup::RemoveOperatorListItem(const QString& number) {
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (NumberOf(ListBox1->item(i)->text()) == number) {
            filling_ = true;
            delete ListBox1->takeItem(i);
            filling_ = false;
            return;
        }
    }
}

void Tusersetup::ListBox1Click() {
    Run([&] {
        QListWidgetItem* item = ListBox1->currentItem();
        if (!item || !ADOQuery1->Active()) return;
        ADOQuery1->LocateKey("userno", NumberOf(item->text()));
        ShowOperatorRecord();
    });
}

// The rights boxes but "解锁", which only admin sets.
void Tusersetup::SetBoxesEnabled(bool enabled) {
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
    Edit3->setEnabled(enabled);
    for (QCheckBox* box : rights_)
        if (box != CheckBox8) box->setEnabled(enabled);
}

void Tusersetup::ToolButton1Click() {
    if (!FullRights()) return;
    Run([&] {
        if (Bar->ToggleAdding() == ui::EditMode::Adding) {
            SetBoxesEnabled(true);
            ClearOperatorFields();
            Edit1->setFocus();
        } else {
            BackToBrowse();
        }
    });
}

void Tusersetup::ToolButton4Click() {
    Run([&] {
        if (Bar->ToggleModifying() != ui::EditMode::Modifying) {
            BackToBrowse();  // nothing is written; the boxes show the operator again
            return;
        }
        if (FullRights()) {
            SetBoxesEnabled(true);
            Edit1->setEnabled(false);  // a number is never changed
        } else {
            Edit2->setEnabled(false);
            Edit3->setEnabled(true);
            for (QCheckBox* box : rights_) box->setVisible(false);
        }
        ShowOperatorRecord();
        if (IsAdmin()) {
            CheckBox8->setVisible(true);
            CheckBox8->setEnabled(true);
        }
        if (FullRights())
            Edit2->setFocus();
        else
            Edit3->setFocus();
    });
}

// Writes the boxes into the current row of ADOQuery1 (appended or in edit).
void Tusersetup::WriteOperator(bool adding, bool withUnlock) {
    if (IsAdmin() && withUnlock) ADOQuery1->SetValue("j8", CheckBox8->isChecked());
    if (FullRights()) {
        ADOQuery1->SetValue("userno", Edit1->text().trimmed());
        ADOQuery1->SetValue("username", Edit2->text().trimmed());
        for (int i = 0; i < rights_.size(); ++i)
            if (rights_[i] != CheckBox8)
                ADOQuery1->SetValue(QStringLiteral("j%1").arg(i + 1), rights_[i]->isChecked());
    }
    const QString password = Edit3->text().trimmed();
    if (adding || !password.isEmpty()) ADOQuery1->SetValue("password", HashPassword(password));
}

// Browsing again after "放弃" or any "保存", also a failed one.
void Tusersetup::BackToBrowse() {
    Bar->Browse();
    SetBoxesEnabled(false);
    if (IsAdmin()) CheckBox8->setEnabled(false);
}

void Tusersetup::ToolButton3Click() {
    if (Bar->Mode() == ui::EditMode::Browse) return;
    const QString number = Edit1->text().trimmed();
    const bool adding = Bar->Mode() == ui::EditMode::Adding;
    QString refusal;
    bool saved = false;
    const bool ok = Write([&] {
        const bool found = ADOQuery1->Active() && ADOQuery1->LocateKey("userno", number);
        if (adding && (found || NumberTaken(ADOQuery1->connection(), number))) {
            refusal = QStringLiteral("编号重复，不能保存。");
        } else if (found) {
            ADOQuery1->Edit();
            WriteOperator(false, true);
            ADOQuery1->Post();
            saved = true;
        } else if (number.isEmpty()) {
            refusal = QStringLiteral("操作员编号不允许空。");
        } else if (!adding) {
            // the operator being modified is gone: no other row takes his boxes
            throw db::DbError(db::DataSet::NotSaved());
        } else {
            ADOQuery1->Append();
            WriteOperator(adding, false);
            ADOQuery1->Post();
            saved = true;
        }
    });
    if (ok && !refusal.isEmpty()) Info(refusal, ui::Icon::Error);
    if (ok && saved) {
        Info(QStringLiteral("保存成功。"));
        if (adding) {
            // the new operator listed and highlighted, as the card shows him
            filling_ = true;
            auto* item = new QListWidgetItem(number + " " + Edit2->text().trimmed());
            ListBox1->addItem(item);
            ListBox1->setCurrentItem(item);
            filling_ = false;
        }
    }
    BackToBrowse();
}

void Tusersetup::ToolButton2Click() {
    if (!FullRights()) return;
    if (!Ask(QStringLiteral("您是否要删除该条记录？"))) {
        ADOQuery1->Cancel();
        return;
    }
    Run([&] { Delete(); });
}

// Deletes the operator selected in the list; the list changes only once
// the row is gone, so that a delete that fails leaves him listed.
void Tusersetup::Delete() {
    const int row = ListBox1->currentRow();
    const QString number = row < 0 ? QString() : NumberOf(ListBox1->item(row)->text());
    const bool deleted = Write(
        [&] {
            if (row < 0) throw db::DbError(QStringLiteral("没有选定操作员。"));
            if (!ADOQuery1->Active() || !ADOQuery1->Locate("userno", number, false))
                throw db::DbError(QStringLiteral("没有找到该操作员。"));
            ADOQuery1->Delete();
        },
        {.message = QStringLiteral("不能执行删除操作，请保存或放弃后重试。"), .cleanup = [&] { ADOQuery1->Cancel(); }});
    if (!deleted) {
        ListBox1->setFocus();
        return;
    }
    filling_ = true;
    delete ListBox1->takeItem(row);
    if (!sorted_) {
        sorted_ = true;
        ListBox1->setSortingEnabled(true);
        ListBox1->sortItems();
    }
    // the item that took his place, or the new last one: the list, the data
    // set and the boxes show one operator, whom 修改 and 删除 then act on
    ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
    filling_ = false;
    ListBox1->setFocus();
    if (ListBox1->currentRow() >= 0)
        ListBox1Click();
    else
        ClearOperatorFields();
    RemoveOperatorListItem(number);
}

void Tusersetup::ToolButton10Click() { close(); }

void Tusersetup::FormClose() { ADOQuery1->Close(); }
