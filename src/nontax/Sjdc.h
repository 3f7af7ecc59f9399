#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "common/QueryPanel.h"
#include "nontax/ExportList.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "收费数据导出": what a fee year's bank withholding, loan parts and cash
// vouchers hold that was not yet handed to the non-tax revenue system, one
// row per payer and fee item. "查询" builds the session's list; "导出" writes
// it as the package of non-tax bills and marks the rows behind it; "删除"
// takes a bank row invoiced by hand off it and marks exactly the withholding
// rows behind it; "解压" and "解密" open a package again.
class Tsjdc : public ui::Window {
    Q_OBJECT
public:
    explicit Tsjdc(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton7;   // 导出
    QToolButton* ToolButton2;   // 解压
    QToolButton* ToolButton3;   // 解密
    QToolButton* ToolButton8;   // 删除
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;        // fee year
    QDateEdit* DateTimePicker1;  // export date: the bill date of bank rows
    QLineEdit* Edit1;            // the bank written into the rows
    QRadioButton* RadioButton1;  // 银行代扣
    QRadioButton* RadioButton2;  // 现金收费
    QRadioButton* RadioButton5;  // 助学贷款
    QComboBox* ComboBox2;        // level
    QComboBox* ComboBox6;        // grade
    QComboBox* ComboBox3;        // department
    QComboBox* ComboBox4;        // major
    QComboBox* ComboBox5;        // class
    QDateEdit* DateTimePicker2;  // date range from
    QDateEdit* DateTimePicker3;  // date range to
    QLineEdit* Edit3;            // 收款单位全称
    QLineEdit* Edit4;            // 收款单位账户
    QRadioButton* RadioButton3;  // 学费与住宿费
    QRadioButton* RadioButton4;  // 其他
    std::unique_ptr<QueryPanel> Conditions;

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel1;     // the drawn panel: bold blue
    db::DataSet* ADOQuery12;  // the list as the grid shows it, by department
    db::DataSet* ADOQuery1;   // the list by name, as the export reads it
    db::DataSet* ADOQuery2;   // the payee settings

    // The last query that ran, for the actions on its list.
    const std::optional<nontax::ExportQuery>& LastQuery() const { return last_; }

    // Tests: runs after the package took its place, before the marks commit.
    std::function<void()> BeforeMarksCommit;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton7Click();   // 导出
    void ToolButton2Click();   // 解压
    void ToolButton3Click();   // 解密
    void ToolButton8Click();   // 删除
    void ToolButton10Click();  // 退出

private:
    nontax::ExportQuery Choices() const;
    void ShowList();
    void Refuse(const QString& text);

    std::optional<nontax::ExportQuery> last_;
};

extern Tsjdc* sjdc;
