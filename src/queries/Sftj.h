#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"
#include "queries/FeeStatistics.h"

// "收费统计": the fee ledger totalled per student over a range of fee
// years: what was due, collected, covered by the loan and refunded on each
// fee item, what he still owes, with his register data; optionally only
// the students who owe, have paid up, have a loan or have paid too much.
// "合计" switches a totals line on and off; "输出" writes the list as a
// titled workbook.
class Tsftj : public ui::Window {
    Q_OBJECT
public:
    explicit Tsftj(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 统计
    QToolButton* ToolButton2;   // 输出
    QToolButton* ToolButton4;   // 合计 / 取消
    QToolButton* ToolButton3;   // 打印 (no action)
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 统计条件
    QComboBox* ComboBox1;  // grade
    QComboBox* ComboBox2;  // department
    QComboBox* ComboBox3;  // major
    QComboBox* ComboBox4;  // class
    QComboBox* ComboBox7;  // education level
    QLineEdit* Edit1;      // name
    QLineEdit* Edit2;      // ID number
    QLineEdit* Edit3;      // examinee number
    QLineEdit* Edit4;      // student number
    QComboBox* ComboBox8;  // student category
    QComboBox* ComboBox9;  // study state
    QComboBox* ComboBox5;  // first fee year
    QComboBox* ComboBox6;  // last fee year
    QCheckBox* CheckBox2;  // 学历层次非
    QCheckBox* CheckBox3;  // 学生类别非

    QGroupBox* GroupBox2;  // 统计范围
    QRadioButton* RadioButton1;  // 全部统计
    QRadioButton* RadioButton2;  // 欠费统计
    QRadioButton* RadioButton3;  // 已交清费用统计
    QRadioButton* RadioButton4;  // 贷款学生欠费统计
    QRadioButton* RadioButton5;  // 应退费统计
    QCheckBox* CheckBox1;        // 不包括已毕业学生

    ui::Grid* DBGridEh1;
    db::DataSet* ADOQuery1;
    std::unique_ptr<QueryPanel> Conditions;

    // "1" while the totals line is on, "0" after it was switched off, ""
    // before the first switch; the export frames a totals line with the rows.
    static QString StatisticsFooterFlag;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 统计
    void ToolButton2Click();   // 输出
    void ToolButton4Click();   // 合计 / 取消
    void ToolButton10Click();  // 退出

private:
    void Statistics();
    void ShowLines();
    queries::StatisticsScope Scope() const;
    QString ReportTitle() const;
};

extern Tsftj* sftj;
