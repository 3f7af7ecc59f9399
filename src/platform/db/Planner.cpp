/*
 * Tunes PostgreSQL's planner within the caller's transaction, and passes straight through to the
 * statement on other engines. WithSettings reads the current values of the settings in one SELECT,
 * sets them with SET LOCAL, runs the statement and sets the old values back with set_config. The
 * two JoinedByHash variants differ only in the list of settings they give it.
 */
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

namespace {

// Runs `statement` with the planner's settings given, then restores each as
// it was in the caller's transaction.
int WithSettings(Connection& c, const QList<std::pair<QString, QString>>& settings,
                 const std::function<int()>& statement) {
    // One SELECT reads every setting and one SELECT restores every setting, however many are
    // given.
    QStringList read, restore;
    for (const auto& s : settings) {
        read << "current_setting('" + s.first + "')";
        restore << "set_config('" + s.first + "', ?, true)";
    }
    QSqlQuery before = c.Exec("SELECT " + read.join(", "));
    before.next();
    QVariantList was;
    for (int i = 0; i < int(settings.size()); ++i) was << before.value(i);
    // Names and values are written into the statement as they stand; the lists passed here are
    // constants.
    for (const auto& s : settings) c.Exec("SET LOCAL " + s.first + " = " + s.second);
    const int count = statement();
    // set_config's third argument true keeps the restored value local to the transaction, like the
    // SET LOCAL before it.
    c.Exec("SELECT " + restore.join(", "), was);
    return count;
}

// With nested loops and merge joins off, the hash join is the only join method left to the
// planner.
const QList<std::pair<QString, QString>> kHashJoins = {{"enable_nestloop", "off"}, {"enable_mergejoin", "off"}};

}  // namespace

int JoinedByHash(Connection& c, const std::function<int()>& statement) {
    if (!c.IsPostgres()) return statement();
    return WithSettings(c, kHashJoins, statement);
}

int JoinedByHashInOneProcess(Connection& c, const std::function<int()>& statement) {
    if (!c.IsPostgres()) return statement();
    return WithSettings(c, kHashJoins + QList<std::pair<QString, QString>>{{"max_parallel_workers_per_gather", "0"}},
                        statement);
}

}  // namespace db
