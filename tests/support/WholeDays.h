#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

namespace testsupport {

// Moments around the days from `first` to `last`, for a query that takes
// the days whole: 00:00:00, 10:15:30 and 23:59:59 on the first and on the
// last day are inside; the last second before the first day and midnight
// after the last are outside.
struct WholeDays {
    QList<QDateTime> inside, outside;
};
WholeDays MomentsAround(const QDate& first, const QDate& last);

// "MM-dd HH:mm:ss": a moment as a name for the row written at it.
QString MomentName(const QDateTime& at);

}  // namespace testsupport
