// Imports a college of new students through the student import window, at
// 10,000, 30,000 and 100,000 students (or the sizes the arguments give),
// so that the growth shows: the admission dBASE set into the ledger and the
// registration workbooks into the register (at most 50,000 students a
// workbook, as a sheet holds 65,536 rows: a larger college registers in
// several, imported one after the other, their times added), each run
// twice (the second finds everyone), next to the raw load of the rows the
// import made into the same table, cleaned of them first (PostgreSQL:
// vacuumed; SQLite: the file rebuilt): libpq's COPY of their text on an
// open connection, or one prepared sqlite3 insert, in one transaction. Each
// import's parts are timed alone (reading its files, each step of the
// transaction, the result list) and printed with their shares of their sum.
// Each figure is measured five times (min, median, max, and the load
// average); each run starts on clean tables. Prints also the longest time
// the window went without repainting its progress, and the peak memory. The
// college already holds 60,000 students of earlier grades with their ledger
// rows (on PostgreSQL with the statistics the server keeps of them).
// SQLite always; PostgreSQL when VELDOR_TEST_PG names a server (as ./test
// sets it), e.g.
//   VELDOR_TEST_PG="Driver=PostgreSQL;Host=/tmp/pgdir;Port=5432;Database=postgres;User=postgres" bench_college
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "schema/Schema.h"
#include "common/Jd.h"
#include "students/AdmissionImport.h"
#include "students/Newxx.h"
#include "students/Staging.h"
#include "students/StudentWorkbooks.h"
#include "support/DbfWriter.h"

namespace {

int studentCount = 0;  // of the size measured
// Students per registration workbook, and the workbooks of the size measured.
constexpr int kPerWorkbook = 50000;
QStringList registrationFiles;

// "20,000"
QString Grouped(int n) {
    QString text = QString::number(n);
    for (int i = int(text.size()) - 3; i > 0; i -= 3) text.insert(i, ',');
    return text;
}

long PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

QString Id(int i) { return QStringLiteral("1501021995%1").arg(i, 8, 10, QChar('0')); }

void WriteFiles(const QString& dir) {
    QList<QStringList> admitted;
    for (int i = 0; i < studentCount; ++i)
        admitted << QStringList{Id(i), QStringLiteral("13150%1").arg(i, 9, 10, QChar('0')), QStringLiteral("学生%1").arg(i),
                                QString::number(1 + i % 2), QStringLiteral("%1").arg(i % 60, 2, 10, QChar('0')), "T1", "5",
                                QString::number(1 + i % 2)};
    testsupport::WriteDbf(dir + "/T_TDD.DBF",
                          {{"SFZH", 20}, {"KSH", 14}, {"XM", 10}, {"PCDM", 2}, {"LQZY", 4}, {"TDDW", 4}, {"KLDM", 2},
                           {"XBDM", 3}},
                          admitted);
    QList<QStringList> plan;
    for (int b = 1; b <= 2; ++b)
        for (int m = 0; m < 60; ++m)
            plan << QStringList{QStringLiteral("%1").arg(m, 2, 10, QChar('0')), QStringLiteral("P%1").arg(m),
                                QStringLiteral("专业%1").arg(m), "T1", QString::number(b), "5"};
    testsupport::WriteDbf(dir + "/T_QBJHK.DBF",
                          {{"ZYDH", 4}, {"ZYDM", 6}, {"ZYMC", 20}, {"TDDW", 4}, {"PCDM", 2}, {"KLDM", 2}}, plan);
    testsupport::WriteDbf(dir + "/TD_PCDM.DBF", {{"PCDM", 2}, {"PCMC", 10}, {"GBPCDM", 4}, {"GBCCDM", 1}},
                          {{"1", "专科批", "41", "2"}, {"2", "本科批", "31", "1"}});

    // a sheet holds 65,536 rows: a larger college registers in several workbooks
    registrationFiles.clear();
    for (int from = 0; from < studentCount; from += kPerWorkbook) {
        xls::Workbook book;
        xls::Sheet& sheet = book.AddSheet("Sheet1");
        sheet.SetText(0, 0, "学生基本信息表");
        sheet.SetText(1, 0, "2013级");
        const QStringList headings = {"▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号",
                                      "学生类别", "层次", "学院", "专业代码", "专业名称", "入学日期"};
        for (int c = 0; c < headings.size(); ++c) sheet.SetText(2, c, headings[c]);
        for (int i = from; i < std::min(studentCount, from + kPerWorkbook); ++i) {
            const QStringList row = {QStringLiteral("2013%1").arg(i, 6, 10, QChar('0')), QStringLiteral("学生%1").arg(i),
                                     i % 2 ? "女" : "男", QStringLiteral("13150%1").arg(i, 9, 10, QChar('0')),
                                     QStringLiteral("班级%1").arg(i % 400), "2013", Id(i), "普通全日制",
                                     i % 2 ? "本科" : "专科", QStringLiteral("学院%1").arg(i % 12), "",
                                     QStringLiteral("专业%1").arg(i % 60), "2013-09-01"};
            for (int c = 0; c < row.size(); ++c)
                if (!row[c].isEmpty()) sheet.SetText(3 + i - from, c, row[c]);
        }
        registrationFiles << QStringLiteral("%1/registration%2.xls").arg(dir).arg(registrationFiles.size() + 1);
        xls::SaveWorkbook(book, registrationFiles.last());
    }
}

// The reference rows and the students of earlier grades, with their class,
// department and major.
void Fill(db::Connection& c) {
    db::Transaction tx(&c);
    c.Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    c.Exec(numbers.arg(59) + "INSERT INTO profession (professionno, professionname) "
                             "SELECT 'M' || CAST(i AS VARCHAR(10)), '专业' || CAST(i AS VARCHAR(10)) FROM n");
    c.Exec(numbers.arg(399) + "INSERT INTO class (classno, classname) "
                              "SELECT 'C' || CAST(i AS VARCHAR(10)), '班级' || CAST(i AS VARCHAR(10)) FROM n");
    c.Exec(numbers.arg(11) + "INSERT INTO department (departno, departname) "
                             "SELECT 'D' || CAST(i AS VARCHAR(10)), '学院' || CAST(i AS VARCHAR(10)) FROM n");
    c.Exec(numbers.arg(59999) +
           "INSERT INTO student (idnum, stuname, admissiondate, Educationname, sclassname, state, bankno, classno, "
           "classname, departno, departname, professionno, professionname) "
           "SELECT '1501021990' || CAST(10000000 + i AS VARCHAR(10)), '老生', CAST(2010 + i % 3 AS VARCHAR(4)), "
           "'大学专科', '普通全日制', '在读', '6217' || CAST(i AS VARCHAR(10)), 'C' || CAST(i % 400 AS VARCHAR(10)), "
           "'班级' || CAST(i % 400 AS VARCHAR(10)), 'D' || CAST(i % 12 AS VARCHAR(10)), "
           "'学院' || CAST(i % 12 AS VARCHAR(10)), 'M' || CAST(i % 60 AS VARCHAR(10)), "
           "'专业' || CAST(i % 60 AS VARCHAR(10)) FROM n");
    c.Exec(numbers.arg(119999) +
           "INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, stuname, tuition) "
           "SELECT '1501021990' || CAST(10000000 + i % 60000 AS VARCHAR(10)), CAST(2011 + i / 60000 AS VARCHAR(4)), "
           "CAST(2010 + (i % 60000) % 3 AS VARCHAR(4)), '大学专科', '老生', 4800 FROM n");
    tx.Commit();
    // a server that has held them a while has its statistics of them
    if (c.IsPostgres()) c.Exec("ANALYZE");
}

struct Run {
    qint64 ms;
    qint64 longestGap;  // including the time from the last repaint to the end
    int repaints;
};

Run Import(QRadioButton* kind, const QString& path, bench::Repaints& paints) {
    kind->setChecked(true);
    newstuinfo->ComboBox1->setEditText("2013");
    ui::testing::QueuePath(path);
    ui::testing::QueueAnswer(ui::Answer::Yes);
    ui::testing::QueueAnswer(ui::Answer::Ok);
    paints.Start();
    newstuinfo->Button1Click();
    const qint64 ms = paints.clock.elapsed();
    const QList<ui::RecordedMessage> boxes = ui::testing::TakeMessages();
    if (boxes.size() != 2 || boxes.last().icon == ui::Icon::Error)
        throw db::DbError(boxes.isEmpty() ? QString("no message") : boxes.last().text, boxes.last().detail);
    return {ms, std::max(paints.longest, ms - paints.last), paints.count};
}

// The figures of one kind of import over the runs.
struct Figures {
    bench::Runs first, again, raw;
    qint64 longestGap = 0;
    int rows = 0;
};

// The parts of an import, each timed alone: reading its files into
// screened rows, each step of the transaction, and the result list the
// window shows.
struct Parts {
    bench::Runs read, list;
    std::vector<bench::Runs> steps;
    QStringList texts;  // of the steps
};

// The times of one run's parts, added up over the files of the run.
struct PartTimes {
    double read = 0, list = 0;
    std::vector<double> steps;

    // Runs the steps, each timed.
    void Steps(const std::vector<common::ImportStep>& run, Parts& parts) {
        steps.resize(run.size());
        if (parts.texts.isEmpty())
            for (const common::ImportStep& step : run) parts.texts << step.text;
        for (size_t i = 0; i < run.size(); ++i) {
            QElapsedTimer t;
            t.start();
            if (run[i].run) run[i].run([] {});
            steps[i] += double(t.nsecsElapsed()) / 1e6;
        }
    }
    void AddTo(Parts& parts) const {
        parts.read.Add(read);
        parts.list.Add(list);
        parts.steps.resize(steps.size());
        for (size_t i = 0; i < steps.size(); ++i) parts.steps[i].Add(steps[i]);
    }
};

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The parts of importing each workbook in turn, in a transaction that is
// rolled back, the register cleaned afterwards; the times of the workbooks
// added.
void RegistrationParts(db::Connection& c, Parts& parts) {
    PartTimes times;
    {
        db::Transaction tx(&c);
        for (const QString& path : registrationFiles) {
            QElapsedTimer t;
            t.start();
            xls::Workbook book = xls::ReadWorkbook(path);
            const int removed = students::CleanStudentSheet(book);
            common::ScreenedRows rows = students::ScreenStudents(
                students::ReadStudentSheet(book, students::StudentWorkbook::Registration, removed),
                students::StudentWorkbook::Registration, "2013");
            times.read += Ms(t);
            students::ImportCounts counts;
            times.Steps(students::StudentWorkbookSteps(c, students::StudentWorkbook::Registration, rows, "2013", counts),
                        parts);
            db::DataSet shown(nullptr, &c);
            t.restart();
            // as the window opens it: on the rows the import worked out
            shown.OpenWithRows({students::StudentResultSql(students::StudentWorkbook::Registration, c.backend()),
                                students::StudentResultBinds(students::StudentWorkbook::Registration, "2013", rows)},
                               students::StudentResultFields(), counts.listed.value());
            times.list += Ms(t);
            if (shown.RecordCount() != rows.read) throw db::DbError("the result list lacks rows");
        }
    }
    bench::Clean(c, "student");
    times.AddTo(parts);
}

// The same of the admission files, the ledger cleaned afterwards.
void AdmissionParts(db::Connection& c, const QString& path, Parts& parts) {
    PartTimes times;
    {
        db::Transaction tx(&c);
        QElapsedTimer t;
        t.start();
        const students::AdmissionFiles files = students::ReadAdmissionFiles(path);
        const common::ScreenedRows admitted = students::ScreenAdmissions(files);
        times.read += Ms(t);
        students::ImportCounts counts;
        times.Steps(students::AdmissionSteps(c, files, admitted, "2013", false, counts), parts);
        db::DataSet shown(nullptr, &c);
        t.restart();
        // as the window opens it: on the rows the import worked out, when it did
        if (counts.listed)
            shown.OpenWithRows({students::AdmissionResultSql(), students::AdmissionResultBinds("2013")},
                               students::AdmissionResultFields(), *counts.listed);
        else
            shown.Open(students::AdmissionResultSql(), students::AdmissionResultBinds("2013"));
        times.list += Ms(t);
    }
    bench::Clean(c, "costdata");
    times.AddTo(parts);
}

void Bench(const QString& backend, const db::ConnectionSettings& settings, const QString& files) {
    db::Connection c;
    bench::OpenMain(c, settings);
    Fill(c);
    bench::Client client(c.Settings());

    newstuinfo = new Tnewstuinfo;
    newstuinfo->show();
    QApplication::processEvents();
    bench::Repaints paints;
    qApp->installEventFilter(&paints);

    Figures admission, registration;
    Parts admissionParts, registrationParts;
    for (int run = 0; run < bench::kRuns; ++run) {
        // every import starts on clean tables
        bench::Clean(c, "costdata");
        bench::Clean(c, "student");
        const qint64 ledgerBefore = bench::LastKey(c, "costdata", "idno");
        const qint64 registerBefore = bench::LastKey(c, "student", "xid");
        // each file imported, then each again; the times of the files added
        auto take = [&](Figures& f, QRadioButton* kind, const QStringList& paths) {
            for (bench::Runs* runs : {&f.first, &f.again}) {
                double ms = 0;
                for (const QString& path : paths) {
                    const Run run = Import(kind, path, paints);
                    ms += double(run.ms);
                    f.longestGap = std::max(f.longestGap, run.longestGap);
                }
                runs->Add(ms);
            }
        };
        // each import's parts, on the tables it starts from
        AdmissionParts(c, files + "/T_TDD.DBF", admissionParts);
        take(admission, newstuinfo->RadioButton1, {files + "/T_TDD.DBF"});
        RegistrationParts(c, registrationParts);
        take(registration, newstuinfo->RadioButton2, registrationFiles);
        // the rows each import made, loaded raw into the same tables
        admission.raw.Add(bench::LoadAgain(c, client, "costdata", "idno", ledgerBefore, &admission.rows));
        registration.raw.Add(bench::LoadAgain(c, client, "student", "xid", registerBefore, &registration.rows));
        // and gone again for the next run
        c.Exec("DELETE FROM costdata WHERE idno > ?", {ledgerBefore});
        c.Exec("DELETE FROM student WHERE xid > ?", {registerBefore});
    }
    qApp->removeEventFilter(&paints);

    auto print = [&](const char* what, const char* table, const Figures& f) {
        std::printf("%s: %s, %s new: %s; again: %s; longest without a repaint %lld ms\n", qPrintable(backend),
                    what, qPrintable(Grouped(studentCount)), qPrintable(f.first.Text()), qPrintable(f.again.Text()), f.longestGap);
        std::printf("%s:   raw load (%s) of the %d rows it made into %s, on a clean table: %s; the import took %s; %s\n",
                    qPrintable(backend),
                    c.IsPostgres() ? "libpq COPY on an open connection" : "one prepared sqlite3 insert",
                    f.rows, table, qPrintable(f.raw.Text()), qPrintable(bench::Ratio(f.first, f.raw)),
                    qPrintable(bench::LoadAverage()));
    };
    // each part's share of their sum, by medians
    auto printParts = [&](const Figures& f, const Parts& parts, const char* reading) {
        QList<std::pair<QString, const bench::Runs*>> named = {{reading, &parts.read}};
        for (size_t i = 0; i < parts.steps.size(); ++i)
            named.append({QStringLiteral("step %1 «%2»").arg(i + 1).arg(parts.texts[i]), &parts.steps[i]});
        named.append({"the result list", &parts.list});
        bench::PrintParts(qPrintable(backend), named, f.raw, "the raw load");
    };
    print("admission files", "costdata", admission);
    printParts(admission, admissionParts, "reading the files");
    print("registration workbook", "student", registration);
    printParts(registration, registrationParts, "reading the workbooks");
    std::printf("%s: peak memory %ld MB\n", qPrintable(backend), PeakMb());
    std::fflush(stdout);

    delete newstuinfo;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    QList<int> sizes = {10000, 30000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes << QByteArray(argv[i]).toInt();
    }
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    jd = new Tjd;
    int code = 0;
    for (const int size : sizes) {
        studentCount = size;
        QTemporaryDir dir;
        code = std::max(code, bench::OnEachBackend(
                                  QStringLiteral("college%1").arg(size), dir.path(),
                                  [&] {
                                      QElapsedTimer t;
                                      t.start();
                                      WriteFiles(dir.path());
                                      std::printf("files of %s students written in %lld ms\n",
                                                  qPrintable(Grouped(studentCount)), t.elapsed());
                                  },
                                  [&](const QString& backend, const db::ConnectionSettings& s) {
                                      Bench(backend, s, dir.path());
                                  }));
    }
    delete jd;
    return code;
}
