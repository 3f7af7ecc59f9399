#include "nontax/CollectionAnalysis.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "schema/Schema.h"

namespace nontax {
namespace {

// One block of the result: a fee item of the ledger (due, collected and
// loan part) or the total over the four, with its eight result columns.
struct Block {
    const char* item;  // "学费"; "" for the total
    const char* due;   // ledger column of the due, also the result's
    const char* paid;  // ledger column of the collected amount, also the result's
    const char* loan;  // ledger column of the loan part
    const char* owed;
    const char* countDue;
    const char* countPaid;
    const char* countOwed;
    const char* rate;
    const char* arrearsRate;
};

const Block kItems[] = {
    {"学费", "tuitionstandard", "tuition", "tloan", "Arrtuition", "counttuitionstandard", "counttuition",
     "countArrtuition", "Ratiotuition", "aRatiotuition"},
    {"住宿费", "accommodationstandard", "accommodation", "aloan", "Arraccommodation", "countaccommodationstandard",
     "countaccommodation", "countArraccommodation", "Ratioaccommodation", "aRatioaccommodation"},
    {"教材费", "bookfeestandard", "bookfee", "bloan", "Arrbookfee", "countbookfeestandard", "countbookfee",
     "countArrbookfee", "Ratiobookfee", "aRatiobookfee"},
    {"军训费", "Mitrainingstandard", "Mitraining", "mloan", "ArrMitraining", "countMitrainingstandard",
     "countMitraining", "countArrMitraining", "RatioMitraining", "aRatioMitraining"},
};
const Block kTotal = {"", "Stotal", "Htotal", "", "Ototal", "scount", "hcount", "ocount", "Ratiototal", "aRatiototal"};

// The result table of the session. The running number of the by-standard
// rows is text in admissiondate; itemno and feestandard order those rows.
QString ResultTableDdl() {
    QStringList columns = {"xid {ID}", "Project VARCHAR(60)", "admissiondate VARCHAR(10)", "educationname VARCHAR(30)",
                           "itemno INTEGER", "feestandard NUMERIC(14,2)"};
    auto add = [&](const Block& b) {
        for (const char* amount : {b.due, b.paid, b.owed}) columns << QString::fromLatin1(amount) + " NUMERIC(14,2)";
        for (const char* count : {b.countDue, b.countPaid, b.countOwed}) columns << QString::fromLatin1(count) + " INTEGER";
        for (const char* rate : {b.rate, b.arrearsRate}) columns << QString::fromLatin1(rate) + " FLOAT";
    };
    for (const Block& b : kItems) add(b);
    columns << "refund NUMERIC(14,2)";
    add(kTotal);
    return "CREATE TEMP TABLE IF NOT EXISTS chStatistics (" + columns.join(", ") + ")";
}

QString L(const char* text) { return QString::fromUtf8(text); }
QString Sum(const QString& expression) { return db::MoneySql("SUM(" + expression + ")"); }
// How many rows meet the condition; NULL (an empty count) when none does.
QString CountWhere(const QString& condition) { return "SUM(CASE WHEN " + condition + " THEN 1 END)"; }
// How many students of the per-student rows meet the condition, as the
// office counts them: by ID number, so a row without one is not counted;
// NULL when no row meets it, 0 when only such rows do.
QString CountStudentsWhere(const QString& condition) {
    return "SUM(CASE WHEN " + condition + " THEN CASE WHEN s.idnum IS NULL THEN 0 ELSE 1 END END)";
}

// --- the grouped modes

struct Grouping {
    QString columns;      // the result's key columns
    QString expressions;  // what fills them, of the per-student rows
};

Grouping GroupingOf(AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::Overall: return {"Project", "s.departname"};
    case AnalysisMode::ByGrade: return {"Project, admissiondate", "s.departname, s.admissiondate"};
    case AnalysisMode::ByLevelAndGrade:
        return {"Project, educationname, admissiondate", "s.departname, s.educationname, s.admissiondate"};
    case AnalysisMode::ByLevel: return {"Project", "s.educationname"};
    case AnalysisMode::ByStandard: break;
    }
    return {};
}

// One row per student of the slice (department, level, grade, ID number
// and name), his amounts summed over its fee years; paid is collected plus
// the loan part.
db::Statement PerStudent(const db::Statement& slice) {
    QStringList sums;
    QStringList dues, paids;
    for (const Block& b : kItems) {
        const QString due = L(b.due), paid = L(b.paid) + "+" + L(b.loan);
        sums << Sum(due) + " AS " + L(b.due);
        sums << Sum(paid) + " AS " + L(b.paid);
        sums << Sum(due + "-" + L(b.paid) + "-" + L(b.loan)) + " AS " + L(b.owed);
        dues << due;
        paids << paid;
    }
    sums << Sum("refund+refund1") + " AS refund";
    sums << Sum(dues.join('+')) + " AS Stotal" << Sum(paids.join('+')) + " AS Htotal"
         << Sum(dues.join('+') + "-(" + paids.join('+') + ")") + " AS Ototal";
    const QString keys = QStringLiteral("departname, educationname, admissiondate, idnum, stuname");
    return "SELECT " + keys + ", " + sums.join(", ") + " FROM costdata" + slice + db::Statement{" GROUP BY " + keys};
}

void InsertGroups(db::Connection& c, AnalysisMode mode, const db::Statement& slice) {
    const Grouping g = GroupingOf(mode);
    QStringList columns, values;
    auto add = [&](const Block& b) {
        const QString due = "s." + L(b.due), paid = "s." + L(b.paid);
        columns << L(b.due) << L(b.paid) << L(b.owed) << L(b.countDue) << L(b.countPaid) << L(b.countOwed);
        values << Sum(due) << Sum(paid) << Sum("s." + L(b.owed)) << CountStudentsWhere(due + " > 0")
               << CountStudentsWhere(paid + " >= " + due) << CountStudentsWhere(paid + " < " + due);
    };
    for (const Block& b : kItems) add(b);
    columns << "refund";
    values << Sum("s.refund");
    add(kTotal);
    // the groups keyed in their order, which orders the rows of equal headings
    QStringList order = g.expressions.split(", ");
    for (QString& key : order) key += db::CodePointOrder(c.backend());
    c.Exec("INSERT INTO chStatistics (" + g.columns + ", " + columns.join(", ") + ") SELECT " + g.expressions + ", " +
               values.join(", ") + " FROM (" + PerStudent(slice) +
               db::Statement{") s GROUP BY " + g.expressions + " ORDER BY " + order.join(", ")});
}

// "总计": every group row summed, counts included.
void InsertGrandTotal(db::Connection& c) {
    QStringList columns, values;
    auto add = [&](const Block& b) {
        for (const char* amount : {b.due, b.paid, b.owed}) {
            columns << L(amount);
            values << Sum(L(amount));
        }
        for (const char* count : {b.countDue, b.countPaid, b.countOwed}) {
            columns << L(count);
            values << "SUM(" + L(count) + ")";
        }
    };
    for (const Block& b : kItems) add(b);
    columns << "refund";
    values << Sum("refund");
    add(kTotal);
    c.Exec("INSERT INTO chStatistics (Project, " + columns.join(", ") + ") SELECT '总计', " + values.join(", ") +
           " FROM chStatistics");
}

// --- the by-standard mode

// One row per fee standard of an item: the ledger rows that have it, their
// sums, how many there are, how many are paid in full and how many owe.
void InsertStandards(db::Connection& c, int itemNo, const Block& b, const db::Statement& slice) {
    const QString due = L(b.due), paid = L(b.paid) + "+" + L(b.loan);
    const QString paidRounded = db::MoneySql(paid);
    c.Exec(QStringLiteral("INSERT INTO chStatistics (Project, itemno, feestandard, tuitionstandard, tuition, "
                          "Arrtuition, counttuitionstandard, counttuition, countArrtuition) SELECT '%1', %2, %3, ")
                   .arg(L(b.item))
                   .arg(itemNo)
                   .arg(due) +
               Sum(due) + ", " + Sum(paid) + ", " + Sum(due + "-" + L(b.paid) + "-" + L(b.loan)) + ", COUNT(*), " +
               CountWhere(paidRounded + " >= " + due) + ", " + CountWhere(paidRounded + " < " + due) +
               " FROM costdata" + slice + db::Statement{" GROUP BY " + due});
}

// The item's subtotal over its standards; a row also when it has none.
void InsertSubtotal(db::Connection& c, int itemNo, const Block& b) {
    c.Exec(QStringLiteral("INSERT INTO chStatistics (Project, itemno, tuitionstandard, counttuitionstandard, "
                          "tuition, counttuition, Arrtuition, countArrtuition) SELECT '%1小计', %2, %3, "
                          "SUM(counttuitionstandard), %4, SUM(counttuition), %5, SUM(countArrtuition) "
                          "FROM chStatistics WHERE itemno = %2 AND feestandard IS NOT NULL")
               .arg(L(b.item))
               .arg(itemNo)
               .arg(Sum("tuitionstandard"), Sum("tuition"), Sum("Arrtuition")));
}

// "合计": the three amounts of the subtotals; no counts.
void InsertStandardsTotal(db::Connection& c) {
    c.Exec(QStringLiteral("INSERT INTO chStatistics (Project, itemno, tuitionstandard, tuition, Arrtuition) "
                          "SELECT '合计', 5, %1, %2, %3 FROM chStatistics WHERE feestandard IS NULL")
               .arg(Sum("tuitionstandard"), Sum("tuition"), Sum("Arrtuition")));
}

// The running numbers in one statement: by item, then by standard, each
// item's subtotal after its standards, the total last.
void NumberRows(db::Connection& c) {
    c.Exec(
        "UPDATE chStatistics SET admissiondate = CAST((SELECT COUNT(*) FROM chStatistics o WHERE o.itemno < "
        "chStatistics.itemno OR (o.itemno = chStatistics.itemno AND (chStatistics.feestandard IS NULL OR "
        "o.feestandard <= chStatistics.feestandard))) AS VARCHAR(10))");
}

// --- rates

// Paid and owed as percent of the due, from the exact amounts; none where
// nothing is due.
void SetRates(db::Connection& c, const QList<const Block*>& blocks) {
    QStringList read, set;
    for (const Block* b : blocks) {
        read << L(b->due) << L(b->paid) << L(b->owed);
        set << L(b->rate) + " = ?" << L(b->arrearsRate) + " = ?";
    }
    struct Rates {
        QVariant key;
        QVariantList values;
    };
    QList<Rates> rows;
    QSqlQuery q = c.Exec("SELECT xid, " + read.join(", ") + " FROM chStatistics");
    const QVariant none{QMetaType(QMetaType::Double)};
    while (q.next()) {
        Rates r{q.value(0), {}};
        for (int i = 0; i < blocks.size(); ++i) {
            const QVariant due = q.value(1 + 3 * i);
            const db::Money d = db::Money::FromVariant(due);
            if (due.isNull() || d <= db::Money()) {
                r.values << none << none;
                continue;
            }
            const double whole = double(d.Fen());
            r.values << double(db::Money::FromVariant(q.value(2 + 3 * i)).Fen()) * 100.0 / whole
                     << double(db::Money::FromVariant(q.value(3 + 3 * i)).Fen()) * 100.0 / whole;
        }
        rows << r;
    }
    q.finish();
    const QString update = "UPDATE chStatistics SET " + set.join(", ") + " WHERE xid = ?";
    for (const Rates& r : rows) c.Exec(update, r.values + QVariantList{r.key});
}

// --- the result

struct Heading {
    const char* column;
    const char* title;
};

QString Titled(const QList<Heading>& headings) {
    QStringList parts;
    for (const Heading& h : headings) parts << L(h.column) + " AS \"" + L(h.title) + "\"";
    return parts.join(", ");
}

// The forty columns of the grouped modes, in five blocks.
QString GroupedColumns() {
    QStringList parts;
    for (const Block& b : kItems) {
        const QString item = L(b.item);
        const QStringList titles = {"应交" + item,       "已交" + item,       "欠交" + item,
                                    "应交" + item + "人数", "已交清" + item + "人数", "未交清" + item + "人数",
                                    item + "缴费率%",     item + "欠费率%"};
        const char* columns[] = {b.due, b.paid, b.owed, b.countDue, b.countPaid, b.countOwed, b.rate, b.arrearsRate};
        for (int i = 0; i < 8; ++i) parts << L(columns[i]) + " AS \"" + titles[i] + "\"";
    }
    parts << Titled({{"Stotal", "应交合计"},
                     {"Htotal", "已交合计"},
                     {"Ototal", "欠交合计"},
                     {"scount", "应交人数合计"},
                     {"hcount", "已交清人数合计"},
                     {"ocount", "未交清人数合计"},
                     {"Ratiototal", "综合缴费率%"},
                     {"aRatiototal", "综合欠费率%"}});
    return parts.join(", ");
}

// ORDER BY the result's columns of texts, then the total due, each with
// empty values first as on either back end.
QString OrderBy(db::Backend backend, const QStringList& texts) {
    QStringList parts;
    for (const QString& column : texts) parts << column + db::CodePointOrder(backend);
    parts << QStringLiteral("Stotal NULLS FIRST");
    return " ORDER BY " + parts.join(", ") + ", xid";
}

}  // namespace

void RunCollectionAnalysis(db::Connection& c, AnalysisMode mode, const db::Statement& slice,
                           const std::function<void()>& step) {
    auto stepped = [&] {
        if (step) step();
    };
    schema::ExecDdl(c, ResultTableDdl());
    c.Exec("DELETE FROM chStatistics");
    stepped();
    if (mode != AnalysisMode::ByStandard) {
        InsertGroups(c, mode, slice);
        stepped();
        InsertGrandTotal(c);
        stepped();
        QList<const Block*> blocks;
        for (const Block& b : kItems) blocks << &b;
        SetRates(c, blocks << &kTotal);
        stepped();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        InsertStandards(c, i + 1, kItems[i], slice);
        stepped();
        InsertSubtotal(c, i + 1, kItems[i]);
        stepped();
    }
    InsertStandardsTotal(c);
    stepped();
    NumberRows(c);
    stepped();
    SetRates(c, {&kItems[0]});
    stepped();
}

QString AnalysisResultSql(db::Backend backend, AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::Overall:
        return "SELECT Project AS \"项目名称\", " + GroupedColumns() + " FROM chStatistics" + OrderBy(backend, {});
    case AnalysisMode::ByGrade:
        return "SELECT Project AS \"项目名称\", admissiondate AS \"级次\", " + GroupedColumns() + " FROM chStatistics" +
               OrderBy(backend, {"Project", "admissiondate"});
    case AnalysisMode::ByLevelAndGrade:
        return "SELECT Project AS \"项目名称\", educationname AS \"学历层次\", admissiondate AS \"级次\", " +
               GroupedColumns() + " FROM chStatistics" +
               OrderBy(backend, {"Project", "educationname", "admissiondate"});
    case AnalysisMode::ByLevel:
        return "SELECT Project AS \"学历层次\", " + GroupedColumns() + " FROM chStatistics" + OrderBy(backend, {});
    case AnalysisMode::ByStandard:
        return "SELECT " +
               Titled({{"admissiondate", "序号"},
                       {"Project", "项目名称"},
                       {"feestandard", "收费标准"},
                       {"tuitionstandard", "应交费用"},
                       {"counttuitionstandard", "应交人数"},
                       {"tuition", "已交费用"},
                       {"counttuition", "已交清人数"},
                       {"Arrtuition", "欠交费用"},
                       {"countArrtuition", "未交清人数"},
                       {"Ratiotuition", "缴费率%"},
                       {"aRatiotuition", "欠费率%"}}) +
               " FROM chStatistics ORDER BY CAST(admissiondate AS INTEGER)";
    }
    return QString();
}

int AnalysisFrozenColumns(AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::ByGrade: return 2;
    case AnalysisMode::ByLevelAndGrade:
    case AnalysisMode::ByStandard: return 3;
    case AnalysisMode::Overall:
    case AnalysisMode::ByLevel: break;
    }
    return 1;
}

int AnalysisProgressMaximum(AnalysisMode mode) { return mode == AnalysisMode::ByStandard ? 40 : 95; }

bool IsRateHeading(const QString& heading) { return heading.endsWith('%'); }

}  // namespace nontax
