#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "bank/CardLists.h"
#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "银行卡变动处理": lists students with the card number of their register
// ("信息表银行卡号") and of their ledger row ("收费表银行卡号"), changes one
// student's number in the register and in the ledger row of the change year
// with a row in the card change log `adminbank`, imports the finance
// office's collective card list and the bank's card return list, and shows
// the change log found through the dialog `yhk`.
class Tyhkbd : public ui::Window {
    Q_OBJECT
public:
    explicit Tyhkbd(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton3;   // 变更
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 查询条件
    QComboBox* ComboBox2;  // grade
    QComboBox* ComboBox3;  // department
    QComboBox* ComboBox4;  // major
    QComboBox* ComboBox5;  // class
    QComboBox* ComboBox6;  // education level: chooses the register
    QLineEdit* Edit2;      // ID number
    QLineEdit* Edit3;      // student number
    QLineEdit* Edit4;      // part of the name
    QComboBox* ComboBox1;  // change year: the fee year of the ledger rows concerned

    QGroupBox* GroupBox2;  // 学生信息 (or the caption of an import's result)
    ui::Grid* DBGridEh1;

    QGroupBox* GroupBox3;  // 银行卡变动
    QLineEdit* Edit5;      // old number (read-only)
    QLineEdit* Edit6;      // new number
    QDateEdit* DateTimePicker1;  // change date
    QLineEdit* Edit1;      // reason
    QRadioButton* RadioButton4;  // 已注册学生
    QRadioButton* RadioButton3;  // 未注册学生

    QPushButton* Button2;  // 银行卡变更信息查询
    QPushButton* Button1;  // 统一办理银行卡更新
    QPushButton* Button3;  // 导入银行卡信息
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the student list
    db::DataSet* ADOQuery5;  // an import's result list, the change log
    std::unique_ptr<QueryPanel> Conditions;

    // 1 while the grid shows the student list of the last "查询"; only then
    // do its rows copy into the boxes and does "变更" act
    int GridShowsStudents = 0;
    // whether a row of that list was copied into the boxes since the list
    // was made: "变更" acts on a row picked, never on the first row by itself
    bool RowPicked = false;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton3Click();   // 变更
    void ToolButton10Click();  // 退出
    void DBGridEh1MouseDown();  // a row copied into the boxes (also on keys)
    void Button1Click();  // 统一办理银行卡更新
    void Button3Click();  // 导入银行卡信息
    void Button2Click();  // 银行卡变更信息查询

private:
    void Query();
    void Change();
    void ShowList(db::DataSet* list, const db::Statement& select, const QString& caption);
    // The old-number column of the list as it was made.
    QString OldNumberField() const;
    // The caption of the first box (身份证号, 姓名, 学号, 原银行卡号) that no
    // longer shows the list's current row; empty when every one does.
    QString BoxNotShowingTheRow() const;
    // After a change: the list read again, on the student changed.
    void ShowChangedRow(const QString& id, const QString& name);

    // how the student list shown was made: its register, its mode
    QString listRegister_;
    bool listRegistered_ = true;
};

// The change log SELECT the dialog yhk builds, with its bound values; empty
// until a "确定" and after "退出".
extern db::Statement CardChangeQuerySql;

extern Tyhkbd* yhkbd;

namespace bank {

// Runs one card list import of the frame both import buttons share (and
// the bank file window): the year checked, the file asked for, the question,
// the list read and checked, then staged and carried in one transaction
// with the progress window shown and the window disabled. `shown` receives
// the counts and shows the result once the import has committed. Returns
// true when the import changed rows.
bool ImportCardList(ui::Window& window, CardList kind, const QString& yearText, const QString& reg,
                    const std::function<void(const CardListCounts&)>& shown);

}  // namespace bank
