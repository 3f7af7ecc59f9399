#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

#include "platform/db/Money.h"

namespace db {
class Connection;
}

namespace schema {
struct FeeItem;
}

namespace bank {

using schema::FeeItem;

// The withholding posting of one fee item and fee year: the unposted rows
// of a range of payment dates are gathered into the session's work table of
// the item (htuition, haccommodation, hbookFee), one row per card, ID number
// and name with their sum; a work row is postable when its card and its ID
// number are those of a ledger row of the fee year. Kfjz then adds exactly
// the withholding rows behind the postable work rows to the ledger.

// The work table of an item ("h" + its amount column).
QString PostingWorkTable(const FeeItem& item);

struct PostingWork {
    int rows = 0;           // work rows
    int postable = 0;       // of them postable
    db::Money expected;     // the sum of all work rows
    db::Money postableSum;  // the sum of the postable ones
    db::Money Unpostable() const { return expected - postableSum; }
    QVariantList keys;      // the withholding rows behind the postable work rows
};

// Fills the work table afresh (a TEMP table of this session) from the
// unposted rows with a card of the fee year whose payment date lies from
// `from` to `to`; each work row gets `today` and the fee year. It writes
// only the session's scratch tables (db::Writes::ScratchOnly), so another
// workstation's write holds it up on no back end.
PostingWork PreparePosting(db::Connection& c, const FeeItem& item, const QString& year, const QDate& from,
                           const QDate& to, const QDate& today);

struct Posted {
    int rows = 0;        // withholding rows marked posted
    int ledgerRows = 0;  // ledger rows that grew
    db::Money amount;    // what they grew by
};

// A sum whose ledger row of the fee year (by card and ID number) was
// deleted or changed since the rows were gathered, or now has a second.
inline const QString kLedgerChangedMeanwhile =
    QStringLiteral("其它工作站删除或修改了要记账学生的收费数据，未作记账处理，请重新记账。");

// Posts the withholding rows with these keys, in one transaction (the
// caller's or its own): claims them (rmark from 0 to 1, every one or none),
// sums the claimed rows per card and ID number and adds each sum to the
// item's collected column of the one ledger row of the fee year with that
// card and ID number. When a row was posted meanwhile, has left the fee
// year, or the claimed rows no longer sum to `expected`, it throws
// db::DbError(busy); when a sum no longer reaches exactly one ledger row,
// db::DbError(kLedgerChangedMeanwhile). Nothing is changed then.
Posted Kfjz(db::Connection& c, const FeeItem& item, const QString& year, const QVariantList& keys,
            const db::Money& expected, const QString& busy);

}  // namespace bank
