/*
 * Creates the class, fee-standard, register, state-change, ledger and card-change tables with
 * their indexes, and holds the later steps that reshape them. MakeLedgerRowsUnique reads the
 * stored rows before changing anything and refuses while any ID-and-year pair repeats.
 * StoreIdNumbersInCapitals maps each ID number holding another character than digits and A to Z to
 * its capitals in a temporary table, refuses if the ledger would then hold one number twice in a
 * year, and only then rewrites every ID table. RegisterGap gives the null-or-empty test that the
 * partial indexes of IndexRegisterGaps are built on.
 */
#include "schema/StudentTables.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

void CreateClass(db::Connection& c) {
    ExecDdl(c, Catalogue("class").CreateSql());
    ExecDdl(c, "CREATE INDEX class_classno ON class (classno)");
}

void CreateCostStandard(db::Connection& c) {
    ExecDdl(c, Catalogue("coststandard").CreateSql());
    ExecDdl(c, "CREATE INDEX coststandard_grade ON coststandard (admissiondate, Educationname, professionno)");
}

void CreateStudentTables(db::Connection& c) {
    // student and zstudent share their catalogue columns; each gets its own index, student_idnum
    // and zstudent_idnum.
    for (const char* table : {"student", "zstudent"}) {
        ExecDdl(c, Catalogue(table).CreateSql());
        ExecDdl(c, QStringLiteral("CREATE INDEX %1_idnum ON %1 (idnum)").arg(table));
    }
    // Rtatestudent is written out here, not taken from the catalogue; IdNumberTables adds it by
    // name.
    ExecDdl(c,
            "CREATE TABLE Rtatestudent (xid {ID}, idnum VARCHAR(18), admissiondate VARCHAR(10), "
            "sclassname VARCHAR(30), departname VARCHAR(60), professionname VARCHAR(60), classname VARCHAR(60), "
            "stuname VARCHAR(60), dates DATE, state VARCHAR(20), state1 VARCHAR(20), Reason VARCHAR(200), "
            "Educationname VARCHAR(30))");
    ExecDdl(c, "CREATE INDEX rtatestudent_idnum ON Rtatestudent (idnum)");
    ExecDdl(c, Catalogue("costdata").CreateSql());
    // Plain here; step 51 drops it and remakes it unique under the same name.
    ExecDdl(c, "CREATE INDEX costdata_idnum_year ON costdata (idnum, schoolyear)");
    ExecDdl(c, "CREATE INDEX costdata_year ON costdata (schoolyear, admissiondate)");
}

void CreateAdminBank(db::Connection& c) {
    ExecDdl(c,
            "CREATE TABLE adminbank (xid {ID}, bdate DATE, bnum VARCHAR(4), idnum VARCHAR(18), stuname VARCHAR(60), "
            "oldbankno VARCHAR(40), newbankno VARCHAR(40), usebankno VARCHAR(40), Reason VARCHAR(200))");
    ExecDdl(c, "CREATE INDEX adminbank_idnum ON adminbank (idnum, bnum)");
}

void MakeLedgerRowsUnique(db::Connection& c) {
    // The suffix that sorts a column by code point on this back end, so the ten pairs named are
    // the same on both.
    const QString byCode = db::CodePointOrder(c.backend());
    // Rows with a null ID number or year are left out, since several NULLs do not break a unique
    // index; at most ten pairs are named.
    QSqlQuery q = c.Exec(
        "SELECT idnum, schoolyear FROM costdata WHERE idnum IS NOT NULL AND schoolyear IS NOT NULL "
        "GROUP BY idnum, schoolyear HAVING COUNT(*) > 1 ORDER BY schoolyear" + byCode + ", idnum" + byCode +
        " LIMIT 10");
    QStringList twice;
    while (q.next()) twice << q.value(0).toString() + "/" + q.value(1).toString();
    if (!twice.isEmpty())
        throw db::DbError(QStringLiteral("收费表中有同一身份证号同一收费年份的多条记录（%1），请先合并后再启动程序。")
                              .arg(twice.join(QStringLiteral("、"))));
    // Dropped only after the check passes, so a refused database keeps its plain index.
    c.Exec("DROP INDEX costdata_idnum_year");
    ExecDdl(c, "CREATE UNIQUE INDEX costdata_idnum_year ON costdata (idnum, schoolyear)");
}

namespace {

// The tables that hold ID numbers: those of the field catalogue with the
// column idnum that the database has, the state changes and the card changes.
QStringList IdNumberTables(db::Connection& c) {
    // Catalogue tables with idnum that this database does not have are skipped.
    const QStringList held = c.TableNames();
    QStringList tables;
    for (const Table* t : AllTables())
        if (t->Find("idnum") && held.contains(t->name, Qt::CaseInsensitive)) tables << t->name;
    return tables << "Rtatestudent" << "adminbank";
}

}  // namespace

void StoreIdNumbersInCapitals(db::Connection& c) {
    // the numbers with another character than a digit or a capital A to Z
    // (rows of other numbers are left alone), and what they become
    const QStringList tables = IdNumberTables(c);
    QHash<QString, QString> capitalsOf;
    for (const QString& t : tables) {
        // TRIM with a character set strips digits and A to Z from both ends, so anything left
        // means another character is present: "12345x" leaves "x".
        QSqlQuery q = c.Exec("SELECT DISTINCT idnum FROM " + t +
                             " WHERE TRIM(idnum, '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') <> ''");
        while (q.next()) {
            // A number whose capitals are the same as the number itself, such as one with only a
            // space or a Chinese character besides, is left out of the map.
            const QString was = q.value(0).toString(), capitals = was.toUpper();
            // (a letter that grows in capitals, "ß" to "SS", past the column's
            // 18 characters stays as it is)
            if (capitals != was && Characters(capitals) <= 18) capitalsOf.insert(was, capitals);
        }
    }
    // With nothing to rewrite, no temporary table is made.
    if (capitalsOf.isEmpty()) return;
    // Cleared first in case a table of that name is already on this connection.
    c.Exec("DROP TABLE IF EXISTS idcapitals");
    c.Exec("CREATE TEMP TABLE idcapitals (was VARCHAR(18) PRIMARY KEY, capitals VARCHAR(18) NOT NULL)");
    db::BulkLoad load(c, "idcapitals", {"was", "capitals"});
    for (auto it = capitalsOf.cbegin(); it != capitalsOf.cend(); ++it) load.Add({it.key(), it.value()});
    load.Finish();
    // the ledger keeps one row per number and fee year
    const QString id = QStringLiteral("COALESCE(m.capitals, l.idnum)"), byCode = db::CodePointOrder(c.backend());
    // Groups the ledger by that future number and year, keeping only groups whose number is one of
    // the new capitals; two rows there, such as "…x" and "…X" in one year, would break step 51's
    // unique index, so up to ten are named and nothing is changed.
    QSqlQuery twice = c.Exec("SELECT " + id + ", l.schoolyear FROM costdata l LEFT JOIN idcapitals m ON m.was = "
                             "l.idnum WHERE l.schoolyear IS NOT NULL AND " + id +
                             " IN (SELECT capitals FROM idcapitals) GROUP BY " + id + ", l.schoolyear HAVING COUNT(*) "
                             "> 1 ORDER BY l.schoolyear" + byCode + ", " + id + byCode + " LIMIT 10");
    QStringList clashes;
    while (twice.next()) clashes << twice.value(0).toString() + "/" + twice.value(1).toString();
    // IdNumbersTwice gets the listed pairs alone as well as the full message.
    if (const QString listed = clashes.join(QStringLiteral("、")); !listed.isEmpty())
        throw IdNumbersTwice(QStringLiteral("收费表中有只差字母大小写的身份证号在同一收费年份各有一条记录（%1），"
                                            "请先合并后再启动程序。")
                                 .arg(listed),
                             listed);
    // The correlated subquery gives each mapped row its capitals; rows whose number is not in the
    // map keep it.
    for (const QString& t : tables)
        c.Exec(QStringLiteral("UPDATE %1 SET idnum = (SELECT m.capitals FROM idcapitals m WHERE m.was = %1.idnum) "
                              "WHERE idnum IN (SELECT was FROM idcapitals)")
                   .arg(t));
    c.Exec("DROP TABLE idcapitals");
}

void IndexRegisterGaps(db::Connection& c) {
    const std::pair<const char*, const char*> gaps[] = {{"sclassname", "admissiondate"},
                                                        {"Educationname", "admissiondate"},
                                                        {"classno", "classname"},
                                                        {"departno", "departname"}};
    // Each index holds only register rows whose gap column is null or empty, keyed by the column
    // used to fill it; {"Educationname", "admissiondate"} gives "CREATE INDEX
    // student_no_educationname ON student (admissiondate) WHERE (Educationname IS NULL OR
    // Educationname = '')", assuming the header's default prefix adds nothing.
    for (const auto& [gap, key] : gaps)
        ExecDdl(c, QStringLiteral("CREATE INDEX student_no_%1 ON student (%2) WHERE %3")
                       .arg(QString::fromLatin1(gap).toLower(), QString::fromLatin1(key), RegisterGap(gap)));
}

QString RegisterGap(const QString& column, const QString& prefix) {
    // With prefix "s." and column "classno" this gives "(s.classno IS NULL OR s.classno = '')";
    // IndexRegisterGaps passes no prefix.
    return QStringLiteral("(%1%2 IS NULL OR %1%2 = '')").arg(prefix, column);
}

void IndexLedgerLevelCodes(db::Connection& c) {
    // the condition is the one the statement states, so that both back ends
    // see that the index holds every row it looks for
    ExecDdl(c, "CREATE INDEX costdata_level_code ON costdata (Educationname) WHERE LENGTH(RTRIM(Educationname)) = 1");
}

}  // namespace schema
