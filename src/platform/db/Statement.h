#pragma once
#include <QString>
#include <QVariantList>

namespace db {

// An SQL text with the values bound to its "?" marks, in order. The login's
// pick-list SELECTs are statements, and so are the saved conditions of the
// query windows: "where admissiondate = ? and stuname like ?" with its two
// values, later put after "select * from student " or "update student set
// gradmark = 1 ".
struct Statement {
    QString text;
    QVariantList binds = {};

    bool IsEmpty() const { return text.trimmed().isEmpty(); }

    // The two texts one after the other, and the values of both in that order.
    Statement& operator+=(const Statement& more) {
        text += more.text;
        binds += more.binds;
        return *this;
    }
    friend Statement operator+(Statement a, const Statement& b) { return a += b; }
    friend Statement operator+(const QString& text, const Statement& s) { return Statement{text, {}} + s; }
    friend bool operator==(const Statement&, const Statement&) = default;
};

}  // namespace db
