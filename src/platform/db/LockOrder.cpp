#include "platform/db/LockOrder.h"

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "platform/db/BoundTexts.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"

namespace db {

const QList<LockedTable>& LockOrder() {
    static const QList<LockedTable> order = {
        // the registers
        {"student", "xid"},
        {"zstudent", "xid"},
        // the withholding tables, in the order the postings take them
        {"ktuition", "xid"},
        {"kaccommodation", "xid"},
        {"kbookfee", "xid"},
        {"kMitraining", "xid"},
        // vouchers, declarations, loans and grants
        {"receipt", "idno"},
        {"saccommodation", "xid"},
        {"qtreceipt", "idno"},
        {"re_receipts", "idno"},
        {"loan", "xid"},
        {"AwardHelp", "xid"},
        {"lntaxlncome", "xid"},
        // the ledger
        {"costdata", "idno"},
    };
    return order;
}

namespace {

qsizetype Rank(const QString& table) {
    const QList<LockedTable>& order = LockOrder();
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].table.compare(table, Qt::CaseInsensitive) == 0) return i;
    throw DbError(QStringLiteral("数据表%1不在加锁次序中。").arg(table));
}

}  // namespace

QString LockKey(const QString& table) { return LockOrder()[Rank(table)].key; }

void LockInOrder(Connection& c, QList<RowsToLock> rows) {
    if (!c.InTransaction()) throw DbError(QStringLiteral("锁定数据须在事务中进行。"));
    // every table named is checked, on either back end
    for (const RowsToLock& r : rows) Rank(r.table);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RowsToLock& a, const RowsToLock& b) { return Rank(a.table) < Rank(b.table); });
    if (!c.IsPostgres()) return;
    for (qsizetype i = 0; i < rows.size();) {
        const qsizetype rank = Rank(rows[i].table);
        const LockedTable& t = LockOrder()[rank];
        // the rows of one table named twice are taken together, by key
        Statement where;
        bool all = false;
        for (; i < rows.size() && Rank(rows[i].table) == rank; ++i) {
            all = all || rows[i].where.IsEmpty();
            if (!where.IsEmpty()) where += Statement{" OR "};
            where += Statement{"("} + rows[i].where + Statement{")"};
        }
        LockByKey(c, t.table, t.key, all ? Statement{} : where);
    }
}

RowsToLock RowsWithKeys(Backend backend, const QString& table, const QVariantList& keys) {
    std::vector<QString> texts;
    texts.reserve(size_t(keys.size()));
    for (const QVariant& k : keys) texts.push_back(k.toString());
    return {table, {Identifier(LockKey(table)) + " IN (SELECT CAST(value AS BIGINT) FROM (" + NumberedTexts(backend) +
                        ") listed)",
                    {TextsValue(texts)}}};
}

std::chrono::milliseconds PauseBeforeRetry() {
    return std::chrono::milliseconds(QRandomGenerator::global()->bounded(30, 301));
}

void LockByKey(Connection& c, const QString& table, const QString& key, const Statement& where) {
    if (!c.IsPostgres()) return;
    // the table in the mode its writes take, before its rows: a row lock
    // alone (ROW SHARE) lets another writer take the whole table meanwhile
    // (db::LockTable), and the write after it would then wait for that one
    c.Exec("LOCK TABLE " + Identifier(table) + " IN ROW EXCLUSIVE MODE");
    // counted on the server: the rows themselves need not travel
    c.Exec(Statement{"SELECT COUNT(*) FROM (SELECT " + Identifier(key) + " FROM " + Identifier(table)} +
           (where.IsEmpty() ? Statement{} : Statement{" WHERE "} + where) +
           Statement{" ORDER BY " + Identifier(key) + " FOR UPDATE OF " + Identifier(table) + ") locked"});
}

}  // namespace db
