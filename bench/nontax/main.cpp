// The fee collection analysis over 30,000 students with ledger rows in
// three fee years, on SQLite and, when VELDOR_TEST_PG names a server, on
// PostgreSQL, each figure measured five times (min, median, max and the
// load average printed): "统计" of the window in "综合统计" and in
// "按收费标准分类统计" (the statements, the rates and the result in the
// grid), next to a client of the database's own C interface (sqlite3,
// libpq) reading a bare aggregate SELECT of the same sums and counts.
// Usage: bench_sffx [students]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Jd.h"
#include "common/Session.h"
#include "nontax/Fx1.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Messages.h"

namespace {

void Print(const char* name, const QString& text) {
    std::printf("%s: %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

// Students of 12 departments, two levels and five grades; each has a row
// in each of three fee years, some of them owing, some paid by a loan part.
void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    c.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    for (int d = 1; d <= 12; ++d)
        c.Exec("insert into department (departno, departname) values (?, ?)",
               {QStringLiteral("%1").arg(d, 2, 10, QChar('0')), QStringLiteral("部系%1").arg(d)});
    db::BulkLoad load(c, "costdata",
                      {"idnum", "stuname", "schoolyear", "Educationname", "admissiondate", "departno", "departname",
                       "tuitionstandard", "tuition", "tloan", "accommodationstandard", "accommodation",
                       "bookfeestandard", "bookfee", "Mitrainingstandard", "Mitraining"});
    for (int i = 0; i < students; ++i) {
        const int d = i % 12 + 1;
        for (int y = 0; y < 3; ++y) {
            // Worked example for i = 5: i % 3 is 2, so tuition is 450000 + 1 × 5050 = 455050 fen.
            // Since i % 5 is 0, paid is 455050 − (100000 + 5 × 1010) = 350000 fen, so only every
            // fifth student pays less than due. Neither amount depends on y, so a student's three
            // fee-year rows repeat the same tuition.
            const db::Money tuition = db::Money::FromFen((i % 3 ? 450000 : 520000) + (i % 4) * 5050);
            const db::Money paid = i % 5 ? tuition : tuition - db::Money::FromFen(100000 + (i % 7) * 1010);
            load.Add({QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')), QStringLiteral("学生%1").arg(i),
                      QString::number(2012 + y), i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"),
                      QString::number(2009 + i % 5), QStringLiteral("%1").arg(d, 2, 10, QChar('0')),
                      QStringLiteral("部系%1").arg(d), tuition.ToBind(), paid.ToBind(),
                      db::Money::FromFen(i % 11 ? 0 : 50000).ToBind(), db::Money::FromFen(120000).ToBind(),
                      db::Money::FromFen(i % 6 ? 120000 : 60000).ToBind(), db::Money::FromFen(35680).ToBind(),
                      db::Money::FromFen(i % 9 ? 35680 : 0).ToBind(), db::Money::FromFen(y ? 0 : 20000).ToBind(),
                      db::Money::FromFen(y ? 0 : 20000).ToBind()});
        }
    }
    load.Finish();
    tx.Commit();
    // ANALYZE runs after the commit. On PostgreSQL, VACUUM cannot run inside a transaction block.
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

struct Item {
    const char* due;
    const char* paid;
};
// Each due column is paired with the expression counted as paid against it. Both bare queries walk
// this array in order, so the k-th entry becomes the aliases d<k> and p<k> in BareOverall.
const Item kItems[] = {{"tuitionstandard", "tuition+tloan"},
                       {"accommodationstandard", "accommodation+aloan"},
                       {"bookfeestandard", "bookfee+bloan"},
                       {"Mitrainingstandard", "Mitraining+mloan"}};

// The same sums and counts as a plain aggregate SELECT: per department over
// the per-student sums, and per item and standard over the ledger rows.
QString BareOverall() {
    QStringList inner, outer, dues, paids;
    int n = 0;
    for (const Item& it : kItems) {
        // n++ numbers the items 0 to 3, so the first item gets d0/p0 and the last gets d3/p3.
        const QString due = it.due, paid = it.paid, k = QString::number(n++);
        // Each student's sums are rounded to two places before the outer query compares them. A
        // paid total that differs from the due only beyond the cent therefore counts as paid in
        // full.
        inner << "ROUND(SUM(" + due + "), 2) AS d" + k << "ROUND(SUM(" + paid + "), 2) AS p" + k;
        // A CASE without ELSE yields NULL for rows that do not match. SUM therefore counts only
        // matching students, and it gives NULL rather than 0 for a department with none.
        outer << "SUM(d" + k + ")" << "SUM(p" + k + ")" << "SUM(d" + k + "-p" + k + ")"
              << "SUM(CASE WHEN d" + k + " > 0 THEN 1 END)" << "SUM(CASE WHEN p" + k + " >= d" + k + " THEN 1 END)"
              << "SUM(CASE WHEN p" + k + " < d" + k + " THEN 1 END)";
        dues << due;
        paids << paid;
    }
    // st and ht are each student's totals over all four items, built by joining the columns with
    // '+'.
    inner << "ROUND(SUM(refund+refund1), 2) AS r" << "ROUND(SUM(" + dues.join('+') + "), 2) AS st"
          << "ROUND(SUM(" + paids.join('+') + "), 2) AS ht";
    outer << "SUM(r)" << "SUM(st)" << "SUM(ht)" << "SUM(st-ht)" << "SUM(CASE WHEN st > 0 THEN 1 END)"
          << "SUM(CASE WHEN ht >= st THEN 1 END)" << "SUM(CASE WHEN ht < st THEN 1 END)";
    // The inner GROUP BY makes one row per student (department, level, admission year, ID and
    // name), and the outer one makes one row per department.
    return "SELECT departname, " + outer.join(", ") + " FROM (SELECT departname, educationname, admissiondate, idnum, "
           "stuname, " + inner.join(", ") + " FROM costdata GROUP BY departname, educationname, admissiondate, idnum, "
           "stuname) s GROUP BY departname";
}

QString BareByStandard() {
    QStringList parts;
    for (const Item& it : kItems) {
        const QString due = it.due, paid = it.paid;
        // There is one SELECT per item, grouped by the item's due amount. Every branch yields the
        // same seven columns, so UNION ALL lines them up. Paid is rounded before it is compared
        // with due.
        parts << "SELECT " + due + ", SUM(" + due + "), SUM(" + paid + "), SUM(" + due + "-(" + paid +
                     ")), COUNT(*), SUM(CASE WHEN ROUND(" + paid + ", 2) >= " + due +
                     " THEN 1 END), SUM(CASE WHEN ROUND(" + paid + ", 2) < " + due + " THEN 1 END) FROM costdata "
                     "GROUP BY " + due;
    }
    return parts.join(" UNION ALL ");
}

void Measure(const char* name, const db::ConnectionSettings& s, QRadioButton* mode, const QString& caption,
             const QString& bare) {
    // Opened once per caption and reused for every run, so the bare reads include no connection
    // setup.
    bench::Client client(s);
    bench::Runs run, read;
    for (int i = 0; i < bench::kRuns; ++i) {
        // The radio button selects the statistics mode before each click. The timer covers the
        // click plus processEvents, so grid updates queued by the click count toward the figure.
        mode->setChecked(true);
        QElapsedTimer t;
        t.start();
        sffx->ToolButton1Click();
        QApplication::processEvents();
        run.Add(double(t.nsecsElapsed()) / 1e6);
        // Any recorded message, whatever its icon, aborts the benchmark as a DbError.
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages()) throw db::DbError(m.text, m.detail);
        double ms = 0;
        client.Read(bare, {}, &ms);
        read.Add(ms);
    }
    Print(name, QStringLiteral("\"统计\" in \"%1\", %2 result rows: %3")
                    .arg(caption)
                    .arg(sffx->ADOQuery1->RecordCount())
                    .arg(run.Text()));
    Print(name, QStringLiteral("  %1 reading a bare aggregate SELECT of the same sums and counts: %2; \"统计\" took %3; %4")
                    .arg(s.backend == db::Backend::PostgreSQL ? "libpq" : "sqlite3", read.Text(),
                         bench::Ratio(run, read), bench::LoadAverage()));
}

void Bench(const char* name, const db::ConnectionSettings& s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, students);
    Print(name, QStringLiteral("%1 students, %2 ledger rows made in %3 ms")
                    .arg(students)
                    .arg(c.Scalar("select count(*) from costdata").toInt())
                    .arg(t.elapsed()));
    // The session is filled before jd and sffx are constructed, so anything they read from it on
    // creation already holds these values.
    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    session.DepartmentSql = {"select * from department order by departno"};
    jd = new Tjd;
    sffx = new Tsffx;
    sffx->show();
    QApplication::processEvents();
    Measure(name, s, sffx->RadioButton3, QStringLiteral("综合统计"), BareOverall());
    Measure(name, s, sffx->RadioButton5, QStringLiteral("按收费标准分类统计"), BareByStandard());
    // Teardown runs in reverse order of creation and clears both globals before the main
    // connection is unset.
    sffx->close();
    delete sffx;
    sffx = nullptr;
    delete jd;
    jd = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bench::MainOnEachBackend(argc, argv, "sffx", 30000, Bench); }
