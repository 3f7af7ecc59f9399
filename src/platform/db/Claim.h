#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace db {

class Connection;
struct Statement;

// Claims rows for one workstation: sets the caller's flag columns of the rows
// with the given keys from 0 to 1 in one conditional update per few hundred
// keys,
//   UPDATE table SET rmark = 1 WHERE key IN (?, …) AND rmark = 0
// and checks that every key was claimed. When another workstation claimed
// one of them first (or a key is gone), it throws DbError(busy): the caller's
// transaction rolls back and nothing stays claimed. Runs inside the caller's
// transaction (it opens one of its own when there is none, so the claim is
// never half done). Names are checked by db::Identifier.
//
// A posting claims with "rmark"; an export names its own marks:
//   db::Transaction tx(&c);
//   db::Claim(c, {"receipt", "idno", {"exportmark"}, "其它工作站正在导出，请稍后再试。"}, keys);
//   … write the file from the claimed rows …
//   tx.Commit();
struct ClaimSpec {
    QString table;
    QString key;           // a column that tells the rows apart
    QStringList marks;     // flag columns set from 0 to 1
    QString busy;          // the message when not every row could be claimed
};
void Claim(Connection& connection, const ClaimSpec& spec, const QVariantList& keys);
// db::Claim for rows the caller read and now acts on as read (a file that
// pays or bills what the rows held when they were listed): a row is claimed
// only while the `held` columns still hold the values given. Each row of
// `rows` is its key followed by the values of `held` in that order (amounts
// as Money::ToBind(), compared to the fen; no value matches no value). The
// keys and values are loaded into a TEMP table of the session and claimed by
// one set-based update. When any row was claimed by another workstation,
// changed or deleted meanwhile, nothing stays claimed and it throws
// DbError(busy). A key listed twice counts once (its first values).
void ClaimAsRead(Connection& connection, const ClaimSpec& spec, const QStringList& held,
                 const QList<QVariantList>& rows);
// db::ClaimAsRead of rows a list of the session still holds: `rows` selects,
// from the session's own tables, each row's key once, followed by the values
// of `held` as the list read them; the `amounts` among `held` compare to the
// fen. Spares the list's round trip through the program. A `stamp` is a
// column the same update sets on the rows it claims (the batch they go out
// under).
//   db::ClaimAsListed(c, spec, {"amount", "bankno"}, {"amount"},
//                     {"SELECT srckey, amount, bankno FROM listed WHERE src = ?", {src}}, {{"batno", batch}});
struct Stamp {
    QString column;
    QVariant value;
};
void ClaimAsListed(Connection& connection, const ClaimSpec& spec, const QStringList& held,
                   const QStringList& amounts, const Statement& rows, const std::optional<Stamp>& stamp = {});
// Sets the flag columns of these keys back to 0 (rows claimed in the same
// transaction that turned out not to be postable).
void Release(Connection& connection, const ClaimSpec& spec, const QVariantList& keys);

// Holds off the writes of every other workstation to the table until the
// caller's transaction ends, so that a test made inside the transaction ("is
// this year imported yet?") still holds when it commits. PostgreSQL: a lock
// of the table that two writers never hold at once; SQLite: the database's
// write lock, taken at once. Must run inside a transaction.
void LockTable(Connection& connection, const QString& table);

// The keys in slices that a statement can bind ("?, ?, …" with its values).
QList<QVariantList> KeySlices(const QVariantList& keys);
QString Marks(qsizetype count);

}  // namespace db
