#include "platform/db/TextMatch.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace db {

namespace {

// Characters that a final sigma looks past to the letter before or after it
// (Unicode's Case_Ignorable): marks, format characters, modifier letters and
// symbols, and the apostrophes, periods and colons inside a word (Word_Break
// MidLetter, MidNumLet, Single_Quote).
bool CaseIgnorable(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    static constexpr char32_t kInsideWords[] = {0x27,   0x2E,   0x3A,   0xB7,   0x387,  0x55F,  0x5F4,  0x2018, 0x2019,
                                                0x2024, 0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
    return std::find(std::begin(kInsideWords), std::end(kInsideWords), c) != std::end(kInsideWords);
}

// Characters with letter case (Unicode's Cased): the small, capital and
// title-case letters, and the other characters Unicode gives a case (ª, º,
// the Roman numerals, the circled and squared Latin letters).
bool Cased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return c == 0xAA || c == 0xBA || (c >= 0x2160 && c <= 0x217F) || (c >= 0x24B6 && c <= 0x24E9) ||
               (c >= 0x1F130 && c <= 0x1F189);
    }
}

// Whether the capital sigma at `at` ends a word (Unicode's Final_Sigma): a
// letter with case before it and none after it, past case-ignorable
// characters.
bool EndsWord(const QList<uint>& text, qsizetype at) {
    auto past = [&](qsizetype i, int step) {
        for (i += step; i >= 0 && i < text.size() && CaseIgnorable(text[i]); i += step) {
        }
        return i;
    };
    const qsizetype before = past(at, -1), after = past(at, 1);
    return before >= 0 && Cased(text[before]) && !(after < text.size() && Cased(text[after]));
}

void FoldCase(sqlite3_context* context, int, sqlite3_value** values) {
    sqlite3_value* v = values[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const QByteArray folded = LowerCase(QString::fromUtf8(text, sqlite3_value_bytes(v))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString LowerCase(const QString& text) {
    constexpr char32_t kCapitalSigma = 0x3A3, kSmallSigma = 0x3C3, kFinalSigma = 0x3C2;
    if (!text.contains(QChar(kCapitalSigma))) return text.toLower();
    // QString::toLower maps each character as ICU does, but a capital sigma
    // always to σ
    const QList<uint> characters = text.toUcs4();
    const auto* all = reinterpret_cast<const char32_t*>(characters.constData());
    QString lower;
    qsizetype unmapped = 0;  // the first character not yet lowered
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i] != kCapitalSigma) continue;
        lower += QString::fromUcs4(all + unmapped, i - unmapped).toLower();
        lower += QChar(EndsWord(characters, i) ? kFinalSigma : kSmallSigma);
        unmapped = i + 1;
    }
    return lower + QString::fromUcs4(all + unmapped, characters.size() - unmapped).toLower();
}

QString LikeIgnoringCase(Backend backend, const QString& column) {
    if (backend == Backend::PostgreSQL)
        return QStringLiteral("lower(%1 COLLATE \"und-x-icu\") like lower(CAST(? AS TEXT) COLLATE \"und-x-icu\") "
                              "escape '!'")
            .arg(column);
    return QStringLiteral("fold_case(%1) like fold_case(?) escape '!'").arg(column);
}

QString CaseFoldingRefusal(QSqlQuery& q, const QString& server) {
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
    return QStringLiteral("(LENGTH(%1) = %2 AND TRIM(%1, '0123456789') = '')").arg(text).arg(count);
}

QString FourDigits(const QString& text) { return Digits(text, 4); }

}  // namespace db
