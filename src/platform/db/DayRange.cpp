/*
 * Builds a half-open date range, binding the day after the last.
 */
#include "platform/db/DayRange.h"

namespace db {

Statement DayRange(const QString& column, const QDate& first, const QDate& last) {
    return {column + " >= ? AND " + column + " < ?", {first, last.addDays(1)}};
}

}  // namespace db
