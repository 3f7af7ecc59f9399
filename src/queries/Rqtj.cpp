/*
 * A window that sums the fees of a date period. 统计 runs RunFeeSummary for the two picked dates
 * inside Compute, then reopens the grid's data set on SummaryResultSql for the connection's
 * backend. The period of a successful run is kept in the static SummaryStartDate and
 * SummaryEndDate, which Title reads, so 输出 and 打印 carry the period of the last completed run, not
 * the dates the pickers show now. Both store that title in SummaryTitle before they export or
 * preview.
 */
#include "queries/Rqtj.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <tuple>

#include "common/ReportExport.h"
#include "platform/db/Connection.h"
#include "platform/ui/FormParts.h"
#include "queries/RqtjPrint.h"
#include "queries/RqtjSummary.h"

Trqtj* rqtj = nullptr;
// Static, so every Trqtj shares them and they outlive the window; they stay empty until a run
// succeeds.
QString Trqtj::SummaryStartDate;
QString Trqtj::SummaryEndDate;
QString Trqtj::SummaryTitle;

Trqtj::Trqtj(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费汇总统计"));
    Place(ui::Placement::CentreOnScreen, {608, 531});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("统计"), QStyle::SP_FileDialogContentsView);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("打印"), QStyle::SP_FileIcon);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // two dates, today at each showing; they give no condition of their own
    GroupBox1 = new QGroupBox(QStringLiteral("统计日期区间"), this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{});
    // Dates gives back the two pickers as a pair; Summary reads the first as the start and the
    // second as the end.
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", QString(), QStringLiteral("起始日期："));
    Conditions->LayOut(1);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewStatusBar(this);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Trqtj::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Trqtj::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Trqtj::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Trqtj::ToolButton10Click);
}

void Trqtj::FormShow() { Conditions->Fill(); }

void Trqtj::FormClose() { ui::CloseDataSets(this); }

void Trqtj::ToolButton10Click() { close(); }

// --- the run

void Trqtj::ToolButton1Click() {
    Run([&] { Summary(); });
}

// The thirty rows of the period into the session's nissin, then shown; a
// start after the end sums nothing. A failure leaves the rows shown before.
void Trqtj::Summary() {
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    db::Connection* c = WindowConnection();
    // When Compute reports a failure, the stored period and the grid are left as they were, so the
    // titles still match the rows shown.
    if (!Compute([&] { RunFeeSummary(*c, from, to); })) return;
    SummaryStartDate = from.toString(QStringLiteral("yyyy-MM-dd"));
    SummaryEndDate = to.toString(QStringLiteral("yyyy-MM-dd"));
    // The data set is reopened only after the sums are written, so it reads the rows of this run.
    ADOQuery1->Close();
    ADOQuery1->Open(SummaryResultSql(WindowConnection()->backend()));
    DBGridEh1->View()->setColumnWidth(0, 40);
}

// --- the export and the print, titled with the period of the last run

QString Trqtj::Title() const {
    return QStringLiteral("澜岳学院") + SummaryStartDate + QStringLiteral("至") + SummaryEndDate +
           QStringLiteral("收费情况汇总表");
}

void Trqtj::ToolButton4Click() {
    Run([&] {
        SummaryTitle = Title();
        ExportTitledReport(this, *DBGridEh1, SummaryTitle, StatusBar1, ReportCaller::rqtj);
    });
}

void Trqtj::ToolButton2Click() {
    Run([&] {
        SummaryTitle = Title();
        // The print layout takes ADOQuery1 itself, so it prints the rows of the last successful
        // run.
        Tsfprn1::Layout(SummaryTitle, ADOQuery1).Preview(this);
    });
}
