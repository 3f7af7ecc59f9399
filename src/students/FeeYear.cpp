#include "students/FeeYear.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "students/LedgerRows.h"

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

QString YearText(int year) { return QString::number(year).rightJustified(4, '0'); }

// A grade counts when it is a four-digit text within [from, to].
QString GradeBetween(const QString& column, QVariantList& binds, int from, int to) {
    binds << YearText(from) << YearText(to);
    return QStringLiteral("LENGTH(%1) = 4 AND %1 >= ? AND %1 <= ?").arg(column);
}

}  // namespace

int CreateFeeYearRows(db::Connection& c, const FeeYearRun& run) {
    const int y = Year(run);
    const QString reg = Register(run);
    QVariantList binds{run.year};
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
    where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM costdata c WHERE c.idnum = %1.idnum AND c.schoolyear = ?)").arg(reg);
    binds << run.year;
    where += run.registerFilter.text;
    binds += run.registerFilter.binds;
    // one row per ID number, even when the register holds it twice
    const QString sql =
        QStringLiteral("INSERT INTO costdata (%1,schoolyear,tuition,accommodation,bookfee,loan,refund1,refund,tloan,"
                       "aloan,bloan,loanbz) SELECT %1,?,0,0,0,0,0,0,0,0,0,0 FROM %2 WHERE xid IN "
                       "(SELECT MIN(xid) FROM %2 WHERE %3 GROUP BY idnum) ON CONFLICT (idnum, schoolyear) DO NOTHING")
            .arg(kCopied, reg, where);
    return c.ExecAffected(sql, binds);
}

int ApplyCardChanges(db::Connection& c, const FeeYearRun& run) {
    const QString latest = QStringLiteral(
        "(SELECT a.newbankno FROM adminbank a WHERE a.idnum = costdata.idnum AND a.bnum = ? ORDER BY a.xid DESC LIMIT 1)");
    return c.ExecAffected(QStringLiteral("UPDATE costdata SET bankno = %1 WHERE schoolyear = ? AND bankno <> COALESCE(%1, bankno)")
                              .arg(latest),
                          {run.currentYear, run.year, run.currentYear});
}

void FillEmptyFlags(db::Connection& c, const FeeYearRun& run) {
    c.Exec("UPDATE costdata SET gradmark = 0 WHERE schoolyear = ? AND gradmark IS NULL", {run.year});
    c.Exec("UPDATE costdata SET loanbz = 0 WHERE schoolyear = ? AND loanbz IS NULL", {run.year});
}

void CarryOverStandards(db::Connection& c, const FeeYearRun& run) {
    struct Rule {
        const char* column;
        const char* level;
        const char* category;  // nullptr: neither "三二分段" nor "普通全日制"
        int years;
    };
    static const Rule rules[] = {
        {"tuitionstandard", "大学专科", "普通全日制", 2}, {"accommodationstandard", "大学专科", "普通全日制", 2},
        {"tuitionstandard", "大学本科", "普通全日制", 3}, {"accommodationstandard", "大学本科", "普通全日制", 3},
        {"tuitionstandard", "大学专科", "三二分段", 1},   {"accommodationstandard", "大学专科", "三二分段", 1},
        {"tuitionstandard", "大学专科", nullptr, 1},      {"accommodationstandard", "大学专科", nullptr, 1},
    };
    const int y = Year(run);
    const QString last = YearText(y - 1);
    for (const Rule& r : rules) {
        QVariantList binds{last, run.year};
        QString sql = QStringLiteral(
                          "UPDATE costdata AS b SET %1 = (SELECT a.%1 FROM costdata a WHERE a.idnum = b.idnum "
                          "AND a.schoolyear = ? ORDER BY a.idno LIMIT 1) WHERE b.schoolyear = ?")
                          .arg(r.column);
        if (run.single) {
            sql += " AND b.idnum = ?";
            binds << run.idnum;
        } else {
            sql += QStringLiteral(" AND b.%1 = 0").arg(r.column);
        }
        sql += " AND " + GradeBetween("b.admissiondate", binds, y - r.years, y - 1);
        sql += " AND b.Educationname = ?";
        binds << QString::fromUtf8(r.level);
        if (r.category) {
            sql += " AND b.sclassname = ?";
            binds << QString::fromUtf8(r.category);
        } else {
            sql += " AND b.sclassname NOT IN ('三二分段','普通全日制')";
        }
        sql += " AND EXISTS (SELECT 1 FROM costdata a WHERE a.idnum = b.idnum AND a.schoolyear = ?)";
        binds << last;
        sql += run.ledgerFilter.text;
        binds += run.ledgerFilter.binds;
        c.Exec(sql, binds);
    }
}

int PurgeUnpaid(db::Connection& c, const FeeYearRun& run) {
    if (run.grade.isEmpty()) return 0;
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
    QStringList fromCols;
    for (const QString& col : cols) fromCols << "s." + col;
    QString match = QStringLiteral(
        "FROM %1 s WHERE s.idnum = costdata.idnum AND s.stuname = costdata.stuname "
        "AND s.admissiondate = costdata.admissiondate AND s.admissiondate = ?")
                        .arg(reg);
    QVariantList matchBinds{run.grade};
    if (run.single) {
        match += " AND s.idnum = ?";
        matchBinds << run.idnum;
    }
    const QString sql = QStringLiteral("UPDATE costdata SET (%1) = (SELECT %2 %3 ORDER BY s.xid LIMIT 1) "
                                       "WHERE schoolyear = ? AND EXISTS (SELECT 1 %3)")
                            .arg(cols.join(", "), fromCols.join(", "), match);
    return c.ExecAffected(sql, matchBinds + QVariantList{run.year} + matchBinds);
}

int TidyUnmatched(db::Connection& c) {
    return c.ExecAffected("DELETE FROM costdata WHERE " + NoMoneyRecorded() +
                          " AND NOT EXISTS (SELECT 1 FROM student s WHERE s.idnum = costdata.idnum)"
                          " AND NOT EXISTS (SELECT 1 FROM zstudent s WHERE s.idnum = costdata.idnum)");
}

}  // namespace students
