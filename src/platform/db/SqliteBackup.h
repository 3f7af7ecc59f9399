#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;

// Backup and restore of SQLite database files through SQLite's online backup.
namespace sqlite {

// Writes a consistent copy of the connection's database into path, replacing
// a file of that name only when the copy is complete. The copy is written as
// path + ".part" first and is readable by its owner only.
void BackupTo(Connection& source, const QString& path);

// Replaces the content of the database file liveFile by that of backupFile in
// one transaction; no connection of this program may be open on liveFile
// meanwhile. When another program keeps the file busy for more than a moment
// it is left as it was and DbError says that other workstations use it.
void RestoreFrom(const QString& liveFile, const QString& backupFile);

// Names of the tables of a database file, read without changing it; throws
// DbError when the file is no SQLite database or is damaged.
QStringList Tables(const QString& file);

// The values of one column of a table in a database file.
QVariantList Column(const QString& file, const QString& table, const QString& column);

}  // namespace sqlite
}  // namespace db
