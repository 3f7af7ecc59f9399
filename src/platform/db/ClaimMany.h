#pragma once
#include <QString>
#include <QVariantList>

#include "platform/db/Claim.h"

namespace db {

// db::Claim for many keys at once: the keys are first loaded into a TEMP
// table of the session (one bulk load) and claimed by one conditional update
//   UPDATE table SET rmark = 1 WHERE key IN (SELECT key FROM keysTable) AND rmark = 0
// with the count checked as Claim checks it (DbError(busy), nothing stays
// claimed). For a posting of tens of thousands of rows, where statements of
// a few hundred keys each cost more than the posting itself; a few hundred
// keys or fewer are claimed by the table's key, as Claim does. The keys
// table, analyzed, stays for the caller's statements until the session ends
// or the next call.
void ClaimMany(Connection& connection, const ClaimSpec& spec, const QVariantList& keys, const QString& keysTable);

// Claims the rows of the keys in `keysTable` (a TEMP table the caller
// filled, of distinct keys, analyzed) in one update; returns how many it
// claimed, for the caller to check. `few`: the keys themselves, when the
// caller holds them and they are few. A few hundred keys or fewer go by the
// table's key, more by hash: the server's statistics of the table may be of
// its rows all marked by an earlier claim, and any other plan could then read
// all the keys again for every unmarked row.
int ClaimKeysIn(Connection& connection, const ClaimSpec& spec, const QString& keysTable, QVariantList few = {});

}  // namespace db
