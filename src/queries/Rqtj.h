#pragma once
#include <QDateEdit>
#include <QGroupBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "收费汇总统计": for a period, the money that came in by bank withholding
// (batch and single transfers) and at the cash desk and went back as daily
// refunds, by channel and fee item, in the thirty numbered rows of the fee
// summary; "输出" writes them as a titled workbook and "打印" previews the
// printed table, both titled with the period of the last run.
class Trqtj : public ui::Window {
    Q_OBJECT
public:
    explicit Trqtj(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 统计
    QToolButton* ToolButton4;   // 输出
    QToolButton* ToolButton2;   // 打印
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 统计日期区间
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    ui::Grid* DBGridEh1;
    QStatusBar* StatusBar1;
    db::DataSet* ADOQuery1;  // the rows of the last run
    std::unique_ptr<QueryPanel> Conditions;

    // The period of the last run (yyyy-MM-dd, empty before any) and the last
    // title built by the export or the print; they outlive the window's
    // closing.
    static QString SummaryStartDate;
    static QString SummaryEndDate;
    static QString SummaryTitle;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 统计
    void ToolButton4Click();   // 输出
    void ToolButton2Click();   // 打印
    void ToolButton10Click();  // 退出

private:
    void Summary();
    QString Title() const;
};

extern Trqtj* rqtj;
