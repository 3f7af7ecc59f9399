#include "shell/Usersetup1.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "shell/Veldform.h"

Tusersetup* usersetup = nullptr;

namespace {

const QString kInfo = QStringLiteral("提示信息");

bool FullRights() { return sfcl && sfcl->RightsLevel == QLatin1String("0"); }
bool IsAdmin() { return sfcl && sfcl->OperatorNo == QLatin1String("admin"); }

// The number of a list item: its text before the first blank.
QString NumberOf(const QString& item) { return item.section(' ', 0, 0); }

// Whether a number is taken by any operator, listed or not, letter case aside.
bool NumberTaken(db::Connection* c, const QString& number) {
    return c->Scalar("SELECT COUNT(*) FROM users WHERE UPPER(userno) = UPPER(?)", {number}).toInt() > 0;
}

}  // namespace

Tusersetup::Tusersetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("操作员及权限设置"));
    setFixedSize(696, 480);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const QString& caption, void (Tusersetup::*slot)()) {
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ToolButton1 = action("ToolButton1", QStringLiteral("增加"), &Tusersetup::ToolButton1Click);
    ToolButton4 = action("ToolButton4", QStringLiteral("修改"), &Tusersetup::ToolButton4Click);
    ToolButton2 = action("ToolButton2", QStringLiteral("删除"), &Tusersetup::ToolButton2Click);
    ToolButton3 = action("ToolButton3", QStringLiteral("保存"), &Tusersetup::ToolButton3Click);
    ToolButton10 = action("ToolButton10", QStringLiteral("退出"), &Tusersetup::ToolButton10Click);

    GroupBox1 = new QGroupBox(QStringLiteral("操作员"), this);
    GroupBox1->setObjectName("GroupBox1");
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    Edit3->setObjectName("Edit3");
    Edit3->setEchoMode(QLineEdit::Password);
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

    connect(ListBox1, &QListWidget::itemClicked, this, &Tusersetup::ListBox1Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) ListBox1Click();
    });
}

void Tusersetup::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void Tusersetup::done(int result) {
    QDialog::done(result);
    FormClose();
}

void Tusersetup::FormShow() {
    ui::Guarded(this, [&] {
        QString sql = QStringLiteral("select * from users where userno<>'admin' order by userid");
        QVariantList binds;
        if (!FullRights()) {
            sql = QStringLiteral("select * from users where userno=?");
            binds = {sfcl ? sfcl->OperatorNo : QString()};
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
    if (FullRights()) {
        ToolButton1->setVisible(true);
        ToolButton2->setVisible(true);
        ToolButton3->setEnabled(false);
        GroupBox3->setVisible(true);
        for (QCheckBox* box : rights_) box->setEnabled(false);
        setWindowTitle(QStringLiteral("操作员及权限设置"));
    } else {
        ToolButton1->setVisible(false);
        ToolButton2->setVisible(false);
        ToolButton3->setEnabled(false);
        GroupBox3->setVisible(false);
        setWindowTitle(QStringLiteral("修改密码"));
    }
    CheckBox8->setVisible(IsAdmin());
}

void Tusersetup::ShowOperatorRecord() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty()) {
        ClearOperatorFields();
        return;
    }
    Edit1->setText(ADOQuery1->AsString("userno"));
    Edit2->setText(ADOQuery1->AsString("username"));
    Edit3->clear();  // a stored password is never shown
    for (int i = 0; i < rights_.size(); ++i)
        rights_[i]->setChecked(ADOQuery1->Value(QStringLiteral("j%1").arg(i + 1)).toBool());
}

void Tusersetup::ClearOperatorFields() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    for (QCheckBox* box : rights_) box->setChecked(false);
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
    ui::Guarded(this, [&] {
        QListWidgetItem* item = ListBox1->currentItem();
        if (!item || !ADOQuery1->Active()) return;
        ADOQuery1->Locate("userno", NumberOf(item->text()));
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
    if (ToolButton1->text() == QStringLiteral("增加")) {
        ToolButton1->setText(QStringLiteral("放弃"));
        ToolButton3->setEnabled(true);
        ToolButton4->setEnabled(false);
        ToolButton2->setEnabled(false);
        SetBoxesEnabled(true);
        EditMode = 1;
        ClearOperatorFields();
        Edit1->setFocus();
    } else {
        BackToBrowse();
        ShowOperatorRecord();
    }
}

void Tusersetup::ToolButton4Click() {
    if (ToolButton4->text() == QStringLiteral("修改")) {
        ToolButton4->setText(QStringLiteral("放弃"));
        ToolButton3->setEnabled(true);
        ToolButton1->setEnabled(false);
        ToolButton2->setEnabled(false);
        EditMode = 2;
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
    } else {
        BackToBrowse();  // the boxes keep what was typed; nothing is written
    }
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

// Browsing again after "放弃" or any "保存".
void Tusersetup::BackToBrowse() {
    EditMode = 0;
    ToolButton1->setText(QStringLiteral("增加"));
    ToolButton4->setText(QStringLiteral("修改"));
    ToolButton3->setEnabled(false);
    ToolButton4->setEnabled(true);
    ToolButton2->setEnabled(true);
    ToolButton1->setEnabled(true);
    SetBoxesEnabled(false);
    if (IsAdmin()) CheckBox8->setEnabled(false);
}

void Tusersetup::ToolButton3Click() {
    if (EditMode == 0) return;
    ui::Guarded(this, [&] {
        const QString number = Edit1->text().trimmed();
        const bool adding = EditMode == 1;
        const bool found = ADOQuery1->Active() && ADOQuery1->Locate("userno", number);
        try {
            if (adding && (found || NumberTaken(ADOQuery1->connection(), number))) {
                ui::Message(QStringLiteral("编号重复，不能保存。"), kInfo, ui::Icon::Error);
            } else if (found) {
                ADOQuery1->Edit();
                WriteOperator(false, true);
                ADOQuery1->Post();
                ui::Message(QStringLiteral("保存成功。"), kInfo, ui::Icon::Exclamation);
            } else if (number.isEmpty()) {
                ui::Message(QStringLiteral("操作员编号不允许空。"), kInfo, ui::Icon::Error);
            } else {
                if (adding) ADOQuery1->Append(); else ADOQuery1->Edit();
                WriteOperator(adding, false);
                ADOQuery1->Post();
                ui::Message(QStringLiteral("保存成功。"), kInfo, ui::Icon::Exclamation);
                if (adding) {
                    filling_ = true;
                    ListBox1->addItem(number + " " + Edit2->text().trimmed());
                    filling_ = false;
                }
            }
        } catch (...) {
            ADOQuery1->Cancel();
            throw;
        }
        BackToBrowse();
    });
}

void Tusersetup::ToolButton2Click() {
    if (!FullRights()) return;
    if (ui::Message(QStringLiteral("您是否要删除该条记录？"), QStringLiteral("提示"), ui::Icon::Question,
                    ui::Buttons::YesNo) == ui::Answer::No) {
        ADOQuery1->Cancel();
        return;
    }
    try {
        // the operator deleted is the one selected in the list
        const int row = ListBox1->currentRow();
        if (row < 0) throw db::DbError(QStringLiteral("没有选定操作员。"));
        filling_ = true;
        QListWidgetItem* item = ListBox1->takeItem(row);
        const QString number = NumberOf(item->text());
        delete item;
        if (!sorted_) {
            sorted_ = true;
            ListBox1->setSortingEnabled(true);
            ListBox1->sortItems();
        }
        ListBox1->setCurrentRow(row < ListBox1->count() ? row : -1);
        filling_ = false;
        ListBox1->setFocus();
        if (!ADOQuery1->Active() || !ADOQuery1->Locate("userno", number, false))
            throw db::DbError(QStringLiteral("没有找到该操作员。"));
        ADOQuery1->Delete();
        if (ListBox1->currentRow() >= 0)
            ListBox1Click();
        else
            ShowOperatorRecord();
        RemoveOperatorListItem(number);
    } catch (...) {
        filling_ = false;
        ADOQuery1->Cancel();
        ui::Message(QStringLiteral("不能执行删除操作，请保存或放弃后重试。"), QStringLiteral("错误信息"), ui::Icon::Error);
    }
}

void Tusersetup::ToolButton10Click() { close(); }

void Tusersetup::FormClose() { ADOQuery1->Close(); }
