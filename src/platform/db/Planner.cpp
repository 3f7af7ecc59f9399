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

int JoinedByHash(Connection& c, const std::function<int()>& statement) {
    if (!c.IsPostgres()) return statement();
    QSqlQuery before = c.Exec("SELECT current_setting('enable_nestloop'), current_setting('enable_mergejoin')");
    before.next();
    const QVariantList settings = {before.value(0), before.value(1)};
    c.Exec("SET LOCAL enable_nestloop = off");
    c.Exec("SET LOCAL enable_mergejoin = off");
    const int count = statement();
    c.Exec("SELECT set_config('enable_nestloop', ?, true), set_config('enable_mergejoin', ?, true)", settings);
    return count;
}

}  // namespace db
