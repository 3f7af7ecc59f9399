#include "nontax/Reconciliation.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"

namespace nontax {

namespace {

// The two items the bank export logs, with their withholding tables.
struct Item {
    QString name;   // 学费, 住宿费
    QString table;  // ktuition, kaccommodation
    QString paid;   // the paid part of a withholding row
    QStringList codes;
};

// The result, the session's own: two operators reconciling at once never
// see each other's rows.
const char* const kResultDdl =
    "CREATE TEMP TABLE checktable (schoolyear VARCHAR(4), idnum VARCHAR(18), stuname VARCHAR(60), "
    "proname VARCHAR(50), money NUMERIC(14,2), jmoney NUMERIC(14,2), cmoney NUMERIC(14,2), batno VARCHAR(12), "
    "yy VARCHAR(10))";
// The logged lines of the batches, summed per item, student and batch;
// `listed` when one of them is among the lines the query listed.
const char* const kLinesDdl =
    "CREATE TEMP TABLE dcdzlines (item VARCHAR(10), idnum VARCHAR(18), stuname VARCHAR(60), "
    "batno VARCHAR(12), money NUMERIC(14,2), listed INTEGER)";
// What was withheld per item, student and batch of the query's batches.
const char* const kPaidDdl =
    "CREATE TEMP TABLE dcdzpaid (item VARCHAR(10), idnum VARCHAR(18), stuname VARCHAR(60), "
    "batno VARCHAR(12), paid NUMERIC(14,2))";

// The query's batches, gathered once for the statements that read them.
const char* const kBatchesDdl = "CREATE TEMP TABLE dcdzbatches (batno VARCHAR(12))";

// A student as both sides give him, an empty value and none alike.
QString Key(const QString& alias, const QString& column) {
    return QStringLiteral("COALESCE(TRIM(%1.%2), '')").arg(alias, column);
}

// The item name of a log line's code, NULL for a code of neither.
db::Statement ItemOfCode(const QList<Item>& items) {
    db::Statement s{QStringLiteral("CASE")};
    for (const Item& item : items) {
        QStringList marks;
        for (qsizetype i = 0; i < item.codes.size(); ++i) marks << QStringLiteral("?");
        s += db::Statement{" WHEN TRIM(l.pcode) IN (" + marks.join(", ") + ") THEN ?", {}};
        for (const QString& code : item.codes) s.binds << code;
        s.binds << item.name;
    }
    s.text += QStringLiteral(" END");
    return s;
}

// The batches of the query: those of its logged lines that carry one.
db::Statement Batches(const ReconciliationQuery& q) {
    return db::Statement{QStringLiteral("(SELECT l.batno FROM lntaxlncome l WHERE l.schoolyear = ? AND l.batno <> ''"),
                         {q.year}} +
           q.conditions + db::Statement{QStringLiteral(")")};
}

// The codes of 学费 and 住宿费 of the two degree levels, trimmed, in the
// order read; an item without any is refused.
QList<Item> ItemCodes(db::Connection& c) {
    QList<Item> items = {{QStringLiteral("学费"), QStringLiteral("ktuition"), QStringLiteral("atuition"), {}},
                         {QStringLiteral("住宿费"), QStringLiteral("kaccommodation"),
                          QStringLiteral("aaccommodation"), {}}};
    QSqlQuery rows = c.Exec(QStringLiteral("SELECT proname, pcode FROM projectname WHERE educationname IN (?, ?) "
                                           "ORDER BY eid"),
                            {QStringLiteral("大学专科"), QStringLiteral("大学本科")});
    while (rows.next()) {
        const QString name = rows.value(0).toString().trimmed();
        const QString code = rows.value(1).toString().trimmed();
        for (Item& item : items)
            if (item.name == name && !code.isEmpty() && !item.codes.contains(code)) item.codes << code;
    }
    return items;
}

// The lines that differ, into checktable: the logged and withheld sums of
// a student, item and batch that disagree, the withheld rows never logged,
// the logged lines never withheld.
void FindDifferences(db::Connection& c, const ReconciliationQuery& q, const QList<Item>& items,
                     const db::Statement& item, const db::Statement& batches) {
    // 金额不一致: a listed student's lines of an item and batch against what
    // was withheld of that item stamped with that batch
    c.Exec(QStringLiteral("INSERT INTO checktable (schoolyear, idnum, stuname, proname, batno, money, jmoney, cmoney, "
                          "yy) SELECT ?, g.idnum, g.stuname, g.item, g.batno, g.money, p.paid, ") +
               db::MoneySql(QStringLiteral("g.money - p.paid")) +
               QStringLiteral(", ? FROM dcdzlines g JOIN dcdzpaid p ON p.item = g.item AND p.idnum = g.idnum AND "
                              "p.stuname = g.stuname AND p.batno = g.batno WHERE g.listed = 1 AND g.money <> p.paid"),
           {q.year, kAmountsDiffer});

    // 未导出: a stamped row whose student has no logged line of its item in
    // its batch, row by row
    for (const Item& i : items)
        c.Exec(db::Statement{QStringLiteral("INSERT INTO checktable (schoolyear, idnum, stuname, proname, batno, "
                                            "jmoney, yy) SELECT k.schoolyear, k.idnum, k.stuname, ?, k.batno, k.%1, ? "
                                            "FROM %2 k WHERE k.schoolyear = ? AND k.batno IN ")
                                 .arg(i.paid, i.table),
                             {i.name, kNotExported, q.year}} +
               batches +
               db::Statement{QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dcdzlines g WHERE g.item = ? AND "
                                            "g.idnum = %1 AND g.stuname = %2 AND g.batno = %3)")
                                 .arg(Key("k", "idnum"), Key("k", "stuname"), Key("k", "batno")),
                             {i.name}});

    // 未交费: a listed line whose student has no withholding row of its item
    // stamped with its batch; a code of neither item has none
    c.Exec(db::Statement{QStringLiteral("INSERT INTO checktable (schoolyear, idnum, stuname, proname, batno, money, "
                                        "yy) SELECT l.schoolyear, TRIM(l.idnum), TRIM(l.stuname), TRIM(l.pcode), "
                                        "TRIM(l.batno), l.amoneys, ? FROM lntaxlncome l WHERE l.schoolyear = ?"),
                         {kNotPaid, q.year}} +
           q.conditions +
           db::Statement{QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dcdzpaid p WHERE p.item = ")} + item +
           db::Statement{QStringLiteral(" AND p.idnum = %1 AND p.stuname = %2 AND p.batno = %3)")
                             .arg(Key("l", "idnum"), Key("l", "stuname"), Key("l", "batno"))});
}

}  // namespace

QStringList ExportBatches(db::Connection& c, const QDate& from, const QDate& to) {
    QStringList batches;
    // sorted by code point as the column of the distinct texts says
    QSqlQuery rows = c.Exec(QStringLiteral("SELECT DISTINCT TRIM(batno)%1 FROM lntaxlncome WHERE ")
                                    .arg(db::CodePointCollation(c.backend())) +
                            db::DayRange("paydate", from, to) + db::Statement{" AND TRIM(batno) <> '' ORDER BY 1"});
    while (rows.next()) batches << rows.value(0).toString();
    return batches;
}

db::Statement LoggedLinesSql(const ReconciliationQuery& q) {
    return db::Statement{QStringLiteral("SELECT l.educationname, l.admissiondate, l.paydate, l.departname, "
                                        "l.classname, l.idnum, l.bankno, l.stuname, l.pcode, l.amoneys, l.amoneys1, "
                                        "l.batno FROM lntaxlncome l WHERE l.schoolyear = ?"),
                         {q.year}} +
           q.conditions +
           db::Statement{QStringLiteral(" ORDER BY l.batno%1, l.classname%1, l.idnum%1, l.xid")
                             .arg(db::CodePointOrder(q.backend))};
}

db::Statement StampedRowsSql(const ReconciliationQuery& q, const QString& table) {
    // the amount columns of the table's item
    const QString amount = table == QStringLiteral("kaccommodation") ? QStringLiteral("accommodation")
                                                                      : QStringLiteral("tuition");
    const QString t = table == QStringLiteral("kaccommodation") ? QStringLiteral("kaccommodation")
                                                                 : QStringLiteral("ktuition");
    return db::Statement{QStringLiteral("SELECT k.educationname, k.admissiondate, k.paydate, k.departname, "
                                        "k.classname, k.idnum, k.bankno, k.stuname, k.%1, k.r_%1, k.c_%1, k.anum, "
                                        "k.a%1, k.batno, k.dcmark FROM %2 k WHERE k.schoolyear = ? AND k.batno IN ")
                             .arg(amount, t),
                         {q.year}} +
           Batches(q) +
           db::Statement{QStringLiteral(" ORDER BY k.batno%1, k.classname%1, k.idnum%1, k.xid")
                             .arg(db::CodePointOrder(q.backend))};
}

QString ReconciliationResultSql(db::Backend backend) {
    return QStringLiteral("SELECT schoolyear, idnum, stuname, proname, money, jmoney, cmoney, batno, yy FROM "
                          "checktable ORDER BY batno%1, COALESCE(idnum, '')%1, proname%1, yy%1")
        .arg(db::CodePointOrder(backend));
}

QString Reconcile(db::Connection& c, const ReconciliationQuery& q) {
    const QList<Item> items = ItemCodes(c);
    for (const Item& item : items)
        if (item.codes.isEmpty())
            return QStringLiteral("没有专科或本科学历层次的学费、住宿费收费项目编码，请先进行设置。");

    // made afresh each run: the rows a run leaves cost the next nothing;
    // only the session's own tables of these names go
    const QString own = c.IsPostgres() ? QStringLiteral("pg_temp.") : QStringLiteral("temp.");
    // a year's lines are grouped per student: in memory, not in parts on disk
    db::RoomToSortInMemory(c);
    for (const char* table : {"checktable", "dcdzlines", "dcdzpaid", "dcdzbatches"})
        c.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + own + table);
    for (const char* ddl : {kResultDdl, kLinesDdl, kPaidDdl, kBatchesDdl}) c.Exec(QString::fromLatin1(ddl));
    c.Exec(db::Statement{QStringLiteral("INSERT INTO dcdzbatches (batno) SELECT DISTINCT batno FROM ")} + Batches(q) +
           db::Statement{QStringLiteral(" b")});
    const db::Statement batches{QStringLiteral("(SELECT batno FROM dcdzbatches)")};

    // every logged line of the query's batches, summed per item, student
    // and batch (several cards or classes of one student count once)
    const db::Statement item = ItemOfCode(items);
    c.Exec(db::Statement{QStringLiteral("INSERT INTO dcdzlines (item, idnum, stuname, batno, money, listed) "
                                        "SELECT x.item, x.idnum, x.stuname, x.batno, ") +
                             db::MoneySql(QStringLiteral("SUM(x.amoneys)")) +
                             QStringLiteral(", MAX(x.listed) FROM (SELECT ")} +
           item +
           db::Statement{QStringLiteral(" AS item, %1 AS idnum, %2 AS stuname, %3 AS batno, COALESCE(l.amoneys, 0) "
                                        "AS amoneys, CASE WHEN 1 = 1")
                             .arg(Key("l", "idnum"), Key("l", "stuname"), Key("l", "batno"))} +
           q.conditions +
           db::Statement{QStringLiteral(" THEN 1 ELSE 0 END AS listed FROM lntaxlncome l WHERE l.schoolyear = ? AND "
                                        "l.batno IN "),
                         {q.year}} +
           batches +
           db::Statement{QStringLiteral(") x WHERE x.item IS NOT NULL GROUP BY x.item, x.idnum, x.stuname, x.batno")});

    // what was withheld per item, student and batch
    for (const Item& i : items)
        c.Exec(db::Statement{QStringLiteral("INSERT INTO dcdzpaid (item, idnum, stuname, batno, paid) SELECT ?, %1, "
                                            "%2, %3, %4 FROM %5 k WHERE k.schoolyear = ? AND k.batno IN ")
                                 .arg(Key("k", "idnum"), Key("k", "stuname"), Key("k", "batno"),
                                      db::MoneySql("SUM(COALESCE(k." + i.paid + ", 0))"), i.table),
                             {i.name, q.year}} +
               batches + db::Statement{QStringLiteral(" GROUP BY %1, %2, %3")
                                              .arg(Key("k", "idnum"), Key("k", "stuname"), Key("k", "batno"))});

    // the look-ups below: SQLite finds a student's rows by an index;
    // PostgreSQL hashes them, whatever it takes the session's own tables
    // (which it gathers no figures of) to hold
    if (!c.IsPostgres()) {
        c.Exec(QStringLiteral("CREATE INDEX dcdzlines_key ON dcdzlines (idnum, batno)"));
        c.Exec(QStringLiteral("CREATE INDEX dcdzpaid_key ON dcdzpaid (idnum, batno)"));
    }
    db::JoinedByHash(c, [&] {
        FindDifferences(c, q, items, item, batches);
        return 0;
    });
    return QString();
}

}  // namespace nontax
