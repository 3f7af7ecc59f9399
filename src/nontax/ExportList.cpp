#include "nontax/ExportList.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"
#include "platform/db/Snapshot.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"
#include "schema/Schema.h"

namespace nontax {
namespace {

QString L(const char* text) { return QString::fromUtf8(text); }

const QString kUndergraduate = QStringLiteral("大学本科");
const QString kJuniorCollege = QStringLiteral("大学专科");

// The source rows a list row can stand for: a table, the flag its export
// sets and the amount of the item. The number is kept with every list row
// (src) and every source row behind it.
struct Source {
    int id;
    const char* table;
    const char* key;
    const char* mark;
    const char* amount;
};
const Source kTuitionWithholding = {1, "ktuition", "xid", "dcmark", "atuition"};
const Source kAccommodationWithholding = {2, "kaccommodation", "xid", "dcmark", "aaccommodation"};
const Source kTuitionLoan = {3, "costdata", "idno", "bz5", "tloan"};
const Source kAccommodationLoan = {4, "costdata", "idno", "bz6", "aloan"};
const Source kVoucherLine1 = {5, "receipt", "idno", "dcmark1", "tuition"};
const Source kVoucherLine2 = {6, "receipt", "idno", "dcmark2", "accommodation"};
const Source kVoucherLine3 = {7, "receipt", "idno", "dcmark3", "bookfee"};
const Source* const kSources[] = {&kTuitionWithholding, &kAccommodationWithholding, &kTuitionLoan, &kAccommodationLoan,
                                  &kVoucherLine1,        &kVoucherLine2,             &kVoucherLine3};

// The export's refusal when a row behind the list no longer holds what the
// list was made from.
const QString kChanged = QStringLiteral("数据已被其他工作站修改，请重新查询。");

// The sources a query's list is made from.
QList<const Source*> SourcesOf(const ExportQuery& q) {
    if (q.kind == ExportKind::Others) return {&kVoucherLine1, &kVoucherLine2, &kVoucherLine3};
    switch (q.source) {
    case ExportSource::Bank: return {&kTuitionWithholding, &kAccommodationWithholding};
    case ExportSource::Loan: return {&kTuitionLoan, &kAccommodationLoan};
    case ExportSource::Cash: break;
    }
    return {&kVoucherLine1, &kVoucherLine2};
}

const Source& SourceById(int id) {
    for (const Source* s : kSources)
        if (s->id == id) return *s;
    throw db::DbError(QStringLiteral("导出数据的来源不正确。"));
}

// The 28 columns of the list, then the source and group of each row (of a
// bank row on PostgreSQL also the last key and the number of the rows
// grouped in it, and of a group of two rows the amount of its last row).
// The bill date keeps a voucher's time of day.
const char* const kListColumns =
    "ids {ID}, Educationname VARCHAR(30), nontaxbillid VARCHAR(30), checkno VARCHAR(30), admissiondate VARCHAR(10), "
    "departno VARCHAR(10), departname VARCHAR(60), professionno VARCHAR(20), professionname VARCHAR(60), "
    "classno VARCHAR(30), classname VARCHAR(60), paydate TIMESTAMP, schoolyear VARCHAR(4), idnum VARCHAR(18), "
    "code VARCHAR(1), stuname VARCHAR(60), bankno VARCHAR(40), bankname VARCHAR(60), Paymodename VARCHAR(20), "
    "Payinmetname VARCHAR(20), accountnum INTEGER, pcode VARCHAR(30), nums NUMERIC(14,2), amoneys NUMERIC(14,2), "
    "amoneys1 NUMERIC(14,2), amoneys2 NUMERIC(14,2), batno VARCHAR(12), dcmark INTEGER DEFAULT 0, "
    "src INTEGER, grp INTEGER, lastkey INTEGER, nrows INTEGER, lastamount NUMERIC(14,2)";

// The item's code by the level of the row: "CASE col WHEN ? THEN ? … END".
db::Statement CodeByLevel(const QString& column, const QList<LevelCodes>& codes, QString LevelCodes::*item) {
    db::Statement s{"CASE " + column};
    for (const LevelCodes& c : codes) s += db::Statement{QStringLiteral(" WHEN ? THEN ?"), {c.level, c.*item}};
    return s + db::Statement{QStringLiteral(" END")};
}

// The rows of the chosen level, or of the two levels without one.
db::Statement LevelFilter(const QString& column, const ExportQuery& q) {
    if (!q.level.isEmpty()) return {" AND " + column + " = ?", {q.level}};
    return {" AND " + column + " IN (?, ?)", {kUndergraduate, kJuniorCollege}};
}

// The days from q.from to q.to, a voucher dated with its time of day on the
// last one included.
db::Statement DateRange(const QString& column, const ExportQuery& q) {
    return " AND " + db::DayRange(column, q.from, q.to);
}

// Each source row the conditions take, with its group: the least key of
// the rows grouped with it (NULLs alike, as GROUP BY takes them).
void LinkGroups(db::Connection& c, const Source& s, const QString& key, const QString& group,
                const db::Statement& from) {
    c.Exec(QStringLiteral("INSERT INTO ntaxsource (src, srckey, grp) SELECT %1, %2, MIN(%2) OVER (PARTITION BY %3)")
               .arg(s.id)
               .arg(key, group) +
           from);
}

// The columns a bank or loan row fills; each of its SELECTs names them so.
const char* const kPayerRowColumns =
    "paydate, code, Educationname, admissiondate, schoolyear, departname, professionname, classname, idnum, stuname, "
    "bankno, bankname, Paymodename, Payinmetname, accountnum, pcode, nums, amoneys, dcmark, src, grp";

// The rows of both items into the list, each payer's total over all his
// rows in amoneys1; a payer's rows follow one another, tuition first. One
// sort serves the totals and the order.
void InsertWithPayerTotals(db::Connection& c, const db::Statement& tuition, const db::Statement& accommodation) {
    const QString columns = L(kPayerRowColumns);
    const QString byCode = db::CodePointCollation(c.backend());
    const QString total = db::MoneySql(QStringLiteral(
        "SUM(g.amoneys) OVER (PARTITION BY g.idnum%1 ORDER BY g.src, g.grp ROWS BETWEEN UNBOUNDED PRECEDING AND "
        "UNBOUNDED FOLLOWING)").arg(byCode));
    c.Exec(db::Statement{QStringLiteral("INSERT INTO ntaxlncome (%1, amoneys1) SELECT g.%2, %3 FROM (")
                             .arg(columns, columns.split(QStringLiteral(", ")).join(QStringLiteral(", g.")), total)} +
           tuition + db::Statement{QStringLiteral(" UNION ALL ")} + accommodation +
           db::Statement{QStringLiteral(") g ORDER BY g.idnum%1, g.src, g.grp").arg(byCode)});
}

// The unexported withholding rows of one item the query takes.
db::Statement BankFrom(const ExportQuery& q, const Source& s) {
    return db::Statement{QStringLiteral(" FROM %1 s WHERE s.idnum IS NOT NULL AND s.idnum <> '' AND s.%2 <> 0 AND "
                                        "s.dcmark = 0 AND s.schoolyear = ?")
                             .arg(QString::fromLatin1(s.table), QString::fromLatin1(s.amount)),
                         {q.year}} +
           LevelFilter("s.Educationname", q) + q.conditions + DateRange("s.paydate", q);
}

// The columns that make a group: a payer's rows of one card and study data.
// The fee year, the same in every row the query takes, changes no group:
// SQLite, which selects nothing of it, sorts the rows without it.
QString BankGroup(db::Backend backend) {
    if (backend == db::Backend::PostgreSQL)
        return QStringLiteral("s.idnum, s.bankno, s.stuname, s.Educationname, s.schoolyear, s.admissiondate, "
                              "s.departname, s.professionname, s.classname");
    return QStringLiteral(
        "s.idnum, s.bankno, s.stuname, s.Educationname, s.admissiondate, s.departname, s.professionname, s.classname");
}

// Bank withholding of one item in one grouping pass: the paid parts of a
// payer's rows of one group summed; each group summing to more than 0 one
// row with its least key (its first row) as the group, its sum, its last
// key, its number of rows and the given columns.
db::Statement BankGroups(db::Backend backend, const ExportQuery& q, const Source& s, const db::Statement& columns) {
    const QString sum = QStringLiteral("SUM(s.") + s.amount + ")";
    return db::Statement{QStringLiteral("SELECT %1 AS src, MIN(s.xid) AS grp, %2 AS amoneys, MAX(s.xid) AS lastkey, "
                                        "COUNT(*) AS nrows, ")
                             .arg(s.id)
                             .arg(db::MoneySql(sum))} +
           columns + BankFrom(q, s) +
           db::Statement{" GROUP BY " + BankGroup(backend) + " HAVING " + db::PositiveMoneySql(sum)};
}

// SQLite: each group of one item linked by its first row with its sum, its
// payer, its last key and its number of rows.
void LinkBankGroups(db::Connection& c, const ExportQuery& q, const Source& s) {
    c.Exec(db::Statement{QStringLiteral("INSERT INTO ntaxsource (src, srckey, amount, lastkey, nrows, payer, grp) ")} +
           BankGroups(c.backend(), q, s, db::Statement{QStringLiteral("SUBSTR(s.idnum, 1, 18), MIN(s.xid)")}));
}

// The rows of groups of more than two rows (seldom) other than their
// first, each found again by a window over the rows of those payers (the
// list row keeps the first row of every group, and the last of a group of
// two).
void LinkBankMembers(db::Connection& c, const ExportQuery& q) {
    if (c.Scalar(QStringLiteral("SELECT COUNT(*) FROM ntaxlncome WHERE nrows > 2")).toInt() == 0) return;
    for (const Source* s : {&kTuitionWithholding, &kAccommodationWithholding}) {
        c.Exec(db::Statement{QStringLiteral("INSERT INTO ntaxsource (src, srckey, grp) SELECT %1, t.xid, t.grp FROM "
                                            "(SELECT s.xid, MIN(s.xid) OVER (PARTITION BY %2) AS grp")
                                 .arg(s->id)
                                 .arg(BankGroup(c.backend()))} +
               BankFrom(q, *s) +
               db::Statement{QStringLiteral(" AND SUBSTR(s.idnum, 1, 18) IN (SELECT idnum FROM ntaxlncome WHERE src = %1 "
                                            "AND nrows > 2)) t JOIN ntaxlncome g ON g.src = %1 AND g.grp = t.grp AND "
                                            "g.nrows > 2 WHERE t.xid <> t.grp")
                                 .arg(s->id)});
    }
}

// SQLite: the list row of each linked group of one item: the study data of
// its first row, the export date as its bill date, the payer's total over
// the groups of both items, the group's last key and number of rows.
db::Statement BankRows(db::Connection& c, const ExportQuery& q, const Source& s, QString LevelCodes::*item) {
    // a bound value in a select list is text to PostgreSQL
    const QString day = c.IsPostgres() ? QStringLiteral("CAST(? AS DATE)") : QStringLiteral("?");
    return db::Statement{QStringLiteral("SELECT %1, '1', s.Educationname, s.admissiondate, s.schoolyear, s.departname, "
                                        "s.professionname, s.classname, l.payer, s.stuname, s.bankno, ?, '转账缴款', "
                                        "'集中汇缴', 0, ")
                             .arg(day),
                         {q.exportDate, q.bankName}} +
           CodeByLevel("s.Educationname", q.codes, item) +
           db::Statement{QStringLiteral(", 1, l.amount, 0, %1, l.grp, p.total, l.lastkey, l.nrows FROM ntaxsource l JOIN "
                                        "%2 s ON s.%3 = "
                                        "l.srckey JOIN ntaxpayer p ON p.payer = l.payer WHERE l.src = %1")
                             .arg(s.id)
                             .arg(QString::fromLatin1(s.table), QString::fromLatin1(s.key))};
}

// PostgreSQL: the list rows of both items in one statement, without going
// back to the withholding rows: their keys numbered in the grid's order (by
// ID number, the larger amount first, tuition first, then by the first
// source row), their payer's total over his groups of both items. Both
// items' groups come by ID number from its index (grouped by sorting, where
// hashing nine texts costs more), so that they are merged and only each
// payer's rows are sorted for the numbers and the totals. Each row keeps
// its group's first and last keys and, of a group of two rows, the amount
// of the last one, so that no statement reads those rows again.
void InsertBankRowsAtOnce(db::Connection& c, const ExportQuery& q) {
    c.Exec(QStringLiteral("SET LOCAL enable_hashagg = off"));
    db::RoomToSortInMemory(c);
    auto groups = [&](const Source& s, QString LevelCodes::*item) {
        // of a group's two rows (a1 at the key x1, a2 at x2 > x1), a2 is
        // (a1 x1 + a2 x2 - (a1 + a2) x1) / (x2 - x1), exact in NUMERIC
        const QString amount = QStringLiteral("s.") + s.amount;
        const QString last =
            QStringLiteral(", CASE WHEN COUNT(*) = 2 THEN CAST((SUM(%1 * s.xid) - SUM(%1) * MIN(s.xid)) / (MAX(s.xid) - "
                           "MIN(s.xid)) AS NUMERIC(14,2)) END AS lastamount")
                .arg(amount);
        return BankGroups(c.backend(), q, s,
                          db::Statement{QStringLiteral("s.idnum, s.stuname, s.bankno, s.Educationname, s.schoolyear, "
                                                       "s.admissiondate, s.departname, s.professionname, s.classname, ")} +
                              CodeByLevel("s.Educationname", q.codes, item) +
                              db::Statement{QStringLiteral(" AS pcode") + last});
    };
    c.Exec(db::Statement{QStringLiteral("INSERT INTO ntaxlncome (ids, %1, amoneys1, lastkey, nrows, lastamount) SELECT "
                                        "ROW_NUMBER() OVER (ORDER BY g.idnum%3, g.amoneys DESC, g.src, g.grp), "
                                        "CAST(? AS DATE), '1', "
                                        "g.Educationname, g.admissiondate, g.schoolyear, g.departname, g.professionname, "
                                        "g.classname, SUBSTR(g.idnum, 1, 18), g.stuname, g.bankno, ?, '转账缴款', "
                                        "'集中汇缴', 0, g.pcode, 1, g.amoneys, 0, g.src, g.grp, %2, g.lastkey, g.nrows, "
                                        "g.lastamount FROM (")
                             .arg(L(kPayerRowColumns),
                                  db::MoneySql(QStringLiteral("SUM(g.amoneys) OVER (PARTITION BY g.idnum%1)")
                                                   .arg(db::CodePointCollation(c.backend()))),
                                  db::CodePointCollation(c.backend())),
                         {q.exportDate, q.bankName}} +
           groups(kTuitionWithholding, &LevelCodes::tuition) + db::Statement{QStringLiteral(" UNION ALL ")} +
           groups(kAccommodationWithholding, &LevelCodes::accommodation) + db::Statement{QStringLiteral(") g")});
}

// Bank withholding: one row per payer, card, study data and item.
void FillBank(db::Connection& c, const ExportQuery& q) {
    if (c.IsPostgres()) {
        InsertBankRowsAtOnce(c, q);
    } else {
        LinkBankGroups(c, q, kTuitionWithholding);
        LinkBankGroups(c, q, kAccommodationWithholding);
        c.Exec(QStringLiteral("INSERT INTO ntaxpayer (payer, total) SELECT payer, %1 FROM ntaxsource GROUP BY payer")
                   .arg(db::MoneySql(QStringLiteral("SUM(amount)"))));
        c.Exec(QStringLiteral("INSERT INTO ntaxlncome (") + L(kPayerRowColumns) +
               QStringLiteral(", amoneys1, lastkey, nrows) ") +
               BankRows(c, q, kTuitionWithholding, &LevelCodes::tuition) + db::Statement{QStringLiteral(" UNION ALL ")} +
               BankRows(c, q, kAccommodationWithholding, &LevelCodes::accommodation));
    }
    LinkBankMembers(c, q);
}

// Loan parts of one item, one row per ledger row not yet exported.
db::Statement LoanRows(const ExportQuery& q, const Source& s, QString LevelCodes::*item) {
    return db::Statement{QStringLiteral("SELECT s.paydate AS paydate, '3' AS code, s.Educationname, s.admissiondate, "
                                        "s.schoolyear, s.departname, s.professionname, s.classname, SUBSTR(s.idnum, 1, "
                                        "18) AS idnum, s.stuname, s.bankno, ? AS bankname, '转账缴款' AS Paymodename, "
                                        "'集中汇缴' AS Payinmetname, 0 AS accountnum, "),
                         {q.bankName}} +
           CodeByLevel("s.Educationname", q.codes, item) +
           db::Statement{QStringLiteral(" AS pcode, 1 AS nums, s.%1 AS amoneys, 0 AS dcmark, %2 AS src, s.idno AS grp "
                                        "FROM costdata s WHERE s.idnum IS NOT NULL AND s.idnum <> '' AND s.%1 > 0 AND "
                                        "s.%3 = 0 AND s.schoolyear = ?")
                             .arg(QString::fromLatin1(s.amount))
                             .arg(s.id)
                             .arg(QString::fromLatin1(s.mark)),
                         {q.year}} +
           LevelFilter("s.Educationname", q) + q.conditions;
}

// Students' cash lines of one item: a payer's unexported lines of one bill,
// level and date paid in cash, summed; study data from the ledger row of the
// fee year, through which the department, major, class and grade narrow.
void FillStudentCash(db::Connection& c, const ExportQuery& q, const Source& s, QString LevelCodes::*item) {
    const QString group = QStringLiteral(
        "r.idnum, r.bankno, r.stuname, r.nontaxbillid, r.educationname, r.duedate, r.mocode, r.schoolyear");
    const QString amount = QStringLiteral("r.") + s.amount;
    const db::Statement from =
        db::Statement{QStringLiteral(" FROM receipt r LEFT JOIN costdata s ON s.idnum = r.idnum AND s.schoolyear = "
                                     "r.schoolyear WHERE r.educationname <> '其它' AND r.fcode = '1' AND r.mocode = '2' "
                                     "AND r.idnum IS NOT NULL AND r.idnum <> '' AND %1 > 0 AND r.%2 = 0 AND "
                                     "r.schoolyear = ?")
                          .arg(amount, QString::fromLatin1(s.mark)),
                      {q.year}} +
        LevelFilter("r.educationname", q) + q.conditions + DateRange("r.duedate", q);
    LinkGroups(c, s, "r.idno", group, from);
    c.Exec(db::Statement{QStringLiteral(
               "INSERT INTO ntaxlncome (nontaxbillid, Educationname, paydate, code, schoolyear, idnum, stuname, bankno, "
               "bankname, Paymodename, Payinmetname, pcode, nums, amoneys, amoneys1, dcmark, src, grp, admissiondate, "
               "departno, departname, professionno, professionname, classno, classname) SELECT r.nontaxbillid, "
               "r.educationname, r.duedate, r.mocode, r.schoolyear, SUBSTR(r.idnum, 1, 18), r.stuname, r.bankno, ?, "
               "'现金缴款', '集中汇缴', "),
                         {q.bankName}} +
           CodeByLevel("r.educationname", q.codes, item) +
           db::Statement{QStringLiteral(", 1, %1, %2, 0, %3, MIN(r.idno), MAX(s.admissiondate), MAX(s.departno), "
                                        "MAX(s.departname), MAX(s.professionno), MAX(s.professionname), MAX(s.classno), "
                                        "MAX(s.classname)")
                             .arg(db::MoneySql("SUM(" + amount + ")"),
                                  db::MoneySql("SUM(r.tuition + r.accommodation)"))
                             .arg(s.id)} +
           from + db::Statement{" GROUP BY " + group});
}

// One line of other payers' vouchers: each unexported line of the fee year
// a row of its own, the voucher's total as the payer's.
void FillOtherPayers(db::Connection& c, const ExportQuery& q, const Source& s, const char* code, const char* quantity) {
    db::Statement select{
        QStringLiteral("INSERT INTO ntaxlncome (nontaxbillid, Educationname, paydate, code, schoolyear, stuname, bankno, "
                       "bankname, Paymodename, Payinmetname, pcode, nums, amoneys, amoneys1, dcmark, src, grp) SELECT "
                       "r.nontaxbillid, r.educationname, r.duedate, r.mocode, r.schoolyear, r.stuname, r.bankno, r.bank, "
                       "CASE WHEN r.mocode = '1' THEN '转账缴款' ELSE '现金缴款' END, '集中汇缴', r.%1, r.%2, r.%3, "
                       "r.sums, 0, %4, r.idno FROM receipt r WHERE r.educationname = '其它' AND r.fcode = '1' AND "
                       "r.mocode IN ('1', '2') AND r.%3 > 0 AND r.%5 = 0 AND r.schoolyear = ?")
            .arg(QString::fromLatin1(code), QString::fromLatin1(quantity), QString::fromLatin1(s.amount))
            .arg(s.id)
            .arg(QString::fromLatin1(s.mark)),
        {q.year}};
    if (!q.level.isEmpty()) select += db::Statement{QStringLiteral(" AND r.educationname = ?"), {q.level}};
    c.Exec(select + DateRange("r.duedate", q));
}

// The source rows behind the list rows (src, srckey, grp): those linked one
// by one in ntaxsource, and of each bank group its first row and, of a
// group of two, its last. SQLite keeps the bank groups in ntaxsource (linked
// by their first rows, with their last keys); PostgreSQL keeps them in the
// list's rows alone.
const char* const kSqliteLinks =
    "(SELECT src, srckey, grp FROM ntaxsource UNION ALL SELECT src, lastkey, grp FROM ntaxsource WHERE nrows = 2)";
const char* const kPostgresLinks =
    "(SELECT src, srckey, grp FROM ntaxsource UNION ALL SELECT src, grp, grp FROM ntaxlncome WHERE nrows IS NOT NULL "
    "UNION ALL SELECT src, lastkey, grp FROM ntaxlncome WHERE nrows = 2)";

// Of the bank groups, the rows after the first that the list rows do not
// hold: on SQLite the last of a group of two and the further rows of larger
// groups, linked in ntaxsource; on PostgreSQL, where a list row holds the
// last row of its group of two, only the further rows of larger groups.
const char* const kSqliteFurtherBankLinks =
    "(SELECT src, srckey, grp FROM ntaxsource WHERE srckey <> grp UNION ALL SELECT src, lastkey, grp FROM ntaxsource "
    "WHERE nrows = 2)";
const char* const kPostgresFurtherBankLinks = "(SELECT src, srckey, grp FROM ntaxsource)";

bool IsWithholding(const Source& s) { return &s == &kTuitionWithholding || &s == &kAccommodationWithholding; }

// The amount, card and name of every source row behind the list, as the
// list's statements read them: what its bills write, which the export's
// claim holds. A bank group's first row is held by its list row: its card
// and name are the group's, its amount the group's sum less its other
// rows'; so is, on PostgreSQL, the last row of a group of two, with the
// amount its list row keeps. The links name each source row once, so
// nothing sorts them to make them distinct.
void HoldSourceRows(db::Connection& c, const ExportQuery& q) {
    for (const Source* s : SourcesOf(q)) {
        const QString links = L(IsWithholding(*s) ? (c.IsPostgres() ? kPostgresFurtherBankLinks : kSqliteFurtherBankLinks)
                                                  : (c.IsPostgres() ? kPostgresLinks : kSqliteLinks));
        c.Exec(QStringLiteral("INSERT INTO ntaxheld (src, srckey, grp, amount, bankno, stuname) SELECT l.src, "
                              "l.srckey, l.grp, s.%1, s.bankno, s.stuname FROM %2 l JOIN %3 s ON s.%4 = l.srckey WHERE "
                              "l.src = %5")
                   .arg(QString::fromLatin1(s->amount), links, QString::fromLatin1(s->table), QString::fromLatin1(s->key))
                   .arg(s->id));
    }
}

// The payer's total: all his rows of the list.
const char* const kPayerTotal =
    "UPDATE ntaxlncome SET amoneys1 = (SELECT %1 FROM ntaxlncome o WHERE o.idnum = ntaxlncome.idnum)";

// The source rows behind the list (of one list row's group, when given)
// as its statements read them: each row's key, amount, card and name, what
// its bills write. A bank group's rows after the first as held; its last
// row of two as its list row keeps it; its first row as its list row holds
// it (the group's sum less the others).
db::Statement ListedAsRead(const Source& s, const QVariant& group = QVariant()) {
    const bool one = group.isValid();
    const QString ofGroup = one ? QStringLiteral(" AND grp = ?") : QString();
    const QString ofListRow = one ? QStringLiteral(" AND n.grp = ?") : QString();
    const QVariantList groupBind = one ? QVariantList{group} : QVariantList();
    db::Statement listed{"SELECT srckey, amount, bankno, stuname FROM ntaxheld WHERE src = ?" + ofGroup,
                         QVariantList{s.id} + groupBind};
    if (IsWithholding(s))
        listed += db::Statement{" UNION ALL SELECT n.lastkey, n.lastamount, n.bankno, n.stuname FROM ntaxlncome n "
                                "WHERE n.src = ?" +
                                    ofListRow +
                                    " AND n.lastamount IS NOT NULL UNION ALL SELECT n.grp, COALESCE(n.amoneys, 0) - "
                                    "COALESCE(o.amount, 0) - COALESCE(n.lastamount, 0), n.bankno, n.stuname FROM "
                                    "ntaxlncome n LEFT JOIN (SELECT grp, SUM(amount) AS amount FROM ntaxheld WHERE src "
                                    "= ? GROUP BY grp) o ON o.grp = n.grp WHERE n.src = ?" +
                                    ofListRow,
                                QVariantList{s.id} + groupBind + QVariantList{s.id, s.id} + groupBind};
    return listed;
}

// Marks the source rows `listed` (ListedAsRead) names from 0 to 1, each
// while it still holds the amount, card and name the list was made from.
void ClaimListed(db::Connection& c, const Source& s, const db::Statement& listed,
                 const std::optional<db::Stamp>& stamp = {}) {
    const QString amount = QString::fromLatin1(s.amount);
    const db::ClaimSpec spec{QString::fromLatin1(s.table), QString::fromLatin1(s.key), {QString::fromLatin1(s.mark)},
                             kChanged};
    db::ClaimAsListed(c, spec, {amount, QStringLiteral("bankno"), QStringLiteral("stuname")}, {amount}, listed, stamp);
}

}  // namespace

QString LookUpItemCodes(db::Connection& c, ExportQuery& q) {
    q.codes.clear();
    const QStringList levels = q.level.isEmpty() ? QStringList{kUndergraduate, kJuniorCollege} : QStringList{q.level};
    for (const QString& level : levels) {
        LevelCodes codes{level, {}, {}};
        QSqlQuery rows = c.Exec(QStringLiteral("SELECT proname, pcode FROM projectname WHERE educationname = ? ORDER BY eid"),
                                {level});
        while (rows.next()) {
            const QString item = ui::Trimmed(rows.value(0).toString());
            const QString code = ui::Trimmed(rows.value(1).toString());
            if (item == QStringLiteral("学费")) codes.tuition = code;
            else if (item == QStringLiteral("住宿费")) codes.accommodation = code;
        }
        q.codes << codes;
    }
    for (const LevelCodes& codes : q.codes) {
        if (!codes.tuition.isEmpty() && !codes.accommodation.isEmpty()) continue;
        if (!q.level.isEmpty()) return QStringLiteral("没有选定学历层次的收费项目编码，请先进行设置。");
        return codes.level == kUndergraduate ? QStringLiteral("没有本科学历层次的收费项目编码，请先进行设置。")
                                             : QStringLiteral("没有专科学历层次的收费项目编码，请先进行设置。");
    }
    return QString();
}

QString ListLinksSql(db::Backend backend) {
    return L(backend == db::Backend::PostgreSQL ? kPostgresLinks : kSqliteLinks);
}

void EnsureExportTables(db::Connection& c) {
    // the list's key, filled by the database or numbered by the fill, needs
    // no index: on PostgreSQL one would only slow the fill
    QString columns = L(kListColumns);
    if (c.IsPostgres()) columns.replace(QStringLiteral("{ID}"), QStringLiteral("SERIAL"));
    schema::ExecDdl(c, "CREATE TEMP TABLE IF NOT EXISTS ntaxlncome (" + columns + ")");
    c.Exec(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS ntaxsource (src INTEGER, srckey INTEGER, grp INTEGER, amount NUMERIC(14,2), "
        "payer VARCHAR(18), lastkey INTEGER, nrows INTEGER)"));
    // each list row looks up its payer's total by the key; SQLite keeps the
    // rows in the key's own tree, with no second one beside it
    c.Exec(QStringLiteral(
               "CREATE TEMP TABLE IF NOT EXISTS ntaxpayer (payer VARCHAR(18) PRIMARY KEY, total NUMERIC(14,2))") +
           (c.IsPostgres() ? QString() : QStringLiteral(" WITHOUT ROWID")));
    c.Exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ntaxheld (src INTEGER, srckey INTEGER, grp INTEGER, amount "
                          "NUMERIC(14,2), bankno VARCHAR(40), stuname VARCHAR(60))"));
}

void FillExportList(db::Connection& c, const ExportQuery& q) {
    // the list and the source rows kept for its export read alike
    db::ReadOneSnapshot(c);
    EnsureExportTables(c);
    // PostgreSQL keeps deleted rows of a TEMP table (no vacuum reaches it),
    // and every later query of the session would read them again
    if (c.IsPostgres()) {
        c.Exec(QStringLiteral("TRUNCATE ntaxsource, ntaxpayer, ntaxheld, ntaxlncome"));
    } else {
        c.Exec(QStringLiteral("DELETE FROM ntaxsource"));
        c.Exec(QStringLiteral("DELETE FROM ntaxpayer"));
        c.Exec(QStringLiteral("DELETE FROM ntaxheld"));
        c.Exec(QStringLiteral("DELETE FROM ntaxlncome"));
    }
    if (q.kind == ExportKind::Others) {
        if (q.source != ExportSource::Cash) throw db::DbError(QStringLiteral("银行代扣或助学贷款无其它收费项，没有需导出的数据。"));
        FillOtherPayers(c, q, kVoucherLine1, "tcode", "nums1");
        FillOtherPayers(c, q, kVoucherLine2, "acode", "nums2");
        FillOtherPayers(c, q, kVoucherLine3, "bcode", "nums3");
    } else {
        switch (q.source) {
        case ExportSource::Bank:
            FillBank(c, q);
            break;
        case ExportSource::Loan:
            InsertWithPayerTotals(c, LoanRows(q, kTuitionLoan, &LevelCodes::tuition),
                                  LoanRows(q, kAccommodationLoan, &LevelCodes::accommodation));
            break;
        case ExportSource::Cash:
            FillStudentCash(c, q, kVoucherLine1, &LevelCodes::tuition);
            FillStudentCash(c, q, kVoucherLine2, &LevelCodes::accommodation);
            break;
        }
    }
    // a row of its own stands for its source row; of the grouped rows only
    // the groups listed keep their source rows (bank rows are linked only
    // for the groups listed)
    if (q.source != ExportSource::Bank || q.kind != ExportKind::Students) {
        c.Exec(QStringLiteral("INSERT INTO ntaxsource (src, srckey, grp) SELECT src, grp, grp FROM ntaxlncome WHERE src "
                              "IN (3, 4) OR (src IN (5, 6, 7) AND idnum IS NULL)"));
        c.Exec(QStringLiteral("DELETE FROM ntaxsource WHERE (src, grp) NOT IN (SELECT src, grp FROM ntaxlncome)"));
    }
    HoldSourceRows(c, q);
}

namespace {

// PostgreSQL numbers the students' bank rows in their department order as
// it fills them.
bool NumberedInDepartmentOrder(db::Backend backend, ExportSource source) {
    return source == ExportSource::Bank && backend == db::Backend::PostgreSQL;
}

// The department order of bank and loan rows, which carry no department,
// major or class codes: by ID number, a payer's larger amount first, of
// equal amounts tuition first, then by the first source row. Each term is
// a column and the list's field of it.
struct OrderTerm {
    const char* column;
    const char* field;
    bool descending;
};
const OrderTerm kPayerOrder[] = {
    {"idnum", "身份证号", false}, {"amoneys", "金额", true}, {"src", "src", false}, {"grp", "grp", false}, {"ids", "ids", false}};

QList<db::DataSet::SortField> PayerSortFields() {
    QList<db::DataSet::SortField> fields;
    for (const OrderTerm& t : kPayerOrder) fields << db::DataSet::SortField{QString::fromUtf8(t.field), t.descending};
    return fields;
}

QString PayerOrderBy(db::Backend backend) {
    QStringList terms;
    for (const OrderTerm& t : kPayerOrder)
        terms << QString::fromLatin1(t.column) + (t.descending ? QStringLiteral(" DESC") : QString());
    terms.first() += db::CodePointOrder(backend);  // the ID number
    return terms.join(QStringLiteral(", "));
}

// The list's order: for other payers by date; else in name order for the
// export or department order for the grid.
enum class ListOrder { Department, Name };
QString ListOrderBy(db::Backend backend, ExportSource source, ExportKind kind, ListOrder order) {
    const QString byCode = db::CodePointOrder(backend);
    if (kind == ExportKind::Others)
        return QStringLiteral(" ORDER BY paydate, stuname%1, amoneys DESC, ids").arg(byCode);
    if (NumberedInDepartmentOrder(backend, source))
        return order == ListOrder::Name ? QStringLiteral(" ORDER BY stuname%1, ids").arg(byCode)
                                        : QStringLiteral(" ORDER BY ids");
    if (source != ExportSource::Cash) {
        const QString payers = PayerOrderBy(backend);
        return order == ListOrder::Name ? QStringLiteral(" ORDER BY stuname%1, ").arg(byCode) + payers
                                        : QStringLiteral(" ORDER BY ") + payers;
    }
    if (order == ListOrder::Name) return QStringLiteral(" ORDER BY stuname%1, idnum%1, amoneys DESC, ids").arg(byCode);
    return QStringLiteral(" ORDER BY COALESCE(departno, '')%1, COALESCE(professionno, '')%1, COALESCE(classno, '')%1, "
                          "idnum%1, amoneys DESC, ids")
        .arg(byCode);
}

// The list's columns, titled as the export reads them, in no order.
QString ListSelect(ExportSource source, ExportKind kind) {
    if (kind == ExportKind::Others)
        return QStringLiteral(
            "SELECT nontaxbillid \"票号\", stuname \"姓名\", Paymodename \"缴款方式名称\", Payinmetname \"收缴方式名称\", "
            "paydate \"票据日期\", bankno \"缴款人账户\", bankname \"缴款人开户银行\", pcode \"项目编号\", nums \"数量\", "
            "amoneys \"金额\", amoneys1 \"合计\", ids FROM ntaxlncome");
    if (source == ExportSource::Cash)
        return QStringLiteral(
            "SELECT nontaxbillid \"票号\", idnum \"身份证号\", stuname \"姓名\", Paymodename \"缴款方式名称\", "
            "Payinmetname \"收缴方式名称\", paydate \"票据日期\", pcode \"项目编号\", nums \"数量\", amoneys \"金额\", "
            "amoneys1 \"合计\", classname \"班级名称\", ids FROM ntaxlncome");
    // with the source and group of each row, which order a payer's rows
    return QStringLiteral(
        "SELECT idnum \"身份证号\", stuname \"姓名\", Paymodename \"缴款方式名称\", Payinmetname \"收缴方式名称\", "
        "paydate \"票据日期\", bankno \"缴款人账户\", bankname \"缴款人开户银行\", pcode \"项目编号\", nums \"数量\", "
        "amoneys \"金额\", amoneys1 \"合计\", classname \"班级名称\", ids, src, grp FROM ntaxlncome");
}

// The fields of the list that the grid does not show.
QStringList HiddenFields(ExportSource source, ExportKind kind) {
    if (kind == ExportKind::Others || source == ExportSource::Cash) return {QStringLiteral("ids")};
    return {QStringLiteral("ids"), QStringLiteral("src"), QStringLiteral("grp")};
}

// The SELECT of the list as shown: in department order for the grid or in
// name order for the export.
QString ExportListSql(db::Backend backend, ExportSource source, ExportKind kind, ListOrder order) {
    return ListSelect(source, kind) + ListOrderBy(backend, source, kind, order);
}

}  // namespace

void OpenExportListInNameOrder(db::Connection& c, ExportSource source, ExportKind kind, db::DataSet& rows) {
    const QString nameOrder = ExportListSql(c.backend(), source, kind, ListOrder::Name);
    if (c.backend() != db::Backend::SQLite || source == ExportSource::Cash || kind == ExportKind::Others) {
        rows.Open(nameOrder);
        return;
    }
    // read as they lie and sorted in memory as SQLite orders them: by the
    // name, then as a payer's rows go
    db::DataSet asRead(nullptr, &c);
    asRead.Open(ListSelect(source, kind));
    const QList<db::DataSet::SortField> byName{{QStringLiteral("姓名"), false}};
    rows.OpenInFieldOrderOf({nameOrder}, asRead, byName + PayerSortFields());
}

db::DataSet& OpenExportList(db::Connection& c, ExportSource source, ExportKind kind, db::DataSet& byDepartment,
                            db::DataSet& byName) {
    byDepartment.Close();
    byName.Close();
    const db::Backend backend = c.backend();
    const QString nameOrder = ExportListSql(backend, source, kind, ListOrder::Name);
    const QString ids = QStringLiteral("ids");
    if (kind == ExportKind::Others) {
        byName.Open(nameOrder);
        byName.SetFieldVisible(ids, false);
        return byName;
    }
    const QString departmentOrder = ExportListSql(backend, source, kind, ListOrder::Department);
    if (NumberedInDepartmentOrder(backend, source)) {
        // the rows read once as they lie, with no sort of whole rows; the
        // department order is that of their keys; the name order, by code
        // point as the database is told to order it, sorted in memory
        byName.Open(ListSelect(source, kind));
        byDepartment.OpenInKeyOrderOf({departmentOrder}, byName, ids);
        byName.OpenInTextOrderOf({nameOrder}, byDepartment, QStringLiteral("姓名"));
    } else if (backend == db::Backend::SQLite && source != ExportSource::Cash) {
        // the rows read once as they lie and sorted in memory as SQLite
        // orders them (its own sort of the whole rows costs more than
        // reading them): the department order, and the name order, which is
        // the department order's after the name
        byName.Open(ListSelect(source, kind));
        byDepartment.OpenInFieldOrderOf({departmentOrder}, byName, PayerSortFields());
        byName.OpenInTextOrderOf({nameOrder}, byDepartment, QStringLiteral("姓名"));
    } else {
        // the same rows in name order: only their order is read
        byDepartment.Open(departmentOrder);
        byName.OpenInOrderOf({nameOrder}, byDepartment, ids,
                             {QStringLiteral("SELECT ids FROM ntaxlncome") +
                              ListOrderBy(backend, source, kind, ListOrder::Name)});
    }
    for (const QString& field : HiddenFields(source, kind)) {
        byDepartment.SetFieldVisible(field, false);
        byName.SetFieldVisible(field, false);
    }
    return byDepartment;
}

int PayerCount(db::Connection& c) {
    return c.Scalar(QStringLiteral("SELECT COUNT(DISTINCT idnum) FROM ntaxlncome")).toInt();
}

int PayerCount(const db::DataSet& list) {
    const QString id = QStringLiteral("身份证号");
    return list.HasField(id) ? list.DistinctCount(id) : 0;
}

void RemoveInvoicedRow(db::Connection& c, qlonglong ids) {
    QSqlQuery row = c.Exec(QStringLiteral("SELECT src, grp, idnum FROM ntaxlncome WHERE ids = ?"), {ids});
    if (!row.next()) throw db::DbError(QStringLiteral("导出清单中没有这条记录。"));
    const int src = row.value(0).toInt();
    const QVariant grp = row.value(1);
    const QString idnum = row.value(2).toString();
    if (src != kTuitionWithholding.id && src != kAccommodationWithholding.id)
        throw db::DbError(QStringLiteral("只能删除银行代扣数据。"));
    // the rows behind it as listed, as the export claims them
    ClaimListed(c, SourceById(src), ListedAsRead(SourceById(src), grp));
    c.Exec(QStringLiteral("DELETE FROM ntaxsource WHERE src = ? AND grp = ?"), {src, grp});
    c.Exec(QStringLiteral("DELETE FROM ntaxheld WHERE src = ? AND grp = ?"), {src, grp});
    c.Exec(QStringLiteral("DELETE FROM ntaxlncome WHERE ids = ?"), {ids});
    c.Exec(L(kPayerTotal).arg(db::MoneySql("SUM(o.amoneys)")) + QStringLiteral(" WHERE idnum = ?"), {idnum});
}

void MarkListExported(db::Connection& c, const QString& batchNo) {
    for (const Source* s : kSources) {
        const db::Statement listed = ListedAsRead(*s);
        if (!c.Scalar(db::Statement{"SELECT 1 FROM (" + listed.text + ") x LIMIT 1", listed.binds}).isValid()) continue;
        // a bank list's rows go out under the batch number
        std::optional<db::Stamp> batch;
        if (!batchNo.isEmpty() && IsWithholding(*s)) batch = db::Stamp{QStringLiteral("batno"), batchNo};
        ClaimListed(c, *s, listed, batch);
    }
    c.Exec(QStringLiteral("UPDATE ntaxlncome SET dcmark = 1"));
}

}  // namespace nontax
