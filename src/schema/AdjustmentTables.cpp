#include "schema/AdjustmentTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateAdjustmentLog(db::Connection& c) {
    // also over a database set back to an earlier version
    ExecDdl(c, Catalogue("Account").CreateSql().replace("CREATE TABLE ", "CREATE TABLE IF NOT EXISTS "));
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS account_adate ON Account (adate, xid)");
}

}  // namespace schema
