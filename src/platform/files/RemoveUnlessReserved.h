#pragma once
#include <QString>

namespace files {

// Removes a file that the program itself clears away (an old backup, what a
// broken-off task left, a temporary file), unless the path names one of the
// files reserved to the database engine (Reserved.h), by any name of it:
// such a file is left as it is, and the answer is false, for the operator's
// message where there is one. True when the file was removed or was not
// there; a file that cannot be removed stays where it is, as before.
bool RemoveUnlessReserved(const QString& path);

}  // namespace files
