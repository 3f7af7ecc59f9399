#include "students/FeeYear.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/TextMatch.h"
#include "students/LedgerRows.h"
#include "students/Staging.h"

namespace students {
namespace {

// Columns a new ledger row copies from the register, in the order of the
// insert's column list.
const char* const kCopied =
    "idnum,stutestno,stuno,Educationname,sclassname,state,bankno,classno,classname,departno,departname,"
    "stuname,gender,professionno,professionname,admissiondate";

// The register's columns that the resynchronisation copies into the ledger.
const QStringList& ResyncColumns(bool secondary) {
    static const QStringList zcols = {"professionno", "professionname", "stuno", "departno", "departname",
                                      "classno", "classname", "admissiondate", "sclassname", "state"};
    static const QStringList cols = QStringList{"gender"} + zcols + QStringList{"Educationname"};
    return secondary ? zcols : cols;
}

QString Register(const FeeYearRun& run) { return run.secondary ? QStringLiteral("zstudent") : QStringLiteral("student"); }

int Year(const FeeYearRun& run) {
    bool ok = false;
    const int y = run.year.toInt(&ok);
    if (!ok || run.year.size() != 4) throw db::DbError(QStringLiteral("收费年份“%1”不是四位年份。").arg(run.year));
    return y;
}

// The work copy of the new rows of a run on PostgreSQL (see CreateFeeYearRows).
const char* const kNewRows = "newfeeyear";
const char* const kSkipMade = " ON CONFLICT (idnum, schoolyear) DO NOTHING";

// The new rows of a run, made in the work copy on PostgreSQL.
NewRows MadeRows(db::Connection& c) { return NewRows(c, "costdata", kNewRows, {}, kSkipMade); }

// The tables whose rows of the fee year a step works on: the work copy
// first while it holds new rows, and the ledger.
QStringList FeeYearTables(db::Connection& c) {
    if (!c.IsPostgres() ||
        c.Scalar(QStringLiteral("SELECT to_regclass('pg_temp.%1') IS NULL").arg(kNewRows)).toBool())
        return {QStringLiteral("costdata")};
    return {kNewRows, QStringLiteral("costdata")};
}

// The columns of a new row and their values: the register's, the fee year
// (bound), and the amounts and flags as the ledger's defaults have them, so
// that a work copy starts the same.
struct NewRowColumns {
    QStringList columns = QString(kCopied).split(',');
    QStringList values = columns;
    NewRowColumns() {
        columns << "schoolyear";
        values << "?";
        for (const char* zero : {"tuition", "accommodation", "bookfee", "loan", "refund1", "refund", "tloan", "aloan",
                                 "bloan", "loanbz", "gradmark", "tuitionstandard", "accommodationstandard"}) {
            columns << zero;
            values << "0";
        }
    }
};

QString YearText(int year) { return QString::number(year).rightJustified(4, '0'); }

// A grade counts when it is four digits 0 to 9 within [from, to]: a grade of
// full-width digits ("２０１３") counts on no server, whatever its collation.
QString GradeBetween(const QString& column, QVariantList& binds, int from, int to) {
    binds << YearText(from) << YearText(to);
    return db::FourDigits(column) + QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(column);
}

// Which returning students carry last year's due over, by level and
// category: a full-time 专科 student in his second and third year, a
// full-time 本科 student in his second to fourth, a 专科 student of any
// other category in his second year; then the query's conditions. The
// fee year's row is named b. The rules touch different rows and read only
// last year's, so one statement does the work of all of them.
QString CarriedOver(const FeeYearRun& run, int y, QVariantList& binds) {
    struct Rule {
        const char* level;
        const char* category;  // nullptr: any category but "普通全日制"
        int years;
    };
    static const Rule rules[] = {
        {"大学专科", "普通全日制", 2}, {"大学本科", "普通全日制", 3}, {"大学专科", nullptr, 1}};
    QStringList which;
    for (const Rule& r : rules) {
        QString rule = "b.Educationname = ?";
        binds << QString::fromUtf8(r.level);
        if (r.category) {
            rule += " AND b.sclassname = ?";
            binds << QString::fromUtf8(r.category);
        } else {
            rule += " AND b.sclassname <> '普通全日制'";
        }
        rule += " AND " + GradeBetween("b.admissiondate", binds, y - r.years, y - 1);
        which << '(' + rule + ')';
    }
    binds += run.ledgerFilter.binds;
    return " AND (" + which.join(" OR ") + ')' + run.ledgerFilter.text;
}

}  // namespace

int CreateFeeYearRows(db::Connection& c, const FeeYearRun& run) {
    const int y = Year(run);
    const QString reg = Register(run);
    QVariantList binds;
    QString where = QStringLiteral("state IN ('在读','复读') AND idnum <> '' AND idnum IS NOT NULL");
    if (run.single) {
        where += " AND idnum = ?";
        binds << run.idnum;
    }
    if (!run.secondary) {
        where += " AND (sclassname <> '2+3未转段' OR (sclassname = '2+3未转段' AND admissiondate = ?))";
        binds << run.year;
    }
    where += " AND " + GradeBetween("admissiondate", binds, y - 4, y);
    where += run.registerFilter.text;
    binds += run.registerFilter.binds;
    // One row per ID number, the first the register holds (it may hold one
    // twice), and none where the fee year has one. SQLite makes the rows in
    // the ledger in the register's order: its unique index then skips the
    // others. PostgreSQL's work copy has no such index: the rows are picked
    // in one sort, passing over the ID numbers the fee year has.
    QString from = QStringLiteral("FROM (SELECT * FROM %1 WHERE %2) b").arg(reg, where);
    if (c.IsPostgres()) {
        from = QStringLiteral("FROM (SELECT DISTINCT ON (idnum) * FROM %1 WHERE %2 AND NOT EXISTS (SELECT 1 FROM "
                              "costdata c WHERE c.idnum = %1.idnum AND c.schoolyear = ?) ORDER BY idnum, xid) b")
                   .arg(reg, where);
        binds << run.year;
    }
    const NewRowColumns made;
    QStringList values;
    for (const QString& v : made.values) values << (v == "?" || v == "0" ? v : "b." + v);
    if (run.carryOver) {
        // The rows take last year's due as they are made, where the
        // carry-over would give it them (their due is still 0), and are not
        // written a second time for it.
        for (const char* due : {"tuitionstandard", "accommodationstandard"})
            values[made.columns.indexOf(due)] = QStringLiteral("CASE WHEN a.idnum IS NULL THEN 0 ELSE a.%1 END").arg(due);
        from += " LEFT JOIN costdata a ON a.idnum = b.idnum AND a.schoolyear = ?";
        binds << YearText(y - 1);
        from += CarriedOver(run, y, binds);
    }
    return MadeRows(c).Make(made.columns, values, from, "b.xid", QVariantList{run.year} + binds);
}

int FinishFeeYearRows(db::Connection& c) {
    if (FeeYearTables(c).size() == 1) return 0;
    return MadeRows(c).Finish(NewRowColumns().columns);
}

int ApplyCardChanges(db::Connection& c, const FeeYearRun& run) {
    // the few ID numbers with a change, each with its last change, lead to
    // their rows, not the other way round; most runs find none
    int changed = 0;
    if (!c.Scalar("SELECT 1 FROM adminbank WHERE bnum = ? LIMIT 1", {run.currentYear}).isValid()) return changed;
    for (const QString& table : FeeYearTables(c))
        changed += c.ExecAffected(
            QStringLiteral("UPDATE %1 SET bankno = ch.newbankno FROM (SELECT a.idnum, a.newbankno FROM adminbank a "
                           "WHERE a.bnum = ? AND a.xid = (SELECT MAX(l.xid) FROM adminbank l WHERE l.idnum = a.idnum "
                           "AND l.bnum = ?)) ch WHERE %1.idnum = ch.idnum AND %1.schoolyear = ? "
                           "AND COALESCE(%1.bankno, '') <> COALESCE(ch.newbankno, %1.bankno, '')")
                .arg(table),
            {run.currentYear, run.currentYear, run.year});
    return changed;
}

void FillEmptyFlags(db::Connection& c, const FeeYearRun& run) {
    // the new rows of a work copy have both
    c.Exec("UPDATE costdata SET gradmark = COALESCE(gradmark, 0), loanbz = COALESCE(loanbz, 0) "
           "WHERE schoolyear = ? AND (gradmark IS NULL OR loanbz IS NULL)",
           {run.year});
}

void CarryOverStandards(db::Connection& c, const FeeYearRun& run) {
    const int y = Year(run);
    // for all rows of the query a due amount is taken only where it is still
    // 0; the card's student takes last year's whatever he has
    auto take = [&](const char* column) {
        return run.single ? QStringLiteral("a.%1").arg(column)
                          : QStringLiteral("CASE WHEN b.%1 = 0 THEN a.%1 ELSE b.%1 END").arg(column);
    };
    // a is the student's row of last year, another row of the ledger (one
    // at most: the ledger holds one row per ID number and fee year), found
    // once per row by the join
    QVariantList binds{YearText(y - 1), run.year};
    QString sql = QStringLiteral("UPDATE %3 AS b SET tuitionstandard = %1, accommodationstandard = %2 "
                                 "FROM costdata a WHERE a.idnum = b.idnum AND a.schoolyear = ? AND b.schoolyear = ?")
                      .arg(take("tuitionstandard"), take("accommodationstandard"));
    if (run.single) {
        sql += " AND b.idnum = ?";
        binds << run.idnum;
    } else {
        sql += " AND (b.tuitionstandard = 0 OR b.accommodationstandard = 0)";
    }
    sql += CarriedOver(run, y, binds);
    // Last year's rows are all in the ledger. The rows a run made for a
    // carry-over have theirs: those of a work copy are passed over, those
    // made in the ledger (SQLite) take the same again where one is still 0.
    for (const QString& table : FeeYearTables(c))
        if (!run.carryOver || table != kNewRows) c.Exec(sql.arg(table), binds);
}

int PurgeUnpaid(db::Connection& c, const FeeYearRun& run) {
    if (run.grade.isEmpty()) return 0;
    // Only the ledger: a new row of a work copy is never purged, since the
    // register row it was made from holds its ID number and grade.
    QVariantList binds{run.grade};
    QString sql = "DELETE FROM costdata WHERE " + NoMoneyRecorded() + " AND admissiondate = ?" + run.registerFilter.text;
    binds += run.registerFilter.binds;
    // a student still registered in the grade, in either register, keeps his rows
    for (const char* reg : {"student", "zstudent"}) {
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 s WHERE s.idnum = costdata.idnum AND s.admissiondate = ?)")
                   .arg(reg);
        binds << run.grade;
    }
    return c.ExecAffected(sql, binds);
}

int ResyncFromRegister(db::Connection& c, const FeeYearRun& run) {
    const QString reg = Register(run);
    const QStringList& cols = ResyncColumns(run.secondary);
    QStringList fromCols, differ;
    for (const QString& col : cols) {
        fromCols << "s." + col;
        differ << QStringLiteral("s.%1 IS DISTINCT FROM %2.%1").arg(col, "%1");
    }
    QString match = QStringLiteral(
        "FROM %2 s WHERE s.idnum = %1.idnum AND s.stuname = %1.stuname "
        "AND s.admissiondate = %1.admissiondate AND s.admissiondate = ?")
                        .arg("%1", reg);
    QVariantList matchBinds{run.grade};
    if (run.single) {
        match += " AND s.idnum = ?";
        matchBinds << run.idnum;
    }
    // only rows that some register row of theirs would change: the others
    // stay as they are, unwritten; a row of another grade has none, and is
    // passed over before its register rows are looked for
    const QString sql = QStringLiteral("UPDATE %4 SET (%1) = (SELECT %2 %3 ORDER BY s.xid LIMIT 1) "
                                       "WHERE schoolyear = ? AND admissiondate = ? AND EXISTS (SELECT 1 %3 AND (%5))")
                            .arg(cols.join(", "), fromCols.join(", "), match, "%1", differ.join(" OR "));
    int changed = 0;
    for (const QString& table : FeeYearTables(c))
        changed += c.ExecAffected(sql.arg(table), matchBinds + QVariantList{run.year, run.grade} + matchBinds);
    return changed;
}

void LockFeeYearRows(db::Connection& c, const FeeYearRun& run, bool purge) {
    QList<db::RowsToLock> rows{{"costdata", {"schoolyear = ?", {run.year}}}};
    if (purge && !run.grade.isEmpty())
        rows.push_back({"costdata", {"admissiondate = ? AND " + NoMoneyRecorded(), {run.grade}}});
    db::LockInOrder(c, rows);
}

int TidyUnmatched(db::Connection& c) {
    const db::Statement unmatched{NoMoneyRecorded() +
                                  " AND NOT EXISTS (SELECT 1 FROM student s WHERE s.idnum = costdata.idnum)"
                                  " AND NOT EXISTS (SELECT 1 FROM zstudent s WHERE s.idnum = costdata.idnum)"};
    db::Transaction tx(&c);
    // one statement, but its rows come in the order the server reads them:
    // by key first, as the other writers of the ledger take them
    db::LockInOrder(c, {{"costdata", unmatched}});
    const int deleted = c.ExecAffected(db::Statement{"DELETE FROM costdata WHERE "} + unmatched);
    tx.Commit();
    return deleted;
}

}  // namespace students
