#pragma once
#include <QByteArray>
#include <QString>

#include "platform/xls/Workbook.h"

namespace xls {

// The workbook as the "Workbook" stream of an Excel 97-2003 file (BIFF8).
// Throws XlsError for a sheet beyond 65,536 rows or 256 columns, a cell text
// beyond 32,767 characters or a workbook without sheets.
QByteArray WorkbookStream(const Workbook& book);

// The workbook as the "Book" stream of an Excel 5.0/95 file (BIFF5): the
// cells' values, fonts, number formats, alignment and borders; texts in the
// code page GBK (936). No widths, heights or merges. Throws XlsError for a
// text GBK cannot hold or a cell text beyond 255 bytes.
QByteArray BookStream(const Workbook& book);

// Saves the workbook as an Excel 97 and 5.0/95 file: one compound file
// holding the BIFF8 "Workbook" stream and the BIFF5 "Book" stream of the
// same sheets. Written in place as SaveWorkbook writes.
void SaveDualWorkbook(const Workbook& book, const QString& path);

// Saves the workbook as an Excel 97-2003 file. The file is written under a
// temporary name in the same folder and then put in place of the named file
// in one step: on any failure the file under that name stays as it was.
void SaveWorkbook(const Workbook& book, const QString& path);

// The sheet name Excel gives a single-sheet file: its name without the
// extension, less characters a sheet name cannot hold, at most 31 long.
QString SheetNameForFile(const QString& path);

}  // namespace xls
