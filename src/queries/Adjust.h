#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}
namespace schema {
struct FeeItem;
}

// Moving money a student paid from one fee item to another. "学费", "住宿费"
// and "教材费" give and take it through their withholding rows; "军训费"
// through the student's ledger row of the fee year itself.
namespace adjust {

inline const QString kChangedMeanwhile = QStringLiteral("该记录已被其他用户修改或删除，没有保存。");
inline const QString kOnlyFourItems = QStringLiteral("只能在学费、住宿费、教材费、军训费之间调账。");
inline const QString kExportedMeanwhile =
    QStringLiteral("该记录已被其他用户导出打票，没有调账，请重新选择调出项目。");

// The item of a fee-item list entry ("1 学费": the text after the first
// blank, else the whole text, trimmed); nullptr for an empty text or an item
// the adjustment does not know.
const schema::FeeItem* ItemOf(const QString& entry);
// The item name of an entry, as ItemOf reads it.
QString ItemName(const QString& entry);
// "军训费": its rows are ledger rows.
bool OnLedger(const schema::FeeItem& item);
// "学费" and "住宿费" ask before they move money out of an exported row.
bool AsksWhenExported(const schema::FeeItem& item);

// Who the rows are for: the trimmed boxes, each a condition when not empty.
struct Student {
    QString idnum;  // upper case
    QString bankno;
    QString name;
    QString level;
};

// The rows of an item a student may move from or to: for a withholding item
// its rows of the fee year imported from..to, for "军训费" the ledger rows of
// the fee year; in import-date and key order. The out side shows c_X
// ("调出金额"), the in side r_X ("调入金额"). Each row also carries its key
// (rowkey) and what it still holds (held), which no grid shows.
db::Statement RowSet(const schema::FeeItem& item, bool outSide, const Student& who, const QString& year,
                     const QDate& from, const QDate& to);
// What an out item holds over the row set: X + r_X - c_X of its rows, or the
// "军训费" collected of the ledger rows.
db::Statement Balance(const schema::FeeItem& item, const Student& who, const QString& year, const QDate& from,
                      const QDate& to);

// One move, as the window asks for it.
struct Move {
    const schema::FeeItem* out = nullptr;
    const schema::FeeItem* in = nullptr;
    QVariant outKey;       // the out row
    db::Money outHeld;     // what the out row held when it was read
    // The operator answered "本项目收费已经打票，是否调账？" for the out row;
    // without it an out row that asks is moved from only while it is not
    // exported.
    bool exportedAsked = false;
    QVariant inKey;        // the in row; none: a new withholding row
    std::optional<db::Money> amount;  // "部分调出"; none: what the row holds
    QDate date;            // the adjustment date
};

// Checks everything the move needs, then writes the out row, the in row, the
// ledger row of the student and fee year, the log row (its grade, department,
// major and class those of that ledger row) and the recalculated withholding
// rows; inside the caller's transaction. A refusal throws
// db::DbError with its message before the first write. Returns the amount
// moved.
db::Money Apply(db::Connection& c, const Move& move);

}  // namespace adjust
