#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/xls/Workbook.h"

namespace xls {

// Table names as the Excel provider lists a workbook's sheets: the sheet
// name and "$" ("Sheet1$"), in single quotes when the name holds anything
// but letters, digits and "_" or begins with a digit ("'x y$'").
QString JetTableName(const QString& sheetName);
// The table names of all sheets, in the order of the sheets in the file.
QStringList JetTableNames(const Workbook& book);
// The sheet a table name names ("Sheet1$", "'x y$'", "[Sheet1$]"; letter
// case ignored); -1 when none.
int FindJetTable(const Workbook& book, const QString& tableName);

// A sheet read as a table: the texts of row 1 name the columns ("F3" for an
// empty heading in column 3), every later row up to the last used one is a
// record. Values: text cells give QString, number cells double, cells with a
// date format QDate (QDateTime, QTime), empty cells a null QVariant.
class Table {
public:
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;

    int RowCount() const { return int(rows.size()); }
    // Column of a heading, letter case and outer blanks ignored; -1 when none.
    int ColumnIndex(const QString& name) const;
    // Columns of the headings a SELECT names; throws XlsError naming the first
    // heading the sheet lacks.
    std::vector<int> RequireColumns(const QStringList& names) const;
    const QVariant& Value(int row, int column) const { return rows[size_t(row)][size_t(column)]; }
    QString Text(int row, int column) const;
};

Table ReadTable(const Sheet& sheet);
// The sheet the table name names; throws XlsError when there is none.
Table ReadTable(const Workbook& book, const QString& tableName);

// A value as text: numbers as their digits ("110101199001011234" or
// "1234.5", never "1.1e+17"), dates "yyyy-MM-dd", nothing as "".
QString CellText(const QVariant& value);
// Whether an Excel number format shows a date or a time.
bool IsDateFormat(const QString& format);

}  // namespace xls
