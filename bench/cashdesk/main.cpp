// The cash desk's "记账" of 20,000 unposted vouchers of 20,000 students with
// ledger rows, next to a bare set-based posting of the same rows: one UPDATE
// adding sums prepared beforehand to the ledger, one marking the vouchers.
// Each figure three times (min, median, max and the load average printed).
// Usage: bench_cashdesk <connection text> [students]   (run.sh runs it on
// both back ends)
#include <QDate>
#include <QSignalBlocker>
#include <cstdio>

#include "BenchSupport.h"
#include "cashdesk/Sfyw.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

namespace {

// Every ledger row and voucher carries this year, and the bare updates filter on it. The prepare
// step's SQL writes '2026' as a literal, so that literal has to match this value.
const QString kYear = QStringLiteral("2026");

// The number is zero-padded to ten digits, so i = 42 gives "44010119" followed by "0000000042".
QString Id(int i) { return QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')); }

void Fill(db::Connection& c, int students) {
    // The ledger load and the voucher load commit together in one transaction.
    db::Transaction tx(&c);
    // one bulk load at a time on a connection
    db::BulkLoad ledger(c, "costdata", {"idnum", "stuname", "schoolyear"});
    for (int i = 0; i < students; ++i) ledger.Add({Id(i), QStringLiteral("学生%1").arg(i), kYear});
    ledger.Finish();
    db::BulkLoad vouchers(c, "receipt",
                          {"educationname", "fcode", "mocode", "schoolyear", "idnum", "stuname", "duedate", "tcode",
                           "tuition", "nums1", "row1", "sums"});
    for (int i = 0; i < students; ++i) {
        // Each voucher's amount varies by student, for example i = 123 gives 350123 fen. The same
        // Money value fills both tuition and sums.
        const db::Money m = db::Money::FromFen(350000 + i % 100);
        // Setting the day to 1 + i % 28 keeps due dates between March 1 and March 28, which are
        // always valid.
        vouchers.Add({QStringLiteral("大学专科"), "1", "2", kYear, Id(i), QStringLiteral("学生%1").arg(i),
                      QDate(2026, 3, 1 + i % 28), "01", m.ToBind(), 1, 1, m.ToBind()});
    }
    vouchers.Finish();
    tx.Commit();
}

void Reset(db::Connection& c) {
    // Setting every voucher back to unposted and every ledger tuition to 0 makes each run post all
    // students again from the same start.
    c.Exec("update receipt set rmark = 0");
    c.Exec("update costdata set tuition = 0");
    bench::Clean(c, "receipt");
    bench::Clean(c, "costdata");
}

void Bench(const char* name, const db::ConnectionSettings& s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    Fill(c, students);
    std::printf("%s: %d students, %d vouchers; %s\n", name, students, students, qPrintable(bench::LoadAverage()));

    auto* desk = new Tsfyw;
    {
        // The blocker keeps adding and selecting the year from firing the combo box's signals, and
        // it releases them at the end of this scope.
        const QSignalBlocker block(desk->ComboBox1);
        desk->ComboBox1->addItem(kYear);
        desk->ComboBox1->setCurrentIndex(0);
    }
    bench::PostingVsBare(
        name, {.reset = [&] { Reset(c); },
               .post = [&] { desk->ToolButton8Click(); },
               .check =
                   [&] {
                       const int posted = c.Scalar("select count(*) from receipt where rmark = 1").toInt();
                       // A shortfall is only printed and does not stop the bench.
                       if (posted != students) std::printf("%s: 记账 posted %d vouchers\n", name, posted);
                   },
               .prepare =
                   [&] {
                       c.Exec("DROP TABLE IF EXISTS benchsums");
                       // This builds one summed row per student from that year's unposted
                       // vouchers, and the bare update reads from this table.
                       c.Exec("CREATE TEMP TABLE benchsums AS SELECT idnum, " + db::MoneySql("SUM(tuition)") +
                              " AS tuition FROM receipt WHERE schoolyear = '2026' AND rmark = 0 GROUP BY idnum");
                       c.Exec("CREATE INDEX benchsums_idnum ON benchsums (idnum)");
                   },
               .bare =
                   [&] {
                       db::Transaction tx(&c);
                       // The IN filter limits the update to students who have a sum in benchsums,
                       // so the scalar subquery always finds a row for them.
                       c.Exec("UPDATE costdata SET tuition = " +
                                  db::MoneySql("tuition + (SELECT s.tuition FROM benchsums s WHERE s.idnum = "
                                               "costdata.idnum)") +
                                  " WHERE schoolyear = ? AND idnum IN (SELECT idnum FROM benchsums)",
                              {kYear});
                       // Vouchers are marked posted after the ledger update and in the same
                       // transaction, so both changes commit or neither does.
                       c.Exec("UPDATE receipt SET rmark = 1 WHERE schoolyear = ? AND rmark = 0", {kYear});
                       tx.Commit();
                   }});
    // This drains the message boxes recorded while the window posted.
    ui::testing::TakeMessages();
    delete desk;
    db::Connection::SetMain(nullptr);
}

}  // namespace

// The bench uses 20,000 students unless the arguments give another count.
int main(int argc, char** argv) { return bench::Main(argc, argv, "bench_cashdesk", "cashdesk", 20000, Bench); }
