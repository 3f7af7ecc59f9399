/*
 * Builds the plain grid workbook of a grid and saves it. GridWorkbook writes the captions, one row
 * per record and then the footer rows into a single sheet. ExportGrid saves that workbook under
 * `path`, with the sheet named by SheetNameForFile. NumberOf decides for each value whether its
 * cell becomes a number or the grid's display text.
 */
#include "common/GridExport.h"

#include <optional>

#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/ui/Grid.h"
#include "platform/xls/XlsWriter.h"

namespace xls {

namespace {

// The number a cell is written as; an amount goes through Money, so the
// cell holds the nearest double to the exact amount.
std::optional<double> NumberOf(const QVariant& v) {
    // Money is tested before the switch because its type id is not one of the built-in cases.
    // Every other type outside the listed integer and floating types, such as a string or a date,
    // gets nullopt and is written as text.
    if (v.typeId() == qMetaTypeId<db::Money>()) return v.value<db::Money>().ToDouble();
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

}  // namespace

Workbook GridWorkbook(const ui::Grid& grid, const QString& sheetName) {
    Workbook book;
    Sheet& sheet = book.AddSheet(sheetName);
    const db::DataSet* ds = grid.DataSet();
    if (!ds) return book;
    const QList<int> columns = grid.VisibleColumns();
    const int n = ds->RecordCount();
    // The size check runs before any cell is written. The rows counted are the caption row, n
    // records and the footer rows: 3 records and 1 footer row make 5 rows.
    if (n + 1 + grid.FooterRowCount() > kMaxRows || columns.size() > kMaxColumns)
        throw XlsError(QStringLiteral("表格有%1行、%2列，超出Excel 97-2003文件的上限（%3行、%4列），不能输出。")
                           .arg(n + 1 + grid.FooterRowCount())
                           .arg(columns.size())
                           .arg(kMaxRows)
                           .arg(kMaxColumns));
    for (int i = 0; i < columns.size(); ++i) sheet.SetText(0, i, grid.ColumnCaption(columns[i]));
    for (int r = 0; r < n; ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = ds->Value(r, columns[i]);
            // A null value leaves its cell empty rather than writing zero or empty text.
            if (v.isNull()) continue;
            if (const auto number = NumberOf(v)) sheet.SetNumber(r + 1, i, *number);
            else sheet.SetText(r + 1, i, ds->DisplayText(r, columns[i]));
        }
    }
    for (int f = 0; f < grid.FooterRowCount(); ++f) {
        for (int i = 0; i < columns.size(); ++i) {
            // a caption, a count or a sum
            const QVariant v = grid.FooterValue(columns[i]);
            // An invalid or empty footer value leaves the cell empty. Footer rows start right
            // after the last record row, at row n + 1 + f.
            if (!v.isValid() || v.toString().isEmpty()) continue;
            if (const auto number = NumberOf(v)) sheet.SetNumber(n + 1 + f, i, *number);
            else sheet.SetText(n + 1 + f, i, v.toString());
        }
    }
    return book;
}

void ExportGrid(const ui::Grid& grid, const QString& path) { SaveWorkbook(GridWorkbook(grid, SheetNameForFile(path)), path); }

}  // namespace xls
