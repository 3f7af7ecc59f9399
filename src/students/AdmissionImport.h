#pragma once
#include <QString>
#include <QVariantList>
#include <functional>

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

// Stages the files in the session's work tables lqxx, lqzy and lqpc and
// makes one ledger row of fee year `year` for every admitted student whose
// ID number has no ledger row yet; the level and major of the staged
// students' rows of every fee year follow the batch and the plan, and any
// ledger row whose level is still a one-character code gets the level's
// name. With `mongolian` the plan's majors become the college's majors
// taught in Mongolian. Students whose ID number is missing or repeated in
// the file are left out (work table "skipped"). Runs in the
// caller's transaction; `made` counts the ledger rows made. `step` is
// called once per row of each file and once per statement.
ImportCounts ImportAdmissions(db::Connection& c, const AdmissionFiles& files, const QString& year, bool mongolian,
                              const std::function<void()>& step = {});

// The result list: staged students without a ledger row of grade and fee
// year `year`, then the students left out, with why ("说明").
QString AdmissionResultSql();
QVariantList AdmissionResultBinds(const QString& year);

}  // namespace students
