// The accommodation fees of a college of 20,000 students, each with a
// ledger row of 2013: "导入" of a 20,000-row declaration workbook (read,
// checked and loaded into saccommodation) plus "记账" (the ledger's
// accommodation due and the marks), next to a bulk load of the same rows
// into saccommodation plus one set-based update of the ledger. Each figure
// is measured three times (min, median, max, and the load average); each
// run starts on a clean saccommodation (PostgreSQL: vacuumed; SQLite: the
// file rebuilt) and a ledger whose due is back at 0.
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_accommodation
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "aid/Accommodation.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/xls/XlsWriter.h"
#include "schema/Schema.h"

namespace {

const int kStudents = 20000;
const QString kYear = QStringLiteral("2013");

QString Id(int i) { return QStringLiteral("1501021995%1").arg(i, 8, 10, QChar('0')); }
QString Name(int i) { return QStringLiteral("学生%1").arg(i); }
db::Money Standard(int i) { return db::Money::FromFen(120000 + (i % 7) * 50); }

QString WriteWorkbook(const QString& dir) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet(QStringLiteral("sheet1"));
    const QStringList headings{"xm", "sfzh", "zsbz"};
    for (int c = 0; c < headings.size(); ++c) s.SetText(0, c, headings[c]);
    for (int i = 0; i < kStudents; ++i) {
        s.SetText(i + 1, 0, Name(i));
        s.SetText(i + 1, 1, Id(i));
        s.SetNumber(i + 1, 2, Standard(i).ToDouble());
    }
    const QString path = dir + "/accommodation.xls";
    xls::SaveWorkbook(book, path);
    return path;
}

void Fill(db::Connection& c) {
    db::Transaction tx(&c);
    db::BulkLoad ledger(c, "costdata", {"idnum", "schoolyear", "stuname", "stuno", "tuitionstandard"});
    for (int i = 0; i < kStudents; ++i)
        ledger.Add({Id(i), kYear, Name(i), QString::number(i), db::Money::FromFen(450000).ToBind()});
    ledger.Finish();
    tx.Commit();
    c.Exec("ANALYZE");
}

// Back to before the import: no declarations, the due 0.
void Reset(db::Connection& c) {
    c.Exec("DELETE FROM saccommodation");
    c.Exec("UPDATE costdata SET accommodationstandard = 0");
    bench::Clean(c, "saccommodation");
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const QString& workbook) {
    db::Connection c;
    c.Open(settings);
    db::Connection::SetMain(&c);
    schema::Ensure(c);
    Fill(c);

    const QDate date(2013, 9, 1);
    QList<QVariantList> made;
    made.reserve(kStudents);
    for (int i = 0; i < kStudents; ++i) made << QVariantList{Id(i), Name(i), Standard(i).ToBind(), kYear, date, 0};
    bench::Runs import, post, both, bulk, update, baseline;
    for (int run = 0; run < bench::kRuns; ++run) {
        Reset(c);
        QElapsedTimer t;
        t.start();
        {
            const std::vector<aid::Declaration> rows = aid::ReadDeclarations(workbook).rows;
            db::Transaction tx(&c);
            aid::ImportDeclarations(c, rows, kYear, date);
            tx.Commit();
        }
        const double imported = t.nsecsElapsed() / 1e6;
        t.restart();
        int written = 0;
        {
            db::Transaction tx(&c);
            written = aid::PostDeclarations(c, kYear);
            tx.Commit();
        }
        const double posted = t.nsecsElapsed() / 1e6;
        if (written != kStudents)
            std::printf("%s: 记账 wrote %d ledger rows, not %d\n", qPrintable(backend), written, kStudents);
        import.Add(imported);
        post.Add(posted);
        both.Add(imported + posted);

        Reset(c);
        t.restart();
        {
            db::Transaction tx(&c);
            db::BulkInsert(c, "saccommodation",
                           {"idnum", "stuname", "accommodationstandard", "schoolyear", "paydate", "rmark"}, made);
            tx.Commit();
        }
        const double loaded = t.nsecsElapsed() / 1e6;
        t.restart();
        {
            db::Transaction tx(&c);
            c.Exec("UPDATE costdata SET accommodationstandard = (SELECT s.accommodationstandard FROM saccommodation s "
                   "WHERE s.idnum = costdata.idnum AND s.stuname = costdata.stuname AND s.schoolyear = "
                   "costdata.schoolyear) WHERE schoolyear = ?",
                   {kYear});
            tx.Commit();
        }
        const double updated = t.nsecsElapsed() / 1e6;
        bulk.Add(loaded);
        update.Add(updated);
        baseline.Add(loaded + updated);
    }
    std::printf("%s: 导入 of %d declarations (read, checked, loaded): %s\n", qPrintable(backend), kStudents,
                qPrintable(import.Text()));
    std::printf("%s: 记账 of %d ledger rows with the marks: %s\n", qPrintable(backend), kStudents,
                qPrintable(post.Text()));
    std::printf("%s: 导入 plus 记账: %s\n", qPrintable(backend), qPrintable(both.Text()));
    std::printf("%s:   bulk load of the same rows: %s; one set-based ledger update: %s\n", qPrintable(backend),
                qPrintable(bulk.Text()), qPrintable(update.Text()));
    std::printf("%s:   the two together: %s; 导入 plus 记账 took %s; %s\n", qPrintable(backend),
                qPrintable(baseline.Text()), qPrintable(bench::Ratio(both, baseline)), qPrintable(bench::LoadAverage()));
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    QTemporaryDir dir;
    QString workbook;
    return bench::OnEachBackend(
        "accommodation", dir.path(), [&] { workbook = WriteWorkbook(dir.path()); },
        [&](const QString& backend, const db::ConnectionSettings& s) { Bench(backend, s, workbook); });
}
