#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

#include "platform/db/Claim.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}

// The message of a posting whose rows another workstation posted first.
inline const QString kPostingBusy = QStringLiteral("其它工作站正在记账，请稍后再试。");

// A posting: rows of a table of payments (cash, refunds, withholdings,
// loans) added to their rows of the ledger, each row once.
//  1. the rows are claimed by their keys (db::Claim: their flag columns from
//     0 to 1, count checked); a row another workstation posted meanwhile
//     rolls the whole posting back with the claim's message;
//  2. the claimed rows are summed per ledger row (the match columns), exact
//     to the fen, and each sum is added to its ledger row once;
//  3. rows without a ledger row are given back (flags 0 again) and reported.
// Runs in the caller's transaction (or one of its own).
//
// A cash posting, inside the window's Write:
//   const Posting cash{{"receipt", "idno", {"rmark"}, kPostingBusy},
//                      "costdata",
//                      {{"idnum", "idnum"}, {"sfnd", "schoolyear"}},
//                      {{"tuition", "tuition"}, {"bookfee", "bookfee"}}};
//   const PostingResult r = Post(*Connection(), cash, ADOQuery1->Values("idno"));
//   Info(QStringLiteral("记账完成，共%1笔。").arg(r.posted));
//   for (const QVariant& key : r.unposted) … list the row shown with this key …
struct Posting {
    struct Column {
        QString from;  // a column of the payments
        QString to;    // its column in the ledger
        // Only the payments whose column `when` holds `whenValue` (trimmed)
        // add to `to`: a refund of "学费" to r_tuition. Empty: all of them.
        QString when = {};
        QString whenValue = {};
    };
    db::ClaimSpec rows;    // the payments: table, key, flag columns, busy message
    QString ledger;        // "costdata"
    QList<Column> match;   // the columns that find a payment's ledger row
    QList<Column> add;     // amounts added from payments to the ledger
    // The ledger's amounts become the sums instead of growing by them (a
    // payment that is the ledger row's whole amount, as a loan of a year).
    bool replace = false;
    // A ledger column set to 1 on each ledger row a sum goes to (a flag
    // such as loanbz), in the same write. Empty: none.
    QString flag = {};
};

struct PostingResult {
    int posted = 0;          // payment rows posted
    int ledgerRows = 0;      // ledger rows changed
    QVariantList unposted;   // keys of the rows without a ledger row, left unposted
};

// `tick`, when given, is told as each of the kPostTicks parts is done (the
// claim, the sums, the rows given back, the ledger's write), so that a
// window shows the progress of a long posting.
inline constexpr int kPostTicks = 4;
PostingResult Post(db::Connection& connection, const Posting& posting, const QVariantList& keys,
                   const std::function<void()>& tick = {});

// Claims the rows a SELECT of their keys names, set-based, for a posting of
// many rows: the keys into the session's TEMP table `into` (one column named
// as the key, made afresh), then one conditional update of the flags of the
// rows listed there, its count checked. When another workstation posted one
// of them first it throws DbError(rows.busy): the caller's transaction rolls
// back. Returns the number of rows claimed; the caller drops `into`.
//   ClaimSelected(c, {"receipt", "idno", {"rmark"}, kPostingBusy}, "cashpost",
//                 {"SELECT idno FROM receipt WHERE schoolyear = ? AND rmark = 0", {year}});
int ClaimSelected(db::Connection& connection, const db::ClaimSpec& rows, const QString& into,
                  const db::Statement& keys);

// The second message of a posting, after "本次记账完成。": how many rows of
// the year were posted ("2013年记账7张单据。") or that there were none
// ("2013年没有可记账的单据。"), then the rows left unposted, each with why
// ("以下2张单据没有记账：" and one line each). `counted` names the rows
// with their measure word ("张单据"), `noun` without it ("单据").
QString PostingReport(const QString& year, int posted, const QString& counted, const QString& noun,
                      const QStringList& unposted);
