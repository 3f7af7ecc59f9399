// 30,000 students with ledger rows in three fee years on one back end:
// "统计" of the fee statistics over the three years (the lines made, their
// register data and names, the grid filled), next to a client of the
// database's own C interface (sqlite3, libpq) running a bare aggregate
// SELECT of the same sums grouped per student on its open connection; each
// figure measured three times (min, median, max and the load average
// printed). Then 20 saves of ledger rows (one transaction each) beside one
// "统计" that another process of this program runs on the same database:
// the time of each save, and how many were done while the report read.
// Usage: bench_sftj <connection text> [students]   (run.sh runs it on both
// back ends; the default is 30000)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Messages.h"
#include "queries/Sftj.h"

namespace {

void Print(const char* name, const QString& text) {
    std::printf("%s: %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

const QStringList kYears = {"2011", "2012", "2013"};

void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    c.Exec("insert into department (departno, departname) values ('01', '部系1'), ('02', '部系2'), ('03', '部系3')");
    db::BulkLoad load(c, "costdata",
                      {"idnum", "stuname", "stuno", "bankno", "Educationname", "state", "admissiondate", "schoolyear",
                       "departno", "professionno", "professionname", "classno", "tuitionstandard",
                       "accommodationstandard", "tuition", "accommodation", "loan", "tloan", "r_tuition"});
    for (int s = 0; s < students; ++s) {
        const int k = s % 400;
        for (int y = 0; y < kYears.size(); ++y) {
            const int i = s * 3 + y;
            load.Add({QStringLiteral("44010119%1").arg(s, 10, 10, QChar('0')), QStringLiteral("学生%1").arg(s),
                      QStringLiteral("S%1").arg(s, 8, 10, QChar('0')), QStringLiteral("6227%1").arg(s, 15, 10, QChar('0')),
                      QStringLiteral("大学专科"), QStringLiteral("在读"), QStringLiteral("2011"), kYears[y],
                      QStringLiteral("%1").arg(k % 3 + 1, 2, 10, QChar('0')), QString::number(100 + k % 60),
                      QStringLiteral("专业%1").arg(k % 60), QString::number(1000 + k),
                      db::Money::FromFen(450000).ToBind(), db::Money::FromFen(120000).ToBind(),
                      db::Money::FromFen(450000 - i % 7).ToBind(), db::Money::FromFen(i % 3 * 100 + 33).ToBind(),
                      db::Money::FromFen(i % 5 ? 0 : 60000).ToBind(), db::Money::FromFen(i % 5 ? 0 : 60000).ToBind(),
                      db::Money::FromFen(i % 11 ? 0 : 1000).ToBind()});
        }
    }
    load.Finish();
    tx.Commit();
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

// The same sums per student as the statistics make, as one plain SELECT.
const char* const kAggregate =
    "select idnum, stuname, sum(tuitionstandard), sum(accommodationstandard), sum(bookfeestandard), "
    "sum(Mitrainingstandard), sum(tuition), sum(accommodation), sum(bookfee), sum(Mitraining), sum(tloan), "
    "sum(aloan), sum(bloan), sum(mloan), sum(cloan), sum(loan), sum(tuitionstandard-tuition-tloan+r_tuition), "
    "sum(accommodationstandard-accommodation-aloan+r_accommodation), sum(bookfeestandard-bookfee-bloan+r_bookfee), "
    "sum(Mitrainingstandard-Mitraining-mloan+r_Mitraining), "
    "sum(tuitionstandard+accommodationstandard+bookfeestandard+Mitrainingstandard-tuition-accommodation-bookfee-"
    "Mitraining-tloan-aloan-bloan-mloan+r_tuition+r_accommodation+r_bookfee+r_Mitraining), sum(r_tuition), "
    "sum(r_accommodation), sum(r_bookfee), sum(r_Mitraining), sum(refund1), sum(refund), "
    "sum(tuitionstandard+accommodationstandard+bookfeestandard+Mitrainingstandard-tuition-accommodation-bookfee-"
    "Mitraining-loan+refund1+refund) from costdata where schoolyear >= ? and schoolyear <= ? group by idnum, stuname";

// The statistics window, logged in with full rights, its years set.
Tsftj* StatisticsWindow() {
    bench::LogInWithFullRights();
    jd = new Tjd;
    auto* w = new Tsftj;
    sftj = w;
    w->show();
    QApplication::processEvents();
    w->ComboBox5->setEditText(kYears.first());
    w->ComboBox6->setEditText(kYears.last());
    return w;
}

// A moment on the machine's monotonic clock, which every process of the
// machine reads alike (Linux: CLOCK_MONOTONIC; Windows: the performance
// counter), in nanoseconds.
qint64 Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With "--report <connection text>": another workstation's "统计", once.
// Says "reading" as it clicks and "done <ms> <moment>" when the grid is
// filled, with the moment it ended (Now()).
int Report(const QString& connection) {
    ui::testing::EnableRecording();
    db::Connection c;
    c.Open(db::ConnectionSettings::Parse(connection));
    db::Connection::SetMain(&c);
    Tsftj* w = StatisticsWindow();
    std::printf("reading\n");
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    w->ToolButton1Click();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("done %.1f %lld\n", ms, static_cast<long long>(Now()));
    std::fflush(stdout);
    for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
        if (m.icon == ui::Icon::Error) std::fprintf(stderr, "%s\n", qPrintable(m.text));
    return 0;
}

// 20 saves on `c`, spread over about `reportMs`, beside the report of
// another process of this program on the same database.
void SavesBesideAReport(const char* name, db::Connection& c, const db::ConnectionSettings& s, double reportMs) {
    QProcess report;
    report.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    report.start(QCoreApplication::applicationFilePath(), {"--report", s.ToText()});
    while (!report.canReadLine())
        if (!report.waitForReadyRead(60000)) throw db::DbError("the report did not start");
    if (report.readLine().trimmed() != "reading") throw db::DbError("the report did not start");
    constexpr int kSaves = 20;
    bench::Runs saves;
    QList<qint64> ended;  // the moment each save was done
    for (int i = 0; i < kSaves; ++i) {
        QElapsedTimer t;
        t.start();
        db::Transaction tx(&c);
        c.Exec("update costdata set stuname = ? where idnum = ? and schoolyear = ?",
               {QStringLiteral("保存%1").arg(i), QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')), kYears.last()});
        tx.Commit();
        saves.Add(double(t.nsecsElapsed()) / 1e6);
        ended << Now();
        QThread::msleep(ulong(reportMs / (kSaves + 5)));
    }
    report.waitForFinished(-1);
    // "done <ms> <moment>": the saves done before that moment were done while it read
    const QList<QByteArray> done = report.readAll().trimmed().split(' ');
    bool read = false;
    const qint64 reportEnded = done.value(2).toLongLong(&read);
    if (done.size() != 3 || done.first() != "done" || !read) throw db::DbError("the report failed");
    const auto beside = std::count_if(ended.cbegin(), ended.cend(), [&](qint64 at) { return at < reportEnded; });
    Print(name, QStringLiteral("%1 saves (one transaction each) beside \"统计\" in another process (%2 ms): %3, "
                               "%4 of them while it read; %5")
                    .arg(kSaves)
                    .arg(QString::fromLatin1(done.value(1)))
                    .arg(saves.Text())
                    .arg(beside)
                    .arg(bench::LoadAverage()));
}

void Bench(const char* name, const db::ConnectionSettings& s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, students);
    Print(name, QStringLiteral("%1 students with %2 ledger rows made in %3 ms")
                    .arg(students)
                    .arg(students * kYears.size())
                    .arg(t.elapsed()));

    Tsftj* w = StatisticsWindow();

    bench::Client client(s);
    bench::Runs run, aggregate;
    int read = 0;
    for (int i = 0; i < bench::kRuns; ++i) {
        t.restart();
        w->ToolButton1Click();
        QApplication::processEvents();
        run.Add(double(t.nsecsElapsed()) / 1e6);
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
            if (m.icon == ui::Icon::Error) throw db::DbError(m.text, m.detail);
        double ms = 0;
        read = client.Read(QString::fromLatin1(kAggregate), {kYears.first(), kYears.last()}, &ms);
        aggregate.Add(ms);
    }
    if (read != w->ADOQuery1->RecordCount()) throw db::DbError("the aggregate read other students");
    Print(name, QStringLiteral("\"统计\" over %1 to %2, %3 lines with register data into the grid: %4")
                    .arg(kYears.first(), kYears.last())
                    .arg(read)
                    .arg(run.Text()));
    Print(name, QStringLiteral("  %1 on an open connection, the bare aggregate SELECT per student: %2; \"统计\" took %3; %4")
                    .arg(c.IsPostgres() ? "libpq" : "sqlite3", aggregate.Text(), bench::Ratio(run, aggregate),
                         bench::LoadAverage()));
    SavesBesideAReport(name, c, s, run.Median());
    w->close();
    delete w;
    sftj = nullptr;
    delete jd;
    jd = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--report") == 0) return Report(QString::fromLocal8Bit(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sftj <connection text> [students]\n");
        return 2;
    }
    const int students = argc > 2 ? QByteArray(argv[2]).toInt() : 30000;
    ui::testing::EnableRecording();
    QTemporaryDir dir;
    return bench::InOwnDatabase(QString::fromLocal8Bit(argv[1]), dir.path(), "sftj",
                                [&](const QString& backend, const db::ConnectionSettings& s) {
                                    Bench(qPrintable(backend), s, students);
                                });
}
