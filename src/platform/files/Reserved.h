#pragma once
#include <QString>

#include "platform/files/System.h"

// The files of a database file that the program has open belong to the
// database engine alone: the file itself, its "-wal", "-shm" and "-journal",
// and its lock file (its canonical path and ".lock"). Nothing else in the
// program may open, write, replace or remove them: closing any handle on a
// file lets go of every POSIX record lock the program holds on it, the
// engine's among them, and a file written over them destroys the database.
// A path that comes from the operator, or is made from one, is checked
// where it is chosen and where it is opened.
namespace files {

// The database file that a connection opens, from its opening to its
// closing; a file opened by several connections stays reserved until the
// last lets it go.
void ReserveDatabase(const QString& database);
void ReleaseDatabase(const QString& database);

// The operator's message refusing a path that names one of the reserved
// files, by name (through symbolic links, in any form of the path), as the
// same file under another name (a hard link), or, for a file that does not
// exist yet, by its name in the reserved file's folder reached by another
// path (a bind mount, a link to the folder); empty for any other path.
QString ReservedRefusal(const QString& path);

// The same for a file already open, by the identity of the open handle
// (IdentityOf of the handle): what the path named when it was opened.
QString ReservedRefusal(const FileIdentity& opened, const QString& path);

// Throws FileError with ReservedRefusal when the path names one of them.
void RefuseReserved(const QString& path);

}  // namespace files
