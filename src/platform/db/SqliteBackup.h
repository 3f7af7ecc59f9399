#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;

// Backup and restore of SQLite database files through SQLite's online backup.
namespace sqlite {

// Writes a consistent copy of the connection's database into path, replacing
// a file of that name only when the copy is complete.
void BackupTo(Connection& source, const QString& path);

// Replaces the content of the database file liveFile by that of backupFile in
// one transaction; no connection may be open on liveFile meanwhile.
void RestoreFrom(const QString& liveFile, const QString& backupFile);

// Names of the tables of a database file, read without changing it; throws
// DbError when the file is no SQLite database or is damaged.
QStringList Tables(const QString& file);

// The values of one column of a table in a database file.
QVariantList Column(const QString& file, const QString& table, const QString& column);

}  // namespace sqlite
}  // namespace db
