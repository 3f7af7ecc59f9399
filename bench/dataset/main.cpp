// Opens 100,000 ledger-like rows of 36 columns into a data set shown in the
// grid with its footer sums, and prints the time and the peak memory.
// Usage: bench_dataset <connection text>   (run.sh runs it on both back ends)
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/Grid.h"

namespace {

const int kRows = 100000;
const QStringList kText = {"idnum", "schoolyear", "stuname", "stutestno", "stuno", "gender", "bankno",
                           "educationname", "sclassname", "state", "admissiondate", "departno", "departname",
                           "professionno", "professionname", "classno", "classname", "remark"};
const QStringList kMoney = {"tuitionstandard", "tuition", "tloan", "r_tuition", "accommodationstandard",
                            "accommodation", "aloan", "r_accommodation", "bookfeestandard", "bookfee", "bloan",
                            "r_bookfee", "mitrainingstandard", "mitraining", "mloan", "r_mitraining", "loan",
                            "refund1"};

long PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void Fill(db::Connection& c) {
    QStringList cols;
    for (const QString& t : kText) cols << t + " VARCHAR(40)";
    for (const QString& m : kMoney) cols << m + " NUMERIC(14,2) DEFAULT 0";
    c.Exec("DROP TABLE IF EXISTS benchledger");
    c.Exec("CREATE TABLE benchledger (" + cols.join(", ") + ")");
    QStringList marks;
    for (int i = 0; i < kText.size() + kMoney.size(); ++i) marks << "?";
    const QString sql = "INSERT INTO benchledger (" + (kText + kMoney).join(", ") + ") VALUES (" + marks.join(", ") + ")";
    QRandomGenerator rng(42);
    db::Transaction tx(&c);
    QSqlQuery q(c.Database());
    q.prepare(sql);
    for (int r = 0; r < kRows; ++r) {
        int i = 0;
        q.bindValue(i++, QStringLiteral("4401%1").arg(100000000000LL + r, 14, 10, QChar('0')));
        q.bindValue(i++, QString::number(2020 + r % 5));
        q.bindValue(i++, QStringLiteral("学生%1").arg(r));
        q.bindValue(i++, QStringLiteral("%1").arg(20000000000000LL + r));
        q.bindValue(i++, QStringLiteral("S%1").arg(r, 8, 10, QChar('0')));
        q.bindValue(i++, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        q.bindValue(i++, QStringLiteral("6227%1").arg(r, 15, 10, QChar('0')));
        q.bindValue(i++, r % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科"));
        q.bindValue(i++, QStringLiteral("普通全日制"));
        q.bindValue(i++, QStringLiteral("在读"));
        q.bindValue(i++, QString::number(2019 + r % 5));
        q.bindValue(i++, QStringLiteral("%1").arg(r % 12 + 1, 2, 10, QChar('0')));
        q.bindValue(i++, QStringLiteral("部系%1").arg(r % 12 + 1));
        q.bindValue(i++, QStringLiteral("%1").arg(r % 60 + 100));
        q.bindValue(i++, QStringLiteral("专业名称%1").arg(r % 60));
        q.bindValue(i++, QStringLiteral("%1").arg(r % 400 + 1000));
        q.bindValue(i++, QStringLiteral("班级%1").arg(r % 400));
        q.bindValue(i++, QString());
        for (int m = 0; m < kMoney.size(); ++m)
            q.bindValue(i++, QString::number(rng.bounded(0, 800000) / 100.0, 'f', 2));
        if (!q.exec()) throw db::DbError("insert failed");
    }
    tx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dataset <connection text>\n");
        return 2;
    }
    QTemporaryDir dir;
    try {
        db::Connection c;
        c.Open(db::ConnectionSettings::Parse(QString::fromLocal8Bit(argv[1]), dir.path()));
        db::Connection::SetMain(&c);
        QElapsedTimer t;
        t.start();
        Fill(c);
        const qint64 fillMs = t.elapsed();
        const long baseMb = PeakMb();

        t.restart();
        db::DataSet ds;
        ui::Grid grid;
        grid.resize(1280, 800);
        grid.SetDataSet(&ds);
        ds.Open("SELECT * FROM benchledger ORDER BY idnum");
        grid.ShowTotals("stuname", kMoney);
        grid.show();
        QString footer;
        for (int col : grid.VisibleColumns()) footer += grid.FooterText(col) + " ";
        QApplication::processEvents();
        const qint64 openMs = t.elapsed();
        std::printf("%s: filled %d rows x %d columns in %lld ms\n", c.IsPostgres() ? "postgresql" : "sqlite", kRows,
                    int(kText.size() + kMoney.size()), fillMs);
        std::printf("%s: open + show in grid with footer sums: %lld ms, peak memory %ld MB (before open %ld MB)\n",
                    c.IsPostgres() ? "postgresql" : "sqlite", openMs, PeakMb(), baseMb);
        std::printf("%s: rows %d, footer tuition sum %s\n", c.IsPostgres() ? "postgresql" : "sqlite",
                    ds.RecordCount(), qPrintable(grid.FooterText(ds.FieldIndex("tuition"))));
        c.Exec("DROP TABLE benchledger");
        db::Connection::SetMain(nullptr);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
