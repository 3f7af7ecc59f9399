#pragma once
#include <QString>
#include <utility>

#include "platform/db/DbError.h"

namespace db {
class Connection;
}

namespace schema {

// The classes of every department and grade.
void CreateClass(db::Connection& c);
// The fee standards per grade, education level and major.
void CreateCostStandard(db::Connection& c);
// The student registers, the state-change log and the fee ledger.
void CreateStudentTables(db::Connection& c);
// The bank card change log.
void CreateAdminBank(db::Connection& c);
// One ledger row per ID number and fee year, kept by the database.
void MakeLedgerRowsUnique(db::Connection& c);
// The ledger rows whose level is still held as a one-character code, which
// every admission import names: found without reading the whole ledger.
void IndexLedgerLevelCodes(db::Connection& c);

// Every ID number stored in capitals, as the program writes and looks them
// up (QString::toUpper: a final "x" becomes "X"), in every table that holds
// them, so that an exact comparison, which keeps to the indexes, finds an
// older or imported row too. Refuses a database whose ledger holds two rows
// of one fee year under numbers that differ in letter case alone, naming
// them (IdNumbersTwice, whose clashes() lists them as "number/year"): they
// are to be merged first.
void StoreIdNumbersInCapitals(db::Connection& c);

class IdNumbersTwice : public db::DbError {
public:
    IdNumbersTwice(const QString& message, QString clashes) : DbError(message), clashes_(std::move(clashes)) {}
    const QString& clashes() const { return clashes_; }

private:
    QString clashes_;
};

// The register rows that lack their category, level, class number or
// department number, indexed apart: once filled they are few or none, and
// the imports' fills of them look up those few instead of reading the whole
// register. The fills name them by RegisterGap, for each database's planner
// uses such an index only for a statement that states its condition.
void IndexRegisterGaps(db::Connection& c);

// "(p.column IS NULL OR p.column = '')" of prefix "p." (or none).
QString RegisterGap(const QString& column, const QString& prefix = QString());

}  // namespace schema
