#include "students/AdmissionImport.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "common/ImportRunner.h"
#include "students/Staging.h"

namespace students {
namespace {

QString Sex(const QString& code) {
    const QString c = code.trimmed();
    if (c == "1") return QStringLiteral("男");
    if (c == "2") return QStringLiteral("女");
    return c;
}

// The college's major taught in Mongolian for a plan's major name: the first
// major (by number) whose name begins with it and holds "蒙" further on.
struct Major {
    QString no, name;
};

const Major* MongolianMajor(const std::vector<Major>& majors, const QString& planName) {
    for (const Major& m : majors)
        if (m.name.startsWith(planName) && m.name.indexOf(QStringLiteral("蒙"), planName.size()) >= 0) return &m;
    return nullptr;
}

}  // namespace

const QStringList& AdmittedStudentFields() {
    static const QStringList f = {"sfzh", "ksh", "xm", "pcdm", "lqzy", "tddw", "kldm", "xbdm"};
    return f;
}
const QStringList& PlanFields() {
    static const QStringList f = {"zydh", "zydm", "zymc", "tddw", "pcdm", "kldm"};
    return f;
}
const QStringList& BatchFields() {
    static const QStringList f = {"pcdm", "pcmc", "Gbpcdm", "Gbccdm"};
    return f;
}

AdmissionFiles ReadAdmissionFiles(const QString& chosenFile) {
    const QFileInfo chosen(chosenFile);
    const QString folder = chosen.absolutePath();
    const QString table = chosen.fileName().section('.', 0, 0);
    auto read = [&](const QString& name, const QStringList& fields) {
        QString path = dbf::TableFile(folder, name);
        if (path.isEmpty()) path = QFileInfo(folder + "/" + name + ".dbf").absoluteFilePath();
        return dbf::ReadTable(path, fields);
    };
    return {read(table, AdmittedStudentFields()), read("T_QBJHK", PlanFields()), read("TD_PCDM", BatchFields())};
}

common::ScreenedRows ScreenAdmissions(const AdmissionFiles& files) {
    common::FileRows rows;
    int line = 0;
    for (QStringList row : files.students.rows) {
        row[7] = Sex(row[7]);
        rows.Add(std::move(row), ++line);
    }
    return common::ScreenById(std::move(rows), 0);
}

std::vector<common::ImportStep> AdmissionSteps(db::Connection& c, const AdmissionFiles& files,
                                               const common::ScreenedRows& admitted, const QString& year,
                                               bool mongolian, ImportCounts& counts) {
    counts = ImportCounts{};
    counts.skipped = int(admitted.leftOut.size());
    // the students, then the plan, then the batches and the four statements
    auto students = [&c, &admitted](const std::function<void()>& tick) {
        StageScreened(
            c, "lqxx", AdmittedStudentFields(), admitted, 0,
            [](const QStringList& r) { return QStringList{r[0], r[1], QString(), r[2], QString(), QString()}; }, tick);
    };
    auto plan = [&c, &files, mongolian](const std::function<void()>& tick) {
        std::vector<Major> majors;
        if (mongolian) {
            QSqlQuery q = c.Exec("SELECT professionno, professionname FROM profession ORDER BY professionno");
            while (q.next()) majors.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
        }
        std::vector<QStringList> rows;
        for (QStringList row : files.plan.rows) {
            if (mongolian) {
                if (const Major* m = MongolianMajor(majors, row[2])) {
                    row[1] = m->no;
                    row[2] = m->name;
                }
            }
            rows.push_back(std::move(row));
        }
        CreateWorkTable(c, "lqzy", PlanFields());
        StageRows(c, "lqzy", PlanFields(), rows);
        IndexWorkTable(c, "lqzy", "zydh");
        for (size_t i = 0; i < rows.size(); ++i) tick();
    };
    auto ledgerRows = [&c, &files, &counts, year](const std::function<void()>& tick) {
        CreateWorkTable(c, "lqpc", BatchFields());
        StageRows(c, "lqpc", BatchFields(), files.batches.rows);
        IndexWorkTable(c, "lqpc", "pcdm");
        for (size_t i = 0; i < files.batches.rows.size(); ++i) tick();

        // the level of each batch: its name, or its code where no level has that code
        CreateWorkTableAs(c, "lqcc",
                          "SELECT p.xid, p.pcdm, COALESCE((SELECT e.educationname FROM education e WHERE p.Gbccdm <> '' "
                          "AND SUBSTR(e.ecode, 2, 1) = p.Gbccdm ORDER BY e.ecode LIMIT 1), p.Gbccdm) AS level FROM lqpc p");

        // one ledger row per ID number that has none in any fee year
        NewRows ledger(c, "costdata", "newcost", {"professionno"});
        counts.made = ledger.Make({"idnum", "sclassname", "state", "stutestno", "stuname", "gender", "Educationname",
                                   "professionname", "schoolyear", "admissiondate", "tuition", "accommodation", "bookfee",
                                   "loan", "refund1", "refund", "tloan", "aloan", "bloan", "loanbz"},
                                  {"sfzh", "'普通全日制'", "'在读'", "ksh", "xm", "xbdm", "pcdm", "lqzy", "?", "?", "0", "0",
                                   "0", "0", "0", "0", "0", "0", "0", "0"},
                                  "FROM lqxx WHERE NOT EXISTS (SELECT 1 FROM costdata c WHERE c.idnum = lqxx.sfzh)", "xid",
                                  {year, year});
        tick();

        // the rows of the staged students, in every fee year
        auto staged = [](const QString& table) { return QStringLiteral("%1.idnum IN (SELECT sfzh FROM lqxx)").arg(table); };
        // the level of the student's batch
        auto level = [&](const QString& table) -> Refresh {
            return {.table = table,
                    .key = ledger.Key(table),
                    .columns = {"Educationname"},
                    .values = {"p.level"},
                    .from = "lqxx x, lqcc p",
                    .match = QStringLiteral("p.pcdm = x.pcdm AND x.sfzh = %1.idnum").arg(table),
                    .order = "p.xid",
                    .where = staged(table)};
        };
        // any ledger row, of whichever student and fee year, whose level is still
        // held as its one-character code gets the level's name
        auto levelCode = [&](const QString& table) -> Refresh {
            return {.table = table,
                    .key = ledger.Key(table),
                    .columns = {"Educationname"},
                    .values = {"e.educationname"},
                    .from = "education e",
                    .match = QStringLiteral("SUBSTR(e.ecode, 2, 1) = RTRIM(%1.Educationname)").arg(table),
                    .order = "e.ecode",
                    .where = QStringLiteral("LENGTH(RTRIM(%1.Educationname)) = 1").arg(table)};
        };
        // the plan's major where the row still holds the plan code
        auto major = [&](const QString& table) -> Refresh {
            return {.table = table,
                    .key = ledger.Key(table),
                    .columns = {"professionno", "professionname"},
                    .values = {"z.zydm", "z.zymc"},
                    .from = "lqxx x, lqzy z",
                    .match = QStringLiteral("x.pcdm = z.pcdm AND x.lqzy = z.zydh AND x.kldm = z.kldm AND x.tddw = z.tddw "
                                            "AND %1.professionname = z.zydh AND x.sfzh = %1.idnum")
                                 .arg(table),
                    .order = "z.xid",
                    .where = staged(table)};
        };
        const std::function<Refresh(const QString&)> statements[] = {level, levelCode, major};
        for (const auto& statement : statements) {
            for (const QString& table : ledger.Tables()) counts.changed += UpdateChanged(c, statement(table));
            tick();
        }
        ledger.Finish();
    };
    return {{.count = int(admitted.taken.size() + admitted.leftOut.size()), .run = students},
            {.count = files.plan.RowCount(), .run = plan},
            {.count = files.batches.RowCount() + 4, .run = ledgerRows}};
}

ImportCounts ImportAdmissions(db::Connection& c, const AdmissionFiles& files, const QString& year, bool mongolian,
                              const std::function<void()>& step) {
    const common::ScreenedRows admitted = ScreenAdmissions(files);
    ImportCounts counts;
    common::RunSteps(AdmissionSteps(c, files, admitted, year, mongolian, counts), step);
    return counts;
}

// The ID number leads every look-up of a student's ledger rows: the grade
// is compared through COALESCE, which no index serves, so that neither
// back end walks the index of a whole fee year and grade per student.
QString AdmissionResultSql() {
    return QStringLiteral(
        "SELECT \"身份证号\", \"考生号\", \"学生姓名\", \"说明\" FROM ("
        "SELECT sfzh AS \"身份证号\", ksh AS \"考生号\", xm AS \"学生姓名\", '' AS \"说明\", 0 AS grp, xid AS k "
        "FROM lqxx WHERE NOT EXISTS (SELECT 1 FROM costdata c WHERE c.idnum = lqxx.sfzh AND c.schoolyear = ? "
        "AND COALESCE(c.admissiondate, '') = ?) "
        "UNION ALL SELECT sfzh, ksh, xm, reason, 1, xid FROM skipped) r ORDER BY grp, k");
}

QVariantList AdmissionResultBinds(const QString& year) { return {year, year}; }

}  // namespace students
