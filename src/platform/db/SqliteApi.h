#pragma once
#include <QSqlError>
#include <QVariant>

class QDate;
class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace db {

// SQLite's own interface under Qt's driver, for the layer's bulk load and
// data-set reads on the connection's handle.

// The handle of an open SQLite connection; null for any other.
sqlite3* SqliteHandle(const QSqlDatabase& database);

// NULL as the connection's statements take it: also a null text, date or
// byte array.
bool IsNullValue(const QVariant& value);

// The text yyyy-MM-dd of a date of the years 1 to 9999 (as Qt::ISODate
// writes it) put into `text` without making a string; false for another.
bool IsoDate(const QDate& date, char (&text)[10]);

// Binds one value as the connection's statements bind it on SQLite; an amount
// (Money::ToBind) goes as the double SQLite keeps for it, so that "= ?" and
// "> ?" compare numbers.
int BindSqlite(sqlite3_stmt* statement, int index, const QVariant& value);

// The handle's last failure as Qt's driver reports it: the extended result
// code as the native code, the engine's message as the database text.
QSqlError SqliteError(sqlite3* db);

}  // namespace db
