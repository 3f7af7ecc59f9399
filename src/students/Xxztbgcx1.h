#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/Statement.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "学生学习状态变更查询": lists the study-state change log (Rtatestudent)
// alone ("变更查询") or beside the students' amounts due and paid of every
// fee year ("收费联查"), narrowed by grade, level, department, major, class,
// category, state after the change, name and ID number; "输出" writes the
// list as a titled report workbook. The window only reads.
class Txxztbgcx1 : public ui::Window {
    Q_OBJECT
public:
    explicit Txxztbgcx1(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton2;   // 输出
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;   // 查询条件
    QComboBox* ComboBox1;   // grade
    QComboBox* ComboBox10;  // education level
    QComboBox* ComboBox2;   // department
    QComboBox* ComboBox3;   // major
    QComboBox* ComboBox7;   // class
    QComboBox* ComboBox12;  // student category
    QComboBox* ComboBox15;  // state after the change
    QLineEdit* Edit7;       // ID number
    QLineEdit* Edit6;       // part of a name
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;  // 变更查询
    QRadioButton* RadioButton2;  // 收费联查

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the result
    // the boxes of "查询条件", their lists and their cascade
    std::unique_ptr<QueryPanel> Conditions;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton2Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    void Query();
    void Export();
    void TitleColumns();
};

extern Txxztbgcx1* xxztbgcx1;
