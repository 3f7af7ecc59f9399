#include "common/QueryConditions.h"

#include "platform/db/Identifier.h"

QueryConditions& QueryConditions::Equal(const QString& column, const QString& value) {
    if (!value.isEmpty()) parts_ += db::Statement{" and " + db::Identifier(column) + " = ?", {value}};
    return *this;
}

QueryConditions& QueryConditions::Contains(const QString& column, const QString& text) {
    if (!text.isEmpty()) parts_ += db::Statement{" and " + db::Identifier(column) + " like ? escape '!'", {ContainsPattern(text)}};
    return *this;
}

db::Statement QueryConditions::Where() const {
    if (IsEmpty()) return {};
    return db::Statement{" where " + parts_.text.mid(5), parts_.binds};
}

db::Statement QueryConditions::And() const { return parts_; }

QString ContainsPattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == '!' || c == '%' || c == '_') escaped += '!';
        escaped += c;
    }
    return '%' + escaped + '%';
}
