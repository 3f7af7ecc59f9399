// Workbook benchmark: exports a 30,000-row × 36-column grid and finishes it
// as a titled report, then reads that file back as a table. Prints time and
// peak memory (getrusage ru_maxrss) of each; each step runs in a process of
// its own so that each peak is its own.
//
//   bench_xls [FILE]          both steps, the report written to FILE
//   bench_xls export FILE     the first step alone
//   bench_xls read FILE       the second step alone
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <cstdio>
#include <sys/resource.h>

#include "common/FormatExcelReport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/xls/GridExport.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"

namespace {

constexpr int kRows = 30000;
constexpr int kColumns = 36;

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

int ReadBack(const QString& path) {
    QElapsedTimer t;
    t.start();
    xls::Workbook book = xls::ReadWorkbook(path);
    book.sheet(0).DeleteRows(0, 2);  // the title rows, as an import cleans a sheet
    const xls::Table table = xls::ReadTable(book.sheet(0));
    const qint64 ms = t.elapsed();
    std::printf("read back as a table (%d rows x %lld columns): %lld ms, peak memory %.1f MB\n", table.RowCount(),
                static_cast<long long>(table.columns.size()), static_cast<long long>(ms), PeakMb());
    return table.RowCount() == kRows + 1 ? 0 : 1;  // records and the footer row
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

}  // namespace

int main(int argc, char** argv) {
    const QByteArray step = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (step == "read") {
        QCoreApplication app(argc, argv);
        return ReadBack(QString::fromLocal8Bit(argv[2]));
    }
    if (step == "export") return Export(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("bench_xls.xls");
    for (const char* s : {"export", "read"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(s), path});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) return p.exitCode();
    }
    return 0;
}
