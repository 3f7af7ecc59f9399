// The cash desk's "记账": a fee year's unposted vouchers into the ledger
// (students) and into qtreceipt (payers who are not students), each voucher
// once, in one transaction.
#include <QSqlQuery>

#include "cashdesk/Sfyw.h"
#include "common/Posting.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"

namespace {

const QString kOtherLevel = QStringLiteral("其它");

// The cash vouchers, claimed by their posting mark.
const db::ClaimSpec kVouchers{"receipt", "idno", {"rmark"}, kPostingBusy};

}  // namespace

CashPosting PostCashVouchers(db::Connection& c, const QString& year) {
    CashPosting result;
    db::Transaction tx(&c);
    // the year's unposted vouchers before the ledger rows they go to, in the
    // one order of writers: the second claim below comes after the ledger
    db::LockInOrder(c, {{"receipt", {"schoolyear = ? AND rmark = 0", {year}}},
                        {"costdata",
                         {"schoolyear = ? AND idnum IN (SELECT r.idnum FROM receipt r WHERE r.schoolyear = ? AND "
                          "r.rmark = 0)",
                          {year, year}}}});
    // students: the vouchers whose ID has a ledger row of the year
    result.students =
        ClaimSelected(c, kVouchers, "cashpost",
                      {"SELECT idno FROM receipt r WHERE r.schoolyear = ? AND r.rmark = 0 AND r.educationname <> ? "
                       "AND r.idnum IS NOT NULL AND EXISTS (SELECT 1 FROM costdata d WHERE d.idnum = r.idnum "
                       "AND d.schoolyear = ?)",
                       {year, kOtherLevel, year}});
    c.Exec("DROP TABLE IF EXISTS sumreceipt");
    c.Exec("CREATE TEMP TABLE sumreceipt AS SELECT idnum, " + db::MoneySql("SUM(tuition)") + " AS tuition, " +
           db::MoneySql("SUM(accommodation)") + " AS accommodation, " + db::MoneySql("SUM(bookfee)") + " AS bookfee, " +
           db::MoneySql("SUM(Mitraining)") +
           " AS Mitraining FROM receipt WHERE idno IN (SELECT idno FROM cashpost) GROUP BY idnum");
    c.Exec("CREATE INDEX sumreceipt_idnum ON sumreceipt (idnum)");
    QStringList sets;
    for (const char* column : {"tuition", "accommodation", "bookfee", "Mitraining"})
        sets << QString("%1 = %2").arg(column, db::MoneySql(QString("%1 + (SELECT s.%1 FROM sumreceipt s "
                                                                    "WHERE s.idnum = costdata.idnum)")
                                                                .arg(column)));
    c.Exec(
        "UPDATE costdata SET " + sets.join(", ") + " WHERE schoolyear = ? AND idnum IN (SELECT idnum FROM sumreceipt)",
        {year});

    // payers who are not students: every line with an amount into
    // qtreceipt, and exactly those vouchers marked
    result.others = ClaimSelected(
        c, kVouchers, "cashother",
        {"SELECT idno FROM receipt WHERE schoolyear = ? AND rmark = 0 AND educationname = ?", {year, kOtherLevel}});
    const QString head = QStringLiteral(
        "INSERT INTO qtreceipt (mocode, schoolyear, duedate, bankno, bank, name, pcode, nums, moneys, rmark, "
        "emark, dcmark) SELECT mocode, schoolyear, duedate, bankno, bank, stuname, %1, %2, %3, 0, 0, 0 FROM "
        "receipt WHERE idno IN (SELECT idno FROM cashother) AND %3 <> 0 ORDER BY duedate, idno");
    c.Exec(head.arg("tcode", "nums1", "tuition"));
    c.Exec(head.arg("acode", "nums2", "accommodation"));
    c.Exec(head.arg("bcode", "nums3", "bookfee"));
    c.Exec(head.arg("mcode", "0", "Mitraining"));
    c.Exec("DROP TABLE IF EXISTS cashpost");
    c.Exec("DROP TABLE IF EXISTS cashother");
    c.Exec("DROP TABLE IF EXISTS sumreceipt");

    // what stays unposted, and why
    QSqlQuery q =
        c.Exec("SELECT stuname, idnum FROM receipt WHERE schoolyear = ? AND rmark = 0 ORDER BY duedate, idno", {year});
    while (q.next()) {
        const QString idnum = q.value(1).toString();
        result.left << QStringLiteral("%1 %2：%3")
                           .arg(q.value(0).toString(), idnum,
                                idnum.isEmpty() ? QStringLiteral("没有身份证号")
                                                : QStringLiteral("没有该年份的收费记录"));
    }
    tx.Commit();
    return result;
}

void Tsfyw::ToolButton8Click() {
    Run([&] {
        const QString year = ComboBox1->currentText();
        if (year.isEmpty()) return Error(QStringLiteral("请选择收费年份。"));
        db::Connection& c = *WindowConnection();
        if (c.Scalar("SELECT COUNT(*) FROM receipt WHERE rmark = 0").toInt() == 0)
            return Info(QStringLiteral("没有可记账单据。"));
        CashPosting posting;
        if (!Write([&] { posting = PostCashVouchers(c, year); },
                   {.undone = QStringLiteral("记账失败，本次没有记账任何单据。")}))
            return;
        Info(QStringLiteral("本次记账完成。"));
        Info(PostingReport(year, posting.students + posting.others, QStringLiteral("张单据"), QStringLiteral("单据"),
                           posting.left));
    });
}
