#pragma once
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QToolBar>

#include "platform/db/DataSet.h"

// Operators and their rights. An operator with all rights (RightsLevel "0")
// keeps every operator but admin; any other operator changes only his own
// password ("修改密码"); admin sees only his own row and alone sets "解锁" (j8).
// Stored passwords are never shown: while modifying, an empty password box
// keeps the stored password.
class Tusersetup : public QDialog {
    Q_OBJECT
public:
    explicit Tusersetup(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QAction* ToolButton1;   // 增加
    QAction* ToolButton4;   // 修改
    QAction* ToolButton2;   // 删除
    QAction* ToolButton3;   // 保存
    QAction* ToolButton10;  // 退出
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

    // 0 browse, 1 adding, 2 modifying
    int EditMode = 0;

    void done(int result) override;

public slots:
    void FormShow();
    void ListBox1Click();
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton10Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowOperatorRecord();
    void ClearOperatorFields();
    void RemoveOperatorListItem(const QString& number);
    void SetBoxesEnabled(bool enabled);
    void WriteOperator(bool adding, bool withUnlock);
    void BackToBrowse();

    QList<QCheckBox*> rights_;  // CheckBox1 … CheckBox9, j1 … j9
    bool filling_ = false;      // the list is being changed by the window itself
    bool sorted_ = false;       // from the first deletion on, the list is kept in text order
};

extern Tusersetup* usersetup;
