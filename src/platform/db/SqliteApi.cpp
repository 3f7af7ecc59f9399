/*
 * Provides helpers for driving SQLite beneath Qt's QSQLITE driver. They take the sqlite3 handle
 * from the driver, decide which QVariant counts as NULL, and bind a QVariant to a statement
 * parameter by its type. SqliteError builds a QSqlError from the handle's last error.
 */
#include "platform/db/SqliteApi.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <sqlite3.h>

#include "platform/db/Money.h"

namespace db {

// Null for another driver, or when the driver has no handle.
sqlite3* SqliteHandle(const QSqlDatabase& database) {
    if (!database.driver() || database.driverName() != QLatin1String("QSQLITE")) return nullptr;
    const QVariant v = database.driver()->handle();
    return v.isValid() ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

// A variant holding a null QString, QByteArray, QDate or QDateTime counts as NULL even when the
// variant itself is not null. An empty but non-null string is not NULL.
bool IsNullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
    }
}

// Writes the date as YYYY-MM-DD, 10 bytes with no terminator, padding the year to four digits and
// the month and day to two. Years outside 1..9999 return false, so that the caller falls back to
// toString.
bool IsoDate(const QDate& date, char (&text)[10]) {
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999) return false;
    const char digits[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                             '-', char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    std::copy(digits, digits + 10, text);
    return true;
}

int BindSqlite(sqlite3_stmt* s, int i, const QVariant& v) {
    static const int moneyType = qMetaTypeId<Money>();
    if (IsNullValue(v)) return sqlite3_bind_null(s, i);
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since b ends with this block.
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate: {
        char text[10];
        if (IsoDate(*static_cast<const QDate*>(v.constData()), text))
            return sqlite3_bind_text(s, i, text, int(sizeof text), SQLITE_TRANSIENT);
        const QString iso = v.toString();
        return sqlite3_bind_text16(s, i, iso.utf16(), int(iso.size() * 2), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        // the caller's value lives until the statement has run
        const QString* text = static_cast<const QString*>(v.constData());
        // Text lengths are in bytes: UTF-16 units times two. SQLITE_STATIC makes SQLite use the
        // string's own buffer without copying.
        return sqlite3_bind_text16(s, i, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// The extended result code becomes the native error code, and sqlite3_errmsg becomes the database
// text.
QSqlError SqliteError(sqlite3* db) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(db)));
}

}  // namespace db
