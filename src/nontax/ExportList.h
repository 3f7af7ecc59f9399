#pragma once
#include <QDate>
#include <QList>
#include <QString>

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
class DataSet;
}  // namespace db

namespace nontax {

// Where the money of an export list comes from, and whose it is.
enum class ExportSource { Bank, Cash, Loan };  // 银行代扣, 现金收费, 助学贷款
enum class ExportKind { Students, Others };    // 学费与住宿费, 其他

// The non-tax item codes of one education level.
struct LevelCodes {
    QString level;
    QString tuition;
    QString accommodation;
};

// One query of the export list, as the window's boxes gave it.
struct ExportQuery {
    ExportSource source = ExportSource::Bank;
    ExportKind kind = ExportKind::Students;
    QString year;           // four digits
    QDate exportDate;       // the bill date of bank rows
    QString bankName;       // written into bank, loan and student cash rows
    QString level;          // the chosen level's name, or empty
    // department, major, class and grade: " and s.departname = ? …" on the
    // student columns of the source row (bank, loan) or of the ledger row
    // (student cash), qualified "s."
    db::Statement conditions;
    QDate from, to;         // the date range (bank and cash)
    QList<LevelCodes> codes;  // filled by LookUpItemCodes
};

// With "学费与住宿费": the item codes of the chosen level, or of "大学本科"
// and "大学专科" without one, into query.codes. Returns the refusal when a
// tuition or accommodation code is missing, else "".
QString LookUpItemCodes(db::Connection& c, ExportQuery& query);

// Makes the session's work tables when missing: ntaxlncome (the list, 28
// columns, `ids` its key, with the source and group of each row; a bank
// row also with its group's last key and number of rows, on PostgreSQL
// also with the amount of the last row of a group of two), ntaxsource (the
// rows of the source tables linked to list rows one by one; on SQLite also
// the bank groups the list is filled from), ntaxpayer (the bank payers'
// totals while the list is filled) and ntaxheld (every source row behind
// the list with its amount, card and name as the list read them, but the
// first row of a bank group and, on PostgreSQL, the last of a group of
// two, which its list row holds).
// ListLinksSql gives all source rows behind the list.
void EnsureExportTables(db::Connection& c);

// A subquery of the source rows behind the list rows: src, srckey (the key
// in the source table) and grp (the list row's group).
QString ListLinksSql(db::Backend backend);

// Empties the session's list and fills it for the query: one row per payer
// and item (bank: per card; cash: per bill and date; other payers: per
// voucher line), with the keys of the source rows behind each row and their
// amounts, cards and names as read; payer totals exact. Runs as the first
// statements of the caller's transaction, which then reads one snapshot.
void FillExportList(db::Connection& c, const ExportQuery& query);

// Opens the list as the export reads it: its columns titled so, the row key
// `ids` last, in name order.
void OpenExportListInNameOrder(db::Connection& c, ExportSource source, ExportKind kind, db::DataSet& rows);

// Opens the list in department order into `byDepartment` and in name order
// into `byName`, reading its rows once, `ids` hidden; of other payers the
// list (in date order) into `byName` alone. Returns the data set the grid
// shows.
db::DataSet& OpenExportList(db::Connection& c, ExportSource source, ExportKind kind, db::DataSet& byDepartment,
                            db::DataSet& byName);

// The payers of the list (distinct ID numbers).
int PayerCount(db::Connection& c);
// The same of the list as read into a data set by OpenExportList: the
// distinct values of "身份证号", none without that column.
int PayerCount(const db::DataSet& list);

// Takes one bank row invoiced by hand off the list: marks exactly the
// withholding rows behind it exported (no batch number), each while it
// still holds the amount, card and name the list was made from, deletes
// it, and gives the payer's remaining rows their new total. Runs in the
// caller's transaction; throws when the row is gone, and
// DbError("数据已被其他工作站修改，请重新查询。") with nothing marked when
// another workstation exported, changed or removed one of its rows
// meanwhile.
void RemoveInvoicedRow(db::Connection& c, qlonglong ids);

}  // namespace nontax

namespace nontax {

// Marks the list exported: every source row behind it from 0 to 1 by key
// while it still holds the amount, card and name the list was made from
// (the withholding rows also take the batch number, when there is one) and
// every row of the list. Runs in the caller's transaction; throws
// DbError("数据已被其他工作站修改，请重新查询。") with nothing marked when
// another workstation exported, changed or removed one of the rows
// meanwhile.
void MarkListExported(db::Connection& c, const QString& batchNo);

}  // namespace nontax
