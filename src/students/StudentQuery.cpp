/*
 * Helpers that upper-case trimmed ID numbers, pick a register table by level name, and turn a
 * WHERE clause into conditions that can be appended.
 */
#include "students/StudentQuery.h"

#include "platform/ui/PickList.h"

namespace students {
namespace {

const QString kWhere = QStringLiteral(" where ");
const QString kAnd = QStringLiteral(" and ");

}  // namespace

QString IdNumberText(const QString& text) { return ui::Trimmed(text).toUpper(); }

QString RegisterOf(const QString& levelName) {
    return levelName == QStringLiteral("中专") ? QStringLiteral("zstudent") : QStringLiteral("student");
}

db::Statement ConditionsOf(const db::Statement& where) {
    if (where.IsEmpty()) return {};
    // Assumes the text begins with " where ", cuts that prefix by its length, and keeps the bound
    // values as they are.
    return {kAnd + where.text.mid(kWhere.size()), where.binds};
}

}  // namespace students
