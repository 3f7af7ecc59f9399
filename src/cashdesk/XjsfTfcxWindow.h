#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/FormatExcelReport.h"
#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// What the cash payment query and the daily refund query share: 799 by 625
// pixels, the tool bar "查询", "输出", "退出", the group "查询条件" whose
// boxes each window declares on its panel, the result grid with its footer
// and the status bar; "输出" writes the grid as a titled report, titled by
// the grade, department, major and class boxes and the two days.
class CashQueryWindow : public ui::Window {
    Q_OBJECT
public:
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton6;   // 输出
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 查询条件
    QComboBox* ComboBox3;  // grade
    QComboBox* ComboBox4;  // department
    QComboBox* ComboBox5;  // major
    QComboBox* ComboBox6;  // class
    QLineEdit* Edit1;      // examinee number
    QLineEdit* Edit2;      // ID-card number
    QLineEdit* Edit3;      // student number
    QLineEdit* Edit4;      // name
    QComboBox* ComboBox1;  // fee year
    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox7;  // fee item of the level
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    std::unique_ptr<QueryPanel> Conditions;

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;  // the result

public slots:
    // The lists filled, the fee year this year, both days today, the edit
    // boxes enabled.
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton6Click();   // 输出
    void ToolButton10Click();  // 退出

protected:
    // `report` ends the export's title ("现金收费明细表").
    CashQueryWindow(QWidget* parent, const QString& caption, const QueryPanel::Options& options,
                    ReportCaller caller, const QString& report);
    // Lays the declared boxes out, `beside` (or nothing) to their right and
    // the grid under them.
    void LayOut(QWidget* beside);
    virtual void Query() = 0;

private:
    ReportCaller caller_;
    QString report_;
};
