#include "schema/CashTables.h"

#include "platform/db/Connection.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateReceipt(db::Connection& c) {
    ExecDdl(c, Catalogue("receipt").CreateSql());
    // the desk's browse set (a fee year's unposted vouchers) and the posting
    ExecDdl(c, "CREATE INDEX receipt_year ON receipt (schoolyear, rmark)");
    // "查询" and the cash payment query: a range of voucher dates
    ExecDdl(c, "CREATE INDEX receipt_date ON receipt (duedate)");
}

}  // namespace schema
