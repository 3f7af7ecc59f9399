#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"

namespace db {

// The first line an operator reads for a failure of the database engine,
// chosen by the engine's own code: SQLite's result code (a number) or
// PostgreSQL's SQLSTATE. The engine's text goes into the error's detail.
QString EngineFailureLine(Backend backend, const QString& code);

// The line for a connection the server dropped. Inside a handler's
// transaction everything the handler did is undone, and the line says so.
QString LostConnectionLine(bool inTransaction);

// True for the line of a value a unique key already holds (a number another
// workstation took first), on either back end.
bool IsDuplicateLine(const QString& line);

// True for the line of a transaction the server ended because it and
// another workstation's waited for each other (a deadlock) or could not be
// serialised: nothing of it was done, and it may be run again.
bool IsConflictLine(const QString& line);

// True for a failure whose engine code says that another connection held
// the lock through the whole wait (SQLite's BUSY and LOCKED, PostgreSQL's
// lock not available).
bool IsBusy(Backend backend, const QString& code);

// The line for a handler's transaction that waited for another
// workstation's write until the wait ran out: nothing of it was saved.
QString BusyWriteLine();
bool IsBusyWriteLine(const QString& line);

// The line for a handler's transaction that found the connection dropped
// and had to connect again before it began: the rows shown were read again
// meanwhile, and nothing was written.
QString ReconnectedLine();
bool IsReconnectedLine(const QString& line);

// True for a PostgreSQL SQLSTATE that means the session is gone.
bool IsConnectionLoss(const QString& sqlstate);

}  // namespace db
