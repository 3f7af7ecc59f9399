#include "platform/db/BoundTexts.h"

namespace db {

QString BoundTexts(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                                          : QStringLiteral("SELECT value FROM json_each(?)");
}

// Written here rather than through QJsonArray, straight into a string of
// its size: a list of tens of thousands of ID numbers is made in a fraction
// of the time.
QString TextsValue(const std::vector<QString>& texts) {
    static const char hex[] = "0123456789abcdef";
    qsizetype size = 2 + qsizetype(texts.size()) * 3;  // [], the quotes and commas
    for (const QString& text : texts)
        for (const QChar ch : text) size += ch == u'"' || ch == u'\\' ? 2 : ch.unicode() < 0x20 ? 6 : 1;
    QString json(size, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(json.data());
    char16_t* const start = p;
    *p++ = u'[';
    for (const QString& text : texts) {
        if (p - start > 1) *p++ = u',';
        *p++ = u'"';
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'"' || u == u'\\') {
                *p++ = u'\\';
                *p++ = u;
            } else if (u < 0x20) {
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
    json.truncate(p - start);
    return json;
}

}  // namespace db
