#pragma once
#include <QString>
#include <vector>

#include "platform/xls/Workbook.h"

namespace xls {

// A cell that holds an error value (#N/A, #DIV/0!, ...), as a constant or as
// the stored result of a formula. The model keeps such a cell empty.
struct ErrorCell {
    int sheet = 0;  // index of the sheet in the workbook read
    int row = 0, column = 0;
    QString error;  // as the spreadsheet shows it: "#N/A"
    bool operator==(const ErrorCell& o) const {
        return sheet == o.sheet && row == o.row && column == o.column && error == o.error;
    }
};

// Reads an Excel 97-2003 workbook (BIFF8 in a compound file, and the BIFF5
// of Excel 5.0/95) into the model:
// - the worksheets in the order of their tabs, with their names (chart and
//   macro sheets are left out); the date system of the workbook;
// - text, number and true/false cells; a formula cell as the result the file
//   stores for it (number, text or true/false); an error value as an empty
//   cell, listed in `errors` when given (the list is emptied first);
// - each value cell's number format (dates and times are numbers with a date
//   format, as Excel keeps them); merged ranges. Blank cells, fonts, borders,
//   heights and widths are not read.
// The size the file states for a sheet is not relied on: the sheet holds
// the cells the file holds.
// The file is only read. Every offset and length taken from it is checked:
// a missing, empty, foreign, password-protected or damaged file throws
// XlsError with one message naming the file and the reason.
Workbook ReadWorkbook(const QString& path, std::vector<ErrorCell>* errors = nullptr);

}  // namespace xls
