// Colleges of 10,000, 30,000 and 100,000 students with their ledger rows,
// on one back end, each figure measured three times (min, median, max and
// the load average printed):
//  - the student window's query of all of them into its grid, next to a
//    client of the database's own C interface (sqlite3, libpq) reading the
//    same rows on its open connection;
//  - the time from a click on a row to the card shown, its mean and its
//    maximum;
//  - "更新" ("全部更新" with the carry-over) for a new fee year, without a
//    grade and for a chosen grade (the purge and the copying of register
//    changes then run too), next to a bare INSERT INTO costdata ... SELECT
//    ... FROM student of the same rows. Before each of them the rows of the
//    fee year are deleted and the table vacuumed (SQLite: the file rebuilt),
//    so that neither steps over dead rows.
// Usage: bench_students <connection text> [students ...]   (run.sh runs it
// on both back ends; the default sizes are 10000, 30000 and 100000)
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Session.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "students/Stucx.h"

namespace {

const char* const kColumns =
    "idnum, stuname, stutestno, stuno, gender, bankno, Educationname, sclassname, state, admissiondate, departno, "
    "departname, professionno, professionname, classno, classname";
const char* const kYear = "2014";   // the new fee year
const char* const kGrade = "2013";  // the grade chosen

QString Id(int i) { return QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')); }

void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    c.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    c.Exec("insert into stuclass (sclassno, sclassname) values ('1', '普通全日制'), ('2', '三二分段')");
    c.Exec("insert into stustate (lno, state) values ('1', '在读'), ('2', '复读'), ('3', '休学')");
    for (int d = 1; d <= 12; ++d)
        c.Exec("insert into department (departno, departname) values (?, ?)",
               {QStringLiteral("%1").arg(d, 2, 10, QChar('0')), QStringLiteral("部系%1").arg(d)});
    for (int m = 0; m < 60; ++m)
        c.Exec("insert into profession (professionno, professionname, departno) values (?, ?, ?)",
               {QString::number(100 + m), QStringLiteral("专业%1").arg(m), QStringLiteral("%1").arg(m % 12 + 1, 2, 10, QChar('0'))});
    for (int k = 0; k < 400; ++k)
        c.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values (?, ?, ?, ?, ?)",
               {QString::number(1000 + k), QStringLiteral("%1班级%2").arg(2009 + k % 5).arg(k),
                QStringLiteral("%1").arg(k % 12 + 1, 2, 10, QChar('0')), QString::number(100 + k % 60),
                QString::number(2009 + k % 5)});
    db::BulkLoad load(c, "student", QString(kColumns).remove(' ').split(','));
    for (int i = 0; i < students; ++i) {
        const int k = i % 400;
        load.Add({Id(i), QStringLiteral("学生%1").arg(i), QString::number(13000000000LL + i),
                  QStringLiteral("S%1").arg(i, 8, 10, QChar('0')), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                  QStringLiteral("6227%1").arg(i, 15, 10, QChar('0')),
                  i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"),
                  i % 7 ? QStringLiteral("普通全日制") : QStringLiteral("三二分段"),
                  i % 50 ? QStringLiteral("在读") : QStringLiteral("休学"), QString::number(2009 + k % 5),
                  QStringLiteral("%1").arg(k % 12 + 1, 2, 10, QChar('0')), QStringLiteral("部系%1").arg(k % 12 + 1),
                  QString::number(100 + k % 60), QStringLiteral("专业%1").arg(k % 60), QString::number(1000 + k),
                  QStringLiteral("%1班级%2").arg(2009 + k % 5).arg(k)});
    }
    load.Finish();
    // the ledger rows of the last two fee years, with the due amounts set
    for (const char* year : {"2012", "2013"})
        c.Exec(QStringLiteral("insert into costdata (%1, schoolyear, tuitionstandard, accommodationstandard) "
                              "select %1, ?, 4500, 1200 from student where admissiondate <= ?")
                   .arg(kColumns),
               {year, year});
    tx.Commit();
    // a server that has held them a while has its statistics of them
    c.Exec(c.IsPostgres() ? "VACUUM ANALYZE" : "ANALYZE");
}

void Print(const char* name, const QString& text) {
    std::printf("%s: %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

// The new fee year's rows gone, and the table clean.
void Reset(db::Connection& c) {
    c.Exec("delete from costdata where schoolyear = ?", {kYear});
    bench::Clean(c, "costdata");
}

// "更新" for the new fee year with the grade box as it is, and the bare
// insert of the same rows, each on a clean table.
void Update(const char* name, db::Connection& c, Tstuinto* w, const QString& grade) {
    const QString what = grade.isEmpty() ? QStringLiteral("without a grade")
                                         : QStringLiteral("for grade %1").arg(grade);
    w->ComboBox1->setCurrentIndex(grade.isEmpty() ? -1 : w->ComboBox1->findText(grade));
    w->ToolButton1Click();  // the query whose conditions "更新" follows
    w->ComboBox8->setCurrentIndex(w->ComboBox8->findText(kYear));
    w->ComboBox14->setEditText("1 在读");
    w->RadioButton1->setChecked(true);
    w->CheckBox1->setChecked(true);
    QString bare = QStringLiteral(
        "insert into costdata (%1, schoolyear) select %1, ? from student where state in ('在读','复读') and "
        "admissiondate >= '2010' and admissiondate <= '2014'").arg(kColumns);
    QVariantList binds{kYear};
    if (!grade.isEmpty()) {
        bare += " and admissiondate = ?";
        binds << grade;
    }
    bench::Runs update, insert;
    int made = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        Reset(c);
        ui::testing::ClearMessages();  // every question is answered Yes, every message Ok
        QElapsedTimer t;
        t.start();
        w->ToolButton6Click();
        update.Add(double(t.nsecsElapsed()) / 1e6);
        for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
            if (m.icon == ui::Icon::Error) throw db::DbError(m.text, m.detail);
        made = c.Scalar("select count(*) from costdata where schoolyear = ?", {kYear}).toInt();
        Reset(c);
        t.restart();
        int bareRows = 0;
        {
            db::Transaction tx(&c);
            bareRows = c.ExecAffected(bare, binds);
            tx.Commit();
        }
        insert.Add(double(t.nsecsElapsed()) / 1e6);
        if (bareRows != made) throw db::DbError(QStringLiteral("更新 made %1 rows, the bare insert %2").arg(made).arg(bareRows));
    }
    Reset(c);
    Print(name, QStringLiteral("\"更新\" %1 (全部更新, carry-over), %2 rows: %3").arg(what).arg(made).arg(update.Text()));
    Print(name, QStringLiteral("  bare INSERT ... SELECT of the same rows on a clean table: %1; \"更新\" took %2; %3")
                    .arg(insert.Text(), bench::Ratio(update, insert), bench::LoadAverage()));
}

void Bench(const char* name, db::ConnectionSettings s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    QElapsedTimer t;
    t.start();
    Fill(c, students);
    Print(name, QStringLiteral("%1 students, %2 ledger rows made in %3 ms")
                    .arg(students)
                    .arg(c.Scalar("select count(*) from costdata").toInt())
                    .arg(t.elapsed()));

    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    session.DepartmentSql = {"select * from department order by departno"};
    session.ProfessionSql = {"select * from profession order by departno,professionno"};
    session.ClassSql = {"select * from class order by admissiondate,departno,professionno,classno"};
    auto* w = new Tstuinto;
    stuinto = w;
    w->show();
    QApplication::processEvents();

    // the query of every student into the grid, and a client's read of its rows
    {
        bench::Client client(s);
        bench::Runs query, read;
        int rows = 0;
        for (int run = 0; run < bench::kRuns; ++run) {
            t.restart();
            w->ToolButton1Click();
            QApplication::processEvents();
            query.Add(double(t.nsecsElapsed()) / 1e6);
            double ms = 0;
            rows = client.Read(w->LastQuerySql.text, w->LastQuerySql.binds, &ms);
            read.Add(ms);
        }
        if (rows != w->ADOQuery1->RecordCount()) throw db::DbError("the client read other rows");
        Print(name, QStringLiteral("query of all %1 students into the grid: %2").arg(rows).arg(query.Text()));
        Print(name, QStringLiteral("  %1 on an open connection reading the same rows: %2; the grid took %3; %4")
                        .arg(c.IsPostgres() ? "libpq" : "sqlite3", read.Text(), bench::Ratio(query, read),
                             bench::LoadAverage()));
    }

    // a click on a row to the card shown
    {
        bench::Runs mean, max, first;
        QTableView* view = w->DBGridEh1->View();
        for (int run = 0; run < bench::kRuns; ++run) {
            // each run starts from the query, so that the first click after it counts too
            w->ToolButton1Click();
            QApplication::processEvents();
            const int count = w->ADOQuery1->RecordCount();
            double sum = 0, longest = 0;
            int clicks = 0;
            for (int r = run + 1; r < count; r += count / 200) {
                QElapsedTimer each;
                each.start();
                view->setCurrentIndex(view->model()->index(r, 1));
                QApplication::processEvents();
                const double ms = double(each.nsecsElapsed()) / 1e6;
                if (clicks == 0) first.Add(ms);
                sum += ms;
                longest = std::max(longest, ms);
                ++clicks;
            }
            mean.Add(sum / clicks);
            max.Add(longest);
        }
        Print(name, QStringLiteral("row click to card, 200 rows a run: mean %1; max %2; first after the query %3; %4")
                        .arg(mean.Text(), max.Text(), first.Text(), bench::LoadAverage()));
    }

    Update(name, c, w, QString());
    Update(name, c, w, kGrade);
    w->close();
    delete w;
    stuinto = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_students <connection text> [students ...]\n");
        return 2;
    }
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty()) sizes = {10000, 30000, 100000};
    ui::testing::EnableRecording();
    QTemporaryDir dir;
    for (int students : sizes) {
        const int code = bench::InOwnDatabase(QString::fromLocal8Bit(argv[1]), dir.path(),
                                              QStringLiteral("students%1").arg(students),
                                              [&](const QString& backend, const db::ConnectionSettings& s) {
                                                  Bench(qPrintable(backend), s, students);
                                              });
        if (code != 0) return code;
    }
    return 0;
}
