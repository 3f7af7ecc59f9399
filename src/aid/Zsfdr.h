#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "应交住宿费信息导入": the accommodation fees students declared for a fee
// year, imported from a workbook into saccommodation, posted as the
// ledger's accommodation due ("记账"), listed by posted state, deleted
// while unposted so that a corrected workbook can come in again, and
// written to a workbook.
class Tzsfsb : public ui::Window {
    Q_OBJECT
public:
    explicit Tzsfsb(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton2;   // 导入
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton4;   // 删除
    QToolButton* ToolButton6;   // 记账
    QToolButton* ToolButton3;   // 输出
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;  // fee year
    QLineEdit* Edit2;      // import date
    QRadioButton* RadioButton1;  // 已记账
    QRadioButton* RadioButton2;  // 未记账
    QRadioButton* RadioButton3;  // 全部

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    QLabel* StatusText;
    db::DataSet* ADOQuery1;  // the list

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton2Click();   // 导入
    void ToolButton6Click();   // 记账
    void ToolButton1Click();   // 查询
    void ToolButton4Click();   // 删除
    void ToolButton3Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    QString Year() const;
    bool RefuseYear();
};

extern Tzsfsb* zsfsb;
