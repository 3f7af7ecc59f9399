// The student-loan window: the transfer-list import (arrears, refunds and
// loans per transfer, strict reading, one transaction, one import per year
// even from two workstations), the posting, the restore, the lists, the
// output and the loan-applicant flags.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QCheckBox>
#include <QEvent>
#include <atomic>
#include <thread>

#include "LoanFixture.h"
#include "aid/Loans.h"
#include "aid/Zxdk.h"
#include "common/Jd.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Grid.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "schema/Schema.h"
#include "support/Python.h"

using namespace testsupport;
using namespace loantest;

namespace {

const QString kAsk = QStringLiteral("提示|question|确定要导入数据吗？");
const QString kChooseYear = QStringLiteral("错误信息|error|请选择贷款年份。");

QString Id(int n) { return QStringLiteral("1101011990010100%1").arg(n, 2, 10, QChar('0')); }

// Students of the worked cases, all of the loan year 2013:
//  11 arrears 4500 over 2012 and 2013 (2014 does not count), two register rows
//  12 arrears 8000;  13 in credit, −300;  14 no ledger row, a register row
//  15 and 16 arrears 4500, listed twice;  17 arrears 100, ID number ending in X
void Seed(Program& p) {
    AddLedger(p, Id(11), "2012", "1000", "0", {"tloan=200", "r_tuition=200"});
    AddLedger(p, Id(11), "2013", "3000", "0", {"accommodationstandard=500"});
    AddLedger(p, Id(11), "2014", "9999");
    AddLedger(p, Id(12), "2013", "8000");
    AddLedger(p, Id(13), "2013", "0", "300");
    AddLedger(p, Id(15), "2013", "4500");
    AddLedger(p, Id(16), "2013", "4500");
    AddLedger(p, "11010119900101001X", "2013", "100");
    p.Exec("INSERT INTO student (idnum, departno, professionno, classno) VALUES (?, '01', 'M1', 'C1'), "
           "(?, '09', 'M9', 'C9'), (?, '02', 'M2', 'C2')",
           {Id(11), Id(11), Id(14)});
}

QList<QVariantList> Transfers() {
    return {{"学生11", 6000.0, Id(11)},
            {"学生12", "6000", Id(12)},
            {"学生13", 6000.0, Id(13)},
            {"学生14", "5000.00", Id(14) + "学费贷款"},  // the memo's first 18 characters are the ID number
            {"学生15", 3000.0, Id(15)},
            {"学生15", 3000.0, Id(15)},
            {"没有金额", QVariant(), Id(12)},
            {"零", 0.0, Id(12)},
            {"零", "0", Id(12)},
            {"学生16", 6000.0, Id(16)},
            {"学生16", "3000", Id(16)},
            {" O'Brien ", " 1234.56 ", " 11010119900101001x "}};
}

// idnum, name, transfer, arrears, refund, loan, posted, ledger and register data
const QString kLoans = QStringLiteral(
    "SELECT idnum, stuname, studentloan, Arrears, refund, loan, rmark, type, stuno, bankno, departno, professionno "
    "FROM loan ORDER BY xid");
const QList<int> kLoanAmounts = {2, 3, 4, 5};

const QStringList kImported = {
    Id(11) + "|学生11|6000|4500|1500|4500|0|1|S11|622211|01|M1",
    Id(12) + "|学生12|6000|8000|-2000|6000|0|1|S12|622212|null|null",
    Id(13) + "|学生13|6000|-300|6300|-300|0|1|S13|622213|null|null",
    Id(14) + "|学生14|5000|null|null|null|0|1|null|null|02|M2",
    Id(15) + "|学生15|3000|4500|-1500|3000|0|1|S15|622215|null|null",
    Id(15) + "|学生15|3000|1500|1500|1500|0|1|S15|622215|null|null",
    Id(16) + "|学生16|6000|4500|1500|4500|0|1|S16|622216|null|null",
    Id(16) + "|学生16|3000|0|3000|0|0|1|S16|622216|null|null",
    "11010119900101001X|O'Brien|1234.56|100|1134.56|100|0|1|S1X|62221X|null|null"};

void Show(const QString& year = "2013") {
    zxdk->show();
    zxdk->ComboBox1->setEditText(year);
}

// The transfer import, confirmed, with the boxes it shows after the question.
void Import(const QString& path, int boxes = 1) {
    QueuePath(path);
    Reply(ui::Answer::Yes);
    Reply(ui::Answer::Ok, boxes);
    Click(zxdk, "ToolButton5");
}

void Post(int boxes = 1) {
    Reply(ui::Answer::Ok, boxes);
    Click(zxdk, "ToolButton6");
}

// The loan booked, the flag and the four parts of each ledger row, by ID and year.
QStringList Ledger(Program& p) {
    return Rows(p,
                "SELECT idnum, schoolyear, loan, loanbz, tloan, cloan FROM costdata ORDER BY idnum, schoolyear",
                {2, 4, 5});
}

// The values the progress window's bar showed, each time it was painted
// while this lives.
class PaintedProgress : public QObject {
public:
    PaintedProgress() { jd->ProgressBar1->installEventFilter(this); }
    ~PaintedProgress() override { jd->ProgressBar1->removeEventFilter(this); }
    QList<int> values;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && jd->isVisible()) values << jd->ProgressBar1->value();
        return false;
    }
};

}  // namespace

class LoanTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // each transfer against the student's arrears: the worked cases, a
    // student without ledger row, one listed twice, rows without amount
    // dropped; the list, its footer and the totals
    void importSetsEachTransferAgainstArrears() {
        Program p;
        Seed(p);
        AddLedger(p, Id(12), "２０１２", "500");  // full-width digits: not up to 2013, on any server
        QTemporaryDir dir;
        Show();
        QVERIFY(!zxdk->ToolButton6->isEnabled());
        Import(WriteTransfers(dir, Transfers()));
        QCOMPARE(Boxes(), (QStringList{kAsk, "提示信息|exclamation|共导入9行数据，导入成功。"}));
        QCOMPARE(Rows(p, kLoans, kLoanAmounts), kImported);
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan WHERE schoolyear = '2013'"), QString("9"));
        QCOMPARE(zxdk->PanelText(0), QStringLiteral("应导入助学贷款金额39234.56元。实际导入金额39234.56元"));
        QCOMPARE(zxdk->GroupBox1->title(), QStringLiteral("导入的贷款学生信息"));
        QVERIFY(zxdk->ToolButton6->isEnabled());
        const QStringList grid = GridRows(zxdk->DBGridEh1);
        QCOMPARE(grid.first(), QStringLiteral("身份证号|银行卡号|姓名|贷款金额|累计欠费|应返还贷款金额|应记账贷款金额"));
        QCOMPARE(grid.size(), 11);
        QCOMPARE(grid.last(), QStringLiteral("|合计|9|39234.56|22800||19300"));
        // the register's codes order the list, rows without them first
        QVERIFY(grid[8].startsWith(Id(11)) && grid[9].startsWith(Id(14)));
    }

    // A student whose ledger an older build wrote with a small "x" in his
    // ID number: once the database is upgraded, his transfer (its memo
    // typed either way) is set against his arrears and posted.
    void idNumberWithASmallXOfAnOlderBuild() {
        Program p;
        AddLedger(p, "11010119900101002x", "2013", "800");
        p.Exec("UPDATE schema_version SET version = 127");
        schema::Ensure(p.t.conn());
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, {{"学生2x", 1000.0, "11010119900101002x"}}));
        QCOMPARE(Boxes(), (QStringList{kAsk, "提示信息|exclamation|共导入1行数据，导入成功。"}));
        QCOMPARE(Rows(p, kLoans, kLoanAmounts),
                 QStringList{"11010119900101002X|学生2x|1000|800|200|800|0|1|S2x|62222x|null|null"});
        Post();
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|本次记账完成。"});
        QCOMPARE(Ledger(p), QStringList{"11010119900101002X|2013|800|1|0|0"});
    }

    // students listed several times, their lines interleaved: each line is
    // set against what his lines before it booked, also when a transfer is
    // negative or in fen; the rows of a student add up to his arrears
    void repeatedStudentsLineByLine() {
        Program p;
        AddLedger(p, Id(21), "2013", "800");
        AddLedger(p, Id(22), "2013", "0.3");
        AddLedger(p, Id(23), "2013", "0", "300");
        AddLedger(p, Id(24), "2012", "1000");
        AddLedger(p, Id(24), "2013", "200");
        QTemporaryDir dir;
        const QList<QVariantList> lines = {
            {"A", 1000.0, Id(21)}, {"B", "0.10", Id(22)}, {"A", -500.0, Id(21)}, {"C", 1000.0, Id(23)},
            {"B", "0.20", Id(22)}, {"D", 500.0, Id(24)},  {"A", 1000.0, Id(21)}, {"D", "-700", Id(24)},
            {"C", 1000.0, Id(23)}, {"B", "0.05", Id(22)}, {"D", 2000.0, Id(24)}, {"D", 100.0, Id(24)}};
        const aid::TransferList list = aid::ReadTransfers(WriteTransfers(dir, lines));
        db::Transaction tx(&p.t.conn());
        QCOMPARE(aid::ImportTransfers(p.t.conn(), "2013", list), 12);
        tx.Commit();
        // name, transfer, arrears, refund, loan
        QCOMPARE(Rows(p, "SELECT stuname, studentloan, Arrears, refund, loan FROM loan ORDER BY xid", {1, 2, 3, 4}),
                 (QStringList{"A|1000|800|200|800", "B|0.1|0.3|-0.2|0.1", "A|-500|0|-500|-500",
                              "C|1000|-300|1300|-300", "B|0.2|0.2|0|0.2", "D|500|1200|-700|500",
                              "A|1000|500|500|500", "D|-700|700|-1400|-700", "C|1000|0|1000|0",
                              "B|0.05|0|0.05|0", "D|2000|1400|600|1400", "D|100|0|100|0"}));
    }

    // a student whose ledger rows are all of other years has no arrears,
    // also on his second line, and no ledger numbers, only his register's
    // codes; a line with an empty or blank 转账备注 has none either, and an
    // empty ID number ('', not NULL)
    void noArrearsWithoutLedgerRowOfTheYear() {
        Program p;
        AddLedger(p, Id(31), "2012", "1000");
        AddLedger(p, Id(32), "2014", "1000");
        p.Exec("INSERT INTO student (idnum, departno, professionno, classno) VALUES (?, '03', 'M3', 'C3')", {Id(31)});
        QTemporaryDir dir;
        const aid::TransferList list = aid::ReadTransfers(WriteTransfers(
            dir, {{"E", 500.0, Id(31)}, {"F", 600.0, Id(32)}, {"E", 700.0, Id(31)}, {"G", 800.0}, {"H", 900.0, "  "}}));
        db::Transaction tx(&p.t.conn());
        QCOMPARE(aid::ImportTransfers(p.t.conn(), "2013", list), 5);
        tx.Commit();
        QCOMPARE(Rows(p, "SELECT stuname, studentloan, Arrears, refund, loan, stuno, bankno, departno FROM loan "
                         "ORDER BY xid", {1, 2, 3, 4}),
                 (QStringList{"E|500|null|null|null|null|null|03", "F|600|null|null|null|null|null|null",
                              "E|700|null|null|null|null|null|03", "G|800|null|null|null|null|null|null",
                              "H|900|null|null|null|null|null|null"}));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan WHERE idnum = ''"), QString("2"));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan WHERE idnum IS NULL"), QString("0"));
    }

    // the lender's workbook as xlwt writes it, "高校到账明细" its second
    // sheet: the first sheet is read; the file is never changed
    void firstSheetReadFileUnchanged() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        const QString path = dir.filePath("lender.xls");
        QProcess py;
        py.start(PythonWith({"xlwt"}), {LOAN_TEST_DIR "/make_loans_xlwt.py", path});
        QVERIFY(py.waitForFinished(60000) && py.exitCode() == 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QCOMPARE(xls::JetTableNames(xls::ReadWorkbook(path)), (QStringList{"到账$", "高校到账明细$"}));
        Show();
        Import(path);
        QCOMPARE(Boxes().last(), QStringLiteral("提示信息|exclamation|共导入2行数据，导入成功。"));
        QCOMPARE(Rows(p, "SELECT idnum, studentloan, loan FROM loan ORDER BY xid", {1, 2}),
                 (QStringList{Id(11) + "|6000|4500", Id(12) + "|2500.5|2500.5"}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // the sheet look-up over the provider's names
    void findLoanSheet() {
        const struct {
            QStringList sheets;
            QString found;
        } cases[] = {{{"Sheet1", "高校到账明细"}, "高校到账明细"},
                     {{"高校到账明细", "gxdzmx"}, "gxdzmx"},
                     {{"Sheet2", "Sheet1"}, "Sheet2$"},
                     {{"x y"}, "'x y$'"},
                     {{}, ""}};
        for (const auto& c : cases) {
            xls::Workbook book;
            for (const QString& s : c.sheets) book.AddSheet(s);
            QCOMPARE(aid::FindLoanSheet(book), c.found);
        }
    }

    // one clear message, nothing imported
    void badInputImportsNothing() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.xls");
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(QByteArray(3000, 'x'));
        d.close();
        xls::Workbook noHeading;
        noHeading.AddSheet("Sheet1").SetText(0, 0, "学生姓名");
        xls::SaveWorkbook(noHeading, dir.filePath("noheading.xls"));
        const struct {
            QString path, box;
        } cases[] = {
            {WriteTransfers(dir, {{"学生11", 6000.0, Id(11)}, {"学生12", "abc", Id(12)}}, "abc.xls"),
             "错误信息|error|第3行：高校转账金额“abc”不是正确的金额（数字，最多两位小数）。没有导入任何数据。"},
            {WriteTransfers(dir, {{"学生12", "1.005", Id(12)}}, "decimals.xls"),
             "错误信息|error|第2行：高校转账金额“1.005”不是正确的金额（数字，最多两位小数）。没有导入任何数据。"},
            {WriteTransfers(dir, {{"学生12", 1.005, Id(12)}}, "decimalnumber.xls"),
             "错误信息|error|第2行：高校转账金额“1.005”不是正确的金额（数字，最多两位小数）。没有导入任何数据。"},
            {WriteTransfers(dir, {{"学生12", 100.0, 110101199001010012.0}}, "idnumber.xls"),
             "错误信息|error|第2行：转账备注是数值格式，末几位已丢失，请将该列设为文本后重新导入。没有导入任何数据。"},
            {WriteTransfers(dir, {{QString(61, QChar(u'名')), 100.0, Id(12)}}, "longname.xls"),
             "错误信息|error|第2行：学生姓名太长，不能超过60个字。没有导入任何数据。"},
            {dir.filePath("noheading.xls"), "错误信息|error|工作表的第一行中没有列“序号”。"},
            {WriteTransfers(dir, {{"零", 0.0, Id(12)}, {"空", QVariant(), Id(11)}}, "none.xls"),
             "提示信息|exclamation|没有更新学生贷款信息，导入失败。"},
        };
        Show();
        for (const auto& c : cases) {
            Import(c.path);
            QCOMPARE(Boxes(), (QStringList{kAsk, c.box}));
            QVERIFY(zxdk->isEnabled());
        }
        Import(damaged);
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith("错误信息|error|"), qPrintable(boxes[1]));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("0"));
        Dialogs();
        // a year that is not four digits: before the dialog
        for (const QString& year : {QString("13"), QString("20a3"), QString(), QString("2013'")}) {
            zxdk->ComboBox1->setEditText(year);
            for (const char* button : {"ToolButton5", "ToolButton2", "ToolButton1"}) {
                Reply();
                Click(zxdk, button);
                QCOMPARE(Boxes(), QStringList{kChooseYear});
            }
        }
        QVERIFY(Dialogs().isEmpty());
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("0"));
    }

    // a year imported is refused before the question; on a second
    // workstation that tested it before the first committed, inside the
    // import's transaction; with a quote in the year nothing matches
    void yearImportedOnce() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        const QString path = WriteTransfers(dir, Transfers());
        Show();
        Import(path);
        Messages();
        QueuePath(path);
        Reply();
        Click(zxdk, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|指定年份的助学贷款已导入，不能重复。"});

        const aid::TransferList list = aid::ReadTransfers(path);
        QVERIFY_THROWS_EXCEPTION(db::DbError, aid::ImportTransfers(p.t.conn(), "2013", list));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("9"));
        QCOMPARE(aid::ImportTransfers(p.t.conn(), "2014", list), 9);
    }

    // two workstations import one year at the same moment: the second waits
    // for the first and is refused
    void twoWorkstationsImportOneYear() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        const aid::TransferList list = aid::ReadTransfers(WriteTransfers(dir, Transfers()));
        QString refused;
        WhileOthersTransactionIsOpen(
            p.t.settings(), [&](db::Connection& other) { aid::ImportTransfers(other, "2013", list); },
            [&] {
                try {
                    aid::ImportTransfers(p.t.conn(), "2013", list);
                } catch (const db::DbError& e) {
                    refused = e.message();
                }
            },
            p.t.conn());
        QCOMPARE(refused, QStringLiteral("指定年份的助学贷款已导入，不能重复。"));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("9"));
    }

    // the posting: the sum of a student's transfers booked once, a negative
    // loan as it is, transfers without ledger row listed and left, flags of
    // the year re-derived, other years untouched; a second posting changes
    // nothing
    void postingBooksEachLoanOnce() {
        Program p;
        Seed(p);
        AddLedger(p, Id(21), "2013", "0", "0", {"loanbz=1"});  // flagged by the applicant list, no transfer
        p.Exec("UPDATE costdata SET loan = 777, loanbz = 1 WHERE schoolyear = '2012'");
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, Transfers()));
        // the student without ledger row gets one after the import
        AddLedger(p, Id(14), "2013", "5000");
        Messages();
        const QStringList booked = {
            Id(11) + "|2012|777|1|200|0",          Id(11) + "|2013|4500|1|0|0", Id(11) + "|2014|0|0|0|0",
            Id(12) + "|2013|6000|1|0|0",           Id(13) + "|2013|-300|1|0|0", Id(14) + "|2013|0|0|0|0",
            Id(15) + "|2013|4500|1|0|0",           Id(16) + "|2013|4500|1|0|0", "11010119900101001X|2013|100|1|0|0",
            Id(21) + "|2013|0|0|0|0"};
        for (int posting = 0; posting < 2; ++posting) {
            Post(2);
            QCOMPARE(Boxes(),
                     (QStringList{"提示信息|exclamation|有未能记账的贷款信息，可能是本收费年度的收费表无未记账学生数据。",
                                  "提示信息|exclamation|本次记账完成。"}));
            QCOMPARE(Ledger(p), booked);
            QCOMPARE(zxdk->PanelText(0), QStringLiteral("应记账助学贷款金额19300元。实际记账金额19300元,差额0元"));
            QCOMPARE(GridRows(zxdk->DBGridEh1),
                     (QStringList{"身份证号|姓名|贷款数额|记账金额", Id(14) + "|学生14|5000|"}));
            QCOMPARE(zxdk->GroupBox1->title(), QStringLiteral("本次未记账的学生"));
            QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan WHERE rmark = 1"), QString("8"));
        }
    }

    // the progress window's bar is painted as the posting goes on, from the
    // first part to the full bar, never going back
    void postingPaintsItsProgress() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, Transfers()));
        Messages();
        PaintedProgress painted;
        Post(2);
        QCOMPARE(Boxes().last(), QStringLiteral("提示信息|exclamation|本次记账完成。"));
        QCOMPARE(jd->ProgressBar1->maximum(), aid::kLoanPostingTicks);
        const QList<int>& values = painted.values;
        QVERIFY2(values.size() >= 3 && values[0] == 0 && values.contains(1) && values.last() == aid::kLoanPostingTicks,
                 qPrintable(QString::number(values.size())));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
    }

    // a later posting of the year and the years posted before keep the flags
    // they have: an earlier year's, set or cleared, and the year's rows an
    // earlier posting flagged
    void postingKeepsEarlierFlags() {
        Program p;
        AddLedger(p, Id(11), "2012", "100", "0", {"loan=500", "loanbz=1"});
        AddLedger(p, Id(12), "2012", "100", "0", {"loan=500", "loanbz=0"});  // cleared since its posting
        AddLedger(p, Id(13), "2012", "100", "0", {"loanbz=1"});              // an applicant without a transfer
        p.Exec("INSERT INTO loan (type, schoolyear, idnum, stuname, studentloan, rmark, loan) VALUES "
               "('1', '2012', ?, '学生11', 500, 1, 500), ('1', '2012', ?, '学生12', 500, 1, 500)",
               {Id(11), Id(12)});
        for (const int n : {11, 12, 14}) AddLedger(p, Id(n), "2013", "4000");
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, {{"学生11", 1000.0, Id(11)}, {"学生12", 1000.0, Id(12)}, {"学生14", 1000.0, Id(14)}}));
        // his ledger row is gone as the year is first posted, back for the next posting
        p.Exec("DELETE FROM costdata WHERE idnum = ? AND schoolyear = '2013'", {Id(14)});
        Messages();
        Post(2);
        AddLedger(p, Id(14), "2013", "4000");
        const QString flags = "SELECT idnum, schoolyear, loan, loanbz FROM costdata ORDER BY idnum, schoolyear";
        QCOMPARE(Rows(p, flags, {2}), (QStringList{Id(11) + "|2012|500|1", Id(11) + "|2013|1000|1",
                                                   Id(12) + "|2012|500|0", Id(12) + "|2013|1000|1",
                                                   Id(13) + "|2012|0|1", Id(14) + "|2013|0|0"}));
        Messages();
        Post();
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|本次记账完成。"});
        QCOMPARE(Rows(p, flags, {2}), (QStringList{Id(11) + "|2012|500|1", Id(11) + "|2013|1000|1",
                                                   Id(12) + "|2012|500|0", Id(12) + "|2013|1000|1",
                                                   Id(13) + "|2012|0|1", Id(14) + "|2013|1000|1"}));
    }

    // a year whose every transfer has a ledger row: no list, no question;
    // the ledger's loan becomes the loan of the year, whatever it held
    void postingWithoutLeftovers() {
        Program p;
        AddLedger(p, Id(12), "2013", "8000", "0", {"loan=99"});
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, {{"学生12", "1234.56", Id(12)}}));
        Messages();
        Post();
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|本次记账完成。"});
        QCOMPARE(zxdk->PanelText(0), QStringLiteral("应记账助学贷款金额1234.56元。实际记账金额1234.56元,差额0元"));
        QCOMPARE(Ledger(p), QStringList{Id(12) + "|2013|1234.56|1|0|0"});
    }

    // a failure as the transfers are stored: one box that says nothing was
    // imported, nothing stored
    void failedImportSaysSo() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        const QStringList before = Ledger(p);
        RefuseWrites(p, "loan", "INSERT");
        Show();
        Import(WriteTransfers(dir, Transfers()));
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);  // the question, then the failure
        QVERIFY2(boxes[1].startsWith("错误信息|error|导入失败，本次没有导入任何贷款数据。"), qPrintable(boxes[1]));
        QCOMPARE(Ledger(p), before);
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("0"));
        QVERIFY(zxdk->isEnabled());
    }

    // a failure after the ledger is booked leaves everything as it was
    void failedPostingChangesNothing() {
        Program p;
        Seed(p);
        p.Exec("UPDATE costdata SET loanbz = 1 WHERE idnum = ?", {Id(12)});
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, Transfers()));
        Messages();
        const QStringList before = Ledger(p);
        RefuseLedgerUpdates(p, "NEW.loanbz = 1");
        Reply();
        Click(zxdk, "ToolButton6");
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Ledger(p), before);
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan WHERE rmark = 1"), QString("0"));
        QVERIFY(zxdk->isEnabled());
    }

    // the restore takes the year's loans and parts out of the ledger, keeps
    // loanbz and cloan, deletes the year's transfers; the year can be
    // imported again
    void restoreTakesTheYearOut() {
        Program p;
        Seed(p);
        AddLedger(p, Id(31), "2013", "100", "0", {"loan=50", "tloan=50"});  // no transfer: untouched
        QTemporaryDir dir;
        const QString path = WriteTransfers(dir, Transfers());
        Show();
        Reply();
        Click(zxdk, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有指定年份的贷款信息。"});
        Import(path);
        Post(2);
        p.Exec("UPDATE costdata SET tloan = 1, aloan = 2, bloan = 3, mloan = 4, cloan = 5 WHERE schoolyear = '2013'");
        Messages();
        Reply(ui::Answer::No);
        Click(zxdk, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"提示|question|确定要清除数据吗？"});
        QVERIFY(!zxdk->ToolButton6->isEnabled());
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("9"));
        Reply(ui::Answer::Yes);
        Reply();
        Click(zxdk, "ToolButton1");
        QCOMPARE(Boxes().last(), QStringLiteral("提示信息|exclamation|恢复为导入贷款数据前状态，可重新导入贷款数据。"));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM loan"), QString("0"));
        QCOMPARE(Rows(p,
                      "SELECT idnum, loan, tloan, aloan, bloan, mloan, cloan, loanbz FROM costdata "
                      "WHERE schoolyear = '2013' ORDER BY idnum",
                      {1, 2, 3, 4, 5, 6}),
                 (QStringList{Id(11) + "|0|0|0|0|0|5|1", Id(12) + "|0|0|0|0|0|5|1", Id(13) + "|0|0|0|0|0|5|1",
                              Id(15) + "|0|0|0|0|0|5|1", Id(16) + "|0|0|0|0|0|5|1",
                              "11010119900101001X|0|0|0|0|0|5|1", Id(31) + "|50|1|2|3|4|5|0"}));
        Import(path);
        QCOMPARE(Boxes().last(), QStringLiteral("提示信息|exclamation|共导入9行数据，导入成功。"));
    }

    // the query lists the loans or the refunds due with their footers; the
    // output writes what the grid shows with its footer row
    void queryAndOutput() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, Transfers()));
        Messages();
        zxdk->RadioButton2->click();
        QVERIFY(!zxdk->ToolButton6->isEnabled());
        Click(zxdk, "ToolButton2");
        QCOMPARE(zxdk->GroupBox1->title(), QStringLiteral("退费学生信息"));
        QCOMPARE(GridRows(zxdk->DBGridEh1),
                 (QStringList{"银行卡号|姓名|应返还贷款金额", "622213|学生13|6300", "622215|学生15|1500",
                              "622216|学生16|1500", "622216|学生16|3000", "62221X|O'Brien|1134.56",
                              "622211|学生11|1500", "合计|6|14934.56"}));
        const QString out = dir.filePath("refunds");
        QueuePath(out);
        Reply();
        Click(zxdk, "ToolButton7");
        QCOMPARE(Boxes(), QStringList{"信息|error|已生成EXCEL文档。"});
        const xls::Workbook book = xls::ReadWorkbook(out + ".xls");
        const xls::Table table = xls::ReadTable(book.sheet(0));
        QCOMPARE(table.RowCount(), 7);
        QCOMPARE(table.Text(6, 0), QStringLiteral("合计"));
        QCOMPARE(table.Text(6, 2), QStringLiteral("14934.56"));
        QueuePath(QString());
        Reply();
        Click(zxdk, "ToolButton7");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});

        zxdk->RadioButton1->click();
        Click(zxdk, "ToolButton2");
        QVERIFY(zxdk->ToolButton6->isEnabled());
        QCOMPARE(GridRows(zxdk->DBGridEh1).size(), 11);
        QVERIFY(Boxes().isEmpty());
    }

    // the list an import shows holds what the query reads back, cell for
    // cell and in its order: department codes that sort differently by
    // bytes, by letter case and by locale, none, an empty one, a student's
    // lines apart from each other, rows without ledger row or bank card
    void importedListIsTheQueriedOne() {
        Program p;
        Seed(p);
        AddLedger(p, Id(41), "2013", "700");
        p.Exec("UPDATE costdata SET bankno = NULL WHERE idnum = ?", {Id(41)});
        const QStringList departments = {"b", "B", "10", "9", "", "学院", "Z", "a"};
        for (int i = 0; i < departments.size(); ++i)
            p.Exec("INSERT INTO student (idnum, departno) VALUES (?, ?)", {Id(50 + i), departments[i]});
        p.Exec("INSERT INTO student (idnum, departno) VALUES (?, NULL)", {Id(41)});
        QList<QVariantList> transfers = Transfers();
        for (int i = 0; i < departments.size(); ++i) transfers.insert(2 * i, {"学生", 100.0 + i, Id(50 + i)});
        transfers << QVariantList{"学生41", 300.0, Id(41)} << QVariantList{"学生50", 5.0, Id(50)};
        QTemporaryDir dir;
        Show();
        Import(WriteTransfers(dir, transfers));
        QCOMPARE(Boxes().last(), QStringLiteral("提示信息|exclamation|共导入19行数据，导入成功。"));
        const auto cells = [] {
            QStringList all;
            const db::DataSet& shown = *zxdk->ADOQuery1;
            for (int r = 0; r < shown.RecordCount(); ++r)
                for (int c = 0; c < shown.FieldCount(); ++c) {
                    const QVariant v = shown.Value(r, c);
                    all << QStringLiteral("%1 %2 %3").arg(v.typeName()).arg(v.isNull()).arg(v.toString());
                }
            return all;
        };
        const QStringList imported = GridRows(zxdk->DBGridEh1), importedCells = cells();
        QCOMPARE(imported.size(), 21);
        Click(zxdk, "ToolButton2");
        QCOMPARE(GridRows(zxdk->DBGridEh1), imported);
        QCOMPARE(cells(), importedCells);
        QVERIFY(Boxes().isEmpty());
    }

    // the applicant list sets, or with "取消标志" clears, the flag of the
    // ledger rows of the year that match ID number and name; an ID number
    // is never cut
    void applicantFlags() {
        Program p;
        AddLedger(p, Id(11), "2013", "0");
        AddLedger(p, Id(12), "2013", "0");
        AddLedger(p, Id(12), "2012", "0");
        AddLedger(p, "11010119900101001X", "2013", "0");
        QTemporaryDir dir;
        xls::Workbook book;
        xls::Sheet& s = book.AddSheet("Sheet1");
        // a mistyped 19-character ID number is nobody's, though its first 18
        // characters and the name are those of a ledger row
        const QStringList cells = {"sfzh", "xm", " " + Id(11) + " ", "学生11", Id(12), "别人", "", "学生12",
                                   "11010119900101001x", "学生1X", Id(12) + "9", "学生12"};
        for (int i = 0; i < cells.size(); ++i)
            if (!cells[i].isEmpty()) s.SetText(i / 2, i % 2, cells[i]);
        const QString path = dir.filePath("flags.xls");
        xls::SaveWorkbook(book, path);
        Show();
        zxdk->RadioButton3->click();
        QVERIFY(zxdk->CheckBox1->isVisible());
        const QString flags = "SELECT idnum, schoolyear, loanbz FROM costdata ORDER BY idnum, schoolyear";
        for (bool clear : {false, true}) {
            zxdk->CheckBox1->setChecked(clear);
            QueuePath(path);
            Reply(ui::Answer::Yes);
            Reply();
            Click(zxdk, "ToolButton5");
            QCOMPARE(Boxes().last(), clear ? QStringLiteral("提示信息|exclamation|取消贷款标志完成。")
                                           : QStringLiteral("提示信息|exclamation|导入贷款标志完成。"));
            const QString on = clear ? "0" : "1";
            QCOMPARE(Rows(p, flags, {}), (QStringList{Id(11) + "|2013|" + on, Id(12) + "|2012|0", Id(12) + "|2013|0",
                                                       "11010119900101001X|2013|" + on}));
        }
    }
};

VELDOR_TEST_MAIN(LoanTest)
#include "loan_test.moc"
