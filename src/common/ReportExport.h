#pragma once
#include <QDate>
#include <QString>

#include "common/FormatExcelReport.h"

class QWidget;

namespace ui {
class Grid;
}

// The head of a report's title: "澜岳学院", the grade as typed followed by
// "级" (nothing without a grade), then the names of the department, major
// and class picked (at most 60 characters after the code; a text without
// a code whole), without separators.
QString CollegeTitle(const QString& grade, const QString& department, const QString& major,
                     const QString& group);

// The days of a report: the first, "至" and the last, as short dates.
QString DaysTitle(const QDate& first, const QDate& last);

// Asks for an .xls file to write (the dialog titled `caption`, "*.xls").
// Without a name shows "没有正确的文件名。" (caption "信息", error icon, over
// `owner`) and returns ""; else the name, ".xls" added when it has none.
QString AskXlsPath(QWidget* window, const QString& caption, QWidget* owner = nullptr);

// "输出" of a grid. Before any list was made (the grid's data set closed):
// "没有可输出的数据。" and nothing else. Else asks for the file ("保存为",
// "*.xls"); without a name shows "没有正确的文件名。" (caption "信息", error
// icon) and writes nothing; else writes the grid's plain workbook there
// (".xls" added to a name without one). False when nothing was written.
bool ExportPlainGrid(QWidget* window, const ui::Grid& grid);
// The same, finished as the caller's titled report with the title.
bool ExportTitledReport(QWidget* window, const ui::Grid& grid, const QString& title, QWidget* statusBar,
                        ReportCaller caller, const QString& footerFlag = QString());
