// The accommodation fee declarations: the import of the workbook (strict
// amounts, nothing half-written), the posting as the ledger's due (only
// matched rows, the later declaration, one unit), the lists and the delete.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "aid/Zsfdr.h"
#include "platform/db/Money.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsWriter.h"
#include "support/Python.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// The stored form of an ID ending in X. An imported lowercase x is expected to come back
// uppercase.
const QString kX = QStringLiteral("11010119900101123X");
// Result messages are matched by prefix, because a message may carry extra lines after its first
// sentence.
const QString kDone = QStringLiteral("提示信息|exclamation|");
// Every import asks this question first, so an import produces at least two boxes.
const QString kAsk = QStringLiteral("提示|question|确定要导入数据吗？");

// A declaration workbook: the headings and the rows as texts; a value
// starting with "#" is written as a number.
QString Workbook(const QTemporaryDir& dir, const QList<QStringList>& rows, const QString& sheet = "sheet1",
                 const QStringList& headings = {"xm", "sfzh", "zsbz"}) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet(sheet);
    for (int c = 0; c < headings.size(); ++c) s.SetText(0, c, headings[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            // A "#" prefix writes a number cell. An empty string writes no cell at all, which is
            // how the "empty amount" case is built.
            if (v.startsWith('#')) s.SetNumber(r + 1, c, v.mid(1).toDouble());
            else if (!v.isEmpty()) s.SetText(r + 1, c, v);
        }
    // The file is named by row count, so a later call with the same count replaces the earlier
    // file in the same directory.
    const QString path = dir.filePath(QStringLiteral("decl%1.xls").arg(rows.size()));
    xls::SaveWorkbook(book, path);
    return path;
}

// Both replies are queued before the click: Yes for the confirmation, then a default reply for the
// result box.
void Import(const QString& path, const QString& year = "2013", const QString& date = "2013-09-01") {
    zsfsb->ComboBox1->setEditText(year);
    zsfsb->Edit2->setText(date);
    QueuePath(path);
    Reply(ui::Answer::Yes);
    Reply();
    Click(zsfsb, "ToolButton2");
}

// The declarations: ID, name, amount, year, date, posted.
QStringList Declarations(Program& p) {
    QStringList rows;
    // Ordering by xid returns declarations in import order. rmark is 1 once a declaration is
    // posted and 0 before that.
    QSqlQuery q = p.t.conn().Exec("select idnum, stuname, accommodationstandard, schoolyear, paydate, rmark from "
                                  "saccommodation order by xid");
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(),
                            db::Money::FromVariant(q.value(2)).ToGeneral(), q.value(3).toString(),
                            q.value(4).toDate().toString("yyyy-MM-dd"), q.value(5).toString()}
                    .join('|');
    return rows;
}

QString Due(Program& p, const QString& id, const QString& year) {
    // The amount is returned in general form, so 1200.00 reads as "1200".
    return p.t.conn()
        .ScalarMoney("select accommodationstandard from costdata where idnum = ? and schoolyear = ?", {id, year})
        .ToGeneral();
}

}  // namespace

class AccommodationTest : public QObject {
    Q_OBJECT
private slots:
    void theWindow() {
        Program p;
        zsfsb->show();
        QCOMPARE(zsfsb->windowTitle(), QString("应交住宿费信息导入"));
        QCOMPARE(zsfsb->maximumSize(), QSize(772, 539));
        // The year box offers 92 years and starts at the current one. The date field starts at
        // today as yyyy-MM-dd.
        QCOMPARE(zsfsb->ComboBox1->count(), 92);
        QCOMPARE(zsfsb->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(zsfsb->Edit2->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        QVERIFY(zsfsb->RadioButton3->isChecked());
        QCOMPARE(zsfsb->ToolButton4->toolTip(), QString("删除未能记账的数据，可重新导入。"));
        Reply();
        Click(zsfsb, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        zsfsb->close();
    }

    void import_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        // The expected tail of each stored row: year 2013, date 2013-09-01, not yet posted.
        const QString y = "|2013|2013-09-01|0";
        // An empty amount cell and "0" are both stored as 0.
        QTest::newRow("empty and 0 amounts")
            << QList<QStringList>{{"张三", "110101199001011234", ""}, {"李四", "110101199002021234", "0"}}
            << kDone + "共导入2行数据，导入成功。"
            << QStringList{"110101199001011234|张三|0" + y, "110101199002021234|李四|0" + y};
        // Blanks are trimmed, a lowercase x is uppercased, the number cell stays 1200.5, and
        // "1500.50" is stored as 1500.5.
        QTest::newRow("a small x, blanks, a number cell")
            << QList<QStringList>{{" 王五 ", " 11010119900101123x ", "#1200.5"}, {"赵六", "110101199003031234", "1500.50"}}
            << kDone + "共导入2行数据，导入成功。"
            << QStringList{kX + "|王五|1200.5" + y, "110101199003031234|赵六|1500.5" + y};
        // Row numbers count the heading as row 1, so the second data row is 第3行. "OLD" means the
        // earlier declarations stay exactly as they were: the valid first row is not kept either.
        QTest::newRow("letters as an amount")
            << QList<QStringList>{{"张三", "110101199001011234", "800"}, {"李四", "110101199002021234", "abc"}}
            << "错误信息|error|第3行" << QStringList{"OLD"};
        QTest::newRow("three decimals")
            << QList<QStringList>{{"张三", "110101199001011234", "1.005"}} << "错误信息|error|第2行"
            << QStringList{"OLD"};
        // An 18-digit ID stored as a number cell is a double, which cannot hold all 18 digits
        // exactly, so the row is refused.
        QTest::newRow("an ID number that lost digits")
            << QList<QStringList>{{"张三", "#110101199001011234", "800"}} << "错误信息|error|第2行"
            << QStringList{"OLD"};
        // A 61-character name fails on row 2 even though the ID "1" would also be wrong.
        QTest::newRow("a name too long") << QList<QStringList>{{QString(61, QChar(u'名')), "1", "800"}}
                                         << "错误信息|error|第2行" << QStringList{"OLD"};
        QTest::newRow("a quote in a name")
            << QList<QStringList>{{"O'Neil", "110101199001011234", "800"}} << kDone + "共导入1行数据，导入成功。"
            << QStringList{"110101199001011234|O'Neil|800" + y};
        // an ID number is 15 or 18 characters without a blank: any other row
        // is left out and listed, never cut to someone else's number
        QTest::newRow("ID numbers of every length")
            << QList<QStringList>{{"十四", "11010119900101", "1"},
                                  {"十五", "110101900101123", "2"},
                                  {"十六", "1101011990010112", "3"},
                                  {"十七", "11010119900101123", "4"},
                                  {"十八", "110101199001011234", "5"},
                                  {"十九", "1101011990010112345", "6"},
                                  {"二十", "11010119900101123456", "7"},
                                  {"空格", "110101 99001011234", "8"},
                                  {"小写", "11010119900101123x", "9"}}
            << kDone + "共导入3行数据，导入成功。\n第2行：身份证号应是15位或18位\n第4行：身份证号应是15位或18位\n"
                       "第5行：身份证号应是15位或18位\n第7行：身份证号应是15位或18位\n第8行：身份证号应是15位或18位\n"
                       "第9行：身份证号中间有空格"
            << QStringList{"110101900101123|十五|2" + y, "110101199001011234|十八|5" + y, kX + "|小写|9" + y};
        QTest::newRow("headings only") << QList<QStringList>{} << kDone + "没有导入学生住宿费申报信息，导入失败。"
                                       << QStringList{};
    }
    void import() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        Program p;
        QTemporaryDir dir;
        zsfsb->show();
        // A 2012 import is made first, so a refused second import can be shown to leave it in
        // place.
        Import(Workbook(dir, {{"老王", "110101199009091234", "700"}}), "2012", "2012-09-01");
        Boxes();
        const QStringList before = Declarations(p);
        Import(Workbook(dir, rows));
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0], kAsk);
        QVERIFY2(boxes[1].startsWith(message), qPrintable(boxes[1]));
        // The sentinel "OLD" compares against the declarations captured before the second import.
        QCOMPARE(Declarations(p), stored == QStringList{"OLD"} ? before : stored);
        // The window must be enabled again after every import, including a refused one.
        QVERIFY(zsfsb->isEnabled());
        zsfsb->close();
    }

    // Refusals before anything runs: a year not of four digits, an import
    // date not written as a date; a workbook that is not one, without
    // "sheet1" or without a heading.
    void importRefused() {
        Program p;
        QTemporaryDir dir;
        zsfsb->show();
        const QString good = Workbook(dir, {{"张三", "110101199001011234", "800"}});
        // A two-digit year is refused as well, and each year is refused both by import
        // (ToolButton2) and by posting (ToolButton6).
        for (const QString& year : {QString("20a3"), QString(""), QString("13")}) {
            zsfsb->ComboBox1->setEditText(year);
            Reply();
            Click(zsfsb, "ToolButton2");
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|请选择收费年份。"});
            Reply();
            Click(zsfsb, "ToolButton6");
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|请选择收费年份。"});
        }
        QFile broken(dir.filePath("broken.xls"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a workbook at all");
        broken.close();
        // noSheet names its sheet "Sheet2" instead of "sheet1". noHeading lacks the zsbz heading.
        const QString noSheet = Workbook(dir, {{"张三", "1", "800"}}, "Sheet2");
        const QString noHeading = Workbook(dir, {{"张三", "1"}, {"李四", "2"}}, "sheet1", {"xm", "sfzh"});
        for (const QString& path : {broken.fileName(), noSheet, noHeading}) {
            Import(path);
            const QStringList boxes = Boxes();
            QCOMPARE(boxes.size(), 2);
            QVERIFY2(boxes[1].startsWith("错误信息|error|"), qPrintable(boxes[1]));
            // Count 0 works here because this Program has made no earlier import.
            QCOMPARE(p.t.Count("saccommodation"), 0);
        }
        // An empty path means no file was chosen. Only one reply is queued, because the error box
        // comes without a confirmation.
        QueuePath("");
        Reply();
        zsfsb->ComboBox1->setEditText("2013");
        Click(zsfsb, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有选定源数据文件，请重新选定。"});
        zsfsb->close();
    }

    // A workbook another program wrote.
    void importXlwt() {
        Program p;
        QTemporaryDir dir;
        const QString path = dir.filePath("xlwt.xls");
        QProcess py;
        // The workbook is written by a Python script using xlwt. The test fails if the script does
        // not finish within 60 seconds.
        py.start(PythonWith({"xlwt"}), {AID_TEST_DIR "/make_accommodation_xlwt.py", path});
        QVERIFY(py.waitForFinished(60000) && py.exitCode() == 0);
        zsfsb->show();
        Import(path);
        QCOMPARE(Boxes(), (QStringList{kAsk, kDone + "共导入2行数据，导入成功。"}));
        QCOMPARE(Declarations(p), (QStringList{kX + "|张三|1200.5|2013|2013-09-01|0",
                                               "110101199002021234|李四|1500|2013|2013-09-01|0"}));
        QCOMPARE(GridRows(zsfsb->DBGridEh1).first(), QString("收费年份|导入日期|身份证号|姓名|申报住宿费标准"));
        zsfsb->close();
    }

    // The posting: names must agree, only year Y's rows change, the later
    // of two declarations decides and both are marked; a second posting
    // and another year find nothing.
    void posting() {
        Program p;
        QTemporaryDir dir;
        const char* ledger = "insert into costdata (idnum, stuname, schoolyear, accommodationstandard) values (?, ?, ?, ?)";
        p.Exec(ledger, {"110101199001011234", "张三", "2013", "0"});
        p.Exec(ledger, {"110101199001011234", "张三", "2012", "800"});
        p.Exec(ledger, {"110101199002021234", "李四", "2013", "900"});
        p.Exec(ledger, {kX, "王五", "2013", "0"});
        p.Exec(ledger, {"110101199004041234", "孙七", "2013", "600"});
        zsfsb->show();
        // "李 四" with a blank does not match the ledger's 李四, so it stays unposted and 李四's due
        // stays 900. 王五 is declared twice; the later 1100 wins, and both declarations are marked.
        Import(Workbook(dir, {{"张三", "110101199001011234", "1200"},
                              {"李 四", "110101199002021234", "1500"},
                              {"王五", kX, "1000"},
                              {"王五", kX, "1100"}}));
        Boxes();
        Reply();
        Click(zsfsb, "ToolButton6");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|记账完成。"});
        QCOMPARE(Due(p, "110101199001011234", "2013"), QString("1200"));
        QCOMPARE(Due(p, "110101199001011234", "2012"), QString("800"));
        QCOMPARE(Due(p, "110101199002021234", "2013"), QString("900"));
        QCOMPARE(Due(p, kX, "2013"), QString("1100"));
        QCOMPARE(Due(p, "110101199004041234", "2013"), QString("600"));
        // Three rows are marked: 张三 and both of 王五's.
        QCOMPARE(p.Scalar("select count(*) from saccommodation where rmark = 1"), QString("3"));
        QCOMPARE(p.Scalar("select stuname from saccommodation where rmark = 0"), QString("李 四"));

        // A second posting of 2013 finds only already-marked or unmatched rows, and 2014 has no
        // declarations; both report no match.
        for (const QString& year : {QString("2013"), QString("2014")}) {
            zsfsb->ComboBox1->setEditText(year);
            Reply();
            Click(zsfsb, "ToolButton6");
            QCOMPARE(Boxes(), QStringList{"错误信息|error|在学生信息表中未找到与住宿申报匹配的数据。"});
        }
        zsfsb->close();
    }

    // A failure between the ledger and the marks leaves both as they were.
    void postingFailsAsAWhole() {
        Program p;
        QTemporaryDir dir;
        p.Exec("insert into costdata (idnum, stuname, schoolyear, accommodationstandard) values (?, ?, ?, ?)",
               {"110101199001011234", "张三", "2013", "0"});
        zsfsb->show();
        Import(Workbook(dir, {{"张三", "110101199001011234", "1200"}}));
        Boxes();
        // The trigger fails the update that marks declarations, which runs after the ledger
        // change. The ledger must still read 0, so both steps are undone together.
        if (p.t.conn().IsPostgres()) {
            p.Exec("create function refuse_mark() returns trigger as $$ begin raise exception 'refused'; end $$ "
                   "language plpgsql");
            p.Exec("create trigger refuse_mark before update on saccommodation for each row execute function "
                   "refuse_mark()");
        } else {
            p.Exec("create trigger refuse_mark before update on saccommodation begin select raise(abort, 'refused'); "
                   "end");
        }
        Reply();
        Click(zsfsb, "ToolButton6");
        const QStringList boxes = Boxes();
        // A failed posting shows only the error box, with no success message after it.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|记账失败，本次没有记账任何住宿费数据。"), qPrintable(boxes[0]));
        QCOMPARE(Due(p, "110101199001011234", "2013"), QString("0"));
        QCOMPARE(p.Scalar("select count(*) from saccommodation where rmark = 0"), QString("1"));
        zsfsb->close();
    }

    // Lists by mode and boxes, in import order; the delete by a date typed
    // otherwise than stored deletes nothing and says so all the same.
    void listsAndDelete() {
        Program p;
        QTemporaryDir dir;
        p.Exec("insert into costdata (idnum, stuname, schoolyear) values (?, ?, ?)", {"110101199001011234", "张三", "2013"});
        zsfsb->show();
        Import(Workbook(dir, {{"张三", "110101199001011234", "1200"}, {"李四", "110101199002021234", "1500"},
                              {"王'五", kX, "1000"}}));
        Boxes();
        Reply();
        Click(zsfsb, "ToolButton6");
        Boxes();
        struct Case {
            QRadioButton* mode;
            QString year, date;
            QStringList names;
        };
        // RadioButton3 lists every declaration and RadioButton1 only posted ones; only 张三 matched
        // the ledger. RadioButton2 lists unposted ones, and the date filter tolerates surrounding
        // blanks. "2013/09/01" and a quoted year match nothing.
        const QList<Case> cases = {
            {zsfsb->RadioButton3, "", "", {"张三", "李四", "王'五"}},
            {zsfsb->RadioButton1, "2013", "", {"张三"}},
            {zsfsb->RadioButton2, "", " 2013-09-01 ", {"李四", "王'五"}},
            {zsfsb->RadioButton3, "2014", "", {}},
            {zsfsb->RadioButton3, "", "2013/09/01", {}},
            {zsfsb->RadioButton2, "2013'", "", {}},
        };
        for (const Case& c : cases) {
            c.mode->setChecked(true);
            zsfsb->ComboBox1->setEditText(c.year);
            zsfsb->Edit2->setText(c.date);
            Click(zsfsb, "ToolButton1");
            QStringList names;
            // Names are read from the result dataset by its "姓名" column rather than from the grid.
            for (int r = 0; r < zsfsb->ADOQuery1->RecordCount(); ++r)
                names << zsfsb->ADOQuery1->Value(r, zsfsb->ADOQuery1->FieldIndex("姓名")).toString();
            QCOMPARE(names, c.names);
        }
        QCOMPARE(GridRows(zsfsb->DBGridEh1).first(),
                 QString("学历层次|级次|收费年份|导入日期|考生号|身份证号|姓名|申报住宿费标准"));

        // A date typed with slashes matches no stored row, yet the message still reports a
        // deletion; the count stays at 3.
        zsfsb->ComboBox1->setEditText("2013");
        zsfsb->Edit2->setText("2013/09/01");
        Reply();
        Click(zsfsb, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|已删除导入年份为2013年，导入日期为2013/09/01的未记账数据"});
        QCOMPARE(p.t.Count("saccommodation"), 3);
        // With the stored date, the delete removes only the two unposted declarations, leaving
        // 张三's posted row.
        zsfsb->Edit2->setText("2013-09-01");
        Reply();
        Click(zsfsb, "ToolButton4");
        Boxes();
        QCOMPARE(Declarations(p), QStringList{"110101199001011234|张三|1200|2013|2013-09-01|1"});

        QTemporaryDir out;
        Click(zsfsb, "ToolButton1");
        // The path has no extension; the export is expected to add ".xls" and show no box.
        QueuePath(out.filePath("list"));
        Click(zsfsb, "ToolButton3");
        QVERIFY(QFile::exists(out.filePath("list.xls")));
        QVERIFY(Boxes().isEmpty());
        zsfsb->close();
    }
};

VELDOR_TEST_MAIN(AccommodationTest)
#include "accommodation_test.moc"
