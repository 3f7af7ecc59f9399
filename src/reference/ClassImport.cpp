/*
 * Turns a workbook of classes into rows of table class. ReadClassSheet requires the five headings
 * and copies each data row, trimmed, into a ClassRecord. ImportClasses loads the stored class
 * numbers and major numbers once, then asks Refusal about each record and either inserts it or
 * lists why not. FillClassLevels is a separate update that the caller runs afterwards. kHeadings
 * and kFieldsOf are parallel arrays: entry i of each names the same column and field.
 */
#include "reference/ClassImport.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <iterator>

#include "common/WorkbookPreparation.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"
#include "platform/xls/SheetTable.h"
#include "schema/Catalogue.h"

namespace reference {
namespace {

// The workbook's headings and the class columns they fill, in the order of
// ClassRecord; how many characters those hold is the catalogue's.
struct Heading {
    const char* heading;
    const char* column;
};
// The insert's column list and its bound values both follow this order, so a heading added here
// needs its field at the same index of kFieldsOf and another ? in the insert.
const Heading kHeadings[] = {{"行政班代码", "classno"},
                             {"行政班名称", "classname"},
                             {"所属专业代码", "professionno"},
                             {"年级", "admissiondate"},
                             {"学院代码", "departno"}};

QString ClassRecord::* const kFieldsOf[] = {&ClassRecord::classno, &ClassRecord::classname, &ClassRecord::professionno,
                                             &ClassRecord::admissiondate, &ClassRecord::departno};

constexpr int kFields = int(std::size(kHeadings));

// Why a row cannot become a class, or "" when it can.
QString Refusal(const ClassRecord& r, const QHash<QString, int>& seen) {
    // A row whose fields are all empty after trimming is reported as 空行 rather than as lacking a
    // class number.
    bool blank = true;
    for (int i = 0; i < kFields; ++i) blank = blank && (r.*kFieldsOf[i]).isEmpty();
    if (blank) return QStringLiteral("空行");
    if (r.classno.isEmpty()) return QStringLiteral("行政班代码为空");
    // The lookup uses the same a-to-z capital form as the keys in seen, so "ab1" on row 9 meets
    // "AB1" from row 5 and is refused as a repeat of row 5.
    const auto earlier = seen.constFind(db::UpperAscii(r.classno));
    // A value of 0 marks a class already stored; sheet rows start at 2, so the two never mix.
    if (earlier != seen.constEnd())
        return earlier.value() == 0 ? QStringLiteral("班级编号“%1”已存在").arg(r.classno)
                                    : QStringLiteral("班级编号“%1”与第%2行重复").arg(r.classno).arg(earlier.value());
    // Widths are checked only once the number is known to be new, and the first field over its
    // width, in heading order, is the one named.
    for (int i = 0; i < kFields; ++i) {
        const int width = schema::Catalogue("class").Width(QLatin1String(kHeadings[i].column));
        if (schema::Characters(r.*kFieldsOf[i]) > width)
            return QStringLiteral("%1超过%2个字").arg(QString::fromUtf8(kHeadings[i].heading)).arg(width);
    }
    return QString();
}

}  // namespace

QList<ClassRecord> ReadClassSheet(const xls::Workbook& book) {
    const int sheet = xls::FindJetTable(book, GetExcelSheetName(book));
    if (sheet < 0) throw xls::XlsError(QStringLiteral("工作簿中没有工作表。"));
    const xls::Table table = xls::ReadTable(book.sheet(sheet));
    if (table.RowCount() == 0)
        throw xls::XlsError(QStringLiteral("工作表“%1”中没有班级记录。").arg(book.sheet(sheet).Name()));
    QStringList names;
    for (const Heading& h : kHeadings) names << QString::fromUtf8(h.heading);
    const std::vector<int> source = table.RequireColumns(names);
    QList<ClassRecord> rows;
    rows.reserve(table.RowCount());
    for (int r = 0; r < table.RowCount(); ++r) {
        ClassRecord record;
        // Table row 0 is the first row under the headings, which the spreadsheet shows as row 2.
        record.sheetRow = r + 2;
        for (int i = 0; i < kFields; ++i) record.*kFieldsOf[i] = ui::Trimmed(table.Text(r, source[size_t(i)]));
        rows << record;
    }
    return rows;
}

ClassImportResult ImportClasses(db::Connection& c, const QList<ClassRecord>& rows, const std::function<void(int)>& step) {
    // class numbers taken, a to z in capitals as the unique index has them
    // (db::UpperAscii): 0 for a class already stored, else the sheet row
    // that brought it
    QHash<QString, int> seen;
    QSqlQuery stored = c.Exec(QStringLiteral("SELECT classno FROM class"));
    while (stored.next()) seen.insert(db::UpperAscii(ui::Trimmed(stored.value(0).toString())), 0);

    QSet<QString> majors;
    QSqlQuery major = c.Exec(QStringLiteral("SELECT professionno FROM profession"));
    while (major.next()) majors.insert(major.value(0).toString());

    ClassImportResult result;
    QStringList columns;
    for (const Heading& h : kHeadings) columns << QString::fromLatin1(h.column);
    const QString insert =
        QStringLiteral("INSERT INTO class (%1) VALUES (?, ?, ?, ?, ?)").arg(columns.join(QStringLiteral(", ")));
    // Refusal also sees the numbers inserted by earlier rows of this same call, since each insert
    // adds its number to seen.
    for (int i = 0; i < rows.size(); ++i) {
        const ClassRecord& r = rows[i];
        const QString refusal = Refusal(r, seen);
        if (refusal.isEmpty()) {
            QVariantList binds;
            for (int f = 0; f < kFields; ++f) binds << r.*kFieldsOf[f];
            c.Exec(insert, binds);
            seen.insert(db::UpperAscii(r.classno), r.sheetRow);
            ++result.inserted;
            if (!r.professionno.isEmpty() && !majors.contains(r.professionno))
                result.notes << QStringLiteral("第%1行：专业代码“%2”不存在").arg(r.sheetRow).arg(r.professionno);
        } else {
            result.leftOut << QStringLiteral("第%1行：%2").arg(r.sheetRow).arg(refusal);
        }
        // step is given 1 after the first row and rows.size() after the last, counting refused
        // rows too.
        if (step) step(i + 1);
    }
    return result;
}

void FillClassLevels(db::Connection& c) {
    // Only classes whose Educationname is NULL or empty and whose major number exists in
    // profession change. The EXISTS test keeps an empty level from turning NULL when the subquery
    // finds nothing. LIMIT 1 picks one level when several profession rows share the number.
    c.Exec(QStringLiteral(
        "UPDATE class SET Educationname = (SELECT p.educationname FROM profession p "
        "WHERE p.professionno = class.professionno ORDER BY p.professionno LIMIT 1) "
        "WHERE (Educationname IS NULL OR Educationname = '') "
        "AND EXISTS (SELECT 1 FROM profession p WHERE p.professionno = class.professionno)"));
}

}  // namespace reference
