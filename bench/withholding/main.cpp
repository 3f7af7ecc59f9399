// The bank's money of a college of 20,000 students, each with a card, a
// register row and a ledger row of 2026: the statement import ("单笔收费数据
// 导入", 20,000 single transfers) and the batch result import ("批量收费数据
// 导入", a 20,000-line result), each clicked in its window as the operator
// does (file chosen, messages answered; file to closing message), next to
// the raw load of the rows it made into the same table, cleaned of them
// first (PostgreSQL: vacuumed; SQLite: the file rebuilt): libpq's COPY of
// their text on an open connection, or one prepared sqlite3 insert, in one
// transaction. Each import's parts are timed alone (reading the file, each
// step of the transaction, the list of the students not found) in a
// transaction rolled back, and printed with their shares of their sum.
// Then the posting ("网银代扣记账" of those 20,000 unposted rows, gathering
// to "记账完成。") next to the two set-based statements of the same effect
// (one adding the sums to the ledger rows, one setting the flags), with the
// server's statistics of the rows as a posting leaves them (all marked). Then
// both imports right after the year's ledger rows were made in bulk, with
// the ledger's statistics of before (no ANALYZE), next to the same imports
// above. Last, the statement import with the ledger holding five fee years
// of the students. Each figure is measured five times (min, median, max,
// and the load average), each run on clean tables.
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_withholding
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>
#include <cstdio>

#include "BankFixture.h"
#include "BenchSupport.h"
#include "bank/Dbsfsj.h"
#include "bank/Jfjz.h"
#include "bank/Plsf.h"
#include "bank/WithholdingImport.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/DbError.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"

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

// The rows an import made in ktuition, taken out as the database holds
// them: dates as their ISO text, amounts as the back end binds them
// (PostgreSQL: their text; SQLite: doubles), ready for the raw load.
struct Made {
    QStringList columns;
    QList<QVariantList> rows;
};

Made TakeMade(db::Connection& c) {
    const schema::FeeItem& item = schema::FeeItemByCode("1");
    const QStringList amounts = {item.amount, item.MovedIn(), item.MovedOut(), item.Adjusted(), item.Refunded(),
                                 item.Paid()};
    Made made;
    QSqlQuery q = c.Exec("SELECT * FROM ktuition ORDER BY xid");
    QList<bool> isAmount;
    for (int i = 0; i < q.record().count(); ++i) {
        made.columns << q.record().fieldName(i);
        isAmount << amounts.contains(made.columns.last(), Qt::CaseInsensitive);
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < made.columns.size(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) row << QVariant();
            else if (isAmount[i]) row << (c.IsPostgres() ? QVariant(db::Money::FromVariant(v).ToFixed())
                                                         : QVariant(db::Money::FromVariant(v).ToDouble()));
            else if (v.typeId() == QMetaType::QDate) row << v.toDate().toString(Qt::ISODate);
            else row << v;
        }
        made.rows << row;
    }
    return made;
}

void Empty(db::Connection& c) {
    c.Exec("DELETE FROM ktuition");
    bench::Clean(c, "ktuition");
}

// One import of the window, clicked as the operator does: file to closing
// message.
void Import(BankImportWindow* w, const QString& path) {
    w->ComboBox1->setEditText(kYear);
    w->Edit2->setText(kDay.toString("yyyy-MM-dd"));
    ui::testing::QueuePath(path);
    ui::testing::QueueAnswer(ui::Answer::Yes);
    ui::testing::QueueAnswer(ui::Answer::Ok);
    w->Button1->click();
    const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
    if (said.isEmpty() || !said.last().text.contains(QStringLiteral("导入成功")))
        throw db::DbError(QStringLiteral("导入没有完成：") + (said.isEmpty() ? QString() : said.last().text));
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The parts of an import, each timed alone: reading the file (and, of the
// batch, counting its lines alike to rows already there), each step of the
// transaction, and reading the list of the students not found.
struct Parts {
    bench::Runs read, list;
    std::vector<bench::Runs> steps;
    QStringList names;  // of the steps
};

// One run of the parts, in a transaction rolled back; the table cleaned
// afterwards. `read` reads the file into an import.
void TimeParts(db::Connection& c, const std::function<std::unique_ptr<bank::WithholdingImport>()>& read,
               Parts& parts) {
    {
        db::Transaction tx(&c);
        QElapsedTimer t;
        t.start();
        const std::unique_ptr<bank::WithholdingImport> import = read();
        parts.read.Add(Ms(t));
        const std::vector<common::ImportStep> steps = import->Steps();
        if (parts.names.isEmpty()) {
            QString shown;  // the progress text a step without one keeps
            for (size_t i = 0; i < steps.size(); ++i) {
                if (!steps[i].text.isEmpty()) shown = steps[i].text;
                parts.names << QStringLiteral("step %1 %2«%3»")
                                   .arg(i + 1)
                                   .arg(steps[i].text.isEmpty() ? QStringLiteral("still under ") : QString(), shown);
            }
            parts.steps.resize(steps.size());
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            t.restart();
            if (steps[i].run) steps[i].run([] {});
            parts.steps[i].Add(Ms(t));
        }
        db::DataSet shown(nullptr, &c);
        t.restart();
        if (import->Outcome().added > 0) shown.Open(import->Unmatched());
        parts.list.Add(Ms(t));
        if (import->Outcome().added != kStudents) throw db::DbError("the parts imported another count of rows");
    }
    Empty(c);
}

// The parts of an import with their shares of their sum, next to the raw
// load.
void PrintParts(const QString& backend, const Parts& parts, const bench::Runs& raw) {
    QList<std::pair<QString, const bench::Runs*>> named = {{"reading the file", &parts.read}};
    for (size_t i = 0; i < parts.steps.size(); ++i) named.append({parts.names[int(i)], &parts.steps[i]});
    named.append({"the list of the students not found", &parts.list});
    bench::PrintParts(qPrintable(backend), named, raw, "the raw load");
}

bench::Runs BenchImport(const QString& backend, db::Connection& c, bench::Client& client, BankImportWindow* w,
                        const QString& path, const QString& what,
                        const std::function<std::unique_ptr<bank::WithholdingImport>()>& read) {
    bench::Runs import, raw;
    Parts parts;
    int rows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        Empty(c);
        TimeParts(c, read, parts);
        QElapsedTimer t;
        t.start();
        Import(w, path);
        import.Add(Ms(t));
        const Made made = TakeMade(c);
        rows = int(made.rows.size());
        Empty(c);
        raw.Add(client.Load("ktuition", made.columns, made.rows));
    }
    if (c.Scalar("SELECT COUNT(*) FROM ktuition").toInt() != kStudents) throw db::DbError("the raw load lacks rows");
    std::printf("%s: %s of %d lines (file to closing message): %s\n", qPrintable(backend), qPrintable(what), kStudents,
                qPrintable(import.Text()));
    std::printf("%s:   raw load (%s) of the %d rows it made into ktuition, on a clean table: %s; the import took %s; "
                "%s\n",
                qPrintable(backend), c.IsPostgres() ? "libpq COPY on an open connection" : "one prepared sqlite3 insert",
                rows, qPrintable(raw.Text()), qPrintable(bench::Ratio(import, raw)), qPrintable(bench::LoadAverage()));
    PrintParts(backend, parts, raw);
    std::fflush(stdout);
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

// The statement import with the ledger holding five fee years of the
// students (2022 to 2026), next to its raw load and to the same import with
// one fee year.
void BenchSeveralYears(const QString& backend, db::Connection& c, bench::Client& client, const QString& path,
                       const bench::Runs& oneYear) {
    for (const char* year : {"2022", "2023", "2024", "2025"})
        if (c.Scalar("SELECT COUNT(*) FROM costdata WHERE schoolyear = ?", {QString::fromLatin1(year)}).toInt() == 0)
            MakeLedger(c, QString::fromLatin1(year));
    c.Exec("ANALYZE costdata");
    const schema::FeeItem& tuition = schema::FeeItemByCode("1");
    dbsfsj->show();
    const bench::Runs import =
        BenchImport(backend, c, client, dbsfsj, path, QStringLiteral("单笔收费数据导入, the ledger of five fee years,"),
                    [&] { return std::make_unique<bank::StatementImport>(c, tuition, kYear, bank::ReadStatement(path)); });
    dbsfsj->close();
    std::printf("%s:   %s of the same import with a ledger of one fee year; %s\n", qPrintable(backend),
                qPrintable(bench::Ratio(import, oneYear)), qPrintable(bench::LoadAverage()));
    std::fflush(stdout);
}

void Unpost(db::Connection& c) {
    c.Exec("UPDATE ktuition SET rmark = 0");
    c.Exec("UPDATE costdata SET tuition = 0");
    bench::Clean(c, "ktuition");
    bench::Clean(c, "costdata");
}

void BenchPosting(const QString& backend, db::Connection& c) {
    // the statistics the server keeps of the rows after the last posting,
    // which marked them all: each posting then finds its rows unmarked where
    // the server expects hardly any (it gathers none in between)
    c.Exec("UPDATE ktuition SET rmark = 1");
    c.Exec("ANALYZE ktuition");
    if (c.IsPostgres()) c.Exec("ALTER TABLE ktuition SET (autovacuum_enabled = false)");
    bench::Runs posting, bare;
    jfjz->show();
    jfjz->ComboBox1->setEditText(kYear);
    jfjz->DateTimePicker1->setDate(kDay);
    jfjz->DateTimePicker2->setDate(kDay);
    for (int run = 0; run < bench::kRuns; ++run) {
        Unpost(c);
        ui::testing::QueueAnswer(ui::Answer::Yes);
        ui::testing::QueueAnswer(ui::Answer::Ok);
        QElapsedTimer t;
        t.start();
        jfjz->ToolButton2->click();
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
    if (c.IsPostgres()) c.Exec("ALTER TABLE ktuition RESET (autovacuum_enabled)");
    std::printf("%s: 记账 of %d unposted rows of %d students (gathering to 记账完成。): %s\n", qPrintable(backend),
                kStudents, kStudents, qPrintable(posting.Text()));
    std::printf("%s:   the two set-based UPDATEs of the same ledger rows and flags: %s; 记账 took %s; %s\n",
                qPrintable(backend), qPrintable(bare.Text()), qPrintable(bench::Ratio(posting, bare)),
                qPrintable(bench::LoadAverage()));
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const Files& files) {
    db::Connection c;
    bench::OpenMain(c, settings);
    Fill(c);
    plsf = new Tplsf;
    dbsfsj = new Tdbsfsj;
    jfjz = new Tjfjz;
    bench::Client client(c.Settings());
    const schema::FeeItem& tuition = schema::FeeItemByCode("1");
    dbsfsj->show();
    const bench::Runs statement =
        BenchImport(backend, c, client, dbsfsj, files.statement, QStringLiteral("单笔收费数据导入"), [&] {
            return std::make_unique<bank::StatementImport>(c, tuition, kYear, bank::ReadStatement(files.statement));
        });
    dbsfsj->close();
    plsf->show();
    const bench::Runs batch =
        BenchImport(backend, c, client, plsf, files.batch, QStringLiteral("批量收费数据导入"), [&] {
            auto import = std::make_unique<bank::BatchImport>(c, tuition, kYear, kDay, bank::ReadBatchResult(files.batch));
            import->CountRepeated();
            return import;
        });
    plsf->close();
    BenchPosting(backend, c);  // the batch import's rows
    jfjz->close();
    dbsfsj->show();
    BenchStaleLedger(backend, c, dbsfsj, files.statement, QStringLiteral("单笔收费数据导入"), statement);
    dbsfsj->close();
    plsf->show();
    BenchStaleLedger(backend, c, plsf, files.batch, QStringLiteral("批量收费数据导入"), batch);
    plsf->close();
    BenchSeveralYears(backend, c, client, files.statement, statement);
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
