#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"

namespace db {

class Connection;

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

// Whether the database orders texts by their code points without being
// told (as CodePointOrder makes it): SQLite always; PostgreSQL when the
// database's collation is C, POSIX or C.UTF-8 of the C library. Then the
// byte order of UTF-8 is its order, and a sort in memory gives the rows
// its ORDER BY gives.
bool OrdersTextByCodePoint(Connection& c);

}  // namespace db
