/*
 * Bridges Qt's PostgreSQL driver and libpq for data-set reads. PgNumbered rewrites "?" marks as
 * "$n". PgTexts turns bound values into the server's text forms, or refuses the whole list so the
 * statement runs through the driver. PgColumnType maps type OIDs to the metatype ids the driver
 * uses, and PgReadsDirectly picks the columns read straight from result text. PgError builds a
 * QSqlError like the driver's.
 */
#include "platform/db/PgApi.h"

#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

#include "platform/db/Money.h"
#include "platform/db/SqliteApi.h"

namespace db {
namespace {

// PostgreSQL's type numbers the driver tells apart.
enum Oid : unsigned {
    // PostgreSQL's built-in type OIDs; kNumeric reuses kPgNumeric so the header and this enum
    // cannot disagree.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kOid = 26, kXid = 28, kCid = 29,
    kAbstime = 702, kReltime = 703, kFloat4 = 700, kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestampTz = 1184, kTimeTz = 1266, kNumeric = kPgNumeric,
};

}  // namespace

void PgResultClear::operator()(pg_result* result) const { PQclear(result); }

QByteArray PgNumbered(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    // A null QChar means outside quotes; a doubled quote ('it''s') closes and reopens at once, so
    // no "?" inside is numbered.
    QChar closing;  // the quote that ends the quoted text we are in
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing) closing = QChar();
        } else if (ch == u'?') {
            // Numbering counts only unquoted marks: "a = ? AND b = '?' AND c = ?" becomes "a = $1
            // AND b = '?' AND c = $2".
            out += u'$' + QString::number(++n);
            continue;
        } else if (ch == u'\'' || ch == u'"' || ch == u'`') {
            closing = ch;
        }
        out += ch;
    }
    return out.toUtf8();
}

QByteArray PgDateTime(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
}

std::optional<std::vector<std::optional<QByteArray>>> PgTexts(const QVariantList& binds) {
    // The Money metatype id is looked up once and reused on every call.
    static const int moneyType = qMetaTypeId<Money>();
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(std::size_t(binds.size()));
    for (const QVariant& v : binds) {
        if (IsNullValue(v)) {
            // An empty optional stands for NULL, distinct from an empty text.
            texts.emplace_back();
            continue;
        }
        if (v.typeId() == moneyType) {
            // Money goes as its two-decimal text (-10 fen gives "-0.10"), so NUMERIC receives the
            // exact amount.
            texts.emplace_back(v.value<Money>().ToFixed().toLatin1());
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString: texts.emplace_back(static_cast<const QString*>(v.constData())->toUtf8()); break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        case QMetaType::UShort:
            texts.emplace_back(QByteArray::number(v.toLongLong()));
            break;
        case QMetaType::ULongLong: texts.emplace_back(QByteArray::number(v.toULongLong())); break;
        case QMetaType::Bool: texts.emplace_back(v.toBool() ? "true" : "false"); break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (d.isValid()) texts.emplace_back(d.toString(Qt::ISODate).toLatin1());
            else texts.emplace_back();  // the driver writes NULL
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime at = v.toDateTime();
            if (at.isValid()) texts.emplace_back(PgDateTime(at));
            else texts.emplace_back();  // the driver writes NULL
            break;
        }
        // One unsupported kind (a double, a time, bytes) refuses the whole list, not just that
        // value.
        default: return std::nullopt;
        }
    }
    return texts;
}

QSqlError PgError(pg_conn* connection, const pg_result* result) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    // With no result, or a result without a message, the connection's last message is used.
    if (!message || !*message) message = PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(message),
                     QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}

int PgColumnType(unsigned oid) {
    switch (oid) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2: case kInt4: case kOid: case kRegproc: case kXid: case kCid: return QMetaType::Int;
    // NUMERIC is reported as Double, as the driver reports it.
    case kNumeric: case kFloat4: case kFloat8: return QMetaType::Double;
    case kAbstime: case kReltime: case kDate: return QMetaType::QDate;
    case kTime: case kTimeTz: return QMetaType::QTime;
    case kTimestamp: case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

bool PgReadsDirectly(unsigned oid) {
    switch (PgColumnType(oid)) {
    // Of the date-times only a plain TIMESTAMP is read directly; a zoned one goes through the
    // driver.
    case QMetaType::QDateTime: return oid == kTimestamp;
    case QMetaType::QTime: case QMetaType::QByteArray: return false;
    // abstime and reltime map to QDate but are still left to the driver.
    default: return oid != kAbstime && oid != kReltime;
    }
}

}  // namespace db
