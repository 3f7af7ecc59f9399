#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/db/Statement.h"

namespace db {

class Connection;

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
// The rows a question names, held from the question to the write its Yes
// makes (one value for many rows: "将把上次查询出的3条收费记录的…"): the
// keys of the rows that `where` (" where …" of the table's own columns, or
// nothing for all of them) selects when the question is asked.
//   db::AskedRows asked(c, "costdata", "idno", lastQueryWhere);
//   if (Ask(… asked.Count() …)) asked.Set({"tuitionstandard = ?", {amount}}, changed);
class AskedRows {
public:
    AskedRows(Connection& connection, const QString& table, const QString& key, const Statement& where);
    int Count() const { return int(keys_.size()); }
    // Writes `set` ("column = ?" with its values) into exactly those rows, in
    // one update inside the caller's transaction (its own when there is
    // none), each only while it still meets `where`. When one of them is
    // gone or no longer meets it, or another row meets it now, it writes
    // nothing and throws DbError(changed).
    void Set(const Statement& set, const QString& changed) const;

private:
    Connection& connection_;
    QString table_, key_;
    Statement where_, conditions_;
    QVariantList keys_;
};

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
