/*
 * Turns the opened deduction list into BankListRow values (card, name, owed amount and optionally
 * the ID number), read by column position in the list's row order. It then hands them to
 * common/BankList, either to build a workbook or to write the file.
 */
#include "bank/KfxxFile.h"

#include "common/BankList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"

namespace {

enum { kCard = 4, kName = 5, kOwed = 7, kIdNumber = 8 };

QList<BankListRow> Rows(const db::DataSet& list, bool withIdNumbers) {
    // The ID number is read only when asked for and the list has a ninth column; otherwise it
    // stays empty, while the layout still follows withIdNumbers.
    const bool hasIdNumbers = withIdNumbers && list.FieldCount() > kIdNumber;
    QList<BankListRow> rows;
    rows.reserve(list.RecordCount());
    for (int r = 0; r < list.RecordCount(); ++r)
        rows.append({list.Value(r, kCard).toString(), list.Value(r, kName).toString(),
                     db::Money::FromVariant(list.Value(r, kOwed)),
                     hasIdNumbers ? list.Value(r, kIdNumber).toString() : QString()});
    return rows;
}

}  // namespace

xls::Workbook DeductionListWorkbook(const db::DataSet& list, bool withIdNumbers, const QString& sheetName) {
    return BankListWorkbook(sheetName, Rows(list, withIdNumbers), withIdNumbers);
}

void SaveDeductionList(const db::DataSet& list, const QString& path, bool withIdNumbers, QWidget* statusBar) {
    WriteBankList(path, Rows(list, withIdNumbers), withIdNumbers, statusBar);
}
