// The card list imports of the bank card window (the finance office's
// collective list, the bank's card return list) and the bank file window:
// workbooks written by the tests, imported as an operator does it, on each
// back end.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "CardFixture.h"
#include "bank/CardLists.h"
#include "bank/Yhkbd1.h"
#include "bank/Yhscwj.h"
#include "common/Jd.h"
#include "platform/ui/Grid.h"
#include "platform/xls/XlsWriter.h"
#include "support/Python.h"

using namespace testsupport;
using namespace cardfixture;

namespace {

const QString kConfirm = QStringLiteral("提示|question|确定要导入数据吗？");
QString Result(const QString& text) { return QStringLiteral("提示信息|exclamation|") + text; }
const QString kNothing = QStringLiteral("提示信息|exclamation|没有更新学生的银行卡信息，导入失败。");

// A collective list written by xlwt: two title rows, the heading row, then
// the rows (name, ID number, card number).
QString CollectiveByXlwt(const QTemporaryDir& dir, const QList<QStringList>& rows) {
    QJsonArray list;
    for (const QStringList& r : rows) list.append(QJsonArray::fromStringList(r));
    const QString file = dir.filePath("统一办卡.xls");
    QProcess py;
    py.start(PythonWith({"xlwt"}), {BANK_TEST_DIR "/card_collective_xlwt.py", file,
                                    QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) qWarning() << py.readAllStandardError();
    return file;
}

// A workbook of our own writer: one sheet of text rows.
QString Book(const QTemporaryDir& dir, const QString& name, const QList<QStringList>& rows,
             const QString& sheetName = QStringLiteral("Sheet1")) {
    xls::Workbook book;
    xls::Sheet& sheet = book.AddSheet(sheetName);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) sheet.SetText(r, c, rows[r][c]);
    const QString path = dir.filePath(name);
    xls::SaveWorkbook(book, path);
    return path;
}

const QStringList kReturnHeadings = {"客户姓名", "身份证号", "卡号", "开户网点"};

void Import(const char* button, const QString& path, const QString& level = QString()) {
    Choose(yhkbd->ComboBox6, level);
    QueuePath(path);
    Reply(ui::Answer::Yes);
    Reply();
    Click(yhkbd, button);
}

bool Restored() { return yhkbd->isEnabled() && !jd->isVisible(); }

}  // namespace

class CardListsTest : public QObject {
    Q_OBJECT
private slots:
    void cardHolderNames_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two characters, a blank") << "张三 工商银行" << "张三";
        QTest::newRow("two characters, a ?") << "张三?工行" << "张三";
        QTest::newRow("one character, a blank") << "张 三 xx" << "张 三 xx";
        QTest::newRow("one character, a blank, a ? later") << "张 三?x" << "张 三";
        QTest::newRow("one character and a blank only") << "王 x" << "王 x";
        QTest::newRow("latin, the blank at byte 5") << "ABCD EF" << "ABCD";
        QTest::newRow("latin, the blank at byte 3") << "AB CD" << "AB CD";
        QTest::newRow("a leading blank") << " 欧阳娜娜 " << "欧阳娜娜";
    }
    void cardHolderNames() {
        QFETCH(QString, read);
        QFETCH(QString, stored);
        QCOMPARE(bank::CardHolderName(read), stored);
    }

    // Collective list: title rows, a ledger row changed while the register
    // already held the number (success, counted), a student without any
    // card (gets it, listed), a row without card (left out, nothing wiped),
    // an ID with two cards (left out), a row twice (once), a row without ID.
    void collectiveList() {
        Program p;
        SeedCodes(p);
        Register(p, "student", Id(1), "张甲", "NEW-1");
        Ledger(p, Id(1), "张甲", ThisYear(), "OLD-1");
        Ledger(p, Id(1), "张甲", LastYear(), "OLD-1");
        Register(p, "student", Id(3), "王丙", QVariant());
        Ledger(p, Id(3), "王丙", ThisYear(), QVariant());
        Register(p, "student", Id(4), "赵丁", "R4");
        Ledger(p, Id(4), "赵丁", ThisYear(), "L4");
        Ledger(p, Id(5), "钱戊", ThisYear(), "L5");
        Register(p, "student", Id(6), "孙己", "C-OLD");
        Ledger(p, Id(6), "孙己", ThisYear(), "C-OLD");
        Ledger(p, Id(7), "周庚", ThisYear(), "L7");  // not in the list: untouched
        QTemporaryDir dir;
        const QString file = CollectiveByXlwt(
            dir, {{"张甲", Id(1), "NEW-1"}, {"王丙", Id(3), "NEW-3"}, {"赵丁", Id(4), ""}, {"钱戊", Id(5), "C5A"},
                  {"钱戊", Id(5), "C5B"}, {"孙己", Id(6), "C6"}, {"孙己", Id(6), "C6"}, {"无名", "", "X"}});
        yhkbd->show();
        Import("Button1", file);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入3行数据，导入成功。\n第6行：没有银行卡号\n"
                                                        "第7行：身份证号在文件中重复\n第8行：身份证号在文件中重复")}));
        QCOMPARE(GridRows(yhkbd->DBGridEh1),
                 (QStringList{"身份证号|姓名|变动前卡号|变动后卡号", Id(1) + "|张甲|OLD-1|NEW-1",
                              Id(3) + "|王丙||NEW-3", Id(6) + "|孙己|C-OLD|C6"}));
        QCOMPARE(yhkbd->GroupBox2->title(), QString("学生信息"));
        QCOMPARE(yhkbd->GridShowsStudents, 0);
        QVERIFY(Restored());
        const QList<QStringList> cards = {{Id(1), "NEW-1", "NEW-1", "OLD-1"}, {Id(3), "NEW-3", "NEW-3", "NULL"},
                                          {Id(4), "R4", "L4", "NULL"},        {Id(5), "NULL", "L5", "NULL"},
                                          {Id(6), "C6", "C6", "NULL"},        {Id(7), "NULL", "L7", "NULL"}};
        for (const QStringList& c : cards)
            QCOMPARE((QStringList{c[0], RegisterCard(p, "student", c[0]), LedgerCard(p, c[0], ThisYear()),
                                  LedgerCard(p, c[0], LastYear())}),
                     c);
        QCOMPARE(p.t.Count("adminbank"), 0);

        // the same list again changes nothing: a failure, the result stays
        Import("Button1", file);
        QCOMPARE(Boxes(), (QStringList{kConfirm, kNothing + "\n第6行：没有银行卡号\n"
                                                            "第7行：身份证号在文件中重复\n第8行：身份证号在文件中重复"}));
        QCOMPARE(GridRows(yhkbd->DBGridEh1).size(), 4);
        QVERIFY(Restored());
        yhkbd->close();
    }

    // Card return list, level "中专": names cut, a 19-character ID left out
    // (not cut to the student whose number it begins with), the register
    // `zstudent` updated, rows without a ledger row listed.
    void cardReturnList() {
        Program p;
        SeedCodes(p);
        Register(p, "student", Id(1), "张甲", "R1");
        Ledger(p, Id(1), "张甲", ThisYear(), "L1");
        Register(p, "zstudent", Id(2), "李乙", "R2", "中专");
        Ledger(p, Id(2), "李乙", ThisYear(), "L2", "中专");
        Ledger(p, Id(2), "李乙", LastYear(), "L2", "中专");
        Ledger(p, Id(3), "王丙", ThisYear(), "L3");
        // listed under another name: neither his ledger nor his register row
        Register(p, "zstudent", Id(5), "周戊", "R5", "中专");
        Ledger(p, Id(5), "周戊", ThisYear(), "L5", "中专");
        QTemporaryDir dir;
        const QString file = Book(dir, "回盘.xls",
                                  {kReturnHeadings,
                                   {"李乙 x", Id(2), "CR2", "一支行"},
                                   {"张甲?工行", Id(1), " CR1 ", ""},
                                   {"王 丙 x", Id(3), "CR3", ""},
                                   {"陌生人", Id(9), "CR9", ""},
                                   {"赵丁", Id(4), "", ""},
                                   {"李乙", Id(2) + "9", "CRX", ""},
                                   {"周戊己", Id(5), "CR5", ""}});
        yhkbd->show();
        Import("Button3", file, "3 中专");
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("学生收费表导入2行数据，学生信息表导入1行数据，导入成功。\n"
                                                        "第6行：没有银行卡号\n第7行：身份证号应是15位或18位")}));
        QCOMPARE(yhkbd->GroupBox2->title(), QString("未导入银行卡信息"));
        QCOMPARE(GridRows(yhkbd->DBGridEh1), (QStringList{"身份证号|姓名|变动后卡号", Id(3) + "|王 丙 x|CR3",
                                                          Id(9) + "|陌生人|CR9", Id(5) + "|周戊己|CR5"}));
        Shot(yhkbd, "after_card_return");
        QCOMPARE(LedgerCard(p, Id(2), ThisYear()), QString("CR2"));
        QCOMPARE(LedgerCard(p, Id(2), LastYear()), QString("L2"));
        QCOMPARE(RegisterCard(p, "zstudent", Id(2)), QString("CR2"));
        QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("CR1"));
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("R1"));  // not the register chosen
        QCOMPARE(LedgerCard(p, Id(3), ThisYear()), QString("L3"));
        QCOMPARE(LedgerCard(p, Id(5), ThisYear()), QString("L5"));
        QCOMPARE(RegisterCard(p, "zstudent", Id(5)), QString("R5"));
        QVERIFY(Restored());

        // the same list without a level: `student`, every matched row counted
        Import("Button3", file);
        QCOMPARE(Boxes().value(1), Result("学生收费表导入2行数据，学生信息表导入1行数据，导入成功。\n第6行：没有银行卡号\n"
                                          "第7行：身份证号应是15位或18位"));
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("CR1"));
        // nothing of the year matched: a failure
        yhkbd->ComboBox1->setEditText(LastYear());
        Import("Button3", Book(dir, "别的.xls", {kReturnHeadings, {"陌生人", Id(9), "CR9", ""}}));
        QCOMPARE(Boxes(), (QStringList{kConfirm, kNothing}));
        QCOMPARE(p.t.Count("adminbank"), 0);
        yhkbd->close();
    }

    // Files the imports refuse whole: one message, nothing changed.
    void refusedFiles() {
        Program p;
        SeedCodes(p);
        Register(p, "student", Id(1), "张甲", "R1");
        Ledger(p, Id(1), "张甲", ThisYear(), "L1");
        QTemporaryDir dir;
        xls::Workbook numbers;
        xls::Sheet& s = numbers.AddSheet("Sheet1");
        for (int c = 0; c < 3; ++c) s.SetText(0, c, kReturnHeadings[c]);
        s.SetText(1, 0, "张甲");
        s.SetText(1, 1, Id(1));
        s.SetText(1, 2, "A1");
        s.SetText(2, 0, "张甲");
        s.SetNumber(2, 1, 150102199500000001.0);
        s.SetText(2, 2, "A2");
        xls::SaveWorkbook(numbers, dir.filePath("数值.xls"));
        QFile damaged(dir.filePath("坏.xls"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(5000, 'x'));
        damaged.close();
        struct Case {
            const char* button;
            QString path;
            QString says;
        };
        const QList<Case> cases = {
            {"Button3", dir.filePath("数值.xls"), "第3行：身份证号是数值格式"},
            {"Button3", Book(dir, "无卡号.xls", {{"客户姓名", "身份证号"}, {"张甲", Id(1)}}), "卡号"},
            {"Button3", Book(dir, "别名.xls", {kReturnHeadings, {"张甲", Id(1), "A3"}}, "名单"), "Sheet1"},
            {"Button1", Book(dir, "无标题.xls", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f", "张甲", "", Id(1)}}), "标题行"},
            {"Button1", dir.filePath("坏.xls"), ""},
        };
        yhkbd->show();
        for (const Case& c : cases) {
            Import(c.button, c.path);
            const QList<ui::RecordedMessage> shown = Messages();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].icon, ui::Icon::Error);
            QVERIFY2(shown[1].text.contains(c.says), qPrintable(shown[1].text));
            QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("L1"));
            QVERIFY(Restored());
        }
        // no year, no file: nothing asked further
        yhkbd->ComboBox1->setEditText("");
        Reply();
        Click(yhkbd, "Button1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|必须输入变动年份。"});
        yhkbd->ComboBox1->setEditText(ThisYear());
        QueuePath("");
        Reply();
        Click(yhkbd, "Button3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有选定源数据文件，请重新选定。"});
        yhkbd->close();
    }

    // The bank file window, opened by nothing: names uncut, the register
    // `student` only, counted as the collective list.
    void bankFileWindow() {
        Program p;
        SeedCodes(p);
        Register(p, "student", Id(1), "张甲 x", QVariant());
        Ledger(p, Id(1), "张甲 x", ThisYear(), "L1");
        Ledger(p, Id(2), "李乙", ThisYear(), "L2");
        QTemporaryDir dir;
        const QString file = Book(dir, "卡.xls", {kReturnHeadings, {"张甲 x", Id(1), "B1", ""}, {"李乙", Id(2), "L2", ""}});
        yhscdr->show();
        QCOMPARE(yhscdr->ComboBox1->currentText(), ThisYear());
        QueuePath(file);
        Reply(ui::Answer::Yes);
        Reply();
        Click(yhscdr, "Button1");
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入1行数据，导入成功。")}));
        QCOMPARE(LedgerCard(p, Id(1), ThisYear()), QString("B1"));
        QCOMPARE(RegisterCard(p, "student", Id(1)), QString("B1"));
        QCOMPARE(LedgerCard(p, Id(2), ThisYear()), QString("L2"));
        yhscdr->close();
    }
};

VELDOR_TEST_MAIN(CardListsTest)
#include "cardlists_test.moc"
