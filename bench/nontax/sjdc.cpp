// The non-tax export list over 20,000 students with tuition and
// accommodation withholding rows, on SQLite and, when VELDOR_TEST_PG names a
// server, on PostgreSQL, each figure measured five times (min, median, max
// and the load average printed): "查询" of the window in bank mode (the
// list, the source rows behind it, the payer totals and the grid) next to a
// bare grouped INSERT … SELECT of the same rows into a scratch table.
// Usage: bench_sjdc [students]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Session.h"
#include "nontax/Sjdc.h"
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

// Each student: two tuition rows (one in five on a second card) and one
// accommodation row of fee year 2013, of two levels and 12 departments.
void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    c.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    c.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', 'B01'), "
           "('大学本科', '住宿费', 'B02'), ('大学专科', '学费', 'Z01'), ('大学专科', '住宿费', 'Z02')");
    const QStringList columns = {"schoolyear", "paydate", "idnum", "bankno", "stuname", "", "Educationname",
                                 "admissiondate", "departname", "professionname", "classname"};
    for (const char* item : {"tuition", "accommodation"}) {
        QStringList named = columns;
        named[5] = QStringLiteral("a") + item;
        db::BulkLoad load(c, QStringLiteral("k") + item, named);
        for (int i = 0; i < students; ++i) {
            const int rows = QByteArray(item) == "tuition" ? 2 : 1;
            for (int r = 0; r < rows; ++r) {
                const QString id = QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0'));
                load.Add({"2013", QDate(2013, 9, 1 + r), id, QStringLiteral("C%1%2").arg(i).arg(i % 5 ? 0 : r),
                          QStringLiteral("学生%1").arg(i),
                          db::Money::FromFen(rows == 2 ? 225050 : 120000).ToBind(),
                          i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"), QString::number(2010 + i % 4),
                          QStringLiteral("部系%1").arg(i % 12), QStringLiteral("专业%1").arg(i % 40),
                          QStringLiteral("班级%1").arg(i % 400)});
            }
        }
        load.Finish();
    }
    tx.Commit();
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

// The same rows grouped per payer, card and item into a scratch table.
void Bare(db::Connection& c) {
    db::Transaction tx(&c);
    c.Exec("CREATE TEMP TABLE IF NOT EXISTS barelist (idnum VARCHAR(18), bankno VARCHAR(40), stuname VARCHAR(60), "
           "Educationname VARCHAR(30), admissiondate VARCHAR(10), departname VARCHAR(60), professionname VARCHAR(60), "
           "classname VARCHAR(60), amoneys NUMERIC(14,2))");
    c.Exec("DELETE FROM barelist");
    for (const char* item : {"tuition", "accommodation"})
        c.Exec(QStringLiteral("INSERT INTO barelist SELECT idnum, bankno, stuname, Educationname, admissiondate, "
                              "departname, professionname, classname, ROUND(SUM(a%1), 2) FROM k%1 WHERE dcmark = 0 AND "
                              "schoolyear = '2013' GROUP BY idnum, bankno, stuname, Educationname, admissiondate, "
                              "departname, professionname, classname")
                   .arg(item));
    tx.Commit();
}

void Bench(const char* name, const db::ConnectionSettings& s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, students);
    Print(name, QStringLiteral("%1 students, %2 withholding rows made in %3 ms")
                    .arg(students)
                    .arg(c.Scalar("select count(*) from ktuition").toInt() +
                         c.Scalar("select count(*) from kaccommodation").toInt())
                    .arg(t.elapsed()));
    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    sjdc = new Tsjdc;
    sjdc->show();
    QApplication::processEvents();
    sjdc->ComboBox1->setEditText("2013");
    sjdc->DateTimePicker2->setDate(QDate(2013, 1, 1));
    sjdc->DateTimePicker3->setDate(QDate(2013, 12, 31));
    bench::Runs run, bare;
    for (int i = 0; i < bench::kRuns; ++i) {
        t.start();
        sjdc->ToolButton1Click();
        QApplication::processEvents();
        run.Add(double(t.nsecsElapsed()) / 1e6);
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages()) throw db::DbError(m.text, m.detail);
        t.start();
        Bare(c);
        bare.Add(double(t.nsecsElapsed()) / 1e6);
    }
    Print(name, QStringLiteral("\"查询\" in bank mode, %1 rows listed: %2").arg(sjdc->ADOQuery12->RecordCount()).arg(run.Text()));
    Print(name, QStringLiteral("  a bare grouped INSERT … SELECT of the same rows: %1; \"查询\" took %2; %3")
                    .arg(bare.Text(), bench::Ratio(run, bare), bench::LoadAverage()));
    sjdc->close();
    delete sjdc;
    sjdc = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bench::MainOnEachBackend(argc, argv, "sjdc", 20000, Bench); }
