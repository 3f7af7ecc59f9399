#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"

namespace schema {

// Whether a file is a backup of the fee database that this build can restore
// on the back end: it must be a readable backup of that back end holding the
// table schema_version, written by this build or an older one. Returns the
// reason why not, or an empty text when it is.
QString CheckBackup(db::Backend backend, const QString& path);

}  // namespace schema
