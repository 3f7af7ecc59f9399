#include "schema/AccommodationTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateAccommodationDeclarations(db::Connection& c) {
    // also over a database that already has them (one set back to an
    // earlier version)
    ExecDdl(c, Catalogue("saccommodation").CreateSql().replace("CREATE TABLE ", "CREATE TABLE IF NOT EXISTS "));
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS saccommodation_year ON saccommodation (schoolyear, paydate, rmark)");
}

void IndexAccommodationDeclarationsByStudent(db::Connection& c) {
    // the posting looks up each ledger row's declarations by student
    ExecDdl(c, "CREATE INDEX IF NOT EXISTS saccommodation_student ON saccommodation (idnum, stuname, schoolyear)");
}

}  // namespace schema
