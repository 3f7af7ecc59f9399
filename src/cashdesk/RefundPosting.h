#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace refund {

// What one posting did.
struct PostingReport {
    bool nothing = false;  // no unposted line of the year within the range
    int posted = 0;        // lines posted
    QStringList unposted;  // lines left unposted: "number 第n行 name ID：why"
};

// "记账": the unposted refund lines of the year dated within the range, in
// the caller's transaction (or one of its own).
//  1. The lines whose payer has a ledger row of the year are claimed (a line
//     another workstation posted meanwhile throws the busy message: nothing
//     is applied); the others stay unposted and are reported.
//  2. The ledger row of each payer and year gets his refunds per item
//     (r_tuition, r_accommodation, r_bookfee, r_Mitraining) and in all
//     (refund1).
//  3. Each payer's refund of an item (per ID, name, item and card, in that
//     order) goes to one of his withholding rows of the year (same ID and
//     name; 军训费 to kbookfee): his only row, else the first by row key
//     whose running total of withheld amounts covers its refunded part and
//     the refund, else none. The net and paid parts of all these rows are
//     recomputed.
// `afterAllocation` runs once everything is written (tests make it fail).
PostingReport PostRefunds(db::Connection& c, const QString& year, const QDate& from, const QDate& to,
                          const std::function<void()>& afterAllocation = {});

}  // namespace refund
