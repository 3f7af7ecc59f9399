#include "platform/db/Claim.h"
#include "platform/db/ClaimMany.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/LockOrder.h"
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
    // the rows by key first (db::LockInOrder), the slices too: two
    // workstations claiming rows of one table wait for each other, whatever
    // order a scan meets them in
    QVariantList ordered = keys;
    std::sort(ordered.begin(), ordered.end(), [](const QVariant& a, const QVariant& b) {
        bool numbers = false, other = false;
        const qlonglong x = a.toLongLong(&numbers), y = b.toLongLong(&other);
        return numbers && other ? x < y : a.toString() < b.toString();
    });
    const QList<QVariantList> slices = KeySlices(ordered);
    for (const QVariantList& slice : slices)
        LockByKey(c, spec.table, spec.key, {Identifier(spec.key) + " IN (" + Marks(slice.size()) + ")", slice});
    for (const QVariantList& slice : slices) changed += c.ExecAffected(head + Marks(slice.size()) + tail, slice);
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
    JoinedByHash(c, [&] {
        LockByKey(c, spec.table, spec.key, {key + " IN (SELECT " + key + " FROM " + keysName + ")"});
        return 0;
    });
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
// Its columns are named held_key, held_1, … so that none is taken for a
// column of the table in the caller's conditions.
QStringList MakeReadTable(Connection& c, const QString& table, const QString& key, const QStringList& held) {
    QStringList columns{Identifier(key) + " AS held_key"};
    for (qsizetype i = 0; i < held.size(); ++i)
        columns << Identifier(held[i]) + QStringLiteral(" AS held_%1").arg(i + 1);
    c.Exec("DROP TABLE IF EXISTS " + kReadTable);
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 WHERE 1 = 0")
               .arg(kReadTable, columns.join(", "), Identifier(table)));
    QStringList names{QStringLiteral("held_key")};
    for (qsizetype i = 0; i < held.size(); ++i) names << QStringLiteral("held_%1").arg(i + 1);
    return names;
}

// Changes, in one update, the rows of the read table that the table still
// holds as read and that meet `conditions` (of the table's own columns);
// returns how many it changed. The held values are compared in the updated
// row's own conditions: on PostgreSQL an update that waited for another
// transaction's lock on a row checks again only those, on the row as that
// transaction left it.
int UpdateStillHeld(Connection& c, const QString& table, const QString& key, const QStringList& held,
                    const QList<bool>& amounts, const Statement& set, const Statement& conditions) {
    const QString t = Identifier(table);
    JoinedByHash(c, [&] {
        LockByKey(c, table, key, {Identifier(key) + " IN (SELECT held_key FROM " + kReadTable + ")"});
        return 0;
    });
    QStringList same{QStringLiteral("%1.%2 = r.held_key").arg(t, Identifier(key))};
    for (qsizetype i = 0; i < held.size(); ++i) {
        const QString mine = t + "." + Identifier(held[i]), theirs = QStringLiteral("r.held_%1").arg(i + 1);
        same << QStringLiteral("(%1 = %2 OR (%3 IS NULL AND %4 IS NULL))")
                    .arg(amounts[i] ? MoneySql(mine) : mine, amounts[i] ? MoneySql(theirs) : theirs, mine, theirs);
    }
    // by hash: the server's statistics of the table may be of its rows as an
    // earlier claim left them (all marked), and a nested loop would then read
    // the rows as read again for every row of the table
    return JoinedByHash(c, [&] {
        const QString join = QStringLiteral(" FROM %1 r WHERE %2 AND (").arg(kReadTable, same.join(" AND "));
        return c.ExecAffected(QStringLiteral("UPDATE %1 SET ").arg(t) + set + Statement{join} + conditions +
                              Statement{QStringLiteral(")")});
    });
}

// Claims, in one update, the rows of the read table that the table still
// holds as read; all `expected` of them or none.
void ClaimStillHeld(Connection& c, const ClaimSpec& spec, const QStringList& held, const QList<bool>& amounts,
                    int expected, const std::optional<Stamp>& stamp = {}) {
    Statement set{Flags(spec.marks, 1, ", ")};
    if (stamp) set += Statement{", " + Identifier(stamp->column) + " = ?", {stamp->value}};
    QStringList unmarked;
    for (const QString& m : spec.marks) unmarked << Identifier(spec.table) + "." + Identifier(m) + " = 0";
    if (UpdateStillHeld(c, spec.table, spec.key, held, amounts, set, {unmarked.join(" AND ")}) != expected)
        throw DbError(spec.busy);
}

void CheckMarks(const ClaimSpec& spec) {
    if (spec.marks.isEmpty()) throw DbError(QStringLiteral("没有指定标记字段。"));
}

}  // namespace

void ClaimAsRead(Connection& c, const ClaimSpec& spec, const QStringList& held, const QList<QVariantList>& rows) {
    CheckMarks(spec);
    Transaction tx(&c);
    const QStringList columns = MakeReadTable(c, spec.table, spec.key, held);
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
    ClaimStillHeld(c, spec, held, amounts, int(seen.size()));
    tx.Commit();
}

void ClaimAsListed(Connection& c, const ClaimSpec& spec, const QStringList& held, const QStringList& amounts,
                   const Statement& rows, const std::optional<Stamp>& stamp) {
    CheckMarks(spec);
    Transaction tx(&c);
    const QStringList columns = MakeReadTable(c, spec.table, spec.key, held);
    const int listed =
        c.ExecAffected(Statement{QStringLiteral("INSERT INTO %1 (%2) ").arg(kReadTable, columns.join(", ")) + rows.text,
                                 rows.binds});
    QList<bool> isAmount;
    for (const QString& h : held) isAmount << amounts.contains(h);
    ClaimStillHeld(c, spec, held, isAmount, listed, stamp);
    tx.Commit();
}

AskedRows::AskedRows(Connection& c, const QString& table, const QString& key, const Statement& where)
    : connection_(c), table_(table), key_(key), where_(where) {
    // the conditions alone, for the update that joins the keys
    const QString text = where.text.trimmed();
    if (text.isEmpty()) conditions_ = {QStringLiteral("1 = 1")};
    else if (text.startsWith(QStringLiteral("where"), Qt::CaseInsensitive) && text.size() > 5 && text[5].isSpace())
        conditions_ = {text.mid(6), where.binds};
    else
        throw DbError(QStringLiteral("查询条件不正确。"));
    QSqlQuery q =
        c.Exec(Statement{QStringLiteral("SELECT %1 FROM %2").arg(Identifier(key), Identifier(table))} + where);
    while (q.next()) keys_ << q.value(0);
}

void AskedRows::Set(const Statement& set, const QString& changed) const {
    Connection& c = connection_;
    Transaction tx(&c);
    if (c.Scalar(Statement{"SELECT COUNT(*) FROM " + Identifier(table_)} + where_).toLongLong() != keys_.size())
        throw DbError(changed);
    const QStringList columns = MakeReadTable(c, table_, key_, {});
    {
        BulkLoad load(c, kReadTable, columns);
        for (const QVariant& k : keys_) load.Add({k});
        load.Finish();
    }
    if (UpdateStillHeld(c, table_, key_, {}, {}, set, conditions_) != keys_.size()) throw DbError(changed);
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
