#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/db/ConnectionString.h"
#include "schema/Withholding.h"

namespace db {
class Connection;
class DataSet;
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
struct Completion {
    QStringList columns;
    QStringList values;
    QVariantList valueBinds;
    QString joins;
    QVariantList joinBinds;
};
Completion CompletionOnInsert(db::Backend backend, const FeeItem& item, const QString& year, const QString& id,
                              const QString& card, const QString& amount);

// The session's TEMP table cardholders (bankno, idnum, indexed by card): each
// card of `cards` (a SELECT of one column) with the ID number that holds it
// when exactly one does in the registers and the ledger together.
void CreateCardHolders(db::Connection& c, const QString& cards);

// The completion of new rows of the fee year of the cards staged in the
// table `staging` (its column `column`), worked out in memory from one read
// of the register rows of those cards and one of their ledger rows of each of
// the fee year and the other years: a row
// gets the ID number that holds its card when exactly one does in the
// registers and the ledger together (as cardholders), and then what
// CompletionOnInsert gives a row of that ID number and card (the education
// level, grade, department, major and class). Runs in the caller's
// transaction.
class CardCompletion {
public:
    CardCompletion(db::Connection& c, const QString& staging, const QString& column, const QString& year);
    ~CardCompletion();
    // The columns Append gives: idnum, Educationname, and the ledger's
    // grade, department, major and class.
    static const QStringList& Columns();
    // Appends the values of Columns() for a new row of the fee year and
    // card `card` (one of those staged).
    void Append(const QString& card, QVariantList& row) const;

private:
    // What the rows read tell of a card (rows by their index, -1 for none).
    struct Card {
        QString id;            // the ID number holding it
        bool several = false;  // more than one ID number holds it: it identifies none
        int registered = -1;   // the latest register row with a level
        qlonglong registeredKey = 0;  // and its key
        int feeYear = -1;      // the ledger row of the fee year
        int level = -1;        // the ledger row of the latest other year with a level
    };
    std::unique_ptr<db::DataSet> registered_, feeYear_, otherYears_;
    QHash<QString, Card> cards_;
};

// "待定" as department and class of every row of the item's table that has
// no department.
void MarkUndecided(db::Connection& c, const FeeItem& item);

}  // namespace bank
