#include "platform/db/BoundTexts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace db {

QString BoundTexts(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                                          : QStringLiteral("SELECT value FROM json_each(?)");
}

QString TextsValue(const std::vector<QString>& texts) {
    QJsonArray array;
    for (const QString& text : texts) array.append(text);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace db
