#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <memory>

#include "bank/WithholdingImport.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// The window both bank imports share: fee year, date, fee item, the grid of
// the students the last import did not find, and the status line with its
// totals. Each import window adds its "导入".
class BankImportWindow : public ui::Window {
    Q_OBJECT
public:
    BankImportWindow(const QString& title, bool boldStatus, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* ComboBox1;  // 数据导入年份
    QLabel* Label2;
    QLineEdit* Edit2;      // 数据导入日期
    QGroupBox* GroupBox2;  // 收费项目
    QRadioButton* RadioButton1;  // 学费
    QRadioButton* RadioButton2;  // 住宿费
    QRadioButton* RadioButton3;  // 教材费
    QRadioButton* RadioButton4;  // 军训费及其它, not shown
    QGroupBox* GroupBox1;
    ui::Grid* DBGridEh1;
    db::DataSet* ADOQuery1;
    QPushButton* Button1;  // 导入
    QPushButton* Button2;  // 输出
    QPushButton* Button3;  // 退出
    QStatusBar* StatusBar1;

    QString PanelText(int panel) const;

public slots:
    void FormShow() override;
    void FormClose() override;
    virtual void Button1Click() = 0;
    void Button2Click();
    void Button3Click();

protected:
    const schema::FeeItem& ChosenItem() const;
    // The fee year typed or chosen, or "" after saying it is not four digits.
    QString CheckedYear();
    // The file to import after the operator confirmed it; "" when none.
    QString ChooseFile();
    // Runs the import: its steps in one transaction, then the grid of its
    // rows whose student was not found, the status line and the closing
    // message; `noneAdded` is the message when it added nothing.
    void RunImport(common::ImportRunner& run, bank::WithholdingImport& import, const QString& statusWords,
                   const QString& noneAdded);

private:
    QList<QLabel*> panels_;
};
