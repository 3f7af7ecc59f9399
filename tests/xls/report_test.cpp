// The plain grid workbook of a grid and its finishing as a titled report.
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include "XlsTools.h"
#include "common/FormatExcelReport.h"
#include "platform/ui/Guard.h"
#include "common/GridExport.h"
#include "platform/xls/Workbook.h"
#include "support/TestSupport.h"

using namespace xlstest;

// Registers ReportCaller with Qt's meta-type system so the data tables below can hold it in a
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(ReportCaller)

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal; the tests take the bytes before and after a failed finishing to show
// the file was left untouched.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 36 columns of the fee records query, "remark" last.
QStringList FeeRecordCaptions() {
    // Fourteen text captions at indices 0 to 13, so 银行卡号 is index 6, 身份证号 7, 班级名称 12 and 姓名 13,
    // the four the bank-card layout keeps.
    QStringList c = {"序号", "学历层次", "学生类别", "学习状态", "级次", "收费年份", "银行卡号", "身份证号",
                     "考生号", "学号", "部系名称", "专业名称", "班级名称", "姓名"};
    // 金额1 to 金额21 fill indices 14 to 34, which leaves "remark" at index 35, the field c36.
    for (int i = 1; i <= 21; ++i) c << QStringLiteral("金额%1").arg(i);
    c << "remark";
    return c;
}

// A status bar that notes the progress bar put on it: its geometry, range
// and the furthest step it showed.
class RecordingStatusBar : public QStatusBar {
public:
    // Each recorded value is taken when the bar is polished, so it survives the bar's removal;
    // maximum and furthest stay -1 when no bar ever appeared.
    QRect geometry;
    int maximum = -1;
    int furthest = -1;
    QColor chunk;

protected:
    // ChildAdded can arrive before the child is fully constructed, so only ChildPolished is used
    // to read the bar's geometry, range and style sheet.
    void childEvent(QChildEvent* e) override {
        QStatusBar::childEvent(e);
        if (e->type() != QEvent::ChildPolished) return;
        if (auto* bar = qobject_cast<QProgressBar*>(e->child())) {
            geometry = bar->geometry();
            maximum = bar->maximum();
            // Starting from -1, std::max keeps the highest value the bar ever emitted, even if a
            // later step sets a lower one.
            connect(bar, &QProgressBar::valueChanged, this, [this](int v) { furthest = std::max(furthest, v); });
            // Stays an invalid QColor unless the style sheet names pure red in exactly this
            // "rgb(255, 0, 0)" spelling.
            chunk = bar->styleSheet().contains("rgb(255, 0, 0)") ? QColor(Qt::red) : QColor();
        }
    }
};

}  // namespace

// The temporary directory is shared by every test function and data row, so each row writes under
// its own file name.
class ReportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Exports the grid to a new file and finishes it inside a handler guard,
    // as the windows' "输出" does.
    QString ExportAndFinish(GridFixture& f, const QString& name, const QString& title, const QString& flag,
                            ReportCaller caller, bool bankCard = false, QStatusBar* bar = nullptr) {
        // The plain workbook is written first and FormatExcelReport then reworks the same path,
        // the order the report finishing expects.
        const QString path = dir.filePath(name);
        xls::ExportGrid(*f.grid, path);
        // Fallback bar for callers that pass none; it outlives the guarded call because it lives
        // until this function returns.
        QStatusBar own;
        // Guarded's result is ignored here; callers judge success by the message boxes the call
        // leaves.
        ui::Guarded(nullptr, [&] { FormatExcelReport(*f.grid, path, title, flag, bar ? bar : &own, caller, bankCard); });
        return path;
    }

private slots:
    // Collects the messages left pending before each test function and data row, so later counts
    // see only that row's own boxes.
    void init() { testsupport::Messages(); }

    // Visible columns in display order, every record, the footer row; text
    // columns stay text.
    void plainGridWorkbook() {
        GridFixture f;
        f.Fill({"姓名", "身份证号", "学费", "隐藏", "备注"},
               {{"张三", "110101199001011234", 4500.5, 1, QVariant()},
                {"李四", "11010119900101123X", 1200, 2, "退学"},
                {"王五", "000123", -3.25, 3, "x"}},
               {"c1", "c2", "c5"});
        // With c4 hidden, four of the five fields are exported, which gives ncols 4.
        f.ds->SetFieldVisible("c4", false);
        f.grid->Refresh();
        // The logical column 4 (备注) moves to visual position 0, so the sheet reads 备注, 姓名, 身份证号,
        // 学费.
        f.grid->View()->horizontalHeader()->moveSection(4, 0);  // 备注 first
        // Adds the footer, so nrows is 1 caption row + 3 records + 1 footer = 5.
        f.grid->ShowTotals("c2", {"c3"});
        const QString path = dir.filePath("plain.xls");
        xls::ExportGrid(*f.grid, path);
        const QJsonObject s = Xlrd({path}, true)[0].toObject()["sheets"].toArray()[0].toObject();
        // The sheet takes the file's base name, "plain".
        QCOMPARE(s["name"].toString(), QString("plain"));
        QCOMPARE(s["nrows"].toInt(), 5);
        QCOMPARE(s["ncols"].toInt(), 4);
        const QJsonObject cells = s["cells"].toObject();
        // Each cell is an xlrd [type, value] pair keyed "row,col"; type 1 is text and type 2 is a
        // number.
        auto v = [&](int r, int c) { return cells[QStringLiteral("%1,%2").arg(r).arg(c)].toArray(); };
        QCOMPARE(v(0, 0), (QJsonArray{1, "备注"}));
        QCOMPARE(v(0, 1), (QJsonArray{1, "姓名"}));
        QCOMPARE(v(0, 3), (QJsonArray{1, "学费"}));
        // 张三's null 备注 writes no cell at all.
        QVERIFY(v(1, 0).isEmpty());
        QCOMPARE(v(1, 2), (QJsonArray{1, "110101199001011234"}));
        // Kept as text, so the leading zeros of "000123" survive.
        QCOMPARE(v(3, 2), (QJsonArray{1, "000123"}));
        QCOMPARE(v(1, 3), (QJsonArray{2, 4500.5}));
        QCOMPARE(v(3, 3), (QJsonArray{2, -3.25}));
        QCOMPARE(v(2, 0), (QJsonArray{1, "退学"}));
        // footer: "合计" under the first visible column, the count, the sum
        QCOMPARE(v(4, 0), (QJsonArray{1, "合计"}));
        QCOMPARE(v(4, 2), (QJsonArray{2, 3}));
        // 4500.5 + 1200 - 3.25 = 5697.25, under 学费 in display column 3, while the count of 3 sits
        // under 身份证号.
        QCOMPARE(v(4, 3), (QJsonArray{2, 5697.25}));
    }

    void finishing_data() {
        QTest::addColumn<ReportCaller>("caller");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("titleRange");
        QTest::addColumn<int>("lastRow");
        using C = ReportCaller;
        // lastRow is the first row past the bordered block; for "27 columns, A, n" it is 10, so
        // rows 2 to 9 (the caption row and 7 records) carry borders.
        QTest::newRow("5 columns, A, none") << C::rqtj << 5 << 0 << 0 << false << "" << "A1:E1" << 5;
        // 26 columns is the last title that ends on a single letter, Z; 27 needs AA.
        QTest::newRow("26 columns, A, one") << C::wydk << 26 << 0 << 1 << false << "" << "A1:Z1" << 5;
        QTest::newRow("27 columns, A, n") << C::xxztbgcx1 << 27 << 0 << 7 << false << "" << "A1:AA1" << 10;
        QTest::newRow("34 columns, A, footer below") << C::dcdz << 34 << 0 << 3 << true << "" << "A1:AH1" << 6;
        QTest::newRow("39 columns, B, flag 1") << C::sftj << 39 << 0 << 3 << true << "1" << "A1:AM1" << 7;
        QTest::newRow("B, flag 0") << C::sftj << 10 << 0 << 3 << false << "0" << "A1:J1" << 6;
        QTest::newRow("B, flag empty, none") << C::sftj << 10 << 0 << 0 << false << "" << "A1:J1" << 5;
        QTest::newRow("B, flag 1, one") << C::xjsf << 8 << 0 << 1 << true << "1" << "A1:H1" << 6;
        QTest::newRow("B, flag 1, none") << C::tfcx << 6 << 0 << 0 << true << "1" << "A1:F1" << 6;
        QTest::newRow("42 columns, B, empty flag") << C::sffx << 42 << 0 << 2 << false << "" << "A1:AP1" << 5;
        QTest::newRow("43 columns, B, empty flag") << C::sffx << 43 << 0 << 3 << false << "" << "A1:AQ1" << 6;
        QTest::newRow("C, none") << C::gczsf << 6 << 0 << 0 << true << "" << "A1:F1" << 5;
        QTest::newRow("C, one") << C::gczsf << 6 << 0 << 1 << true << "" << "A1:F1" << 5;
        QTest::newRow("C, n") << C::zxj << 12 << 0 << 4 << true << "" << "A1:L1" << 8;
        // Six columns with one hidden still merge the title over A1:F1, so hidden columns count
        // toward the title span.
        QTest::newRow("hidden column counts") << C::rqtj << 6 << 1 << 2 << false << "" << "A1:F1" << 5;
    }
    void finishing() {
        QFETCH(ReportCaller, caller);
        QFETCH(int, columns);
        QFETCH(int, hidden);
        QFETCH(int, records);
        QFETCH(bool, footer);
        QFETCH(QString, flag);
        QFETCH(QString, titleRange);
        QFETCH(int, lastRow);
        GridFixture f;
        FillSample(f, columns, records);
        // Hides the last `hidden` fields, numbered from c1: with 6 columns and 1 hidden, only c6.
        for (int c = columns - hidden; c < columns; ++c) f.ds->SetFieldVisible(QStringLiteral("c%1").arg(c + 1), false);
        f.grid->Refresh();
        if (footer) f.grid->ShowTotals("c2", {"c3"});
        RecordingStatusBar bar;
        bar.show();
        const QString title = QStringLiteral("澜岳学院2013级测试报表");
        // The data tag, stripped of spaces and commas, names the file, so "5 columns, A, none"
        // writes r5columnsAnone.xls and rows never share a file.
        const QString path = ExportAndFinish(f, QStringLiteral("r%1.xls").arg(QTest::currentDataTag()).remove(' ').remove(','),
                                             title, flag, caller, false, &bar);

        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("EXCEL文档输出完成。"));
        QCOMPARE(boxes[0].caption, QString("输出EXCEL文档"));
        QCOMPARE(boxes[0].icon, ui::Icon::Information);
        // The progress bar is gone after finishing; its geometry, range, furthest step and colour
        // come from what RecordingStatusBar noted while it was shown.
        QVERIFY(bar.findChildren<QProgressBar*>().isEmpty());
        const ReportProfile& profile = ReportProfileOf(caller);
        QCOMPARE(bar.geometry, QRect(2, profile.barTop, 800, profile.barHeight));
        QCOMPARE(bar.maximum, 20);
        QCOMPARE(bar.furthest, 18);
        QCOMPARE(bar.chunk, QColor(Qt::red));

        const xls::Range title1 = xls::Range::Parse(titleRange);
        // Counts the title's columns, so "A1:AA1" gives 27.
        const int titleColumns = title1.lastColumn + 1;
        // The helper must produce the same range the data row expects for this column count and
        // caller limit.
        QCOMPARE(TitleRange(columns, ReportProfileOf(caller).columnLimit), titleRange);
        const QJsonObject s = XlrdSheet(path);
        // xlrd gives merges as [first row, row past the end, first column, column past the end],
        // so the title is row 0 across all titleColumns.
        QCOMPARE(s["merges"].toArray(), (QJsonArray{QJsonArray{0, 1, 0, titleColumns}}));
        QCOMPARE(s["rows"].toObject()["0"].toArray()[0].toDouble(), 30.0);
        QCOMPARE(s["rows"].toObject()["2"].toArray()[0].toDouble(), 40.0);
        const QJsonObject a1 = XlrdCell(s, 0, 0);
        QCOMPARE(a1["value"].toString(), title);
        QCOMPARE(a1["font"].toString(), QString("宋体"));
        QCOMPARE(a1["size"].toDouble(), 16.0);
        QVERIFY(a1["bold"].toBool());
        QCOMPARE(a1["align"].toInt(), 2);
        QCOMPARE(a1["wrap"].toInt(), 1);
        QVERIFY(XlrdCell(s, 1, 0)["value"].toString().isEmpty());

        // QFontInfo gives the family actually resolved for the grid's font, which the caption and
        // record cells must carry.
        const QString gridFont = QFontInfo(f.grid->View()->font()).family();
        const QJsonObject caption = XlrdCell(s, 2, 0);
        QCOMPARE(caption["value"].toString(), QString("列1"));
        QCOMPARE(caption["align"].toInt(), 2);
        QCOMPARE(caption["wrap"].toInt(), 1);
        QCOMPARE(caption["font"].toString(), gridFont);
        QCOMPARE(caption["size"].toDouble(), 10.0);
        QVERIFY(!caption["bold"].toBool());
        if (records > 0) {
            QCOMPARE(XlrdCell(s, 3, 0)["value"].toString(), QString("学生1"));
            QCOMPARE(XlrdCell(s, 3, 1)["value"].toString(), QString("110101199001011000"));
            // Type 1 (text), so the 18-digit ID keeps every digit.
            QCOMPARE(XlrdCell(s, 3, 1)["type"].toInt(), 1);
            QCOMPARE(XlrdCell(s, 3, 2)["value"].toDouble(), 100.5 + 2);
            QCOMPARE(XlrdCell(s, 3, 3)["format"].toString(), QString("General"));
            QCOMPARE(XlrdCell(s, 3, 4)["format"].toString(), QString("0.00"));
            QCOMPARE(XlrdCell(s, 3, 0)["font"].toString(), gridFont);
            QCOMPARE(XlrdCell(s, 3, 0)["size"].toDouble(), 10.0);
        }
        // the table block: every edge of every cell from A3 to the last column
        // and row, empty cells included; nothing below or to the right
        for (int r = 2; r < lastRow; ++r)
            for (int c = 0; c < titleColumns; ++c)
                QVERIFY2(XlrdCell(s, r, c)["borders"].toArray() == (QJsonArray{1, 1, 1, 1}),
                         qPrintable(QStringLiteral("%1").arg(xls::Range::Cell(r, c).ToText())));
        // The last bordered cell has the "0.00" format only when the table reaches column E, which
        // starts at five columns.
        QCOMPARE(XlrdCell(s, lastRow - 1, titleColumns - 1)["format"].toString(),
                 titleColumns >= 5 ? QString("0.00") : QString("General"));
        // Nothing below or right of the block: the cell is either absent or has no edges.
        const QJsonObject below = XlrdCell(s, lastRow, 0);
        QVERIFY(below.isEmpty() || below["borders"].toArray() == (QJsonArray{0, 0, 0, 0}));
        QVERIFY(XlrdCell(s, 2, titleColumns).isEmpty() ||
                XlrdCell(s, 2, titleColumns)["borders"].toArray() == (QJsonArray{0, 0, 0, 0}));
        if (footer) {
            // the footer row follows the records: "合计" and the count
            QCOMPARE(XlrdCell(s, 3 + records, 0)["value"].toString(), QString("合计"));
        }
        // filter() matches by substring, so this counts the report file once among the r* files
        // and shows no second copy sits beside it.
        QCOMPARE(QDir(dir.path()).entryList({"r*"}, QDir::Files).filter(QFileInfo(path).fileName()).size(), 1);
    }

    // Outside 5 … the column limit there is no title range: the plain grid
    // workbook stays and the error is shown; no completion message.
    void outsideTheTitleSpan_data() {
        QTest::addColumn<ReportCaller>("caller");
        QTest::addColumn<int>("columns");
        // One short of the five columns a title needs.
        QTest::newRow("4 columns") << ReportCaller::rqtj << 4;
        // Each of these rows is one column past its caller's limit.
        QTest::newRow("35 columns, limit 34") << ReportCaller::wydk << 35;
        QTest::newRow("40 columns, limit 39") << ReportCaller::sfcx << 40;
        QTest::newRow("44 columns, limit 43") << ReportCaller::sffx << 44;
    }
    void outsideTheTitleSpan() {
        QFETCH(ReportCaller, caller);
        QFETCH(int, columns);
        GridFixture f;
        FillSample(f, columns, 3);
        const QString path = dir.filePath(QStringLiteral("out%1.xls").arg(columns));
        xls::ExportGrid(*f.grid, path);
        const QByteArray plain = FileBytes(path);
        QStatusBar bar;
        // Guarded returns false when the call fails, here because no title range exists for this
        // column count.
        QVERIFY(!ui::Guarded(nullptr, [&] { FormatExcelReport(*f.grid, path, "标题", "1", &bar, caller); }));
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        QVERIFY2(boxes[0].text.contains(QString::number(columns)), qPrintable(boxes[0].text));
        // Byte for byte the plain workbook written before.
        QCOMPARE(FileBytes(path), plain);
        QVERIFY(bar.findChildren<QProgressBar*>().isEmpty());
        // Only the one out<n> file exists, so nothing extra was left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("out%1*").arg(columns)}, QDir::Files).size(), 1);
    }

    // The fee records grid in the bank-card layout keeps four columns.
    void bankCardLayout() {
        GridFixture f;
        QList<QVariantList> rows;
        for (int r = 0; r < 2; ++r) {
            QVariantList row;
            // The first 14 fields hold "v<row>-<col>" texts and the rest hold c * 1.5, so each
            // value shows the field it came from.
            for (int c = 0; c < 36; ++c) row << (c < 14 ? QVariant(QStringLiteral("v%1-%2").arg(r).arg(c)) : QVariant(c * 1.5));
            rows << row;
        }
        QStringList text;
        for (int c = 1; c <= 14; ++c) text << QStringLiteral("c%1").arg(c);
        f.Fill(FeeRecordCaptions(), rows, text);
        f.ds->SetFieldVisible("c36", false);
        f.grid->Refresh();
        const QString path =
            ExportAndFinish(f, "bank.xls", "澜岳学院2013级学生银行卡信息表", "", ReportCaller::sfcx, true);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        const QJsonObject s = XlrdSheet(path);
        QCOMPARE(s["merges"].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 4}}));
        QStringList captions;
        for (int c = 0; c < 4; ++c) captions << XlrdCell(s, 2, c)["value"].toString();
        // Display order follows field indices 6, 7, 12 and 13 from FeeRecordCaptions.
        QCOMPARE(captions, (QStringList{"银行卡号", "身份证号", "班级名称", "姓名"}));
        QCOMPARE(XlrdCell(s, 3, 0)["value"].toString(), QString("v0-6"));
        // The second record's 姓名, field index 13, lands in column D.
        QCOMPARE(XlrdCell(s, 4, 3)["value"].toString(), QString("v1-13"));
        QVERIFY(XlrdCell(s, 3, 4)["value"].toString().isEmpty());
        const double widths[] = {17, 17, 22, 12};
        for (int c = 0; c < 4; ++c) {
            const double w = s["cols"].toObject()[QString::number(c)].toDouble();
            // Each width must lie in [expected, expected + 1).
            QVERIFY2(w >= widths[c] && w < widths[c] + 1, qPrintable(QString::number(w)));
        }
        // the number block "E3:D5" is D3:E5; the borders stop at D
        QCOMPARE(XlrdCell(s, 4, 3)["format"].toString(), QString("0.00"));
        QCOMPARE(XlrdCell(s, 4, 4)["format"].toString(), QString("0.00"));
        QCOMPARE(XlrdCell(s, 4, 3)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
        QCOMPARE(XlrdCell(s, 4, 4)["borders"].toArray(), (QJsonArray{0, 0, 0, 0}));

        // no other window gets the layout
        const QString other = ExportAndFinish(f, "bank2.xls", "t", "", ReportCaller::rqtj, true);
        QCOMPARE(XlrdSheet(other)["merges"].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 36}}));
    }

    // LibreOffice reads the finished report's texts and numbers.
    void finishedReportAsLibreOfficeReadsIt() {
        GridFixture f;
        f.Fill({"姓名", "身份证号", "班级", "学费", "住宿费"},
               {{"张三", "110101199001011234", "会计1301", 4500.5, 1200},
                {"李四", "11010119900101123X", "会计1301", 0.1, 0}},
               {"c1", "c2", "c3"});
        // The footer counts under c2 and sums c4 and c5.
        f.grid->ShowTotals("c2", {"c4", "c5"});
        const QString path = ExportAndFinish(f, "lo.xls", "澜岳学院现金收费明细表", "1", ReportCaller::xjsf);
        QTemporaryDir out;
        Soffice({path}, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", out.path());
        const QList<QStringList> rows = ReadCsv(out.filePath("lo.csv"));
        // Title, blank row, captions, two records and the footer.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0][0], QString("澜岳学院现金收费明细表"));
        QCOMPARE(rows[1].join(""), QString());
        QCOMPARE(rows[2], (QStringList{"姓名", "身份证号", "班级", "学费", "住宿费"}));
        // "0.00" from column E on
        QCOMPARE(rows[3], (QStringList{"张三", "110101199001011234", "会计1301", "4500.5", "1200.00"}));
        QCOMPARE(rows[4], (QStringList{"李四", "11010119900101123X", "会计1301", "0.1", "0.00"}));
        // 4500.5 + 0.1 shows as 4500.6 in column D; E keeps "0.00", giving 1200.00.
        QCOMPARE(rows[5], (QStringList{"合计", "2", "", "4500.6", "1200.00"}));
    }

    // The finished workbook replaces the file in one step, also in a folder
    // whose name holds a "."; when it cannot be written the plain workbook
    // stays, the error says why and no completion message follows.
    void finishedFileReplacesThePlainOne() {
        GridFixture f;
        FillSample(f, 6, 2);
        QVERIFY(QDir(dir.path()).mkpath("reports.old"));
        const QString path = ExportAndFinish(f, "reports.old/fee.xls", "标题", "", ReportCaller::rqtj);
        QCOMPARE(testsupport::MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        // QDir::Hidden is included so no hidden leftover escapes the check.
        QCOMPARE(QDir(dir.filePath("reports.old")).entryList(QDir::Files | QDir::Hidden), QStringList{"fee.xls"});
        QVERIFY(!QFile::exists(dir.filePath("reportstemp.xls")));
        QCOMPARE(XlrdCell(XlrdSheet(path), 0, 0)["value"].toString(), QString("标题"));

        // files may not grow beyond 1000 bytes: the finished workbook cannot
        // be written
        const QByteArray before = FileBytes(path);
        QStatusBar bar;
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the test process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 1000;
        // Only the soft limit drops, to 1000 bytes; `old` is kept so it can be restored.
        setrlimit(RLIMIT_FSIZE, &small);
        const bool done =
            ui::Guarded(nullptr, [&] { FormatExcelReport(*f.grid, path, "新标题", "", &bar, ReportCaller::rqtj); });
        // Restored before any QVERIFY, because a failing QVERIFY returns from the function and
        // would leave later tests under the 1000-byte limit.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!done);
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("错误信息"));
        // The error names the file it could not write.
        QVERIFY2(boxes[0].text.contains("fee.xls"), qPrintable(boxes[0].text));
        // The failed finishing left the earlier finished workbook as it was.
        QCOMPARE(FileBytes(path), before);
        QCOMPARE(QDir(dir.filePath("reports.old")).entryList(QDir::Files | QDir::Hidden), QStringList{"fee.xls"});
        QVERIFY(bar.findChildren<QProgressBar*>().isEmpty());
    }
};

VELDOR_TEST_MAIN(ReportTest)
#include "report_test.moc"
