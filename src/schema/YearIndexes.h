#pragma once

namespace db {
class Connection;
}

namespace schema {

// The ledger rows of a card and name, as the withholding query looks them up
// (is a card in the ledger; the rows of one card and name).
void IndexLedgerCardsAndNames(db::Connection& c);

// Ranges of years (fee years, grades) compare by code point on every back end
// (db::CodePointCollation): on PostgreSQL `schoolyear COLLATE "C" >= ?`,
// which an index in the server's own collation cannot serve. The large tables
// read by such a range (the ledger, the withholding tables, the aid list) get
// an index in code-point order on PostgreSQL; SQLite's own indexes are in
// that order already.
void IndexYearsByCodePoint(db::Connection& c);

}  // namespace schema
