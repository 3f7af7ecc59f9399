#include "bank/WithholdingCompletion.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"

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
// `card`, two expressions): the register's, else the ledger's of the fee
// year (one "?"), else of the latest year by code point.
QString EducationOf(db::Backend backend, const QString& id, const QString& card) {
    return "COALESCE((SELECT s.Educationname FROM student s WHERE s.idnum = " + id + " AND s.bankno = " + card +
           " AND s.Educationname IS NOT NULL ORDER BY s.xid DESC LIMIT 1), "
           "(SELECT d.Educationname FROM costdata d WHERE d.idnum = " +
           id + " AND d.bankno = " + card +
           " AND d.Educationname IS NOT NULL "
           "ORDER BY CASE WHEN d.schoolyear = ? THEN 0 ELSE 1 END, d.schoolyear" +
           db::CodePointCollation(backend) + " DESC NULLS LAST LIMIT 1))";
}

// That of the row's ID number and card.
void FillEducation(db::Connection& c, const FeeItem& item, const Scope& scope, const QString& year) {
    c.Exec(On(item, "UPDATE {t} SET Educationname = " + EducationOf(c.backend(), "{t}.idnum", "{t}.bankno") +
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

Completion CompletionOnInsert(db::Backend backend, const FeeItem& item, const QString& year, const QString& id,
                              const QString& card, const QString& amount) {
    Completion done;
    done.columns << item.Adjusted() << item.Paid() << "Educationname";
    // s_X and aX as ComputeAmounts makes them, with r_X, c_X and anum 0
    done.values << db::MoneySql(amount) << db::MoneySql(amount) << EducationOf(backend, id, card);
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

void CreateCardHolders(db::Connection& c, const QString& cards) {
    c.Exec("DROP TABLE IF EXISTS cardholders");
    // one ID number in a card's rows: the least is the greatest
    c.Exec("CREATE TEMP TABLE cardholders AS SELECT bankno, MIN(idnum) AS idnum FROM ("
           "SELECT bankno, idnum FROM student UNION ALL SELECT bankno, idnum FROM costdata"
           ") h WHERE idnum IS NOT NULL AND idnum <> '' AND bankno IN (" +
           cards + ") GROUP BY bankno HAVING MIN(idnum) = MAX(idnum)");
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
    // the one ID number that holds each card of a row without one, when
    // there is such a row: finding the cards' holders reads both registers
    if (c.Scalar(On(item, "SELECT 1 FROM {t} WHERE idnum IS NULL LIMIT 1")).isValid()) {
        CreateCardHolders(c, On(item, "SELECT bankno FROM {t} WHERE idnum IS NULL"));
        c.Exec(On(item,
                  "UPDATE {t} SET idnum = (SELECT h.idnum FROM cardholders h WHERE h.bankno = {t}.bankno) "
                  "WHERE idnum IS NULL AND bankno IN (SELECT bankno FROM cardholders)"));
        c.Exec("DROP TABLE cardholders");
    }
    FillEducation(c, item, {"1 = 1", {}}, year);
    FillStudy(c, item, {"schoolyear = ?", {year}});
    MarkUndecided(c, item);
}

void MarkUndecided(db::Connection& c, const FeeItem& item) {
    c.Exec(On(item, "UPDATE {t} SET departname = ?, classname = ? WHERE departname IS NULL"), {schema::kUndecided, schema::kUndecided});
}

CardCompletion::CardCompletion(db::Connection& c, const QString& staging, const QString& column,
                               const QString& year)
    : registered_(std::make_unique<db::DataSet>(nullptr, &c)),
      feeYear_(std::make_unique<db::DataSet>(nullptr, &c)),
      otherYears_(std::make_unique<db::DataSet>(nullptr, &c)) {
    const QString cards = " WHERE x.bankno IN (SELECT " + column + " FROM " + staging +
                          ") AND x.idnum IS NOT NULL AND x.idnum <> ''";
    // the register rows of the cards, their ledger rows of the fee year with
    // the study data, and of their ledger rows of the other years what tells
    // the holder and the level; the rows to keep are picked below. A row of
    // another year whose ID number holds the card in the fee year too, on a
    // row with a level, tells nothing that row does not: it is not read
    const QString study = ", x." + kStudyColumns.join(", x.");
    // PostgreSQL leaves those rows out with one hash of the fee year's rows
    // (an anti join); SQLite, asked NOT EXISTS, would look each row up in the
    // ledger's index and then in its table, where a list of the fee year's
    // pairs, made once, answers without either
    const QString settled =
        c.IsPostgres()
            ? QStringLiteral("NOT EXISTS (SELECT 1 FROM costdata f WHERE f.idnum = x.idnum AND f.schoolyear = ? AND "
                             "f.bankno = x.bankno AND f.Educationname IS NOT NULL)")
            : QStringLiteral("(x.idnum, x.bankno) NOT IN (SELECT f.idnum, f.bankno FROM costdata f WHERE "
                             "f.schoolyear = ? AND f.Educationname IS NOT NULL AND f.idnum IS NOT NULL AND "
                             "f.bankno IS NOT NULL)");
    db::JoinedByHashInOneProcess(c, [&] {
        registered_->Open("SELECT x.bankno, x.idnum, x.xid, x.Educationname FROM student x" + cards);
        feeYear_->Open("SELECT x.bankno, x.idnum, x.Educationname" + study + " FROM costdata x" + cards +
                           " AND x.schoolyear = ?",
                       {year});
        otherYears_->Open("SELECT x.bankno, x.idnum, x.schoolyear, x.Educationname FROM costdata x" + cards +
                              " AND (x.schoolyear IS NULL OR x.schoolyear <> ?) AND " + settled,
                          {year, year});
        return 0;
    });

    // each card's ID numbers (one, or several), its latest register row with
    // a level, its ledger row of the fee year, and the ledger row of the
    // latest other year with a level (by code point, a NULL year after every
    // other, as EducationOf sorts them on either back end): all rows of a
    // card of one holder are his
    auto hold = [this](const db::DataSet& rows, int r) -> Card& {
        Card& k = cards_[rows.Value(r, 0).toString()];
        const QString id = rows.Value(r, 1).toString();
        if (k.id.isEmpty()) k.id = id;
        else if (k.id != id) k.several = true;
        return k;
    };
    const db::DataSet& registered = *registered_;
    cards_.reserve(std::max(registered.RecordCount(), feeYear_->RecordCount()));
    for (int r = 0; r < registered.RecordCount(); ++r) {
        Card& k = hold(registered, r);
        if (registered.Value(r, 3).isNull()) continue;
        const qlonglong key = registered.Value(r, 2).toLongLong();
        if (k.registered >= 0 && key <= k.registeredKey) continue;
        k.registered = r;
        k.registeredKey = key;
    }
    for (int r = 0; r < feeYear_->RecordCount(); ++r) hold(*feeYear_, r).feeYear = r;
    const db::DataSet& other = *otherYears_;
    for (int r = 0; r < other.RecordCount(); ++r) {
        Card& k = hold(other, r);
        if (other.Value(r, 3).isNull()) continue;
        if (k.level >= 0) {
            const QVariant year = other.Value(r, 2), kept = other.Value(k.level, 2);
            const bool later = !year.isNull() && (kept.isNull() || year.toString().toUtf8() > kept.toString().toUtf8());
            if (!later) continue;
        }
        k.level = r;
    }
}

CardCompletion::~CardCompletion() = default;

const QStringList& CardCompletion::Columns() {
    static const QStringList columns = QStringList{"idnum", "Educationname"} + kStudyColumns;
    return columns;
}

void CardCompletion::Append(const QString& card, QVariantList& row) const {
    const auto found = cards_.constFind(card);
    const Card none;
    const Card& k = found == cards_.constEnd() || found->several ? none : *found;
    row << (k.id.isEmpty() ? QVariant() : QVariant(k.id));
    // the level: the register's, else the fee year's ledger row's, else the latest other year's
    QVariant level;
    if (k.registered >= 0) level = registered_->Value(k.registered, 3);
    if (level.isNull() && k.feeYear >= 0) level = feeYear_->Value(k.feeYear, 2);
    if (level.isNull() && k.level >= 0) level = otherYears_->Value(k.level, 3);
    row << level;
    for (int i = 0; i < kStudyColumns.size(); ++i) row << (k.feeYear >= 0 ? feeYear_->Value(k.feeYear, 3 + i) : QVariant());
}

}  // namespace bank
