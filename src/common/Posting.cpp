#include "common/Posting.h"

#include <QHash>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/Money.h"

namespace {

// The claimed payments of one ledger row.
struct Group {
    QVariantList match;
    QList<db::Money> sums;
    QVariantList keys;
};

QList<Group> SumPerLedgerRow(db::Connection& c, const Posting& p, const QVariantList& keys) {
    QStringList columns{db::Identifier(p.rows.key)};
    for (const Posting::Column& m : p.match) columns << db::Identifier(m.from);
    for (const Posting::Column& a : p.add) columns << db::Identifier(a.from);
    for (const Posting::Column& a : p.add) columns << (a.when.isEmpty() ? QStringLiteral("NULL") : db::Identifier(a.when));
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (")
                             .arg(columns.join(", "), db::Identifier(p.rows.table), p.rows.key);
    QList<Group> groups;
    QHash<QString, qsizetype> index;  // the match values as one text -> group
    const int nm = int(p.match.size()), na = int(p.add.size());
    for (const QVariantList& slice : db::KeySlices(keys)) {
        QSqlQuery q = c.Exec(head + db::Marks(slice.size()) + ")", slice);
        while (q.next()) {
            QVariantList match;
            QString id;
            for (int i = 0; i < nm; ++i) {
                match << q.value(1 + i);
                id += (q.value(1 + i).isNull() ? QStringLiteral("\x01") : q.value(1 + i).toString()) + QChar(0);
            }
            auto it = index.find(id);
            if (it == index.end()) {
                it = index.insert(id, groups.size());
                groups.append({match, QList<db::Money>(na), {}});
            }
            Group& g = groups[*it];
            for (int i = 0; i < na; ++i) {
                const Posting::Column& a = p.add[i];
                if (a.when.isEmpty() || q.value(1 + nm + na + i).toString().trimmed() == a.whenValue)
                    g.sums[i] += db::Money::FromVariant(q.value(1 + nm + i));
            }
            g.keys << q.value(0);
        }
    }
    return groups;
}

}  // namespace

PostingResult Post(db::Connection& c, const Posting& p, const QVariantList& keys) {
    PostingResult result;
    if (p.match.isEmpty() || p.add.isEmpty()) throw db::DbError(QStringLiteral("记账没有指定对应字段或金额字段。"));
    db::Transaction tx(&c);
    db::Claim(c, p.rows, keys);

    QStringList sets, where;
    for (const Posting::Column& a : p.add)
        sets << db::Identifier(a.to) + " = " +
                    (p.replace ? QStringLiteral("?") : db::MoneySql("COALESCE(" + a.to + ", 0) + ?"));
    for (const Posting::Column& m : p.match) where << db::Identifier(m.to) + " = ?";
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(db::Identifier(p.ledger), sets.join(", "), where.join(" AND "));
    for (const Group& g : SumPerLedgerRow(c, p, keys)) {
        QVariantList binds;
        for (const db::Money& m : g.sums) binds << m.ToBind();
        binds += g.match;
        const int n = c.ExecAffected(update, binds);
        if (n > 1) throw db::DbError(QStringLiteral("收费记录中有重复的记录，没有记账。"));
        if (n == 0) {
            result.unposted += g.keys;
            continue;
        }
        result.posted += int(g.keys.size());
        ++result.ledgerRows;
    }
    if (!result.unposted.isEmpty()) db::Release(c, p.rows, result.unposted);
    tx.Commit();
    return result;
}

int ClaimSelected(db::Connection& c, const db::ClaimSpec& rows, const QString& into, const db::Statement& keys) {
    const QString table = db::Identifier(into), key = db::Identifier(rows.key);
    if (rows.marks.isEmpty()) throw db::DbError(QStringLiteral("没有指定标记字段。"));
    db::Transaction tx(&c);
    c.Exec("DROP TABLE IF EXISTS " + table);
    c.Exec("CREATE TEMP TABLE " + table + " (" + key + " BIGINT)");
    c.Exec(db::Statement{"INSERT INTO " + table + " (" + key + ") "} + keys);
    const int wanted = c.Scalar("SELECT COUNT(*) FROM " + table).toInt();
    QStringList set, unset;
    for (const QString& m : rows.marks) {
        set << db::Identifier(m) + " = 1";
        unset << db::Identifier(m) + " = 0";
    }
    const int claimed = c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 IN (SELECT %4 FROM %5)")
                                           .arg(db::Identifier(rows.table), set.join(", "), unset.join(" AND "), key,
                                                table));
    if (claimed != wanted) throw db::DbError(rows.busy);
    tx.Commit();
    return wanted;
}

QString PostingReport(const QString& year, int posted, const QString& counted, const QString& noun,
                      const QStringList& unposted) {
    QString report = posted == 0 ? QStringLiteral("%1年没有可记账的%2。").arg(year, noun)
                                 : QStringLiteral("%1年记账%2%3。").arg(year).arg(posted).arg(counted);
    if (!unposted.isEmpty())
        report += QStringLiteral("\n以下%1%2没有记账：\n").arg(unposted.size()).arg(counted) + unposted.join(QChar('\n'));
    return report;
}
