#pragma once
#include <QString>

#include "platform/db/Statement.h"

// The conditions of a query window, each with its bound value, joined by
// "and" in the order they are added; a condition whose value is empty is
// left out. Column names come from the window's code, never from a box.
//
//   QueryConditions c;
//   c.Equal("admissiondate", grade).Contains("stuname", name);
//   db::Statement where = c.Where();   // " where admissiondate = ? and stuname like ? escape '!'"
class QueryConditions {
public:
    // column = value
    QueryConditions& Equal(const QString& column, const QString& value);
    // column holds the text anywhere in it; "%" and "_" in the text are
    // characters, not wildcards
    QueryConditions& Contains(const QString& column, const QString& text);

    bool IsEmpty() const { return parts_.IsEmpty(); }
    // " where " and the conditions, or an empty statement without any.
    db::Statement Where() const;
    // " and " and the conditions, to follow a WHERE of the caller's own.
    db::Statement And() const;

private:
    db::Statement parts_;  // the conditions, each after " and "
};

// The LIKE pattern that finds the text anywhere, its "%", "_" and "!"
// escaped with "!" (the statement says "escape '!'").
QString ContainsPattern(const QString& text);
