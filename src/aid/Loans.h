#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "common/ImportRunner.h"
#include "common/Posting.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
class DataSet;
}  // namespace db
namespace xls {
class Workbook;
}

// Student loans: the lender's transfer list of a loan year imported into
// `loan`, each transfer set against the student's arrears (what is booked
// into the ledger, what goes back to him), booked into the ledger, taken
// out again, and the loan-applicant flags of the ledger.
namespace aid {

// Messages of the loan windows.
inline const QString kChooseLoanYear = QStringLiteral("请选择贷款年份。");
inline const QString kLoanYearImported = QStringLiteral("指定年份的助学贷款已导入，不能重复。");

// A loan year as typed: four digits (the caller trims it).
bool IsLoanYear(const QString& year);

// The sheet the transfer list is read from, by the workbook's table names in
// the provider's order: the first of "高校到账明细$" and "gxdzmx$", without
// its "$"; else the last name listed; "" for a workbook without sheets.
QString FindLoanSheet(const xls::Workbook& book);

// One line of the transfer list that carries an amount.
struct Transfer {
    int line = 0;      // as the sheet shows it
    QString idnum;     // 转账备注: trimmed, upper case, the first 18 characters; '' when empty
    QString stuname;   // 学生姓名, trimmed
    db::Money amount;  // 高校转账金额
};

struct TransferList {
    std::vector<Transfer> rows;  // in sheet order
    db::Money total;             // the sum of their amounts
};

// The transfer list of a workbook in memory: unless FindLoanSheet names
// "gxdzmx", the first sheet is renamed "gxdzmx" (in memory only); the sheet
// "gxdzmx" is read by its headings 序号, 学生姓名, 院系名称, 专业名称,
// 入学年份, 高校转账金额 and 转账备注. A line whose amount is empty or 0 is
// left out. An amount that is not a number of at most two decimals, a
// 转账备注 held as a number of more than 15 digits, or a name too long for
// its column throws db::DbError naming the line: nothing is imported.
TransferList ReadTransfers(xls::Workbook& book);
TransferList ReadTransfers(const QString& path);

// Whether the year already has transfers.
bool LoanYearImported(db::Connection& c, const QString& year);

// What an import made: the rows, the sum of their transfers, and for each
// row, in sheet order, what LoanListSql shows of it and the register's
// department code it is listed by.
struct ImportedLoans {
    int made = 0;
    db::Money total;
    std::vector<QVariantList> listed;
    std::vector<QVariant> departments;
};

// The import of a read list as steps of one transaction (the caller's):
// first the year is refused (kLoanYearImported) when it has transfers,
// tested under a lock of `loan` so that two workstations cannot both import
// it, and the list's students' ledger and register rows are read; then one
// `loan` row is made per transfer, one tick each, in sheet order, with the
// student's ledger data of the year and his register's codes (the first
// register row by key), and `made` tells what was made. A student with a
// ledger row of the year gets his cumulative arrears up to the year as
// `Arrears`, less what the rows before his in the list book; `refund` is the
// transfer less that, `loan` what is booked: the arrears when the transfer
// covers them, else the transfer. Without a ledger row the three stay NULL.
std::vector<common::ImportStep> TransferSteps(db::Connection& c, const QString& year, const TransferList& list,
                                              ImportedLoans& made);

// The same steps in one transaction (the caller's, when it has one), `tick`
// told of each transfer loaded. Returns the rows made.
int ImportTransfers(db::Connection& c, const QString& year, const TransferList& list,
                    const std::function<void()>& tick = {});

// Opens `shown` on LoanListSql(c.backend(), year) with the rows the import
// just made in the caller's transaction, which are all of the year's, in its
// order: nothing is read.
void OpenImportedList(db::Connection& c, db::DataSet& shown, const QString& year, const ImportedLoans& made);

// The lists the loan window shows.
db::Statement LoanListSql(db::Backend backend, const QString& year);    // 导入的贷款学生信息
db::Statement UnpostedListSql(const QString& year);                    // 本次未记账的学生
db::Statement RefundListSql(db::Backend backend, const QString& year);  // 退费学生信息

// The posting of a year, inside the caller's transaction: the unposted
// transfers that have a loan are claimed (rmark 0 to 1, so two workstations
// never book one twice) and each ledger row of the year takes the sum of
// its student's as its `loan`; transfers without a ledger row stay
// unposted; in the end the loan flag of each ledger row of the year is 1
// when a transfer of the year is posted to it, else 0.
// `tick`, when given, is told as each of its kLoanPostingTicks parts is
// done.
struct LoanPosting {
    db::Money due;     // the sum of the year's loans
    db::Money booked;  // the sum of the loans of transfers with a ledger row of the year
    int posted = 0;    // transfers posted now
    int unposted = 0;  // transfers of the year left unposted
};
inline constexpr int kLoanPostingTicks = kPostTicks + 6;
LoanPosting PostLoans(db::Connection& c, const QString& year, const std::function<void()>& tick = {});

// Takes the year's loans out of the ledger (`loan` and the four loan parts
// of the ledger rows with a transfer of the year; `loanbz` and `cloan`
// stay) and deletes the year's transfers; inside the caller's transaction.
void RestoreLoans(db::Connection& c, const QString& year);

// One line of the loan-applicant list.
struct LoanApplicant {
    int line = 0;
    QString idnum;  // sfzh as stored: trimmed, upper case
    QString name;   // xm, trimmed
};
// The applicants of sheet "Sheet1" (headings sfzh and xm); lines without
// sfzh are skipped. An ID number held as a number of more than 15 digits
// throws db::DbError naming the line.
std::vector<LoanApplicant> ReadLoanApplicants(const QString& path);
// Sets (or with `clear` clears) the loan flag of the applicants' ledger rows
// of the year, matched by ID number and name; returns the rows changed.
int SetLoanFlags(db::Connection& c, const QString& year, const std::vector<LoanApplicant>& applicants, bool clear);

// The batch distribution of the loans of a year over the four fee items.
// The items by the names the order list shows them.
const QStringList& LoanItems();  // 学费, 住宿费, 教材费, 军训费
const QStringList& DefaultLoanOrder();  // 军训费, 教材费, 住宿费, 学费
// The twelve statements of the cumulative distribution for the items in
// `order`: the year's parts of the rows with a loan reset, each item's
// cumulative arrears up to the year (the item in position 4 with the
// ledger's loan refund) capped, from position 2, at what the loan leaves
// after the items before it, negative parts of the three other items folded
// into tuition, and the rest of the loan into `cloan`. "Up to the year"
// compares the years by code point on the back end given.
std::vector<db::Statement> DistributionStatements(db::Backend backend, const QString& year, const QStringList& order);
// Every ledger row of the year those statements may write, locked by key
// before the first of them (db::LockInOrder): each takes its rows in the
// order the server reads them, one statement after another.
void LockDistributedRows(db::Connection& c, const QString& year);

}  // namespace aid
