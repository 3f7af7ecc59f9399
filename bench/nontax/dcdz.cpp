// The reconciliation of the non-tax export over 20,000 logged bill lines
// (10,000 students, tuition and accommodation, two batches) and their
// stamped withholding rows, one in fifty withheld amounts changed and 200
// stamped rows never logged, on SQLite and, when VELDOR_TEST_PG names a
// server, on PostgreSQL, each figure measured five times (min, median, max
// and the load average printed): "对账" of the window next to a bare SELECT
// joining the same log and withholding rows with their sums.
// Usage: bench_dcdz [lines]
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Session.h"
#include "nontax/Dcdz.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Messages.h"

namespace {

// Prints one figure under the backend's name and flushes stdout at once, so each line shows as
// soon as it is measured.
void Print(const char* name, const QString& text) {
    std::printf("%s: %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

// Odd students fall in the first batch and even ones in the second, matching the pay dates Fill
// gives them: student 3 is paid on 2013-10-10 in batch 201310100001.
QString Batch(int student) { return student % 2 ? QStringLiteral("201310100001") : QStringLiteral("201310200002"); }
// The student number is zero-padded to ten digits after the prefix, so student 7 gets
// 440101190000000007; the same ID joins log and withholding rows.
QString Id(int student) { return QStringLiteral("44010119%1").arg(student, 10, 10, QChar('0')); }

void Fill(db::Connection& c, int lines) {
    // Each student is logged twice (tuition and accommodation), so 20,000 lines make 10,000
    // students.
    const int students = lines / 2;
    db::Transaction tx(&c);
    c.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    c.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', 'B01'), "
           "('大学本科', '住宿费', 'B02'), ('大学专科', '学费', 'Z01'), ('大学专科', '住宿费', 'Z02')");
    {
        db::BulkLoad log(c, "lntaxlncome",
                         {"Educationname", "admissiondate", "departname", "classname", "paydate", "schoolyear", "idnum",
                          "stuname", "bankno", "pcode", "amoneys", "amoneys1", "batno", "dcmark"});
        for (int i = 0; i < students; ++i) {
            // Every third student is 本科 with items B01/B02, the others 专科 with Z01/Z02; the
            // withholding rows below use the same i % 3 split.
            const bool degree = i % 3 == 0;
            const QDate day = i % 2 ? QDate(2013, 10, 10) : QDate(2013, 10, 20);
            const db::Money tuition = db::Money::FromFen(450000), room = db::Money::FromFen(120000);
            // Item 0 logs tuition under code x01 and item 1 logs the room under x02, while
            // amoneys1 carries the student's total of 5700.00 on both lines.
            for (int item = 0; item < 2; ++item)
                log.Add({degree ? QStringLiteral("大学本科") : QStringLiteral("大学专科"),
                         QString::number(2010 + i % 4), QStringLiteral("部系%1").arg(i % 12),
                         QStringLiteral("班级%1").arg(i % 400), day, "2013", Id(i), QStringLiteral("学生%1").arg(i),
                         QStringLiteral("C%1").arg(i),
                         QString(degree ? "B0" : "Z0") + QString::number(item + 1),
                         (item ? room : tuition).ToBind(), (tuition + room).ToBind(), Batch(i), 1});
        }
        log.Finish();
    }
    // Slots 5 and 6 are left empty to be named per table, e.g. tuition and atuition for ktuition.
    const QStringList columns = {"schoolyear", "paydate", "idnum", "bankno", "stuname", "", "", "Educationname",
                                 "departname", "classname", "dcmark", "batno"};
    for (const char* item : {"tuition", "accommodation"}) {
        QStringList named = columns;
        named[5] = item;
        named[6] = QStringLiteral("a") + item;
        db::BulkLoad load(c, QStringLiteral("k") + item, named);
        const qint64 fen = QByteArray(item) == "tuition" ? 450000 : 120000;
        // Rows from index `students` upward have no logged line: these are the 200 stamped rows
        // never logged.
        for (int i = 0; i < students + 200; ++i) {
            // Every fiftieth student (i % 50 == 0) is withheld 10.00 less, e.g. student 0's
            // tuition is 4490.00 against 4500.00 logged.
            const db::Money paid = db::Money::FromFen(i % 50 ? fen : fen - 1000);
            load.Add({"2013", QDate(2013, 9, 1), Id(i), QStringLiteral("C%1").arg(i), QStringLiteral("学生%1").arg(i),
                      paid.ToBind(), paid.ToBind(), i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"),
                      QStringLiteral("部系%1").arg(i % 12), QStringLiteral("班级%1").arg(i % 400), 1, Batch(i)});
        }
        load.Finish();
    }
    tx.Commit();
    // Statistics are refreshed after the bulk load so both sides plan on them; PostgreSQL is also
    // vacuumed.
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

// The logged lines summed per student, item and batch beside what the
// stamped rows of the same batches sum to, every row read.
int Bare(db::Connection& c) {
    int rows = 0;
    for (const char* item : {"tuition", "accommodation"}) {
        // Groups the year's logged lines of the item's two codes per student and batch, then left
        // joins the withholding sums of batches the log knows; the 200 unlogged students never
        // appear. With 20,000 lines this gives 10,000 rows per item, 20,000 in all.
        QSqlQuery q = c.Exec(
            QStringLiteral("SELECT g.idnum, g.batno, g.money, w.paid FROM (SELECT idnum, stuname, batno, "
                           "ROUND(SUM(amoneys), 2) AS money FROM lntaxlncome WHERE schoolyear = ? AND pcode IN (?, ?) "
                           "GROUP BY idnum, stuname, batno) g LEFT JOIN (SELECT idnum, stuname, batno, "
                           "ROUND(SUM(a%1), 2) AS paid FROM k%1 WHERE schoolyear = ? AND batno IN (SELECT batno FROM "
                           "lntaxlncome WHERE schoolyear = ?) GROUP BY idnum, stuname, batno) w ON w.idnum = g.idnum "
                           "AND w.stuname = g.stuname AND w.batno = g.batno")
                .arg(item),
            {"2013", QByteArray(item) == "tuition" ? "B01" : "B02", QByteArray(item) == "tuition" ? "Z01" : "Z02",
             "2013", "2013"});
        while (q.next()) ++rows;
    }
    return rows;
}

void Bench(const char* name, const db::ConnectionSettings& s, int lines) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, lines);
    Print(name, QStringLiteral("%1 logged lines, %2 withholding rows made in %3 ms")
                    .arg(c.Scalar("select count(*) from lntaxlncome").toInt())
                    .arg(c.Scalar("select count(*) from ktuition").toInt() +
                         c.Scalar("select count(*) from kaccommodation").toInt())
                    .arg(t.elapsed()));
    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    dcdz = new Tdcdz;
    dcdz->show();
    QApplication::processEvents();
    dcdz->ComboBox1->setEditText("2013");
    dcdz->DateTimePicker1->setDate(QDate(2013, 1, 1));
    dcdz->DateTimePicker2->setDate(QDate(2013, 12, 31));
    // Clicked once before the timed runs, so the runs measure only "对账".
    dcdz->ToolButton1Click();
    bench::Runs run, bare;
    int joined = 0;
    for (int i = 0; i < bench::kRuns; ++i) {
        t.start();
        dcdz->ToolButton2Click();
        // Pending events are processed inside the timing so work the click queues is counted.
        QApplication::processEvents();
        run.Add(double(t.nsecsElapsed()) / 1e6);
        // Any message other than the completion message aborts the bench with its text and detail.
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
            if (m.text != QStringLiteral("完成对账。")) throw db::DbError(m.text, m.detail);
        t.start();
        joined = Bare(c);
        bare.Add(double(t.nsecsElapsed()) / 1e6);
    }
    // The counts are those the window's ADOQuery1 and ADOQuery8 hold after the last run.
    Print(name, QStringLiteral("\"对账\" of %1 logged lines, %2 rows found: %3")
                    .arg(dcdz->ADOQuery1->RecordCount())
                    .arg(dcdz->ADOQuery8->RecordCount())
                    .arg(run.Text()));
    Print(name, QStringLiteral("  a bare SELECT joining the same rows with their sums (%1 rows): %2; \"对账\" took %3; %4")
                    .arg(joined)
                    .arg(bare.Text(), bench::Ratio(run, bare), bench::LoadAverage()));
    dcdz->close();
    delete dcdz;
    dcdz = nullptr;
    // The window is destroyed and the main connection cleared before `c` goes out of scope, so
    // nothing keeps pointing at it.
    db::Connection::SetMain(nullptr);
}

}  // namespace

// Runs Bench on each backend with 20,000 lines unless a count is given on the command line.
int main(int argc, char** argv) { return bench::MainOnEachBackend(argc, argv, "dcdz", 20000, Bench); }
