#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "platform/xls/Workbook.h"

namespace xls {

// ---------------------------------------------------------------- sheet listing

// Table names as the Excel provider lists a workbook's sheets: the sheet
// name and "$" ("Sheet1$"), in single quotes when the name holds anything
// but letters, digits and "_" or begins with a digit ("'x y$'").
QString JetTableName(const QString& sheetName);
// The table names of all sheets in the provider's order: sorted by the
// listed name in the order of the GBK code page (Chinese names by their
// pinyin, "说明$" before "新生$"), letter case ignored, so that "'x y$'"
// comes before "A2013$" and "data$" before "list$" whatever the order of
// the tabs. Everything else keeps the
// order of the sheets in the file.
QStringList JetTableNames(const Workbook& book);
// The sheet a table name names ("Sheet1$", "'x y$'", "[Sheet1$]"; letter
// case ignored); -1 when none.
int FindJetTable(const Workbook& book, const QString& tableName);

// ---------------------------------------------------------------- cell to text
//
// A cell read "as text" (what the imports take from a workbook):
// - a text cell: its text, unchanged;
// - a true/false cell: "TRUE" or "FALSE", as the spreadsheet shows them;
// - an empty cell (also one that held an error value): "";
// - a number, unless its format shows a date or time: at most 15
//   significant digits, the precision the file keeps, rounded from the
//   stored value and never followed by invented ones; in plain decimal
//   notation, never with an exponent and without trailing zeros: a whole
//   number as its digits (an 18-digit ID number stored as a number reads
//   "110101199003071000", 1e20 reads "100000000000000000000"), a fraction in
//   its shortest form ("1234.56", "0.3" for 0.1 + 0.2, "-0.1"). Other number
//   formats ("0.00", "0%") do not change the text.
// - a number whose format shows a date, a time or both (any of y, m, d, h,
//   s outside quotes and brackets; [h], [m], [s] mark a duration), in ISO
//   form:
//   - a date "yyyy-MM-dd" (the time of day is left out);
//   - a date and time "yyyy-MM-dd HH:mm:ss";
//   - a time of day "HH:mm:ss" (a value over a day shows its time of day, as
//     the spreadsheet does);
//   - a duration "H:mm:ss" with all its hours ("36:00:00" for a day and a
//     half, never wrapped at 24);
//   the time is rounded to the whole second, or to the fraction the format
//   shows ("ss.0", up to three digits, which the text then shows too), before
//   it is split into day and time, so that 23:59:59.5 becomes 00:00:00 of the
//   next day, never 23:59:59 of the same. Days count in the workbook's date
//   system (Sheet::Date1904); in the 1900 system serial 0 reads "1900-01-00"
//   and day 60 "1900-02-29", as the spreadsheet shows them (the days before
//   it are one off from the later ones). A negative value, or one past
//   9999-12-31, which the spreadsheet shows as "####", reads as the number.

// How a number format shows a number; the fraction digits of its seconds.
struct NumberShape {
    enum Kind : std::uint8_t { Number, Date, DateTime, Time, Duration } kind = Number;
    std::uint8_t decimals = 0;
};
NumberShape ShapeOfFormat(const QString& format);
// Whether an Excel number format shows a date or a time.
bool IsDateFormat(const QString& format);

// A number by the rule above, without format.
QString NumberText(double value);
// A cell by the rule above.
QString CellText(const Sheet& sheet, int row, int column);
// A cell as a value: text cells give QString, true/false cells bool, number
// cells double, date and time cells QDate, QDateTime or QTime (rounded as the
// text is; the number where no real day or time of day matches: the 1900
// system's days 0 and 60, durations of a day or more, "####" values), empty
// cells a null QVariant.
QVariant CellValue(const Sheet& sheet, int row, int column);
// A value as text by the same rule (QDate, QDateTime and QTime as above).
QString CellText(const QVariant& value);

// ---------------------------------------------------------------- tables

// A sheet read as a table: the texts of row 1 name the columns ("F3" for an
// empty heading in column 3), every later row up to the last used one is a
// record, rows counted from 0. The table reads the sheet in place: the sheet
// (its workbook) must outlive the table.
class Table {
public:
    QStringList columns;

    int RowCount() const { return rowCount_; }
    // Column of a heading, letter case and outer blanks ignored; -1 when none.
    int ColumnIndex(const QString& name) const;
    // Columns of the headings a SELECT names; throws XlsError naming the first
    // heading the sheet lacks.
    std::vector<int> RequireColumns(const QStringList& names) const;
    QVariant Value(int row, int column) const;  // as CellValue
    QString Text(int row, int column) const;    // as CellText
    // Text without its outer white space (as QString::trimmed); a text with
    // none stays shared with the sheet's, not copied.
    QString TrimmedText(int row, int column) const;
    // Whether the cell holds a number shown as a number (not as a date or time).
    bool IsNumber(int row, int column) const;

private:
    friend Table ReadTable(const Sheet& sheet);
    const Sheet* sheet_ = nullptr;  // read in place, never copied
    std::vector<NumberShape> shapes_;  // by style id of the sheet
    mutable std::vector<QString> sharedTexts_;  // the shared strings read so far, by number
    int rowCount_ = 0;
};

Table ReadTable(const Sheet& sheet);
// The sheet the table name names; throws XlsError when there is none.
Table ReadTable(const Workbook& book, const QString& tableName);
// Not of a workbook or sheet about to go: the table would read freed memory.
Table ReadTable(Sheet&& sheet) = delete;
Table ReadTable(Workbook&& book, const QString& tableName) = delete;

}  // namespace xls
