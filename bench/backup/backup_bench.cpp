// Times backup and restore of a fee database with 100,000 ledger-like rows on
// each back end: the backup file, its zip copy, the copies into the
// workstation folder, the check of a chosen file and the restore. SQLite
// always; PostgreSQL when VELDOR_TEST_PG names a server (as ./test sets it), e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" backup_bench
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/files/CopyFile.h"
#include "platform/zip/ZipArchive.h"
#include "schema/BackupCheck.h"
#include "schema/Schema.h"

namespace {

const int kRows = 100000;
const int kRuns = 3;

// A table shaped like the fee ledger: the register columns, four amounts per
// fee item and the whole-row amounts and flags.
void MakeLedger(db::Connection& c) {
    // The idno column is the key that the restore loop later uses to delete every even row, and
    // the {ID} token in its type is handed to schema::ExecDdl as written.
    schema::ExecDdl(c, "CREATE TABLE bench_ledger (idno {ID}, idnum VARCHAR(18) NOT NULL, schoolyear VARCHAR(4), "
                       "stuname VARCHAR(30), stutestno VARCHAR(20), stuno VARCHAR(20), gender VARCHAR(2), "
                       "bankno VARCHAR(30), educationname VARCHAR(20), sclassname VARCHAR(20), state VARCHAR(10), "
                       "admissiondate VARCHAR(4), departno VARCHAR(10), departname VARCHAR(40), "
                       "professionno VARCHAR(10), professionname VARCHAR(40), classno VARCHAR(10), "
                       "classname VARCHAR(40), tuitionstandard NUMERIC(14,2) DEFAULT 0, tuition NUMERIC(14,2) DEFAULT 0, "
                       "tloan NUMERIC(14,2) DEFAULT 0, r_tuition NUMERIC(14,2) DEFAULT 0, "
                       "accommodationstandard NUMERIC(14,2) DEFAULT 0, accommodation NUMERIC(14,2) DEFAULT 0, "
                       "aloan NUMERIC(14,2) DEFAULT 0, r_accommodation NUMERIC(14,2) DEFAULT 0, "
                       "bookfeestandard NUMERIC(14,2) DEFAULT 0, bookfee NUMERIC(14,2) DEFAULT 0, "
                       "bloan NUMERIC(14,2) DEFAULT 0, r_bookfee NUMERIC(14,2) DEFAULT 0, "
                       "mitrainingstandard NUMERIC(14,2) DEFAULT 0, mitraining NUMERIC(14,2) DEFAULT 0, "
                       "mloan NUMERIC(14,2) DEFAULT 0, r_mitraining NUMERIC(14,2) DEFAULT 0, "
                       "loan NUMERIC(14,2) DEFAULT 0, cloan NUMERIC(14,2) DEFAULT 0, refund1 NUMERIC(14,2) DEFAULT 0, "
                       "refund NUMERIC(14,2) DEFAULT 0, remark VARCHAR(100), paydate DATE, loanbz INTEGER DEFAULT 0, "
                       "gradmark INTEGER DEFAULT 0, bz2 INTEGER DEFAULT 0, bz4 INTEGER DEFAULT 0, "
                       "bz5 INTEGER DEFAULT 0, bz6 INTEGER DEFAULT 0)");
    // The index exists before the rows go in, so the insert keeps it up to date as part of the
    // load.
    c.Exec("CREATE INDEX bench_ledger_idnum ON bench_ledger (idnum, schoolyear)");
    // The whole 100,000-row insert commits once, as a single transaction.
    db::Transaction tx(&c);
    // The recursive CTE counts i from 1 to kRows and makes one row for each i, in SQL that is
    // shared by both back ends. Every value comes from i. For i = 3, idnum is '44010119' ||
    // '1000000003', which is 18 characters and fills VARCHAR(18). Tuition is 4800 - 3 * 100.5 =
    // 4498.5. The loan is (3 % 3) * 2000 = 0, so loans cycle through 0, 2000 and 4000.
    c.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(kRows) +
           ") INSERT INTO bench_ledger (idnum, schoolyear, stuname, stutestno, stuno, gender, bankno, "
           "educationname, sclassname, state, admissiondate, departno, departname, professionno, professionname, "
           "classno, classname, tuitionstandard, tuition, accommodationstandard, accommodation, bookfeestandard, "
           "bookfee, mitrainingstandard, mitraining, loan, remark) "
           "SELECT '44010119' || CAST(1000000000 + i AS VARCHAR(10)), '2013', '学生' || CAST(i AS VARCHAR(10)), "
           "CAST(13440000000 + i AS VARCHAR(20)), CAST(20130000 + i AS VARCHAR(20)), '男', "
           "'6217' || CAST(100000000000 + i AS VARCHAR(20)), '大学专科', '普通全日制', '在读', '2013', "
           "CAST(i % 20 AS VARCHAR(10)), '信息工程系', CAST(i % 80 AS VARCHAR(10)), '计算机应用技术', "
           "CAST(i % 400 AS VARCHAR(10)), '13计应' || CAST(i % 400 AS VARCHAR(10)) || '班', "
           "4800, 4800 - (i % 7) * 100.5, 1200, 1200, 400, 380.25, 150, 150, (i % 3) * 2000, '备注' "
           "FROM n");
    tx.Commit();
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// The list is taken by value, so sorting it leaves the caller's list untouched. With kRuns = 3,
// index 1 is the middle value. For an even count it picks the upper of the two middle values, and
// an empty list has no element to return.
double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Bench(const QString& name, db::Connection& c, const QString& folder) {
    schema::Ensure(c);
    QElapsedTimer t;
    t.start();
    // Building the table is timed once and printed, but it is not one of the measured runs.
    MakeLedger(c);
    std::printf("%s: %d ledger rows made in %.2f s\n", qPrintable(name), kRows, Seconds(t));

    QList<double> backup, zip, copy, check, restore;
    // Each back end gets its own workstation subfolder, so the SQLite and PostgreSQL copies of the
    // same file names do not land on each other.
    const QString workstation = folder + "/" + name;
    files::EnsureFolder(workstation);
    qint64 backupSize = 0, zipSize = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Each run writes numbered files, such as sfhzbak0.dat and sfhzbak0.zip for run 0, so
        // every run starts a fresh file instead of overwriting.
        const QString file = folder + QStringLiteral("/sfhzbak%1.dat").arg(run);
        const QString zipFile = folder + QStringLiteral("/sfhzbak%1.zip").arg(run);
        t.restart();
        db::WriteBackup(c, file);
        backup << Seconds(t);
        t.restart();
        // The zip stores the backup under its bare file name, not its full path.
        ziparchive::AddFile(zipFile, file, QFileInfo(file).fileName(), 6);
        zip << Seconds(t);
        t.restart();
        files::CopyInto(file, workstation);
        files::CopyInto(zipFile, workstation);
        copy << Seconds(t);
        t.restart();
        // An empty string means CheckBackup accepted the file, and any other text is its refusal.
        // The refusal is thrown only after the check time has been recorded.
        const QString refused = schema::CheckBackup(c.backend(), file);
        check << Seconds(t);
        if (!refused.isEmpty()) throw db::DbError(refused);
        // Half the rows are removed first, so the restore has to bring them back before the count
        // check can reach kRows again.
        c.Exec("DELETE FROM bench_ledger WHERE idno % 2 = 0");
        t.restart();
        db::RestoreBackup(c, file, schema::TakeRestored);
        restore << Seconds(t);
        // A count other than kRows throws, and main catches it and exits with code 1.
        if (c.Scalar("SELECT COUNT(*) FROM bench_ledger").toInt() != kRows)
            throw db::DbError("restore lost rows");
        // These sizes are overwritten on every run, so the printed sizes are those of the last
        // run's files.
        backupSize = QFileInfo(file).size();
        zipSize = QFileInfo(zipFile).size();
    }
    // Dividing by 1e6 gives decimal megabytes.
    std::printf("%s: backup file %.1f MB, zip copy %.1f MB (median of %d runs)\n", qPrintable(name),
                backupSize / 1e6, zipSize / 1e6, kRuns);
    std::printf("%s:   backup  %.2f s\n", qPrintable(name), Median(backup));
    std::printf("%s:   zip     %.2f s\n", qPrintable(name), Median(zip));
    std::printf("%s:   copy    %.2f s (both files)\n", qPrintable(name), Median(copy));
    std::printf("%s:   check   %.2f s\n", qPrintable(name), Median(check));
    std::printf("%s:   restore %.2f s\n", qPrintable(name), Median(restore));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The temporary folder holds the SQLite file, every backup and zip, and the workstation
    // copies, and it is removed when dir goes out of scope.
    QTemporaryDir dir;
    try {
        {
            db::ConnectionSettings s;
            s.backend = db::Backend::SQLite;
            s.database = dir.filePath("fee.db");
            db::Connection c;
            c.Open(s);
            Bench("SQLite", c, dir.path());
        }
        const QString pg = qEnvironmentVariable("VELDOR_TEST_PG");
        // When the variable is unset or empty, only SQLite is measured and the program still exits
        // with 0.
        if (pg.isEmpty()) {
            std::printf("PostgreSQL: skipped (VELDOR_TEST_PG not set)\n");
            return 0;
        }
        db::ConnectionSettings admin = db::ConnectionSettings::Parse(pg);
        // The process id makes the database name unique for each process, for example
        // veldor_bench_4242 for pid 4242.
        const QString name = QStringLiteral("veldor_bench_%1").arg(QCoreApplication::applicationPid());
        {
            // The admin connection lives only in this scope, so it is closed before the bench
            // connects to the new database.
            db::Connection a;
            a.Open(admin);
            a.Exec("CREATE DATABASE " + name);
        }
        db::ConnectionSettings s = admin;
        s.database = name;
        {
            db::Connection c;
            c.Open(s);
            Bench("PostgreSQL", c, dir.path());
        }
        db::Connection a;
        a.Open(admin);
        // WITH (FORCE) makes PostgreSQL end any sessions still attached to the database before
        // dropping it.
        a.Exec("DROP DATABASE " + name + " WITH (FORCE)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
