#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace students {

// Makes a fresh work table of the session (a TEMP table, so workstations
// never see each other's rows): an integer key xid in the order the rows
// are staged, and the text columns given.
void CreateWorkTable(db::Connection& c, const QString& table, const QStringList& columns);

// Appends rows (one text per column) to a work table by bulk load, inside the caller's
// transaction.
void StageRows(db::Connection& c, const QString& table, const QStringList& columns,
               const std::vector<QStringList>& rows);

// An ID-card number as stored: trimmed, upper case, at most 18 characters.
QString IdNumber(const QString& text);

}  // namespace students
