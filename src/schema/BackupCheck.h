#pragma once
#include <QString>

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

namespace db {
class Connection;
}

namespace schema {

// Whether a file is a readable backup of the back end: a sound SQLite
// database file, or a PostgreSQL dump archive. Returns the reason why not, or
// an empty text when it is. What the backup holds is tested by TakeRestored.
QString CheckBackup(db::Backend backend, const QString& path);

// A backup that holds no fee database this build can take.
class NotFeeBackup : public db::DbError {
public:
    using DbError::DbError;
};

// The test a restored database passes before it takes the fee database's
// place: the one made when the program opens a database (Recognise), which
// must find our database or an earlier build's (an empty database is no
// backup), written by no newer build, ours with every table and column of
// its version (MissingPart); then it is brought up to this build's
// schema. Throws NotFeeBackup with the reason, or the error of the step that
// failed (a DbError saying so where the backup's own rows keep it from
// being brought up to date).
void TakeRestored(db::Connection& restored);

}  // namespace schema
