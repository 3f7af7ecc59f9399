#pragma once
#include <QString>

namespace xls {
class Workbook;
}

// Preparation of a workbook an import is about to read. They work on the
// workbook read into memory (xls::ReadWorkbook): the operator's file is never
// changed. Sheet names are the table names the Excel provider lists, in the
// provider's order: sorted by name, not in the order of the tabs
// (xls::JetTableNames).

// "Sheet1$" when a sheet is listed under exactly that name (letter case
// counts), else the last listed name; "" when none is listed.
QString GetExcelSheetName(const xls::Workbook& book);

// The last listed name: kept when it begins with a capital "A", else without
// its first and last character; then without a final "_". "" when none.
QString GetLastSheetName(const xls::Workbook& book);

// Saving the workbook again gives the workbook as it was read: the reader has
// already turned the file into the model Excel would save, so nothing is left
// to do. Kept for the imports that re-save before they read.
void ResaveExcelWorkbook(xls::Workbook& book);

// Gives the first sheet the new name (without the "$" of the listing); the
// other sheets stay as they are. Throws xls::XlsError for a name Excel
// refuses.
void RenameFirstSheet(xls::Workbook& book, const QString& newSheetName);

namespace xls {
class Table;
}

// The sheet GetExcelSheetName picks, read as a table for an import. A
// workbook without sheets, or a sheet without a single cell, throws
// xls::XlsError saying it is empty.
xls::Table ReadImportSheet(const xls::Workbook& book);
