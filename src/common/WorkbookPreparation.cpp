/*
 * Picks and reads the sheet an import uses from a workbook held in memory. Both name pickers walk
 * the listed names and keep the last one seen, with GetExcelSheetName stopping early at Sheet1$.
 */
#include "common/WorkbookPreparation.h"

#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"

QString GetExcelSheetName(const xls::Workbook& book) {
    QString candidate;
    for (const QString& name : xls::JetTableNames(book)) {
        candidate = name;
        if (name == QLatin1String("Sheet1$")) break;
    }
    return candidate;
}

QString GetLastSheetName(const xls::Workbook& book) {
    QString candidate;
    for (const QString& name : xls::JetTableNames(book)) {
        candidate = name;
        // Example: 'Data_' loses its quotes to become Data_, and the final underscore then goes,
        // giving Data.
        if (!candidate.startsWith('A')) candidate = candidate.size() > 1 ? candidate.mid(1, candidate.size() - 2) : QString();
    }
    if (candidate.endsWith('_')) candidate.chop(1);
    return candidate;
}

void ResaveExcelWorkbook(xls::Workbook&) {}

void RenameFirstSheet(xls::Workbook& book, const QString& newSheetName) { book.RenameSheet(0, newSheetName); }

xls::Table ReadImportSheet(const xls::Workbook& book) {
    const int sheet = xls::FindJetTable(book, GetExcelSheetName(book));
    // A negative index, as for the empty name of a workbook with no listed sheet, throws.
    if (sheet < 0) throw xls::XlsError(QStringLiteral("工作簿是空的，没有可导入的数据。"));
    const xls::Sheet& s = book.sheet(sheet);
    if (s.UsedRowCount() == 0 || s.UsedColumnCount() == 0)
        throw xls::XlsError(QStringLiteral("工作表“%1”是空的，没有可导入的数据。").arg(s.Name()));
    return xls::ReadTable(s);
}
