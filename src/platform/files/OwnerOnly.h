#pragma once
#include <QString>

class QFileDevice;

// Files that hold the fee data (the database file, backups and their copies,
// exported workbooks) are readable and writable by their owner only, and folders made for them
// open to their owner only. Elsewhere than on POSIX systems the permissions
// are what the system gives.
namespace files {

// Creates an empty file at path, readable and writable by its owner only,
// when there is none. An existing file is left as it is, and so is a name
// that is no path (empty, or starting with ":", as SQLite's ":memory:").
// Returns false with the reason when the file cannot be made.
bool CreateOwnerOnly(const QString& path, QString* error = nullptr);

// Replaces any file at path by an empty one, readable and writable by its
// owner only, for a writer to fill. Throws std::runtime_error with the
// reason when it cannot.
void CreateEmptyOwnerOnly(const QString& path);

// Makes an existing file readable and writable by its owner only; returns
// false when that is not allowed.
bool MakeOwnerOnly(const QString& path);

// The same for a file being written (a QSaveFile's temporary file before it
// is put in place); false when that is not allowed.
bool MakeOwnerOnly(QFileDevice& file);

}  // namespace files
