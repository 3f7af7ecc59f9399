#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/Statement.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "收费标准修改": finds fee-ledger rows (costdata) by grade, level,
// department, major, class, name, numbers and fee year, shows the current
// row on a card with the student's department, major, class and level, and
// corrects the four amounts due of that row ("修改", "保存"), or sets one of
// them for every row the last query found (a click on its heading).
class Tsfbzxg : public ui::Window {
    Q_OBJECT
public:
    explicit Tsfbzxg(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton10;  // 退出

    // query conditions
    QGroupBox* GroupBox3;
    QComboBox* ComboBox1;  // grade
    QComboBox* ComboBox9;  // education level
    QComboBox* ComboBox2;  // department
    QComboBox* ComboBox3;  // major
    QComboBox* ComboBox7;  // class
    QLineEdit* Edit6;      // name
    QLineEdit* Edit7;      // ID number
    QLineEdit* Edit8;      // examinee number
    QLineEdit* Edit9;      // student number
    QComboBox* ComboBox6;  // fee year

    QGroupBox* GroupBox1;
    ui::Grid* DBGridEh1;

    // the card
    QGroupBox* GroupBox2;
    QComboBox* ComboBox10;  // the student's level
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QComboBox* ComboBox4;  // the student's department
    QComboBox* ComboBox5;  // the student's major
    QComboBox* ComboBox8;  // the student's class
    QLineEdit* Edit13;
    QLineEdit* Edit10;  // tuition due
    QLineEdit* Edit11;  // accommodation due
    QLineEdit* Edit12;  // teaching materials due
    QLineEdit* Edit14;  // military training due

    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the ledger rows the grid shows
    db::DataSet* ADOQuery2;  // the card's major
    db::DataSet* ADOQuery3;  // the card's department
    db::DataSet* ADOQuery4;  // the student
    db::DataSet* ADOQuery5;  // the card's class
    db::DataSet* ADOQuery6;  // education levels
    // the boxes of "查询条件", their lists and their cascade
    std::unique_ptr<QueryPanel> Conditions;

    ui::EditBar* Bar;

    // The last query: its WHERE part with its values (empty without
    // conditions) and the whole SELECT.
    db::Statement LastQueryWhere;
    db::Statement LastQuerySql;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton4Click();   // 修改 / 放弃
    void ToolButton3Click();   // 保存
    void ToolButton10Click();  // 退出
    void ComboBox6Exit();
    // A click on the heading of the data set's column: an amount's heading
    // sets it for the last query's rows; the others sort (the grid's own).
    void DBGridEh1TitleClick(int column);
    // The grid is on another row, whoever moved it.
    void DBGridEh1RowChange();

private:
    void Query();
    void ShowFeeRowOnCard();
    void Save();
    void SetForAll(const QString& field, const QString& title);
    // The amount due a column shows, or "".
    QString AmountField(int column) const;
    // Opens the grid on a statement and shows its first row on the card;
    // the grid is not repainted meanwhile.
    void OpenGrid(const db::Statement& select);

    ui::Card Card;
};

extern Tsfbzxg* sfbzxg;
