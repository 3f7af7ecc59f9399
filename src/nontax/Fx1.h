#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "nontax/CollectionAnalysis.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "收费统计分析": for a slice of the fee ledger (grades, department,
// education level, fee years), what each fee item was due, paid (collected
// plus the loan part) and owed, how many students owed, paid in full or
// still owe, and the rates, grouped by department, grade or level, or by
// fee standard; "输出" writes the result as a titled report. The window
// only reads the ledger; its result lives in the session.
class Tsffx : public ui::Window {
    Q_OBJECT
public:
    explicit Tsffx(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 统计
    QToolButton* ToolButton4;   // 输出
    QToolButton* ToolButton2;   // 打印 (no action)
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // the filter row
    QComboBox* ComboBox1;  // grade from
    QComboBox* ComboBox6;  // grade to
    QComboBox* ComboBox5;  // department
    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox3;  // fee year from
    QComboBox* ComboBox4;  // fee year to
    std::unique_ptr<QueryPanel> Conditions;

    QGroupBox* GroupBox2;        // the modes
    QRadioButton* RadioButton3;  // 综合统计
    QRadioButton* RadioButton1;  // 按级次统计
    QRadioButton* RadioButton2;  // 按学历层次和级次统计
    QRadioButton* RadioButton4;  // 按学历层次统计
    QRadioButton* RadioButton5;  // 按收费标准分类统计

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;  // the result

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 统计
    void ToolButton4Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    nontax::AnalysisMode Mode() const;
    void ShowResult(nontax::AnalysisMode mode);
    QString ReportTitle() const;
};

extern Tsffx* sffx;
