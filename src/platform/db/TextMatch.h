#pragma once
#include <QString>
#include <QStringList>

#include "platform/db/ConnectionString.h"

class QSqlQuery;
struct sqlite3;

namespace db {

// A condition that the column holds the LIKE pattern bound for its "?",
// "!" the escape character, letter case ignored alike on both back ends and
// beyond ASCII: "ａｌｉ" (full-width) finds "ＡＬＩ王", "élodie" finds
// "Élodie", "ΟΔΥΣ" finds "ΟΔΥΣΣΕΥΣ". Column and pattern are both folded as
// FoldedCase folds them: on SQLite by fold_case, which RegisterFoldCase
// gives each connection (SQLite's own LIKE and lower() know only A to Z),
// on PostgreSQL by lower() under the ICU root collation, whatever the
// database's locale, and translate().
//   LikeIgnoringCase(backend, "stuname")
//   // SQLite: fold_case(stuname) like fold_case(?) escape '!'
QString LikeIgnoringCase(Backend backend, const QString& column);
// That condition needs the ICU collation "und-x-icu" on PostgreSQL, which a
// server built without ICU support lacks: the refusal to give at connection
// when the server that `q` reaches (named `server`) has none, else "".
QString CaseFoldingRefusal(QSqlQuery& q, const QString& server);

// Registers fold_case(text) with an open SQLite connection: the text as
// FoldedCase folds it, NULL for NULL.
void RegisterFoldCase(sqlite3* handle);

// A text with letter case set aside: in lower case by Unicode's rule, and
// the final sigma ς as σ. Lower case alone would not do: a capital sigma
// turns to ς where a word ends, also where a typed part of a name ends
// before its "%", so that "ΟΔΥΣ%" would not find "ΟΔΥΣΣΕΥΣ", nor "οδοσ"
// find "ΟΔΟΣ".
QString FoldedCase(const QString& text);

// Sorted texts have one order on both back ends, whatever the collation
// the PostgreSQL server was made with: SQLite's, by their code points (the
// bytes of their UTF-8), no value first upwards and last downwards.
//
// What follows a text term of an ORDER BY (a window's ORDER BY too) to
// sort it upwards so: ' COLLATE "C" NULLS FIRST' on PostgreSQL, whose own
// order follows the server's locale and puts no value last; nothing on
// SQLite.
//   "ORDER BY professionno" + CodePointOrder(backend) + ", xid"
QString CodePointOrder(Backend backend);
// What follows a text to compare it by its code points where no NULLS
// clause goes: in MIN or MAX, a DISTINCT list, a window's PARTITION BY (and
// the upward term, of a column without NULLs, that shares its sort), or a
// downward term with its own NULLS LAST. ' COLLATE "C"' on PostgreSQL;
// nothing on SQLite.
//   "MAX(batno" + CodePointCollation(backend) + ")"
//   "ORDER BY xmname" + CodePointCollation(backend) + " DESC NULLS LAST"
QString CodePointCollation(Backend backend);
// " ORDER BY " and the text columns, each sorted as CodePointOrder sorts it.
//   OrderByCodePoints(backend, {"departno", "professionno"})
QString OrderByCodePoints(Backend backend, const QStringList& columns);

// A text with the letters a to z turned to capitals and every other
// character kept, alike on both back ends: SQLite's UPPER, which knows only
// A to Z; on PostgreSQL, whose upper() turns every letter the server's
// locale knows ("ａ1" to "Ａ1" on an ICU or libc server, not on a C one),
// TRANSLATE, which may also make an index. Keys that ignore letter case
// fold so: "ａ1" and "Ａ1" are two codes on any server, "ab" and "AB" one.
//   UpperAscii(backend, "departno") + " = " + UpperAscii(backend, "?")
QString UpperAscii(Backend backend, const QString& text);
// The same fold in the program, for a key compared in memory.
QString UpperAscii(const QString& text);

// A condition that the text is `count` digits 0 to 9, on both back ends
// (LENGTH counts characters: full-width "２０１３" is four of them). Two
// such texts compare alike under any collation, so that a range of them
// needs no COLLATE and the column's own index serves it.
//   Digits("snum", 10)
QString Digits(const QString& text, int count);
// Digits(text, 4), as years are.
//   FourDigits("admissiondate")
QString FourDigits(const QString& text);

}  // namespace db
