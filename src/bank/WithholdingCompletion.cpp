#include "bank/WithholdingCompletion.h"

#include "platform/db/Connection.h"
#include "platform/db/Money.h"

namespace bank {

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

// The education level of the student of an ID number and card (`id` and
// `card`, two expressions): the register's (`registered` when the caller
// has it at hand), else the ledger's of the fee year (one "?"), else of the
// latest year.
QString EducationOf(const QString& id, const QString& card, const QString& registered = QString()) {
    return "COALESCE(" +
           (registered.isEmpty() ? "(SELECT s.Educationname FROM student s WHERE s.idnum = " + id +
                                       " AND s.bankno = " + card +
                                       " AND s.Educationname IS NOT NULL ORDER BY s.xid DESC LIMIT 1)"
                                 : registered) +
           ", (SELECT d.Educationname FROM costdata d WHERE d.idnum = " +
           id + " AND d.bankno = " + card +
           " AND d.Educationname IS NOT NULL "
           "ORDER BY CASE WHEN d.schoolyear = ? THEN 0 ELSE 1 END, d.schoolyear DESC LIMIT 1))";
}

// That of the row's ID number and card.
void FillEducation(db::Connection& c, const FeeItem& item, const Scope& scope, const QString& year) {
    c.Exec(On(item, "UPDATE {t} SET Educationname = " + EducationOf("{t}.idnum", "{t}.bankno") +
                        " WHERE Educationname IS NULL AND idnum IS NOT NULL AND (" + scope.where + ")"),
           QVariantList{year} + scope.binds);
}

// The ledger's columns a row takes from the ledger row of its student and year.
const QStringList kStudyColumns = {"admissiondate", "departno",  "departname", "professionno",
                                   "professionname", "classno", "classname"};

// Grade, department, major and class of the ledger row of the row's ID
// number, card and fee year (one at most: the ledger holds one row per ID
// number and year).
void FillStudy(db::Connection& c, const FeeItem& item, const Scope& scope) {
    static const QString ledgerRow =
        " FROM costdata d WHERE d.idnum = {t}.idnum AND d.bankno = {t}.bankno AND d.schoolyear = {t}.schoolyear";
    c.Exec(On(item, "UPDATE {t} SET (" + kStudyColumns.join(", ") + ") = (SELECT d." + kStudyColumns.join(", d.") +
                        ledgerRow + ") WHERE departname IS NULL AND (" + scope.where + ") AND EXISTS (SELECT 1" +
                        ledgerRow + ")"),
           scope.binds);
}

}  // namespace

Completion CompletionOnInsert(const FeeItem& item, const QString& year, const QString& id, const QString& card,
                              const QString& amount, const QString& registered) {
    Completion done;
    done.columns << item.Adjusted() << item.Paid() << "Educationname";
    // s_X and aX as ComputeAmounts makes them, with r_X, c_X and anum 0
    done.values << db::MoneySql(amount) << db::MoneySql(amount) << EducationOf(id, card, registered);
    done.valueBinds << year;
    for (const QString& column : kStudyColumns) {
        done.columns << column;
        done.values << "ledger." + column;
    }
    // the ledger row FillStudy reads: one at most, as the ledger holds one row per ID number and year
    done.joins = " LEFT JOIN costdata ledger ON ledger.idnum = " + id + " AND ledger.bankno = " + card +
                 " AND ledger.schoolyear = ?";
    done.joinBinds << year;
    return done;
}

QString CardHolders(const QString& cards) {
    // one ID number in a card's rows: the least is the greatest
    return "SELECT bankno, CASE WHEN MIN(idnum) = MAX(idnum) THEN MIN(idnum) END AS idnum, "
           "CASE WHEN MIN(idnum) = MAX(idnum) THEN MAX(educated) END AS educated FROM ("
           "SELECT bankno, idnum, CASE WHEN Educationname IS NOT NULL THEN xid END AS educated FROM student "
           "UNION ALL SELECT bankno, idnum, NULL FROM costdata"
           ") h WHERE idnum IS NOT NULL AND idnum <> '' AND bankno IN (" +
           cards + ") GROUP BY bankno";
}

void CreateCardHolders(db::Connection& c, const QString& cards) {
    c.Exec("DROP TABLE IF EXISTS cardholders");
    c.Exec("CREATE TEMP TABLE cardholders AS SELECT bankno, idnum FROM (" + CardHolders(cards) +
           ") h WHERE idnum IS NOT NULL");
    c.Exec("CREATE INDEX cardholders_bankno ON cardholders (bankno)");
}

void DataImport(db::Connection& c, const QString& code, const QString& year) {
    const FeeItem& item = schema::FeeItemByCode(code);
    const Scope fresh{"schoolyear = ? AND mode = ? AND rmark = 0 AND departname IS NULL", {year, schema::kBatchMode}};
    ComputeAmounts(c, item, fresh);
    FillEducation(c, item, fresh, year);
    FillStudy(c, item, fresh);
}

void CompleteStatementRows(db::Connection& c, const FeeItem& item, const QString& year) {
    ComputeAmounts(c, item, {"Educationname IS NULL", {}});
    // the one ID number that holds each card of a row without one
    CreateCardHolders(c, On(item, "SELECT bankno FROM {t} WHERE idnum IS NULL"));
    c.Exec(On(item,
              "UPDATE {t} SET idnum = (SELECT h.idnum FROM cardholders h WHERE h.bankno = {t}.bankno) "
              "WHERE idnum IS NULL AND bankno IN (SELECT bankno FROM cardholders)"));
    c.Exec("DROP TABLE cardholders");
    FillEducation(c, item, {"1 = 1", {}}, year);
    FillStudy(c, item, {"schoolyear = ?", {year}});
    MarkUndecided(c, item);
}

void MarkUndecided(db::Connection& c, const FeeItem& item) {
    c.Exec(On(item, "UPDATE {t} SET departname = ?, classname = ? WHERE departname IS NULL"), {schema::kUndecided, schema::kUndecided});
}

}  // namespace bank
