/*
 * Finishes a grid's exported workbook as a report shaped by the calling window's profile.
 * FormatExcelReport builds the plain workbook and inserts two rows for a merged title. It may cut
 * the sheet down to the bank card columns, then sets fonts, the title and header rows, number
 * formats and borders before saving. TitleRange and ReportLastRow derive those ranges from the
 * column and record counts, and a progress bar on the status bar tracks the steps.
 */
#include "common/FormatExcelReport.h"

#include <QFontInfo>
#include <QTableView>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ProgressBar.h"
#include "common/GridExport.h"
#include "platform/xls/XlsWriter.h"

namespace {

// The finishing profile of every calling window.
const ReportProfile kProfiles[] = {
    {ReportCaller::sfcx, "sfcx", 15, 3, 39, LastRowRule::A, true},
    {ReportCaller::rqtj, "rqtj", 15, 3, 39, LastRowRule::A, false},
    {ReportCaller::sftj, "sftj", 20, 2, 39, LastRowRule::B, false},
    {ReportCaller::wydk, "wydk", 20, 2, 34, LastRowRule::A, false},
    {ReportCaller::xjsf, "xjsf", 16, 2, 34, LastRowRule::B, false},
    {ReportCaller::tfcx, "tfcx", 16, 2, 34, LastRowRule::B, false},
    {ReportCaller::sffx, "sffx", 16, 2, 43, LastRowRule::B, false},
    {ReportCaller::xxztbgcx1, "xxztbgcx1", 16, 2, 34, LastRowRule::A, false},
    {ReportCaller::dcdz, "dcdz", 12, 2, 34, LastRowRule::A, false},
    {ReportCaller::gczsf, "gczsf", 14, 2, 34, LastRowRule::C, false},
    {ReportCaller::zxj, "zxj", 15, 3, 39, LastRowRule::C, false},
};

// The progress bar on the caller's status bar; gone when the routine ends,
// also by an exception.
class ReportProgress {
public:
    // Without a status bar no bar is made, and Step does nothing.
    ReportProgress(QWidget* statusBar, const ReportProfile& p) {
        if (!statusBar) return;
        bar_ = std::make_unique<ui::ProgressBar>(statusBar);
        bar_->setGeometry(2, p.barTop, 800, p.barHeight);
        // The steps below add up to 18 of these 20.
        bar_->setRange(0, 20);
        bar_->SetStep(1);
        bar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(255, 0, 0); }"));
        bar_->show();
    }
    void Step(int steps = 1) {
        if (!bar_) return;
        for (int i = 0; i < steps; ++i) bar_->StepIt();
        bar_->repaint();
    }
    void Remove() { bar_.reset(); }

private:
    std::unique_ptr<ui::ProgressBar> bar_;
};

}  // namespace

const ReportProfile& ReportProfileOf(ReportCaller caller) {
    for (const ReportProfile& p : kProfiles)
        if (p.caller == caller) return p;
    // A caller without a profile of its own is finished like sfcx.
    return kProfiles[0];
}

QString TitleRange(int columns, int limit) {
    // A title spans from five columns up to the profile's limit; outside that range the empty
    // result refuses the title.
    if (columns < 5 || columns > limit) return QString();
    return QStringLiteral("A1:") + xls::ColumnLetters(columns - 1) + QStringLiteral("1");
}

// Data starts at sheet row 4, under the two inserted rows and the header, and always covers at
// least two rows: 10 records give 13 under A, 14 under B with footer flag "1", and 14 under C.
int ReportLastRow(LastRowRule rule, int records, const QString& footerFlag) {
    switch (rule) {
    case LastRowRule::A: return std::max(records, 2) + 3;
    case LastRowRule::B: return std::max(records, 2) + 3 + (footerFlag == QLatin1String("1") ? 1 : 0);
    case LastRowRule::C: return std::max(records + 1, 2) + 3;
    }
    return 0;
}

void FormatExcelReport(const ui::Grid& grid, const QString& fileName, const QString& title,
                       const QString& footerFlag, QWidget* statusBar, ReportCaller caller, bool bankCardLayout) {
    const ReportProfile& profile = ReportProfileOf(caller);
    ReportProgress progress(statusBar, profile);

    // The plain grid workbook, as the export wrote it.
    xls::Workbook book = xls::GridWorkbook(grid, xls::SheetNameForFile(fileName));
    xls::Sheet& sheet = book.sheet(0);
    progress.Step(2);

    // Two rows above the header, the first for the title, so the header becomes row 3 (index 2).
    sheet.InsertRows(0, 2);
    progress.Step(2);

    // The family the grid's font actually resolved to.
    const QString gridFont = QFontInfo(grid.View()->font()).family();
    sheet.SetFont(xls::Range::All(), xls::Font{gridFont, 10, false});
    progress.Step(2);

    const db::DataSet* ds = grid.DataSet();
    const int records = ds ? ds->RecordCount() : 0;
    // At least one column, so a missing or empty data set fails TitleRange.
    const int columns = std::max(ds ? ds->FieldCount() : 0, 1);
    QString titleRange = TitleRange(columns, profile.columnLimit);
    progress.Step(2);

    // Only when the caller asks for it and its profile allows it; each deletion indexes the
    // columns left by the one before.
    if (bankCardLayout && profile.bankCardLayout) {
        // Keeps 银行卡号, 身份证号, 班级名称 and 姓名 of the fee records grid.
        sheet.DeleteColumns(0, 6);
        sheet.DeleteColumns(2, 4);
        sheet.DeleteColumns(4, 22);
        const double widths[] = {17, 17, 22, 12};
        for (int c = 0; c < 4; ++c) sheet.SetColumnWidth(c, widths[c]);
        titleRange = QStringLiteral("A1:D1");
    }

    // Thrown before saving, so the file keeps the plain export, and the bar goes with the
    // unwinding.
    if (titleRange.isEmpty())
        throw xls::XlsError(
            QStringLiteral("表格有%1列，报表标题只能跨5至%2列，EXCEL文档未能加上标题和格式，文件中是未加格式的表格。")
                .arg(columns)
                .arg(profile.columnLimit));
    const xls::Range titleCells = xls::Range::Parse(titleRange);
    sheet.Merge(titleCells);
    sheet.SetRowHeight(0, 30);
    sheet.SetWrap(xls::Range::Rows(0, 0), true);
    sheet.SetText(0, 0, title);
    sheet.SetAlignment(xls::Range::Cell(0, 0), xls::HAlign::Center);
    sheet.SetFont(xls::Range::Cell(0, 0), xls::Font{QStringLiteral("宋体"), 16, true});
    sheet.SetRowHeight(2, 40);
    sheet.SetAlignment(xls::Range::Rows(2, 2), xls::HAlign::Center);
    sheet.SetWrap(xls::Range::Rows(2, 2), true);
    progress.Step(2);

    const int lastRow = ReportLastRow(profile.lastRowRule, records, footerFlag);
    // The last column's letters follow "A1:": "A1:D1" gives "D", and "A1:AB1" gives "AB".
    const QString letters = titleRange.mid(3, titleRange.size() > 5 ? 2 : 1);
    // Two decimals from column E, from the header row through the last data row.
    sheet.SetNumberFormat(xls::Range::Parse(QStringLiteral("E3:%1%2").arg(letters).arg(lastRow)),
                          QStringLiteral("0.00"));
    sheet.SetBorders(xls::Range::Parse(QStringLiteral("A3:%1%2").arg(letters).arg(lastRow)), xls::AllEdges);
    progress.Step(4);

    // Written beside the chosen file and put in its place in one step: the
    // plain grid workbook stays when anything fails.
    xls::SaveWorkbook(book, fileName);
    progress.Step(4);
    // The bar goes before the message waits for OK.
    progress.Remove();

    ui::Message(QStringLiteral("EXCEL文档输出完成。"), QStringLiteral("输出EXCEL文档"), ui::Icon::Information,
                ui::Buttons::Ok, nullptr);
}
