/*
 * Checks a table, column or ORDER BY name before it is spliced into SQL text. Plain accepts an
 * ASCII letter or underscore followed by letters, digits or underscores. IsIdentifier also accepts
 * two plain parts split at the first dot, or a quoted text the caller listed in headings.
 * Identifier throws DbError otherwise and returns the same reference.
 */
#include "platform/db/Identifier.h"

#include "platform/db/DbError.h"

namespace db {
namespace {

bool Plain(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace

bool IsIdentifier(const QString& name, const QStringList& headings) {
    if (Plain(name)) return true;
    // Only the first dot splits, so "a.b.c" fails because "b.c" is not plain; a leading dot falls
    // through to the quoted check.
    if (const qsizetype dot = name.indexOf(u'.'); dot > 0)  // a column of a named table
        return Plain(name.left(dot)) && Plain(name.mid(dot + 1));
    if (name.size() < 3 || !name.startsWith(u'"') || !name.endsWith(u'"')) return false;
    const QString inner = name.mid(1, name.size() - 2);
    return !inner.contains(u'"') && headings.contains(inner);
}

const QString& Identifier(const QString& name, const QStringList& headings) {
    if (!IsIdentifier(name, headings))
        throw DbError(QStringLiteral("名称“%1”不能用于数据库语句。").arg(name));
    return name;
}

}  // namespace db
