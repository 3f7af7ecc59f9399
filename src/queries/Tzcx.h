#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "调账数据查询": lists the adjustment log, one row per move between two
// fee items, by the student's grade, department, major, class, level, name,
// ID and card number, a range of fee years and a range of adjustment dates
// (a first date before 2011 lifts the date range). The window only reads.
class Ttzcx : public ui::Window {
    Q_OBJECT
public:
    explicit Ttzcx(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 查询条件
    QComboBox* ComboBox1;  // grade
    QComboBox* ComboBox2;  // department
    QComboBox* ComboBox3;  // major
    QComboBox* ComboBox4;  // class
    QComboBox* ComboBox7;  // education level
    QLineEdit* Edit1;      // part of a name
    QLineEdit* Edit2;      // ID number
    QLineEdit* Edit3;      // bank card number
    QComboBox* ComboBox5;  // fee years from
    QComboBox* ComboBox6;  // … to
    QDateEdit* DateTimePicker1;  // adjustment dates from
    QDateEdit* DateTimePicker2;  // … to

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;  // the result
    std::unique_ptr<QueryPanel> Conditions;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton10Click();  // 退出

private:
    void Query();
};

extern Ttzcx* tzcx;
