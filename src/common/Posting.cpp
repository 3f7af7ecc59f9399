#include "common/Posting.h"

#include <QSqlQuery>

#include "platform/db/ClaimMany.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"

namespace {

// The session's tables of a posting: the claimed keys, and their sums per
// ledger row.
const QString kKeys = QStringLiteral("postkeys");
const QString kSums = QStringLiteral("postsums");

// "s.m0 = l.idnum AND s.m1 = l.schoolyear": a sum and its ledger row.
QString SameRow(const Posting& p, const QString& sums, const QString& ledger) {
    QStringList same;
    for (qsizetype i = 0; i < p.match.size(); ++i)
        same << QStringLiteral("%1.m%2 = %3.%4").arg(sums).arg(i).arg(ledger, db::Identifier(p.match[i].to));
    return same.join(" AND ");
}

// The claimed payments summed per ledger row into kSums, exact to the fen:
// the match values (m0, m1, …), the sums (a0, a1, …) and how many ledger rows
// hold the match values (hits), all in the statement that fills it; its
// statistics are taken after that, so the statements that read it are
// planned on the rows it holds (taken before, when every hits was 0, they
// made the look-up of the rows without a ledger row read all the sums again
// for each payment). Returns the number of sums.
int SumPerLedgerRow(db::Connection& c, const Posting& p) {
    const QString payments = db::Identifier(p.rows.table), key = db::Identifier(p.rows.key);
    QStringList shape, grouped, summed, matched, columns;
    QVariantList binds;
    for (qsizetype i = 0; i < p.match.size(); ++i) {
        const QString m = QStringLiteral("m%1").arg(i);
        shape << db::Identifier(p.match[i].from) + " AS " + m;
        grouped << "p." + db::Identifier(p.match[i].from);
        summed << grouped.last() + " AS " + m;
        matched << m;
    }
    columns = matched;
    for (qsizetype i = 0; i < p.add.size(); ++i) {
        const Posting::Column& a = p.add[i];
        const QString amount = "COALESCE(p." + db::Identifier(a.from) + ", 0)", to = QStringLiteral("a%1").arg(i);
        shape << db::Identifier(a.from) + " AS " + to;
        if (a.when.isEmpty()) {
            summed << db::MoneySql("SUM(" + amount + ")") + " AS " + to;
        } else {
            summed << db::MoneySql("SUM(CASE WHEN TRIM(p." + db::Identifier(a.when) + ") = ? THEN " + amount +
                                   " ELSE 0 END)") +
                          " AS " + to;
            binds << a.whenValue;
        }
        columns << to;
    }
    // the columns take the types of the payments' own
    c.Exec("DROP TABLE IF EXISTS " + kSums);
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2, 0 AS hits FROM %3 WHERE 1 = 0")
               .arg(kSums, shape.join(", "), payments));
    // hits: one look-up of the ledger's index per sum
    const int made = c.ExecAffected(
        QStringLiteral("INSERT INTO %1 (%2, hits) SELECT %2, (SELECT COUNT(*) FROM %3 l WHERE %4) FROM (SELECT %5 "
                       "FROM %6 p WHERE p.%7 IN (SELECT %7 FROM %8) GROUP BY %9) g")
            .arg(kSums, columns.join(", "), db::Identifier(p.ledger), SameRow(p, "g", "l"), summed.join(", "),
                 payments, key, kKeys, grouped.join(", ")),
        binds);
    // the payments left without a ledger row are found through it, one
    // look-up per payment (SQLite would otherwise read every sum for each)
    c.Exec(QStringLiteral("CREATE INDEX %1_match ON %1 (%2)").arg(kSums, matched.join(", ")));
    db::Analyze(c, kSums);
    return made;
}

}  // namespace

PostingResult Post(db::Connection& c, const Posting& p, const QVariantList& keys, const std::function<void()>& tick) {
    const auto done = [&] {
        if (tick) tick();
    };
    PostingResult result;
    if (p.match.isEmpty() || p.add.isEmpty()) throw db::DbError(QStringLiteral("记账没有指定对应字段或金额字段。"));
    const QString ledger = db::Identifier(p.ledger);
    db::Transaction tx(&c);
    db::ClaimMany(c, p.rows, keys, kKeys);
    done();
    SumPerLedgerRow(c, p);
    if (c.Scalar("SELECT COUNT(*) FROM " + kSums + " WHERE hits > 1").toInt() > 0)
        throw db::DbError(QStringLiteral("收费记录中有重复的记录，没有记账。"));
    done();

    // the rows without a ledger row are given back
    const QString payments = db::Identifier(p.rows.table), key = db::Identifier(p.rows.key);
    QStringList match;
    for (const Posting::Column& m : p.match) match << "p." + db::Identifier(m.from);
    QStringList same;
    for (qsizetype i = 0; i < p.match.size(); ++i) same << QStringLiteral("s.m%1 = %2").arg(i).arg(match[i]);
    const QString unposted = QStringLiteral("%1 IN (SELECT p.%1 FROM %2 p WHERE p.%1 IN (SELECT %1 FROM %3) AND NOT "
                                            "EXISTS (SELECT 1 FROM %4 s WHERE s.hits = 1 AND %5))")
                                 .arg(key, payments, kKeys, kSums, same.join(" AND "));
    QSqlQuery q = c.Exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(key, payments, unposted));
    while (q.next()) result.unposted << q.value(0);
    if (!result.unposted.isEmpty()) {
        QStringList marks;
        for (const QString& m : p.rows.marks) marks << db::Identifier(m) + " = 0";
        c.Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(payments, marks.join(", "), unposted));
    }
    result.posted = int(c.Scalar("SELECT COUNT(*) FROM " + kKeys).toInt() - result.unposted.size());
    done();

    // each sum added to its one ledger row, in one statement; the ledger is
    // named once, so only the matched rows change
    QStringList sets;
    for (qsizetype i = 0; i < p.add.size(); ++i) {
        const QString to = db::Identifier(p.add[i].to), sum = QStringLiteral("s.a%1").arg(i);
        sets << to + " = " + (p.replace ? sum : db::MoneySql("COALESCE(" + ledger + "." + to + ", 0) + " + sum));
    }
    if (!p.flag.isEmpty()) sets << db::Identifier(p.flag) + " = 1";
    // the ledger rows by key first (db::LockInOrder), found as the update
    // finds them: through the ledger's index, one look-up per sum
    db::LockInOrder(c, {{p.ledger,
                         {QStringLiteral("EXISTS (SELECT 1 FROM %1 s WHERE s.hits = 1 AND %2)")
                              .arg(kSums, SameRow(p, "s", ledger))}}});
    result.ledgerRows = c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 FROM %3 s WHERE s.hits = 1 AND %4")
                                           .arg(ledger, sets.join(", "), kSums, SameRow(p, "s", ledger)));
    if (result.ledgerRows != c.Scalar("SELECT COUNT(*) FROM " + kSums + " WHERE hits = 1").toInt())
        throw db::DbError(p.rows.busy);
    done();
    c.Exec("DROP TABLE IF EXISTS " + kSums);
    c.Exec("DROP TABLE IF EXISTS " + kKeys);
    tx.Commit();
    return result;
}

int ClaimSelected(db::Connection& c, const db::ClaimSpec& rows, const QString& into, const db::Statement& keys) {
    const QString table = db::Identifier(into), key = db::Identifier(rows.key);
    if (rows.marks.isEmpty()) throw db::DbError(QStringLiteral("没有指定标记字段。"));
    db::Transaction tx(&c);
    c.Exec("DROP TABLE IF EXISTS " + table);
    c.Exec("CREATE TEMP TABLE " + table + " (" + key + " BIGINT)");
    // the keys are mostly those of payments with a ledger row of the year
    const int wanted = db::JoinedByHash(c, [&] { return c.ExecAffected(db::Statement{"INSERT INTO " + table + " (" + key + ") "} + keys); });
    db::Analyze(c, into);
    if (db::ClaimKeysIn(c, rows, into) != wanted) throw db::DbError(rows.busy);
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
