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

// What follows a text in an ORDER BY to sort it by its code points, as
// SQLite sorts text: ' COLLATE "C"' on PostgreSQL, whose own order follows
// the server's locale (and costs a locale comparison per pair); nothing on
// SQLite.
//   "ORDER BY professionno" + CodePointOrder(backend)
QString CodePointOrder(Backend backend);

}  // namespace db
