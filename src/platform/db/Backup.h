#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/ConnectionString.h"

namespace db {
class Connection;

// Backup files of a database, whichever the back end: SQLite writes a copy of
// the database file (online backup), PostgreSQL a custom-format dump.

// Writes a consistent backup of the connection's database into path; a file
// of that name is replaced only by a complete backup.
void WriteBackup(Connection& connection, const QString& path);

// The tables a backup file holds, read from the file alone; throws DbError
// with the reason when the file is no backup of the back end or is damaged.
QStringList BackupTables(Backend backend, const QString& path);

// The values of one column of a table in a backup file.
QVariantList BackupColumn(Backend backend, const QString& path, const QString& table, const QString& column);

// Replaces the connection's database by the backup in one step: on failure
// it is left as it was. The connection is closed meanwhile and open again
// afterwards, with the same settings. The program's other connections to the
// database must be closed first: while other workstations use the database
// the restore is refused at once, with InUseText naming them where the
// server tells.
void RestoreBackup(Connection& connection, const QString& path);

// The operator's message for a restore refused because other workstations
// use the database; the names are listed when known.
QString InUseText(const QStringList& workstations);

}  // namespace db
