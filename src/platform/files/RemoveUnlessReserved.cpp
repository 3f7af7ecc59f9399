/*
 * Removes a file unless ReservedRefusal names it one of the database's files.
 */
#include "platform/files/RemoveUnlessReserved.h"

#include <QFile>

#include "platform/files/Reserved.h"

namespace files {

bool RemoveUnlessReserved(const QString& path) {
    if (path.isEmpty()) return true;
    if (!ReservedRefusal(path).isEmpty()) return false;
    QFile::remove(path);
    return true;
}

}  // namespace files
