#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace db {
class Connection;

// Backup and restore of SQLite database files through SQLite's online backup.
namespace sqlite {

// Writes a consistent copy of the connection's database into path, replacing
// a file of that name only when the copy is complete. The copy is written as
// path + ".part" first, is readable by its owner only and is in the
// rollback-journal mode.
void BackupTo(Connection& source, const QString& path);

// Replaces the connection's database by the backup file: the backup is
// copied into a file of its own in the temporary folder, handed to check
// there on a connection of its own, and then copied over the database file
// in one transaction, with the connection closed meanwhile. The restore holds
// the database alone from start to end (SqliteHold.h): while another
// connection has it open (by whatever name of the file), or another program
// keeps it busy for more than a moment, the restore is refused with
// DatabaseInUse; a lock file that it can only read, or cannot open, refuses
// it with a message naming that file. On any failure the database file is
// left as it was, and the connection is opened again (when another program
// still holds the file, at its next action).
// RestoredNotReopened says that the file was replaced but the connection
// could not be opened again. No file of the restore stays in the temporary
// folder, nor one that a broken-off restore of the database left there.
void Restore(Connection& connection, const QString& backupFile, const std::function<void(Connection&)>& check);

// Names of the tables of a database file, read without changing it; throws
// DbError when the file is no SQLite database or is damaged.
QStringList Tables(const QString& file);

// The values of one column of a table in a database file.
QVariantList Column(const QString& file, const QString& table, const QString& column);

}  // namespace sqlite
}  // namespace db
