/*
 * Exports a grid to an .xls file the operator names, and builds the texts that report titles start
 * with. ExportPath refuses a grid whose data set is missing or closed, then asks for the name
 * through AskXlsPath. Both export functions stop on an empty path and otherwise write the grid's
 * workbook; ExportTitledReport then formats that file with the title.
 */
#include "common/ReportExport.h"

#include <QFileInfo>
#include <QWidget>

#include "common/GridExport.h"
#include "platform/db/DataSet.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

namespace {

// The file chosen, "" when there is nothing to write or no name was given
// (the operator has been told).
QString ExportPath(QWidget* window, const ui::Grid& grid) {
    // A missing data set is treated like a closed one.
    if (!grid.DataSet() || !grid.DataSet()->Active()) {
        ui::Message(QStringLiteral("没有可输出的数据。"), QStringLiteral("提示信息"), ui::Icon::Information,
                    ui::Buttons::Ok, window);
        return QString();
    }
    const QString path = AskXlsPath(window, QStringLiteral("保存为"));
    // Redraws the window once a name is chosen, before the export work starts.
    if (!path.isEmpty()) window->repaint();
    return path;
}

}  // namespace

QString AskXlsPath(QWidget* window, const QString& caption, QWidget* owner) {
    QString path = ui::GetSaveFileName(window, caption, QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        ui::Message(QStringLiteral("没有正确的文件名。"), QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok,
                    owner);
        return path;
    }
    // A name with no suffix gets .xls: report becomes report.xls, while report.txt is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    return path;
}

QString CollegeTitle(const QString& grade, const QString& department, const QString& major,
                     const QString& group) {
    QString title = QStringLiteral("澜岳学院");
    if (!grade.isEmpty()) title += grade + QStringLiteral("级");
    // Each pick goes through SplitPicked for its name, is cut to 60 characters and trimmed, then
    // appended in the order department, major, class.
    for (const QString& picked : {department, major, group})
        title += ui::Trimmed(ui::LeftCharacters(ui::SplitPicked(picked).name, 60));
    return title;
}

QString DaysTitle(const QDate& first, const QDate& last) {
    return first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") +
           last.toString(QStringLiteral("yyyy-MM-dd"));
}

bool ExportPlainGrid(QWidget* window, const ui::Grid& grid) {
    const QString path = ExportPath(window, grid);
    if (path.isEmpty()) return false;
    xls::ExportGrid(grid, path);
    return true;
}

bool ExportTitledReport(QWidget* window, const ui::Grid& grid, const QString& title, QWidget* statusBar,
                        ReportCaller caller, const QString& footerFlag) {
    const QString path = ExportPath(window, grid);
    if (path.isEmpty()) return false;
    xls::ExportGrid(grid, path);
    FormatExcelReport(grid, path, title, footerFlag, statusBar, caller);
    return true;
}
