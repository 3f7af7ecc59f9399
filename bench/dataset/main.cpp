// Two figures of the database layer, on each back end:
//  - the bulk load: 100,000 ledger-like rows of 36 columns through db::BulkLoad,
//    next to a raw load of the same rows on the same back end through its
//    own C interface on an open connection (SQLite: a prepared insert in one
//    transaction; PostgreSQL: libpq's COPY of the rows in COPY's text form),
//    and their ratio;
//  - the data set: those rows opened into a data set shown in the grid with
//    its footer sums: the time and the peak memory, next to the same C
//    interface reading the same rows on its open connection, as a ratio.
// Each figure is measured three times (min, median, max; load average).
// Usage: bench_dataset [connection text]. Without one it runs on a SQLite
// file and, when VELDOR_TEST_PG names a server (as ./test sets it), on
// PostgreSQL too. run.sh starts a private server for it.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Application.h"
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

// Row r of the ledger, the same on every call.
QVariantList Row(int r) {
    QRandomGenerator rng(quint32(r) * 2654435761u);
    QVariantList v;
    v.reserve(kText.size() + kMoney.size());
    v << QStringLiteral("4401%1").arg(100000000000LL + r, 14, 10, QChar('0')) << QString::number(2020 + r % 5)
      << QStringLiteral("学生%1").arg(r) << QString::number(20000000000000LL + r)
      << QStringLiteral("S%1").arg(r, 8, 10, QChar('0')) << (r % 2 ? QStringLiteral("男") : QStringLiteral("女"))
      << QStringLiteral("6227%1").arg(r, 15, 10, QChar('0'))
      << (r % 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科")) << QStringLiteral("普通全日制")
      << QStringLiteral("在读") << QString::number(2019 + r % 5) << QStringLiteral("%1").arg(r % 12 + 1, 2, 10, QChar('0'))
      << QStringLiteral("部系%1").arg(r % 12 + 1) << QString::number(r % 60 + 100)
      << QStringLiteral("专业名称%1").arg(r % 60) << QString::number(r % 400 + 1000)
      << QStringLiteral("班级%1").arg(r % 400) << QString();
    for (int m = 0; m < kMoney.size(); ++m) v << db::Money::FromFen(rng.bounded(0, 800000)).ToBind();
    return v;
}

void CreateTable(db::Connection& c, const QString& name) {
    QStringList cols;
    for (const QString& t : kText) cols << t + " VARCHAR(40)";
    for (const QString& m : kMoney) cols << m + " NUMERIC(14,2) DEFAULT 0";
    c.Exec("DROP TABLE IF EXISTS " + name);
    c.Exec("CREATE TABLE " + name + " (" + cols.join(", ") + ")");
}

qint64 Load(db::Connection& c, const QString& table, const std::vector<QVariantList>& rows) {
    QElapsedTimer t;
    t.start();
    db::Transaction tx(&c);
    db::BulkLoad load(c, table, kText + kMoney);
    for (const QVariantList& row : rows) load.Add(row);
    load.Finish();
    tx.Commit();
    return t.elapsed();
}

// The sqlite3 C interface alone, on the client's open connection: one
// prepared insert in one transaction.
double RawSqlite(sqlite3* db, const std::vector<QVariantList>& rows) {
    QStringList marks;
    for (int i = 0; i < kText.size() + kMoney.size(); ++i) marks << "?";
    const QByteArray sql = ("INSERT INTO benchraw VALUES (" + marks.join(", ") + ")").toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    const int texts = int(kText.size());
    for (const QVariantList& row : rows) {
        for (int i = 0; i < texts; ++i) {
            const QString* text = static_cast<const QString*>(row[i].constData());
            if (text->isNull()) sqlite3_bind_null(s, i + 1);
            else sqlite3_bind_text16(s, i + 1, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
        }
        for (int i = texts; i < row.size(); ++i) sqlite3_bind_double(s, i + 1, row[i].value<db::Money>().ToDouble());
        if (sqlite3_step(s) != SQLITE_DONE) throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

// The rows in COPY's text form, as a file of them would hold them.
QByteArray CopyText(const std::vector<QVariantList>& rows) {
    QByteArray text;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i) text += '\t';
            if (i < kText.size()) text += row[i].toString().isNull() ? QByteArray("\\N") : row[i].toString().toUtf8();
            else text += row[i].value<db::Money>().ToFixed().toLatin1();
        }
        text += '\n';
    }
    return text;
}

void Run(const QString& connText) {
    QTemporaryDir dir;
    db::Connection c;
    c.Open(db::ConnectionSettings::Parse(connText, dir.path()));
    db::Connection::SetMain(&c);
    const char* name = c.IsPostgres() ? "postgresql" : "sqlite";
    bench::Client client(c.Settings());
    const QString load = bench::LoadAverage();

    // the data set, next to a client's read of the same rows
    CreateTable(c, "benchledger");
    {
        db::Transaction tx(&c);
        db::BulkLoad load(c, "benchledger", kText + kMoney);
        for (int r = 0; r < kRows; ++r) load.Add(Row(r));
        load.Finish();
        tx.Commit();
    }
    if (c.IsPostgres()) c.Exec("VACUUM ANALYZE benchledger");
    const long baseMb = PeakMb();
    const QString sql = QStringLiteral("SELECT * FROM benchledger ORDER BY idnum");
    bench::Runs open, read;
    for (int run = 0; run < bench::kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        db::DataSet ds;
        ui::Grid grid;
        grid.resize(1280, 800);
        grid.SetDataSet(&ds);
        ds.Open(sql);
        grid.ShowTotals("stuname", kMoney);
        grid.show();
        QString footer;
        for (int col : grid.VisibleColumns()) footer += grid.FooterText(col) + " ";
        QApplication::processEvents();
        open.Add(double(t.nsecsElapsed()) / 1e6);
        if (run == 0)
            std::printf("%s: data set: rows %d, footer tuition sum %s\n", name, ds.RecordCount(),
                        qPrintable(grid.FooterText(ds.FieldIndex("tuition"))));
        double ms = 0;
        if (client.Read(sql, {}, &ms) != ds.RecordCount()) throw db::DbError("the client read other rows");
        read.Add(ms);
    }
    std::printf("%s: data set: open + show in grid with footer sums: %s; peak memory %ld MB (before open %ld MB)\n",
                name, qPrintable(open.Text()), PeakMb(), baseMb);
    std::printf("%s:   %s on an open connection reading the same rows: %s; the grid took %s; %s\n", name,
                c.IsPostgres() ? "libpq" : "sqlite3", qPrintable(read.Text()), qPrintable(bench::Ratio(open, read)),
                qPrintable(bench::LoadAverage()));
    std::fflush(stdout);
    c.Exec("DROP TABLE benchledger");

    // the bulk load against the raw load, each into a fresh table
    std::vector<QVariantList> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) rows.push_back(Row(r));
    const QByteArray copyText = c.IsPostgres() ? CopyText(rows) : QByteArray();
    bench::Runs bulk, raw;
    for (int run = 0; run < bench::kRuns; ++run) {
        CreateTable(c, "benchload");
        CreateTable(c, "benchraw");
        bulk.Add(double(Load(c, "benchload", rows)));
        raw.Add(c.IsPostgres() ? client.Copy("benchraw", copyText) : RawSqlite(client.Lite(), rows));
        const int loaded = c.Scalar("SELECT COUNT(*) FROM benchload").toInt();
        const int rawRows = c.Scalar("SELECT COUNT(*) FROM benchraw").toInt();
        const db::Money a = c.ScalarMoney("SELECT " + db::MoneySql("SUM(tuition)") + " FROM benchload");
        const db::Money b = c.ScalarMoney("SELECT " + db::MoneySql("SUM(tuition)") + " FROM benchraw");
        if (loaded != kRows || rawRows != kRows || a != b) throw db::DbError("the two loads differ");
    }
    std::printf("%s: bulk load of %d rows x %d columns: %s\n", name, kRows, int(kText.size() + kMoney.size()),
                qPrintable(bulk.Text()));
    std::printf("%s:   raw load (%s): %s; the bulk load took %s; %s (before the runs %s)\n", name,
                c.IsPostgres() ? "libpq COPY on an open connection, one transaction"
                               : "sqlite3 prepared insert on an open connection, one transaction",
                qPrintable(raw.Text()), qPrintable(bench::Ratio(bulk, raw)), qPrintable(bench::LoadAverage()),
                qPrintable(load));
    c.Exec("DROP TABLE benchload");
    c.Exec("DROP TABLE benchraw");
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::KeepFreedMemory();  // as the program does
    if (argc < 2) {
        // each back end in a process of its own, so that each peak memory is its own
        QStringList targets = {"Driver=SQLite;Database=bench.db"};
        if (qEnvironmentVariableIsSet("VELDOR_TEST_PG")) targets << qEnvironmentVariable("VELDOR_TEST_PG");
        int code = 0;
        for (const QString& target : targets) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            child.start(QCoreApplication::applicationFilePath(), {target});
            child.waitForFinished(-1);
            code = std::max(code, child.exitCode());
        }
        return code;
    }
    try {
        Run(QString::fromLocal8Bit(argv[1]));
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.message()), qPrintable(e.detail()));
        return 1;
    }
    return 0;
}
