#pragma once
#include <QString>
#include <functional>

#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace queries {

// Which students a statistics run lists, by the balance E of their selected
// ledger rows (dues less collected, less the four loan parts, plus the four
// daily refunds and the loan refund, rounded to the fen).
enum class StatisticsScope {
    All,
    Owing,         // E > 0
    PaidUp,        // E = 0
    LoanStudents,  // a summed loan above 0, owing or not
    Overpaid,      // E < 0
};

struct StatisticsRun {
    // " where …" over costdata with its bound values, or empty
    db::Statement where;
    StatisticsScope scope = StatisticsScope::All;
    // The register data of a line come from the student's ledger row of this
    // grade and of this fee year when they are given; from the latest such
    // row otherwise.
    QString grade;
    QString lastYear;
};

// The per-student fee statistics: empties the session's TEMP table costtotal
// (made on first use, so that two workstations never see each other's
// lines) and fills it with one line per ID number and name of the selected
// ledger rows in the scope: exact sums of the due, collected, loan and refund
// columns, what is still owed per item and in total, the register data and
// the department and class names. `step` is called after each statement.
// Runs in the caller's transaction: a failure leaves the lines as they were.
void RunFeeStatistics(db::Connection& c, const StatisticsRun& run, const std::function<void()>& step = {});

// The number of times RunFeeStatistics calls its step.
int FeeStatisticsSteps();

}  // namespace queries
