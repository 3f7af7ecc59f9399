// 100,000 ledger rows on one back end: "查询" of the fee records query
// without a condition (the grid filled and the status line written), next to
// a client of the database's own C interface (sqlite3, libpq) reading the
// same rows on its open connection; each figure measured three times (min,
// median, max and the load average printed).
// Usage: bench_sfcx <connection text> [rows]   (run.sh runs it on both back
// ends; the default is 100000)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Session.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "queries/Sfcx.h"

namespace {

void Print(const char* name, const QString& text) {
    std::printf("%s: %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

// Four consecutive rows share one student (i / 4), and k = student % 400 picks the class,
// department and profession. The fee year cycles with i % 4 over 2010–2013, so a student's four
// rows fall in four different years. For i = 5: student 1, year 2011, department 02, tuition
// 449995 fen, accommodation 233 fen, and because 5 % 5 is 0 the loan is 600001 fen.
void Fill(db::Connection& c, int rows) {
    db::Transaction tx(&c);
    db::BulkLoad load(c, "costdata",
                      {"idnum", "stuname", "stutestno", "stuno", "bankno", "Educationname", "state", "admissiondate",
                       "schoolyear", "departno", "departname", "professionno", "professionname", "classno",
                       "classname", "tuitionstandard", "accommodationstandard", "tuition", "accommodation", "loan"});
    for (int i = 0; i < rows; ++i) {
        const int student = i / 4, k = student % 400;
        load.Add({QStringLiteral("44010119%1").arg(student, 10, 10, QChar('0')), QStringLiteral("学生%1").arg(student),
                  QString::number(13000000000LL + student), QStringLiteral("S%1").arg(student, 8, 10, QChar('0')),
                  QStringLiteral("6227%1").arg(student, 15, 10, QChar('0')), QStringLiteral("大学专科"),
                  QStringLiteral("在读"), QString::number(2009 + k % 5), QString::number(2010 + i % 4),
                  QStringLiteral("%1").arg(k % 12 + 1, 2, 10, QChar('0')), QStringLiteral("部系%1").arg(k % 12 + 1),
                  QString::number(100 + k % 60), QStringLiteral("专业%1").arg(k % 60), QString::number(1000 + k),
                  QStringLiteral("班级%1").arg(k), db::Money::FromFen(450000).ToBind(),
                  db::Money::FromFen(120000).ToBind(), db::Money::FromFen(450000 - i % 7).ToBind(),
                  db::Money::FromFen(i % 3 * 100 + 33).ToBind(), db::Money::FromFen(i % 5 ? 0 : 600001).ToBind()});
    }
    load.Finish();
    tx.Commit();
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

void Bench(const char* name, const db::ConnectionSettings& s, int rows) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, rows);
    Print(name, QStringLiteral("%1 ledger rows made in %2 ms").arg(rows).arg(t.elapsed()));

    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    session.DepartmentSql = {"select * from department order by departno"};
    session.ProfessionSql = {"select * from profession order by departno,professionno"};
    session.ClassSql = {"select * from class order by admissiondate,departno,professionno,classno"};
    // The window is also published through the global sfcx, which is reset to nullptr once the
    // window is deleted.
    auto* w = new Tsfcx;
    sfcx = w;
    w->show();
    QApplication::processEvents();
    // Both combo boxes are emptied so that no filter on their fields limits the query.
    w->ComboBox5->setEditText(QString());
    w->ComboBox6->setEditText(QString());

    // Opened before the loop and kept open, so each read goes over an already open connection.
    bench::Client client(s);
    bench::Runs query, read;
    int read_rows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        // restart() reuses the timer started before Fill, so only the click and the event
        // processing after it are timed.
        t.restart();
        w->ToolButton1Click();
        QApplication::processEvents();
        query.Add(double(t.nsecsElapsed()) / 1e6);
        // Only messages with the Error icon abort the benchmark; any other recorded messages are
        // taken and dropped on each run.
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
            if (m.icon == ui::Icon::Error) throw db::DbError(m.text, m.detail);
        double ms = 0;
        // The client runs the exact text and binds the window last executed, so both sides read
        // the same statement.
        read_rows = client.Read(w->LastQuerySql.text, w->LastQuerySql.binds, &ms);
        read.Add(ms);
    }
    // read_rows holds the last run's count. A mismatch with the grid's record count stops the
    // benchmark.
    if (read_rows != w->ADOQuery1->RecordCount()) throw db::DbError("the client read other rows");
    Print(name, QStringLiteral("\"查询\" without a condition, %1 rows into the grid with the status line: %2")
                    .arg(read_rows)
                    .arg(query.Text()));
    Print(name, QStringLiteral("  status line: %1").arg(w->StatusText()));
    Print(name, QStringLiteral("  %1 on an open connection reading the same rows: %2; \"查询\" took %3; %4")
                    .arg(c.IsPostgres() ? "libpq" : "sqlite3", read.Text(), bench::Ratio(query, read),
                         bench::LoadAverage()));
    w->close();
    delete w;
    sfcx = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // This must be set before QApplication is constructed, because the platform plugin is chosen
    // at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sfcx <connection text> [rows]\n");
        return 2;
    }
    // A non-numeric argument makes toInt() return 0, so no rows are loaded.
    const int rows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    // Recording is switched on before Bench runs, so TakeMessages can return the window's
    // messages.
    ui::testing::EnableRecording();
    QTemporaryDir dir;
    return bench::InOwnDatabase(QString::fromLocal8Bit(argv[1]), dir.path(), "sfcx",
                                [&](const QString& backend, const db::ConnectionSettings& s) {
                                    Bench(qPrintable(backend), s, rows);
                                });
}
