#pragma once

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

}  // namespace schema
