#include "students/StudentWorkbooks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "common/WorkbookPreparation.h"
#include "platform/db/Connection.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
#include "common/ImportRunner.h"
#include "students/Staging.h"

namespace students {
namespace {

// Sheet heading -> staged column, per kind.
struct Heading {
    const char* heading;
    const char* column;
};

const QList<Heading>& Headings(StudentWorkbook kind) {
    static const QList<Heading> registration = {
        {"学号", "学号"},         {"姓名", "姓名"},     {"性别", "性别"},         {"考生号", "考生号"},
        {"行政班", "行政班"},     {"年级", "年级"},     {"身份证号", "身份证号"}, {"学生类别", "学生类别"},
        {"层次", "层次"},         {"学院", "学院"},     {"专业代码", "专业代码"}, {"专业名称", "专业名称"},
        {"入学日期", "入学日期"}};
    static const QList<Heading> transfer = {
        {"xh", "学号"},   {"xm", "姓名"},       {"sfzh", "身份证号"}, {"xb", "性别"},
        {"xzb", "行政班"}, {"dqszj", "当前所在级"}, {"xslb", "学生类别"}, {"cc", "层次"},
        {"xy", "学院"},   {"zydm", "专业代码"},  {"zymc", "专业名称"}};
    static const QList<Heading> secondary = {
        {"xh", "学号"},       {"xm", "姓名"},       {"yhkh", "考生号"}, {"bjmc", "行政班"}, {"jc", "当前所在级"},
        {"sfzh", "身份证号"}, {"xslb", "学生类别"}, {"xlcc", "层次"},   {"bxmc", "学院"}};
    switch (kind) {
    case StudentWorkbook::Registration: return registration;
    case StudentWorkbook::Transfer: return transfer;
    case StudentWorkbook::Secondary: break;
    }
    return secondary;
}

QString MapLevel(const QString& text) {
    if (text == QStringLiteral("本科") || text == QStringLiteral("大学本科")) return QStringLiteral("大学本科");
    if (text == QStringLiteral("专科") || text == QStringLiteral("大学专科")) return QStringLiteral("大学专科");
    return text;
}

// The rows of the staged students refreshed from their staged row; `where`
// names the table's columns `table`.column; `also` narrows the match (with
// its bound values).
int RefreshFromStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                      const QString& where = QString(), const QString& also = QString(),
                      const QVariantList& binds = {}) {
    return UpdateChanged(c, {.table = table,
                             .key = KeyOf(table),
                             .columns = columns,
                             .values = values,
                             .from = "lsxx l",
                             .match = QStringLiteral("l.身份证号 = %1.idnum").arg(table) + also,
                             .where = where,
                             .binds = binds,
                             .unique = true});  // one staged row per ID number
}

// One row per staged ID number not yet in the table, in staging order;
// the count made.
int MakeStaged(NewRows& rows, const QString& table, const QStringList& columns, const QStringList& values) {
    return rows.Make(columns, values,
                     QStringLiteral("FROM lsxx l WHERE NOT EXISTS (SELECT 1 FROM %1 t WHERE t.idnum = l.身份证号)").arg(table),
                     "l.xid");
}

// One row per staged ID number not yet in the table; the count made.
int InsertStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                 const QVariantList& binds = {}) {
    return c.ExecAffected(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM lsxx l WHERE NOT EXISTS (SELECT 1 FROM %1 t WHERE "
                       "t.idnum = l.身份证号) ORDER BY l.xid")
            .arg(table, columns.join(", "), values.join(", ")),
        binds);
}

// An empty column of every register row of grade `year`, in the workbook
// or not, takes the value.
int FillEmpty(db::Connection& c, const QString& table, const QString& column, const QString& value,
              const QString& year, const QString& where = QString()) {
    return c.ExecAffected(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE (%2 IS NULL OR %2 = '') AND admissiondate = ?%3").arg(table, column, where),
        {value, year});
}

// The smallest number of each name of a code table (names without a number
// left out), as a work table indexed on the name: the look-ups of thousands
// of staged rows then cost one index search each.
void NameCodes(db::Connection& c, const QString& map, const QString& table, const QString& name, const QString& code,
               const QString& condition = QString()) {
    CreateWorkTableAs(c, map,
                      QStringLiteral("SELECT %2 AS name, MIN(%3) AS code FROM %1 WHERE %3 <> ''%4 GROUP BY %2")
                          .arg(table, name, code, condition));
    IndexWorkTable(c, map, "name");
}

// The class and department numbers of each name, for FillCodes.
void ClassAndDepartmentCodes(db::Connection& c, const QString& classCondition) {
    NameCodes(c, "classcodes", "class", "classname", "classno", classCondition);
    NameCodes(c, "departcodes", "department", "departname", "departno");
}

// Empty class and department numbers of the register taken from the classes
// and departments of the same name.
int FillCodes(db::Connection& c, const QString& table, const QString& key) {
    auto fill = [&](const QString& column, const QString& codes, const QString& name) {
        return UpdateChanged(c, {.table = table,
                                 .key = key,
                                 .columns = {column},
                                 .values = {"k.code"},
                                 .from = codes + " k",
                                 .match = QStringLiteral("k.name = %1.%2").arg(table, name),
                                 .where = QStringLiteral("%1.%2 = '' OR %1.%2 IS NULL").arg(table, column),
                                 .unique = true});  // one code per name
    };
    return fill("classno", "classcodes", "classname") + fill("departno", "departcodes", "departname");
}

// Every register row with a ledger row of grade and fee year `year` (at one
// of `levels`) takes its level (or `level`) and bank number; a ledger row
// without a bank number keeps the register's.
// The ID number leads the look-up (no index serves the grade's COALESCE).
int LevelAndBankFromLedger(db::Connection& c, const QString& table, const QString& key, const QString& levels,
                           const QString& year, const QString& level = QStringLiteral("d.Educationname"),
                           bool stagedOnly = false) {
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

// The staged registration students without a register row, in the work
// table newreg (staged key xid, and the level and bank number of their ledger
// row of grade and fee year `year`), with the planner's statistics; the
// count. The statement that makes their register rows then knows how many
// there are: the test for a register row alone leads the planner to expect
// none, and to look every other table up row by row.
int NewStaged(db::Connection& c, const QString& year) {
    // no key: the rows are found by a join with the staged rows
    c.Exec("DROP TABLE IF EXISTS newreg");
    c.Exec("CREATE TEMP TABLE newreg (xid INTEGER, ledgerlevel TEXT, ledgerbank TEXT)");
    const int fresh = db::JoinedByHash(c, [&] {
        return c.ExecAffected(
            "INSERT INTO newreg (xid, ledgerlevel, ledgerbank) SELECT l.xid, d.Educationname, d.bankno FROM lsxx l "
            "LEFT JOIN costdata d ON d.idnum = l.身份证号 AND d.Educationname IN ('大学专科','大学本科') "
            "AND d.schoolyear = ? AND COALESCE(d.admissiondate, '') = ? "
            "WHERE NOT EXISTS (SELECT 1 FROM student t WHERE t.idnum = l.身份证号)",
            {year, year});
    });
    c.Exec("ANALYZE newreg");
    return fresh;
}

// The register rows of the students in newreg, in staging order; the count
// made.
int MakeNewStaged(db::Connection& c, const QString& year) {
    db::RoomToSortInMemory(c);
    const QString category =
        QStringLiteral("CASE WHEN COALESCE(l.学生类别, '') = '' AND l.年级 = ? THEN '普通全日制' ELSE l.学生类别 END");
    return c.ExecAffected(
        QStringLiteral(
            "INSERT INTO student (Educationname, idnum, sclassname, state, stutestno, stuno, classname, "
            "professionno, professionname, departname, admissiondate, stuname, gender, bankno, classno, departno) "
            "SELECT COALESCE(n.ledgerlevel, CASE WHEN COALESCE(l.层次, '') = '' AND l.年级 = ? AND %1 = "
            "'三二分段' THEN '大学专科' ELSE l.层次 END), l.身份证号, %1, '在读', l.考生号, l.学号, l.行政班, "
            "l.专业代码, l.专业名称, l.学院, l.年级, l.姓名, l.性别, NULLIF(n.ledgerbank, ''), kc.code, kd.code "
            "FROM newreg n JOIN lsxx l ON l.xid = n.xid "
            "LEFT JOIN classcodes kc ON kc.name = l.行政班 LEFT JOIN departcodes kd ON kd.name = l.学院 "
            "ORDER BY n.xid")
            .arg(category),
        {year, year, year});
}

// The staged rows, where a row without a major number takes the number of
// the major of its major name.
std::vector<QStringList> WithMajorNumbers(db::Connection& c, std::vector<QStringList> rows) {
    QHash<QString, QString> numbers;
    QSqlQuery q = c.Exec(
        "SELECT professionname, MIN(professionno) FROM profession WHERE professionno <> '' GROUP BY professionname");
    while (q.next()) numbers.insert(q.value(0).toString(), q.value(1).toString());
    const int number = StagedStudentColumns().indexOf("专业代码"), name = StagedStudentColumns().indexOf("专业名称");
    for (QStringList& row : rows) {
        if (!row[number].isEmpty()) continue;
        const auto found = numbers.constFind(row[name]);
        if (found != numbers.constEnd()) row[number] = *found;
    }
    return rows;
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

// A result list of a register followed by the rows left out. The rows are
// sorted with their sort keys ahead of the columns shown, where the server
// reaches them at once (behind seven texts, each comparison walks the row);
// the outer ORDER BY is that of the sorted rows and costs nothing more.
QString ResultSql(const QString& table, const QString& where, db::Backend backend) {
    const QString byCode = db::CodePointOrder(backend);
    const QString order = QStringLiteral("ORDER BY grp, k1%1, k2%1, k3").arg(byCode);
    return QStringLiteral(
               "SELECT \"身份证号\", \"考生号\", \"学号\", \"学生姓名\", \"专业编号\", \"级次\", \"说明\" FROM ("
               "SELECT * FROM (SELECT 0 AS grp, COALESCE(professionno, '') AS k1, COALESCE(classno, '') AS k2, "
               "xid AS k3, idnum AS \"身份证号\", stutestno AS \"考生号\", stuno AS \"学号\", stuname AS \"学生姓名\", "
               "professionno AS \"专业编号\", admissiondate AS \"级次\", '' AS \"说明\" FROM %1%2 "
               "UNION ALL SELECT 1, '', '', xid, sfzh, ksh, xh, xm, zydm, nj, reason FROM skipped) u %3) r %3")
        .arg(table, where, order);
}

}  // namespace

const QStringList& StagedStudentColumns() {
    static const QStringList columns = {"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号",
                                        "学生类别", "层次", "学院", "专业代码", "专业名称", "入学日期", "当前所在级"};
    return columns;
}

int CleanStudentSheet(xls::Workbook& book) {
    if (book.SheetCount() == 0) return 0;
    xls::Sheet& sheet = book.sheet(0);
    int removed = 0;
    if (sheet.Text(0, 0) == QStringLiteral("学生基本信息表")) {
        sheet.DeleteRows(0, 2);
        removed = 2;
    }
    for (int col = 0; col < sheet.UsedColumnCount(); ++col)
        if (sheet.Text(0, col) == QStringLiteral("▲学号")) sheet.SetText(0, col, QStringLiteral("学号"));
    return removed;
}

common::FileRows ReadStudentSheet(const xls::Workbook& book, StudentWorkbook kind, int removedRows) {
    const xls::Table table = ReadImportSheet(book);
    const QList<Heading>& headings = Headings(kind);
    QStringList names;
    for (const Heading& h : headings) names << QString::fromUtf8(h.heading);
    const std::vector<int> source = table.RequireColumns(names);
    const QStringList& staged = StagedStudentColumns();
    // what each heading's column is, worked out once for all the rows
    struct Target {
        QString column;
        int to;     // the staged column
        bool id;    // an ID number
        bool card;  // the bank card numbers of the secondary-school sheet
        bool level;
    };
    std::vector<Target> targets;
    for (const Heading& h : headings) {
        const QString column = QString::fromUtf8(h.column);
        targets.push_back({column, int(staged.indexOf(column)), column == QStringLiteral("身份证号"),
                           kind == StudentWorkbook::Secondary && column == QStringLiteral("考生号"),
                           kind == StudentWorkbook::Registration && column == QStringLiteral("层次")});
    }
    common::FileRows rows;
    rows.rows.reserve(size_t(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList row;
        row.resize(staged.size());
        bool blank = true;
        QString refusal;
        for (size_t i = 0; i < targets.size(); ++i) {
            const Target& t = targets[i];
            const int from = source[i];
            QString text = table.Text(r, from).trimmed();
            blank = blank && text.isEmpty();
            if (t.id || t.card) {
                if (refusal.isEmpty())
                    refusal = common::LostDigits(t.card ? QStringLiteral("银行卡号") : t.column, text, table.IsNumber(r, from));
                if (t.id) text = common::IdNumber(text);
            }
            if (t.level) text = MapLevel(text);
            row[t.to] = text;
        }
        // headings are the sheet's row 1
        if (!blank) rows.Add(std::move(row), r + 2 + removedRows, refusal);
    }
    return rows;
}

common::ScreenedRows ScreenStudents(common::FileRows rows, StudentWorkbook kind, const QString& year) {
    const QStringList& staged = StagedStudentColumns();
    // a blank category of a student of grade `year` is what the import
    // fills in afterwards: staged so, a re-import writes nothing twice
    if (kind != StudentWorkbook::Transfer) {
        const int grade = staged.indexOf(kind == StudentWorkbook::Registration ? "年级" : "当前所在级");
        const int category = staged.indexOf("学生类别");
        for (QStringList& row : rows.rows)
            if (row[category].isEmpty() && row[grade] == year) row[category] = QStringLiteral("普通全日制");
    }
    return common::ScreenById(std::move(rows), staged.indexOf("身份证号"));
}

std::vector<common::ImportStep> StudentWorkbookSteps(db::Connection& c, StudentWorkbook kind,
                                                     const common::ScreenedRows& rows, const QString& year,
                                                     ImportCounts& counts) {
    counts = ImportCounts{};
    counts.skipped = int(rows.leftOut.size());
    auto stage = [&c, kind, &rows](const std::function<void()>& tick) {
        const QStringList& staged = StagedStudentColumns();
        const int grade = staged.indexOf(kind == StudentWorkbook::Registration ? "年级" : "当前所在级");
        const bool card = kind == StudentWorkbook::Secondary;  // 考生号 holds the bank card number
        common::ScreenedRows numbered;
        const common::ScreenedRows* source = &rows;
        if (kind != StudentWorkbook::Secondary) {
            numbered = rows;
            numbered.taken = WithMajorNumbers(c, rows.taken);
            source = &numbered;
        }
        StageScreened(
            c, "lsxx", staged, *source, staged.indexOf("身份证号"),
            [&](const QStringList& r) {
                return QStringList{r[6], card ? QString() : r[3], r[0], r[1], r[10], r[grade]};
            },
            tick);
    };
    auto carry = [&c, kind, year, &counts, &rows](const std::function<void()>& tick) {
        counts.notes = UnknownCodes(c, kind, rows);
        int& changed = counts.changed;
        // the columns the statements after the new rows set
        const QStringList filled = {"Educationname", "sclassname", "bankno", "classno", "departno"};
        switch (kind) {
        case StudentWorkbook::Registration: {
            // The staged students without a register row, first: the
            // statements below change no ID number and make no register row.
            const int fresh = NewStaged(c, year);
            // only when some staged student has a register row to refresh
            if (fresh < int(rows.taken.size()))
                changed += RefreshFromStaged(c, "student",
                                             {"sclassname", "state", "stutestno", "stuno", "classname", "professionno",
                                              "professionname", "departname", "admissiondate", "stuname", "gender"},
                                             {"l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.专业代码",
                                              "l.专业名称", "l.学院", "l.年级", "l.姓名", "l.性别"},
                                             "student.Educationname = '大学专科' OR student.Educationname = '大学本科'");
            tick();
            ClassAndDepartmentCodes(c, QString());
            changed += FillEmpty(c, "student", "sclassname", "普通全日制", year);
            changed += FillEmpty(c, "student", "Educationname", "大学专科", year, " AND sclassname = '三二分段'");
            changed += db::JoinedByHash(
                c, [&] { return LevelAndBankFromLedger(c, "student", "xid", "'大学专科','大学本科'", year); });
            changed += FillCodes(c, "student", "xid");
            // The new rows come last, made as the statements above would
            // leave them (category, level and bank number, class and
            // department numbers), each written once: those statements, each
            // acting on a row alone, had only the register's other rows to
            // fill.
            if (fresh > 0) counts.made = MakeNewStaged(c, year);
            tick();
            break;
        }
        case StudentWorkbook::Transfer: {
            changed += RefreshFromStaged(c, "student",
                                         {"sclassname", "Educationname", "state", "stuno", "classname", "professionno",
                                          "professionname", "departname", "admissiondate", "stuname", "gender"},
                                         {"l.学生类别", "'大学专科'", "'在读'", "l.学号", "l.行政班", "l.专业代码",
                                          "l.专业名称", "l.学院", "l.当前所在级", "l.姓名", "l.性别"});
            // the ledger rows of the fee year imported only: what earlier years
            // charged and collected per class and grade stays as it was
            changed += RefreshFromStaged(c, "costdata",
                                         {"stuno", "classname", "professionno", "professionname", "departname",
                                          "admissiondate", "stuname", "gender"},
                                         {"l.学号", "l.行政班", "l.专业代码", "l.专业名称", "l.学院", "l.当前所在级", "l.姓名",
                                          "l.性别"},
                                         QString(), " AND costdata.schoolyear = ?", {year});
            tick();
            const QStringList columns = {"idnum", "Educationname", "sclassname", "state", "stutestno", "stuno",
                                         "classname", "professionno", "professionname", "departname", "admissiondate",
                                         "stuname", "gender"};
            const QStringList values = {"l.身份证号", "'大学专科'", "l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班",
                                        "l.专业代码", "l.专业名称", "l.学院", "l.当前所在级", "l.姓名", "l.性别"};
            NewRows made(c, "student", "newstudent", filled);
            counts.made = MakeStaged(made, "student", columns, values);
            // the new students' ledger rows first: their level and card number go to the register
            changed += InsertStaged(c, "costdata", columns + QStringList{"schoolyear"}, values + QStringList{"?"}, {year});
            ClassAndDepartmentCodes(c, QString());
            for (const QString& table : made.Tables()) {
                // only the transfer students: a level of every student with a ledger row
                // of the grade would turn 本科 students into 专科 ones
                changed += LevelAndBankFromLedger(c, table, made.Key(table), QString(), year, "'大学专科'", true);
                changed += FillCodes(c, table, made.Key(table));
                tick();
            }
            made.Finish();
            break;
        }
        case StudentWorkbook::Secondary: {
            changed += RefreshFromStaged(c, "zstudent",
                                         {"sclassname", "state", "bankno", "stuno", "classname", "departname",
                                          "admissiondate", "stuname"},
                                         {"l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.学院", "l.当前所在级",
                                          "l.姓名"},
                                         "zstudent.Educationname = '中专'");
            tick();
            const QStringList columns = {"Educationname", "idnum", "sclassname", "state", "bankno", "stuno", "classname",
                                         "departname", "admissiondate", "stuname"};
            NewRows made(c, "zstudent", "newstudent", filled);
            counts.made = MakeStaged(made, "zstudent", columns,
                       {"l.层次", "l.身份证号", "l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.学院",
                        "l.当前所在级", "l.姓名"});
            ClassAndDepartmentCodes(c, " AND Educationname = '中专'");
            for (const QString& table : made.Tables()) {
                changed += FillEmpty(c, table, "sclassname", "普通全日制", year);
                changed += FillEmpty(c, table, "Educationname", "中专", year);
                changed += LevelAndBankFromLedger(c, table, made.Key(table), "'中专'", year);
                changed += FillCodes(c, table, made.Key(table));
                tick();
            }
            made.Finish();
            break;
        }
        }
    };
    return {{.text = QStringLiteral("开始导入数据到原始表。"),
             .count = int(rows.taken.size() + rows.leftOut.size()),
             .tickText = QStringLiteral("导入第%1条记录"),
             .run = stage},
            {.text = QStringLiteral("正在添加和更新信息..."), .run = carry}};
}

ImportCounts ImportStudentWorkbook(db::Connection& c, StudentWorkbook kind, const common::FileRows& rows,
                                   const QString& year, const std::function<void()>& step) {
    const common::ScreenedRows screened = ScreenStudents(rows, kind, year);
    ImportCounts counts;
    common::RunSteps(StudentWorkbookSteps(c, kind, screened, year, counts), step);
    return counts;
}

QString StudentResultSql(StudentWorkbook kind, db::Backend backend) {
    switch (kind) {
    case StudentWorkbook::Registration:
        // the grade as an expression the planner keeps no statistics of: right
        // after an import those of the register know none of its rows, and
        // the staged ID numbers would be looked up row by row
        return ResultSql("student", " WHERE COALESCE(admissiondate, '') = ? AND idnum IN (SELECT 身份证号 FROM lsxx)",
                         backend);
    case StudentWorkbook::Transfer: return ResultSql("student", QString(), backend);
    case StudentWorkbook::Secondary: break;
    }
    return ResultSql("zstudent", QString(), backend);
}

QVariantList StudentResultBinds(StudentWorkbook kind, const QString& year) {
    if (kind == StudentWorkbook::Registration) return {year};
    return {};
}

}  // namespace students
