/*
 * Builds test moments around a span of days, with three times on each end day inside and the
 * neighbouring seconds outside, and names a moment by its month, day and time.
 */
#include "WholeDays.h"

namespace testsupport {

WholeDays MomentsAround(const QDate& first, const QDate& last) {
    WholeDays days;
    QList<QDate> ends{first};
    // When first equals last the day is listed once, so inside holds three moments rather than six
    // with duplicates.
    if (last != first) ends << last;
    for (const QDate& day : ends)
        for (const QTime& time : {QTime(0, 0), QTime(10, 15, 30), QTime(23, 59, 59)})
            days.inside << QDateTime(day, time);
    days.outside = {QDateTime(first.addDays(-1), QTime(23, 59, 59)), QDateTime(last.addDays(1), QTime(0, 0))};
    return days;
}

QString MomentName(const QDateTime& at) { return at.toString(QStringLiteral("MM-dd HH:mm:ss")); }

}  // namespace testsupport
