#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

// The conditions of a query window, each with its bound value, joined by
// "and" in the order they are added; a condition whose value is empty (an
// empty text or no value) is left out unless it says otherwise. Column names
// come from the window's code, never from a box; a qualifier ("b.") goes
// before each of them.
//
//   QueryConditions c(connection.backend());
//   c.Equal("admissiondate", grade).Contains("stuname", name);
//   db::Statement where = c.Where();
//   // SQLite: " where admissiondate = ? and fold_case(stuname) like fold_case(?) escape '!'"
class QueryConditions {
public:
    explicit QueryConditions(db::Backend backend, const QString& qualifier = QString());

    // column = value
    QueryConditions& Equal(const QString& column, const QVariant& value, bool evenWhenEmpty = false);
    // column <> value; orEmpty: or the column empty or NULL
    QueryConditions& Unequal(const QString& column, const QVariant& value, bool orEmpty = false);
    // column holds the text anywhere in it, letter case aside; "%" and "_"
    // in the text are characters, not wildcards
    QueryConditions& Contains(const QString& column, const QString& text);
    // column is the text, letter case aside
    QueryConditions& SameIgnoringCase(const QString& column, const QString& text);
    // from <= column <= to, texts (years) compared by code point; column =
    // from when both are the same; one side only when the other is empty
    QueryConditions& Between(const QString& column, const QVariant& from, const QVariant& to);
    // the whole days from `from` to `to`, a time of day on the last one
    // included (db::DayRange)
    QueryConditions& Days(const QString& column, const QDate& from, const QDate& to);

    bool IsEmpty() const { return parts_.IsEmpty(); }
    // " where " and the conditions, or an empty statement without any.
    db::Statement Where() const;
    // " and " and the conditions, to follow a WHERE of the caller's own.
    db::Statement And() const;

private:
    QueryConditions& Add(const QString& column, const QString& test, const QVariant& value);
    QueryConditions& Like(const QString& column, const QString& pattern);

    db::Backend backend_;
    QString qualifier_;
    db::Statement parts_;  // the conditions, each after " and "
};

// The LIKE pattern that finds the text anywhere, its "%", "_" and "!"
// escaped with "!" (the statement says "escape '!'").
QString ContainsPattern(const QString& text);
