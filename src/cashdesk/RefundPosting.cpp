#include "cashdesk/RefundPosting.h"

#include <QHash>
#include <QSqlQuery>
#include <map>
#include <tuple>

#include "common/Posting.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "schema/Withholding.h"

namespace refund {
namespace {

// Where a refund of an item goes: the withholding table of an item (by its
// fee word) and the ledger's refund column. Other items reach refund1 only.
struct Target {
    const char* item;
    const char* withholding;  // the fee word of the withholding table's item
    const char* ledger;
};
const Target kTargets[] = {{"学费", "学费", "r_tuition"},
                           {"住宿费", "住宿费", "r_accommodation"},
                           {"教材费", "教材费", "r_bookfee"},
                           {"军训费", "教材费", "r_Mitraining"}};

const Target* TargetOf(const QString& item) {
    for (const Target& t : kTargets)
        if (item == QString::fromUtf8(t.item)) return &t;
    return nullptr;
}

const schema::FeeItem& TableOf(const Target& t) { return schema::FeeItemByName(QString::fromUtf8(t.withholding)); }

// The withholding tables refunds reach, each once, in a fixed order (the
// order their locks are taken in).
QList<const schema::FeeItem*> RefundTables() {
    QList<const schema::FeeItem*> tables;
    for (const Target& t : kTargets)
        if (!tables.contains(&TableOf(t))) tables << &TableOf(t);
    return tables;
}

const db::ClaimSpec kLines{"re_receipts", "idno", {"rmark"}, kPostingBusy};

// A withholding row as the allocation sees it.
struct Withheld {
    QVariant key;
    db::Money amount;    // X: what the bank withheld
    db::Money refunded;  // anum
};

// One payer's refunds of one item: ID, name, item, card.
using SummaryKey = std::tuple<QString, QString, QString, QString>;

// Adds the claimed lines to the ledger rows of their payers and year, per
// item and in all, from sums per ID in a session table.
void AddToLedger(db::Connection& c, const QString& year) {
    QStringList columns{"idnum VARCHAR(18)"}, sums, sets;
    QVariantList binds;
    for (const Target& t : kTargets) {
        const QString column = QString::fromUtf8(t.ledger);
        columns << column + " NUMERIC(14,2)";
        sums << db::MoneySql("SUM(CASE WHEN Proname = ? THEN refund1 ELSE 0 END)");
        binds << QString::fromUtf8(t.item);
    }
    columns << "refund1 NUMERIC(14,2)";
    sums << db::MoneySql("SUM(refund1)");
    c.Exec("DROP TABLE IF EXISTS refundsums");
    c.Exec("CREATE TEMP TABLE refundsums (" + columns.join(", ") + ")");
    c.Exec("INSERT INTO refundsums SELECT idnum, " + sums.join(", ") +
               " FROM re_receipts WHERE idno IN (SELECT idno FROM refundpost) GROUP BY idnum",
           binds);
    c.Exec("CREATE INDEX refundsums_idnum ON refundsums (idnum)");
    QStringList ledger;
    for (const Target& t : kTargets) ledger << QString::fromUtf8(t.ledger);
    ledger << "refund1";
    for (const QString& column : ledger)
        sets << column + " = " +
                    db::MoneySql(QStringLiteral("%1 + (SELECT s.%1 FROM refundsums s WHERE s.idnum = costdata.idnum)")
                                     .arg(column));
    c.Exec(
        "UPDATE costdata SET " + sets.join(", ") + " WHERE schoolyear = ? AND idnum IN (SELECT idnum FROM refundsums)",
        {year});
}

// Gives each claimed payer's refund of an item to one of his withholding
// rows of the year, and recomputes the net and paid parts of his rows.
void Allocate(db::Connection& c, const QString& year) {
    // the claimed lines summed per payer and item, in a defined order
    std::map<SummaryKey, db::Money> sums;
    {
        QSqlQuery q = c.Exec(
            "SELECT idnum, stuname, Proname, bankno, refund1 FROM re_receipts "
            "WHERE idno IN (SELECT idno FROM refundpost)");
        while (q.next()) {
            const QString item = q.value(2).toString().trimmed();
            if (!TargetOf(item)) continue;
            sums[{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), item,
                  q.value(3).toString().trimmed()}] += db::Money::FromVariant(q.value(4));
        }
    }
    // the payers' rows per table, "ID\0name" -> rows by key
    QHash<const schema::FeeItem*, QHash<QString, QList<Withheld>>> rows;
    for (const schema::FeeItem* table : RefundTables()) {
        QHash<QString, QList<Withheld>>& byPayer = rows[table];
        QSqlQuery q = c.Exec(QStringLiteral("SELECT xid, idnum, stuname, %1, anum FROM %2 WHERE schoolyear = ? "
                                            "AND idnum IN (SELECT idnum FROM refundsums) ORDER BY xid")
                                 .arg(table->amount, table->table),
                             {year});
        while (q.next())
            byPayer[q.value(1).toString().trimmed() + QChar(0) + q.value(2).toString().trimmed()]
                << Withheld{q.value(0), db::Money::FromVariant(q.value(3)), db::Money::FromVariant(q.value(4))};
    }
    // the rows whose parts are recomputed: key -> the row
    QHash<const schema::FeeItem*, std::map<qlonglong, const Withheld*>> touched;
    for (const auto& [key, refund] : sums) {
        const auto& [idnum, name, item, card] = key;
        const schema::FeeItem* table = &TableOf(*TargetOf(item));
        const auto found = rows[table].find(idnum + QChar(0) + name);
        if (found == rows[table].end()) continue;  // no row: the ledger alone takes the refund
        QList<Withheld>& mine = *found;
        for (const Withheld& w : mine) touched[table][w.key.toLongLong()] = &w;
        if (mine.size() == 1) {
            mine[0].refunded += refund;
            continue;
        }
        db::Money running;
        for (Withheld& w : mine) {
            running += w.amount;
            if (w.refunded + refund <= running) {
                w.refunded += refund;
                break;
            }
        }
    }
    // the new refunded parts into a session table, then one update per table
    c.Exec("DROP TABLE IF EXISTS refundrows");
    c.Exec("CREATE TEMP TABLE refundrows (xid BIGINT, anum NUMERIC(14,2))");
    c.Exec("CREATE INDEX refundrows_xid ON refundrows (xid)");
    for (const schema::FeeItem* table : RefundTables()) {
        if (touched[table].empty()) continue;
        c.Exec("DELETE FROM refundrows");
        db::BulkLoad load(c, "refundrows", {"xid", "anum"});
        for (const auto& [key, w] : touched[table]) load.Add({key, w->refunded.ToBind()});
        load.Finish();
        const QString x = table->amount, net = x + " + " + table->MovedIn() + " - " + table->MovedOut(),
                      anum = QStringLiteral("(SELECT r.anum FROM refundrows r WHERE r.xid = %1.xid)").arg(table->table);
        c.Exec(QStringLiteral("UPDATE %1 SET anum = %2, %3 = %4, %5 = %6 WHERE xid IN (SELECT xid FROM refundrows)")
                   .arg(table->table, anum, table->Adjusted(), db::MoneySql(net), table->Paid(),
                        db::MoneySql(net + " - " + anum)));
    }
}

}  // namespace

PostingReport PostRefunds(db::Connection& c, const QString& year, const QDate& from, const QDate& to,
                          const std::function<void()>& afterAllocation) {
    PostingReport report;
    db::Transaction tx(&c);
    // One posting at a time reads and rewrites the withholding rows (on
    // SQLite this takes the write lock before the first read, so a second
    // workstation waits here instead of failing half-way).
    for (const schema::FeeItem* table : RefundTables()) db::LockTable(c, table->table);
    // the unposted lines of the year and of the whole days from `from` to `to`
    const db::Statement range =
        db::Statement{QStringLiteral("schoolyear = ? AND rmark = 0 AND "), {year}} + db::DayRange("redate", from, to);
    if (c.Scalar("SELECT COUNT(*) FROM re_receipts WHERE " + range).toInt() == 0) {
        report.nothing = true;
        tx.Commit();
        return report;
    }
    // the lines whose payer has a ledger row of the year
    const db::Statement withLedgerRow{" AND idnum IS NOT NULL AND EXISTS (SELECT 1 FROM costdata d "
                                      "WHERE d.idnum = r.idnum AND d.schoolyear = ?)",
                                      {year}};
    report.posted =
        ClaimSelected(c, kLines, "refundpost", "SELECT idno FROM re_receipts r WHERE " + range + withLedgerRow);
    if (report.posted > 0) {
        // the payers' ledger rows by key (the withholding tables are held whole)
        db::LockInOrder(c, {{"costdata",
                             {"schoolyear = ? AND idnum IN (SELECT idnum FROM re_receipts WHERE idno IN "
                              "(SELECT idno FROM refundpost))",
                              {year}}}});
        AddToLedger(c, year);
        Allocate(c, year);
    }
    for (const char* table : {"refundpost", "refundsums", "refundrows"})
        c.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    if (afterAllocation) afterAllocation();

    QSqlQuery q = c.Exec("SELECT snum, srows, stuname, idnum FROM re_receipts WHERE " + range +
                         db::Statement{" ORDER BY snum" + db::CodePointOrder(c.backend()) + ", srows"});
    while (q.next()) {
        const QString idnum = q.value(3).toString().trimmed();
        QStringList line{q.value(0).toString().trimmed(), QStringLiteral("第%1行").arg(q.value(1).toInt()),
                         q.value(2).toString().trimmed(), idnum};
        line.removeAll(QString());
        report.unposted << line.join(' ') + QStringLiteral("：") +
                               (idnum.isEmpty() ? QStringLiteral("没有身份证号")
                                                : QStringLiteral("没有该年份的收费记录"));
    }
    tx.Commit();
    return report;
}

}  // namespace refund
