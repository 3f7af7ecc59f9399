#include "platform/db/BulkLoad.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Money.h"

namespace db {
namespace {

constexpr qsizetype kCopyChunk = 1 << 20;

sqlite3* SqliteHandle(Connection& c) {
    const QVariant v = c.Database().driver()->handle();
    return v.isValid() ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

PGconn* PgHandle(Connection& c) {
    const QVariant v = c.Database().driver()->handle();
    return v.isValid() ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
}

sqlite3_stmt* Statement(void* p) { return static_cast<sqlite3_stmt*>(p); }

// NULL as the connection's statements take it: also a null text, date or
// byte array.
bool IsNull(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
    }
}

// A text in COPY's text format: backslash, tab and line ends escaped.
void AppendCopyText(QByteArray& out, const QByteArray& utf8) {
    for (const char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

void AppendCopyValue(QByteArray& out, const QVariant& v) {
    static const int moneyType = qMetaTypeId<Money>();
    if (IsNull(v)) {
        out += "\\N";
        return;
    }
    if (v.typeId() == moneyType) {
        out += v.value<Money>().ToFixed().toLatin1();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short:
        out += QByteArray::number(v.toLongLong());
        break;
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort:
        out += QByteArray::number(v.toULongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "t" : "f";
        break;
    case QMetaType::QDate:
        out += v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        out += v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz").toLatin1();
        break;
    case QMetaType::QByteArray:
        out += "\\\\x" + v.toByteArray().toHex();  // bytea in hex, its backslash escaped
        break;
    default:
        AppendCopyText(out, v.toString().toUtf8());
    }
}

// Binds one value as the SQLite driver of the connection would, amounts as
// the double SQLite keeps for them.
int BindSqlite(sqlite3_stmt* s, int i, const QVariant& v) {
    static const int moneyType = qMetaTypeId<Money>();
    if (IsNull(v)) return sqlite3_bind_null(s, i);
    if (v.typeId() == moneyType) return sqlite3_bind_double(s, i, v.value<Money>().ToDouble());
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::UShort: case QMetaType::Bool:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(s, i, qint64(v.toULongLong()));
    case QMetaType::Double: case QMetaType::Float:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        // the row's own text lives until the row is inserted
        const QString* text = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(s, i, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

}  // namespace

BulkLoad::BulkLoad(Connection& connection, const QString& table, const QStringList& columns)
    : connection_(connection), columns_(int(columns.size())) {
    if (columns.isEmpty()) throw DbError(QStringLiteral("批量写入没有指定字段。"));
    if (!connection_.InTransaction()) {
        connection_.Begin();
        ownTransaction_ = true;
    }
    if (connection_.IsPostgres()) {
        PGconn* pg = PgHandle(connection_);
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(", ")).toUtf8();
        PGresult* r = PQexec(pg, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        if (!ok) Fail(EngineFailureLine(Backend::PostgreSQL, state), QString::fromUtf8(PQerrorMessage(pg)).trimmed());
        buffer_.reserve(kCopyChunk + 4096);
    } else {
        sqlite3* db = SqliteHandle(connection_);
        QStringList marks;
        for (int i = 0; i < columns_; ++i) marks << "?";
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks.join(", ")).toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            Fail(EngineFailureLine(Backend::SQLite, QString::number(sqlite3_extended_errcode(db))),
                 QString::fromUtf8(sqlite3_errmsg(db)));
        statement_ = s;
    }
}

BulkLoad::~BulkLoad() {
    if (!done_) {
        if (connection_.IsPostgres() && connection_.InTransaction()) EndCopy("abandoned");
        if (connection_.InTransaction()) connection_.failed_ = true;
        if (ownTransaction_) connection_.Rollback();
    }
    sqlite3_finalize(Statement(statement_));
}

void BulkLoad::Fail(const QString& line, const QString& detail) {
    done_ = true;
    const bool lost = connection_.ConnectionLost();
    if (connection_.InTransaction()) connection_.failed_ = true;
    sqlite3_finalize(Statement(statement_));
    statement_ = nullptr;
    if (ownTransaction_) connection_.Rollback();
    throw DbError(lost ? LostConnectionLine(true) : line, detail);
}

void BulkLoad::Add(const QVariantList& row) {
    if (done_) throw DbError(QStringLiteral("批量写入已经结束。"));
    if (row.size() != columns_)
        throw DbError(QStringLiteral("批量写入的一行有%1个值，应为%2个。").arg(row.size()).arg(columns_));
    if (connection_.IsPostgres()) {
        for (int i = 0; i < columns_; ++i) {
            if (i) buffer_ += '\t';
            AppendCopyValue(buffer_, row[i]);
        }
        buffer_ += '\n';
        if (buffer_.size() >= kCopyChunk) FlushCopy();
    } else {
        sqlite3_stmt* s = Statement(statement_);
        for (int i = 0; i < columns_; ++i) BindSqlite(s, i + 1, row[i]);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            sqlite3* db = sqlite3_db_handle(s);
            Fail(EngineFailureLine(Backend::SQLite, QString::number(sqlite3_extended_errcode(db))),
                 QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    ++rows_;
}

void BulkLoad::FlushCopy() {
    PGconn* pg = PgHandle(connection_);
    if (!buffer_.isEmpty() && PQputCopyData(pg, buffer_.constData(), int(buffer_.size())) != 1) {
        const QString detail = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        Fail(EngineFailureLine(Backend::PostgreSQL, QString()), detail);
    }
    buffer_.clear();
}

// Ends COPY; with an error text the server throws the rows away. Returns
// through Fail when the server refused the rows.
void BulkLoad::EndCopy(const char* error) {
    PGconn* pg = PgHandle(connection_);
    if (!pg) return;
    PQputCopyEnd(pg, error);
    QString state, detail;
    bool ok = true;
    while (PGresult* r = PQgetResult(pg)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            detail = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!ok && !error) Fail(EngineFailureLine(Backend::PostgreSQL, state), detail);
}

int BulkLoad::Finish() {
    if (done_) return rows_;
    if (connection_.IsPostgres()) {
        FlushCopy();
        EndCopy(nullptr);
    }
    sqlite3_finalize(Statement(statement_));
    statement_ = nullptr;
    done_ = true;
    if (ownTransaction_) connection_.Commit();
    return rows_;
}

int BulkInsert(Connection& connection, const QString& table, const QStringList& columns,
               const QList<QVariantList>& rows) {
    BulkLoad load(connection, table, columns);
    for (const QVariantList& row : rows) load.Add(row);
    return load.Finish();
}

}  // namespace db
