#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}
namespace xls {
class Workbook;
}

namespace reference {

// One row of the academic office's workbook of a new grade's classes.
struct ClassRecord {
    int sheetRow = 0;  // row number as the spreadsheet shows it (headings are row 1)
    QString classno, classname, professionno, admissiondate, departno;
};

// The rows of the sheet GetExcelSheetName picks, texts trimmed. Throws
// xls::XlsError for a sheet without rows or one that lacks a heading.
QList<ClassRecord> ReadClassSheet(const xls::Workbook& book);

struct ClassImportResult {
    int inserted = 0;
    QStringList leftOut;  // one line per row not inserted, with the reason
    QStringList notes;    // one line per row inserted with a major number no major has
};

// Inserts the rows as classes, inside the caller's transaction. Blank rows,
// rows without a class number, numbers that a class already has or that an
// earlier row of the file has (letter case ignored) and values longer than
// their column are left out. `step` is told the number of each row dealt
// with. A row whose major number no major has is inserted as it is and
// noted ("第N行：专业代码“101”不存在": a number typed as a number loses its
// leading zeros).
ClassImportResult ImportClasses(db::Connection& c, const QList<ClassRecord>& rows,
                                const std::function<void(int)>& step = {});

// Every class without a level, imported now or earlier, takes the level of
// its major; a class whose major is unknown keeps none.
void FillClassLevels(db::Connection& c);

}  // namespace reference
