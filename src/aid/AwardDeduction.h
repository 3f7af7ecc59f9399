#pragma once
#include <QString>

#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace aid {

// The seven kinds of aid, always in this order: the option buttons, the
// amount fields, the columns of AwardHelp and their exported flags.
struct AidKind {
    const char* caption;  // "国家奖学金"
    const char* column;   // "GAward"
    const char* flag;     // "dcmark1"
};
inline constexpr int kAidKindCount = 7;
extern const AidKind kAidKinds[kAidKindCount];

// The four arrears of an aid row, the deductions set against them and
// their headings, in the order the aid is spent on them.
struct ArrearsItem {
    const char* arrears;        // "qtuition"
    const char* arrearsTitle;   // "欠学费"
    const char* deduction;      // "dtuition"
    const char* deductionTitle; // "扣学费"
};
inline constexpr int kArrearsItemCount = 4;
extern const ArrearsItem kArrearsItems[kArrearsItemCount];

// The work table kAwardHelp is a temporary table of the session: per aid
// row selected by the last query of the query page its key (xid), the
// student's ID, card and name, and the four deductions. Makes it when the
// session has none yet, empties it and fills it with the AwardHelp rows of
// `where` (" where …" with AwardHelp's columns qualified, or empty).
void SelectAidRows(db::Connection& connection, const db::Statement& where);

// Sets the stored arrears of every selected aid row against its amount of
// the kind (its index in kAidKinds), item by item: tuition first, then
// accommodation, textbooks and military training. Five updates of
// kAwardHelp joined to AwardHelp by the aid row's key, each limited by
// `where` as SelectAidRows took it; sums and differences rounded to the fen.
void DeductArrearsFromAid(db::Connection& connection, const db::Statement& where, int kind);

// Recomputes the four arrears and the owing flag of the aid rows that
// `which` selects (" where …" on AwardHelp): what each student owes on all
// his ledger rows of every fee year, matched on ID and name, the loan
// refund in the tuition only; 0 for a student without ledger rows. Sums
// rounded to the fen; owing when any of them is above 0.
void RecomputeArrears(db::Connection& connection, const db::Statement& which);

// " where a and b" → " and a and b"; empty stays empty.
db::Statement AndOf(const db::Statement& where);

}  // namespace aid
