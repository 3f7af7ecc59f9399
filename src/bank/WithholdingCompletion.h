#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "schema/Withholding.h"

namespace db {
class Connection;
}

namespace bank {

using schema::FeeItem;

// The completion of the batch result import ("Data_import"): the batch rows
// of the item's table and the fee year that no completion has reached yet
// (mode 批量, not posted, no department) get s_X and aX from their amounts,
// their education level from the student's register row of their card and ID
// number (else from the ledger row of that card and ID, the fee year's, else
// the latest), and grade, department, major and class from the ledger row of
// their ID number, card and fee year. A row keeps the ID number of its memo.
// Rows whose ledger row is not found keep no department (MarkUndecided).
// Runs in the caller's transaction.
void DataImport(db::Connection& c, const QString& code, const QString& year);

// The completion of the statement import, over the item's whole table:
//  1. rows without education level: s_X and aX from their amounts;
//  2. rows without ID number: the ID number of the card, when exactly one ID
//     number holds the card in the registers and the ledger together (a card
//     of two students identifies neither);
//  3. rows without education level: as DataImport finds it;
//  4. rows of the fee year without department: as DataImport finds them;
//  5. MarkUndecided.
void CompleteStatementRows(db::Connection& c, const FeeItem& item, const QString& year);

// The completion of a row on its way into the item's table, as a new row of
// the fee year gets it from the steps above (s_X and aX, education level,
// grade, department, major and class), so that those steps afterwards find
// only the rows they could not complete: the rows are written once. `id` and
// `card` are the expressions of the row's ID number and card, `amount` of X
// (r_X, c_X and anum are 0). The insert lists `columns` after its own,
// selects `values` (their "?" bound by `valueBinds`) and appends `joins`
// (bound by `joinBinds`) to its FROM; the values read the table "ledger".
// `registered`, when given, is the expression of the register's education
// level of the row's student (else the register is looked up).
struct Completion {
    QStringList columns;
    QStringList values;
    QVariantList valueBinds;
    QString joins;
    QVariantList joinBinds;
};
Completion CompletionOnInsert(const FeeItem& item, const QString& year, const QString& id, const QString& card,
                              const QString& amount, const QString& registered = QString());

// A SELECT of each card of `cards` (a SELECT of one column) held in the
// registers and the ledger together (columns bankno, idnum, educated), with
// the ID number that holds it when exactly one does, else null, and then the
// row key (xid) of the latest register row of that card with an education
// level, if any. Joined where the TEMP table below would cost more than it
// saves.
QString CardHolders(const QString& cards);

// The session's TEMP table cardholders (bankno, idnum, indexed by card): each
// card of `cards` (a SELECT of one column) with the ID number that holds it
// when exactly one does in the registers and the ledger together.
void CreateCardHolders(db::Connection& c, const QString& cards);

// "待定" as department and class of every row of the item's table that has
// no department.
void MarkUndecided(db::Connection& c, const FeeItem& item);

}  // namespace bank
