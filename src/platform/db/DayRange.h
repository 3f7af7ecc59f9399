#pragma once
#include <QDate>
#include <QString>

#include "platform/db/Statement.h"

namespace db {

// The whole days from `first` to `last`: "column >= ? AND column < ?", bound
// to the first day and the day after the last, so that a value with a time
// of day on the last day is inside (a TIMESTAMP, or SQLite's ISO text with
// its time) as well as a plain date. A last day before the first takes
// nothing.
//   "SELECT … FROM receipt WHERE " + db::DayRange("duedate", from, to)
Statement DayRange(const QString& column, const QDate& first, const QDate& last);

}  // namespace db
