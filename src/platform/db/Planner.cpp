#include "platform/db/Planner.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/Identifier.h"

namespace db {

void RoomToSortInMemory(Connection& c) {
    if (c.IsPostgres()) c.Exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
}

void Analyze(Connection& c, const QString& table, const QStringList& columns) {
    QString sql = "ANALYZE " + Identifier(table);
    // SQLite gathers a table's figures whole
    if (c.IsPostgres() && !columns.isEmpty()) {
        QStringList named;
        for (const QString& column : columns) named << Identifier(column);
        sql += " (" + named.join(", ") + ")";
    }
    c.Exec(sql);
}

int ByIndex(Connection& c, const std::function<int()>& statement) {
    if (!c.IsPostgres()) return statement();
    const QVariant before = c.Scalar(QStringLiteral("SELECT current_setting('enable_seqscan')"));
    c.Exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
    const int count = statement();
    c.Exec(QStringLiteral("SELECT set_config('enable_seqscan', ?, true)"), {before});
    return count;
}

}  // namespace db
