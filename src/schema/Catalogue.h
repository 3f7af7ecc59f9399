#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace schema {

// What a column holds, and so how it is typed, shown and checked.
enum class Kind {
    Key,       // integer key filled by the database, never shown
    Text,      // text of at most `width` characters
    CodeName,  // the code or the name of a pick-list item ("01 计算机系")
    Amount,    // NUMERIC(14,2), db::Money in the program
    Date,      // DATE, shown as yyyy-MM-dd
    Flag,      // INTEGER mark, 0 or 1
};

// One column of a table: the one place its SQL type and width, its caption,
// its grid title, its display format and its default grid width are stated.
struct Field {
    QString column;
    Kind kind;
    int width = 0;            // characters a text column holds; 0 for other kinds
    QString caption = {};     // the name of its box, also in messages
    QString title = {};       // grid title; the caption when empty
    QString constraint = {};  // what the DDL adds after the type ("NOT NULL UNIQUE")
    int gridWidth = 0;        // pixels; 0: worked out from the width and title

    // The SQL type: VARCHAR(width), NUMERIC(14,2), DATE, INTEGER, or "{ID}".
    QString SqlType() const;
    // "column TYPE constraint", as CREATE TABLE lists it.
    QString Definition() const;
    QString Title() const { return title.isEmpty() ? caption : title; }
    // The grid's default width of the column, in pixels.
    int GridWidth() const;
    // The display format: "0.00" for an amount, "yyyy-MM-dd" for a date, else "".
    QString Format() const;
};

// The catalogue of one table. CreateSql is what the schema step that makes
// the table runs, so a database made by any build holds the same columns: a
// column added later goes at the end of its table's list and gets a schema
// step of its own that adds it to existing databases (catalogue_test holds
// each table as first created).
struct Table {
    QString name;
    QList<Field> fields;

    // The field of a column, whatever its letter case; nullptr for none.
    const Field* Find(const QString& column) const;
    // As Find, but a column the catalogue does not hold throws db::DbError.
    const Field& At(const QString& column) const;
    // "CREATE TABLE name (…)" of every field in order.
    QString CreateSql() const;
    // Characters the column holds; 0 for a column without a limit or unknown.
    int Width(const QString& column) const;
    // The caption of the column's box; "" for a column it does not hold.
    QString Caption(const QString& column) const;
    // The refusal of a value longer than its column, counted in characters
    // as the database counts them ("X太长，不能超过N个字。"), or "" when it fits.
    QString TooLong(const QString& column, const QString& value) const;
};

// The catalogue of a table by its name, whatever the letter case; throws
// db::DbError for a table it does not hold. Registers student and zstudent
// share their columns.
const Table& Catalogue(const QString& table);
// Every table of the catalogue.
QList<const Table*> AllTables();

// The characters of a text as the database counts them: code points, a
// character outside the basic plane (an emoji) is one.
qsizetype Characters(const QString& text);
// The message of a value too long for its column.
QString TooLongMessage(const QString& caption, int width);

}  // namespace schema
