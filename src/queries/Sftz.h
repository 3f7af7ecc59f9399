#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include "common/PayerPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

namespace schema {
struct FeeItem;
}

// "收费调账": finds one student, shows his rows of two fee items side by
// side and moves money he paid from a row of the one (调出) to a row of the
// other (调入), the ledger and the adjustment log following in the same
// transaction. Only for an operator of full rights.
class Tsftz : public ui::Window, public common::PayerEdits {
    Q_OBJECT
public:
    explicit Tsftz(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 调账
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 检索条件
    // Edit1 to Edit8: the payer boxes (common::PayerEdits)
    QComboBox* ComboBox2;  // education level
    QDateEdit* DateTimePicker1;  // import dates from
    QDateEdit* DateTimePicker2;  // … to
    QComboBox* ComboBox1;        // fee year
    QDateEdit* DateTimePicker3;  // adjustment date

    QGroupBox* GroupBox2;  // 调出
    QComboBox* ComboBox3;  // out item
    ui::Grid* DBGridEh1;
    QRadioButton* RadioButton1;  // 整笔调出
    QRadioButton* RadioButton2;  // 部分调出
    QLabel* Label4;              // 调出金额：
    QLineEdit* Edit9;            // the amount
    QGroupBox* GroupBox4;        // 调入方式
    QRadioButton* RadioButton3;  // 增行方式
    QRadioButton* RadioButton4;  // 修改方式

    QGroupBox* GroupBox3;  // 调入
    QComboBox* ComboBox4;  // in item
    ui::Grid* DBGridEh2;
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the student lookup
    db::DataSet* ADOQuery2;  // out rows
    db::DataSet* ADOQuery3;  // in rows
    db::DataSet* ADOQuery5;  // the level's fee items

    common::PayerPanel Payer;  // Edit1 to Edit8

public slots:
    void FormShow() override;
    void FormClose() override;
    void ComboBox2Change();
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();
    void Edit4Exit();
    void ComboBox3Change();
    void ComboBox4Change();
    void DateTimePicker1Change();
    void DateTimePicker2Change();
    void ConditionsChange();  // the fee year or an import date
    void RadioButton1Click();
    void RadioButton2Click();
    void ComboBox3Exit();  // the out choice
    void ComboBox4Exit();  // the in choice
    void ToolButton1Click();  // 调账
    void ToolButton10Click();  // 退出

private:
    void FindAdjustStudent(QLineEdit* key);
    void ChooseOut();
    void ChooseIn();
    void MoveMoney();
    void OpenRows(db::DataSet* rows, ui::Grid* grid, const schema::FeeItem& item, bool outSide);
    bool YearRefused();
    // What the boxes show of the payer, the keys as compared.
    QStringList PayerShown() const;
    // Empties both grids and disables 调账: the choices were made for
    // another payer or level.
    void DropChoices();
    // The fee year and the import dates the rows are read for.
    QStringList Conditions() const;

    const schema::FeeItem* outItem_ = nullptr;  // the item of the out rows
    const schema::FeeItem* inItem_ = nullptr;   // the item of the in rows
    QVariant askedKey_;  // the exported row the out choice asked about
    QString level_;      // the level the item lists were filled for
    QStringList outFor_, inFor_;  // the payer each grid's rows were read for
    QStringList readOn_;          // the conditions the grids' rows were read on
};

extern Tsftz* sftz;
