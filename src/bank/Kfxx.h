#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "导出上传银行扣费信息": for one fee item and fee year, the students who
// still owe on it and have a bank card, per ledger row, per student or
// accumulated over the earlier fee years; "输出" writes the list the online
// bank takes for a batch deduction (KfxxFile.h).
class Tkfxx : public ui::Window {
    Q_OBJECT
public:
    explicit Tkfxx(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton2;   // 输出
    QToolButton* ToolButton10;  // 退出
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;  // fee year
    QComboBox* ComboBox2;  // grade
    QComboBox* ComboBox3;  // education level
    QComboBox* ComboBox4;  // department
    QComboBox* ComboBox5;  // major
    QComboBox* ComboBox6;  // student category
    QRadioButton* RadioButton1;  // 学费
    QRadioButton* RadioButton2;  // 住宿费
    QRadioButton* RadioButton3;  // 教材费
    QCheckBox* CheckBox8;  // 部系非
    QCheckBox* CheckBox9;  // 专业非
    QCheckBox* CheckBox2;  // 输出时取消身份证号列
    QCheckBox* CheckBox1;  // 累计欠费汇总
    QCheckBox* CheckBox3;  // 包含贷款学生
    QCheckBox* CheckBox4;  // 包含退休学学生
    QCheckBox* CheckBox6;  // 包含已毕业学生
    QCheckBox* CheckBox7;  // 贷款学生
    QCheckBox* CheckBox5;  // 奖助学金学生扣费
    QGroupBox* GroupBox2;
    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;
    std::unique_ptr<QueryPanel> Conditions;

    // The statement of the list the boxes ask for now (the fee year checked
    // by the caller).
    db::Statement ListStatement() const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void FormActivate();
    void ToolButton1Click();   // 查询
    void ToolButton2Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    void Query();
    void ShowColumns();
    // The conditions of the ledger rows, columns after the qualifier: the
    // boxes, the state, graduates, loan students, department and major.
    db::Statement RowConditions(const QString& qualifier) const;
};

extern Tkfxx* kfxx;
