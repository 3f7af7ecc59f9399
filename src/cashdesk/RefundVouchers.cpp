/*
 * Numbering, line writes and deletes for refund vouchers in re_receipts, plus the flags of a full
 * refund. A number is the four-digit year followed by a six-digit serial. TakeNumberOfYear locks
 * the voucher table and then reads the year's highest number, and InsertLine stores lines under
 * that number. DeleteLine and DeleteVoucher remove only lines still marked unposted (rmark = 0).
 * Every function runs in the caller's transaction.
 */
#include "cashdesk/RefundVouchers.h"

#include <QSqlQuery>

#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"

namespace refund {
namespace {

// The highest serial handed out, so the series ends at Y099999 even though the field has six
// digits.
constexpr int kLastSerial = 99999;

}  // namespace

bool IsRefundYear(const QString& year) {
    // Only ASCII digits pass: full-width digits fall outside '0' to '9' and are refused.
    if (year.size() != 4) return false;
    for (QChar ch : year)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

QString NextRefundSlipNumber(const QString& last, const QString& year) {
    if (!IsRefundYear(year)) return QString();
    const QString number = ui::Trimmed(last);
    // A number of another year restarts the series: with last "2023000017" and year "2024", the
    // result is "2024000001".
    if (number.isEmpty() || number.left(4) != year) return year + QStringLiteral("000001");
    bool ok = false;
    // Characters 5 to 10 are the serial. With "2024000009", serial 9 gives "2024000010". A serial
    // that does not parse as a number throws instead of being skipped.
    const int serial = number.mid(4, 6).toInt(&ok);
    if (!ok || serial < 0) throw db::DbError(QStringLiteral("退费单据编号“%1”不正确。").arg(number));
    // From "2024099999" there is no next number: the result is "".
    if (serial >= kLastSerial) return QString();
    return year + QString::number(serial + 1).rightJustified(6, QLatin1Char('0'));
}

QString NextNumberOfYear(db::Connection& c, const QString& year, QString* refusal) {
    // Cleared first, so "" in `refusal` means a number was found.
    refusal->clear();
    if (!IsRefundYear(year)) {
        *refusal = kChooseYear;
        return QString();
    }
    // the year's own series: ten digits 0 to 9 from Y000000 to Y999999
    // ("2024０００００９", "20240000１1" and "202400000a" are out of it), which
    // compare alike under any collation: the index of the numbers serves it
    const QString highest = c.Scalar("SELECT MAX(snum) FROM re_receipts WHERE snum >= ? AND snum <= ? AND " +
                                         db::Digits("snum", 10),
                                     {year + QStringLiteral("000000"), year + QStringLiteral("999999")})
                                .toString();
    // With no stored number in the range, MAX gives null, which reads as "", so the year's first
    // number follows.
    const QString next = NextRefundSlipNumber(highest, year);
    if (next.isEmpty()) *refusal = kNumbersUsedUp;
    return next;
}

QString TakeNumberOfYear(db::Connection& c, const QString& year, QString* refusal) {
    // The table lock comes before the read, so no other save can read the same highest number
    // until this transaction ends.
    db::LockTable(c, QStringLiteral("re_receipts"));
    return NextNumberOfYear(c, year, refusal);
}

QString LedgerCard(db::Connection& c, const QString& idnum, const QString& year) {
    return ui::Trimmed(
        c.Scalar("SELECT bankno FROM costdata WHERE idnum = ? AND schoolyear = ?", {idnum, year}).toString());
}

int NextFreeLine(db::Connection& c, const QString& snum) {
    QSqlQuery q = c.Exec("SELECT srows FROM re_receipts WHERE snum = ?", {snum});
    bool used[4] = {false, false, false, false};
    while (q.next()) {
        const int line = q.value(0).toInt();
        if (line >= 1 && line <= 3) used[line] = true;
    }
    for (int line = 1; line <= 3; ++line)
        if (!used[line]) return line;
    return 0;
}

QVariant InsertLine(db::Connection& c, const Head& head, int srows, const Line& line) {
    // A new line always starts unposted (rmark 0). txbz stores the full-refund flag as 1 or 0.
    c.Exec("INSERT INTO re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, txbz, "
           "pcode, Proname, refund1, rmark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
           {head.snum, srows, head.stuname, head.schoolyear, head.redate, head.idnum, head.reason, head.remode,
            head.bankno, head.fullRefund ? 1 : 0, line.pcode, line.proname, line.amount.ToBind()});
    // The key is read back by voucher number and line number.
    return c.Scalar("SELECT idno FROM re_receipts WHERE snum = ? AND srows = ?", {head.snum, srows});
}

int PostedLines(db::Connection& c, const QString& snum) {
    return c.Scalar("SELECT COUNT(*) FROM re_receipts WHERE snum = ? AND rmark <> 0", {snum}).toInt();
}

void DeleteLine(db::Connection& c, const QVariant& key) {
    // Exactly one row deleted means success. Otherwise a row still present must be posted, while a
    // missing one was removed by another user.
    if (c.ExecAffected("DELETE FROM re_receipts WHERE idno = ? AND rmark = 0", {key}) == 1) return;
    const bool there = c.Scalar("SELECT COUNT(*) FROM re_receipts WHERE idno = ?", {key}).toInt() > 0;
    throw db::DbError(there ? kPostedNoChange : kChangedMeanwhile);
}

QString DeleteVoucher(db::Connection& c, db::DataSet& lines, const QString& snum) {
    // no line read, none to hold: a voucher is never counted as deleted by its number alone
    if (lines.RecordCount() == 0) return db::DataSet::NotDeleted();
    // Walks from the last row down, so deleting a row does not shift the rows not yet visited; it
    // stops at the first row that fails its rmark = 0 condition.
    bool asRead = true;
    for (int r = lines.RecordCount() - 1; r >= 0 && asRead; --r)
        asRead = lines.DeleteRow(r, {QStringLiteral("rmark = 0"), {}});
    // Any line still stored under the number, including one added meanwhile, keeps the voucher
    // from counting as deleted.
    if (asRead && c.Scalar("SELECT COUNT(*) FROM re_receipts WHERE snum = ?", {snum}).toInt() == 0) return QString();
    // A posted line takes precedence over the data set's own refusal.
    return PostedLines(c, snum) > 0 ? kPostedNoDelete : db::DataSet::NotDeleted();
}

bool MarkFullRefund(db::Connection& c, const QString& idnum, const QString& year, const QString& card) {
    const bool withCard = !card.isEmpty();
    const QList<QString> withholding = {"ktuition", "kaccommodation", "kbookfee"};
    // Withholding rows on the card with no ID are matched as well as those with his ID.
    const db::Statement onCard{"bankno = ? AND schoolyear = ? AND (idnum = ? OR idnum IS NULL)", {card, year, idnum}};
    const db::Statement ofYear{"idnum = ? AND schoolyear = ?", {idnum, year}};
    // every row it writes, in the one order of writers, and the refund
    // vouchers whole, whose number and lines the save writes after the
    // ledger row (as TakeNumberOfYear takes them)
    QList<db::RowsToLock> rows;
    if (withCard)
        for (const QString& table : withholding) rows << db::RowsToLock{table, onCard};
    rows << db::RowsToLock{"receipt", ofYear};
    db::LockInOrder(c, rows);
    db::LockTable(c, QStringLiteral("re_receipts"));
    db::LockInOrder(c, {{"costdata", ofYear}});
    if (withCard)
        for (const QString& table : withholding)
            c.Exec("UPDATE " + table + " SET dcmark = 1 WHERE " + onCard.text, onCard.binds);
    c.Exec("UPDATE receipt SET dcmark1 = 1, dcmark2 = 1, dcmark3 = 1 WHERE idnum = ? AND schoolyear = ?",
           {idnum, year});
    c.Exec("UPDATE costdata SET bz2 = 1 WHERE idnum = ? AND schoolyear = ?", {idnum, year});
    return withCard;
}

}  // namespace refund
