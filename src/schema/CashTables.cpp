#include "schema/CashTables.h"

#include "platform/db/Connection.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {
namespace {

// The cash tables' DDL leaves a table or index that is there already as it
// is, so that their steps run again on a database that holds them.
void Create(db::Connection& c, const QString& table, const QStringList& indexes) {
    QString ddl = Catalogue(table).CreateSql();
    ddl.replace(0, int(QStringLiteral("CREATE TABLE ").size()), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    ExecDdl(c, ddl);
    for (const QString& index : indexes) ExecDdl(c, "CREATE INDEX IF NOT EXISTS " + index);
}

}  // namespace

void CreateReceipt(db::Connection& c) {
    // the desk's browse set (a fee year's unposted vouchers) and the posting;
    // "查询" and the cash payment query: a range of voucher dates
    Create(c, "receipt", {"receipt_year ON receipt (schoolyear, rmark)", "receipt_date ON receipt (duedate)"});
}

void CreateQtReceipt(db::Connection& c) { Create(c, "qtreceipt", {"qtreceipt_date ON qtreceipt (duedate)"}); }

void KeepVoucherTimes(db::Connection& c) {
    // SQLite keeps the text as it was written
    if (c.IsPostgres()) c.Exec("ALTER TABLE receipt ALTER COLUMN duedate TYPE TIMESTAMP");
}

}  // namespace schema
