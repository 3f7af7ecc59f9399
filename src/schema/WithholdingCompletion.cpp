#include "schema/WithholdingCompletion.h"

#include "platform/db/Connection.h"
#include "platform/db/Money.h"

namespace schema {

namespace {

// A statement on the item's table: "{t}" stands for the table, "{x}" for X,
// "{r}", "{c}", "{s}", "{a}" for r_X, c_X, s_X and aX.
QString On(const FeeItem& item, QString sql) {
    sql.replace("{t}", item.table);
    sql.replace("{x}", item.amount);
    sql.replace("{r}", item.MovedIn());
    sql.replace("{c}", item.MovedOut());
    sql.replace("{s}", item.Adjusted());
    sql.replace("{a}", item.Paid());
    return sql;
}

// The rows a completion step reaches: a condition on the table and its values.
struct Scope {
    QString where;
    QVariantList binds;
};

void ComputeAmounts(db::Connection& c, const FeeItem& item, const Scope& scope) {
    c.Exec(On(item, "UPDATE {t} SET {s} = " + db::MoneySql("{x} + {r} - {c}") + ", {a} = " +
                        db::MoneySql("{x} + {r} - {c} - anum") + " WHERE " + scope.where),
           scope.binds);
}

// The education level of the student of the row's card and ID number: the
// register's, else the ledger's of the fee year, else of the latest year.
void FillEducation(db::Connection& c, const FeeItem& item, const Scope& scope, const QString& year) {
    c.Exec(On(item,
              "UPDATE {t} SET Educationname = COALESCE("
              "(SELECT s.Educationname FROM student s WHERE s.idnum = {t}.idnum AND s.bankno = {t}.bankno "
              "AND s.Educationname IS NOT NULL ORDER BY s.xid DESC LIMIT 1), "
              "(SELECT d.Educationname FROM costdata d WHERE d.idnum = {t}.idnum AND d.bankno = {t}.bankno "
              "AND d.Educationname IS NOT NULL "
              "ORDER BY CASE WHEN d.schoolyear = ? THEN 0 ELSE 1 END, d.schoolyear DESC LIMIT 1)) "
              "WHERE Educationname IS NULL AND idnum IS NOT NULL AND (" +
                  scope.where + ")"),
           QVariantList{year} + scope.binds);
}

// Grade, department, major and class of the ledger row of the row's ID
// number, card and fee year (one at most: the ledger holds one row per ID
// number and year).
void FillStudy(db::Connection& c, const FeeItem& item, const Scope& scope) {
    static const QString ledgerRow =
        " FROM costdata d WHERE d.idnum = {t}.idnum AND d.bankno = {t}.bankno AND d.schoolyear = {t}.schoolyear";
    c.Exec(On(item,
              "UPDATE {t} SET (admissiondate, departno, departname, professionno, professionname, classno, "
              "classname) = (SELECT d.admissiondate, d.departno, d.departname, d.professionno, d.professionname, "
              "d.classno, d.classname" +
                  ledgerRow + ") WHERE departname IS NULL AND (" + scope.where + ") AND EXISTS (SELECT 1" +
                  ledgerRow + ")"),
           scope.binds);
}

}  // namespace

void DataImport(db::Connection& c, const QString& code, const QString& year) {
    const FeeItem& item = FeeItemByCode(code);
    const Scope fresh{"schoolyear = ? AND mode = ? AND rmark = 0 AND departname IS NULL", {year, kBatchMode}};
    ComputeAmounts(c, item, fresh);
    FillEducation(c, item, fresh, year);
    FillStudy(c, item, fresh);
}

void CompleteStatementRows(db::Connection& c, const FeeItem& item, const QString& year) {
    ComputeAmounts(c, item, {"Educationname IS NULL", {}});
    // the one ID number that holds each card of a row without one
    c.Exec("DROP TABLE IF EXISTS cardholders");
    c.Exec(On(item,
              "CREATE TEMP TABLE cardholders AS SELECT bankno, MIN(idnum) AS idnum FROM ("
              "SELECT bankno, idnum FROM student WHERE bankno IN (SELECT bankno FROM {t} WHERE idnum IS NULL) "
              "UNION SELECT bankno, idnum FROM costdata WHERE bankno IN (SELECT bankno FROM {t} WHERE idnum IS NULL)"
              ") h WHERE idnum IS NOT NULL AND idnum <> '' GROUP BY bankno HAVING COUNT(DISTINCT idnum) = 1"));
    c.Exec("CREATE INDEX cardholders_bankno ON cardholders (bankno)");
    c.Exec(On(item,
              "UPDATE {t} SET idnum = (SELECT h.idnum FROM cardholders h WHERE h.bankno = {t}.bankno) "
              "WHERE idnum IS NULL AND bankno IN (SELECT bankno FROM cardholders)"));
    c.Exec("DROP TABLE cardholders");
    FillEducation(c, item, {"1 = 1", {}}, year);
    FillStudy(c, item, {"schoolyear = ?", {year}});
    MarkUndecided(c, item);
}

void MarkUndecided(db::Connection& c, const FeeItem& item) {
    c.Exec(On(item, "UPDATE {t} SET departname = ?, classname = ? WHERE departname IS NULL"), {kUndecided, kUndecided});
}

}  // namespace schema
