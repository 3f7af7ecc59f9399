/*
 * Carries out BulkLoad on both back ends. The constructor checks the names, begins a transaction
 * when the caller has none, and prepares either a SQLite INSERT or the text of a PostgreSQL COPY.
 * Put binds and steps each row on SQLite, or appends it in COPY text format to buffer_ and calls
 * FlushCopy once the buffer reaches its part size. Finish sends what is left, finalizes the
 * statement and commits a transaction it began. Fail and the destructor end any open COPY with an
 * error, mark the connection's transaction failed and roll back a transaction of their own.
 */
#include "platform/db/BulkLoad.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Money.h"
#include "platform/db/PgApi.h"
#include "platform/db/SqliteApi.h"
#include "platform/db/Utf8.h"

namespace db {
namespace {

// A load that is not streamed sends and ends one COPY each time its buffer passes a megabyte; the
// constructor reserves 4096 bytes more, so the row that crosses the limit seldom makes the buffer
// grow.
constexpr qsizetype kCopyChunk = 1 << 20;
// A streamed load sends smaller parts, so that the server starts on the rows
// soon after the first and stores them while the rest are written.
constexpr qsizetype kStreamChunk = 1 << 16;

PGconn* PgHandle(Connection& c) {
    const QVariant v = c.Database().driver()->handle();
    // The QSql driver's handle holds the libpq connection as a PGconn*; an invalid handle gives
    // null.
    return v.isValid() ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
}

sqlite3_stmt* Stmt(void* p) { return static_cast<sqlite3_stmt*>(p); }

// A text in COPY's text format: backslash, tab and line ends escaped.
void AppendCopyText(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // The escaped characters are all ASCII, so each two-byte escape fits in the three bytes
    // reserved for its unit; the resize below trims the buffer to what was written.
    out.resize(start + text.size() * 3);  // UTF-8 takes at most three bytes a UTF-16 unit
    char* const end = WriteUtf8<LoneSurrogate::Write>(
        text.utf16(), text.utf16() + text.size(), out.data() + start, [](char* p, char16_t c) {
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
                *p++ = '\\';
                *p++ = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
            } else {
                *p++ = char(c);
            }
            return p;
        });
    out.resize(end - out.data());
}

// A whole number of fen as its decimal text with two decimals.
void AppendFen(QByteArray& out, qint64 fen) {
    char digits[24];
    int n = 0;
    // Digits are gathered least significant first, and at least three of them, so there is always
    // a digit before the point and two after it: 5 fen gives "0.05", -12345 gives "-123.45".
    quint64 a = fen < 0 ? quint64(-fen) : quint64(fen);
    do {
        digits[n++] = char('0' + a % 10);
        a /= 10;
    } while (a || n < 3);
    if (fen < 0) out += '-';
    while (n > 2) out += digits[--n];
    out += '.';
    out += digits[1];
    out += digits[0];
}

void AppendCopyValue(QByteArray& out, QStringView text) {
    // A null view writes COPY's NULL marker, while an empty view that is not null writes nothing
    // between the tabs, which COPY reads as an empty text.
    if (text.isNull()) out += "\\N";
    else AppendCopyText(out, text);
}

// The room a value's UTF-8 may take: three bytes a UTF-16 unit.
qsizetype Utf8Room(QStringView text) { return text.size() * 3; }
qsizetype Utf8Room(const QVariant& v) {
    // Values other than texts take no room in utf8_, because BindSqlite binds them by itself.
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() * 3 : 0;
}

// A text bound as the connection's statements bind a QString, written as
// UTF-8 at `next` (moved past it) so that SQLite need not translate it nor
// copy it; a text UTF-8 cannot carry unchanged goes as it is. The caller's
// text and `next` live until the statement has run.
int Bind(sqlite3_stmt* s, int i, QStringView text, char*& next) {
    if (text.isNull()) return sqlite3_bind_null(s, i);
    char* const end = WriteUtf8<LoneSurrogate::Stop>(text.utf16(), text.utf16() + text.size(), next);
    // A text with a lone surrogate stops the writer, which returns null; the text is then bound as
    // UTF-16 from the caller's own storage, and next does not move.
    if (!end) return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
    const int rc = sqlite3_bind_text(s, i, next, int(end - next), SQLITE_STATIC);
    next = end;
    return rc;
}

int Bind(sqlite3_stmt* s, int i, const QVariant& v, char*& next) {
    // Only a QString that is not null takes the UTF-8 path; NULL and every other type go through
    // BindSqlite.
    if (v.typeId() == QMetaType::QString && !IsNullValue(v))
        return Bind(s, i, QStringView(*static_cast<const QString*>(v.constData())), next);
    return BindSqlite(s, i, v);
}

void AppendCopyValue(QByteArray& out, const QVariant& v) {
    // Money is a registered user type whose id is not a constant, so it is looked up once and
    // tested before the switch.
    static const int moneyType = qMetaTypeId<Money>();
    if (IsNullValue(v)) {
        out += "\\N";
        return;
    }
    if (v.typeId() == moneyType) {
        AppendFen(out, static_cast<const Money*>(v.constData())->Fen());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        AppendCopyText(out, *static_cast<const QString*>(v.constData()));
        break;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: {
        char digits[24];
        // std::to_chars writes into the stack buffer without allocating; 24 characters hold any
        // 64-bit value with its sign.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v.toLongLong()).ptr - digits);
        break;
    }
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort:
        out += QByteArray::number(v.toULongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        // The shortest text that reads back as the same double.
        out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "t" : "f";
        break;
    case QMetaType::QDate: {
        char text[10];
        // When IsoDate cannot write the date in its ten characters, Qt's ISO text is used instead.
        if (IsoDate(*static_cast<const QDate*>(v.constData()), text)) out.append(text, sizeof text);
        else out += v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    }
    case QMetaType::QDateTime:
        out += PgDateTime(v.toDateTime());
        break;
    case QMetaType::QByteArray:
        out += "\\\\x" + v.toByteArray().toHex();  // bytea in hex, its backslash escaped
        break;
    default:
        AppendCopyText(out, v.toString());
    }
}

}  // namespace

BulkLoad::BulkLoad(Connection& connection, const QString& table, const QStringList& columns,
                   const QStringList& headings)
    : connection_(connection), columns_(int(columns.size())) {
    if (columns.isEmpty()) throw DbError(QStringLiteral("批量写入没有指定字段。"));
    Identifier(table);
    for (const QString& column : columns) Identifier(column, headings);
    // The names are checked before any transaction begins, so a refused name leaves no transaction
    // open.
    if (!connection_.InTransaction()) {
        connection_.Begin();
        ownTransaction_ = true;
    }
    if (connection_.IsPostgres()) {
        copy_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(", ")).toUtf8();
        buffer_.reserve(kCopyChunk + 4096);
    } else {
        sqlite3* db = SqliteHandle(connection_.Database());
        QStringList marks;
        for (int i = 0; i < columns_; ++i) marks << "?";
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks.join(", ")).toUtf8();
        sqlite3_stmt* s = nullptr;
        // The constructor has not finished, so the destructor will not run for it; Fail rolls back
        // the transaction begun above.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) FailSqlite(db);
        statement_ = s;
    }
}

BulkLoad::~BulkLoad() {
    // A COPY still open is ended with an error text, so the server stores none of its rows.
    if (copying_) {
        QString state, detail;
        EndCopy("abandoned", state, detail);
    }
    if (!done_) {
        // A load left unfinished inside a transaction marks that transaction failed, whether it
        // belongs to the caller or to the load.
        if (connection_.InTransaction()) connection_.failed_ = true;
        if (ownTransaction_) connection_.Rollback();
    }
    // Once Finish or Fail has run, statement_ is null, and sqlite3_finalize does nothing with a
    // null statement.
    sqlite3_finalize(Stmt(statement_));
}

void BulkLoad::Fail(const QString& line, const QString& detail) {
    // done_ is set first, so the destructor does not abandon the load a second time and any later
    // Add throws.
    done_ = true;
    if (copying_) {
        QString state, ignored;
        EndCopy("failed", state, ignored);
    }
    // When the connection has been lost, the lost-connection line takes the place of the engine's
    // own failure line.
    const bool lost = connection_.ConnectionLost();
    if (connection_.InTransaction()) connection_.failed_ = true;
    sqlite3_finalize(Stmt(statement_));
    statement_ = nullptr;
    if (ownTransaction_) connection_.Rollback();
    throw DbError(lost ? LostConnectionLine(true) : line, detail);
}

void BulkLoad::Stream() { stream_ = true; }

void BulkLoad::Add(const QVariantList& row) { Put(row); }

void BulkLoad::AddTexts(const std::vector<QStringView>& row) { Put(row); }

template <typename Row>
void BulkLoad::Put(const Row& row) {
    if (done_) throw DbError(QStringLiteral("批量写入已经结束。"));
    if (qsizetype(row.size()) != columns_)
        throw DbError(QStringLiteral("批量写入的一行有%1个值，应为%2个。").arg(qsizetype(row.size())).arg(columns_));
    if (connection_.IsPostgres()) {
        for (int i = 0; i < columns_; ++i) {
            if (i) buffer_ += '\t';
            AppendCopyValue(buffer_, row[i]);
        }
        buffer_ += '\n';
        // A streamed load sends in parts of 64 kB, any other load in parts of a megabyte.
        if (buffer_.size() >= (stream_ ? kStreamChunk : kCopyChunk)) FlushCopy();
    } else {
        sqlite3_stmt* s = Stmt(statement_);
        qsizetype room = 0;
        for (int i = 0; i < columns_; ++i) room += Utf8Room(row[i]);
        // utf8_ grows once for the whole row before any text is bound: SQLITE_STATIC binds keep
        // pointers into it, and growing it between two binds could move them.
        if (qsizetype(utf8_.size()) < room) utf8_.resize(size_t(room));
        char* next = utf8_.data();
        for (int i = 0; i < columns_; ++i) Bind(s, i + 1, row[i], next);
        const int rc = sqlite3_step(s);
        // The statement is reset right after each step, so it can run again for the next row.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) FailSqlite(sqlite3_db_handle(s));
    }
    // On PostgreSQL this count includes rows the server may still refuse when their part is sent.
    ++rows_;
}

void BulkLoad::FailSqlite(sqlite3* db) {
    const QSqlError e = SqliteError(db);
    Fail(EngineFailureLine(Backend::SQLite, e.nativeErrorCode()), e.databaseText());
}

bool BulkLoad::EndCopy(const char* abandon, QString& state, QString& detail) {
    PGconn* pg = PgHandle(connection_);
    copying_ = false;
    // A non-null abandon text makes the server fail the COPY instead of storing it.
    bool ok = PQputCopyEnd(pg, abandon) == 1;
    if (!ok) detail = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
    // the server's word on the rows, when it refused one, says most
    while (PGresult* result = PQgetResult(pg)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            detail = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        }
        PQclear(result);
    }
    // An abandoned COPY reports false even when the server accepted its end.
    return ok && !abandon;
}

// Sends the rows gathered so far by one COPY, so that the connection is free
// for other statements between two rows of the load; a streamed load sends
// them into its one open COPY, ended by Finish.
void BulkLoad::FlushCopy() {
    // With nothing gathered and no COPY open there is nothing to send; a streamed COPY that is
    // open still goes on, so that Finish ends it.
    if (buffer_.isEmpty() && !copying_) return;
    PGconn* pg = PgHandle(connection_);
    if (!copying_) {
        PGresult* r = PQexec(pg, copy_.constData());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        if (!started)
            Fail(EngineFailureLine(Backend::PostgreSQL, state), QString::fromUtf8(PQerrorMessage(pg)).trimmed());
        copying_ = true;
    }
    // An empty buffer is not sent; only the COPY is ended.
    const bool sent = buffer_.isEmpty() || PQputCopyData(pg, buffer_.constData(), int(buffer_.size())) == 1;
    buffer_.resize(0);  // its room kept for the next rows
    QString state, detail;
    if (!sent) {
        detail = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        EndCopy("not sent", state, detail);
        Fail(EngineFailureLine(Backend::PostgreSQL, state), detail);
    }
    // A streamed load keeps its COPY open for the next rows.
    if (stream_) return;
    if (!EndCopy(nullptr, state, detail)) Fail(EngineFailureLine(Backend::PostgreSQL, state), detail);
}

int BulkLoad::Finish() {
    // A second call returns the count without committing again.
    if (done_) return rows_;
    if (connection_.IsPostgres()) {
        // Clearing stream_ makes the FlushCopy below end the COPY after sending the last rows.
        stream_ = false;  // the last part ends the COPY
        FlushCopy();
    }
    sqlite3_finalize(Stmt(statement_));
    statement_ = nullptr;
    done_ = true;
    if (ownTransaction_) connection_.Commit();
    return rows_;
}

int BulkInsert(Connection& connection, const QString& table, const QStringList& columns,
               const QList<QVariantList>& rows) {
    // If any Add throws, the load's destructor abandons the load and rolls back the transaction it
    // began.
    BulkLoad load(connection, table, columns);
    for (const QVariantList& row : rows) load.Add(row);
    return load.Finish();
}

}  // namespace db
