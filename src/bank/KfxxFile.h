#pragma once
#include <QString>

#include "platform/xls/Workbook.h"

class QWidget;

namespace db {
class DataSet;
}

// The deduction list the online bank takes for a batch deduction, in the
// bank's list layout (common/BankList), one row per row of the list in its
// order. The list's columns by position: 4 card, 5 name, 7 owed, 8 ID number.
xls::Workbook DeductionListWorkbook(const db::DataSet& list, bool withIdNumbers, const QString& sheetName);

// Writes it to the file as WriteBankList does.
void SaveDeductionList(const db::DataSet& list, const QString& path, bool withIdNumbers, QWidget* statusBar);
