#include "platform/db/BoundTexts.h"

namespace db {

QString BoundTexts(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                                          : QStringLiteral("SELECT value FROM json_each(?)");
}

QString NumberedTexts(Backend backend) {
    // jsonb: PostgreSQL takes a long array apart in half the time of json
    return backend == Backend::PostgreSQL
               ? QStringLiteral("SELECT CAST(n AS INTEGER) - 1 AS n, value FROM "
                                "jsonb_array_elements_text(CAST(? AS jsonb)) WITH ORDINALITY AS t(value, n)")
               : QStringLiteral("SELECT key AS n, value FROM json_each(?)");
}

// Written here rather than through QJsonArray, straight into a string made
// the size of the texts once, each text read once: a list of tens of
// thousands of ID numbers is made in a fraction of the time. A character
// that needs an escape (a quote, a backslash, a control character) makes
// the string grow by what the escape adds.
QString TextsValue(const std::vector<QString>& texts) {
    static const char hex[] = "0123456789abcdef";
    qsizetype size = 2 + qsizetype(texts.size()) * 3;  // [], the quotes and commas
    for (const QString& text : texts) size += text.size();
    QString json(size, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(json.data());
    auto grow = [&](qsizetype by) {
        const qsizetype at = p - reinterpret_cast<char16_t*>(json.data());
        json.resize(json.size() + by);
        p = reinterpret_cast<char16_t*>(json.data()) + at;
    };
    *p++ = u'[';
    bool first = true;
    for (const QString& text : texts) {
        if (!first) *p++ = u',';
        first = false;
        *p++ = u'"';
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'"' || u == u'\\') {
                grow(1);
                *p++ = u'\\';
                *p++ = u;
            } else if (u < 0x20) {
                grow(5);
                for (const char16_t c : {u'\\', u'u', u'0', u'0'}) *p++ = c;
                *p++ = char16_t(hex[u >> 4]);
                *p++ = char16_t(hex[u & 0xf]);
            } else {
                *p++ = u;
            }
        }
        *p++ = u'"';
    }
    *p++ = u']';
    json.truncate(p - reinterpret_cast<char16_t*>(json.data()));
    return json;
}

}  // namespace db
