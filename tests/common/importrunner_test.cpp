// The import runner: a file read and checked before anything is written,
// named steps in one transaction, the rows left out listed after the one
// message, on each back end.
#include <QLabel>

#include "common/ImportRows.h"
#include "common/ImportRunner.h"
#include "platform/db/DbError.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// A window with a display of its own that notes every text it paints.
struct Importer {
    StrictQueues strict;
    TestDb t;
    ui::Window window;
    QLabel* label = new QLabel(&window);
    ui::ProgressBar* bar = new ui::ProgressBar(&window);
    QStringList painted;
    bool open = false;

    common::ImportDisplay Display() {
        return {.open = [this] { open = true; },
                .close = [this] { open = false; },
                .label = [this] { return label; },
                .bar = [this] { return bar; },
                .paint = [this] {
                    if (painted.isEmpty() || painted.last() != label->text()) painted << label->text();
                }};
    }
};

// Rows of a file: an ID number and a name, made classes here.
common::FileRows File() {
    common::FileRows rows;
    rows.Add({"110101199001010011", "计算机系"}, 2);
    rows.Add({"110101199001010022", "外语系"}, 3);
    rows.Add({"", "无号"}, 4);
    rows.Add({"11010119900101003", "短号"}, 5);
    rows.Add({"110101199001010000", "数值"}, 6,
             common::LostDigits(QStringLiteral("身份证号"), QStringLiteral("110101199001010000"), true));
    rows.Add({"110101199001010011", "计算机系"}, 7);  // alike: once
    return rows;
}

const QStringList kLeftOut = {"第4行：没有身份证号", "第5行：身份证号应是15位或18位",
                              "第6行：身份证号是数值格式，末几位已丢失，请将该列设为文本后重新导入"};

std::vector<common::ImportStep> Steps(db::Connection& c, const common::ScreenedRows& rows, bool failAtTheEnd) {
    return {{.text = QStringLiteral("开始导入数据到原始表。"),
             .count = int(rows.taken.size()),
             .tickText = QStringLiteral("导入第%1条记录"),
             .run =
                 [&c, &rows](const std::function<void()>& tick) {
                     for (const QStringList& r : rows.taken) {
                         c.Exec("INSERT INTO class (classno, classname) VALUES (?, ?)", {r[0], r[1]});
                         tick();
                     }
                 }},
            {.text = QStringLiteral("正在更新信息..."), .run = [&c, failAtTheEnd](const std::function<void()>&) {
                 if (failAtTheEnd) c.Exec("UPDATE no_such_table SET x = 1");
             }}};
}

}  // namespace

class ImportRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // The second step fails after the first has written its rows: nothing
    // stays, one message says so and lists the rows left out.
    void aFileThatFailsHalfWay() {
        Importer w;
        common::ImportRunner run(w.window, w.Display());
        common::ScreenedRows rows;
        QVERIFY(run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] { rows = common::ScreenById(File(), 0); }));
        QVERIFY(!w.window.isEnabled());
        QCOMPARE(int(rows.taken.size()), 2);
        for (const common::LeftOutRow& r : rows.leftOut) run.List(r.Line());
        QCOMPARE(run.Listed(), kLeftOut);
        Reply();
        QVERIFY(!run.Write(Steps(w.t.conn(), rows, true)));
        QCOMPARE(w.t.Count("class"), 0);
        const QList<ui::RecordedMessage> boxes = Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption + "|" + boxes[0].text,
                 "错误信息|导入失败，没有导入任何数据。\n" + kLeftOut.join('\n'));
        QVERIFY2(!boxes[0].detail.isEmpty(), "the error itself under the details");
        QVERIFY(w.window.isEnabled());
        QVERIFY(!w.open);
        QVERIFY(!w.t.conn().InTransaction());
    }

    // The same file without the failure: the rows written, the closing
    // message followed by the rows left out; each step's text and its last
    // tick painted.
    void theClosingMessageListsTheRowsLeftOut() {
        Importer w;
        common::ImportRunner run(w.window, w.Display());
        common::ScreenedRows rows;
        QVERIFY(run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] { rows = common::ScreenById(File(), 0); }));
        for (const common::LeftOutRow& r : rows.leftOut) run.List(r.Line());
        QVERIFY(run.Write(Steps(w.t.conn(), rows, false)));
        QCOMPARE(w.t.Count("class"), 2);
        Reply();
        run.Close(QStringLiteral("导入成功。"));
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|导入成功。\n" + kLeftOut.join('\n')});
        QCOMPARE(w.painted.first(), QString("正在进行导入准备,请稍候...."));
        QVERIFY(w.painted.contains("导入第1条记录"));
        QVERIFY(w.painted.contains("导入第2条记录"));
        QCOMPARE(w.painted.last(), QString("正在更新信息..."));
        QVERIFY(w.window.isEnabled());
        QVERIFY(!w.open);
    }

    // A file that cannot be read: its error, nothing else.
    void aFileThatCannotBeRead() {
        Importer w;
        common::ImportRunner run(w.window, w.Display());
        Reply();
        QVERIFY(!run.Read(QString(), [] { throw db::DbError(QStringLiteral("不能读取文件。")); }));
        QCOMPARE(MessageTexts(), QStringList{"不能读取文件。"});
        QVERIFY(w.window.isEnabled());
        QVERIFY(!w.open);
    }

    // Rows of one number: alike ones count once, differing ones are all
    // left out; numbers are stored trimmed and upper case; a number of the
    // wrong length or with a blank inside is left out.
    void repeatedNumbers_data() {
        QTest::addColumn<QList<QStringList>>("file");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("leftOut");
        const QString a = "11010119900101001X", b = "110101199001010022";
        QTest::newRow("alike") << QList<QStringList>{{a.toLower() + " ", "甲"}, {a, "甲"}} << QStringList{a + "|甲"}
                               << QStringList{};
        QTest::newRow("differ") << QList<QStringList>{{a, "甲"}, {b, "乙"}, {a, "丙"}, {a, "甲"}}
                                << QStringList{b + "|乙"}
                                << QStringList{"第1行：身份证号在文件中重复", "第3行：身份证号在文件中重复",
                                               "第4行：身份证号在文件中重复"};
        QTest::newRow("15 digits") << QList<QStringList>{{"110101900101123", "旧证"}}
                                   << QStringList{"110101900101123|旧证"} << QStringList{};
        // an ID number is never cut: one of the wrong length or with a blank
        // inside is left out, whatever its first 18 characters are
        const QString length = QStringLiteral("身份证号应是15位或18位");
        QTest::newRow("lengths 14 to 20")
            << QList<QStringList>{{b.left(14), "14"}, {b.left(15), "15"}, {b.left(16), "16"}, {b.left(17), "17"},
                                  {b, "18"},         {b + "1", "19"},    {b + "01", "20"}}
            << QStringList{b.left(15) + "|15", b + "|18"}
            << QStringList{"第1行：" + length, "第3行：" + length, "第4行：" + length, "第6行：" + length,
                           "第7行：" + length};
        QTest::newRow("a blank inside")
            << QList<QStringList>{{"110101 99001010022", "空格"}, {"110101199001010 22", "空格"},
                                  {"1101011990\u30000101002", "全角空格"}, {" " + b + "\t", "两端"}}
            << QStringList{b + "|两端"}
            << QStringList{"第1行：身份证号中间有空格", "第2行：身份证号中间有空格", "第3行：身份证号中间有空格"};
    }
    void repeatedNumbers() {
        QFETCH(QList<QStringList>, file);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, leftOut);
        common::FileRows rows;
        for (int i = 0; i < file.size(); ++i) rows.Add(file[i], i + 1);
        const common::ScreenedRows screened = common::ScreenById(rows, 0);
        QStringList t, l;
        for (const QStringList& r : screened.taken) t << r.join('|');
        for (const common::LeftOutRow& r : screened.leftOut) l << r.Line();
        QCOMPARE(t, taken);
        QCOMPARE(l, leftOut);
    }

    // A number cell keeps 15 significant digits: a longer ID or card number
    // has lost its last digits.
    void lostDigits() {
        const QString why = common::LostDigits("银行卡号", "6217001234567890000", true);
        QCOMPARE(why, QString("银行卡号是数值格式，末几位已丢失，请将该列设为文本后重新导入"));
        QVERIFY(common::LostDigits("银行卡号", "6217001234567890123", false).isEmpty());  // a text cell
        QVERIFY(common::LostDigits("身份证号", "110101900101123", true).isEmpty());       // 15 digits are kept
    }

    // One reader of an amount cell for every import: a number cell whose
    // number, as the sheet shows it (fifteen significant digits), is a whole
    // number of fen, whatever its size; a decimal text of at most two
    // decimals; an empty cell as none; anything else refused, naming the
    // column and the text.
    void cellAmounts() {
        const QList<std::pair<QVariant, QString>> cases = {
            {0.1 + 0.2, "0.30"},  // 0.30000000000000004, shown as 0.3
            {-(0.1 + 0.2), "-0.30"},
            {4500.0, "4500.00"},
            {-12.5, "-12.50"},
            {1.005, "refused"},
            {-1.005, "refused"},
            {12345.678, "refused"},
            {-12345.678, "refused"},
            {99999.999, "refused"},
            {1234567890.125, "refused"},
            {1e11 + 0.01, "100000000000.01"},
            {-(1e11 + 0.01), "-100000000000.01"},
            {999999999999.99, "999999999999.99"},  // the most an amount column holds
            {1e12 + 0.01, "refused"},              // more than that
            {1e16, "refused"},
            {QString(" 12.5 "), "12.50"},
            {QString("1,000"), "refused"},
            {QString("12.345"), "refused"},
            {QString(""), "none"},
            {QString("9999999999999.99"), "refused"}};
        xls::Workbook book;
        xls::Sheet& sheet = book.AddSheet("Sheet1");
        sheet.SetText(0, 0, "金额");
        sheet.SetText(0, 1, "序号");  // no row is blank
        for (int i = 0; i < cases.size(); ++i) {
            const QVariant& cell = cases[i].first;
            sheet.SetText(i + 1, 1, QString::number(i));
            if (cell.typeId() == QMetaType::Double)
                sheet.SetNumber(i + 1, 0, cell.toDouble());
            else if (!cell.toString().isEmpty())
                sheet.SetText(i + 1, 0, cell.toString());
        }
        const xls::Table table = xls::ReadTable(sheet);
        for (int i = 0; i < cases.size(); ++i) {
            QString refusal;
            const std::optional<db::Money> m = common::CellAmount(table, i, 0, "金额", refusal);
            const QString got = m ? m->ToFixed() : refusal.isEmpty() ? "none" : "refused";
            QVERIFY2(got == cases[i].second, qPrintable(QString("%1: %2").arg(cases[i].first.toString(), got)));
            if (!refusal.isEmpty()) QVERIFY2(refusal.startsWith("金额“"), qPrintable(refusal));
        }
        QString refusal;
        common::CellAmount(table, 6, 0, "金额", refusal);
        QCOMPARE(refusal, QString("金额“12345.678”不是正确的金额（数字，最多两位小数）"));
        common::CellAmount(table, 16, 0, "金额", refusal);
        QCOMPARE(refusal, QString("金额“1,000”不是正确的金额（数字，最多两位小数）"));
        // an amount, only too large for any amount column: a number cell or a text
        for (const int row : {13, 14, 19}) {
            common::CellAmount(table, row, 0, "金额", refusal);
            QVERIFY2(refusal.endsWith("”超出范围，不能超过999999999999.99"), qPrintable(refusal));
        }
        QCOMPARE(refusal, QString("金额“9999999999999.99”超出范围，不能超过999999999999.99"));
    }
};

VELDOR_TEST_MAIN(ImportRunnerTest)
#include "importrunner_test.moc"
