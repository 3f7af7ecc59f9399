#pragma once
#include <QByteArray>
#include <QString>

namespace db {
class Connection;

// SQL run on a PostgreSQL connection's own session through libpq, inside the
// transaction the caller holds: what a restore sends that Qt's driver cannot
// (several statements at once, COPY with its rows).
namespace pg {

// Runs one statement or several. Throws DbError (the engine's line, the
// server's words) when one fails, and then puts its SQLSTATE into *state.
void RunSql(Connection& connection, const QByteArray& sql, QString* state = nullptr);

// Runs a plain-text script as pg_restore writes it: its statements, and the
// rows of each "COPY … FROM stdin;" sent to the server. The \restrict and
// \unrestrict lines of psql are passed over; any other command of psql is
// refused. A line inside a text, a quoted name or a comment (a table's
// comment of several lines) is part of it, whatever it starts with. Each
// SET of the script is in force before the statements after it are read.
void RunScript(Connection& connection, const QString& file);

}  // namespace pg
}  // namespace db
