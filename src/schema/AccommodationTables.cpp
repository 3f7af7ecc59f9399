#include "schema/AccommodationTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateAccommodationDeclarations(db::Connection& c) {
    ExecDdl(c, Catalogue("saccommodation").CreateSql());
    ExecDdl(c, "CREATE INDEX saccommodation_year ON saccommodation (schoolyear, paydate, rmark)");
}

}  // namespace schema
