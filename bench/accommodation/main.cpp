// The accommodation fees of a college of 20,000 students, each with a
// ledger row of 2013, driven through the window as the operator's clicks
// run them (file chosen, boxes answered): "导入" of a 20,000-row
// declaration workbook (file to closing message: read, checked, loaded
// into saccommodation, listed) next to the raw load of the rows it made
// into saccommodation (libpq's COPY of their text on an open connection, or
// one prepared sqlite3 insert, in one transaction); "记账" (the ledger's
// accommodation due and the marks) next to one set-based UPDATE of the
// ledger and one of the marks in one transaction. Each figure is measured
// five times (min, median, max, and the load average); each side starts on
// clean tables (PostgreSQL: vacuumed; SQLite: the file rebuilt).
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_accommodation
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "aid/Zsfdr.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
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

// Back to before the import: no declarations, the due 0, clean tables.
void Reset(db::Connection& c) {
    c.Exec("DELETE FROM saccommodation");
    c.Exec("UPDATE costdata SET accommodationstandard = 0");
    bench::Clean(c, "saccommodation");
    bench::Clean(c, "costdata");
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const QString& workbook) {
    db::Connection c;
    bench::OpenMain(c, settings);
    Fill(c);
    bench::Client client(c.Settings());
    zsfsb = new Tzsfsb;
    zsfsb->FormShow();
    zsfsb->show();
    QApplication::processEvents();
    zsfsb->ComboBox1->setEditText(kYear);
    zsfsb->Edit2->setText(QStringLiteral("2013-09-01"));
    auto import = [&] {
        return bench::Click([] { zsfsb->ToolButton2Click(); }, workbook, {ui::Answer::Yes, ui::Answer::Ok},
                            QStringLiteral("共导入%1行数据，导入成功。").arg(kStudents));
    };

    bench::Runs imported, raw;
    int rows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        Reset(c);
        imported.Add(import());
        raw.Add(bench::LoadAgain(c, client, "saccommodation", "xid", 0, &rows));
    }
    bench::Print(qPrintable(backend), "导入 of 20000 declarations (file to closing message: read, checked, loaded, listed)",
                 imported.Text());
    bench::Print(qPrintable(backend), "  raw load",
                 QStringLiteral("by %1, of the %2 rows it made into saccommodation, on a clean table: %3; the import "
                                "took %4; %5")
                     .arg(c.IsPostgres() ? "libpq COPY on an open connection" : "one prepared sqlite3 insert")
                     .arg(rows)
                     .arg(raw.Text(), bench::Ratio(imported, raw), bench::LoadAverage()));

    // the posting of the imported declarations
    Reset(c);
    import();
    bench::PostingVsBare(
        qPrintable(backend),
        {.reset =
             [&] {
                 c.Exec("UPDATE saccommodation SET rmark = 0");
                 c.Exec("UPDATE costdata SET accommodationstandard = 0");
                 bench::Clean(c, "saccommodation");
                 bench::Clean(c, "costdata");
             },
         .post =
             [&] {
                 ui::testing::QueueAnswer(ui::Answer::Ok);
                 zsfsb->ToolButton6Click();
             },
         .check =
[&] { bench::ExpectPosted(c, "saccommodation", QStringLiteral("记账完成。"), kStudents); },
         .prepare = {},
         .bare =
             [&] {
                 db::Transaction tx(&c);
                 c.Exec("UPDATE costdata SET accommodationstandard = s.accommodationstandard FROM saccommodation s "
                        "WHERE s.rmark = 0 AND s.idnum = costdata.idnum AND s.stuname = costdata.stuname AND "
                        "s.schoolyear = costdata.schoolyear AND costdata.schoolyear = ?",
                        {kYear});
                 c.Exec("UPDATE saccommodation SET rmark = 1 WHERE rmark = 0 AND schoolyear = ?", {kYear});
                 tx.Commit();
             },
         .runs = bench::kRuns});
    delete zsfsb;
    zsfsb = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    jd = new Tjd;
    QTemporaryDir dir;
    QString workbook;
    const int code = bench::OnEachBackend(
        "accommodation", dir.path(), [&] { workbook = WriteWorkbook(dir.path()); },
        [&](const QString& backend, const db::ConnectionSettings& s) { Bench(backend, s, workbook); });
    delete jd;
    return code;
}
