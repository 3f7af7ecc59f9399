#pragma once
#include <QByteArray>
#include <QString>

#include "platform/xls/Workbook.h"

namespace xls {

// The workbook as the "Workbook" stream of an Excel 97-2003 file (BIFF8).
// Throws XlsError for a sheet beyond 65,536 rows or 256 columns, a cell text
// beyond 32,767 characters or a workbook without sheets.
QByteArray WorkbookStream(const Workbook& book);

// Saves the workbook as an Excel 97-2003 file. The file is written under a
// temporary name in the same folder and then put in place of the named file
// in one step: on any failure the file under that name stays as it was.
void SaveWorkbook(const Workbook& book, const QString& path);

// The sheet name Excel gives a single-sheet file: its name without the
// extension, less characters a sheet name cannot hold, at most 31 long.
QString SheetNameForFile(const QString& path);

}  // namespace xls
