// The student loans of a college of 20,000 students, each with ledger rows
// of 2012 and 2013 and a register row: the import of a 20,000-line transfer
// workbook (read, checked, set against the arrears and loaded into `loan`)
// next to a bulk load of the same rows into `loan`, and the distribution
// ("分配" of the window, in one transaction with its progress bar) next to
// the bare twelve statements run one by one; the posting ("记账" of the
// window) next to a bare set-based UPDATE of the same sums. Each figure is
// measured three times, the posting five (min, median, max, and the load
// average); each import starts on a clean `loan` (PostgreSQL: vacuumed;
// SQLite: the file rebuilt).
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server, e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_loans
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "aid/Dkfp.h"
#include "aid/Loans.h"
#include "aid/Zxdk.h"
#include "common/Jd.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/xls/XlsWriter.h"
#include "schema/Schema.h"

namespace {

const int kStudents = 20000;
const QString kYear = QStringLiteral("2013");

QString Id(int i) { return QStringLiteral("1501021995%1").arg(i, 8, 10, QChar('0')); }

QString WriteWorkbook(const QString& dir) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet(QStringLiteral("高校到账明细"));
    const QStringList headings{"序号", "学生姓名", "院系名称", "专业名称", "入学年份", "高校转账金额", "转账备注"};
    for (int c = 0; c < headings.size(); ++c) s.SetText(0, c, headings[c]);
    for (int i = 0; i < kStudents; ++i) {
        s.SetNumber(i + 1, 0, i + 1);
        s.SetText(i + 1, 1, QStringLiteral("学生%1").arg(i));
        s.SetText(i + 1, 2, QStringLiteral("信息学院"));
        s.SetText(i + 1, 3, QStringLiteral("计算机应用"));
        s.SetNumber(i + 1, 4, 2012);
        s.SetNumber(i + 1, 5, 6000 + (i % 7) * 0.5);
        s.SetText(i + 1, 6, Id(i));
    }
    const QString path = dir + "/loans.xls";
    xls::SaveWorkbook(book, path);
    return path;
}

void Fill(db::Connection& c) {
    db::Transaction tx(&c);
    db::BulkLoad ledger(c, "costdata",
                        {"idnum", "schoolyear", "stuname", "stuno", "bankno", "tuitionstandard", "tuition",
                         "accommodationstandard", "bookfeestandard", "Mitrainingstandard"});
    db::BulkLoad reg(c, "student", {"idnum", "stuname", "departno", "professionno", "classno"});
    for (int i = 0; i < kStudents; ++i) {
        const QString name = QStringLiteral("学生%1").arg(i);
        for (const char* year : {"2012", "2013"})
            ledger.Add({Id(i), QString(year), name, QString::number(i), "6222" + QString::number(i),
                        db::Money::FromFen(450000).ToBind(), db::Money::FromFen((i % 5) * 100000).ToBind(),
                        db::Money::FromFen(120000).ToBind(), db::Money::FromFen(30050).ToBind(),
                        db::Money::FromFen(20000).ToBind()});
        reg.Add({Id(i), name, QString::number(i % 20), QString::number(i % 60), QString::number(i % 300)});
    }
    ledger.Finish();
    reg.Finish();
    tx.Commit();
    c.Exec("ANALYZE");
}

// "记账" of the imported loans, the window's handler as the operator's
// click runs it, next to one set-based UPDATE of the same sums into the
// ledger and one of the flags, in one transaction.
void BenchPosting(const QString& backend, db::Connection& c) {
    zxdk = new Tzxdk;
    zxdk->FormShow();
    zxdk->ComboBox1->setEditText(kYear);
    zxdk->RadioButton1->setChecked(true);
    const QString unposted = QStringLiteral("schoolyear = ? AND rmark = 0 AND loan IS NOT NULL");
    bench::PostingVsBare(
        qPrintable(backend),
        {.reset =
             [&] {
                 c.Exec("UPDATE loan SET rmark = 0");
                 c.Exec("UPDATE costdata SET loan = 0, loanbz = 0 WHERE schoolyear = ?", {kYear});
                 bench::Clean(c, "loan");
                 bench::Clean(c, "costdata");
             },
         .post = [&] { zxdk->ToolButton6Click(); },
         .check =
             [&] {
                 const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
                 if (said.isEmpty() || said.last().text != QStringLiteral("本次记账完成。") ||
                     c.Scalar("SELECT COUNT(*) FROM loan WHERE rmark = 1").toInt() != kStudents)
                     throw db::DbError(QStringLiteral("记账没有完成：") + (said.isEmpty() ? QString() : said.last().text));
             },
         .bare =
             [&] {
                 db::Transaction tx(&c);
                 c.Exec("UPDATE costdata SET loan = s.amount FROM (SELECT idnum, schoolyear, " +
                            db::MoneySql("SUM(loan)") + " AS amount FROM loan WHERE " + unposted +
                            " GROUP BY idnum, schoolyear) s WHERE costdata.idnum = s.idnum AND "
                            "costdata.schoolyear = s.schoolyear",
                        {kYear});
                 c.Exec("UPDATE loan SET rmark = 1 WHERE " + unposted, {kYear});
                 tx.Commit();
             },
         .runs = 5});
    delete zxdk;
    zxdk = nullptr;
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const QString& workbook) {
    db::Connection c;
    c.Open(settings);
    db::Connection::SetMain(&c);
    schema::Ensure(c);
    Fill(c);

    const QStringList columns{"type", "schoolyear", "idnum", "stuname", "studentloan", "rmark", "stuno", "bankno",
                              "stutestno", "departno", "professionno", "classno", "Arrears", "refund", "loan"};
    bench::Runs read, import, bulk;
    QList<QVariantList> made;
    for (int run = 0; run < bench::kRuns; ++run) {
        c.Exec("DELETE FROM loan");
        bench::Clean(c, "loan");
        QElapsedTimer t;
        t.start();
        aid::ReadTransfers(workbook);
        read.Add(t.nsecsElapsed() / 1e6);
        t.restart();
        {
            const aid::TransferList list = aid::ReadTransfers(workbook);
            db::Transaction tx(&c);
            aid::ImportTransfers(c, kYear, list);
            tx.Commit();
        }
        import.Add(t.nsecsElapsed() / 1e6);

        made.clear();
        QSqlQuery q = c.Exec("SELECT " + columns.join(", ") + " FROM loan ORDER BY xid");
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i) row << q.value(i);
            for (int i : {4, 12, 13, 14}) row[i] = db::Money::FromVariant(row[i]).ToBind();
            made << row;
        }
        c.Exec("DELETE FROM loan");
        bench::Clean(c, "loan");
        t.restart();
        {
            db::Transaction tx(&c);
            db::BulkInsert(c, "loan", columns, made);
            tx.Commit();
        }
        bulk.Add(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s: import of %d transfers (read, checked, set against the arrears, loaded): %s\n",
                qPrintable(backend), kStudents, qPrintable(import.Text()));
    std::printf("%s:   of which the workbook read and checked: %s\n", qPrintable(backend), qPrintable(read.Text()));
    std::printf("%s:   bulk load of the same rows into loan, on a clean table: %s; the import took %s; %s\n",
                qPrintable(backend), qPrintable(bulk.Text()), qPrintable(bench::Ratio(import, bulk)),
                qPrintable(bench::LoadAverage()));

    BenchPosting(backend, c);
    {
        db::Transaction tx(&c);
        aid::PostLoans(c, kYear);
        tx.Commit();
    }
    const std::vector<db::Statement> statements = aid::DistributionStatements(kYear, aid::DefaultLoanOrder());
    bench::Runs window, bare;
    dkfp = new Tdkfp;
    dkfp->FormShow();
    dkfp->Edit1->setText(kYear);
    for (int run = 0; run < bench::kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        dkfp->Button1Click();
        window.Add(t.nsecsElapsed() / 1e6);
        ui::testing::ClearMessages();
        t.restart();
        for (const db::Statement& s : statements) c.Exec(s);
        bare.Add(t.nsecsElapsed() / 1e6);
    }
    delete dkfp;
    dkfp = nullptr;
    std::printf("%s: 分配 of %d ledger rows with a loan: %s\n", qPrintable(backend), kStudents,
                qPrintable(window.Text()));
    std::printf("%s:   the bare twelve statements one by one: %s; 分配 took %s; %s\n", qPrintable(backend),
                qPrintable(bare.Text()), qPrintable(bench::Ratio(window, bare)), qPrintable(bench::LoadAverage()));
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
