#include "queries/FeeStatistics.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"

namespace queries {
namespace {

QString L(const char* text) { return QString::fromLatin1(text); }

// The four fee items of the ledger: due, collected, loan part, daily refund.
struct Item {
    const char* due;
    const char* paid;
    const char* loan;
    const char* refund;
    const char* owed;
};
const Item kItems[] = {
    {"tuitionstandard", "tuition", "tloan", "r_tuition", "owetuition"},
    {"accommodationstandard", "accommodation", "aloan", "r_accommodation", "oweaccommodation"},
    {"bookfeestandard", "bookfee", "bloan", "r_bookfee", "owebookfee"},
    {"Mitrainingstandard", "Mitraining", "mloan", "r_Mitraining", "oweMitraining"},
};

// The register data copied from one ledger row of the student.
const char* const kRegister[] = {"Educationname", "sclassname", "state",   "bankno",        "admissiondate",
                                 "stuno",         "departno",   "classno", "professionname"};

// dues - collected - loan parts + daily refunds of one ledger row
QString Owed() {
    QString e;
    for (const Item& i : kItems) e += "+" + L(i.due) + "-" + L(i.paid) + "-" + L(i.loan) + "+" + L(i.refund);
    return e.mid(1);
}

QString TableDdl() {
    QStringList columns = {"idnum VARCHAR(18)", "stuname VARCHAR(60)"};
    auto amount = [&](const QString& column) { columns << column + " NUMERIC(14,2) NOT NULL DEFAULT 0"; };
    for (const Item& i : kItems) amount(L(i.due));
    for (const Item& i : kItems) amount(L(i.paid));
    for (const Item& i : kItems) amount(L(i.loan));
    for (const char* c : {"cloan", "loan"}) amount(L(c));
    for (const Item& i : kItems) amount(L(i.owed));
    amount("oweztotal");
    for (const Item& i : kItems) amount(L(i.refund));
    for (const char* c : {"refund1", "refund", "arrears"}) amount(L(c));
    columns << "Educationname VARCHAR(30)" << "sclassname VARCHAR(30)" << "state VARCHAR(20)" << "bankno VARCHAR(40)"
            << "admissiondate VARCHAR(10)" << "stuno VARCHAR(30)" << "departno VARCHAR(10)" << "classno VARCHAR(30)"
            << "professionname VARCHAR(60)" << "departname VARCHAR(60)" << "classname VARCHAR(60)";
    return "CREATE TEMP TABLE IF NOT EXISTS costtotal (" + columns.join(", ") + ")";
}

QString Sum(const QString& expression) { return db::MoneySql("SUM(" + expression + ")"); }

// The summed amounts, column by column of costtotal.
void Sums(QStringList& columns, QStringList& values) {
    auto add = [&](const QString& column, const QString& expression) {
        columns << column;
        values << Sum(expression);
    };
    for (const Item& i : kItems) add(L(i.due), L(i.due));
    for (const Item& i : kItems) add(L(i.paid), L(i.paid));
    for (const Item& i : kItems) add(L(i.loan), L(i.loan));
    add("cloan", "cloan");
    add("loan", "loan");
    for (const Item& i : kItems)
        add(L(i.owed), L(i.due) + "-" + L(i.paid) + "-" + L(i.loan) + "+" + L(i.refund));
    add("oweztotal", Owed());
    for (const Item& i : kItems) add(L(i.refund), L(i.refund));
    add("refund1", "refund1");
    add("refund", "refund");
    QString dues, paid;
    for (const Item& i : kItems) {
        dues += "+" + L(i.due);
        paid += "-" + L(i.paid);
    }
    add("arrears", dues.mid(1) + paid + "-loan+refund1+refund");
}

QString Having(StatisticsScope scope) {
    const QString balance = Sum(Owed() + "+refund");
    switch (scope) {
    case StatisticsScope::All: return {};
    case StatisticsScope::Owing: return " HAVING " + balance + " > 0";
    case StatisticsScope::PaidUp: return " HAVING " + balance + " = 0";
    case StatisticsScope::LoanStudents: return " HAVING " + Sum("loan") + " > 0";
    case StatisticsScope::Overpaid: return " HAVING " + balance + " < 0";
    }
    return {};
}

// The register data of each line from one ledger row `r` of the student:
// the columns of the line and the values they take, with the names of its
// department and class as `department` and `klass` give them.
void RegisterData(QStringList& columns, QStringList& values, const QString& department, const QString& klass) {
    for (const char* c : kRegister) {
        columns << L(c);
        values << "r." + L(c);
    }
    columns << "departname" << "classname";
    values << department << klass;
}

// The ledger rows `r` that may give them: of the grade and the fee year when
// given.
db::Statement RegisterRowsOf(const StatisticsRun& run) {
    db::Statement s;
    if (!run.grade.isEmpty()) s += {QStringLiteral(" AND r.admissiondate = ?"), {run.grade}};
    if (!run.lastYear.isEmpty()) s += {QStringLiteral(" AND r.schoolyear = ?"), {run.lastYear}};
    return s;
}

// The row that gives them is the student's latest of those: of the latest
// fee year by code point, the latest made.
QString LatestFirst(db::Backend backend) {
    return "r.schoolyear" + db::CodePointCollation(backend) + " DESC NULLS LAST, r.idno DESC";
}

// The lines of the sums, grouped per student as `g`.
db::Statement GroupedSums(const StatisticsRun& run, QStringList& columns, QStringList& values) {
    QStringList sums, sumValues, grouped;
    Sums(sums, sumValues);
    for (qsizetype i = 0; i < sums.size(); ++i) {
        grouped << sumValues[i] + " AS " + sums[i];
        columns << sums[i];
        values << "g." + sums[i];
    }
    return "(SELECT idnum, stuname, " + grouped.join(", ") + " FROM costdata" + run.where +
           db::Statement{" GROUP BY idnum, stuname" + Having(run.scope) + ") g"};
}

// PostgreSQL: the lines made with their register data, each line written
// once (an update would write each again).
void InsertLinesWithRegisterData(db::Connection& c, const StatisticsRun& run) {
    QStringList columns = {"idnum", "stuname"}, values = {"g.idnum", "g.stuname"};
    const db::Statement lines = GroupedSums(run, columns, values);
    QStringList picked;
    for (const char* column : kRegister) picked << "r." + L(column);
    // The names are joined once per code, not looked up once per line; by
    // hash, as the planner takes the students' latest rows for a handful.
    RegisterData(columns, values, QStringLiteral("d.departname"), QStringLiteral("k.classname"));
    const db::Statement insert =
        "INSERT INTO costtotal (" + columns.join(", ") + ") SELECT " + values.join(", ") + " FROM " + lines +
        db::Statement{" LEFT JOIN (SELECT r.idnum, r.stuname, " + picked.join(", ") +
                      ", ROW_NUMBER() OVER (PARTITION BY r.idnum, r.stuname ORDER BY " + LatestFirst(c.backend()) +
                      ") AS n FROM costdata r WHERE 1 = 1"} +
        RegisterRowsOf(run) +
        db::Statement{QStringLiteral(") r ON r.idnum = g.idnum AND r.stuname = g.stuname AND r.n = 1"
                                     " LEFT JOIN (SELECT departno, MIN(departname) AS departname FROM department"
                                     " GROUP BY departno) d ON d.departno = r.departno"
                                     " LEFT JOIN (SELECT classno, MIN(classname) AS classname FROM class"
                                     " GROUP BY classno) k ON k.classno = r.classno")};
    db::JoinedByHash(c, [&] { return c.ExecAffected(insert); });
}

// SQLite, which updates a row in place at less cost than it picks the rows
// in one pass: the lines, then their register data.
void InsertLinesThenRegisterData(db::Connection& c, const StatisticsRun& run) {
    QStringList columns = {"idnum", "stuname"}, values = {"g.idnum", "g.stuname"};
    const db::Statement lines = GroupedSums(run, columns, values);
    c.Exec("INSERT INTO costtotal (" + columns.join(", ") + ") SELECT " + values.join(", ") + " FROM " + lines);
    QStringList registerColumns, registerValues;
    RegisterData(registerColumns, registerValues,
                 QStringLiteral("(SELECT MIN(d.departname) FROM department d WHERE d.departno = r.departno)"),
                 QStringLiteral("(SELECT MIN(k.classname) FROM class k WHERE k.classno = r.classno)"));
    c.Exec("UPDATE costtotal SET (" + registerColumns.join(", ") + ") = (SELECT " + registerValues.join(", ") +
           " FROM costdata r WHERE r.idnum = costtotal.idnum AND r.stuname = costtotal.stuname" + RegisterRowsOf(run) +
           db::Statement{" ORDER BY " + LatestFirst(c.backend()) + " LIMIT 1)"});
}

}  // namespace

int FeeStatisticsSteps() { return 5; }

void RunFeeStatistics(db::Connection& c, const StatisticsRun& run, const std::function<void()>& step) {
    auto done = [&] {
        if (step) step();
    };
    c.Exec(TableDdl());
    c.Exec("DELETE FROM costtotal");
    done();
    if (c.IsPostgres())
        InsertLinesWithRegisterData(c, run);
    else
        InsertLinesThenRegisterData(c, run);
    done();
    done();
    done();
    done();
}

}  // namespace queries
