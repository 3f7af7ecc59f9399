#pragma once
#include <QString>

class QWidget;

namespace ui {
class Grid;
}

// The windows whose "输出" finishes its grid as a titled report; each has its
// finishing profile in FormatExcelReport.cpp.
enum class ReportCaller { sfcx, rqtj, sftj, wydk, xjsf, tfcx, sffx, xxztbgcx1, dcdz, gczsf, zxj };

// Rule for the last row of the table block: A max(n, 2) + 3; B the same plus
// one when the footer flag is "1"; C max(n + 1, 2) + 3.
enum class LastRowRule { A, B, C };

struct ReportProfile {
    ReportCaller caller;
    const char* window;  // the window object's name
    int barHeight;
    int barTop;
    int columnLimit;
    LastRowRule lastRowRule;
    bool bankCardLayout;  // the window may ask for the bank-card layout
};

const ReportProfile& ReportProfileOf(ReportCaller caller);

// "A1:" + the letters of column `columns` + "1" for 5 to `limit` columns;
// "" outside that span.
QString TitleRange(int columns, int limit);
// Last row (counted from 1) of the table block.
int ReportLastRow(LastRowRule rule, int records, const QString& footerFlag);

// Finishes the plain grid workbook that ExportGrid has just written from the
// same grid to `fileName` as a titled report: two rows inserted above the
// table, the title merged across the title range, fonts, row heights, the
// number format "0.00" and borders. A progress bar runs on `statusBar` while
// it works. The finished workbook is written beside the file and put in
// its place in one step; then "EXCEL文档输出完成。" is shown.
// On any failure it throws xls::XlsError (for the caller's ui::Guarded): the
// plain grid workbook stays under the name and no completion message shows.
// `bankCardLayout` is honoured only for a caller whose profile allows it.
void FormatExcelReport(const ui::Grid& grid, const QString& fileName, const QString& title,
                       const QString& footerFlag, QWidget* statusBar, ReportCaller caller,
                       bool bankCardLayout = false);
