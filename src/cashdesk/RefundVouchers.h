#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include "platform/db/Money.h"

namespace db {
class Connection;
class DataSet;
}

// The refund vouchers (re_receipts): numbers, line writes, the full refund
// of a student who left. Everything here runs inside the caller's
// transaction and binds every value.
namespace refund {

inline const QString kChooseYear = QStringLiteral("请选择退费年份。");
inline const QString kNumbersUsedUp = QStringLiteral("本年度退费单据编号已用完。");
inline const QString kPostedNoChange = QStringLiteral("已经记账，不能修改。");
inline const QString kPostedNoDelete = QStringLiteral("已经记账，不能删除。");
inline const QString kChangedMeanwhile = QStringLiteral("该记录已被其他用户修改或删除，没有保存。");

// A refund year is four digits.
bool IsRefundYear(const QString& year);

// The number after `last` in the series of `year`: the year followed by a
// six-digit serial. Empty or of another year: the year's first number
// (Y000001). The serial ends at 99999: after Y099999, and for a year that is
// not four digits, there is no next number ("").
QString NextRefundSlipNumber(const QString& last, const QString& year);

// The next number of the year's own series as stored now, or the refusal
// (kChooseYear, kNumbersUsedUp) in `refusal`.
QString NextNumberOfYear(db::Connection& c, const QString& year, QString* refusal);

// The next number of the year for a new voucher, taken inside the caller's
// transaction: the voucher lines stay locked against every other write until
// it ends, so no other save takes the same number before this one's lines
// are stored under it.
QString TakeNumberOfYear(db::Connection& c, const QString& year, QString* refusal);

// The voucher's head: what every line of it stores.
struct Head {
    QString snum;
    QString stuname;
    QString schoolyear;
    QDate redate;
    QString idnum;
    QString reason;
    QString remode;
    QString bankno;
    bool fullRefund = false;
};

// One line: the item, its code and the amount.
struct Line {
    QString pcode;
    QString proname;
    db::Money amount;
};

// The card of the payer's ledger row of the year ("" when none).
QString LedgerCard(db::Connection& c, const QString& idnum, const QString& year);

// The lowest line number 1 to 3 that the voucher does not use yet; 0 when
// all three are taken.
int NextFreeLine(db::Connection& c, const QString& snum);

// Inserts a line of the voucher as a new unposted row; returns its key.
QVariant InsertLine(db::Connection& c, const Head& head, int srows, const Line& line);

// Lines of the voucher already posted.
int PostedLines(db::Connection& c, const QString& snum);

// Deletes one unposted line by its key. A posted line throws kPostedNoChange,
// a line gone meanwhile kChangedMeanwhile; nothing is deleted then.
void DeleteLine(db::Connection& c, const QVariant& key);

// Deletes the voucher's lines as `lines` read them (its rows, with the key
// idno), each still unposted and unchanged, and no other line left. Returns
// "" when the voucher is gone, else why nothing may be deleted (the caller
// rolls back): kPostedNoDelete for a line posted meanwhile, the data set's
// NotDeleted for a line changed, deleted or added meanwhile, and for no
// line read at all.
QString DeleteVoucher(db::Connection& c, db::DataSet& lines, const QString& snum);

// A withdrawn student's full refund: his withholding rows of tuition,
// accommodation and textbooks of the year on his card (rows of his ID or of
// no ID) leave the non-tax export, his cash vouchers of the year are marked
// handed over, and his ledger row of the year is flagged (bz2). Without a
// card the withholding rows are left alone: returns false then.
bool MarkFullRefund(db::Connection& c, const QString& idnum, const QString& year, const QString& card);

}  // namespace refund
