// 网银代扣 at a college's size: a ledger of eight fee years (2019 to 2026,
// 260,000 rows, 32,500 a year, each student in four years with one card and
// name) and the tuition withheld through the bank for three in four of its
// rows (195,000) beside 5,000 rows whose card the ledger lacks.
//   查询 (grid filled, count of the rows whose card is in the ledger in the
//   status line), of the fee years 2025 to 2026 and of every year, next to a
//   client of the database's own C interface (sqlite3, libpq) reading the
//   grid's rows and the ledger's cards grouped (SELECT bankno, COUNT(*) …
//   GROUP BY bankno): what any 查询 reads at the least.
//   刷新 (ID numbers and levels from the ledger rows of the fee years, by card
//   and name, into the withholding rows of the dates, and the grid read
//   again), of 2025 to 2026 and of 2019 to 2026, with 1 in 50 of the
//   withholding rows' ID numbers emptied before each run (untimed), next to
//   the client reading the ledger rows of the years grouped by card and name
//   (their latest year and their count of ID numbers) and the grid's rows.
// Each figure is measured five times (min, median, max and the load average).
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server (run.sh
// starts one). Usage: bench_wydk [ledger rows]
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "BenchSupport.h"
#include "bank/Wydk.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Messages.h"

namespace {

constexpr int kYears = 8;
constexpr int kFirstYear = 2019;

QString Id(int s) { return QStringLiteral("4401011990%1").arg(s, 8, 10, QChar('0')); }
QString Card(int s) { return QStringLiteral("6222%1").arg(s, 12, 10, QChar('0')); }
QString Name(int s) { return QStringLiteral("学生%1").arg(s); }

// Row r of a ledger of `rows`: fee year y, student s (each in four years).
struct LedgerRow {
    int year, student, k;
};
LedgerRow Of(int r, int rows) {
    const int perYear = rows / kYears, k = r % perYear, y = r / perYear;
    return {kFirstYear + y, k + perYear / 4 * y, k};
}

void Fill(db::Connection& c, int rows) {
    db::Transaction tx(&c);
    db::BulkLoad ledger(c, "costdata",
                        {"idnum", "schoolyear", "stuname", "bankno", "Educationname", "admissiondate", "departno",
                         "departname", "professionno", "professionname", "classno", "classname", "tuitionstandard",
                         "tuition"});
    db::BulkLoad withheld(c, "ktuition",
                          {"schoolyear", "paydate", "bankno", "idnum", "stuname", "mode", "tuition", "s_tuition",
                           "atuition", "rmark", "dcmark", "Educationname", "admissiondate", "departname",
                           "professionname", "classname"});
    const db::Money fee = db::Money::FromFen(450000);
    for (int r = 0; r < rows; ++r) {
        const LedgerRow l = Of(r, rows);
        const QString year = QString::number(l.year), grade = QString::number(l.year - l.k % 4);
        const QString department = QStringLiteral("部系%1").arg(l.student % 12), klass = QStringLiteral("班级%1").arg(l.student % 400);
        ledger.Add({Id(l.student), year, Name(l.student), Card(l.student), "大学本科", grade,
                    QString::number(l.student % 12), department, QString::number(l.student % 60),
                    QStringLiteral("专业%1").arg(l.student % 60), QString::number(l.student % 400), klass, fee.ToBind(),
                    fee.ToBind()});
        if (r % 4 == 0) continue;
        withheld.Add({year, QDate(l.year, 9, 1).addDays(l.k % 60), Card(l.student), Id(l.student), Name(l.student),
                      "批量", fee.ToBind(), fee.ToBind(), fee.ToBind(), 1, 0, "大学本科", grade, department,
                      QStringLiteral("专业%1").arg(l.student % 60), klass});
    }
    for (int i = 0; i < 5000; ++i) {
        const int year = kFirstYear + i % kYears;
        withheld.Add({QString::number(year), QDate(year, 10, 1), QStringLiteral("6227%1").arg(i, 12, 10, QChar('0')),
                      QString(), QStringLiteral("外来%1").arg(i), "单笔", fee.ToBind(), fee.ToBind(), fee.ToBind(), 0,
                      0, "大学本科", QString::number(year), QStringLiteral("部系%1").arg(i % 12), QString(),
                      QStringLiteral("班级%1").arg(i % 400)});
    }
    ledger.Finish();
    withheld.Finish();
    tx.Commit();
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void ThrowOnError() {
    for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
        if (m.icon == ui::Icon::Error) throw db::DbError(m.text, m.detail);
}

// The years and dates of a run: from..to (empty: every year).
void Choose(const QString& from, const QString& to) {
    wydk->ComboBox5->setEditText(from);
    wydk->ComboBox6->setEditText(to);
    wydk->DateTimePicker1->setDate(QDate(2010, 1, 1));  // before 2011: the dates do not narrow
    wydk->DateTimePicker2->setDate(QDate(2030, 12, 31));
}

void Print(const char* backend, const QString& what, const bench::Runs& window, const bench::Runs& bare,
           const QString& bareText) {
    std::printf("%s: %s: %s\n", backend, qPrintable(what), qPrintable(window.Text()));
    std::printf("%s:   %s: %s; the window took %s; %s\n", backend, qPrintable(bareText), qPrintable(bare.Text()),
                qPrintable(bench::Ratio(window, bare)), qPrintable(bench::LoadAverage()));
    std::fflush(stdout);
}

// The client's read of the grid's rows, in ms; *rows set to their count.
double ReadGrid(bench::Client& client, int* rows) {
    double ms = 0;
    *rows = client.Read(wydk->LastQuerySql.text, wydk->LastQuerySql.binds, &ms);
    return ms;
}

void BenchQuery(const char* backend, bench::Client& client, const QString& from, const QString& to) {
    Choose(from, to);
    bench::Runs query, bare;
    int rows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        wydk->ToolButton1Click();
        QApplication::processEvents();
        query.Add(Ms(t));
        ThrowOnError();
        double cards = 0;
        client.Read("SELECT bankno, COUNT(*) FROM costdata GROUP BY bankno", {}, &cards);
        bare.Add(ReadGrid(client, &rows) + cards);
    }
    if (rows != wydk->ADOQuery1->RecordCount()) throw db::DbError("the client read other rows than the grid");
    const QString years = from.isEmpty() ? QStringLiteral("every fee year") : "fee years " + from + " to " + to;
    Print(backend, QStringLiteral("查询 of %1, %2 rows into the grid, %3").arg(years).arg(rows).arg(wydk->PanelText(0)),
          query, bare, QStringLiteral("client reading the grid's rows and the ledger's cards grouped"));
}

void BenchRefresh(const char* backend, db::Connection& c, bench::Client& client, const QString& from,
                  const QString& to) {
    Choose(from, to);
    wydk->ToolButton1Click();
    ThrowOnError();
    const QString byCode = db::CodePointCollation(c.backend());
    const QString grouped = "SELECT bankno, stuname, MAX(schoolyear" + byCode +
                            "), COUNT(DISTINCT idnum) FROM costdata WHERE bankno <> '' AND schoolyear" + byCode +
                            " >= ? AND schoolyear" + byCode + " <= ? GROUP BY bankno, stuname";
    bench::Runs refresh, bare;
    int emptied = 0, groups = 0, rows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        // rows whose ID number the bank's file lacked, for 刷新 to fill
        emptied = c.ExecAffected("UPDATE ktuition SET idnum = '' WHERE idnum <> '' AND xid % 50 = 0");
        QElapsedTimer t;
        t.start();
        wydk->ToolButton4Click();
        QApplication::processEvents();
        refresh.Add(Ms(t));
        ThrowOnError();
        if (c.Scalar("SELECT COUNT(*) FROM ktuition WHERE idnum = '' AND schoolyear" + byCode + " >= ? AND schoolyear" +
                         byCode + " <= ? AND bankno LIKE '6222%'",
                     {from, to})
                .toInt() != 0)
            throw db::DbError("刷新 left ID numbers of the years empty");
        double ms = 0;
        groups = client.Read(grouped, {from, to}, &ms);
        bare.Add(ms + ReadGrid(client, &rows));
    }
    Print(backend,
          QStringLiteral("刷新 of fee years %1 to %2 (%3 ID numbers emptied before each run), the grid of %4 rows read "
                         "again")
              .arg(from, to)
              .arg(emptied)
              .arg(rows),
          refresh, bare,
          QStringLiteral("client reading the ledger rows of the years grouped by card and name (%1 groups) and the "
                         "grid's rows")
              .arg(groups));
}

void Bench(const char* backend, const db::ConnectionSettings& s, int rows) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, rows);
    std::printf("%s: a ledger of %d rows of %d fee years and %d withholding rows made in %lld ms\n", backend, rows,
                kYears, c.Scalar("SELECT COUNT(*) FROM ktuition").toInt(), t.elapsed());
    bench::LogInWithFullRights();
    wydk = new Twydk;
    wydk->show();
    QApplication::processEvents();
    bench::Client client(s);
    BenchQuery(backend, client, "2025", "2026");
    BenchQuery(backend, client, QString(), QString());
    BenchRefresh(backend, c, client, "2025", "2026");
    BenchRefresh(backend, c, client, QString::number(kFirstYear), QString::number(kFirstYear + kYears - 1));
    wydk->close();
    delete wydk;
    wydk = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bench::MainOnEachBackend(argc, argv, "wydk", 260000, Bench); }
