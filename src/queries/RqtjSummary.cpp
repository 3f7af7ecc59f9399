/*
 * Computes the period fee summary in three stages. PeriodSums::Read runs sum queries for the day
 * range over the withholding tables of the four fee items, the cash vouchers in receipt, the other
 * receipts in qtreceipt, and the refunds in re_receipts. SummaryRows folds those sums into thirty
 * numbered rows. RunFeeSummary copies the template rows of nnissin into the session's TEMP table
 * nissin and writes each row's collected amount, refunded amount and net. SummaryResultSql reads
 * nissin back, so it must run on the same connection after RunFeeSummary.
 */
#include "queries/RqtjSummary.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "schema/Withholding.h"

namespace {

QString Sum(const QString& column) { return db::MoneySql("SUM(" + column + ")"); }

db::Money ReadSum(db::Connection& c, const db::Statement& s) { return db::Money::FromVariant(c.Scalar(s)); }

const QString kOther = QStringLiteral("其它");

}  // namespace

PeriodSums PeriodSums::Read(db::Connection& c, const QDate& from, const QDate& to) {
    PeriodSums s;
    const QList<schema::FeeItem>& items = schema::FeeItems();
    // each range takes the whole last day, a voucher's time of day included
    auto days = [&](const QString& column) { return " WHERE " + db::DayRange(column, from, to); };
    // Indexes items[0] to items[3], so FeeItems() must hold at least four entries. Each item's
    // base statement is run twice, once filtered by the batch mode and once by the single mode.
    for (int i = 0; i < 4; ++i) {
        const db::Statement sum = "SELECT " + Sum(items[i].amount) + " FROM " + items[i].table + days("paydate");
        s.batch[i] = ReadSum(c, sum + db::Statement{" AND mode = ?", {schema::kBatchMode}});
        s.single[i] = ReadSum(c, sum + db::Statement{" AND mode = ?", {schema::kSingleMode}});
    }
    // A single statement sums the four cash columns of receipt together. RTRIM lets a value padded
    // with trailing spaces still match 其它 and be left out. When no row comes back, the cash sums
    // keep their default values.
    QSqlQuery q = c.Exec("SELECT " + Sum("tuition") + ", " + Sum("accommodation") + ", " + Sum("bookfee") + ", " +
                         Sum("Mitraining") + " FROM receipt" + days("duedate") +
                         db::Statement{" AND RTRIM(educationname) <> ?", {kOther}});
    if (q.next())
        for (int i = 0; i < 4; ++i) s.cash[i] = db::Money::FromVariant(q.value(i));
    // Finishes the query before the next statement runs on the same connection.
    q.finish();
    s.otherCash = ReadSum(c, "SELECT " + Sum("moneys") + " FROM qtreceipt" + days("duedate"));
    const db::Statement refunds = "SELECT " + Sum("refund1") + " FROM re_receipts" + days("redate");
    auto refunded = [&](const QString& mode, const db::Statement& which) {
        return ReadSum(c, refunds + db::Statement{" AND reMode = ?", {mode}} + which);
    };
    // named collects the four item words. They bind the four placeholders of the NOT IN below, so
    // cash refunds of any other item go into otherCashRefund.
    QVariantList named;
    for (int i = 0; i < 4; ++i) {
        named << items[i].word;
        const db::Statement item{" AND Proname = ?", {items[i].word}};
        s.bankRefund[i] = refunded(QStringLiteral("银行"), item);
        s.cashRefund[i] = refunded(QStringLiteral("现金"), item);
    }
    // A refund whose Proname is NULL fails NOT IN, so it is not counted. Bank refunds of items
    // outside the four are not read at all.
    s.otherCashRefund = refunded(QStringLiteral("现金"), {" AND Proname NOT IN (?, ?, ?, ?)", named});
    return s;
}

// Worked example: B = {100, 0, 0, 0}, S = {50, 0, 0, 0}, C = {20, 0, 0, 0} and CO = 5. Row 01 then
// collects 175, row 02 collects 150, row 03 collects 100, row 09 collects 50, row 20 collects 25,
// row 15 collects 150 and row 26 collects 170.
QList<SummaryAmounts> SummaryRows(const PeriodSums& s) {
    const db::Money* B = s.batch;
    const db::Money* S = s.single;
    const db::Money* C = s.cash;
    const db::Money* RB = s.bankRefund;
    const db::Money* RC = s.cashRefund;
    // none is a default Money and fills the refunded column of rows 03 to 14. Rows 24 and 29
    // include the other payers' cash and its refunds, while rows 25 and 30 leave them out.
    const db::Money CO = s.otherCash, RCO = s.otherCashRefund, none;
    const db::Money batch = B[0] + B[1] + B[2] + B[3], single = S[0] + S[1] + S[2] + S[3];
    const db::Money cash = C[0] + C[1] + C[2] + C[3] + CO;
    const db::Money bankRefund = RB[0] + RB[1] + RB[2] + RB[3];
    const db::Money cashRefund = RC[0] + RC[1] + RC[2] + RC[3] + RCO;
    return {
        {"01", batch + single + cash, bankRefund + cashRefund},
        {"02", batch + single, bankRefund},
        {"03", batch, none},
        {"04", B[0], none},
        {"05", B[1], none},
        {"06", B[2], none},
        {"07", B[3], none},
        {"08", B[3], none},
        {"09", single, none},
        {"10", S[0], none},
        {"11", S[1], none},
        {"12", S[2], none},
        {"13", S[3], none},
        {"14", S[3], none},
        {"15", B[0] + S[0], RB[0]},
        {"16", B[1] + S[1], RB[1]},
        {"17", B[2] + S[2], RB[2]},
        {"18", B[3] + S[3], RB[3]},
        {"19", B[3] + S[3], RB[3]},
        {"20", cash, cashRefund},
        {"21", C[0], RC[0]},
        {"22", C[1], RC[1]},
        {"23", C[2], RC[2]},
        {"24", C[3] + CO, RC[3] + RCO},
        {"25", C[3], RC[3]},
        {"26", B[0] + S[0] + C[0], RB[0] + RC[0]},
        {"27", B[1] + S[1] + C[1], RB[1] + RC[1]},
        {"28", B[2] + S[2] + C[2], RB[2] + RC[2]},
        {"29", B[3] + S[3] + C[3] + CO, RB[3] + RC[3] + RCO},
        {"30", B[3] + S[3] + C[3], RB[3] + RC[3]},
    };
}

void RunFeeSummary(db::Connection& c, const QDate& from, const QDate& to, const std::function<void()>& step) {
    // The table is created on the session's first run and reused afterwards. The DELETE clears the
    // previous run's rows.
    c.Exec("CREATE TEMP TABLE IF NOT EXISTS nissin (tpnum VARCHAR(2), tproname VARCHAR(20), sdate DATE, edate DATE, "
           "ssection NUMERIC(14,2) NOT NULL DEFAULT 0, srefund NUMERIC(14,2) NOT NULL DEFAULT 0, "
           "puremoney NUMERIC(14,2) NOT NULL DEFAULT 0)");
    c.Exec("DELETE FROM nissin");
    // Copies each template row's number and name and binds the period dates. The three amount
    // columns start at 0.
    c.Exec("INSERT INTO nissin (tpnum, tproname, sdate, edate) SELECT tpnum, tproname, ?, ? FROM nnissin", {from, to});
    if (step) step();
    const PeriodSums sums = PeriodSums::Read(c, from, to);
    if (step) step();
    // Each summary row must update exactly one nissin row. A missing or duplicated number in the
    // template throws. A template row whose number is not among "01" to "30" keeps 0.
    for (const SummaryAmounts& row : SummaryRows(sums)) {
        // The net is collected less refunded, for example 175 − 12 = 163.
        const int written = c.ExecAffected("UPDATE nissin SET ssection = ?, srefund = ?, puremoney = ? WHERE tpnum = ?",
                                           {row.collected.ToBind(), row.refunded.ToBind(),
                                            (row.collected - row.refunded).ToBind(), row.number});
        if (written != 1) throw db::DbError(QStringLiteral("汇总表模板 nnissin 缺少第%1行。").arg(row.number));
    }
    if (step) step();
}

// Appends the backend's CodePointOrder text after ORDER BY tpnum.
QString SummaryResultSql(db::Backend backend) {
    return QStringLiteral(
               "SELECT tpnum AS \"序号\", tproname AS \"项目名称\", ssection AS \"收费汇总\", "
               "srefund AS \"日常退费汇总\", puremoney AS \"收费净额\" FROM nissin ORDER BY tpnum") +
           db::CodePointOrder(backend);
}
