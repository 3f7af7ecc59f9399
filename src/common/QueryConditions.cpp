/*
 * Builds the filter of a query as one db::Statement. Each call appends " and " and a test on the
 * qualified column, and binds its value rather than writing it into the text. Equal, Unequal,
 * Contains, SameIgnoringCase and Between add nothing when their value is empty, so a caller can
 * chain every box without testing it first. Days and the private helpers always add a condition.
 * Where turns the chain into a WHERE clause, and And returns it unchanged.
 */
#include "common/QueryConditions.h"

#include "platform/db/DayRange.h"
#include "platform/db/Identifier.h"
#include "platform/db/TextMatch.h"

namespace {

// A value counts as empty when it is null or its text form is empty; a QVariant holding 0 is not
// empty, since its text is "0".
bool Empty(const QVariant& value) { return value.isNull() || value.toString().isEmpty(); }

// Puts '!' before each '!', '%' and '_', so "50%_a" becomes "50!%!_a". The '!' itself has to be
// escaped as well, or a typed '!' would escape the character after it.
QString Escaped(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == '!' || c == '%' || c == '_') escaped += '!';
        escaped += c;
    }
    return escaped;
}

}  // namespace

QueryConditions::QueryConditions(db::Backend backend, const QString& qualifier)
    : backend_(backend), qualifier_(qualifier) {}

QueryConditions& QueryConditions::Add(const QString& column, const QString& test, const QVariant& value) {
    // Every part starts with " and ", which Where relies on. The qualifier is joined to the column
    // before db::Identifier sees it.
    parts_ += db::Statement{" and " + db::Identifier(qualifier_ + column) + test, {value}};
    return *this;
}

QueryConditions& QueryConditions::Equal(const QString& column, const QVariant& value, bool evenWhenEmpty) {
    if (Empty(value) && !evenWhenEmpty) return *this;
    // With evenWhenEmpty, a null is bound as an empty string, so the test reads column = '' and
    // does not compare with NULL, which matches no row.
    return Add(column, QStringLiteral(" = ?"), value.isNull() ? QVariant(QString()) : value);
}

QueryConditions& QueryConditions::Unequal(const QString& column, const QVariant& value, bool orEmpty) {
    // An empty value adds nothing, whatever orEmpty says.
    if (Empty(value)) return *this;
    if (!orEmpty) return Add(column, QStringLiteral(" <> ?"), value);
    const QString c = db::Identifier(qualifier_ + column);
    // The column is named three times but only the first test has a placeholder, so there is one
    // bind. The parentheses keep the or inside the chain of ands.
    parts_ += db::Statement{" and (" + c + " <> ? or " + c + " = '' or " + c + " is null)", {value}};
    return *this;
}

QueryConditions& QueryConditions::Contains(const QString& column, const QString& text) {
    if (text.isEmpty()) return *this;
    return Like(column, ContainsPattern(text));
}

QueryConditions& QueryConditions::SameIgnoringCase(const QString& column, const QString& text) {
    if (text.isEmpty()) return *this;
    // The escaped text has no wildcards, so the LIKE matches the whole column, letter case aside.
    return Like(column, Escaped(text));
}

QueryConditions& QueryConditions::Like(const QString& column, const QString& pattern) {
    parts_ += db::Statement{" and " + db::LikeIgnoringCase(backend_, db::Identifier(qualifier_ + column)), {pattern}};
    return *this;
}

QueryConditions& QueryConditions::Between(const QString& column, const QVariant& from, const QVariant& to) {
    // Equal bounds collapse to one equality: from "2020" and to "2020" give column = ?.
    if (!Empty(from) && !Empty(to) && from == to) return Add(column, QStringLiteral(" = ?"), from);
    // the bounds compare by code point, as lists sort, whatever the server's
    // collation (which may pass over punctuation)
    const QString byCode = db::CodePointCollation(backend_);
    // Each bound stands alone, so a range with one empty side stays open on that side, and two
    // empty bounds add nothing.
    if (!Empty(from)) Add(column, byCode + QStringLiteral(" >= ?"), from);
    if (!Empty(to)) Add(column, byCode + QStringLiteral(" <= ?"), to);
    return *this;
}

QueryConditions& QueryConditions::Days(const QString& column, const QDate& from, const QDate& to) {
    // Days has no emptiness test; it always adds its condition.
    parts_ += " and " + db::DayRange(db::Identifier(qualifier_ + column), from, to);
    return *this;
}

db::Statement QueryConditions::Where() const {
    if (IsEmpty()) return {};
    // mid(5) drops the first part's " and " (five characters), so the clause starts at the first
    // column.
    return db::Statement{" where " + parts_.text.mid(5), parts_.binds};
}

db::Statement QueryConditions::And() const { return parts_; }

// "a_b" gives "%a!_b%".
QString ContainsPattern(const QString& text) { return '%' + Escaped(text) + '%'; }
