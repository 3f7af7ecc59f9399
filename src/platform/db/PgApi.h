#pragma once
#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

class QDateTime;
struct pg_conn;
struct pg_result;

namespace db {

// libpq under Qt's PostgreSQL driver, for data-set reads on the connection's
// handle: statements, values and results as the driver makes and reads them.

struct PgResultClear {
    void operator()(pg_result* result) const;
};
// One whole result of libpq, cleared when it goes.
using PgResult = std::unique_ptr<pg_result, PgResultClear>;

// The statement's "?" marks as "$1", "$2", … (none inside quotes or quoted
// names), as the driver numbers them.
QByteArray PgNumbered(const QString& sql);

// A date-time as the server reads it into a TIMESTAMP: its own day and time
// of day, "yyyy-MM-dd HH:mm:ss.zzz", the operator's wall-clock time in any
// time zone (Qt's driver would send it converted to UTC).
QByteArray PgDateTime(const QDateTime& at);

// The bound values as the texts the server reads (no entry for NULL), or
// nullopt when a value is of a kind only the driver writes (a double, a
// time of day alone, bytes): such a statement runs through the driver.
std::optional<std::vector<std::optional<QByteArray>>> PgTexts(const QVariantList& binds);

// The failure of a result, or of the connection when there is none, as the
// driver reports it: SQLSTATE as the native code, the server's message as
// the database text.
QSqlError PgError(pg_conn* connection, const pg_result* result);

// PostgreSQL's type number of NUMERIC.
constexpr unsigned kPgNumeric = 1700;

// The QMetaType id the driver gives a column of this type.
int PgColumnType(unsigned oid);

// Whether a data set reads a column of this type straight from the result's
// text; for any other (times of day, timestamps with a zone, bytes) the
// statement is read through the driver.
bool PgReadsDirectly(unsigned oid);

}  // namespace db
