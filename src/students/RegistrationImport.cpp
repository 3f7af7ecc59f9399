#include "students/RegistrationImport.h"

#include <QHash>
#include <QSet>
#include <memory>

#include "platform/db/BulkLoad.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Planner.h"
#include "students/RegisterStatements.h"
#include "students/StudentWorkbooks.h"

namespace students {
namespace {

int Staged(const char* column) { return int(StagedStudentColumns().indexOf(QString::fromUtf8(column))); }

const QString kEnrolled = QStringLiteral("在读");

// A register column the workbook refreshes, and the staged column it takes
// (-1: the student is "在读").
struct Refreshed {
    QString column;
    int from;
};

const std::vector<Refreshed>& RefreshedColumns() {
    static const std::vector<Refreshed> columns = [] {
        const std::vector<std::pair<const char*, const char*>> names = {
            {"sclassname", "学生类别"}, {"state", nullptr},         {"stutestno", "考生号"}, {"stuno", "学号"},
            {"classname", "行政班"},    {"professionno", "专业代码"}, {"professionname", "专业名称"},
            {"departname", "学院"},     {"admissiondate", "年级"},  {"stuname", "姓名"},     {"gender", "性别"}};
        std::vector<Refreshed> c;
        for (const auto& [column, staged] : names) c.push_back({QString::fromUtf8(column), staged ? Staged(staged) : -1});
        return c;
    }();
    return columns;
}

// The value a refreshed column takes from a staged row.
const QString& Value(const Refreshed& r, const QStringList& row) { return r.from < 0 ? kEnrolled : row[r.from]; }

// The levels whose register rows the workbook refreshes and whose ledger
// rows give a new row its level.
const QStringList kLevels = {QStringLiteral("大学专科"), QStringLiteral("大学本科")};
const QString kLevelList = QStringLiteral("'大学专科','大学本科'");

// A name -> code table of the session (classcodes, departcodes) in memory;
// a name the table has as NULL matches nothing.
QHash<QString, QString> Codes(db::Connection& c, const QString& table) {
    db::DataSet codes(nullptr, &c);
    codes.Open(QStringLiteral("SELECT name, code FROM %1").arg(table));
    QHash<QString, QString> byName;
    for (int r = 0; r < codes.RecordCount(); ++r)
        if (!codes.Value(r, 0).isNull()) byName.insert(codes.Value(r, 0).toString(), codes.Value(r, 1).toString());
    return byName;
}

// The code of a staged name, NULL when none: a NULL name matches no name.
QVariant CodeOf(const QHash<QString, QString>& codes, const QString& name) {
    if (name.isNull()) return QVariant(QString());
    const auto found = codes.constFind(name);
    return found == codes.constEnd() ? QVariant(QString()) : QVariant(*found);
}

// What the import works out before it writes.
struct Registration {
    std::vector<QStringList> taken;    // the rows taken, their major numbers filled
    std::vector<QStringList> changed;  // of students whose register row they change
    QList<QVariantList> made;          // the new students' register rows
};

const QStringList& MadeColumns() {
    static const QStringList columns = [] {
        QStringList c = {"Educationname", "idnum", "bankno", "classno", "departno"};
        for (const Refreshed& r : RefreshedColumns()) c << r.column;
        return c;
    }();
    return columns;
}

// Stages the ID numbers of the rows taken (lsxx) and the rows left out
// (skipped), with the planner's statistics.
void StageIds(db::Connection& c, const common::ScreenedRows& rows) {
    const int id = Staged("身份证号");
    std::vector<QStringList> ids;
    ids.reserve(rows.taken.size());
    for (const QStringList& row : rows.taken) ids.push_back({row[id]});
    CreateWorkTable(c, "lsxx", {"身份证号"});
    StageRows(c, "lsxx", {"身份证号"}, ids);
    c.Exec("ANALYZE lsxx");
    std::vector<QStringList> skipped;
    skipped.reserve(rows.leftOut.size());
    for (const common::LeftOutRow& r : rows.leftOut)
        skipped.push_back({r.row[id], r.row[Staged("考生号")], r.row[Staged("学号")], r.row[Staged("姓名")],
                           r.row[Staged("专业代码")], r.row[Staged("年级")], r.reason});
    CreateWorkTable(c, "skipped", SkippedColumns());
    StageRows(c, "skipped", SkippedColumns(), skipped);
}

// The rows read and worked out: the registered students' rows that change,
// and the new students' rows.
void WorkOut(db::Connection& c, Registration& reg, const QString& year, const std::function<void()>& tick) {
    const int id = Staged("身份证号");
    QHash<QString, int> byId;
    byId.reserve(qsizetype(reg.taken.size()));
    for (size_t i = 0; i < reg.taken.size(); ++i) byId.insert(reg.taken[i][id], int(i));

    // each staged student's register rows, and his ledger row of grade and
    // fee year `year`: the ID number, the register row's key, level and
    // refreshed columns, the ledger row's level and bank number
    QStringList columns = {"l.身份证号", "t.xid", "t.Educationname"};
    for (const Refreshed& r : RefreshedColumns()) columns << "t." + r.column;
    const int ledgerLevel = int(columns.size());
    columns << "d.Educationname" << "d.bankno";
    db::DataSet found(nullptr, &c);
    db::JoinedByHash(c, [&] {
        found.Open(QStringLiteral("SELECT %1 FROM lsxx l LEFT JOIN student t ON t.idnum = l.身份证号 "
                                  "LEFT JOIN costdata d ON d.idnum = l.身份证号 AND d.Educationname IN (%2) "
                                  "AND d.schoolyear = ? AND COALESCE(d.admissiondate, '') = ?")
                       .arg(columns.join(", "), kLevelList),
                   {year, year});
        return 0;
    });
    std::vector<char> known(reg.taken.size(), 0), changes(reg.taken.size(), 0);
    std::vector<int> ledger(reg.taken.size(), -1);
    for (int r = 0; r < found.RecordCount(); ++r) {
        const int i = byId.value(found.Value(r, 0).toString(), -1);
        if (i < 0) continue;
        if (!found.Value(r, ledgerLevel).isNull()) ledger[size_t(i)] = r;
        if (found.Value(r, 1).isNull()) continue;  // no register row
        known[size_t(i)] = 1;
        if (!kLevels.contains(found.Value(r, 2).toString())) continue;
        // null and "" count as equal, as the refresh compares them
        for (size_t k = 0; k < RefreshedColumns().size() && !changes[size_t(i)]; ++k)
            if (found.Value(r, int(k) + 3).toString() != Value(RefreshedColumns()[k], reg.taken[size_t(i)]))
                changes[size_t(i)] = 1;
    }

    ClassAndDepartmentCodes(c, QString());
    const QHash<QString, QString> classes = Codes(c, "classcodes"), departments = Codes(c, "departcodes");

    const int level = Staged("层次"), grade = Staged("年级"), category = Staged("学生类别"),
              className = Staged("行政班"), department = Staged("学院");
    const QString transfer = QStringLiteral("三二分段"), college = QStringLiteral("大学专科");
    for (size_t i = 0; i < reg.taken.size(); ++i) {
        const QStringList& row = reg.taken[i];
        if (known[i]) {
            if (changes[i]) reg.changed.push_back(row);
        } else {
            // the level and bank number of the ledger row, else a 三二分段
            // student of the grade without a level is 大学专科
            QVariant educationname = row[level], bankno = QString();
            if (ledger[i] >= 0) {
                educationname = found.Value(ledger[i], ledgerLevel).toString();
                const QString bank = found.Value(ledger[i], ledgerLevel + 1).toString();
                if (!bank.isEmpty()) bankno = bank;
            } else if (row[level].isEmpty() && row[grade] == year && row[category] == transfer) {
                educationname = college;
            }
            QVariantList made = {educationname, row[id], bankno, CodeOf(classes, row[className]),
                                 CodeOf(departments, row[department])};
            made.reserve(MadeColumns().size());
            for (const Refreshed& r : RefreshedColumns()) made << Value(r, row);
            reg.made.push_back(std::move(made));
        }
        tick();
    }
}

}  // namespace

std::vector<common::ImportStep> RegistrationSteps(db::Connection& c, const common::ScreenedRows& rows,
                                                  const QString& year, ImportCounts& counts) {
    counts = ImportCounts{};
    counts.skipped = int(rows.leftOut.size());
    auto reg = std::make_shared<Registration>();
    auto lookUp = [&c, &rows, year, &counts, reg](const std::function<void()>& tick) {
        // no other workstation registers a student until the new ones are in
        db::LockTable(c, "student");
        counts.notes = UnknownCodes(c, StudentWorkbook::Registration, rows);
        reg->taken = WithMajorNumbers(c, rows.taken);
        StageIds(c, rows);
        for (size_t i = 0; i < rows.leftOut.size(); ++i) tick();
        WorkOut(c, *reg, year, tick);
    };
    auto update = [&c, year, &counts, reg](const std::function<void()>&) {
        int& changed = counts.changed;
        if (!reg->changed.empty()) {
            const QStringList& staged = StagedStudentColumns();
            CreateWorkTable(c, "refreshed", staged);
            StageRows(c, "refreshed", staged, reg->changed);
            IndexWorkTable(c, "refreshed", "身份证号");
            QStringList columns, values;
            for (const Refreshed& r : RefreshedColumns()) {
                columns << r.column;
                values << (r.from < 0 ? "'" + kEnrolled + "'" : "l." + staged[r.from]);
            }
            changed += RefreshFromStaged(c, "student", columns, values,
                                         "student.Educationname = '大学专科' OR student.Educationname = '大学本科'",
                                         QString(), {}, "refreshed l");
        }
        changed += FillEmpty(c, "student", "sclassname", "普通全日制", year);
        changed += FillEmpty(c, "student", "Educationname", "大学专科", year, " AND sclassname = '三二分段'");
        changed += db::JoinedByHash(c, [&] { return LevelAndBankFromLedger(c, "student", "xid", kLevelList, year); });
        changed += FillCodes(c, "student", "xid");
    };
    // The new rows come last, made as the statements above would leave them,
    // each written once: those statements, each acting on a row alone, had
    // only the register's other rows to fill.
    auto load = [&c, &counts, reg](const std::function<void()>& tick) {
        if (reg->made.isEmpty()) return;
        db::BulkLoad rows(c, "student", MadeColumns());
        for (const QVariantList& row : reg->made) {
            rows.Add(row);
            tick();
        }
        counts.made = rows.Finish();
    };
    return {{.text = QStringLiteral("开始导入数据到原始表。"),
             .count = int(rows.taken.size() + rows.leftOut.size()),
             .tickText = QStringLiteral("导入第%1条记录"),
             .run = lookUp},
            {.text = QStringLiteral("正在添加和更新信息..."), .run = update},
            {.run = load}};
}

}  // namespace students
