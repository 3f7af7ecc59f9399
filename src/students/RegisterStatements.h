#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "common/ImportRows.h"
#include "platform/db/ConnectionString.h"

namespace db {
class Connection;
}

namespace students {

enum class StudentWorkbook;

// The statements the student workbook imports fill the registers with.

// The rows of `table` whose ID number a staged row of `from` ("lsxx l")
// has, refreshed from it; `where` names the table's columns `table`.column;
// `also` narrows the match (with its bound values). The rows changed.
int RefreshFromStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                      const QString& where = QString(), const QString& also = QString(),
                      const QVariantList& binds = {}, const QString& from = QStringLiteral("lsxx l"));

// An empty column of every register row of grade `year`, in the workbook
// or not, takes the value.
int FillEmpty(db::Connection& c, const QString& table, const QString& column, const QString& value,
              const QString& year, const QString& where = QString());

// The smallest class and department number of each name (names without a
// number left out), as the work tables classcodes and departcodes (name,
// code), for FillCodes; `classCondition` (" AND …") narrows the classes.
void ClassAndDepartmentCodes(db::Connection& c, const QString& classCondition);
// Their statements, each giving name and code.
QString ClassCodesSql(db::Backend backend, const QString& classCondition);
QString DepartmentCodesSql(db::Backend backend);

// Empty class and department numbers of the register taken from the
// classes and departments of the same name: by the work tables, or by the
// tables or parenthesised statements given (of name and code).
int FillCodes(db::Connection& c, const QString& table, const QString& key, const QString& classes = "classcodes",
              const QString& departments = "departcodes");

// Every register row with a ledger row of grade and fee year `year` (at one
// of `levels`) takes its level (or `level`) and bank number; a ledger row
// without a bank number keeps the register's. `stagedOnly`: only ledger
// rows of a student staged in lsxx.
int LevelAndBankFromLedger(db::Connection& c, const QString& table, const QString& key, const QString& levels,
                           const QString& year, const QString& level = QStringLiteral("d.Educationname"),
                           bool stagedOnly = false);

// The staged rows, where a row without a major number takes the number of
// the major of its major name.
std::vector<QStringList> WithMajorNumbers(db::Connection& c, std::vector<QStringList> rows);
// The same in the rows themselves.
void FillMajorNumbers(db::Connection& c, std::vector<QStringList>& rows);

// The rows taken whose level or major number no code-table row has: they
// are imported as they are, and noted ("第N行：层次“X”不存在").
QStringList UnknownCodes(db::Connection& c, StudentWorkbook kind, const common::ScreenedRows& rows);

}  // namespace students
