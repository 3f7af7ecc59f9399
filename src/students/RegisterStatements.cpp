#include "students/RegisterStatements.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "schema/StudentTables.h"
#include "students/Staging.h"
#include "students/StudentWorkbooks.h"

namespace students {
namespace {

// The smallest number of each name of a code table, by code point, names
// without a number left out.
QString NameCodesSql(db::Backend backend, const QString& table, const QString& name, const QString& code,
                     const QString& condition = QString()) {
    return QStringLiteral("SELECT %2 AS name, MIN(%3%5) AS code FROM %1 WHERE %3 <> ''%4 GROUP BY %2")
        .arg(table, name, code, condition, db::CodePointCollation(backend));
}

// Those as a work table indexed on the name: the look-ups of thousands of
// staged rows then cost one index search each.
void NameCodes(db::Connection& c, const QString& map, const QString& sql) { CreateWorkTableAs(c, map, sql, {}, "name"); }

}  // namespace

int RefreshFromStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                      const QString& where, const QString& also, const QVariantList& binds, const QString& from) {
    return UpdateChanged(c, {.table = table,
                             .key = KeyOf(table),
                             .columns = columns,
                             .values = values,
                             .from = from,
                             .match = QStringLiteral("l.身份证号 = %1.idnum").arg(table) + also,
                             .where = where,
                             .binds = binds,
                             .unique = true});  // one staged row per ID number
}

// An empty column of every register row of grade `year`, in the workbook
// or not, takes the value.
int FillEmpty(db::Connection& c, const QString& table, const QString& column, const QString& value,
              const QString& year, const QString& where) {
    return c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 AND admissiondate = ?%4")
                              .arg(table, column, schema::RegisterGap(column), where),
                          {value, year});
}

// The class and department numbers of each name, for FillCodes.
QString ClassCodesSql(db::Backend backend, const QString& classCondition) {
    return NameCodesSql(backend, "class", "classname", "classno", classCondition);
}

QString DepartmentCodesSql(db::Backend backend) {
    return NameCodesSql(backend, "department", "departname", "departno");
}

void ClassAndDepartmentCodes(db::Connection& c, const QString& classCondition) {
    NameCodes(c, "classcodes", ClassCodesSql(c.backend(), classCondition));
    NameCodes(c, "departcodes", DepartmentCodesSql(c.backend()));
}

// Empty class and department numbers of the register taken from the classes
// and departments of the same name.
int FillCodes(db::Connection& c, const QString& table, const QString& key, const QString& classes,
              const QString& departments) {
    auto fill = [&](const QString& column, const QString& codes, const QString& name) {
        return UpdateChanged(c, {.table = table,
                                 .key = key,
                                 .columns = {column},
                                 .values = {"k.code"},
                                 .from = codes + " k",
                                 .match = QStringLiteral("k.name = %1.%2").arg(table, name),
                                 .where = schema::RegisterGap(column, table + "."),
                                 .unique = true});  // one code per name
    };
    return fill("classno", classes, "classname") + fill("departno", departments, "departname");
}

// Every register row with a ledger row of grade and fee year `year` (at one
// of `levels`) takes its level (or `level`) and bank number; a ledger row
// without a bank number keeps the register's.
// The ID number leads the look-up (no index serves the grade's COALESCE).
int LevelAndBankFromLedger(db::Connection& c, const QString& table, const QString& key, const QString& levels,
                           const QString& year, const QString& level, bool stagedOnly) {
    QString ledger = levels.isEmpty() ? QString() : QStringLiteral(" AND d.Educationname IN (%1)").arg(levels);
    if (stagedOnly) ledger += QStringLiteral(" AND EXISTS (SELECT 1 FROM lsxx l WHERE l.身份证号 = d.idnum)");
    return UpdateChanged(
        c, {.table = table,
            .key = key,
            .columns = {"Educationname", "bankno"},
            .values = {level, QStringLiteral("COALESCE(NULLIF(d.bankno, ''), %1.bankno)").arg(table)},
            .from = "costdata d",
            .match = QStringLiteral("d.idnum = %1.idnum%2 AND d.schoolyear = ? AND COALESCE(d.admissiondate, '') = ?")
                         .arg(table, ledger),
            .binds = {year, year},
            .unique = true});  // one ledger row per ID number and fee year
}

std::vector<QStringList> WithMajorNumbers(db::Connection& c, std::vector<QStringList> rows) {
    FillMajorNumbers(c, rows);
    return rows;
}

void FillMajorNumbers(db::Connection& c, std::vector<QStringList>& rows) {
    QHash<QString, QString> numbers;
    QSqlQuery q = c.Exec("SELECT professionname, MIN(professionno" + db::CodePointCollation(c.backend()) +
                         ") FROM profession WHERE professionno <> '' GROUP BY professionname");
    while (q.next()) numbers.insert(q.value(0).toString(), q.value(1).toString());
    const int number = StagedStudentColumns().indexOf("专业代码"), name = StagedStudentColumns().indexOf("专业名称");
    for (QStringList& row : rows) {
        if (!row[number].isEmpty()) continue;
        const auto found = numbers.constFind(row[name]);
        if (found != numbers.constEnd()) row[number] = *found;
    }
}

// The rows taken whose level or major number no code-table row has: they
// are imported as they are, and noted.
QStringList UnknownCodes(db::Connection& c, StudentWorkbook kind, const common::ScreenedRows& rows) {
    auto known = [&c](const QString& sql) {
        QSet<QString> codes;
        QSqlQuery q = c.Exec(sql);
        while (q.next()) codes.insert(q.value(0).toString());
        return codes;
    };
    const QSet<QString> levels = known("SELECT educationname FROM education");
    const QSet<QString> majors = known("SELECT professionno FROM profession");
    const int level = StagedStudentColumns().indexOf("层次"), major = StagedStudentColumns().indexOf("专业代码");
    // the transfer import stores its own level, the secondary-school one no major
    const bool ownLevel = kind != StudentWorkbook::Transfer, ownMajor = kind != StudentWorkbook::Secondary;
    QStringList notes;
    for (size_t i = 0; i < rows.taken.size(); ++i) {
        const QStringList& r = rows.taken[i];
        if (ownLevel && !r[level].isEmpty() && !levels.contains(r[level]))
            notes << QStringLiteral("第%1行：层次“%2”不存在").arg(rows.lines[i]).arg(r[level]);
        if (ownMajor && !r[major].isEmpty() && !majors.contains(r[major]))
            notes << QStringLiteral("第%1行：专业代码“%2”不存在").arg(rows.lines[i]).arg(r[major]);
    }
    return notes;
}

}  // namespace students
