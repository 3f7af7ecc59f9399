#include "schema/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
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

namespace {

// A database that holds tables but no schema version of ours belongs to
// another program: it is refused before anything is written to it.
void RefuseForeign(db::Connection& connection) {
    const QStringList tables = connection.TableNames();
    if (tables.isEmpty()) return;
    if (tables.contains("schema_version", Qt::CaseInsensitive)) {
        const QSqlRecord record = connection.Exec("SELECT * FROM schema_version WHERE 1 = 0").record();
        if (record.count() == 1 && record.fieldName(0).compare("version", Qt::CaseInsensitive) == 0) return;
    }
    throw db::DbError(QStringLiteral("%1 不是收费系统的数据库：其中已有其他程序的表。程序没有改动它，请检查 server.ini 的设置。")
                          .arg(connection.Describe()),
                      QStringLiteral("已有的表：%1").arg(tables.mid(0, 20).join(", ")));
}

}  // namespace

void Migrate(db::Connection& connection, const QList<Step>& steps) {
    RefuseForeign(connection);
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
