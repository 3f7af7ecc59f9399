#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"

namespace db {

// The operator of a LIKE that ignores letter case, for the back end:
// "ilike" on PostgreSQL, whose LIKE heeds the case; "like" on SQLite, whose
// LIKE ignores the case of the letters A to Z already. Both treat "%" and
// "_" alike and take an ESCAPE.
//   "stuname " + LikeIgnoringCase(backend) + " ? escape '!'"
QString LikeIgnoringCase(Backend backend);

}  // namespace db
