#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

// "收费信息查询": the everyday view of the fee ledger (costdata). The
// operator picks conditions and one of six scopes; "查询" lists one row per
// student and fee year with what was due, paid, lent and refunded, and the
// status bar counts and sums the rows listed. The row the operator is on
// shows its own remark and the student's arrears up to the last fee year. An
// examinee number looks up that student's rows at once; "输出" writes the
// list as a titled workbook; "修改" corrects a student's ID number.
class Tsfcx : public ui::Window {
    Q_OBJECT
public:
    explicit Tsfcx(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton9;   // 备注 / 放弃
    QToolButton* ToolButton5;   // 分配
    QToolButton* ToolButton4;   // 删除
    QToolButton* ToolButton6;   // 整理
    QToolButton* ToolButton7;   // 刷新
    QToolButton* ToolButton8;   // 修改 (the ID number)
    QToolButton* ToolButton2;   // 输出
    QToolButton* ToolButton10;  // 退出

    // query conditions
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;   // grade
    QComboBox* ComboBox2;   // department
    QComboBox* ComboBox3;   // major
    QComboBox* ComboBox4;   // class
    QComboBox* ComboBox7;   // education level
    QComboBox* ComboBox8;   // student category
    QComboBox* ComboBox9;   // study state
    QComboBox* ComboBox10;  // gender
    QLineEdit* Edit1;       // name (part of it)
    QLineEdit* Edit2;       // ID number
    QLineEdit* Edit3;       // examinee number, also the quick look-up
    QLineEdit* Edit4;       // student number
    QComboBox* ComboBox5;   // first fee year
    QComboBox* ComboBox6;   // last fee year
    QCheckBox* CheckBox2;   // 不包括毕业学生
    QCheckBox* CheckBox1;   // 输出学生卡号信息

    // scopes
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;  // 全部信息
    QRadioButton* RadioButton2;  // 欠费信息
    QRadioButton* RadioButton3;  // 已清费信息
    QRadioButton* RadioButton4;  // 贷款学生信息
    QRadioButton* RadioButton5;  // 未注册已收费学生信息
    QRadioButton* RadioButton6;  // 未注册未收费学生信息

    ui::Grid* DBGridEh1;  // the ledger rows
    QLineEdit* Edit5;     // remark of the current row
    ui::Grid* DBGridEh2;  // his arrears up to the last fee year
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;  // the count and the sums
    QLabel* StatusPanel1;

    db::DataSet* ADOQuery1;   // the rows the grid shows
    db::DataSet* ADOQuery10;  // the major of a clicked row
    db::DataSet* ADOQuery12;  // the arrears
    std::unique_ptr<QueryPanel> Conditions;

    // The last "查询": its WHERE part with its values (empty without any
    // condition) and its whole SELECT. They outlive closing the window.
    db::Statement LastQueryWhere;
    db::Statement LastQuerySql;
    // The fee years and the level (trimmed, empty for any) the last "查询"
    // was made for, whatever the boxes hold since.
    QString LastQueryFrom, LastQueryTo, LastQueryLevel;
    // Whether the administrator lets the collected amounts be corrected
    // (j8 of the operator admin), read at each showing.
    bool AdminUnlock = false;

    // The count-and-sum line of the status bar.
    QString StatusText() const { return StatusPanel0->text(); }
    // The grid lists the rows of the last "查询" (not a look-up or the
    // tidy's listing).
    bool ShowsQuery() const { return showsQuery_; }
    // The remark box is open for editing.
    bool EditingRemark() const { return !Edit5->isReadOnly(); }

public slots:
    void FormShow() override;
    void FormClose() override;
    void FormActivate();
    void ToolButton1Click();   // 查询
    void ToolButton2Click();   // 输出
    void ToolButton8Click();   // 修改
    void ToolButton3Click();   // 保存
    void ToolButton9Click();   // 备注 / 放弃
    // "保存" and "备注"/"放弃" follow whether the current row holds changes.
    void DataSource1DataChange();
    void ToolButton5Click();   // 分配
    void ToolButton4Click();   // 删除
    void ToolButton6Click();   // 整理
    void ToolButton7Click();   // 刷新
    // A click on a heading: a due amount's sets it for every row of the
    // last query, when that was of one fee year; the others sort (the
    // grid's own).
    void DBGridEh1TitleClick(int column);
    void ToolButton10Click();  // 退出
    // The grid is on another row, whoever moved it: its remark and arrears.
    void DBGridEh1RowChange();
    // A click into a cell: at full rights the major's cell picks that major.
    void DBGridEh1CellClick(int column);
    void Edit3Change();
    void Edit3Exit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Query();
    db::Statement ScopeWhere(db::Backend backend) const;
    void ShowStatusLine();
    void ShowCurrentStudent();
    void PickMajor();
    void LookUpExaminee();
    void Export();
    bool RefuseMalformedYears();
    void OpenQuery();
    void EndRemark();
    void Save();
    bool EditableCell(int column) const;
    void CheckCell(int column, const QVariant& value);
    void Delete();
    void Tidy();
    void Distribute();
    QString DueField(int column) const;
    void SetWidths(const QList<QPair<int, int>>& widths);

    bool showsQuery_ = false;
};

extern Tsfcx* sfcx;
