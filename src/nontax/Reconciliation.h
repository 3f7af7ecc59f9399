#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace nontax {

// One query of the reconciliation: the fee year and the conditions on the
// export log, qualified "l." (batch, level, export dates), as the window's
// boxes gave them when the operator listed the rows.
struct ReconciliationQuery {
    QString year;
    db::Statement conditions;  // " and l.batno = ? …", bound
    db::Backend backend = db::Backend::SQLite;
};

// The reasons a reconciliation gives.
inline const QString kAmountsDiffer = QStringLiteral("金额不一致");
inline const QString kNotExported = QStringLiteral("未导出");
inline const QString kNotPaid = QStringLiteral("未交费");

// The batches logged on the export days from `from` to `to` (both
// included), trimmed, distinct and ascending, of any fee year.
QStringList ExportBatches(db::Connection& c, const QDate& from, const QDate& to);

// The logged bill lines of the query, by batch, class and ID number.
db::Statement LoggedLinesSql(const ReconciliationQuery& query);
// The rows of a withholding table ("ktuition", "kaccommodation") of the
// fee year stamped with one of the query's batches, in the same order.
db::Statement StampedRowsSql(const ReconciliationQuery& query, const QString& table);

// Empties the session's result table `checktable` and fills it with every
// disagreement between the query's logged lines and the withholding rows
// stamped with their batches. Runs in the caller's transaction. Returns the
// refusal when the tuition or accommodation codes of the two degree levels
// are missing (nothing changed), else "".
QString Reconcile(db::Connection& c, const ReconciliationQuery& query);

// The rows of the session's last reconciliation (Reconcile made the table),
// in the nine columns of the result, by batch, ID number and item.
QString ReconciliationResultSql(db::Backend backend);

}  // namespace nontax
