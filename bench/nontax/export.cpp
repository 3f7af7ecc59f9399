// "导出" of a bank export list of 20,000 students (tuition and accommodation
// each), on SQLite and, when VELDOR_TEST_PG names a server, on PostgreSQL,
// each figure measured five times (min, median, max and the load average
// printed): the bills formed from the list, the package written and the
// withholding rows marked and logged in one transaction, next to bare
// set-based updates of the same withholding rows plus the log's
// INSERT … SELECT. The server's statistics of the withholding rows are
// those of the rows all marked by an earlier export.
// Usage: bench_nontax_export [students]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "nontax/BillExport.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

namespace {

// One tuition and one accommodation row per student, fee year 2013.
void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    c.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', 'B01'), "
           "('大学本科', '住宿费', 'B02'), ('大学专科', '学费', 'Z01'), ('大学专科', '住宿费', 'Z02')");
    for (const char* item : {"tuition", "accommodation"}) {
        db::BulkLoad load(c, QStringLiteral("k") + item,
                          {"schoolyear", "paydate", "idnum", "bankno", "stuname", QStringLiteral("a") + item,
                           "Educationname", "classname"});
        for (int i = 0; i < students; ++i)
            load.Add({"2013", QDate(2013, 9, 1), QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')),
                      QStringLiteral("C%1").arg(i), QStringLiteral("学生%1").arg(i),
                      db::Money::FromFen(QByteArray(item) == "tuition" ? 450050 : 120000).ToBind(),
                      i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"), QStringLiteral("班级%1").arg(i % 400)});
        load.Finish();
    }
    tx.Commit();
    // the statistics the server keeps of the rows after the last export,
    // which marked them all: each export then finds its rows unmarked where
    // the server expects hardly any (it gathers none in between)
    c.Exec("UPDATE ktuition SET dcmark = 1");
    c.Exec("UPDATE kaccommodation SET dcmark = 1");
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
    if (c.IsPostgres())
        for (const char* table : {"ktuition", "kaccommodation"})
            c.Exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(table));
}

void Unmark(db::Connection& c) {
    db::Transaction tx(&c);
    c.Exec("UPDATE ktuition SET dcmark = 0, batno = NULL");
    c.Exec("UPDATE kaccommodation SET dcmark = 0, batno = NULL");
    c.Exec("DELETE FROM lntaxlncome");
    tx.Commit();
}

void List(db::Connection& c) {
    nontax::ExportQuery q;
    q.year = "2013";
    q.exportDate = QDate(2013, 10, 10);
    q.from = QDate(2013, 1, 1);
    q.to = QDate(2013, 12, 31);
    nontax::LookUpItemCodes(c, q);
    db::Transaction tx(&c);
    nontax::FillExportList(c, q);
    tx.Commit();
}

void Bench(const char* name, const db::ConnectionSettings& s, int students, const QString& dir) {
    db::Connection c;
    bench::OpenMain(c, s);
    Fill(c, students);
    const nontax::BillSettings settings{.agencyCode = "001", .regionCode = "530000",
                                        .namespaceUri = "http://www.example.gov.cn/nontax", .paymentMode = "2",
                                        .bankBox = "工行"};
    bench::Runs run, bare;
    int bills = 0;
    QElapsedTimer t;
    for (int i = 0; i < bench::kRuns; ++i) {
        Unmark(c);
        List(c);
        t.start();
        {
            nontax::PackageFile file(dir + "/N.zip");
            db::Transaction tx(&c);
            bills = nontax::ExportBills(c, settings, "2026", file);
            tx.Commit();
            file.Keep();
        }
        run.Add(double(t.nsecsElapsed()) / 1e6);

        Unmark(c);
        t.start();
        {
            db::Transaction tx(&c);
            for (const char* table : {"ktuition", "kaccommodation"})
                c.Exec(QStringLiteral("UPDATE %1 SET dcmark = 1, batno = ? WHERE dcmark = 0 AND schoolyear = ?").arg(table),
                       {"202600000001", "2013"});
            c.Exec("INSERT INTO lntaxlncome (ids, Educationname, nontaxbillid, checkno, admissiondate, departno, "
                   "departname, professionno, professionname, classno, classname, paydate, schoolyear, idnum, code, "
                   "stuname, bankno, bankname, Paymodename, Payinmetname, accountnum, pcode, nums, amoneys, amoneys1, "
                   "amoneys2, batno, dcmark) SELECT ids, Educationname, nontaxbillid, checkno, admissiondate, departno, "
                   "departname, professionno, professionname, classno, classname, paydate, schoolyear, idnum, code, "
                   "stuname, bankno, bankname, Paymodename, Payinmetname, accountnum, pcode, nums, amoneys, amoneys1, "
                   "amoneys2, ?, 1 FROM ntaxlncome",
                   {"202600000001"});
            tx.Commit();
        }
        bare.Add(double(t.nsecsElapsed()) / 1e6);
    }
    bench::Print(name, "导出", QStringLiteral("%1 bank bills (list to package and marks): %2").arg(bills).arg(run.Text()));
    bench::Print(name, "导出", QStringLiteral("bare set-based marks of the same rows and the log's INSERT … SELECT: %1; \"导出\" took %2; %3")
                    .arg(bare.Text(), bench::Ratio(run, bare), bench::LoadAverage()));
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int students = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    return bench::OnEachBackend("nontax_export", dir.path(), [] {},
                                [&](const QString& backend, const db::ConnectionSettings& s) {
                                    Bench(qPrintable(backend), s, students, dir.path());
                                });
}
