#include "students/AdmissionImport.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"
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

// SQL's equality of two texts: no value equals nothing.
bool SqlEqual(const QString& a, const QString& b) { return !a.isNull() && !b.isNull() && a == b; }

// The text without its trailing blanks (RTRIM), no value as none.
QString RightTrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    return text.isNull() ? text : text.left(n);
}

// The level table in the order of its codes, each code's second character
// (SUBSTR(ecode, 2, 1)) with its name.
struct Level {
    QString code, name;
};

std::vector<Level> LevelsByCode(db::Connection& c) {
    std::vector<Level> levels;
    QSqlQuery q = c.Exec("SELECT ecode, educationname FROM education ORDER BY ecode" + db::CodePointOrder(c.backend()));
    while (q.next()) {
        const QVariant ecode = q.value(0);
        QString code;
        if (!ecode.isNull()) {
            const QList<uint> points = ecode.toString().toUcs4();
            code = points.size() >= 2 ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&points[1]), 1)
                                      : QStringLiteral("");
        }
        levels.push_back({code, q.value(1).toString()});
    }
    return levels;
}

// The name of the first level (by code) whose code's second character is
// `code`, or none.
const Level* LevelOfCode(const std::vector<Level>& levels, const QString& code) {
    for (const Level& l : levels)
        if (SqlEqual(l.code, code)) return &l;
    return nullptr;
}

// Whether a text holds one character (a pair of surrogates is one, a lone
// surrogate too).
bool OneCharacter(const QString& text) {
    return text.size() == 1 ||
           (text.size() == 2 && QChar::isHighSurrogate(text[0].unicode()) && QChar::isLowSurrogate(text[1].unicode()));
}

// The plan rows of a student's batch, major code, category and unit, looked
// up at once: the first such row (in the plan's order) of each, where none
// of the four is missing (SQL's equality matches no missing value).
class PlanMajors {
public:
    explicit PlanMajors(const std::vector<QStringList>& plan) {
        for (const QStringList& z : plan) {
            const Key key{z[4], z[0], z[5], z[3]};
            if (Complete(key) && !first_.contains(key)) first_.insert(key, &z);
        }
    }
    // The plan row of an admitted student (AdmittedStudentFields), or none.
    const QStringList* Of(const QStringList& student) const {
        const Key key{student[3], student[4], student[6], student[5]};
        return Complete(key) ? first_.value(key, nullptr) : nullptr;
    }

private:
    struct Key {
        QString batch, major, category, unit;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.batch, k.major, k.category, k.unit); }
    };
    static bool Complete(const Key& k) {
        return !k.batch.isNull() && !k.major.isNull() && !k.category.isNull() && !k.unit.isNull();
    }
    QHash<Key, const QStringList*> first_;
};

// A new ledger row's level and major as the statements that follow the
// rows leave them (each acting on a row alone), and how many of them
// changed it.
struct NewLedgerRow {
    QString level, majorNo, major;
    int changes = 0;
};

// Works out a new ledger row of an admitted student (AdmittedStudentFields):
// made with the batch code as its level and the plan code as its major,
// it takes the level of its batch (batches: the first of its code, with
// their levels), a level still held as its one-character code takes the
// level's name, and the plan's major where the row holds the plan code.
NewLedgerRow WorkOutNewRow(const QStringList& student, const std::vector<std::pair<QString, QString>>& batchLevels,
                           const std::vector<Level>& levels, const PlanMajors& plan) {
    NewLedgerRow row{student[3], QString(), student[4]};
    for (const auto& [pcdm, level] : batchLevels)
        if (SqlEqual(pcdm, student[3])) {
            if (row.level != level) {
                row.level = level;
                ++row.changes;
            }
            break;
        }
    const QString code = RightTrimmed(row.level);
    if (!code.isNull() && OneCharacter(code))
        if (const Level* l = LevelOfCode(levels, code); l && row.level != l->name) {
            row.level = l->name;
            ++row.changes;
        }
    if (const QStringList* z = plan.Of(student)) {
        if (row.majorNo != (*z)[1] || row.major != (*z)[2]) {
            row.majorNo = (*z)[1];
            row.major = (*z)[2];
            ++row.changes;
        }
    }
    return row;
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
    // the plan as staged, its majors turned into the college's where asked
    auto planRows = std::make_shared<std::vector<QStringList>>();
    auto plan = [&c, &files, mongolian, planRows](const std::function<void()>& tick) {
        std::vector<Major> majors;
        if (mongolian) {
            QSqlQuery q = c.Exec("SELECT professionno, professionname FROM profession ORDER BY professionno" +
                                 db::CodePointOrder(c.backend()));
            while (q.next()) majors.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
        }
        std::vector<QStringList>& rows = *planRows;
        rows.clear();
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
    auto ledgerRows = [&c, &files, &admitted, &counts, year, planRows](const std::function<void()>& tick) {
        // the staged students with a ledger row in any fee year; the others
        // get one, worked out here as the statements below would leave it
        QSet<QString> known;
        db::JoinedByHash(c, [&] {
            QSqlQuery q = c.Exec("SELECT DISTINCT idnum FROM costdata WHERE idnum IN (SELECT sfzh FROM lqxx)");
            while (q.next()) known.insert(q.value(0).toString());
            return 0;
        });

        // the batches, and the level of each: its name, or its code where
        // no level has that code (read by the statement over the staged
        // students' rows only)
        if (!known.isEmpty()) {
            CreateWorkTable(c, "lqpc", BatchFields());
            StageRows(c, "lqpc", BatchFields(), files.batches.rows);
            IndexWorkTable(c, "lqpc", "pcdm");
            CreateWorkTableAs(c, "lqcc",
                              "SELECT p.xid, p.pcdm, COALESCE((SELECT e.educationname FROM education e WHERE p.Gbccdm <> "
                              "'' AND SUBSTR(e.ecode, 2, 1) = p.Gbccdm ORDER BY e.ecode" +
                                  db::CodePointOrder(c.backend()) + " LIMIT 1), p.Gbccdm) AS level FROM lqpc p");
        }
        for (size_t i = 0; i < files.batches.rows.size(); ++i) tick();
        const std::vector<Level> levels = LevelsByCode(c);
        std::vector<std::pair<QString, QString>> batchLevels;
        for (const QStringList& p : files.batches.rows) {
            const Level* l = p[3].isEmpty() ? nullptr : LevelOfCode(levels, p[3]);
            batchLevels.emplace_back(p[0], l && !l->name.isNull() ? l->name : p[3]);
        }
        const PlanMajors plan(*planRows);
        std::vector<const QStringList*> made;
        std::vector<NewLedgerRow> worked;
        made.reserve(admitted.taken.size());
        worked.reserve(made.capacity());
        for (const QStringList& student : admitted.taken) {
            if (known.contains(student[0])) continue;
            made.push_back(&student);
            worked.push_back(WorkOutNewRow(student, batchLevels, levels, plan));
            counts.changed += worked.back().changes;
        }

        // the rows of the staged students, in every fee year
        const QString staged = QStringLiteral("costdata.idnum IN (SELECT sfzh FROM lqxx)");
        // the ledger rows' level, from the first source row
        auto levelFrom = [](const QString& value, const QString& from, const QString& match, const QString& order,
                            const QString& where) {
            return Refresh{.table = "costdata", .key = KeyOf("costdata"), .columns = {"Educationname"},
                           .values = {value}, .from = from, .match = match, .order = order, .where = where};
        };
        // the level of the student's batch
        const Refresh level =
            levelFrom("p.level", "lqxx x, lqcc p", "p.pcdm = x.pcdm AND x.sfzh = costdata.idnum", "p.xid", staged);
        // any ledger row, of whichever student and fee year, whose level is still
        // held as its one-character code gets the level's name (the condition
        // is that of the ledger's index of such rows, costdata_level_code)
        const Refresh levelCode = levelFrom("e.educationname", "education e",
                                            "SUBSTR(e.ecode, 2, 1) = RTRIM(costdata.Educationname)",
                                            "e.ecode" + db::CodePointOrder(c.backend()),
                                            "LENGTH(RTRIM(costdata.Educationname)) = 1");
        // the plan's major where the row still holds the plan code
        const Refresh major{.table = "costdata",
                            .key = KeyOf("costdata"),
                            .columns = {"professionno", "professionname"},
                            .values = {"z.zydm", "z.zymc"},
                            .from = "lqxx x, lqzy z",
                            .match = "x.pcdm = z.pcdm AND x.lqzy = z.zydh AND x.kldm = z.kldm AND x.tddw = z.tddw "
                                     "AND costdata.professionname = z.zydh AND x.sfzh = costdata.idnum",
                            .order = "z.xid",
                            .where = staged};
        // the rows there are, before the new ones go in; the level of the
        // batch and the plan's major act on the staged students' rows only,
        // which none of them has when all are new. Every row the three may
        // write is taken by key before the first, as the other writers of
        // the ledger take them: each statement meets its rows in the order
        // the server reads them
        db::JoinedByHash(c, [&] {
            db::LockInOrder(c, {{"costdata", {staged}}, {"costdata", {levelCode.where}}});
            return 0;
        });
        for (const auto& [statement, anyStudents] :
             {std::pair{&level, false}, std::pair{&levelCode, true}, std::pair{&major, false}}) {
            if (anyStudents || !known.isEmpty()) counts.changed += UpdateChanged(c, *statement);
            tick();
        }

        // one ledger row per ID number that has none in any fee year
        db::BulkLoad rows(c, "costdata",
                          {"idnum", "sclassname", "state", "stutestno", "stuname", "gender", "Educationname",
                           "professionno", "professionname", "schoolyear", "admissiondate", "tuition", "accommodation",
                           "bookfee", "loan", "refund1", "refund", "tloan", "aloan", "bloan", "loanbz"});
        rows.Stream();  // nothing else runs on the connection until the rows are in
        const QString category = QStringLiteral("普通全日制"), enrolled = QStringLiteral("在读");
        for (size_t i = 0; i < made.size(); ++i) {
            const QStringList& x = *made[i];
            const NewLedgerRow& w = worked[i];
            rows.Add({x[0], category, enrolled, x[1], x[2], x[7], w.level, w.majorNo, w.major, year, year, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0});
        }
        counts.made = rows.Finish();
        // none of the staged students had a ledger row, and each has his row
        // of the grade and fee year now: the list holds the rows left out
        // only, as they were staged
        if (known.isEmpty()) {
            std::vector<QStringList> listed;
            listed.reserve(admitted.leftOut.size());
            for (const common::LeftOutRow& r : admitted.leftOut) listed.push_back({r.row[0], r.row[1], r.row[2], r.reason});
            counts.listed = std::move(listed);
        }
        tick();
    };
    return {{.count = int(admitted.taken.size() + admitted.leftOut.size()), .run = students},
            {.count = files.plan.RowCount(), .run = plan},
            {.count = files.batches.RowCount() + 4, .run = ledgerRows}};
}

ImportCounts ImportAdmissions(db::Connection& c, const AdmissionFiles& files, const QString& year, bool mongolian,
                              const std::function<void()>& step) {
    const common::ScreenedRows admitted = ScreenAdmissions(files);
    ImportCounts counts;
    // the steps lock the ledger rows they write, which holds only inside a
    // transaction: their own one when the caller runs none
    db::Transaction tx(&c);
    common::RunSteps(AdmissionSteps(c, files, admitted, year, mongolian, counts), step);
    tx.Commit();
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

const QStringList& AdmissionResultFields() {
    static const QStringList fields = {"身份证号", "考生号", "学生姓名", "说明"};
    return fields;
}

}  // namespace students
