#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"

struct sqlite3;

namespace db {

class Connection;

// A condition that the column holds the LIKE pattern bound for its "?",
// "!" the escape character, letter case ignored alike on both back ends and
// beyond ASCII: "ａｌｉ" (full-width) finds "ＡＬＩ王", "élodie" finds
// "Élodie". Column and pattern are both turned to lower case by Unicode's
// rule: on SQLite by fold_case, which RegisterFoldCase gives each connection
// (SQLite's own LIKE and lower() know only A to Z), on PostgreSQL by lower()
// under the ICU root collation, whatever the database's locale.
//   LikeIgnoringCase(backend, "stuname")
//   // SQLite: fold_case(stuname) like fold_case(?) escape '!'
QString LikeIgnoringCase(Backend backend, const QString& column);

// Registers fold_case(text) with an open SQLite connection: the text in
// lower case by Unicode's rule, NULL for NULL.
void RegisterFoldCase(sqlite3* handle);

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
