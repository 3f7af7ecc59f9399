#pragma once
#include <QString>

#include "platform/xls/Workbook.h"

class QWidget;

namespace db {
class DataSet;
}

// The deduction list the online bank takes for a batch deduction: one
// sheet, no heading and no total row, one row per row of the list in its
// order: A the card (text), B the name, C the amount owed (a number), D the
// ID number when asked for. Every cell "MS Sans Serif" 10, regular, general
// format. The bank reads this layout: it must not change.
//
// The list's columns by position: 4 card, 5 name, 7 owed, 8 ID number.
xls::Workbook DeductionListWorkbook(const db::DataSet& list, bool withIdNumbers, const QString& sheetName);

// The sheet's name: the file's base name, each character a sheet name may
// not hold replaced by "_", at most 31 characters.
QString DeductionListSheetName(const QString& path);

// Writes the workbook to the file as an Excel 97 and 5.0/95 workbook (the
// bank's format): under a temporary name in its folder,
// then in place of the file in one step, so that a failure leaves the file
// as it was and throws the reason. A bar of 14 steps runs on the status bar
// meanwhile.
void SaveDeductionList(const db::DataSet& list, const QString& path, bool withIdNumbers, QWidget* statusBar);
