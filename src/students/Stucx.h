#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/Statement.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// The student window: finds students in the registers student and zstudent,
// shows one on a card, adds, modifies and deletes students with their
// ledger rows, logs changes of study state, deletes a grade, sets the
// graduation mark, and creates a fee year's ledger rows ("更新", "整理").
class Tstuinto : public ui::Window {
    Q_OBJECT
public:
    explicit Tstuinto(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton5;   // 增加 / 放弃
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton6;   // 更新
    QToolButton* ToolButton7;   // 整理
    QToolButton* ToolButton10;  // 退出

    // query conditions, declared on the panel
    QGroupBox* GroupBox1;
    std::unique_ptr<QueryPanel> Conditions;
    QComboBox* ComboBox1;   // grade
    QComboBox* ComboBox10;  // education level
    QComboBox* ComboBox2;   // department
    QComboBox* ComboBox3;   // major
    QComboBox* ComboBox7;   // class
    QComboBox* ComboBox12;  // category
    QComboBox* ComboBox15;  // study state
    QLineEdit* Edit6;       // part of the name
    QLineEdit* Edit7;       // ID number
    QLineEdit* Edit8;       // examinee number
    QLineEdit* Edit9;       // student number
    QComboBox* ComboBox8;   // fee year
    QCheckBox* CheckBox2;   // 已毕业学生
    QRadioButton* RadioButton1;  // 全部更新
    QRadioButton* RadioButton2;  // 个别更新
    QCheckBox* CheckBox1;        // carry last year's due over

    // student card
    QGroupBox* GroupBox2;
    QComboBox* ComboBox11;  // education level
    QComboBox* ComboBox13;  // category
    QComboBox* ComboBox14;  // study state
    QLineEdit* Edit1;       // ID number
    QLineEdit* Edit2;       // examinee number
    QLineEdit* Edit3;       // student number
    QLineEdit* Edit4;       // bank card number
    QComboBox* ComboBox9;   // grade
    QComboBox* ComboBox4;   // department
    QComboBox* ComboBox5;   // major
    QComboBox* ComboBox6;   // class
    QLineEdit* Edit13;      // name
    QComboBox* ComboBox16;  // gender
    QPushButton* Button3;   // delete a grade
    QPushButton* Button2;   // graduation mark
    QPushButton* Button1;   // never shown

    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;   // the grid: rows of the register the last query read
    db::DataSet* ADOQuery2;   // majors
    db::DataSet* ADOQuery3;   // departments
    db::DataSet* ADOQuery4;   // classes
    db::DataSet* ADOQuery5;   // look-ups of the card
    db::DataSet* ADOQuery7;   // education levels
    db::DataSet* ADOQuery8;   // categories
    db::DataSet* ADOQuery10;  // study states
    ui::EditBar* Bar;

    // The state the window keeps for the whole run.
    ui::EditMode EditMode() const { return Bar->Mode(); }
    QString OldStudyState;  // the card's state name when "修改" began
    QString OldIdnum;       // the card's ID number and name then: they find
    QString OldStuname;     // the student's ledger rows on save
    QDate StateChangeDate;  // set by the study-state change dialog's "确定"
    QString StateChangeReason;
    db::Statement LastQuerySql;           // the last query's SELECT, without ORDER BY
    db::Statement LastQueryWhere;         // its conditions: " where …", or empty
    db::Statement LastQueryLedgerWhere;   // the same as " and b.…" pieces, or empty
    QString LastQueryRegister;        // student or zstudent

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton5Click();   // 增加 / 放弃
    void ToolButton4Click();   // 修改 / 放弃
    void ToolButton3Click();   // 保存
    void ToolButton2Click();   // 删除
    void ToolButton6Click();   // 更新
    void ToolButton7Click();   // 整理
    void ToolButton10Click();  // 退出
    void Button3Click();       // delete a grade
    void Button2Click();       // graduation mark
    // the query's class chosen without a department (the cascades of the
    // lists are the panel's and CardLists')
    void ComboBox7Change();
    // the grid's current row onto the card
    void FillStudentCard();

private:
    void BuildLayout();
    void OpenGrid(const db::Statement& sql);
    void ReloadGrid();
    void FillLists();
    bool Save(ui::EditMode mode);
    void Delete();

    ui::Card Card;
    // the codes of the card's level, category and state names
    QHash<QString, QString> levelCodes_, categoryCodes_, stateCodes_;
    std::unique_ptr<CascadingPickLists> CardLists;  // department, major, class of the card
    QVariant modifiedRow_;  // the key (xid) of the row being modified
};

extern Tstuinto* stuinto;
