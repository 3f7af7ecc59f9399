#include "platform/db/Claim.h"
#include "platform/db/ClaimMany.h"

#include <QSet>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/Money.h"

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
    for (const QVariant& k : keys)
        if (!seen.contains(k.toString())) {
            seen.insert(k.toString());
            load.Add({k});
        }
    load.Finish();
    const int claimed = c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (SELECT %3 FROM %4) AND %5")
                                           .arg(Identifier(spec.table), Flags(spec.marks, 1, ", "), key, keysName,
                                                Flags(spec.marks, 0, " AND ")));
    if (claimed != seen.size()) throw DbError(spec.busy);
    tx.Commit();
}

void ClaimAsRead(Connection& c, const ClaimSpec& spec, const QStringList& held, const QList<QVariantList>& rows) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
    Transaction tx(&c);
    const QString table = Identifier(spec.table), key = Identifier(spec.key);
    const QString read = QStringLiteral("claim_as_read");
    QStringList columns{key};
    for (const QString& h : held) columns << Identifier(h);
    // the columns take the types of the table's own, so values compare as the table holds them
    c.Exec("DROP TABLE IF EXISTS " + read);
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 WHERE 1 = 0").arg(read, columns.join(", "), table));
    QList<bool> amounts(held.size(), false);
    QSet<QString> seen;
    {
        BulkLoad load(c, read, columns);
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
    QStringList same{QStringLiteral("t.%1 = r.%1").arg(key)};
    for (qsizetype i = 0; i < held.size(); ++i) {
        const QString col = columns[i + 1];
        const QString mine = amounts[i] ? MoneySql("t." + col) : "t." + col;
        const QString theirs = amounts[i] ? MoneySql("r." + col) : "r." + col;
        same << QStringLiteral("(%1 = %2 OR (t.%3 IS NULL AND r.%3 IS NULL))").arg(mine, theirs, col);
    }
    const int claimed =
        c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 IN (SELECT t.%4 FROM %5 r JOIN %1 t ON %6)")
                           .arg(table, Flags(spec.marks, 1, ", "), Flags(spec.marks, 0, " AND "), key, read,
                                same.join(" AND ")));
    if (claimed != seen.size()) throw DbError(spec.busy);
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
