/*
 * Creates the aid table from its catalogue entry, then indexes it by aid year and term, and by ID
 * number.
 */
#include "schema/GrantTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateAwardHelp(db::Connection& c) {
    ExecDdl(c, Catalogue("AwardHelp").CreateSql());
    ExecDdl(c, "CREATE INDEX awardhelp_year_term ON AwardHelp (schoolyear, term)");
    ExecDdl(c, "CREATE INDEX awardhelp_idnum ON AwardHelp (idnum)");
}

}  // namespace schema
