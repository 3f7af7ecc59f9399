#pragma once
#include <QString>

namespace db {
class Connection;
}

namespace reference {

// Writes the fee standards of a grade and education level into the ledger
// rows of a fee year that have a standard of their level, major and grade:
// tuition and accommodation always; textbooks and military training in the
// grade's first fee year, 0 in every later one. Runs inside the caller's
// transaction and returns the ledger rows changed.
int PushStandards(db::Connection& c, const QString& year, const QString& grade, const QString& level);

}  // namespace reference
