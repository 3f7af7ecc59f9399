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

// Our own mark: a table of that name with that row, which no other program
// writes; on SQLite also the file's application id ("VELD").
constexpr int kApplicationId = 0x56454C44;

enum class Kind { Empty, Ours, Earlier, Foreign };

int ApplicationId(db::Connection& c) {
    return c.IsPostgres() ? 0 : c.Scalar("PRAGMA application_id").toInt();
}

// Empty, marked as ours, made by an earlier build (its version table and the
// operators' table of the first step, no mark yet), or another program's.
Kind Recognise(db::Connection& c, const QStringList& tables) {
    if (tables.isEmpty()) return Kind::Empty;
    const int id = ApplicationId(c);
    if (id != 0 && id != kApplicationId) return Kind::Foreign;
    const auto has = [&](const QString& t) { return tables.contains(t, Qt::CaseInsensitive); };
    if (has(kMarkTable)) {
        const QSqlRecord record = c.Exec("SELECT * FROM " + kMarkTable + " WHERE 1 = 0").record();
        if (record.count() == 1 && record.fieldName(0) == QLatin1String("mark") &&
            c.Scalar("SELECT COUNT(*) FROM " + kMarkTable + " WHERE mark = ?", {kMarkRow}).toInt() == 1)
            return Kind::Ours;
        return Kind::Foreign;
    }
    if (id == 0 && has("schema_version") && has("users")) {
        const QSqlRecord record = c.Exec("SELECT * FROM schema_version WHERE 1 = 0").record();
        const QSqlRecord users = c.Exec("SELECT * FROM users WHERE 1 = 0").record();
        if (record.count() == 1 && record.fieldName(0).compare("version", Qt::CaseInsensitive) == 0 &&
            users.contains("userno") && users.contains("password"))
            return Kind::Earlier;
    }
    return Kind::Foreign;
}

void WriteMark(db::Connection& c) {
    c.Exec("CREATE TABLE " + kMarkTable + " (mark VARCHAR(40) NOT NULL)");
    c.Exec("INSERT INTO " + kMarkTable + " (mark) VALUES (?)", {kMarkRow});
    if (!c.IsPostgres()) c.Exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
}

}  // namespace

void Migrate(db::Connection& connection, const QList<Step>& steps) {
    // a database of another program is refused before anything is written
    const QStringList tables = connection.TableNames();
    const Kind kind = Recognise(connection, tables);
    if (kind == Kind::Foreign)
        throw db::DbError(QStringLiteral("%1 不是收费系统的数据库：其中已有其他程序的表。程序没有改动它，请检查 server.ini 的设置。")
                              .arg(connection.Describe()),
                          QStringLiteral("已有的表：%1").arg(tables.mid(0, 20).join(", ")));
    QList<Step> sorted = steps;
    std::sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
    db::Transaction tx(&connection);
    if (kind != Kind::Ours) WriteMark(connection);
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
