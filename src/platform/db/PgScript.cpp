/*
 * Runs SQL batches and plain-text restore scripts on the libpq session that lies beneath a Qt
 * QPSQL connection. Session takes the PGconn from the driver's handle, and RunSql sends a batch
 * with PQexec and turns a failure into DbError. RunScript reads the script line by line. Literals
 * tracks whether each line begins inside a text, a quoted name or a comment. Statements are
 * gathered and sent at each SET, before each COPY (whose rows CopyRows streams) and at the end.
 * EndCopy drains a COPY that a batch started unasked, so the session accepts statements again.
 */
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

// Rows are sent in pieces of about this size (1 MiB), so a large table is never held whole in
// memory; a piece can exceed it by the last line read.
constexpr qsizetype kCopyChunk = 1 << 20;

// The QPSQL driver's handle holds a PGconn*. A connection of another driver, or one with no
// handle, is refused before the pointer is read.
PGconn* Session(Connection& connection) {
    const QSqlDatabase database = connection.Database();
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || database.driverName() != QLatin1String("QPSQL"))
        throw DbError(QStringLiteral("数据库连接不是 PostgreSQL 连接。"));
    PGconn* session = *static_cast<PGconn* const*>(v.constData());
    if (!session) throw DbError(QStringLiteral("数据库没有连接。"));
    return session;
}

// Stores the SQLSTATE in *state before throwing, so that a caller can tell one failure from
// another.
[[noreturn]] void Fail(PGconn* session, const PGresult* result, QString* state) {
    const QSqlError e = PgError(session, result);
    if (state) *state = e.nativeErrorCode();
    throw DbError(EngineFailureLine(Backend::PostgreSQL, e.nativeErrorCode()), e.databaseText().trimmed());
}

// Ends a COPY that a statement started where none was looked for, and reads
// what the server still sends, so that the session takes statements again.
void EndCopy(PGconn* session) {
    // PQgetResult returns null once the server has nothing left to send. A COPY IN is ended with
    // an error text, so the server fails it. The rows of a COPY OUT are read and freed until
    // PQgetCopyData stops returning rows.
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
    // The COPY line is sent alone; any status but COPY_IN fails with the server's message.
    PgResult started(PQexec(session, statement.constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) Fail(session, started.get(), nullptr);
    QByteArray rows;
    bool ended = false, sent = true;
    // Stops at the terminator, at a piece that could not be sent, or at the end of the file.
    while (!ended && sent && !script.atEnd()) {
        const QByteArray line = script.readLine();
        // The terminator may lack its newline when it is the file's last line.
        ended = line == "\\.\n" || line == "\\.";
        if (!ended) rows += line;
        // Sends when the gathered rows reach kCopyChunk, at the terminator, or at the end of the
        // file. Nothing gathered counts as sent.
        if (rows.size() >= kCopyChunk || ended || script.atEnd()) {
            sent = rows.isEmpty() || PQputCopyData(session, rows.constData(), int(rows.size())) == 1;
            rows.clear();
        }
    }
    // A null text ends the COPY normally. Any text makes the server fail the COPY, so that no
    // partial rows are kept.
    const char* abandon = !sent ? "rows not sent" : ended ? nullptr : "the script ends inside the rows";
    if (PQputCopyEnd(session, abandon) != 1) Fail(session, nullptr, nullptr);
    PgResult failure;
    // Every remaining result is read, so that the session is idle again. The first one that is not
    // COMMAND_OK is kept for its message.
    while (PGresult* r = PQgetResult(session)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failure)
            failure.reset(r);
        else
            PQclear(r);
    }
    if (failure) Fail(session, failure.get(), nullptr);
    // A COPY that was abandoned fails even when the server reports no error.
    if (abandon) Fail(session, nullptr, nullptr);
}

// Where SQL text stands at the end of each line read, as the server reads
// it: outside anything, or inside a text ('…', E'…' with its backslash
// escapes, $tag$…$tag$), a quoted name ("…") or a comment (/* … */, nested).
class Literals {
public:
    // True while the last line read ends inside something, so the next line belongs to it whatever
    // it starts with.
    bool Inside() const { return mode_ != Mode::Sql; }

    // State carries from one line to the next. Each byte is read with one byte of lookahead.
    void Read(const QByteArray& line) {
        const qsizetype n = line.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char c = line[i];
            const char next = i + 1 < n ? line[i + 1] : '\0';
            switch (mode_) {
            case Mode::Sql:
                if (c == '-' && next == '-') return;  // the rest of the line is a comment
                if (c == '/' && next == '*') {
                    mode_ = Mode::Comment;
                    depth_ = 1;
                    ++i;
                } else if (c == '\'') {
                    // E'…' only when the E stands alone: at the start of the line, or after a byte
                    // that cannot be part of a name. In xE'…' the x makes it plain text.
                    const bool escapes = i > 0 && (line[i - 1] == 'E' || line[i - 1] == 'e') &&
                                         (i == 1 || !IsNamePart(line[i - 2]));
                    mode_ = escapes ? Mode::EscapedText : Mode::Text;
                } else if (c == '"') {
                    mode_ = Mode::Name;
                } else if (c == '$' && (i == 0 || !IsNamePart(line[i - 1]))) {
                    qsizetype end = i + 1;
                    // The tag's characters stop at the next $. A digit right after the $ means a
                    // parameter such as $1, not a tag. When no closing $ follows, the $ stays an
                    // ordinary byte.
                    while (end < n && IsNamePart(line[end]) && line[end] != '$' &&
                           !(end == i + 1 && line[end] >= '0' && line[end] <= '9'))
                        ++end;
                    if (end < n && line[end] == '$') {
                        // Both dollars are kept, for example $body$, so that the closing match
                        // compares the whole tag.
                        tag_ = line.mid(i, end - i + 1);
                        mode_ = Mode::Dollar;
                        i = end;
                    }
                }
                break;
            case Mode::Text:
            case Mode::EscapedText:
                // In E'…' a backslash skips the next byte, so \' does not close the text. '' is a
                // quote inside either kind of text.
                if (mode_ == Mode::EscapedText && c == '\\') ++i;
                else if (c == '\'' && next == '\'') ++i;
                else if (c == '\'') mode_ = Mode::Sql;
                break;
            case Mode::Name:
                if (c == '"' && next == '"') ++i;
                else if (c == '"') mode_ = Mode::Sql;
                break;
            case Mode::Dollar:
                // Only the exact opening tag closes the text; a different tag such as $a$ inside
                // $b$…$b$ is just text.
                if (c == '$' && line.mid(i, tag_.size()) == tag_) {
                    i += tag_.size() - 1;
                    mode_ = Mode::Sql;
                }
                break;
            case Mode::Comment:
                if (c == '/' && next == '*') {
                    ++depth_;
                    ++i;
                } else if (c == '*' && next == '/') {
                    ++i;
                    if (--depth_ == 0) mode_ = Mode::Sql;
                }
                break;
            }
        }
    }

private:
    enum class Mode { Sql, Text, EscapedText, Name, Dollar, Comment };
    // Bytes with the high bit set count as name characters, so the bytes of a UTF-8 letter
    // continue a name.
    static bool IsNamePart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               (static_cast<unsigned char>(c) & 0x80);
    }
    Mode mode_ = Mode::Sql;
    int depth_ = 0;
    QByteArray tag_;
};

}  // namespace

// PQexec runs every statement of the batch. Empty text gives EMPTY_QUERY, which counts as success.
// *state is filled only when a statement fails.
void RunSql(Connection& connection, const QByteArray& sql, QString* state) {
    PGconn* session = Session(connection);
    PgResult result(PQexec(session, sql.constData()));
    switch (PQresultStatus(result.get())) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return;
    // A COPY FROM stdin inside a batch is refused, then drained, so the session stays usable.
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
    Literals open;
    while (!script.atEnd()) {
        const QByteArray line = script.readLine();
        // a line inside a text, a quoted name or a comment is part of it
        const bool inside = open.Inside();
        open.Read(line);
        if (inside) {
            statements += line;
            continue;
        }
        // psql commands are recognised only at a line start outside any text.
        if (line.startsWith('\\')) {
            if (line.startsWith("\\restrict ") || line.startsWith("\\unrestrict ")) continue;
            throw DbError(QStringLiteral("备份文件中有本程序不执行的命令。"), QString::fromUtf8(line.left(200)).trimmed());
        }
        // The statements gathered so far, such as the table's CREATE, run before its rows are
        // sent.
        if (line.startsWith("COPY ") && line.trimmed().endsWith(" FROM stdin;")) {
            RunSql(connection, statements);
            statements.clear();
            CopyRows(Session(connection), line, script);
            continue;
        }
        statements += line;
        // The server reads a batch whole under the settings it had when the
        // batch came: a setting of the script (standard_conforming_strings,
        // which says what a backslash in a text is) is in force before the
        // statements after it are sent.
        if (line.startsWith("SET ") && !open.Inside() && line.trimmed().endsWith(';')) {
            RunSql(connection, statements);
            statements.clear();
        }
    }
    // The statements left after the last SET or COPY; an empty remainder runs as an empty query.
    RunSql(connection, statements);
}

}  // namespace db::pg
