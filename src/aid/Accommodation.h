#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "common/ImportRows.h"
#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace aid {

// One row of the accommodation declaration workbook.
struct Declaration {
    QString idnum;    // trimmed, upper case
    QString stuname;  // trimmed
    db::Money standard;
};

// The declarations of a workbook, and its rows left out for their ID number
// (none, a blank in it, neither 15 nor 18 characters), with why.
struct Declarations {
    std::vector<Declaration> rows;
    std::vector<common::LeftOutRow> leftOut;
};

// Reads the sheet "sheet1" of the workbook by its headings xm, sfzh and
// zsbz, every row below them one declaration. zsbz is a number cell or a
// decimal text of at most two decimals, empty for 0. A damaged workbook, a
// missing sheet or heading, an amount that is no amount, an ID number that
// lost digits as a number cell or a name too long for its column stops the
// reading with a message naming the row.
Declarations ReadDeclarations(const QString& path);

// Replaces every declaration by these, unposted, stamped with the fee year
// and the import date; `tick` is called once per row. In the caller's
// transaction.
void ImportDeclarations(db::Connection& c, const std::vector<Declaration>& rows, const QString& year,
                        const QDate& date, const std::function<void()>& tick = {});

// Posts the unposted declarations of the fee year: each ledger row of that
// year with a declaration of the same ID number and name takes its
// declared fee as its accommodation due (of two declarations the later
// one), and exactly those declarations are marked posted. Returns the
// ledger rows written; 0 when nothing matched (nothing changed). In the
// caller's transaction.
int PostDeclarations(db::Connection& c, const QString& year);

// The import date typed: a date written yyyy-MM-dd, blanks around it
// aside; an invalid date for anything else.
QDate ImportDate(const QString& text);

// The declarations to list: posted (1), unposted (0) or all (-1), of the
// fee year and import date when given (trimmed; a date typed otherwise than
// as stored finds none), in import order.
db::Statement DeclarationList(int posted, const QString& year, const QString& date);

// Deletes the unposted declarations of the fee year and import date;
// returns how many.
int DeleteUnposted(db::Connection& c, const QString& year, const QString& date);

}  // namespace aid
