// Two figures of the database layer, on each back end:
//  - the bulk load: 100,000 ledger-like rows of 36 columns through db::BulkLoad,
//    next to a raw load of the same rows on the same back end (SQLite: the
//    sqlite3 C interface's prepared insert in one transaction; PostgreSQL:
//    psql's \copy of the same rows from a file), and their ratio;
//  - the data set: those rows opened into a data set shown in the grid with
//    its footer sums: the time and the peak memory.
// Usage: bench_dataset [connection text]. Without one it runs on a SQLite
// file and, when VELDOR_TEST_PG names a server (as ./test sets it), on
// PostgreSQL too. run.sh starts a private server for it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/PgTools.h"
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

// The sqlite3 C interface alone: one prepared insert in one transaction.
qint64 RawSqlite(const QString& path, const std::vector<QVariantList>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw db::DbError("cannot open " + path);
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
    const qint64 ms = t.elapsed();
    sqlite3_close(db);
    return ms;
}

// psql's \copy of the same rows, written to a file beforehand.
qint64 RawPsql(const db::ConnectionSettings& s, const std::vector<QVariantList>& rows, const QString& dir) {
    const QString path = dir + "/rows.tsv";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw db::DbError("cannot write " + path);
    QByteArray line;
    for (const QVariantList& row : rows) {
        line.clear();
        for (int i = 0; i < row.size(); ++i) {
            if (i) line += '\t';
            if (i < kText.size()) line += row[i].toString().isNull() ? QByteArray("\\N") : row[i].toString().toUtf8();
            else line += row[i].value<db::Money>().ToFixed().toLatin1();
        }
        line += '\n';
        f.write(line);
    }
    f.close();
    QStringList args = {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", s.database, "-c", "\\copy benchraw FROM '" + path + "'"};
    if (!s.host.isEmpty()) args << "-h" << s.host;
    if (s.port) args << "-p" << QString::number(s.port);
    if (!s.user.isEmpty()) args << "-U" << s.user;
    QProcess psql;
    QElapsedTimer t;
    t.start();
    psql.start(db::pg::FindTool("psql"), args);
    psql.waitForFinished(-1);
    const qint64 ms = t.elapsed();
    if (psql.exitCode() != 0) throw db::DbError("psql: " + QString::fromLocal8Bit(psql.readAllStandardError()));
    return ms;
}

void Run(const QString& connText) {
    QTemporaryDir dir;
    db::Connection c;
    c.Open(db::ConnectionSettings::Parse(connText, dir.path()));
    db::Connection::SetMain(&c);
    const char* name = c.IsPostgres() ? "postgresql" : "sqlite";

    // the data set
    CreateTable(c, "benchledger");
    {
        db::Transaction tx(&c);
        db::BulkLoad load(c, "benchledger", kText + kMoney);
        for (int r = 0; r < kRows; ++r) load.Add(Row(r));
        load.Finish();
        tx.Commit();
    }
    const long baseMb = PeakMb();
    QElapsedTimer t;
    t.start();
    {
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
        std::printf("%s: data set: open + show in grid with footer sums: %lld ms, peak memory %ld MB (before open %ld MB)\n",
                    name, openMs, PeakMb(), baseMb);
        std::printf("%s: data set: rows %d, footer tuition sum %s\n", name, ds.RecordCount(),
                    qPrintable(grid.FooterText(ds.FieldIndex("tuition"))));
    }
    c.Exec("DROP TABLE benchledger");

    // the bulk load against the raw load
    std::vector<QVariantList> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) rows.push_back(Row(r));
    CreateTable(c, "benchload");
    CreateTable(c, "benchraw");
    const qint64 loadMs = Load(c, "benchload", rows);
    const qint64 rawMs = c.IsPostgres() ? RawPsql(c.Settings(), rows, dir.path()) : RawSqlite(c.Settings().database, rows);
    const int loaded = c.Scalar("SELECT COUNT(*) FROM benchload").toInt();
    const int raw = c.Scalar("SELECT COUNT(*) FROM benchraw").toInt();
    const db::Money a = c.ScalarMoney("SELECT " + db::MoneySql("SUM(tuition)") + " FROM benchload");
    const db::Money b = c.ScalarMoney("SELECT " + db::MoneySql("SUM(tuition)") + " FROM benchraw");
    if (loaded != kRows || raw != kRows || a != b) throw db::DbError("the two loads differ");
    std::printf("%s: bulk load of %d rows x %d columns: %lld ms; raw load (%s): %lld ms; ratio %.2f\n", name, kRows,
                int(kText.size() + kMoney.size()), loadMs,
                c.IsPostgres() ? "psql \\copy" : "sqlite3 prepared insert, one transaction", rawMs,
                double(loadMs) / double(std::max<qint64>(rawMs, 1)));
    c.Exec("DROP TABLE benchload");
    c.Exec("DROP TABLE benchraw");
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
