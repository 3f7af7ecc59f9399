#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "students/Staging.h"

namespace db {
class Connection;
}
namespace xls {
class Workbook;
}

namespace students {

// The three student workbooks: registration of the new grade ("新生报到信息"),
// 3+2 transfer students ("三二转段生信息"), secondary-school students
// ("中专学生信息").
enum class StudentWorkbook { Registration, Transfer, Secondary };

// Columns of the work table lsxx, in which every workbook is staged.
const QStringList& StagedStudentColumns();

// The delivered layout made readable, on the workbook in memory: when the
// first sheet's first cell reads exactly "学生基本信息表" its first two rows
// go; a heading "▲学号" in its first row becomes "学号".
void CleanStudentSheet(xls::Workbook& book);

// The rows of the sheet GetExcelSheetName picks, one text per staged column
// (StagedStudentColumns; columns the kind does not stage stay empty): texts
// trimmed, ID numbers upper case, the registration's levels mapped to their
// names; rows with no text at all are passed over. A heading the kind needs
// and the sheet lacks throws XlsError.
std::vector<QStringList> ReadStudentSheet(const xls::Workbook& book, StudentWorkbook kind);

// Stages the rows in the session's lsxx and carries them into the register
// (student or zstudent) and, for transfer students, into the ledger of fee
// year `year`; `year` is also the grade whose empty categories and levels
// are filled throughout the register, and the ledger row of grade and fee
// year `year` gives the register rows their level and bank number. Transfer
// students' ledger rows of every fee year follow the sheet. Empty class and
// department numbers of the register are filled by name. Rows whose ID
// number is missing or repeated in the file are left out (work table
// "skipped"). Runs in the caller's transaction; `made` counts the register
// rows made. `step` is called once per row of the sheet as it is staged.
ImportCounts ImportStudentWorkbook(db::Connection& c, StudentWorkbook kind, const std::vector<QStringList>& rows,
                                   const QString& year, const std::function<void()>& step = {});

// The result list after an import of that kind, then the rows left out,
// with why ("说明").
QString StudentResultSql(StudentWorkbook kind);
QVariantList StudentResultBinds(StudentWorkbook kind, const QString& year);

}  // namespace students
