#include "schema/RefundTables.h"

#include <QString>

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateRefundVouchers(db::Connection& c) {
    // a step run again over its own tables (a database set back to an
    // earlier version) finds them there
    QString create = Catalogue("re_receipts").CreateSql();
    create.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    ExecDdl(c, create);
    // finds a voucher's lines by its number, and keeps two lines of one
    // number apart (a voucher number cannot be taken twice)
    ExecDdl(c, "CREATE UNIQUE INDEX IF NOT EXISTS re_receipts_line ON re_receipts (snum, srows)");
    // the posting and the browsing: a year's unposted lines by date
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS re_receipts_year ON re_receipts (schoolyear, rmark, redate)");
}

}  // namespace schema
