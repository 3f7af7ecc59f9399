#include "students/StudentWorkbooks.h"


#include "common/WorkbookPreparation.h"
#include "platform/db/BoundTexts.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/LockOrder.h"
#include "platform/db/TextMatch.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
#include "common/ImportRunner.h"
#include "students/RegisterStatements.h"
#include "students/RegistrationImport.h"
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
    rows.lines.reserve(size_t(table.RowCount()));
    rows.refused.reserve(size_t(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList row;
        row.resize(staged.size());
        bool blank = true;
        QString refusal;
        for (size_t i = 0; i < targets.size(); ++i) {
            const Target& t = targets[i];
            const int from = source[i];
            QString text = table.TrimmedText(r, from);
            blank = blank && text.isEmpty();
            if (t.id || t.card) {
                if (refusal.isEmpty())
                    refusal = common::LostDigits(t.card ? QStringLiteral("银行卡号") : t.column, text, table.IsNumber(r, from));
                if (t.id) text = common::IdNumber(text);
            }
            if (t.level) text = MapLevel(text);
            row[t.to] = std::move(text);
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
                                                     common::ScreenedRows& rows, const QString& year,
                                                     ImportCounts& counts) {
    if (kind == StudentWorkbook::Registration) return RegistrationSteps(c, rows, year, counts);
    counts = ImportCounts{};
    counts.skipped = int(rows.leftOut.size());
    auto stage = [&c, kind, &rows](const std::function<void()>& tick) {
        const QStringList& staged = StagedStudentColumns();
        const int grade = staged.indexOf("当前所在级");
        const bool card = kind == StudentWorkbook::Secondary;  // 考生号 holds the bank card number
        common::ScreenedRows numbered;
        const common::ScreenedRows* source = &rows;
        if (kind == StudentWorkbook::Transfer) {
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
        case StudentWorkbook::Registration: break;  // RegistrationSteps
        case StudentWorkbook::Transfer: {
            // The register's rows are written by several statements, each
            // taking them in the order the server reads them (the listed
            // students, the new ones, every row with a class or department
            // name and no number): no other workstation writes the register
            // until the import ends, as the registration import holds it.
            // Then the listed students' ledger rows of the year by key.
            db::LockTable(c, "student");
            db::LockInOrder(c, {{"costdata",
                                 {"schoolyear = ? AND idnum IN (SELECT l.身份证号 FROM lsxx l)", {year}}}});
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
            // the register alone, written by several statements as above
            db::LockTable(c, "zstudent");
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
    common::ScreenedRows screened = ScreenStudents(rows, kind, year);
    ImportCounts counts;
    db::Transaction tx(&c);
    common::RunSteps(StudentWorkbookSteps(c, kind, screened, year, counts), step);
    tx.Commit();
    return counts;
}

QString StudentResultSql(StudentWorkbook kind, db::Backend backend) {
    switch (kind) {
    case StudentWorkbook::Registration:
        // the grade as an expression the planner keeps no statistics of: right
        // after an import those of the register know none of its rows, and
        // the ID numbers would be looked up row by row
        return ResultSql("student",
                         " WHERE COALESCE(admissiondate, '') = ? AND idnum IN (" + db::BoundTexts(backend) + ")",
                         backend);
    case StudentWorkbook::Transfer: return ResultSql("student", QString(), backend);
    case StudentWorkbook::Secondary: break;
    }
    return ResultSql("zstudent", QString(), backend);
}

const QStringList& StudentResultFields() {
    static const QStringList fields = {"身份证号", "考生号", "学号", "学生姓名", "专业编号", "级次", "说明"};
    return fields;
}

QVariantList StudentResultBinds(StudentWorkbook kind, const QString& year, const common::ScreenedRows& rows) {
    if (kind == StudentWorkbook::Registration) return {year, TakenIds(rows)};
    return {};
}

QString TakenIds(const common::ScreenedRows& rows) {
    const int id = int(StagedStudentColumns().indexOf("身份证号"));
    std::vector<QString> ids;
    ids.reserve(rows.taken.size());
    for (const QStringList& row : rows.taken) ids.push_back(row[id]);
    return db::TextsValue(ids);
}

}  // namespace students
