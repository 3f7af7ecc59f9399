#pragma once
#include <QString>

#include "platform/xls/Workbook.h"

namespace xls {

// Reads an Excel 97-2003 workbook (BIFF8, and the BIFF5 of Excel 5.0/95)
// into the model: the sheets in file order with their names and cell values.
// A date, time or date-time cell becomes its serial number with a date
// format, as Excel keeps it. The file itself is only read.
// Throws XlsError with a message naming the file for a missing, empty,
// damaged, password-protected or foreign file.
Workbook ReadWorkbook(const QString& path);

}  // namespace xls
