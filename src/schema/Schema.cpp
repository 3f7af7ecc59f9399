#include "schema/Schema.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace schema {

void ExecDdl(db::Connection& connection, const QString& ddl) {
    QString text = ddl;
    text.replace("{ID}", connection.IsPostgres() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    connection.Exec(text);
}

int CurrentVersion(db::Connection& connection) {
    connection.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const QVariant v = connection.Scalar("SELECT MAX(version) FROM schema_version");
    return v.isNull() ? 0 : v.toInt();
}

void Migrate(db::Connection& connection, const QList<Step>& steps) {
    QList<Step> sorted = steps;
    std::sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
    db::Transaction tx(&connection);
    const int current = CurrentVersion(connection);
    const int known = sorted.isEmpty() ? 0 : sorted.last().version;
    if (current > known)
        throw db::DbError(QStringLiteral("数据库由较新版本的程序建立（版本 %1，本程序只认识到版本 %2），请使用新版本程序。")
                              .arg(current)
                              .arg(known));
    for (const Step& step : sorted) {
        if (step.version <= current) continue;
        step.apply(connection);
        connection.Exec("DELETE FROM schema_version");
        connection.Exec("INSERT INTO schema_version (version) VALUES (?)", {step.version});
    }
    tx.Commit();
}

void Ensure(db::Connection& connection) { Migrate(connection, AllSteps()); }

}  // namespace schema
