#include "platform/db/Claim.h"
#include "platform/db/ClaimMany.h"

#include <QSet>
#include <QSqlQuery>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"
#include "platform/db/Statement.h"

namespace db {
namespace {

// Keys bound in one statement: far below what either back end allows.
constexpr qsizetype kSlice = 500;

// "a = 1, b = 1" or "a = 0 AND b = 0"
QString Flags(const QStringList& marks, int value, const QString& separator) {
    QStringList parts;
    for (const QString& m : marks) parts << Identifier(m) + " = " + QString::number(value);
    return parts.join(separator);
}

int SetFlags(Connection& c, const ClaimSpec& spec, const QVariantList& keys, int from, int to) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
    const QString head = QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (")
                             .arg(Identifier(spec.table), Flags(spec.marks, to, ", "), Identifier(spec.key));
    const QString tail = ") AND " + Flags(spec.marks, from, " AND ");
    int changed = 0;
    for (const QVariantList& slice : KeySlices(keys)) changed += c.ExecAffected(head + Marks(slice.size()) + tail, slice);
    return changed;
}

}  // namespace

QList<QVariantList> KeySlices(const QVariantList& keys) {
    QList<QVariantList> slices;
    for (qsizetype i = 0; i < keys.size(); i += kSlice) slices << keys.mid(i, kSlice);
    return slices;
}

QString Marks(qsizetype count) {
    QString s;
    s.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i) s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

void Claim(Connection& c, const ClaimSpec& spec, const QVariantList& keys) {
    Transaction tx(&c);
    // a key listed twice would be counted once by the update
    QVariantList distinct;
    QSet<QString> seen;
    for (const QVariant& k : keys)
        if (!seen.contains(k.toString())) {
            seen.insert(k.toString());
            distinct << k;
        }
    if (SetFlags(c, spec, distinct, 0, 1) != distinct.size()) throw DbError(spec.busy);
    tx.Commit();
}

void ClaimMany(Connection& c, const ClaimSpec& spec, const QVariantList& keys, const QString& keysTable) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
    Transaction tx(&c);
    const QString keysName = Identifier(keysTable), key = Identifier(spec.key);
    c.Exec("DROP TABLE IF EXISTS " + keysName);
    c.Exec("CREATE TEMP TABLE " + keysName + " (" + key + " INTEGER)");
    BulkLoad load(c, keysName, {key});
    QSet<QString> seen;  // a key listed twice would be counted once by the update
    QVariantList distinct;
    for (const QVariant& k : keys)
        if (!seen.contains(k.toString())) {
            seen.insert(k.toString());
            distinct << k;
            load.Add({k});
        }
    load.Finish();
    Analyze(c, keysTable);
    if (ClaimKeysIn(c, spec, keysTable, distinct.size() <= kSlice ? distinct : QVariantList()) != seen.size())
        throw DbError(spec.busy);
    tx.Commit();
}

int ClaimKeysIn(Connection& c, const ClaimSpec& spec, const QString& keysTable, QVariantList few) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
    const QString keysName = Identifier(keysTable), key = Identifier(spec.key);
    // The server's statistics of the table may be of its rows as an earlier
    // claim left them (all marked), so that it expects hardly any unmarked
    // row and would read all the keys again for each of them: a few keys go
    // by the table's key, many by hash.
    if (few.isEmpty() && c.Scalar("SELECT COUNT(*) FROM " + keysName).toLongLong() <= kSlice) {
        QSqlQuery q = c.Exec("SELECT " + key + " FROM " + keysName);
        while (q.next()) few << q.value(0);
    }
    if (!few.isEmpty()) return SetFlags(c, spec, few, 0, 1);
    return JoinedByHash(c, [&] {
        return c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (SELECT %3 FROM %4) AND %5")
                                  .arg(Identifier(spec.table), Flags(spec.marks, 1, ", "), key, keysName,
                                       Flags(spec.marks, 0, " AND ")));
    });
}

namespace {

const QString kReadTable = QStringLiteral("claim_as_read");

// The session's table of the rows as read: the key and the held columns, with
// the types of the table's own, so values compare as the table holds them.
QStringList MakeReadTable(Connection& c, const ClaimSpec& spec, const QStringList& held) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
    QStringList columns{Identifier(spec.key)};
    for (const QString& h : held) columns << Identifier(h);
    c.Exec("DROP TABLE IF EXISTS " + kReadTable);
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 WHERE 1 = 0")
               .arg(kReadTable, columns.join(", "), Identifier(spec.table)));
    return columns;
}

// Claims, in one update, the rows of the read table that the table still
// holds as read; all `expected` of them or none.
void ClaimStillHeld(Connection& c, const ClaimSpec& spec, const QStringList& columns, const QList<bool>& amounts,
                    int expected, const std::optional<Stamp>& stamp = {}) {
    const QString table = Identifier(spec.table), key = columns[0];
    QStringList same{QStringLiteral("t.%1 = r.%1").arg(key)};
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const QString& col = columns[i];
        const QString mine = amounts[i - 1] ? MoneySql("t." + col) : "t." + col;
        const QString theirs = amounts[i - 1] ? MoneySql("r." + col) : "r." + col;
        same << QStringLiteral("(%1 = %2 OR (t.%3 IS NULL AND r.%3 IS NULL))").arg(mine, theirs, col);
    }
    QString set = Flags(spec.marks, 1, ", ");
    QVariantList binds;
    if (stamp) {
        set += ", " + Identifier(stamp->column) + " = ?";
        binds << stamp->value;
    }
    // by hash: the server's statistics of the table may be of its rows as an
    // earlier claim left them (all marked), and a nested loop would then read
    // the rows as read again for every row of the table
    const int claimed = JoinedByHash(c, [&] {
        return c.ExecAffected(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 IN (SELECT t.%4 FROM %5 r JOIN %1 t ON %6)")
                .arg(table, set, Flags(spec.marks, 0, " AND "), key, kReadTable, same.join(" AND ")),
            binds);
    });
    if (claimed != expected) throw DbError(spec.busy);
}

}  // namespace

void ClaimAsRead(Connection& c, const ClaimSpec& spec, const QStringList& held, const QList<QVariantList>& rows) {
    Transaction tx(&c);
    const QStringList columns = MakeReadTable(c, spec, held);
    QList<bool> amounts(held.size(), false);
    QSet<QString> seen;
    {
        BulkLoad load(c, kReadTable, columns);
        for (const QVariantList& row : rows) {
            if (row.size() != held.size() + 1) throw DbError(QStringLiteral("认领的记录与字段数不符。"));
            if (seen.contains(row[0].toString())) continue;
            seen.insert(row[0].toString());
            for (qsizetype i = 0; i < held.size(); ++i)
                if (row[i + 1].typeId() == qMetaTypeId<Money>()) amounts[i] = true;
            load.Add(row);
        }
        load.Finish();
    }
    ClaimStillHeld(c, spec, columns, amounts, int(seen.size()));
    tx.Commit();
}

void ClaimAsListed(Connection& c, const ClaimSpec& spec, const QStringList& held, const QStringList& amounts,
                   const Statement& rows, const std::optional<Stamp>& stamp) {
    Transaction tx(&c);
    const QStringList columns = MakeReadTable(c, spec, held);
    const int listed =
        c.ExecAffected(Statement{QStringLiteral("INSERT INTO %1 (%2) ").arg(kReadTable, columns.join(", ")) + rows.text,
                                 rows.binds});
    QList<bool> isAmount;
    for (const QString& h : held) isAmount << amounts.contains(h);
    ClaimStillHeld(c, spec, columns, isAmount, listed, stamp);
    tx.Commit();
}

void LockTable(Connection& c, const QString& table) {
    if (!c.InTransaction()) throw DbError(QStringLiteral("锁定数据表须在事务中进行。"));
    if (c.IsPostgres())
        c.Exec("LOCK TABLE " + Identifier(table) + " IN SHARE ROW EXCLUSIVE MODE");
    else  // a write statement takes SQLite's write lock, whether or not it changes a row
        c.Exec("DELETE FROM " + Identifier(table) + " WHERE 1 = 0");
}

void Release(Connection& c, const ClaimSpec& spec, const QVariantList& keys) { SetFlags(c, spec, keys, 1, 0); }

}  // namespace db
