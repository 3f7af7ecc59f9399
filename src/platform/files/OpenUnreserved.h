#pragma once
#include <QFile>
#include <QString>

namespace files {

// Opens the file that a QFile names for the program's own reading (or
// reading and writing, as mode says), when the path comes from an operator
// or is made from one. The path is refused as ReservedRefusal says before
// anything is opened; then the handle opened is compared once more with the
// reserved files by its identity, so that a link put in the path's place
// between the check and the opening reaches none of the database's files.
// A handle that turns out to be one of them is left open: closing it would
// let go of every lock that the database engine holds on the file. Throws
// FileError with the refusal; false, with the system's reason, when the
// file cannot be opened.
bool OpenUnreserved(QFile& file, QIODevice::OpenMode mode, QString* reason);

// The same for a library that takes the system's handle (OpenHandle in
// System.h): the handle, or -1 with the system's reason.
int OpenUnreservedHandle(const QString& path, bool write, QString* reason);

}  // namespace files
