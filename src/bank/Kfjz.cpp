/*
 * Prepares and performs the posting of withholding rows to the ledger table costdata.
 * PreparePosting reads the year's unposted rows with a card in the payment dates once into a
 * scratch table, sums them per card, ID number and name into the fee item's work table, and marks
 * as postable each sum whose card and ID number have a ledger row of the year. It returns counts,
 * amounts and the keys of the rows behind postable sums. Kfjz then, in its own transaction, claims
 * those keys, re-sums the claimed rows per card and ID number, checks count and amount against
 * what was prepared, and adds each sum to its ledger row.
 */
#include "bank/Kfjz.h"

#include <QSqlQuery>

#include "platform/db/Claim.h"
#include "platform/db/ClaimMany.h"
#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Planner.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"
#include "schema/Withholding.h"

namespace bank {
namespace {

using schema::Kind;
using schema::Table;

// The rows a run gathered (their keys, cards and ID numbers), and the
// claimed rows of a posting summed per card and ID number.
const QString kGathered = QStringLiteral("kfjzrows");
const QString kClaimed = QStringLiteral("kfjzclaimed");
const QString kSums = QStringLiteral("kfjzsums");
const QString kKeys = QStringLiteral("kfjzkeys");

// The work table the grid reads; its amount column and heading follow the fee item, and `postable`
// holds 1 or 0.
Table WorkTable(const FeeItem& item) {
    return {PostingWorkTable(item),
            {{"idnum", Kind::Text, 18, "身份证号"},
             {"stuname", Kind::Text, 60, "姓名"},
             {"bankno", Kind::Text, 40, "银行账号"},
             {item.amount, Kind::Amount, 0, item.word},
             {"paydate", Kind::Date, 0, "记账日期"},
             {"schoolyear", Kind::Text, 4, "收费年份"},
             {"postable", Kind::Flag, 0, "能够记账"}}};
}

// Dropped first so a second run in the same session starts from an empty table.
void Temp(db::Connection& c, const QString& name, const QString& columns) {
    c.Exec("DROP TABLE IF EXISTS " + name);
    c.Exec("CREATE TEMP TABLE " + name + " (" + columns + ")");
}

}  // namespace

// One table per fee item: an amount column named `fee` gives `hfee`.
QString PostingWorkTable(const FeeItem& item) { return "h" + item.amount; }

PostingWork PreparePosting(db::Connection& c, const FeeItem& item, const QString& year, const QDate& from,
                           const QDate& to, const QDate& today) {
    const QString t = item.table, h = PostingWorkTable(item), x = item.amount;
    // it fills only the session's scratch tables, as a report does: another
    // workstation's write is not waited for here, only by the posting
    db::Transaction tx(&c, db::Writes::ScratchOnly);
    // one reading of the withholding rows, which every later step uses
    Temp(c, kGathered, "xid INTEGER, bankno VARCHAR(40), idnum VARCHAR(18), stuname VARCHAR(60), amount NUMERIC(14,2)");
    // Unposted (rmark 0) rows of the year with a non-empty card and a payment date in the range;
    // every later step reads this copy, not the withholding table.
    c.Exec("INSERT INTO " + kGathered + " (xid, bankno, idnum, stuname, amount) SELECT xid, bankno, idnum, stuname, " +
           x + " FROM " + t +
           db::Statement{" WHERE rmark = 0 AND bankno <> '' AND bankno IS NOT NULL AND schoolyear = ? AND ", {year}} +
           db::DayRange("paydate", from, to));
    schema::CreateStaging(c, WorkTable(item));
    // Two rows of one card and ID number under different names give two sums; each starts
    // unpostable.
    c.Exec("INSERT INTO " + h + " (idnum, stuname, bankno, " + x + ", postable) SELECT idnum, stuname, bankno, " +
           db::MoneySql("SUM(amount)") + ", 0 FROM " + kGathered + " GROUP BY bankno, idnum, stuname");
    // Every row gets today as its posting date and the fee year typed.
    c.Exec("UPDATE " + h + " SET paydate = ?, schoolyear = ?", {today, year});
    c.Exec("CREATE INDEX " + h + "_card ON " + h + " (bankno, idnum)");
    db::Analyze(c, kGathered);
    db::Analyze(c, h);
    // the rule Kfjz posts by: card and ID number of a ledger row of the year
    db::JoinedByHash(c, [&] {
        // The name is not compared, so each name variant of a card and ID number with a ledger row
        // of the year becomes postable.
        return c.ExecAffected("UPDATE " + h + " SET postable = 1 WHERE EXISTS (SELECT 1 FROM costdata c WHERE c.idnum = " +
                                  h + ".idnum AND c.schoolyear = ? AND c.bankno = " + h + ".bankno)",
                              {year});
    });

    PostingWork work;
    // SUM(postable) counts the postable rows since the flag is 0 or 1; an empty table gives 0 rows
    // and 0 postable.
    QSqlQuery q = c.Exec("SELECT COUNT(*), SUM(postable), " + db::MoneySql("SUM(" + x + ")") + ", " +
                         db::MoneySql("SUM(CASE WHEN postable = 1 THEN " + x + " ELSE 0 END)") + " FROM " + h);
    if (q.next()) {
        work.rows = q.value(0).toInt();
        work.postable = q.value(1).toInt();
        work.expected = db::Money::FromVariant(q.value(2));
        work.postableSum = db::Money::FromVariant(q.value(3));
    }
    // The keys behind postable sums, matched by card and ID number as the rule above, in key
    // order.
    QSqlQuery keys = c.Exec("SELECT r.xid FROM " + kGathered + " r WHERE EXISTS (SELECT 1 FROM " + h + " w WHERE " +
                            "w.postable = 1 AND w.bankno = r.bankno AND w.idnum = r.idnum) ORDER BY r.xid");
    while (keys.next()) work.keys << keys.value(0);
    tx.Commit();
    return work;
}

Posted Kfjz(db::Connection& c, const FeeItem& item, const QString& year, const QVariantList& keys,
            const db::Money& expected, const QString& busy) {
    const QString t = item.table, x = item.amount;
    db::Transaction tx(&c);
    // The rows are claimed by their keys, which go into kKeys for the next statement; `busy` is
    // the message of the claim.
    db::ClaimMany(c, {t, "xid", {"rmark"}, busy}, keys, kKeys);

    // the claimed rows as they are now, summed per ledger row
    Temp(c, kClaimed, "bankno VARCHAR(40), idnum VARCHAR(18), amount NUMERIC(14,2)");
    // The year is checked again: if one of 10 claimed rows no longer has the year, 9 ≠ 10 and the
    // whole posting throws `busy`.
    const int claimed = c.ExecAffected("INSERT INTO " + kClaimed + " (bankno, idnum, amount) SELECT bankno, idnum, " +
                                           x + " FROM " + t + " WHERE schoolyear = ? AND xid IN (SELECT xid FROM " +
                                           kKeys + ")",
                                       {year});
    if (claimed != keys.size()) throw db::DbError(busy);
    Temp(c, kSums, "bankno VARCHAR(40), idnum VARCHAR(18), amount NUMERIC(14,2)");
    // One sum per card and ID number, hence the number of ledger rows the update must change.
    const int ledgerRows = c.ExecAffected("INSERT INTO " + kSums + " (bankno, idnum, amount) SELECT bankno, idnum, " +
                                          db::MoneySql("SUM(amount)") + " FROM " + kClaimed +
                                          " GROUP BY bankno, idnum");
    c.Exec("CREATE INDEX " + kSums + "_card ON " + kSums + " (idnum, bankno)");
    db::Analyze(c, kSums);
    Posted posted{claimed, ledgerRows, c.ScalarMoney("SELECT " + db::MoneySql("SUM(amount)") + " FROM " + kSums)};
    // An amount changed since the preparation makes the total differ from the one shown, and
    // nothing is posted.
    if (posted.amount != expected) throw db::DbError(busy);

    // each sum to its one ledger row, the rows taken by key first; the
    // ledger is named once, so only the matched rows change
    db::JoinedByHash(c, [&] {
        // The matching ledger rows are locked before the update, by the same year, card and ID
        // number it uses.
        db::LockInOrder(c, {{"costdata",
                             {"schoolyear = ? AND EXISTS (SELECT 1 FROM " + kSums +
                                  " s WHERE s.idnum = costdata.idnum AND s.bankno = costdata.bankno)",
                              {year}}}});
        return 0;
    });
    const int grown = db::JoinedByHash(c, [&] {
        // A ledger amount with no value counts as 0: no value plus 120.00 gives 120.00.
        return c.ExecAffected("UPDATE costdata SET " + x + " = " +
                                  db::MoneySql("COALESCE(costdata." + x + ", 0) + s.amount") + " FROM " + kSums +
                                  " s WHERE costdata.idnum = s.idnum AND costdata.schoolyear = ? AND "
                                  "costdata.bankno = s.bankno",
                              {year});
    });
    // A card and ID number with two ledger rows of the year changes both and raises the count, and
    // a ledger row gone meanwhile lowers it; either way this throws before Commit.
    if (grown != ledgerRows) throw db::DbError(kLedgerChangedMeanwhile);
    tx.Commit();
    return posted;
}

}  // namespace bank
