#include "platform/db/BoundTexts.h"

namespace db {

QString BoundTexts(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                                          : QStringLiteral("SELECT value FROM json_each(?)");
}

// Written here rather than through QJsonArray: a list of tens of thousands
// of ID numbers is made in a fraction of the time.
QString TextsValue(const std::vector<QString>& texts) {
    static const char hex[] = "0123456789abcdef";
    qsizetype size = 2;
    for (const QString& text : texts) size += text.size() + 3;
    QString json;
    json.reserve(size);
    json += u'[';
    for (const QString& text : texts) {
        if (json.size() > 1) json += u',';
        json += u'"';
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'"' || u == u'\\') {
                json += u'\\';
                json += ch;
            } else if (u < 0x20) {
                json += QStringLiteral("\\u00");
                json += QChar(hex[u >> 4]);
                json += QChar(hex[u & 0xf]);
            } else {
                json += ch;
            }
        }
        json += u'"';
    }
    json += u']';
    return json;
}

}  // namespace db
