#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "高层住宿费收费情况": the residents of the high-rise residence (an
// accommodation due of 1500 in the fee year) with what was due, paid and
// owed for accommodation in that year and over all their years up to it;
// "输出" writes the statement as a titled report.
class Tgczsf : public ui::Window {
    Q_OBJECT
public:
    explicit Tgczsf(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton6;   // 查询
    QToolButton* ToolButton7;   // 输出
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;  // fee year
    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox6;  // grade
    QComboBox* ComboBox3;  // department
    QComboBox* ComboBox4;  // major
    QComboBox* ComboBox5;  // class
    QDateEdit* DateTimePicker1;  // shown, used by nothing
    QCheckBox* CheckBox1;        // the cumulative sums reach the next fee year
    std::unique_ptr<QueryPanel> Conditions;

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery5;  // the statement

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton6Click();   // 查询
    void ToolButton7Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    QString Year() const;

    // The report's title, named by the boxes of the last "查询".
    QString title_;
};

extern Tgczsf* gczsf;
