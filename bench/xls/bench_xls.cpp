// Workbook benchmark: our reader against xlrd on two workbooks that other
// programs wrote:
// - a 30,000-row x 36-column grid exported and finished as a titled report,
//   then saved again by LibreOffice (its figures are printed too);
// - a text-heavy sheet of 65,536 rows x 10 columns (five texts, five
//   amounts) that xlwt writes.
// Each reader reads each file three times in a process of its own, so that
// each peak memory (getrusage ru_maxrss) is its own, and does so in five
// processes: the first reading of a process is the one an import makes, in
// a process that has not read a workbook before, and it costs most (the
// system supplies the memory the model takes page by page); its figure is
// the median of the five first readings, the best reading the best of all.
// The figures are the CPU time and the elapsed time, and the readers are
// compared on CPU time, which other work on the machine disturbs least.
//
//   bench_xls [FILE]              all steps, the report written to FILE
//   bench_xls export FILE         the export alone
//   bench_xls read FILE TITLES    our reader alone; TITLES: title rows above
//                                 the headings
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>
#include <sys/resource.h>

#include "common/FormatExcelReport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "common/GridExport.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"

namespace {

constexpr int kRows = 30000;
constexpr int kColumns = 36;
constexpr int kReadings = 3;   // readings of the file in one process
constexpr int kProcesses = 5;  // processes of each reader on each file

// The machine's load average (1, 5 and 15 minutes) where the system tells it.
QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Page faults of the process so far that the system served without
// reading a file: most of them are pages of memory supplied for the first
// time.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU time of the process so far, in milliseconds.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Reads the workbook into the model three times, then its first sheet as a
// table, as an import does (the title rows above the headings removed
// first). The last line gives the figures of the model alone for the
// comparison: "rows columns records first-ms best-ms first-cpu-ms
// best-cpu-ms peak-MB"; the line before it, the page faults of the first
// reading (pages the system supplied). The first reading is the one an import in a fresh
// process makes; later ones reuse memory the process already has, and the
// best of them is the least disturbed by other work on a busy machine.
int ReadBack(const QString& path, int titleRows) {
    QElapsedTimer t;
    qint64 firstMs = -1, bestMs = -1;
    double firstCpu = -1, bestCpu = -1;
    long firstFaults = 0;
    for (int i = 0; i < kReadings; ++i) {
        const double cpu = CpuMs();
        const long faults = Faults();
        t.start();
        const xls::Workbook once = xls::ReadWorkbook(path);
        const qint64 ms = t.elapsed();
        const double cpuMs = CpuMs() - cpu;
        if (i == 0) firstMs = ms, firstCpu = cpuMs, firstFaults = Faults() - faults;
        bestMs = bestMs < 0 ? ms : std::min(bestMs, ms);
        bestCpu = bestCpu < 0 ? cpuMs : std::min(bestCpu, cpuMs);
    }
    const double readPeak = PeakMb();
    // the read alone against the read and every cell as text (what an
    // import does), three runs each
    std::vector<qint64> alone, asText;
    int rows = 0, columns = 0, records = 0;
    qint64 cells = 0;
    for (int i = 0; i < kReadings; ++i) {
        t.start();
        const xls::Workbook only = xls::ReadWorkbook(path);
        alone.push_back(t.elapsed());
        t.start();
        xls::Workbook book = xls::ReadWorkbook(path);
        book.sheet(0).DeleteRows(0, titleRows);  // as an import cleans a sheet
        const xls::Table table = xls::ReadTable(book.sheet(0));
        cells = 0;
        for (int r = 0; r < table.RowCount(); ++r)
            for (int c = 0; c < table.columns.size(); ++c) cells += table.Text(r, c).size();
        asText.push_back(t.elapsed());
        rows = only.sheet(0).UsedRowCount();
        columns = only.sheet(0).UsedColumnCount();
        records = table.RowCount();
    }
    std::sort(alone.begin(), alone.end());
    std::sort(asText.begin(), asText.end());
    auto spread = [](const std::vector<qint64>& ms) {
        return QStringLiteral("min %1 ms, median %2 ms, max %3 ms").arg(ms.front()).arg(ms[ms.size() / 2]).arg(ms.back());
    };
    std::printf("  read alone: %s\n", qPrintable(spread(alone)));
    std::printf("  read and every cell as text (%d rows x %d columns, %lld characters): %s; "
                "median %.2fx the read alone; load average %s\n",
                records, columns, static_cast<long long>(cells), qPrintable(spread(asText)),
                double(asText[asText.size() / 2]) / double(std::max<qint64>(1, alone[alone.size() / 2])),
                qPrintable(LoadAverage()));
    std::printf("  first reading: %ld page faults\n", firstFaults);
    std::printf("%d %d %d %lld %lld %.1f %.1f %.1f\n", rows, columns, records, static_cast<long long>(firstMs),
                static_cast<long long>(bestMs), firstCpu, bestCpu, readPeak);
    return 0;
}

int Export(int argc, char** argv, const QString& path) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::testing::EnableRecording();  // the completion message is not shown

    // The fee records grid's shape: 14 texts (IDs and names), 21 amounts, a remark.
    db::Connection conn;
    conn.Open(db::ConnectionSettings::Parse("Driver=SQLite;Database=:memory:"));
    QStringList select;
    for (int c = 0; c < kColumns; ++c) {
        if (c < 14 || c == 35)
            select << QStringLiteral("'文本%1-' || x AS c%1").arg(c);
        else
            select << QStringLiteral("x * %1 + 0.25 AS c%1").arg(c);
    }
    db::DataSet ds(nullptr, &conn);
    ds.Open(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                           "SELECT %2 FROM n")
                .arg(kRows)
                .arg(select.join(", ")));
    ds.SetFieldVisible("c35", false);
    ui::Grid grid;
    grid.SetDataSet(&ds);
    QStringList sums;
    for (int c = 14; c < 35; ++c) sums << QStringLiteral("c%1").arg(c);
    grid.ShowTotals("c1", sums);
    QStatusBar bar;
    std::printf("grid of %d rows x %d columns filled: peak memory %.1f MB\n", ds.RecordCount(), ds.FieldCount(),
                PeakMb());

    QElapsedTimer t;
    t.start();
    xls::ExportGrid(grid, path);
    const qint64 exportMs = t.elapsed();
    FormatExcelReport(grid, path, QStringLiteral("澜岳学院2013级交费明细表"), QString(), &bar, ReportCaller::sfcx);
    const qint64 ms = t.elapsed();
    std::printf("export and titled report: %lld ms (export %lld ms, finishing %lld ms), peak memory %.1f MB, "
                "file %.1f MB\n",
                static_cast<long long>(ms), static_cast<long long>(exportMs), static_cast<long long>(ms - exportMs),
                PeakMb(), QFileInfo(path).size() / 1048576.0);
    return 0;
}

// Runs a step in a process of its own: whether it ended well. Its output
// goes to `output` when given, else to ours.
bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(output ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output) *output = p.readAllStandardOutput();
    return ok;
}

// The figures a reading step ends with (see ReadBack; xlrd_read.py gives
// the same): rows, columns, records, first ms, best ms, first CPU ms, best
// CPU ms, peak MB.
struct Figures {
    double rows = 0, columns = 0, records = 0, firstMs = 0, bestMs = 0, firstCpu = 0, bestCpu = 0, peak = 0;
};
std::optional<Figures> ParseFigures(const QByteArray& output) {
    QList<double> f;
    for (const QByteArray& part : output.trimmed().split('\n').last().split(' ')) f << part.toDouble();
    if (f.size() != 8) return std::nullopt;
    return Figures{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A reader's figures from kProcesses processes: the first reading and the
// peak memory as the median of the processes, the best reading as the best
// of all; the output of the first process (its lines before the figures).
struct Runs {
    Figures f;
    std::vector<double> firstCpu;  // of each process
    QByteArray lines;
};
std::optional<Runs> RunReader(const QString& program, const QStringList& args) {
    Runs runs;
    std::vector<double> firstMs, peak;
    for (int i = 0; i < kProcesses; ++i) {
        QByteArray output;
        if (!Run(program, args, &output)) return std::nullopt;
        const std::optional<Figures> f = ParseFigures(output);
        if (!f) return std::nullopt;
        if (i == 0) {
            runs.f = *f;
            runs.lines = output.left(output.lastIndexOf('\n', output.size() - 2) + 1);
        }
        runs.f.bestMs = std::min(runs.f.bestMs, f->bestMs);
        runs.f.bestCpu = std::min(runs.f.bestCpu, f->bestCpu);
        firstMs.push_back(f->firstMs);
        runs.firstCpu.push_back(f->firstCpu);
        peak.push_back(f->peak);
    }
    runs.f.firstMs = Median(firstMs);
    runs.f.firstCpu = Median(runs.firstCpu);
    runs.f.peak = Median(peak);
    return runs;
}

QString Each(const std::vector<double>& ms) {
    QStringList parts;
    for (double m : ms) parts << QString::number(m, 'f', 0);
    return parts.join(QStringLiteral(", "));
}

// Both readers on one file, each in processes of its own; whether both
// read the records expected.
bool Compare(const QString& what, const QString& path, int titleRows, int records) {
    const QString self = QCoreApplication::applicationFilePath();
    const std::optional<Runs> ours = RunReader(self, {QStringLiteral("read"), path, QString::number(titleRows)});
    const std::optional<Runs> theirs =
        ours ? RunReader(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(BENCH_XLS_DIR "/xlrd_read.py"), path, QString::number(titleRows)})
             : std::nullopt;
    if (!ours || !theirs) {
        std::printf("reading %s failed\n", qPrintable(what));
        return false;
    }
    const Figures& a = ours->f;
    const Figures& b = theirs->f;
    std::printf("reading %s (%.0f rows x %.0f columns, %.1f MB), %d readings by each reader in each of %d "
                "processes:\n",
                qPrintable(what), a.rows, a.columns, QFileInfo(path).size() / 1048576.0, kReadings, kProcesses);
    std::printf("  our reader: first %.0f ms (CPU %.0f ms; each process: %s), best %.0f ms (CPU %.0f ms), "
                "peak memory %.1f MB\n",
                a.firstMs, a.firstCpu, qPrintable(Each(ours->firstCpu)), a.bestMs, a.bestCpu, a.peak);
    std::fputs(ours->lines.constData(), stdout);
    std::printf("  xlrd:       first %.0f ms (CPU %.0f ms; each process: %s), best %.0f ms (CPU %.0f ms), "
                "peak memory %.1f MB (%.0f rows x %.0f columns)\n",
                b.firstMs, b.firstCpu, qPrintable(Each(theirs->firstCpu)), b.bestMs, b.bestCpu, b.peak, b.rows,
                b.columns);
    std::printf("  our reader takes 1/%.1f of xlrd's CPU time at the first reading (medians) and 1/%.1f at the "
                "best (elapsed: 1/%.1f and 1/%.1f), and %.2fx its peak memory; load average %s\n",
                b.firstCpu / std::max(1.0, a.firstCpu), b.bestCpu / std::max(1.0, a.bestCpu),
                b.firstMs / std::max(1.0, a.firstMs), b.bestMs / std::max(1.0, a.bestMs), a.peak / b.peak,
                qPrintable(LoadAverage()));
    const bool complete = int(a.records) == records && int(b.records) == records;
    if (!complete) std::printf("  the readers found %.0f and %.0f records, not %d\n", a.records, b.records, records);
    return complete;
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray step = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (step == "read" && argc == 4) {
        QCoreApplication app(argc, argv);
        return ReadBack(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (step == "export" && argc == 3) return Export(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("bench_xls.xls");
    const QString self = QCoreApplication::applicationFilePath();
    if (!Run(self, {QStringLiteral("export"), path})) return 1;

    QTemporaryDir out, profile;
    QElapsedTimer t;
    t.start();
    QByteArray said;
    if (!Run(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
              QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"),
              out.path(), path},
             &said)) {
        std::printf("LibreOffice could not save the workbook again\n");
        return 1;
    }
    const QString libre = QDir(out.path()).filePath(QFileInfo(path).fileName());
    std::printf("LibreOffice saved it again: %lld ms, file %.1f MB\n", static_cast<long long>(t.elapsed()),
                QFileInfo(libre).size() / 1048576.0);

    const QString xlwt = QDir(out.path()).filePath(QStringLiteral("xlwt_sheet.xls"));
    t.start();
    if (!Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(BENCH_XLS_DIR "/xlwt_sheet.py"), xlwt})) {
        std::printf("xlwt could not write the text-heavy workbook\n");
        return 1;
    }
    std::printf("xlwt wrote the text-heavy workbook: %lld ms, file %.1f MB\n", static_cast<long long>(t.elapsed()),
                QFileInfo(xlwt).size() / 1048576.0);

    // the report: two title rows, the headings, the records and the footer row
    const bool report = Compare(QStringLiteral("LibreOffice's file of the report"), libre, 2, kRows + 1);
    // xlwt's sheet: the headings and 65,535 records
    const bool texts = Compare(QStringLiteral("xlwt's text-heavy file"), xlwt, 0, xls::kMaxRows - 1);
    return report && texts ? 0 : 1;
}
