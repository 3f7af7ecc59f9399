// A college of 30,000 students with their ledger rows, on one back end:
//  - the student window's query of all of them into its grid, next to the
//    database's own client (sqlite3, psql) reading the same rows;
//  - the time from a row change to the card shown;
//  - "更新" ("全部更新" with the carry-over) for a new fee year, next to a bare
//    INSERT INTO costdata ... SELECT ... FROM student of the same rows.
// Usage: bench_students <connection text>   (run.sh runs it on both back ends)
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "schema/Schema.h"
#include "students/Stucx.h"

namespace {

const int kStudents = 30000;
const char* const kColumns =
    "idnum, stuname, stutestno, stuno, gender, bankno, Educationname, sclassname, state, admissiondate, departno, "
    "departname, professionno, professionname, classno, classname";

QString Id(int i) { return QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')); }

void Fill(db::Connection& c) {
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
    QSqlQuery q(c.Database());
    q.prepare(QStringLiteral("insert into student (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(kColumns));
    for (int i = 0; i < kStudents; ++i) {
        const int k = i % 400;
        const QVariantList values = {Id(i),
                                     QStringLiteral("学生%1").arg(i),
                                     QString::number(13000000000LL + i),
                                     QStringLiteral("S%1").arg(i, 8, 10, QChar('0')),
                                     i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                     QStringLiteral("6227%1").arg(i, 15, 10, QChar('0')),
                                     i % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"),
                                     i % 7 ? QStringLiteral("普通全日制") : QStringLiteral("三二分段"),
                                     i % 50 ? QStringLiteral("在读") : QStringLiteral("休学"),
                                     QString::number(2009 + k % 5),
                                     QStringLiteral("%1").arg(k % 12 + 1, 2, 10, QChar('0')),
                                     QStringLiteral("部系%1").arg(k % 12 + 1),
                                     QString::number(100 + k % 60),
                                     QStringLiteral("专业%1").arg(k % 60),
                                     QString::number(1000 + k),
                                     QStringLiteral("%1班级%2").arg(2009 + k % 5).arg(k)};
        for (int v = 0; v < values.size(); ++v) q.bindValue(v, values[v]);
        if (!q.exec()) throw db::DbError("insert failed");
    }
    // the ledger rows of the last two fee years, with the due amounts set
    for (const char* year : {"2012", "2013"})
        c.Exec(QStringLiteral("insert into costdata (%1, schoolyear, tuitionstandard, accommodationstandard) "
                              "select %1, ?, 4500, 1200 from student where admissiondate <= ?")
                   .arg(kColumns),
               {year, year});
    tx.Commit();
}

qint64 ClientRead(const db::ConnectionSettings& s, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    if (s.backend == db::Backend::PostgreSQL)
        p.start("psql", {"-h", s.host, "-p", QString::number(s.port), "-U", s.user, "-d", s.database, "-At", "-c", sql});
    else
        p.start("sqlite3", {s.database, sql});
    p.waitForFinished(-1);
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_students <connection text>\n");
        return 2;
    }
    QTemporaryDir dir;
    try {
        db::ConnectionSettings s = db::ConnectionSettings::Parse(QString::fromLocal8Bit(argv[1]), dir.path());
        const bool pg = s.backend == db::Backend::PostgreSQL;
        const char* name = pg ? "postgresql" : "sqlite";
        if (pg) {  // a database of its own
            db::Connection admin;
            admin.Open(s);
            admin.Exec("DROP DATABASE IF EXISTS bench_students");
            admin.Exec("CREATE DATABASE bench_students");
            s.database = "bench_students";
        } else {
            s.database = dir.filePath("students.db");
        }
        {
            db::Connection c;
            c.Open(s);
            db::Connection::SetMain(&c);
            schema::Ensure(c);
            QElapsedTimer t;
            t.start();
            Fill(c);
            std::printf("%s: %d students, %d ledger rows made in %lld ms\n", name, kStudents,
                        c.Scalar("select count(*) from costdata").toInt(), t.elapsed());

            Session& session = Session::Current();
            session.RightsLevel = "0";
            session.EducationSql = {"select * from education order by ecode"};
            session.DepartmentSql = {"select * from department order by departno"};
            session.ProfessionSql = {"select * from profession order by departno,professionno"};
            session.ClassSql = {"select * from class order by admissiondate,departno,professionno,classno"};
            ui::testing::EnableRecording();
            auto* w = new Tstuinto;
            stuinto = w;
            w->show();
            QApplication::processEvents();

            // the query of every student into the grid
            t.restart();
            w->ToolButton1Click();
            QApplication::processEvents();
            const qint64 queryMs = t.elapsed();
            const qint64 clientMs = ClientRead(s, w->LastQuerySql.text);
            std::printf("%s: query of all %d students into the grid %lld ms; %s reading the same rows %lld ms "
                        "(%.2fx)\n",
                        name, w->ADOQuery1->RecordCount(), queryMs, pg ? "psql" : "sqlite3", clientMs,
                        clientMs ? double(queryMs) / double(clientMs) : 0.0);

            // a row change to the card shown
            QList<qint64> cards;
            QElapsedTimer each;
            for (int r = 0; r < w->ADOQuery1->RecordCount(); r += w->ADOQuery1->RecordCount() / 200) {
                w->ADOQuery1->MoveTo(r);
                each.start();
                w->FillStudentCard();
                QApplication::processEvents();
                cards << each.nsecsElapsed() / 1000;
            }
            std::sort(cards.begin(), cards.end());
            qint64 sum = 0;
            for (qint64 us : cards) sum += us;
            std::printf("%s: row change to card over %lld rows: mean %.2f ms, max %.2f ms\n", name,
                        qint64(cards.size()), double(sum) / cards.size() / 1000.0, double(cards.last()) / 1000.0);

            // "更新" for a new fee year, all rows, with the carry-over
            w->ComboBox1->setCurrentIndex(-1);
            w->ComboBox8->setCurrentIndex(w->ComboBox8->findText("2014"));
            w->ComboBox14->setEditText("1 在读");
            w->RadioButton1->setChecked(true);
            w->CheckBox1->setChecked(true);
            ui::testing::QueueAnswer(ui::Answer::Yes);
            ui::testing::QueueAnswer(ui::Answer::Ok);
            t.restart();
            w->ToolButton6Click();
            const qint64 updateMs = t.elapsed();
            const int made = c.Scalar("select count(*) from costdata where schoolyear = '2014'").toInt();
            c.Exec("delete from costdata where schoolyear = '2014'");
            t.restart();
            {
                db::Transaction tx(&c);
                c.Exec(QStringLiteral("insert into costdata (%1, schoolyear) select %1, '2014' from student "
                                      "where state in ('在读','复读') and admissiondate >= '2010' and "
                                      "admissiondate <= '2014'")
                           .arg(kColumns));
                tx.Commit();
            }
            const qint64 bareMs = t.elapsed();
            std::printf("%s: \"更新\" (全部更新, carry-over) made %d rows in %lld ms; bare INSERT ... SELECT of the "
                        "same rows %lld ms (%.2fx)\n",
                        name, made, updateMs, bareMs, bareMs ? double(updateMs) / double(bareMs) : 0.0);
            for (const ui::RecordedMessage& m : ui::testing::TakeMessages())
                if (m.icon == ui::Icon::Error) std::printf("%s: error box: %s\n", name, qPrintable(m.text));
            w->close();
            delete w;
            stuinto = nullptr;
            db::Connection::SetMain(nullptr);
        }
        if (pg) {
            db::Connection admin;
            admin.Open(db::ConnectionSettings::Parse(QString::fromLocal8Bit(argv[1])));
            admin.Exec("DROP DATABASE bench_students");
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
