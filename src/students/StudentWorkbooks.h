#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "common/ImportRunner.h"
#include "platform/db/ConnectionString.h"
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
// go; a heading "▲学号" in its first row becomes "学号". Returns the rows
// removed.
int CleanStudentSheet(xls::Workbook& book);

// The rows of the sheet GetExcelSheetName picks, one text per staged column
// (StagedStudentColumns; columns the kind does not stage stay empty): texts
// trimmed, ID numbers as stored, the registration's levels mapped to their
// names; rows with no text at all are passed over; each row numbered as the
// operator's file shows it (`removedRows` title rows were removed above the
// headings). An ID number, or the secondary-school sheet's bank card
// number, held in a number cell of more than 15 digits refuses its row. An
// empty workbook, or a heading the kind needs and the sheet lacks, throws
// XlsError.
common::FileRows ReadStudentSheet(const xls::Workbook& book, StudentWorkbook kind, int removedRows = 0);

// The rows the import takes and leaves out (common::ScreenById). A blank
// category of a registration or secondary-school student of grade `year`
// is taken as "普通全日制", which the import would fill in afterwards.
common::ScreenedRows ScreenStudents(common::FileRows rows, StudentWorkbook kind, const QString& year);

// The import as steps of one transaction. The registration workbook's are
// RegistrationSteps. The other two: the rows staged in the session's lsxx
// (the rows left out in "skipped"), one tick per row, then carried into the
// register (student or zstudent) and, for transfer students, into the
// ledger of fee year `year`; `year` is also the grade whose empty
// categories and levels are filled throughout the register, and the ledger
// row of grade and fee year `year` gives the register rows their level and
// bank number. Transfer students' ledger rows of fee year `year` follow the
// sheet; their rows of earlier fee years stay. Empty class and department
// numbers of the register are filled by name. `counts` is filled as the
// steps run (`made`: the register rows made). The registration's steps
// fill the rows' empty major numbers.
std::vector<common::ImportStep> StudentWorkbookSteps(db::Connection& c, StudentWorkbook kind,
                                                     common::ScreenedRows& rows, const QString& year,
                                                     ImportCounts& counts);

// The whole import in one transaction (the caller's, when it has one),
// `step` told of every tick.
ImportCounts ImportStudentWorkbook(db::Connection& c, StudentWorkbook kind, const common::FileRows& rows,
                                   const QString& year, const std::function<void()>& step = {});

// The result list after an import of that kind, then the rows left out,
// with why ("说明"); major and class numbers sorted by code point on
// both back ends. The registration's list holds the register's rows of the
// grade whose ID number a row taken has.
QString StudentResultSql(StudentWorkbook kind, db::Backend backend);
// Its columns.
const QStringList& StudentResultFields();
// Its values, for the rows of the file screened.
QVariantList StudentResultBinds(StudentWorkbook kind, const QString& year, const common::ScreenedRows& rows);

// The ID numbers of the rows taken, as one bound value (db::BoundTexts).
QString TakenIds(const common::ScreenedRows& rows);

}  // namespace students
