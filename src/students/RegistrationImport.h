#pragma once
#include <QString>
#include <vector>

#include "common/ImportRows.h"
#include "common/ImportRunner.h"
#include "students/Staging.h"

namespace db {
class Connection;
}

namespace students {

// The registration workbook's import as steps of one transaction, on rows
// screened in memory. The register rows the workbook's students have are
// read by their ID numbers, bound as one value; only the rows left out are
// staged ("skipped", for the result list's statement); the grade's ledger
// rows are read whole. A register row at level
// 大学专科 or 大学本科 that the workbook changes is refreshed. The register's
// rows of grade `year` are then filled as every registration import fills
// them, and last the new students' rows, made in memory as those
// statements would leave them (category, level and bank number from their
// ledger row of grade and fee year `year`, major, class and department
// numbers by name), go into the register by bulk load in the workbook's
// order. The register is held from the look-ups on, so that a student found
// new is still new when his row goes in. `counts` is filled as the steps
// run. The rows taken have their empty major numbers filled by major name
// first, as the import takes them.
std::vector<common::ImportStep> RegistrationSteps(db::Connection& c, common::ScreenedRows& rows,
                                                  const QString& year, ImportCounts& counts);

}  // namespace students
