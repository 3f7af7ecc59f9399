#include "platform/db/PgScript.h"

#include <QFile>
#include <QSqlDriver>
#include <libpq-fe.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/PgApi.h"

namespace db::pg {
namespace {

constexpr qsizetype kCopyChunk = 1 << 20;

PGconn* Session(Connection& connection) {
    const QSqlDatabase database = connection.Database();
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || database.driverName() != QLatin1String("QPSQL"))
        throw DbError(QStringLiteral("数据库连接不是 PostgreSQL 连接。"));
    PGconn* session = *static_cast<PGconn* const*>(v.constData());
    if (!session) throw DbError(QStringLiteral("数据库没有连接。"));
    return session;
}

[[noreturn]] void Fail(PGconn* session, const PGresult* result, QString* state) {
    const QSqlError e = PgError(session, result);
    if (state) *state = e.nativeErrorCode();
    throw DbError(EngineFailureLine(Backend::PostgreSQL, e.nativeErrorCode()), e.databaseText().trimmed());
}

// Ends a COPY that a statement started where none was looked for, and reads
// what the server still sends, so that the session takes statements again.
void EndCopy(PGconn* session) {
    while (PGresult* r = PQgetResult(session)) {
        const ExecStatusType s = PQresultStatus(r);
        PQclear(r);
        if (s == PGRES_COPY_IN) PQputCopyEnd(session, "not expected here");
        if (s == PGRES_COPY_OUT) {
            char* row = nullptr;
            while (PQgetCopyData(session, &row, 0) > 0) PQfreemem(row);
        }
    }
}

// The rows of one COPY, up to the line "\.".
void CopyRows(PGconn* session, const QByteArray& statement, QFile& script) {
    PgResult started(PQexec(session, statement.constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) Fail(session, started.get(), nullptr);
    QByteArray rows;
    bool ended = false, sent = true;
    while (!ended && sent && !script.atEnd()) {
        const QByteArray line = script.readLine();
        ended = line == "\\.\n" || line == "\\.";
        if (!ended) rows += line;
        if (rows.size() >= kCopyChunk || ended || script.atEnd()) {
            sent = rows.isEmpty() || PQputCopyData(session, rows.constData(), int(rows.size())) == 1;
            rows.clear();
        }
    }
    const char* abandon = !sent ? "rows not sent" : ended ? nullptr : "the script ends inside the rows";
    if (PQputCopyEnd(session, abandon) != 1) Fail(session, nullptr, nullptr);
    PgResult failure;
    while (PGresult* r = PQgetResult(session)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failure)
            failure.reset(r);
        else
            PQclear(r);
    }
    if (failure) Fail(session, failure.get(), nullptr);
    if (abandon) Fail(session, nullptr, nullptr);
}

}  // namespace

void RunSql(Connection& connection, const QByteArray& sql, QString* state) {
    PGconn* session = Session(connection);
    PgResult result(PQexec(session, sql.constData()));
    switch (PQresultStatus(result.get())) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return;
    case PGRES_COPY_IN:
        PQputCopyEnd(session, "not expected here");
        EndCopy(session);
        throw DbError(QStringLiteral("备份文件中有本程序不执行的语句。"));
    case PGRES_COPY_OUT:
        EndCopy(session);
        throw DbError(QStringLiteral("备份文件中有本程序不执行的语句。"));
    default:
        Fail(session, result.get(), state);
    }
}

void RunScript(Connection& connection, const QString& file) {
    QFile script(file);
    if (!script.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取恢复用的临时文件。"), script.errorString());
    QByteArray statements;
    while (!script.atEnd()) {
        const QByteArray line = script.readLine();
        if (line.startsWith('\\')) {
            if (line.startsWith("\\restrict ") || line.startsWith("\\unrestrict ")) continue;
            throw DbError(QStringLiteral("备份文件中有本程序不执行的命令。"), QString::fromUtf8(line.left(200)).trimmed());
        }
        if (line.startsWith("COPY ") && line.trimmed().endsWith(" FROM stdin;")) {
            RunSql(connection, statements);
            statements.clear();
            CopyRows(Session(connection), line, script);
            continue;
        }
        statements += line;
    }
    RunSql(connection, statements);
}

}  // namespace db::pg
