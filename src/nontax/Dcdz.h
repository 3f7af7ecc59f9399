#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <optional>

#include "common/QueryPanel.h"
#include "nontax/Reconciliation.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "非税导出数据对账": the bills a bank export logged, side by side with the
// tuition and accommodation withholding rows stamped with the same batches;
// "对账" lists every disagreement of the listed lines in the session's
// result, which "输出" saves as a titled report.
class Tdcdz : public ui::Window {
    Q_OBJECT
public:
    explicit Tdcdz(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;  // 查询
    QToolButton* ToolButton2;  // 对账
    QToolButton* ToolButton3;  // 输出
    QToolButton* ToolButton4;  // 退出

    QGroupBox* GroupBox1;        // 条件
    QComboBox* ComboBox1;        // fee year
    QDateEdit* DateTimePicker1;  // export dates from
    QDateEdit* DateTimePicker2;  // to
    QComboBox* ComboBox3;        // batch
    QComboBox* ComboBox2;        // level
    std::unique_ptr<QueryPanel> Conditions;

    QGroupBox* GroupBox2;  // 导出非税数据
    QGroupBox* GroupBox3;  // 对账结果
    QGroupBox* GroupBox4;  // 银行代扣学费
    QGroupBox* GroupBox5;  // 银行代扣住宿费
    ui::Grid* DBGridEh1;   // logged lines
    ui::Grid* DBGridEh4;   // result
    ui::Grid* DBGridEh2;   // tuition withholding
    ui::Grid* DBGridEh3;   // accommodation withholding
    db::DataSet* ADOQuery1;
    db::DataSet* ADOQuery2;
    db::DataSet* ADOQuery3;
    db::DataSet* ADOQuery8;
    QStatusBar* StatusBar1;

    // The query whose rows the grids show; "对账" reconciles it.
    const std::optional<nontax::ReconciliationQuery>& LastQuery() const { return last_; }

public slots:
    void FormShow() override;
    void FormClose() override;
    void ComboBox3Enter();     // the batch list
    void ToolButton1Click();   // 查询
    void ToolButton2Click();   // 对账
    void ToolButton3Click();   // 输出
    void ToolButton4Click();   // 退出
    void Synchronise();        // the withholding grids follow the log grid

private:
    void Message(const QString& text);

    std::optional<nontax::ReconciliationQuery> last_;
};

extern Tdcdz* dcdz;
