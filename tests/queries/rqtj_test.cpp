// The period fee summary: the thirty rows of a period from every channel,
// the periods of two sessions, the export and the printed table.
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "QueryFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "queries/Rqtj.h"
#include "queries/RqtjSummary.h"
#include "schema/SummaryTemplate.h"
#include "support/WholeDays.h"

using namespace testsupport;

namespace {

// One period's money: a batch deduction of tuition (1000) and a single
// transfer for accommodation (550); a student's cash voucher (tuition 500,
// military training 300) and one of the level 其它 (left out); an other
// payer's posted line (50); a bank refund of textbooks (20), a cash refund of
// another item (30) and a bank refund of another item (no row). Each channel
// also has a row outside the period.
void Seed(Program& p) {
    p.Exec("insert into ktuition (schoolyear, paydate, idnum, stuname, mode, tuition) values "
           "('2013', '2013-09-02', 'A1', '甲', '批量', 1000), ('2013', '2013-10-01', 'A1', '甲', '批量', 999)");
    p.Exec("insert into kaccommodation (schoolyear, paydate, idnum, stuname, mode, accommodation) values "
           "('2013', '2013-09-30', 'A2', '乙', '单笔', 550), ('2013', '2013-08-31', 'A2', '乙', '单笔', 9)");
    p.Exec("insert into receipt (educationname, schoolyear, idnum, stuname, duedate, tuition, Mitraining, sums) "
           "values ('大学专科', '2013', 'A1', '甲', '2013-09-01', 500, 300, 800), "
           "('其它', '2013', 'A3', '丙', '2013-09-05', 77, 0, 77), "
           "('大学专科', '2013', 'A1', '甲', '2013-08-31', 8, 0, 8)");
    p.Exec("insert into qtreceipt (schoolyear, duedate, name, moneys) values ('2013', '2013-09-06', '丁', 50), "
           "('2013', '2013-10-06', '丁', 5)");
    p.Exec("insert into re_receipts (snum, srows, redate, reMode, Proname, refund1) values "
           "('2013000001', 1, '2013-09-07', '银行', '教材费', 20), ('2013000002', 1, '2013-09-08', '现金', '代办费', 30), "
           "('2013000003', 1, '2013-09-09', '银行', '代办费', 40), ('2013000004', 1, '2013-10-09', '现金', '学费', 6)");
}

// Rows as "number|name|collected|refunded|net".
QStringList Shown() {
    QStringList rows = GridRows(rqtj->DBGridEh1);
    rows.removeFirst();
    return rows;
}

void RunFor(const QDate& from, const QDate& to) {
    rqtj->DateTimePicker1->setDate(from);
    rqtj->DateTimePicker2->setDate(to);
    Click(rqtj, "ToolButton1");
}

// The expected rows: number -> collected, refunded (net their difference).
QStringList Expected(const QMap<QString, QPair<int, int>>& amounts) {
    QStringList rows;
    for (const schema::SummaryRowName& row : schema::SummaryRowNames()) {
        const auto [in, out] = amounts.value(QString::fromLatin1(row.number));
        rows << QStringLiteral("%1|%2|%3|%4|%5").arg(row.number, QString::fromUtf8(row.name)).arg(in).arg(out).arg(in - out);
    }
    return rows;
}

QString PdfText(const QString& path, int* pages) {
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    text.waitForFinished();
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished();
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) *pages = line.mid(6).trimmed().toInt();
    return QString::fromUtf8(text.readAllStandardOutput());
}

const QDate kFrom(2013, 9, 1), kTo(2013, 9, 30);

}  // namespace

class RqtjTest : public QObject {
    Q_OBJECT
private slots:
    // Every channel of the period in its rows; the names fit one printed line.
    void thirtyRows() {
        Program p;
        Seed(p);
        QCOMPARE(p.Scalar("select count(*) from nnissin"), QString("30"));
        for (const schema::SummaryRowName& row : schema::SummaryRowNames())
            QVERIFY(QString::fromUtf8(row.name).size() <= 10);
        rqtj->show();
        QCOMPARE(rqtj->size(), QSize(608, 531));
        QCOMPARE(rqtj->DateTimePicker1->date(), QDate::currentDate());
        RunFor(kFrom, kTo);
        QVERIFY(Boxes().isEmpty());
        QCOMPARE(GridRows(rqtj->DBGridEh1).first(), QString("序号|项目名称|收费汇总|日常退费汇总|收费净额"));
        QCOMPARE(rqtj->DBGridEh1->ColumnWidth(0), 40);
        QCOMPARE(Shown(), Expected({{"01", {2400, 50}}, {"02", {1550, 20}}, {"03", {1000, 0}}, {"04", {1000, 0}},
                                    {"09", {550, 0}},   {"11", {550, 0}},  {"15", {1000, 0}}, {"16", {550, 0}},
                                    {"17", {0, 20}},    {"20", {850, 30}}, {"21", {500, 0}},  {"24", {350, 30}},
                                    {"25", {300, 0}},   {"26", {1500, 0}}, {"27", {550, 0}},  {"28", {0, 20}},
                                    {"29", {350, 30}},  {"30", {300, 0}}}));
        if (const QString shots = qEnvironmentVariable("VELDOR_SHOTS"); !shots.isEmpty())
            rqtj->grab().save(shots + "/rqtj_" + BackendName() + ".png");
        QCOMPARE(Trqtj::SummaryStartDate, QString("2013-09-01"));
        QCOMPARE(Trqtj::SummaryEndDate, QString("2013-09-30"));
        // a start after the end sums nothing
        RunFor(kTo, kFrom);
        QCOMPARE(Shown(), Expected({}));
        rqtj->close();
        rqtj->show();
        QVERIFY(!rqtj->ADOQuery1->Active());
        rqtj->close();
    }

    // Amounts stay exact to the fen.
    void exactAmounts() {
        Program p;
        p.Exec("insert into ktuition (schoolyear, paydate, idnum, stuname, mode, tuition) values "
               "('2013', '2013-09-02', 'A1', '甲', '批量', 1234567.89), ('2013', '2013-09-03', 'A2', '乙', '批量', 0.1), "
               "('2013', '2013-09-03', 'A3', '丙', '批量', 0.2)");
        rqtj->show();
        RunFor(kFrom, kTo);
        QCOMPARE(Shown()[3], QString("04|批量代扣学费|1234568.19|0|1234568.19"));
        rqtj->close();
    }

    // Every channel takes the whole first and last day of the period, a
    // row at any time of them, none of the days around them: each row
    // inside brings 1, each outside 100.
    void wholeDays() {
        Program p;
        const WholeDays moments = MomentsAround(kFrom, kTo);
        for (const QDateTime& at : moments.inside + moments.outside) {
            const int amount = moments.inside.contains(at) ? 1 : 100;
            p.Exec("insert into ktuition (schoolyear, paydate, idnum, stuname, mode, tuition) "
                   "values ('2013', ?, 'A1', '甲', '批量', ?)",
                   {at, amount});
            p.Exec("insert into kaccommodation (schoolyear, paydate, idnum, stuname, mode, accommodation) "
                   "values ('2013', ?, 'A2', '乙', '单笔', ?)",
                   {at, amount});
            p.Exec("insert into receipt (educationname, schoolyear, idnum, stuname, duedate, tuition, sums) "
                   "values ('大学专科', '2013', 'A1', '甲', ?, ?, ?)",
                   {at, amount, amount});
            p.Exec("insert into qtreceipt (schoolyear, duedate, name, moneys) values ('2013', ?, '丁', ?)",
                   {at, amount});
            p.Exec("insert into re_receipts (snum, srows, redate, reMode, Proname, refund1) "
                   "values ('2013000001', ?, ?, '银行', '教材费', ?), ('2013000002', ?, ?, '现金', '代办费', ?)",
                   {p.t.Count("re_receipts") + 1, at, amount, p.t.Count("re_receipts") + 2, at, amount});
        }
        auto sums = [&](const QDate& from, const QDate& to) {
            const PeriodSums s = PeriodSums::Read(p.t.conn(), from, to);
            return QStringList{s.batch[0].ToGeneral(),    s.single[1].ToGeneral(),     s.cash[0].ToGeneral(),
                               s.otherCash.ToGeneral(), s.bankRefund[2].ToGeneral(), s.otherCashRefund.ToGeneral()};
        };
        QCOMPARE(sums(kFrom, kTo), QStringList(6, "6"));
        QCOMPARE(sums(kTo, kTo), QStringList(6, "3"));
    }

    // Two sessions running at once over different periods keep their own rows.
    void twoSessionsAtOnce() {
        Program p;
        Seed(p);
        db::Connection other;
        other.Open(p.t.settings());
        db::Connection& mine = p.t.conn();
        db::Transaction first(&mine, db::Writes::ScratchOnly);
        RunFeeSummary(mine, kFrom, kTo);
        {
            db::Transaction second(&other, db::Writes::ScratchOnly);
            RunFeeSummary(other, QDate(2013, 10, 1), QDate(2013, 10, 31));
            second.Commit();
        }
        first.Commit();
        QCOMPARE(mine.ScalarMoney("select ssection from nissin where tpnum = '01'"), db::Money::FromFen(240000));
        QCOMPARE(other.ScalarMoney("select ssection from nissin where tpnum = '01'"), db::Money::FromFen(100400));
        QCOMPARE(other.ScalarMoney("select puremoney from nissin where tpnum = '01'"), db::Money::FromFen(99800));
        other.Close();
    }

    // A template without one of its rows: the run says so, changes nothing
    // and leaves the window usable.
    void aTemplateRowMissing() {
        Program p;
        Seed(p);
        rqtj->show();
        RunFor(kFrom, kTo);
        p.Exec("delete from nnissin where tpnum = '17'");
        Reply();
        RunFor(QDate(2013, 10, 1), QDate(2013, 10, 31));
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains("汇总表模板 nnissin 缺少第17行。"), qPrintable(boxes.first()));
        QVERIFY(rqtj->isEnabled());
        QCOMPARE(Trqtj::SummaryStartDate, QString("2013-09-01"));
        QCOMPARE(Shown().first(), QString("01|全部收费合计|2400|50|2350"));
        rqtj->close();
    }

    // The export and the print carry the period of the last run, also after
    // the pickers changed; the printed table is one A4 page, amounts with two
    // decimals and 0 as an empty cell.
    void exportAndPrint() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        rqtj->show();
        Reply();
        Click(rqtj, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        RunFor(kFrom, kTo);
        rqtj->DateTimePicker1->setDate(QDate(2014, 1, 1));
        const QString title = QStringLiteral("澜岳学院2013-09-01至2013-09-30收费情况汇总表");

        QueuePath(dir.filePath("summary.xls"));
        Reply();
        Click(rqtj, "ToolButton4");
        QCOMPARE(MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        QCOMPARE(Trqtj::SummaryTitle, title);
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("summary.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        QCOMPARE(sheet.Text(0, 0), title);
        QCOMPARE((QStringList{sheet.Text(2, 0), sheet.Text(2, 1), sheet.Text(2, 2), sheet.Text(2, 3), sheet.Text(2, 4)}),
                 (QStringList{"序号", "项目名称", "收费汇总", "日常退费汇总", "收费净额"}));
        QCOMPARE(sheet.Text(3, 0), QString("01"));
        QCOMPARE(sheet.Number(4, 2), 1550.0);
        QCOMPARE(sheet.Text(32, 1), QString("军训费合计"));

        const QString pdf = dir.filePath("summary.pdf");
        report::PrintIntoFile(pdf);
        Click(rqtj, "ToolButton2");
        report::PrintIntoFile(QString());
        int pages = 0;
        if (const QString shots = qEnvironmentVariable("VELDOR_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, shots + "/summary_" + BackendName() + ".pdf");
        const QString text = PdfText(pdf, &pages);
        QCOMPARE(pages, 1);
        QVERIFY2(text.contains(title), qPrintable(text));
        const QStringList lines = text.split('\n');
        auto line = [&](const QString& start) {
            for (const QString& l : lines)
                if (l.simplified().startsWith(start)) return l.simplified();
            return QString();
        };
        QVERIFY2(line("序号").contains("本期收费 本期日常退费 本期收费净额"), qPrintable(text));
        QCOMPARE(line("02 "), QString("02 银行代扣合计 1550.00 20.00 1530.00"));
        QCOMPARE(line("04 "), QString("04 批量代扣学费 1000.00 1000.00"));  // no refund: an empty cell
        QCOMPARE(line("05 "), QString("05 批量代扣住宿费"));
        QCOMPARE(line("17 "), QString("17 银行收教材费 20.00 -20.00"));
        QCOMPARE(line("30 "), QString("30 军训费合计 300.00 300.00"));
        rqtj->close();
    }
};

VELDOR_TEST_MAIN(RqtjTest)
#include "rqtj_test.moc"
