#pragma once
#include <QString>
#include <functional>

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace nontax {

// The layouts of the fee collection analysis: four grouped ones (one row per
// department, department and grade, department, level and grade, or level)
// and one row per fee item and fee standard.
enum class AnalysisMode { Overall, ByGrade, ByLevelAndGrade, ByLevel, ByStandard };

// Fills the session's result table chStatistics (a TEMP table, so that two
// workstations never touch each other's result) with the analysis of the
// ledger rows `slice` selects (" where …" with its bound values, or empty).
// Amounts are summed exactly, every per-student or per-row comparison is
// made on amounts rounded to the fen, and the payment and arrears rates are
// worked out here from the exact sums. `step` is called after each
// statement. Runs in the caller's transaction.
void RunCollectionAnalysis(db::Connection& c, AnalysisMode mode, const db::Statement& slice,
                           const std::function<void()>& step = {});

// The SELECT that shows the last result in the mode: its columns titled by
// their headings, in the order of the report.
QString AnalysisResultSql(db::Backend backend, AnalysisMode mode);
// How many leading columns of that result stay in view.
int AnalysisFrozenColumns(AnalysisMode mode);
// The progress bar's maximum for a run in the mode.
int AnalysisProgressMaximum(AnalysisMode mode);
// A heading of a rate column: it ends with "%".
bool IsRateHeading(const QString& heading);

}  // namespace nontax
