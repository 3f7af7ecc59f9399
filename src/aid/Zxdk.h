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

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

namespace aid {
struct ImportedLoans;
}

// "助学贷款数据导入": imports the lender's transfer list of a loan year
// ("贷款"), lists the refunds due ("退费"), imports the loan-applicant flags
// ("贷款申请标志"); books the year's loans into the ledger ("记账"), takes
// them out again ("恢复"), lists them ("查询") and writes the grid to a
// workbook ("输出").
class Tzxdk : public ui::Window {
    Q_OBJECT
public:
    explicit Tzxdk(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton5;   // 导入
    QToolButton* ToolButton2;   // 查询
    QToolButton* ToolButton6;   // 记账
    QToolButton* ToolButton1;   // 恢复
    QToolButton* ToolButton7;   // 输出
    QToolButton* ToolButton10;  // 退出

    QComboBox* ComboBox1;  // 贷款年份
    QLineEdit* Edit2;      // 数据导入日期
    QRadioButton* RadioButton1;  // 贷款
    QRadioButton* RadioButton2;  // 退费
    QRadioButton* RadioButton3;  // 贷款申请标志
    QCheckBox* CheckBox1;        // 取消标志
    QGroupBox* GroupBox1;        // frame of the grid
    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;  // what the grid shows

    QString PanelText(int panel) const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void FormActivate();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void ToolButton5Click();   // 导入
    void ToolButton2Click();   // 查询
    void ToolButton6Click();   // 记账
    void ToolButton1Click();   // 恢复
    void ToolButton7Click();   // 输出
    void ToolButton10Click();  // 退出

private:
    // The loan year, trimmed; empty after "请选择贷款年份。" when it is not
    // four digits.
    QString Year();
    void ImportTransfers(const QString& year, const QString& path);
    void ImportFlags(const QString& year, const QString& path);
    // The year's transfers; `made` by an import just now: its rows, not read.
    void ShowLoans(const QString& year, const aid::ImportedLoans* made = nullptr);
    void ShowList(const db::Statement& list, const QString& caption, const QStringList& sums);
    void ShowFooters(const QString& caption, const QStringList& sums);
    void SetPanel(const QString& text);

    QLabel* panels_[2];
};

extern Tzxdk* zxdk;
