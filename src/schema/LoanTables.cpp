#include "schema/LoanTables.h"

#include "platform/db/Connection.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateLoanTable(db::Connection& c) {
    // a database whose recorded version is older than its tables keeps the table it has
    if (c.TableNames().contains(QStringLiteral("loan"), Qt::CaseInsensitive)) return;
    ExecDdl(c, Catalogue("loan").CreateSql());
    ExecDdl(c, "CREATE INDEX loan_year_idnum ON loan (schoolyear, idnum)");
}

}  // namespace schema
