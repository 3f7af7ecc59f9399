// The bank's money of a college of 20,000 students, each with a card, a
// register row and a ledger row of 2026: the batch result import ("批量收费
// 数据导入", a 20,000-line result, file to closing message) and the
// statement import ("单笔收费数据导入", 20,000 single transfers), each next
// to a bulk load of the rows it made into ktuition; then the posting
// ("网银代扣记账" of those 20,000 unposted rows, gathering to "记账完成。")
// next to the two set-based statements of the same effect (one adding the
// sums to the ledger rows, one setting the flags). Each figure is measured
// three times (min, median, max, and the load average), each on clean tables
// (PostgreSQL: vacuumed; SQLite: the file rebuilt). Last, both imports
// right after the year's ledger rows were made in bulk, with the ledger's
// statistics of before (no ANALYZE), next to the same imports above.
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_withholding
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <cstdio>

#include "BankFixture.h"
#include "BenchSupport.h"
#include "bank/Dbsfsj.h"
#include "bank/Jfjz.h"
#include "bank/Plsf.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/DbError.h"
#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "schema/Schema.h"

namespace {

const int kStudents = 20000;
const QString kYear = QStringLiteral("2026");
const QDate kDay(2026, 9, 1);

QString Id(int i) { return QStringLiteral("1501022000%1").arg(i, 8, 10, QChar('0')); }
QString Card(int i) { return QStringLiteral("6222%1").arg(i, 12, 10, QChar('0')); }
QString Name(int i) { return QStringLiteral("学生%1").arg(i); }
QString Amount(int i) { return QString::number(4500 + i % 7) + ".5"; }

struct Files {
    QString batch, statement;
};

Files WriteFiles(const QString& dir) {
    QList<QVariantList> batch = bankfixture::BatchHeading();
    QList<QVariantList> statement = bankfixture::StatementHead();
    for (int i = 0; i < kStudents; ++i) {
        batch << bankfixture::BatchRow(i + 1, Card(i), Name(i), Amount(i), Id(i) + QStringLiteral("学费"));
        statement << bankfixture::StatementRow(kDay, QTime(10, 0).addSecs(i % 3600), Amount(i), Name(i), Card(i));
    }
    Files f{dir + "/batch.xls", dir + "/statement.xls"};
    bankfixture::SaveBook(batch, f.batch);
    bankfixture::SaveBook(statement, f.statement);
    return f;
}

// The ledger rows of a fee year, one per student, made in bulk.
void MakeLedger(db::Connection& c, const QString& year) {
    db::Transaction tx(&c);
    db::BulkLoad ledger(c, "costdata",
                        {"idnum", "schoolyear", "stuname", "bankno", "Educationname", "admissiondate", "departno",
                         "departname", "professionno", "professionname", "classno", "classname", "tuitionstandard",
                         "tuition"});
    for (int i = 0; i < kStudents; ++i)
        ledger.Add({Id(i), year, Name(i), Card(i), "大学本科", "2025", QString::number(i % 20), "系",
                    QString::number(i % 60), "专业", QString::number(i % 300), "班",
                    db::Money::FromFen(900000).ToBind(), db::Money::FromFen(0).ToBind()});
    ledger.Finish();
    tx.Commit();
}

void Fill(db::Connection& c) {
    MakeLedger(c, kYear);
    db::Transaction tx(&c);
    db::BulkLoad reg(c, "student", {"idnum", "stuname", "bankno", "Educationname", "departno", "classno"});
    for (int i = 0; i < kStudents; ++i)
        reg.Add({Id(i), Name(i), Card(i), "大学本科", QString::number(i % 20), QString::number(i % 300)});
    reg.Finish();
    tx.Commit();
    c.Exec("ANALYZE");
}

const QStringList kRowColumns{"schoolyear", "paydate", "paytime", "idnum", "bankno", "stuname", "mode", "tuition",
                              "s_tuition", "atuition", "Educationname", "admissiondate", "departno", "departname",
                              "professionno", "professionname", "classno", "classname"};

QList<QVariantList> Made(db::Connection& c) {
    QList<QVariantList> made;
    QSqlQuery q = c.Exec("SELECT " + kRowColumns.join(", ") + " FROM ktuition ORDER BY xid");
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < kRowColumns.size(); ++i) row << q.value(i);
        for (int i : {7, 8, 9}) row[i] = db::Money::FromVariant(row[i]).ToBind();
        made << row;
    }
    return made;
}

void Empty(db::Connection& c) {
    c.Exec("DELETE FROM ktuition");
    bench::Clean(c, "ktuition");
}

// One import of the window: file to closing message; `answers` after the
// confirmation.
void Import(BankImportWindow* w, const QString& path) {
    w->ComboBox1->setEditText(kYear);
    w->Edit2->setText(kDay.toString("yyyy-MM-dd"));
    ui::testing::QueuePath(path);
    ui::testing::QueueAnswer(ui::Answer::Yes);
    ui::testing::QueueAnswer(ui::Answer::Ok);
    w->Button1Click();
    const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
    if (said.isEmpty() || !said.last().text.contains(QStringLiteral("导入成功")))
        throw db::DbError(QStringLiteral("导入没有完成：") + (said.isEmpty() ? QString() : said.last().text));
}

bench::Runs BenchImport(const QString& backend, db::Connection& c, BankImportWindow* w, const QString& path,
                        const QString& what) {
    bench::Runs import, bulk;
    for (int run = 0; run < bench::kRuns; ++run) {
        Empty(c);
        QElapsedTimer t;
        t.start();
        Import(w, path);
        import.Add(t.nsecsElapsed() / 1e6);
        const QList<QVariantList> made = Made(c);
        Empty(c);
        t.restart();
        {
            db::Transaction tx(&c);
            db::BulkInsert(c, "ktuition", kRowColumns, made);
            tx.Commit();
        }
        bulk.Add(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s: %s of %d lines (file to closing message): %s\n", qPrintable(backend), qPrintable(what), kStudents,
                qPrintable(import.Text()));
    std::printf("%s:   bulk load of the same rows into ktuition, on a clean table: %s; the import took %s; %s\n",
                qPrintable(backend), qPrintable(bulk.Text()), qPrintable(bench::Ratio(import, bulk)),
                qPrintable(bench::LoadAverage()));
    return import;
}

// The imports right after the year's ledger rows were made in bulk, the
// ledger's statistics gathered when it held only the year before (the
// server's own gathering held off): the planner takes the year for a few
// rows. Each import next to the same import on fresh statistics.
void BenchStaleLedger(const QString& backend, db::Connection& c, BankImportWindow* w, const QString& path,
                      const QString& what, const bench::Runs& fresh) {
    if (c.Scalar("SELECT COUNT(*) FROM costdata WHERE schoolyear = '2025'").toInt() == 0) MakeLedger(c, "2025");
    if (c.IsPostgres()) c.Exec("ALTER TABLE costdata SET (autovacuum_enabled = false)");
    bench::Runs import;
    for (int run = 0; run < bench::kRuns; ++run) {
        Empty(c);
        c.Exec("DELETE FROM costdata WHERE schoolyear = ?", {kYear});
        bench::Clean(c, "costdata");
        c.Exec("ANALYZE costdata");
        MakeLedger(c, kYear);
        QElapsedTimer t;
        t.start();
        Import(w, path);
        import.Add(t.nsecsElapsed() / 1e6);
    }
    if (c.IsPostgres()) c.Exec("ALTER TABLE costdata RESET (autovacuum_enabled)");
    c.Exec("ANALYZE costdata");
    std::printf("%s: %s of %d lines right after the year's ledger rows were made in bulk, no ANALYZE: %s; "
                "%s of the import on fresh statistics; %s\n",
                qPrintable(backend), qPrintable(what), kStudents, qPrintable(import.Text()),
                qPrintable(bench::Ratio(import, fresh)), qPrintable(bench::LoadAverage()));
}

void Unpost(db::Connection& c) {
    c.Exec("UPDATE ktuition SET rmark = 0");
    c.Exec("UPDATE costdata SET tuition = 0");
    bench::Clean(c, "ktuition");
    bench::Clean(c, "costdata");
}

void BenchPosting(const QString& backend, db::Connection& c) {
    bench::Runs posting, bare;
    jfjz->FormShow();
    jfjz->ComboBox1->setEditText(kYear);
    jfjz->DateTimePicker1->setDate(kDay);
    jfjz->DateTimePicker2->setDate(kDay);
    for (int run = 0; run < bench::kRuns; ++run) {
        Unpost(c);
        ui::testing::QueueAnswer(ui::Answer::Yes);
        ui::testing::QueueAnswer(ui::Answer::Ok);
        QElapsedTimer t;
        t.start();
        jfjz->ToolButton2Click();
        posting.Add(t.nsecsElapsed() / 1e6);
        const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
        if (said.isEmpty() || said.last().text != QStringLiteral("记账完成。") ||
            c.Scalar("SELECT COUNT(*) FROM ktuition WHERE rmark = 1").toInt() != kStudents)
            throw db::DbError(QStringLiteral("记账没有完成：") + (said.isEmpty() ? QString() : said.last().text));
        Unpost(c);
        t.restart();
        {
            db::Transaction tx(&c);
            c.Exec("UPDATE costdata SET tuition = " + db::MoneySql("COALESCE(costdata.tuition, 0) + s.amount") +
                       " FROM (SELECT bankno, idnum, SUM(tuition) AS amount FROM ktuition WHERE rmark = 0 AND "
                       "schoolyear = ? AND paydate >= ? AND paydate <= ? GROUP BY bankno, idnum) s WHERE "
                       "costdata.idnum = s.idnum AND costdata.schoolyear = ? AND costdata.bankno = s.bankno",
                   {kYear, kDay, kDay, kYear});
            c.Exec("UPDATE ktuition SET rmark = 1 WHERE rmark = 0 AND schoolyear = ? AND paydate >= ? AND paydate <= ?",
                   {kYear, kDay, kDay});
            tx.Commit();
        }
        bare.Add(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s: 记账 of %d unposted rows of %d students (gathering to 记账完成。): %s\n", qPrintable(backend),
                kStudents, kStudents, qPrintable(posting.Text()));
    std::printf("%s:   the two set-based UPDATEs of the same ledger rows and flags: %s; 记账 took %s; %s\n",
                qPrintable(backend), qPrintable(bare.Text()), qPrintable(bench::Ratio(posting, bare)),
                qPrintable(bench::LoadAverage()));
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const Files& files) {
    db::Connection c;
    c.Open(settings);
    db::Connection::SetMain(&c);
    schema::Ensure(c);
    Fill(c);
    plsf = new Tplsf;
    dbsfsj = new Tdbsfsj;
    jfjz = new Tjfjz;
    plsf->FormShow();
    dbsfsj->FormShow();
    const bench::Runs statement = BenchImport(backend, c, dbsfsj, files.statement, QStringLiteral("单笔收费数据导入"));
    const bench::Runs batch = BenchImport(backend, c, plsf, files.batch, QStringLiteral("批量收费数据导入"));
    BenchPosting(backend, c);  // the batch import's rows
    BenchStaleLedger(backend, c, dbsfsj, files.statement, QStringLiteral("单笔收费数据导入"), statement);
    BenchStaleLedger(backend, c, plsf, files.batch, QStringLiteral("批量收费数据导入"), batch);
    delete jfjz;
    delete dbsfsj;
    delete plsf;
    jfjz = nullptr;
    dbsfsj = nullptr;
    plsf = nullptr;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    jd = new Tjd;
    QTemporaryDir dir;
    Files files;
    const int code = bench::OnEachBackend(
        "withholding", dir.path(), [&] { files = WriteFiles(dir.path()); },
        [&](const QString& backend, const db::ConnectionSettings& s) { Bench(backend, s, files); });
    delete jd;
    return code;
}
