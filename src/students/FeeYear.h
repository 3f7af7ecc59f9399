#pragma once
#include <QString>

#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace students {

// What "更新" works on: the fee year, the grade and register of the query,
// the card's student for a single update, and the last query's conditions
// on the register's columns and on the ledger's (prefixed "b."), each
// piece beginning " and ", with their bound values.
struct FeeYearRun {
    QString year;           // fee year, four digits
    QString grade;          // may be empty
    bool secondary = false; // level "中专": register zstudent
    bool single = false;    // only the card's student
    QString idnum;          // the card's ID number
    QString currentYear;    // calendar year of the card changes applied
    bool carryOver = false; // CarryOverStandards follows the new rows
    db::Statement registerFilter;
    db::Statement ledgerFilter;
};

// Each statement runs inside the caller's transaction. A run is
// LockFeeYearRows, CreateFeeYearRows, the steps after it, and
// FinishFeeYearRows last.

// Every ledger row the steps may write, taken by key before the first of
// them (db::LockInOrder): the fee year's rows, and with `purge` the grade's
// rows on which no money was recorded. Each step writes many of them in
// the order the server reads them, one step after another.
void LockFeeYearRows(db::Connection& c, const FeeYearRun& run, bool purge);

// One ledger row of the fee year for every student in study (在读, 复读) of
// the register whose grade is one of the fee year's five years, who has an
// ID number and no row of that fee year yet; students of category
// "2+3未转段" only in the fee year of their grade. A row another
// workstation has just made is skipped. Returns the rows made. On
// PostgreSQL the rows are made in a work copy of the session, where the
// steps after change them at a fraction of what changing a ledger row
// costs (no index entries, no log), and go into the ledger, each written
// once, with FinishFeeYearRows; the steps act on both. For a run with a
// carry-over the rows take last year's due as they are made, as
// CarryOverStandards would give it them.
int CreateFeeYearRows(db::Connection& c, const FeeYearRun& run);
// The rows CreateFeeYearRows made into the ledger (nothing to do on
// SQLite, which makes them there). Returns the rows that went in.
int FinishFeeYearRows(db::Connection& c);
// Card numbers changed in the current calendar year replace those of the
// fee year's rows; the last change recorded wins.
int ApplyCardChanges(db::Connection& c, const FeeYearRun& run);
// Empty graduation and loan marks of the fee year become 0.
void FillEmptyFlags(db::Connection& c, const FeeYearRun& run);
// Last fee year's tuition and accommodation due carried into the fee year's
// rows of returning students, by level and category; for all rows of the
// query only where the due amount is still 0, for the card's student always.
void CarryOverStandards(db::Connection& c, const FeeYearRun& run);
// Deletes, over all fee years, the rows of the grade on which no money was
// ever recorded, that match the query and whose ID number no register holds
// for that grade. Nothing without a grade.
int PurgeUnpaid(db::Connection& c, const FeeYearRun& run);
// Copies the register's data of the grade into the fee year's rows of the
// same ID number, name and grade; returns the rows whose data changed.
int ResyncFromRegister(db::Connection& c, const FeeYearRun& run);
// Deletes every ledger row on which no money was ever recorded and whose ID
// number is in neither register.
int TidyUnmatched(db::Connection& c);

}  // namespace students
