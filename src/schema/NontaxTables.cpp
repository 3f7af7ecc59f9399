#include "schema/NontaxTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateNontaxExportLog(db::Connection &c) {
  // also over a database set back to an earlier version
  ExecDdl(c, Catalogue("lntaxlncome")
                 .CreateSql()
                 .replace("CREATE TABLE ", "CREATE TABLE IF NOT EXISTS "));
  ExecDdl(
      c, "CREATE INDEX IF NOT EXISTS lntaxlncome_batno ON lntaxlncome (batno)");
  ExecDdl(c, "CREATE INDEX IF NOT EXISTS lntaxlncome_year ON lntaxlncome "
             "(schoolyear, batno)");
}

} // namespace schema
