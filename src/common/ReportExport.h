#pragma once
#include <QString>

#include "common/FormatExcelReport.h"

class QWidget;

namespace ui {
class Grid;
}

// "输出" of a grid. Before any list was made (the grid's data set closed):
// "没有可输出的数据。" and nothing else. Else asks for the file ("保存为",
// "*.xls"); without a name shows "没有正确的文件名。" (caption "信息", error
// icon) and writes nothing; else writes the grid's plain workbook there
// (".xls" added to a name without one). False when nothing was written.
bool ExportPlainGrid(QWidget* window, const ui::Grid& grid);
// The same, finished as the caller's titled report with the title.
bool ExportTitledReport(QWidget* window, const ui::Grid& grid, const QString& title, QWidget* statusBar,
                        ReportCaller caller, const QString& footerFlag = QString());
