#pragma once
#include <QString>

#include "platform/xls/Workbook.h"

namespace ui {
class Grid;
}

namespace xls {

// The plain grid workbook of a grid: one sheet; row 1 the captions of the
// visible columns in display order; one row per record of the data set;
// then the footer row when the grid shows one. Number values are written
// as numbers, amounts from the data set's Money (a footer sum from the
// grid's own sum, never from its text), every other value as the text the
// grid shows, so a text column of digits stays text.
Workbook GridWorkbook(const ui::Grid& grid, const QString& sheetName);

// Writes the plain grid workbook to the file (the sheet named after the
// file, as Excel names the sheet of a single-sheet file it opens).
void ExportGrid(const ui::Grid& grid, const QString& path);

}  // namespace xls
