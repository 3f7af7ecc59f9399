// The student loans of a college of four grades of 10,000 students, as its
// database holds them after eight years (2006–2013): the ledger rows of
// every student of those years, one per fee year of his four (260,000),
// his register row, and the loans of every other student in each of his
// years, those before 2013 posted (110,000); the 20,000 transfers of 2013,
// to students of every grade now studying, listed by department as the
// bank's list comes, each finding his ledger row of 2013. Driven through
// the loan windows as the operator's clicks run them (file chosen, boxes
// answered):
// "导入" of the 20,000-line transfer workbook (file to closing message:
// read, checked, set against the arrears, loaded into `loan`, the list
// shown) next to the raw load of the rows it made into `loan` (libpq's COPY
// of their text on an open connection, or one prepared sqlite3 insert, in
// one transaction), with the share of each part of the import timed alone;
// the posting ("记账") next to a bare set-based UPDATE of the same sums and
// flags, with the repaints of its progress; the distribution ("分配" of its
// window, in one transaction with its progress bar) next to its bare twelve
// statements in one transaction. Each
// figure is measured five times (min, median, max, and the load average);
// each side starts on clean tables (PostgreSQL: vacuumed; SQLite: the file
// rebuilt).
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_loans
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "aid/Dkfp.h"
#include "aid/Loans.h"
#include "aid/Zxdk.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/xls/XlsWriter.h"
#include "schema/Schema.h"

namespace {

const int kStudents = 20000;   // on the list
const int kFirstGrade = 2006;  // the first year the database holds
const int kGrades = 8;         // of 10,000 students each
const int kEver = kGrades * 10000;
const QString kYear = QStringLiteral("2013");
const int kDepartments = 20;

QString Id(int i) { return QStringLiteral("1501021995%1").arg(i, 8, 10, QChar('0')); }
int Grade(int i) { return kFirstGrade + i / 2 % kGrades; }
QString Name(int i) { return QStringLiteral("学生%1").arg(i); }
int Department(int i) { return i / 16 % kDepartments; }
// He studies in the fee year (four years from his grade).
bool Studies(int i, int year) { return Grade(i) <= year && year < Grade(i) + 4; }
// He has a loan in the fee year: every other student.
bool Loan(int i, int year) { return i % 2 == 0 && Studies(i, year); }

// The students with a loan of the year, by department as the bank lists
// them.
std::vector<int> Listed() {
    std::vector<int> listed;
    for (int department = 0; department < kDepartments; ++department)
        for (int i = 0; i < kEver; ++i)
            if (Department(i) == department && Loan(i, kYear.toInt())) listed.push_back(i);
    return listed;
}

// A student's transfer of each year.
db::Money Transfer(int i) { return db::Money::FromFen(600000 + (i % 7) * 50); }

// The list of the year: the ID number only in the transfer remark.
QString WriteWorkbook(const QString& dir) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet(QStringLiteral("高校到账明细"));
    const QStringList headings{"序号", "学生姓名", "院系名称", "专业名称", "入学年份", "高校转账金额", "转账备注"};
    for (int c = 0; c < headings.size(); ++c) s.SetText(0, c, headings[c]);
    int row = 0;
    for (const int i : Listed()) {
        ++row;
        s.SetNumber(row, 0, row);
        s.SetText(row, 1, Name(i));
        s.SetText(row, 2, QStringLiteral("学院%1").arg(Department(i)));
        s.SetText(row, 3, QStringLiteral("计算机应用"));
        s.SetNumber(row, 4, Grade(i));
        s.SetNumber(row, 5, Transfer(i).ToDouble());
        s.SetText(row, 6, Id(i));
    }
    if (row != kStudents) throw db::DbError(QStringLiteral("the list has %1 rows").arg(row));
    const QString path = dir + "/loans.xls";
    xls::SaveWorkbook(book, path);
    return path;
}

void Fill(db::Connection& c) {
    const int year = kYear.toInt();
    db::Transaction tx(&c);
    db::BulkLoad ledger(c, "costdata",
                        {"idnum", "schoolyear", "admissiondate", "stuname", "stuno", "bankno", "tuitionstandard",
                         "tuition", "accommodationstandard", "bookfeestandard", "Mitrainingstandard", "loan",
                         "loanbz"});
    db::BulkLoad reg(c, "student", {"idnum", "stuname", "departno", "professionno", "classno"});
    for (int i = 0; i < kEver; ++i) {
        for (int y = Grade(i); y <= year && Studies(i, y); ++y) {
            // the loans of the years before were posted
            const bool posted = y < year && Loan(i, y);
            ledger.Add({Id(i), QString::number(y), QString::number(Grade(i)), Name(i), QString::number(i),
                        "6222" + QString::number(i), db::Money::FromFen(450000).ToBind(),
                        db::Money::FromFen((i % 5) * 100000).ToBind(), db::Money::FromFen(120000).ToBind(),
                        db::Money::FromFen(30050).ToBind(), db::Money::FromFen(20000).ToBind(),
                        (posted ? Transfer(i) : db::Money()).ToBind(), posted ? 1 : 0});
        }
        reg.Add({Id(i), Name(i), QString::number(Department(i)), QString::number(i % 60), QString::number(i % 300)});
    }
    ledger.Finish();
    reg.Finish();
    db::BulkLoad loans(c, "loan",
                       {"type", "schoolyear", "idnum", "stuname", "studentloan", "rmark", "stuno", "bankno",
                        "departno", "loan"});
    for (int y = kFirstGrade; y < year; ++y)
        for (int i = 0; i < kEver; ++i)
            if (Loan(i, y))
                loans.Add({"1", QString::number(y), Id(i), Name(i), Transfer(i).ToBind(), 1, QString::number(i),
                           "6222" + QString::number(i), QString::number(Department(i)), Transfer(i).ToBind()});
    loans.Finish();
    tx.Commit();
    c.Exec("ANALYZE");
}

// The parts of the import, each timed alone, in a transaction rolled back:
// reading the workbook, each step of the transaction, and the total and
// the list the window shows.
struct Parts {
    bench::Runs read, list;
    std::vector<bench::Runs> steps;
};

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void ImportParts(db::Connection& c, const QString& workbook, Parts& parts) {
    {
        QElapsedTimer t;
        t.start();
        const aid::TransferList list = aid::ReadTransfers(workbook);
        parts.read.Add(Ms(t));
        db::Transaction tx(&c);
        aid::ImportedLoans made;
        const std::vector<common::ImportStep> steps = aid::TransferSteps(c, kYear, list, made);
        parts.steps.resize(steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            t.restart();
            steps[i].run([] {});
            parts.steps[i].Add(Ms(t));
        }
        if (made.made != kStudents) throw db::DbError(QStringLiteral("the import made %1 rows").arg(made.made));
        t.restart();
        db::DataSet shown(nullptr, &c);
        aid::OpenImportedList(c, shown, kYear, made);
        parts.list.Add(Ms(t));
    }
    bench::Clean(c, "loan");
}

void BenchImport(const char* backend, db::Connection& c, bench::Client& client, const QString& workbook) {
    zxdk->RadioButton1->setChecked(true);
    zxdk->ComboBox1->setEditText(kYear);
    bench::Runs import, raw;
    Parts parts;
    int rows = 0;
    const qint64 before = bench::LastKey(c, "loan", "xid");  // the loans of the years before
    for (int run = 0; run < bench::kRuns; ++run) {
        ImportParts(c, workbook, parts);
        import.Add(bench::Click([] { zxdk->ToolButton5Click(); }, workbook, {ui::Answer::Yes, ui::Answer::Ok},
                                QStringLiteral("共导入%1行数据，导入成功。").arg(kStudents)));
        raw.Add(bench::LoadAgain(c, client, "loan", "xid", before, &rows));
        c.Exec("DELETE FROM loan WHERE schoolyear = ?", {kYear});
        bench::Clean(c, "loan");
    }
    bench::Print(backend, "导入 of 20000 transfers (file to closing message: read, checked, set against the arrears, "
                          "loaded, listed)",
                 import.Text());
    bench::Print(backend, "  raw load",
                 QStringLiteral("by %1, of the %2 rows it made into loan, on a clean table: %3; the import took %4; %5")
                     .arg(c.IsPostgres() ? "libpq COPY on an open connection" : "one prepared sqlite3 insert")
                     .arg(rows)
                     .arg(raw.Text(), bench::Ratio(import, raw), bench::LoadAverage()));
    QList<std::pair<QString, const bench::Runs*>> named = {{"reading the workbook", &parts.read}};
    const QStringList steps = {"reading the students' ledger and register rows", "loading the loan rows"};
    for (size_t i = 0; i < parts.steps.size(); ++i)
        named.append({QStringLiteral("step %1, %2").arg(i + 1).arg(steps.value(int(i))), &parts.steps[i]});
    named.append({"the total and the list", &parts.list});
    bench::PrintParts(backend, named, raw, "the raw load");
}

// "记账" of the imported loans, the window's handler as the operator's
// click runs it, next to one set-based UPDATE of the same sums and flags
// into the ledger and one of the transfers' marks, in one transaction.
void BenchPosting(const char* backend, db::Connection& c) {
    const int earlier = c.Scalar("SELECT COUNT(*) FROM loan WHERE schoolyear < ?", {kYear}).toInt();
    zxdk->RadioButton1->setChecked(true);
    zxdk->ComboBox1->setEditText(kYear);
    const QString unposted = QStringLiteral("schoolyear = ? AND rmark = 0 AND loan IS NOT NULL");
    bench::Repaints paints;
    QStringList painted;
    qApp->installEventFilter(&paints);
    bench::PostingVsBare(
        backend,
        {.reset =
             [&] {
                 c.Exec("UPDATE loan SET rmark = 0 WHERE schoolyear = ?", {kYear});
                 c.Exec("UPDATE costdata SET loan = 0, loanbz = 0 WHERE schoolyear = ?", {kYear});
                 bench::Clean(c, "loan");
                 bench::Clean(c, "costdata");
             },
         .post =
             [&] {
                 ui::testing::QueueAnswer(ui::Answer::Ok);
                 paints.Start();
                 zxdk->ToolButton6Click();
                 const qint64 ms = paints.clock.elapsed();
                 painted << QStringLiteral("%1 in %2 ms (longest without one %3 ms)")
                                .arg(paints.count)
                                .arg(ms)
                                .arg(std::max(paints.longest, ms - paints.last));
             },
         .check =
             [&] { bench::ExpectPosted(c, "loan", QStringLiteral("本次记账完成。"), kStudents + earlier); },
         .prepare = {},
         .bare =
             [&] {
                 db::Transaction tx(&c);
                 c.Exec("UPDATE costdata SET loan = s.amount, loanbz = 1 FROM (SELECT idnum, schoolyear, " +
                            db::MoneySql("SUM(loan)") + " AS amount FROM loan WHERE " + unposted +
                            " GROUP BY idnum, schoolyear) s WHERE costdata.idnum = s.idnum AND "
                            "costdata.schoolyear = s.schoolyear",
                        {kYear});
                 c.Exec("UPDATE loan SET rmark = 1 WHERE " + unposted, {kYear});
                 tx.Commit();
             },
         .runs = bench::kRuns});
    qApp->removeEventFilter(&paints);
    bench::Print(backend, "  repaints of its progress, each run", painted.join(", "));
}

// "分配" of its window next to its twelve statements in one transaction,
// each on a clean ledger.
void BenchDistribution(const char* backend, db::Connection& c) {
    const std::vector<db::Statement> statements =
        aid::DistributionStatements(c.backend(), kYear, aid::DefaultLoanOrder());
    bench::Runs window, bare;
    dkfp = new Tdkfp;
    dkfp->FormShow();
    dkfp->show();
    dkfp->Edit1->setText(kYear);
    for (int run = 0; run < bench::kRuns; ++run) {
        bench::Clean(c, "costdata");
        window.Add(bench::Click([] { dkfp->Button1Click(); }, QString(), {ui::Answer::Ok}, QStringLiteral("分配完毕。")));
        bench::Clean(c, "costdata");
        QElapsedTimer t;
        t.start();
        {
            db::Transaction tx(&c);
            for (const db::Statement& s : statements) c.Exec(s);
            tx.Commit();
        }
        bare.Add(Ms(t));
    }
    delete dkfp;
    dkfp = nullptr;
    bench::Print(backend, "分配 of 20000 ledger rows with a loan", window.Text());
    bench::Print(backend, "  the bare twelve statements in one transaction",
                 bare.Text() + "; 分配 took " + bench::Ratio(window, bare) + "; " + bench::LoadAverage());
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const QString& workbook) {
    db::Connection c;
    bench::OpenMain(c, settings);
    Fill(c);
    bench::Client client(c.Settings());
    zxdk = new Tzxdk;
    zxdk->FormShow();
    zxdk->show();
    QApplication::processEvents();

    BenchImport(qPrintable(backend), c, client, workbook);
    ui::testing::QueuePath(workbook);
    ui::testing::QueueAnswer(ui::Answer::Yes);
    ui::testing::QueueAnswer(ui::Answer::Ok);
    zxdk->ToolButton5Click();
    ui::testing::ClearMessages();
    BenchPosting(qPrintable(backend), c);
    {
        db::Transaction tx(&c);
        aid::PostLoans(c, kYear);
        tx.Commit();
    }
    BenchDistribution(qPrintable(backend), c);
    delete zxdk;
    zxdk = nullptr;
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
    QString workbook;
    const int code = bench::OnEachBackend(
        "loans", dir.path(), [&] { workbook = WriteWorkbook(dir.path()); },
        [&](const QString& backend, const db::ConnectionSettings& s) { Bench(backend, s, workbook); });
    delete jd;
    return code;
}
