#include "students/StudentWorkbooks.h"

#include "common/WorkbookPreparation.h"
#include "platform/db/Connection.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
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

// The register row of a staged ID number is refreshed from the last row
// staged for it.
void UpdateFromStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                      const QString& extra = QString()) {
    const QString match = QStringLiteral("FROM lsxx l WHERE l.身份证号 = %1.idnum").arg(table);
    c.Exec(QStringLiteral("UPDATE %1 SET (%2) = (SELECT %3 %4 ORDER BY l.xid DESC LIMIT 1) WHERE EXISTS (SELECT 1 %4)%5")
               .arg(table, columns.join(", "), values.join(", "), match, extra));
}

// One row per staged ID number not yet in the table; the count made.
int InsertStaged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                 const QVariantList& binds = {}) {
    return c.ExecAffected(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM lsxx l WHERE l.xid IN (SELECT MAX(xid) FROM lsxx "
                       "WHERE 身份证号 <> '' GROUP BY 身份证号) AND NOT EXISTS (SELECT 1 FROM %1 t WHERE t.idnum = l.身份证号)")
            .arg(table, columns.join(", "), values.join(", ")),
        binds);
}

// Empty class and department numbers taken from the classes and
// departments of the same name.
void FillCodes(db::Connection& c, const QString& table, const QString& classCondition) {
    c.Exec(QStringLiteral("UPDATE %1 SET classno = (SELECT k.classno FROM class k WHERE k.classname = %1.classname%2 "
                          "ORDER BY k.classno LIMIT 1) WHERE (classno = '' OR classno IS NULL) AND EXISTS "
                          "(SELECT 1 FROM class k WHERE k.classname = %1.classname%2)")
               .arg(table, classCondition));
    c.Exec(QStringLiteral("UPDATE %1 SET departno = (SELECT d.departno FROM department d WHERE d.departname = "
                          "%1.departname ORDER BY d.departno LIMIT 1) WHERE (departno = '' OR departno IS NULL) AND "
                          "EXISTS (SELECT 1 FROM department d WHERE d.departname = %1.departname)")
               .arg(table));
}

// The level and bank number of the ledger row of grade and fee year `year`.
void LevelAndBankFromLedger(db::Connection& c, const QString& table, const QString& levels, const QString& year) {
    const QString match = QStringLiteral(
        "FROM costdata d WHERE d.idnum = %1.idnum AND d.Educationname IN (%2) AND d.admissiondate = ? "
        "AND d.schoolyear = ?")
                              .arg(table, levels);
    c.Exec(QStringLiteral("UPDATE %1 SET (Educationname, bankno) = (SELECT d.Educationname, d.bankno %2 "
                          "ORDER BY d.idno LIMIT 1) WHERE EXISTS (SELECT 1 %2)")
               .arg(table, match),
           {year, year, year, year});
}

void FillMajorNumbers(db::Connection& c) {
    c.Exec("UPDATE lsxx SET 专业代码 = (SELECT p.professionno FROM profession p WHERE p.professionname = lsxx.专业名称 "
           "ORDER BY p.professionno LIMIT 1) WHERE (专业代码 IS NULL OR 专业代码 = '') AND EXISTS "
           "(SELECT 1 FROM profession p WHERE p.professionname = lsxx.专业名称)");
}

const QString kResultColumns = QStringLiteral(
    "idnum AS \"身份证号\", stutestno AS \"考生号\", stuno AS \"学号\", stuname AS \"学生姓名\", "
    "professionno AS \"专业编号\", admissiondate AS \"级次\"");

}  // namespace

const QStringList& StagedStudentColumns() {
    static const QStringList columns = {"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号",
                                        "学生类别", "层次", "学院", "专业代码", "专业名称", "入学日期", "当前所在级"};
    return columns;
}

void CleanStudentSheet(xls::Workbook& book) {
    if (book.SheetCount() == 0) return;
    xls::Sheet& sheet = book.sheet(0);
    if (sheet.Text(0, 0) == QStringLiteral("学生基本信息表")) sheet.DeleteRows(0, 2);
    for (int col = 0; col < sheet.UsedColumnCount(); ++col)
        if (sheet.Text(0, col) == QStringLiteral("▲学号")) sheet.SetText(0, col, QStringLiteral("学号"));
}

std::vector<QStringList> ReadStudentSheet(const xls::Workbook& book, StudentWorkbook kind) {
    const xls::Table table = xls::ReadTable(book, GetExcelSheetName(book));
    const QList<Heading>& headings = Headings(kind);
    QStringList names;
    for (const Heading& h : headings) names << QString::fromUtf8(h.heading);
    const std::vector<int> source = table.RequireColumns(names);
    const QStringList& staged = StagedStudentColumns();
    std::vector<QStringList> rows;
    rows.reserve(size_t(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList row;
        for (int i = 0; i < staged.size(); ++i) row << QString();
        for (int i = 0; i < headings.size(); ++i) {
            const QString column = QString::fromUtf8(headings[i].column);
            QString text = table.Text(r, source[size_t(i)]).trimmed();
            if (column == QStringLiteral("身份证号")) text = IdNumber(text);
            if (column == QStringLiteral("层次") && kind == StudentWorkbook::Registration) text = MapLevel(text);
            row[staged.indexOf(column)] = text;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int ImportStudentWorkbook(db::Connection& c, StudentWorkbook kind, const std::vector<QStringList>& rows,
                          const QString& year, const std::function<void()>& step) {
    CreateWorkTable(c, "lsxx", StagedStudentColumns());
    StageRows(c, "lsxx", StagedStudentColumns(), rows);
    if (step)
        for (size_t i = 0; i < rows.size(); ++i) step();

    int made = 0;
    switch (kind) {
    case StudentWorkbook::Registration:
        FillMajorNumbers(c);
        UpdateFromStaged(c, "student",
                         {"sclassname", "state", "stutestno", "stuno", "classname", "professionno", "professionname",
                          "departname", "admissiondate", "stuname", "gender"},
                         {"l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.专业代码", "l.专业名称", "l.学院",
                          "l.年级", "l.姓名", "l.性别"},
                         " AND (Educationname = '大学专科' OR Educationname = '大学本科')");
        made = InsertStaged(c, "student",
                            {"Educationname", "idnum", "sclassname", "state", "stutestno", "stuno", "classname",
                             "professionno", "professionname", "departname", "admissiondate", "stuname", "gender"},
                            {"l.层次", "l.身份证号", "l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.专业代码",
                             "l.专业名称", "l.学院", "l.年级", "l.姓名", "l.性别"});
        c.Exec("UPDATE student SET sclassname = '普通全日制' WHERE (sclassname IS NULL OR sclassname = '') "
               "AND admissiondate = ?",
               {year});
        c.Exec("UPDATE student SET Educationname = '大学专科' WHERE (Educationname IS NULL OR Educationname = '') "
               "AND sclassname = '三二分段' AND admissiondate = ?",
               {year});
        LevelAndBankFromLedger(c, "student", "'大学专科','大学本科'", year);
        FillCodes(c, "student", QString());
        break;
    case StudentWorkbook::Transfer: {
        FillMajorNumbers(c);
        UpdateFromStaged(c, "student",
                         {"sclassname", "Educationname", "state", "stuno", "classname", "professionno",
                          "professionname", "departname", "admissiondate", "stuname", "gender"},
                         {"l.学生类别", "'大学专科'", "'在读'", "l.学号", "l.行政班", "l.专业代码", "l.专业名称", "l.学院",
                          "l.当前所在级", "l.姓名", "l.性别"});
        UpdateFromStaged(c, "costdata",
                         {"stuno", "classname", "professionno", "professionname", "departname", "admissiondate",
                          "stuname", "gender"},
                         {"l.学号", "l.行政班", "l.专业代码", "l.专业名称", "l.学院", "l.当前所在级", "l.姓名", "l.性别"});
        const QStringList columns = {"idnum", "Educationname", "sclassname", "state", "stutestno", "stuno",
                                     "classname", "professionno", "professionname", "departname", "admissiondate",
                                     "stuname", "gender"};
        const QStringList values = {"l.身份证号", "'大学专科'", "l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班",
                                    "l.专业代码", "l.专业名称", "l.学院", "l.当前所在级", "l.姓名", "l.性别"};
        made = InsertStaged(c, "student", columns, values);
        InsertStaged(c, "costdata", columns + QStringList{"schoolyear"}, values + QStringList{"?"}, {year});
        c.Exec("UPDATE student SET Educationname = '大学专科', bankno = (SELECT d.bankno FROM costdata d "
               "WHERE d.idnum = student.idnum AND d.admissiondate = ? AND d.schoolyear = ? ORDER BY d.idno LIMIT 1) "
               "WHERE EXISTS (SELECT 1 FROM costdata d WHERE d.idnum = student.idnum AND d.admissiondate = ? "
               "AND d.schoolyear = ?)",
               {year, year, year, year});
        FillCodes(c, "student", QString());
        break;
    }
    case StudentWorkbook::Secondary:
        UpdateFromStaged(c, "zstudent",
                         {"sclassname", "state", "bankno", "stuno", "classname", "departname", "admissiondate",
                          "stuname"},
                         {"l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.学院", "l.当前所在级", "l.姓名"},
                         " AND Educationname = '中专'");
        made = InsertStaged(c, "zstudent",
                            {"Educationname", "idnum", "sclassname", "state", "bankno", "stuno", "classname",
                             "departname", "admissiondate", "stuname"},
                            {"l.层次", "l.身份证号", "l.学生类别", "'在读'", "l.考生号", "l.学号", "l.行政班", "l.学院",
                             "l.当前所在级", "l.姓名"});
        c.Exec("UPDATE zstudent SET sclassname = '普通全日制' WHERE (sclassname IS NULL OR sclassname = '') "
               "AND admissiondate = ?",
               {year});
        c.Exec("UPDATE zstudent SET Educationname = '中专' WHERE (Educationname IS NULL OR Educationname = '') "
               "AND admissiondate = ?",
               {year});
        LevelAndBankFromLedger(c, "zstudent", "'中专'", year);
        FillCodes(c, "zstudent", " AND k.Educationname = '中专'");
        break;
    }
    return made;
}

QString StudentResultSql(StudentWorkbook kind) {
    switch (kind) {
    case StudentWorkbook::Registration:
        return "SELECT " + kResultColumns +
               " FROM student WHERE admissiondate = ? AND EXISTS (SELECT 1 FROM lsxx l WHERE l.身份证号 = "
               "student.idnum) ORDER BY professionno, classno";
    case StudentWorkbook::Transfer:
        return "SELECT " + kResultColumns + " FROM student ORDER BY professionno, classno";
    case StudentWorkbook::Secondary: break;
    }
    return "SELECT " + kResultColumns + " FROM zstudent ORDER BY professionno, classno";
}

QVariantList StudentResultBinds(StudentWorkbook kind, const QString& year) {
    if (kind == StudentWorkbook::Registration) return {year};
    return {};
}

}  // namespace students
