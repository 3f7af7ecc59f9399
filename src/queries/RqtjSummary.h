#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "platform/db/ConnectionString.h"
#include "platform/db/Money.h"

namespace db {
class Connection;
}

// The period fee summary: what came in from `from` to `to` (both included)
// by batch withholding, single transfers and at the cash desk, and what went
// back as daily refunds by bank and in cash, per fee item (tuition,
// accommodation, textbooks, military training and other fees).
struct PeriodSums {
    db::Money batch[4];    // withholding rows of mode 批量, their amount as imported
    db::Money single[4];   // withholding rows of mode 单笔
    db::Money cash[4];     // cash vouchers, but those of the level 其它
    db::Money otherCash;   // other payers' posted lines (qtreceipt)
    db::Money bankRefund[4];
    db::Money cashRefund[4];
    db::Money otherCashRefund;  // cash refunds of the other fee items

    // The twenty-two sums of the period, exact.
    static PeriodSums Read(db::Connection& c, const QDate& from, const QDate& to);
};

// One of the thirty rows: its number and what it collected and refunded.
struct SummaryAmounts {
    QString number;  // "01" … "30"
    db::Money collected;
    db::Money refunded;
};
QList<SummaryAmounts> SummaryRows(const PeriodSums& sums);

// Fills the session's TEMP table nissin (made on first use) with the thirty
// rows of the template nnissin and their amounts for the period, the net
// being collected less refunded. Throws db::DbError when the template lacks
// a row. `step` is called after each statement that reads sums. Runs in
// the caller's transaction.
void RunFeeSummary(db::Connection& c, const QDate& from, const QDate& to, const std::function<void()>& step = {});

// The rows shown: "序号", "项目名称", "收费汇总", "日常退费汇总", "收费净额",
// in row-number order.
QString SummaryResultSql(db::Backend backend);
