#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "platform/db/DataSet.h"
#include "platform/ui/Window.h"

// "修改身份证号": corrects the ID number of the fee query's current ledger
// row and of the student's other rows with the same name, card and old
// number, proposing the number the register holds for that name and card.
// The register and the other tables keep their numbers.
class Txgsfz : public ui::Window {
    Q_OBJECT
public:
    explicit Txgsfz(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // 收费表信息
    QLineEdit* Edit1;      // the ledger row's number
    QLineEdit* Edit2;      // its name
    QLineEdit* Edit3;      // its card
    QLineEdit* Edit4;      // the new number
    QGroupBox* GroupBox2;  // 学生表信息
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QPushButton* Button1;  // 修改
    QPushButton* Button2;  // 退出
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the register row found

    // Shows the dialog for the current row of the fee query's rows (their
    // base table costdata, key idno) and returns when it is closed.
    void Correct(db::DataSet* rows);

public slots:
    void FormShow() override;
    void FormClose() override;
    void Button1Click();  // 修改
    void Button2Click();  // 退出

private:
    void Change();
    bool HasRow() const;
    // Whether 原身份证号, 姓名 and 银行卡号 show the current row.
    bool ShowsCurrentRow() const;

    db::DataSet* rows_ = nullptr;
};

extern Txgsfz* xgsfz;
