/*
 * Builds SQL fragments that match, sort and fold text alike on SQLite and PostgreSQL, and the
 * in-program folds they mirror. FoldedCase is the single case fold. FoldCase gives it to SQLite as
 * fold_case once RegisterFoldCase has run on a connection, while the PostgreSQL fragments rebuild
 * it with lower() and translate().
 */
#include "platform/db/TextMatch.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace db {

namespace {

void FoldCase(sqlite3_context* context, int, sqlite3_value** values) {
    sqlite3_value* v = values[0];
    // NULL in gives NULL out rather than an empty text, so a NULL column never matches the LIKE.
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const QByteArray folded = FoldedCase(QString::fromUtf8(text, sqlite3_value_bytes(v))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the result, since folded is destroyed on return.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString FoldedCase(const QString& text) {
    QString folded = text.toLower();
    folded.replace(QChar(u'ς'), QChar(u'σ'));
    return folded;
}

QString LikeIgnoringCase(Backend backend, const QString& column) {
    if (backend == Backend::PostgreSQL)
        return QStringLiteral("translate(lower(%1 COLLATE \"und-x-icu\"), 'ς', 'σ') like "
                              "translate(lower(CAST(? AS TEXT) COLLATE \"und-x-icu\"), 'ς', 'σ') escape '!'")
            .arg(column);
    return QStringLiteral("fold_case(%1) like fold_case(?) escape '!'").arg(column);
}

QString CaseFoldingRefusal(QSqlQuery& q, const QString& server) {
    // A failed query or a found row gives no refusal; only a successful query with no row refuses.
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")) || q.next())
        return QString();
    return QStringLiteral("数据库服务器 %1 没有 ICU 排序规则 und-x-icu（服务器编译时未带 ICU 支持），按姓名查询需要它。"
                          "请换用带 ICU 支持的 PostgreSQL 服务器。")
        .arg(server);
}

void RegisterFoldCase(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "fold_case", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &FoldCase, nullptr, nullptr, nullptr);
}

QString CodePointOrder(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral(" COLLATE \"C\" NULLS FIRST") : QString();
}

QString CodePointCollation(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral(" COLLATE \"C\"") : QString();
}

QString OrderByCodePoints(Backend backend, const QStringList& columns) {
    const QString byCode = CodePointOrder(backend);
    // For {"a","b"} on PostgreSQL this gives ' ORDER BY a COLLATE "C" NULLS FIRST, b COLLATE "C"
    // NULLS FIRST'; on SQLite it gives ' ORDER BY a, b'.
    return QStringLiteral(" ORDER BY ") + columns.join(byCode + QStringLiteral(", ")) + byCode;
}

namespace {

const QString kSmall = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kCapitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

}  // namespace

QString UpperAscii(Backend backend, const QString& text) {
    if (backend == Backend::PostgreSQL)
        return QStringLiteral("TRANSLATE(%1, '%2', '%3')").arg(text, kSmall, kCapitals);
    return QStringLiteral("UPPER(%1)").arg(text);
}

QString UpperAscii(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return folded;
}

QString Digits(const QString& text, int count) {
    // TRIM with the digit set strips the digits at both ends, so an empty remainder means all
    // digits. With count 4, "2013" passes, while "201a" and "20135" fail.
    return QStringLiteral("(LENGTH(%1) = %2 AND TRIM(%1, '0123456789') = '')").arg(text).arg(count);
}

QString FourDigits(const QString& text) { return Digits(text, 4); }

}  // namespace db
