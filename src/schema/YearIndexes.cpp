/*
 * Adds the indexes for the ledger's lookups by card and name and, on PostgreSQL only, for ranges
 * of years compared in code-point order. Every statement uses IF NOT EXISTS, so running the step
 * again adds nothing.
 */
#include "schema/YearIndexes.h"

#include "platform/db/Connection.h"
#include "schema/Schema.h"
#include "schema/Withholding.h"

namespace schema {

void IndexLedgerCardsAndNames(db::Connection& c) {
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS costdata_bankno_name ON costdata (bankno, stuname)");
}

void IndexYearsByCodePoint(db::Connection& c) {
    if (!c.IsPostgres()) return;
    // the grade beside the fee year, as the statistics range both
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS costdata_year_bycode ON costdata (schoolyear COLLATE \"C\", admissiondate COLLATE \"C\")");
    // The aid list plus the four withholding tables, each index named after the lowercased table,
    // such as kbookfee_year_bycode.
    QStringList tables = {QStringLiteral("AwardHelp")};
    for (const FeeItem& item : FeeItems()) tables << item.table;
    for (const QString& t : tables)
        ExecDdl(c, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_year_bycode ON %2 (schoolyear COLLATE \"C\")").arg(t.toLower(), t));
}

}  // namespace schema
