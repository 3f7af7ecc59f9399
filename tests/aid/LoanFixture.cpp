/*
 * Helpers for the loan tests that seed the ledger, block its updates, read query results back as
 * text and write transfer workbooks. AddLedger inserts a costdata row: five identity values are
 * bound, and the due, paid and extra values are spliced into the SQL text. WriteTransfers writes a
 * single-sheet workbook into a temporary directory and returns its path. RefuseLedgerUpdates
 * installs a trigger, in PostgreSQL form or the other backend's form, that fails matching costdata
 * updates. Rows flattens each result row into one "|"-joined string. The helpers share nothing but
 * the Program's connection.
 */
#include "LoanFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Money.h"
#include "platform/xls/XlsWriter.h"

namespace loantest {

void AddLedger(testsupport::Program& p, const QString& idnum, const QString& year, const QString& due,
               const QString& paid, const QStringList& more) {
    // The seven fixed columns match the seven values below. The first five are "?" placeholders,
    // so only idnum, year and the derived name, number and card are bound.
    QStringList columns{"idnum", "schoolyear", "stuname", "stuno", "bankno", "tuitionstandard", "tuition"};
    // Due and paid go into the statement verbatim, so "1500" becomes a numeric literal and a text
    // value must carry its own quotes.
    QStringList values{"?", "?", "?", "?", "?", due, paid};
    for (const QString& m : more) {
        // Text before the first '=' names the column. section('=', 1) keeps everything after that
        // '=', so the value may itself contain '='. For example, "aloan=200" adds column aloan
        // with the literal 200.
        columns << m.section('=', 0, 0);
        values << m.section('=', 1);
    }
    // Names are derived from the last two characters of idnum. For idnum "R12" this gives stuname
    // "学生12", stuno "S12" and bankno "622212".
    p.Exec(QStringLiteral("INSERT INTO costdata (%1) VALUES (%2)").arg(columns.join(", "), values.join(", ")),
           {idnum, year, "学生" + idnum.right(2), "S" + idnum.right(2), "6222" + idnum.right(2)});
}

QString WriteTransfers(const QTemporaryDir& dir, const QList<QVariantList>& rows, const QString& file,
                       const QString& sheet) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet(sheet);
    // Headings fill row 0, so each transfer row r lands on sheet row r + 1.
    const QStringList headings{"序号", "学生姓名", "院系名称", "专业名称", "入学年份", "高校转账金额", "转账备注"};
    for (int c = 0; c < headings.size(); ++c) s.SetText(0, c, headings[c]);
    for (int r = 0; r < rows.size(); ++r) {
        // Column 0 numbers the rows from 1. Column 2 is always the same department.
        s.SetNumber(r + 1, 0, r + 1);
        s.SetText(r + 1, 2, "信息学院");
        const QVariantList& row = rows[r];
        // Maps row[0] (name), row[1] (amount) and row[2] (remark) to columns 1, 5 and 6. Elements
        // past the third are ignored, and a shorter row leaves the remaining cells empty.
        const int columns[3] = {1, 5, 6};
        for (int i = 0; i < 3 && i < row.size(); ++i) {
            const QVariant& v = row[i];
            if (!v.isValid()) continue;
            // Only a QVariant of type Double becomes a number cell. Any other valid type,
            // including an int, is written as text.
            if (v.typeId() == QMetaType::Double) s.SetNumber(r + 1, columns[i], v.toDouble());
            else s.SetText(r + 1, columns[i], v.toString());
        }
    }
    const QString path = dir.filePath(file);
    xls::SaveWorkbook(book, path);
    return path;
}

void RefuseLedgerUpdates(testsupport::Program& p, const QString& condition) {
    // The condition is pasted into the trigger body, so it may refer to NEW and OLD. A raised
    // exception makes the updating statement fail.
    if (p.t.conn().IsPostgres()) {
        p.Exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF " + condition +
               " THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        p.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON costdata FOR EACH ROW EXECUTE FUNCTION refuse()");
    } else {
        // Here the WHEN clause selects the rows, and RAISE(ABORT) fails the statement.
        p.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON costdata WHEN " + condition +
               " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
}

QStringList Rows(testsupport::Program& p, const QString& sql, const QList<int>& amounts, const QVariantList& binds) {
    QSqlQuery q = p.t.conn().Exec(sql, binds);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // The null test comes first, so a NULL in an amount column prints as "null" rather
            // than being read as money.
            if (v.isNull()) cells << "null";
            else if (amounts.contains(i)) cells << db::Money::FromVariant(v).ToGeneral();
            else cells << v.toString();
        }
        // Cells join with '|' in column order, matching the strings the tests compare against.
        rows << cells.join('|');
    }
    return rows;
}

}  // namespace loantest
