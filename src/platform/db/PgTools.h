#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>
#include <functional>

namespace db {
class Connection;

// Backup and restore of PostgreSQL databases with the server's own tools
// (pg_dump, pg_restore), run as programs with argument lists. The
// connection settings reach them through the libpq environment variables.
// A tool that has not ended within the time limit is stopped and its run
// fails with a message; on Linux a tool also ends when the program ends,
// however it ends.
namespace pg {

// The key of the restore lock, an advisory lock of the server on the
// database: every connection of the program holds it shared while it is
// connected, and a restore holds it alone from start to end. So a restore is
// refused while another program is connected, and a program that connects
// during a restore is told to wait.
inline constexpr qint64 kRestoreLock = 0x56454C4452455354;  // "VELDREST"

// Sets how long one run of a tool may take (30 minutes unless set); returns
// the limit it replaces.
int SetTimeLimit(int milliseconds);

// The path of a PostgreSQL program: the one of the server's major version
// when installed, else the newest installed, else the one on the PATH.
// serverMajor 0 asks for the newest. Throws DbError when there is none.
QString FindTool(const QString& name, int serverMajor = 0);

// Writes a custom-format dump of the connection's database into path,
// replacing a file of that name only when the dump is complete. The dump is
// written as path + ".part" first and is readable by its owner only.
void Dump(Connection& connection, const QString& path);

// Names of the tables in schema public of a dump file, read from the file
// alone; throws DbError when it is no dump archive.
QStringList ArchiveTables(const QString& path);

// The values of one column of a table in a dump file, as text.
QVariantList ArchiveColumn(const QString& path, const QString& table, const QString& column);

// Replaces the tables, views and sequences of schema public of the
// connection's database by those of the dump, and hands the result to check,
// all in one transaction on the connection: on any error, check's refusal
// among them, nothing is changed. The session keeps the settings it had.
// Refused (DatabaseInUse) while other sessions use the database two seconds
// on, and when tables stay locked for a few seconds; the restore lock keeps
// other programs out until it ends. The dump's script is written into the
// temporary folder and removed afterwards, however the restore ends.
void Restore(Connection& connection, const QString& path, const std::function<void(Connection&)>& check);

namespace testing {
// Tools found in this folder are used in place of the installed ones; an
// empty folder ends that.
void SetToolFolder(const QString& folder);
}  // namespace testing

}  // namespace pg
}  // namespace db
