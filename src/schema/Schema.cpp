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

int ApplicationId(db::Connection& c) {
    return c.IsPostgres() ? 0 : c.Scalar("PRAGMA application_id").toInt();
}

// The columns of a table as the database reports them.
QStringList Columns(db::Connection& c, const QString& table) {
    const QSqlRecord record = c.Exec("SELECT * FROM " + table + " WHERE 1 = 0").record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) columns << record.fieldName(i);
    return columns;
}

// What the builds before the mark left in a database: each version their
// steps wrote, with the tables made by the step of that version. A database
// of theirs holds one of these versions and every table up to it.
struct EarlierStep {
    int version;
    QStringList tables;
};
const QList<EarlierStep>& EarlierSteps() {
    static const QList<EarlierStep> steps = {
        {10, {"users"}},
        {20, {"department", "education", "ucode", "stuclass", "stustate"}},
        {21, {"projectname"}},
        {22, {"profession"}},
        {23, {}},
        {30, {"class"}},
        {31, {"coststandard"}},
        {40, {"student", "zstudent", "Rtatestudent", "costdata"}},
        {50, {"adminbank"}},
        {51, {}},
    };
    return steps;
}

// The operators' table as step 10 has always made it.
const QStringList kEarlierUserColumns = {"userid", "userno", "username", "password", "j1", "j2", "j3",
                                         "j4",     "j5",     "j6",       "j7",       "j8", "j9"};

bool MadeByEarlierBuild(db::Connection& c, const QStringList& tables) {
    const auto has = [&](const QString& t) { return tables.contains(t, Qt::CaseInsensitive); };
    if (!has("schema_version") || !has("users")) return false;
    const QSqlRecord record = c.Exec("SELECT * FROM schema_version WHERE 1 = 0").record();
    if (record.count() != 1 || record.fieldName(0).compare("version", Qt::CaseInsensitive) != 0) return false;
    const QSqlRecord users = c.Exec("SELECT * FROM users WHERE 1 = 0").record();
    for (const QString& column : kEarlierUserColumns)
        if (!users.contains(column)) return false;
    const QVariant stored = c.Scalar("SELECT MAX(version) FROM schema_version");
    if (stored.isNull()) return false;
    const int version = stored.toInt();
    for (const EarlierStep& step : EarlierSteps()) {
        if (step.version > version) break;
        for (const QString& table : step.tables)
            if (!has(table)) return false;
        if (step.version == version) return true;
    }
    return false;
}

}  // namespace

DatabaseKind Recognise(db::Connection& c) {
    const QStringList tables = c.TableNames();
    if (tables.isEmpty()) return DatabaseKind::Empty;
    const int id = ApplicationId(c);
    if (id != 0 && id != kApplicationId) return DatabaseKind::Foreign;
    if (tables.contains(kMarkTable, Qt::CaseInsensitive)) {
        const QSqlRecord record = c.Exec("SELECT * FROM " + kMarkTable + " WHERE 1 = 0").record();
        if (record.count() == 1 && record.fieldName(0) == QLatin1String("mark") &&
            c.Scalar("SELECT COUNT(*) FROM " + kMarkTable + " WHERE mark = ?", {kMarkRow}).toInt() == 1)
            return DatabaseKind::Ours;
        return DatabaseKind::Foreign;
    }
    return id == 0 && MadeByEarlierBuild(c, tables) ? DatabaseKind::Earlier : DatabaseKind::Foreign;
}

bool MarkedByAnotherProgram(db::Connection& c) {
    const int id = ApplicationId(c);
    return id != 0 && id != kApplicationId;
}

QString MissingPart(db::Connection& c, const QList<Step>& steps, int version) {
    // what the steps up to that version make, on an empty database of our own
    db::ConnectionSettings settings;
    settings.backend = db::Backend::SQLite;
    settings.database = QStringLiteral(":memory:");
    db::Connection made;
    made.Open(settings);
    QList<Step> sorted = steps;
    std::sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
    for (const Step& step : sorted)
        if (step.version <= version) step.apply(made);

    const QStringList held = c.TableNames();
    for (const QString& table : made.TableNames()) {
        if (!held.contains(table, Qt::CaseInsensitive)) return QStringLiteral("没有表 %1").arg(table);
        const QStringList columns = Columns(c, table);
        for (const QString& column : Columns(made, table))
            if (!columns.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("表 %1 没有列 %2").arg(table, column);
    }
    return QString();
}

namespace {

void WriteMark(db::Connection& c) {
    c.Exec("CREATE TABLE " + kMarkTable + " (mark VARCHAR(40) NOT NULL)");
    c.Exec("INSERT INTO " + kMarkTable + " (mark) VALUES (?)", {kMarkRow});
    if (!c.IsPostgres()) c.Exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
}

QList<Step> Sorted(const QList<Step>& steps) {
    QList<Step> sorted = steps;
    std::sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
    return sorted;
}

// Refuses a database of another program, one written by a newer build and
// one of ours that lacks a table or column of its version; returns the
// version an acceptable one holds.
int Refuse(db::Connection& connection, DatabaseKind kind, const QList<Step>& sorted) {
    if (kind == DatabaseKind::Foreign)
        throw db::DbError(QStringLiteral("%1 不是收费系统的数据库：其中已有其他程序的表。程序没有改动它，请检查 server.ini 的设置。")
                              .arg(connection.Describe()),
                          QStringLiteral("已有的表：%1").arg(connection.TableNames().mid(0, 20).join(", ")));
    const int current = CurrentVersion(connection);
    const int known = sorted.isEmpty() ? 0 : sorted.last().version;
    if (current > known)
        throw db::DbError(QStringLiteral("数据库由较新版本的程序建立（版本 %1，本程序只认识到版本 %2），请使用新版本程序。")
                              .arg(current)
                              .arg(known));
    if (kind == DatabaseKind::Ours)
        if (const QString missing = MissingPart(connection, sorted, current); !missing.isEmpty())
            throw db::DbError(QStringLiteral("%1 不完整：%2。程序没有改动它。").arg(connection.Describe(), missing));
    return current;
}

}  // namespace

void CheckTakeable(db::Connection& connection) {
    const DatabaseKind kind = Recognise(connection);
    if (kind != DatabaseKind::Empty) Refuse(connection, kind, Sorted(AllSteps()));
}

void Migrate(db::Connection& connection, const QList<Step>& steps) {
    // a database of another program is refused before anything is written
    const DatabaseKind kind = Recognise(connection);
    if (kind == DatabaseKind::Foreign) Refuse(connection, kind, {});
    const QList<Step> sorted = Sorted(steps);
    db::Transaction tx(&connection);
    if (kind != DatabaseKind::Ours) WriteMark(connection);
    const int current = Refuse(connection, kind, sorted);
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
