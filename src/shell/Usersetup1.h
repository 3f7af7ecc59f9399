#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

#include "platform/db/DataSet.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Window.h"

// Operators and their rights. An operator with all rights (RightsLevel "0")
// keeps every operator but admin; any other operator changes only his own
// password ("修改密码"); admin sees only his own row and alone sets "解锁" (j8).
// Stored passwords are never shown: while modifying, an empty password box
// keeps the stored password.
class Tusersetup : public ui::Window {
    Q_OBJECT
public:
    explicit Tusersetup(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 增加
    QToolButton* ToolButton4;   // 修改
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton10;  // 退出
    QGroupBox* GroupBox1;   // 操作员
    QLineEdit* Edit1;       // number
    QLineEdit* Edit2;       // name
    QLineEdit* Edit3;       // password
    QGroupBox* GroupBox2;   // 操作员列表
    QListWidget* ListBox1;
    QGroupBox* GroupBox3;   // 操作员权限
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QCheckBox* CheckBox9;
    db::DataSet* ADOQuery1;
    ui::EditBar* Bar;  // 增加, 修改, 保存, 删除 and the mode (EditMode)

    ui::EditMode EditMode() const { return Bar->Mode(); }

public slots:
    void FormShow() override;
    void ListBox1Click();
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton10Click();
    void FormClose() override;

private:
    void ShowOperatorRecord();
    void ClearOperatorFields();
    void RemoveOperatorListItem(const QString& number);
    void SetBoxesEnabled(bool enabled);
    void WriteOperator(bool adding, bool withUnlock);
    void BackToBrowse();
    void Delete();

    QList<QCheckBox*> rights_;  // CheckBox1 … CheckBox9, j1 … j9
    ui::Card card_;             // number, name and rights; the password is never shown
    bool filling_ = false;      // the list is being changed by the window itself
    bool sorted_ = false;       // from the first deletion on, the list is kept in text order
};

extern Tusersetup* usersetup;
