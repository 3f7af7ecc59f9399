#pragma once
#include <QString>
#include <QVariantList>
#include <functional>

#include "common/ImportRows.h"
#include "common/ImportRunner.h"
#include "platform/dbf/DbfTable.h"
#include "students/Staging.h"

namespace db {
class Connection;
}

namespace students {

// The admission office's tables as read: admitted students (sfzh, ksh, xm,
// pcdm, lqzy, tddw, kldm, xbdm), the admission plan (zydh, zydm, zymc, tddw,
// pcdm, kldm) and the batches (pcdm, pcmc, Gbpcdm, Gbccdm).
struct AdmissionFiles {
    dbf::DbfTable students;
    dbf::DbfTable plan;
    dbf::DbfTable batches;
};

const QStringList& AdmittedStudentFields();
const QStringList& PlanFields();
const QStringList& BatchFields();

// Reads the three tables: the chosen file names the students' table (the
// table named by the file name up to its first "."), T_QBJHK and TD_PCDM
// come from the same folder.
AdmissionFiles ReadAdmissionFiles(const QString& chosenFile);

// The admitted students of the chosen table, their sex code turned into
// the sex, screened by their ID number (common::ScreenById).
common::ScreenedRows ScreenAdmissions(const AdmissionFiles& files);

// The import as steps of one transaction: the screened students, the plan
// and the batches staged in the session's work tables lqxx, lqzy and lqpc
// (the rows left out in "skipped"), then one ledger row of fee year `year`
// for every staged student whose ID number has no ledger row yet; the
// level and major of the staged students' rows of every fee year follow
// the batch and the plan, and any ledger row whose level is still a
// one-character code gets the level's name. The new rows are worked out in
// memory as those statements would leave them and go into the ledger by
// bulk load, after the statements have run on the rows there were. With `mongolian` the plan's
// majors become the college's majors taught in Mongolian. `counts` is
// filled as the steps run (`made`: the ledger rows made; `listed`: the
// result list, when no staged student had a ledger row); the steps tick
// once per row of each file and once per statement.
std::vector<common::ImportStep> AdmissionSteps(db::Connection& c, const AdmissionFiles& files,
                                               const common::ScreenedRows& admitted, const QString& year,
                                               bool mongolian, ImportCounts& counts);

// The whole import in the caller's transaction, `step` told of every tick.
ImportCounts ImportAdmissions(db::Connection& c, const AdmissionFiles& files, const QString& year, bool mongolian,
                              const std::function<void()>& step = {});

// The result list: staged students without a ledger row of grade and fee
// year `year`, then the students left out, with why ("说明").
QString AdmissionResultSql();
QVariantList AdmissionResultBinds(const QString& year);
// Its fields.
const QStringList& AdmissionResultFields();

}  // namespace students
