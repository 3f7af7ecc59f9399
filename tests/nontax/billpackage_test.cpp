// The package of non-tax bills: the bill file against a reference, read back
// by another program; value forms, grouping and payment modes; the marks,
// the log and batch numbers; two sessions exporting one year; failures that
// leave nothing behind; the unpack and decode tools.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "common/Base64Text.h"
#include "nontax/BillExport.h"
#include "nontax/BillPackage.h"
#include "nontax/Jkfs.h"
#include "nontax/Sjdc.h"
#include "platform/db/DbError.h"
#include "platform/files/FileError.h"
#include "platform/zip/ZipArchive.h"
#include "support/Bytes.h"
#include "support/ProgressPaints.h"
#include "support/Python.h"
#include "support/TestSupport.h"

using namespace testsupport;
using db::Money;
using nontax::BillRow;

namespace {

const char* const kWithheld =
    "insert into %1 (schoolyear, paydate, idnum, bankno, stuname, a%2, Educationname, admissiondate, departname, "
    "professionname, classname, dcmark) values ('2013', '2013-09-01', ?, ?, ?, ?, ?, '2012', '机电系', '软件', ?, 0)";

void Withheld(Program& p, const char* item, const QVariant& id, const QString& card, const QString& name,
              const QString& paid, const QString& klass, const QString& level = "大学本科") {
    p.Exec(QString::fromUtf8(kWithheld).arg(item == QString("tuition") ? "ktuition" : "kaccommodation", item),
           {id, card, name, paid, level, klass});
}

// Item codes of two levels and the settings of the bills.
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科'), ('3', '中专')");
    const QList<QStringList> items = {{"大学本科", "学费", "B01"}, {"大学本科", "住宿费", "B02"},
                                      {"大学专科", "学费", "Z01"}, {"大学专科", "住宿费", "Z02"},
                                      {"中专", "学费", "M01"},     {"中专", "住宿费", "M02"}};
    for (const QStringList& i : items)
        p.Exec("insert into projectname (educationname, proname, pcode) values (?, ?, ?)", {i[0], i[1], i[2]});
    const QList<QStringList> settings = {{"收款单位开户行", "工行"},
                                         {"执收单位编码", "001"},
                                         {"行政区划编码", "530000"},
                                         {"非税票据命名空间", "http://www.example.gov.cn/nontax"}};
    for (const QStringList& s : settings) p.Exec("insert into ucode (xmname, xmcode) values (?, ?)", {s[0], s[1]});
}

// Two students: 安明 with tuition and accommodation, 赵亮 with tuition.
void SeedTwoStudents(Program& p) {
    Seed(p);
    Withheld(p, "tuition", "A1", "C1", "安明", "4000", "软件1班");
    Withheld(p, "accommodation", "A1", "C1", "安明", "1200", "软件1班");
    Withheld(p, "tuition", "B1", "C2", "赵亮", "3000.50", "英语1班");
}

void Query(bool loan = false) {
    sjdc->ComboBox1->setEditText("2013");
    sjdc->DateTimePicker1->setDate(QDate(2013, 10, 10));
    (loan ? sjdc->RadioButton5 : sjdc->RadioButton1)->setChecked(true);
    sjdc->RadioButton3->setChecked(true);
    sjdc->DateTimePicker2->setDate(QDate(2013, 1, 1));
    sjdc->DateTimePicker3->setDate(QDate(2013, 12, 31));
    Click(sjdc, "ToolButton1");
}

// "查询" of a source ("银行代扣", "现金收费", "助学贷款") and kind.
void Query(QRadioButton* source, bool others) {
    Query();
    source->setChecked(true);
    (others ? sjdc->RadioButton4 : sjdc->RadioButton3)->setChecked(true);
    Click(sjdc, "ToolButton1");
}

// "导出" to path, the payment mode chosen in jkfs, Yes to the question; the
// box that ends it is answered.
void Export(const QString& path, bool transfer = false) {
    QueuePath(path);
    Reply(ui::Answer::Yes);
    Reply();
    RunModal([] { Click(sjdc, "ToolButton7"); },
             [&](QWidget*) {
                 QVERIFY(jkfs->RadioButton1->isChecked());
                 (transfer ? jkfs->RadioButton2 : jkfs->RadioButton1)->setChecked(true);
                 Click(jkfs, "Button1");
             });
}

// The reference bill file, checked by hand, under tests/data.
QByteArray Reference() {
    return ReadBytes(QStringLiteral(VELDOR_SHARED_DATA "/nontax_bills_bank.xml"));
}

QString Python(const QString& script, const QStringList& args) {
    QProcess py;
    py.start(PythonWith({"zipfile", "base64"}), QStringList{"-c", script} + args);
    if (!py.waitForFinished(60000) || py.exitCode() != 0) qWarning() << py.readAllStandardError();
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

BillRow Row(const QString& id, const QString& name, const QString& code, const QString& amount,
            const QString& quantity = "1") {
    BillRow r;
    r.idnum = id;
    r.name = name;
    r.payMode = "转账缴款";
    r.payInMethod = "集中汇缴";
    r.date = QDate(2013, 10, 10);
    r.account = "C" + id;
    r.bank = "农行";
    r.itemCode = code;
    r.quantity = Money::FromText(quantity);
    r.amount = Money::FromText(amount);
    r.className = "软件1班";
    return r;
}

// The lines of a bill file without their indentation.
QStringList Lines(const QByteArray& xml) {
    QStringList lines;
    for (const QString& l : QString::fromUtf8(xml).split("\r\n", Qt::SkipEmptyParts)) lines << l.trimmed();
    return lines;
}

// The lines of the bill file in the package the export of "…/N.xml" wrote.
QStringList PackageLines(const QString& xmlPath) {
    const QString zip = nontax::WithExtension(xmlPath, ".zip");
    const QByteArray entry = QFileInfo(nontax::WithExtension(xmlPath, ".b64")).fileName().toUtf8();
    return Lines(DecodeBase64Bytes(ziparchive::ReadEntry(zip, {entry}).value_or(QByteArray())));
}

}  // namespace

class BillPackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // Two students by transfer: the bill file byte for byte as the
    // reference, read by Python's base64 and zipfile from the only file
    // left; the rows marked and logged under the year's first batch number;
    // the tools give the bill file back.
    void referencePackage() {
        Program p;
        SeedTwoStudents(p);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("导出.1");
        QVERIFY(QDir().mkpath(dir));
        sjdc->show();
        Query();
        Export(dir + "/N.xml", true);
        QCOMPARE(Boxes(), (QStringList{"提示|question|只能导出一次数据，您确定要导出数据吗？",
                                       "提示信息|exclamation|导出文件成功"}));
        QCOMPARE(sjdc->StatusPanel1->text(), QString("本次导出收费数据的人数为2人(开票数)。"));
        QCOMPARE(Files(dir), QStringList{"N.zip"});
        const QString read = Python(
            "import sys, zipfile, base64\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "i = z.infolist()\n"
            "assert [x.filename for x in i] == ['N.b64'] and i[0].compress_type == 8 and not i[0].flag_bits & 0x800\n"
            "b = z.read('N.b64')\n"
            "assert b'\\n' not in b and b'\\r' not in b\n"
            "open(sys.argv[2], 'wb').write(base64.b64decode(b, validate=True))\n"
            "print('read')\n",
            {dir + "/N.zip", tmp.filePath("python.xml")});
        QCOMPARE(read, QString("read"));
        QCOMPARE(ReadBytes(tmp.filePath("python.xml")), Reference());

        const QString batch = QString::number(QDate::currentDate().year()) + "00000001";
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1 and batno = ?", {batch}), 2);
        QCOMPARE(p.t.Count("kaccommodation", "dcmark = 1 and batno = ?", {batch}), 1);
        QCOMPARE(p.t.Count("lntaxlncome", "batno = ? and dcmark = 1 and schoolyear = '2013'", {batch}), 3);
        QCOMPARE(p.t.Count("lntaxlncome", "idnum = 'A1' and amoneys1 = 5200 and pcode = 'B02' and ids is not null"), 1);
        QCOMPARE(PaymentMode, QString("2"));

        // 解压 then 解密: the bill file again
        QueuePath(dir + "/N.zip");
        Reply();
        Click(sjdc, "ToolButton2");
        QueuePath(dir + "/N.b64");
        Reply();
        Click(sjdc, "ToolButton3");
        QCOMPARE(MessageTexts(), (QStringList{"解压缩文件成功", "解密文件成功"}));
        QCOMPARE(ReadBytes(dir + "/N.xml"), Reference());

        // the list is used up
        QueuePath(dir + "/M.xml");
        Reply(ui::Answer::Yes);
        Reply();
        RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { jkfs->close(); });
        QCOMPARE(Boxes().last(), QString("信息|exclamation|无数据，导出失败。"));
        QCOMPARE(PaymentMode, QString("2"));  // the close box changes nothing
        QVERIFY(!QFile::exists(dir + "/M.zip"));
        sjdc->close();
    }

    void theDialog() {
        Program p;
        jkfs->show();
        QCOMPARE(jkfs->windowTitle(), QString("缴款方式选择"));
        QCOMPARE(jkfs->minimumSize(), QSize(215, 176));
        QCOMPARE(jkfs->maximumSize(), QSize(215, 176));
        jkfs->RadioButton2->setChecked(true);
        Click(jkfs, "Button1");
        QCOMPARE(PaymentMode, QString("2"));
        jkfs->show();
        QVERIFY(jkfs->RadioButton1->isChecked());
        Click(jkfs, "Button1");
        QCOMPARE(PaymentMode, QString("1"));
    }

    void valueForms_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount") << nontax::BillAmount(Money::FromText("4000")) << "4000.00";
        QTest::newRow("negative") << nontax::BillAmount(Money::FromText("-5")) << "-5.00";
        QTest::newRow("exact") << nontax::BillAmount(Money::FromText("1234567.85")) << "1234567.85";
        QTest::newRow("one") << nontax::BillQuantity(Money::FromText("1")) << "1.0";
        QTest::newRow("two and a half") << nontax::BillQuantity(Money::FromText("2.5")) << "2.5";
        QTest::newRow("two decimals") << nontax::BillQuantity(Money::FromText("1.25")) << "1.3";
        QTest::newRow("three digits") << nontax::BillQuantity(Money::FromText("123.45")) << "123.0";
        QTest::newRow("from 1000") << nontax::BillQuantity(Money::FromText("1234.56")) << "1234.6";
        QTest::newRow("date") << nontax::BillDate(QDate(2013, 9, 1)) << "2013-09-01";
        QTest::newRow("date text") << nontax::BillDate(QString("2013-09-01")) << "2013-09-01";
        QTest::newRow("time") << nontax::BillDate(QDateTime(QDate(2013, 9, 1), QTime(8, 5, 7, 45))) << "2013-09-01T08:05:07.045Z";
        QTest::newRow("time text") << nontax::BillDate(QString("2024-09-04 10:15:30")) << "2024-09-04T10:15:30.000Z";
        QTest::newRow("time text, ISO") << nontax::BillDate(QString("2024-09-04T10:15:30.250")) << "2024-09-04T10:15:30.250Z";
        QTest::newRow("midnight text") << nontax::BillDate(QString("2024-09-04 00:00:00")) << "2024-09-04";
        QTest::newRow("null") << nontax::BillDate(QVariant()) << "1899-12-30";
        BillRow r = Row("A1", "甲&乙's", "B01", "10");
        r.className = "<一>";
        const QStringList lines = Lines(nontax::BillXml({r}, {.paymentMode = "1"}));
        QTest::newRow("escapes") << lines.filter("payacctname").join("") << "<payacctname>甲&amp;乙&apos;s &lt;一&gt;</payacctname>";
        QTest::newRow("empty") << lines.filter("agencycode").join("") << "<agencycode></agencycode>";
        // a character of two units, and a unit without its pair (as QString
        // encodes it), each beside an escape
        BillRow wide = Row("A2", QString::fromUcs4(U"\U00020000&"), "B01", "10"), loneRow = Row("A3", "", "B01", "10");
        wide.className = loneRow.className = "";
        QTest::newRow("two units") << Lines(nontax::BillXml({wide}, {.paymentMode = "1"})).filter("payacctname").join("")
                                   << QString::fromUcs4(U"<payacctname>\U00020000&amp; </payacctname>");
        loneRow.name = QString(QChar(0xD800)) + "<";
        const QByteArray xml = nontax::BillXml({loneRow}, {.paymentMode = "1"});
        const qsizetype from = xml.indexOf("<payacctname>");
        QTest::newRow("lone unit") << QString::fromLatin1(xml.mid(from, xml.indexOf("\r\n", from) - from).toHex(' '))
                                   << QString::fromLatin1(
                                          ("<payacctname>" + QString(QChar(0xD800)).toUtf8() + "&lt; </payacctname>").toHex(' '));
    }
    void valueForms() {
        QFETCH(QString, form);
        QFETCH(QString, expected);
        QCOMPARE(form, expected);
    }

    // Four rows of one payer give two bills, each the sum of its items;
    // other payers' rows of two dates with others between give two bills.
    void grouping() {
        int bills = 0;
        const QList<BillRow> four = {Row("A1", "甲", "B01", "1"), Row("A1", "甲", "B02", "2"), Row("A1", "甲", "B03", "4"),
                                     Row("A1", "甲", "B04", "8"), Row("B1", "乙", "B01", "16")};
        QStringList lines = Lines(nontax::BillXml(four, {.paymentMode = "1"}, &bills));
        QCOMPARE(bills, 3);
        QCOMPARE(lines.filter("<amount>").join(","),
                 QString("<amount>7.00</amount>,<amount>1.00</amount>,<amount>2.00</amount>,<amount>4.00</amount>,"
                         "<amount>8.00</amount>,<amount>8.00</amount>,<amount>16.00</amount>,<amount>16.00</amount>"));
        QList<BillRow> others = {Row("", "庚", "Q01", "1"), Row("", "辛", "Q01", "2"), Row("", "庚", "Q02", "3")};
        others[2].date = QDate(2013, 10, 11);
        lines = Lines(nontax::BillXml(others, {.kind = nontax::ExportKind::Others, .paymentMode = "1"}, &bills));
        QCOMPARE(bills, 3);
        QCOMPARE(lines.filter("payacctname").join(","),
                 QString("<payacctname>庚 </payacctname>,<payacctname>辛 </payacctname>,<payacctname>庚 </payacctname>"));
        // an item code outside ASCII stops the bills, naming the payer
        try {
            nontax::BillXml({Row("A1", "甲", "Ｂ01", "1")}, {.paymentMode = "1"});
            QFAIL("no error");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("甲"));
        }
    }

    // The package's bills go in the list's name order: names as texts order
    // them (upper case before lower, a name before its longer ones), one
    // name by ID number, a payer's items the larger amount first.
    void billsInNameOrder() {
        Program p;
        Seed(p);
        const QList<QStringList> payers = {{"A1", "甲", "1000", ""}, {"A2", "乙", "700", ""}, {"A3", "乙", "500", "800"},
                                           {"A4", "Ab", "100", ""},  {"A5", "AB", "100", ""}, {"A6", "乙丙", "100", ""}};
        for (const QStringList& r : payers) {
            Withheld(p, "tuition", r[0], "C" + r[0], r[1], r[2], "软件1班");
            if (!r[3].isEmpty()) Withheld(p, "accommodation", r[0], "C" + r[0], r[1], r[3], "软件1班");
        }
        QTemporaryDir tmp;
        sjdc->show();
        Query();
        Export(tmp.filePath("N.xml"), true);
        QCOMPARE(MessageTexts().last(), QString("导出文件成功"));
        QStringList order;
        for (const QString& line : PackageLines(tmp.filePath("N.xml")))
            if (line.startsWith("<payacctno>") || line.startsWith("<nontaxcode>")) order << line.section('>', 1, 1).section('<', 0, 0);
        QCOMPARE(order.join(' '), QString("CA5 B01 CA4 B01 CA2 B01 CA3 B02 B01 CA6 B01 CA1 B01"));
        sjdc->close();
    }

    // 现金 versus 转账, per mode: which elements a bill carries.
    void paymentModes_data() {
        using nontax::ExportKind;
        using nontax::ExportSource;
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rowMode");
        QTest::addColumn<QStringList>("expected");
        const int bank = int(ExportSource::Bank), cash = int(ExportSource::Cash), loan = int(ExportSource::Loan);
        const int students = int(ExportKind::Students), others = int(ExportKind::Others);
        QTest::newRow("bank cash") << bank << students << "1" << "转账缴款" << QStringList{"<paymodename>现金缴款</paymodename>"};
        QTest::newRow("bank transfer") << bank << students << "2" << "转账缴款"
                                       << QStringList{"<payacctno>CA1</payacctno>", "<payacctbank>工行</payacctbank>",
                                                      "<paymodename>转账缴款</paymodename>"};
        QTest::newRow("loan transfer") << loan << students << "2" << "转账缴款"
                                       << QStringList{"<payacctno>CA1</payacctno>", "<payacctbank>工行</payacctbank>",
                                                      "<paymodename>转账缴款</paymodename>"};
        QTest::newRow("student cash transfer") << cash << students << "2" << "现金缴款"
                                               << QStringList{"<nontaxbillid>P1</nontaxbillid>", "<paymodename>现金缴款</paymodename>",
                                                              "<isprint>true</isprint>"};
        QTest::newRow("others transfer paid") << cash << others << "2" << "转账缴款"
                                              << QStringList{"<payacctno>CA1</payacctno>", "<payacctbank>农行</payacctbank>",
                                                             "<paymodename>转账缴款</paymodename>"};
        QTest::newRow("others cash paid") << cash << others << "2" << "现金缴款" << QStringList{"<paymodename>现金缴款</paymodename>"};
    }
    void paymentModes() {
        QFETCH(int, source);
        QFETCH(int, kind);
        QFETCH(QString, mode);
        QFETCH(QString, rowMode);
        QFETCH(QStringList, expected);
        BillRow r = Row("A1", "甲", "B01", "10");
        r.payMode = rowMode;
        r.billNo = "P1";
        const QStringList lines = Lines(nontax::BillXml(
            {r}, {nontax::ExportSource(source), nontax::ExportKind(kind), "001", "530000", "urn:x", mode, "工行"}));
        QStringList got;
        for (const QString& l : lines)
            if (QRegularExpression("^<(nontaxbillid|payacctno|payacctbank|paymodename)>|<isprint>true").match(l).hasMatch())
                got << l;
        QCOMPARE(got, expected);
    }

    // The bill date from the source row to the bill read back from the
    // package: a cash voucher's with its time of day (two dated on the
    // range's last day listed, one before 08:00), the operator's wall-clock
    // time whatever the server's time zone, also of another payer; a
    // voucher without a time and the loan rows with the day alone, a loan
    // row without a date with the day of none.
    void billDates() {
        Program p;
        Seed(p);
        ServerInAnotherTimeZone(p.t.conn());
        const char* const voucher =
            "insert into receipt (educationname, fcode, mocode, schoolyear, idnum, stuname, duedate, nontaxbillid, "
            "tuition, sums, tcode, nums1) values (?, '1', '2', '2013', ?, ?, ?, ?, ?, ?, ?, 1)";
        p.Exec(voucher, {"大学本科", "A1", "安明", QDateTime(QDate(2013, 12, 31), QTime(10, 15, 30)), "P001", "4000",
                         "4000", QVariant()});
        p.Exec(voucher, {"大学本科", "C1", "钱七", QDateTime(QDate(2013, 12, 31), QTime(7, 30, 0)), "P004", "500",
                         "500", QVariant()});
        p.Exec(voucher, {"大学本科", "B1", "赵亮", QDate(2013, 9, 4), "P002", "3000", "3000", QVariant()});
        p.Exec(voucher, {"其它", QVariant(), "庚公司", QDateTime(QDate(2013, 9, 5), QTime(8, 0, 0, 120)), "P003", "100",
                         "100", "Q01"});
        p.Exec("insert into costdata (schoolyear, idnum, stuname, Educationname, tloan, bz5, paydate) values "
               "('2013', 'L1', '李贷', '大学本科', 1000, 0, ?), ('2013', 'L2', '周贷', '大学本科', 800, 0, NULL)",
               {QDate(2013, 10, 8)});
        QTemporaryDir tmp;
        sjdc->show();
        QStringList ends;
        auto dates = [&](QRadioButton* source, bool others) -> QStringList {
            Query(source, others);
            const QString path = tmp.filePath(source->objectName() + (others ? "o.xml" : "s.xml"));
            Export(path);
            ends << MessageTexts().last();
            QStringList got = PackageLines(path).filter("<inputdate>");
            got.sort();
            return got;
        };
        QCOMPARE(dates(sjdc->RadioButton2, false), (QStringList{"<inputdate>2013-09-04</inputdate>",
                                                                 "<inputdate>2013-12-31T07:30:00.000Z</inputdate>",
                                                                 "<inputdate>2013-12-31T10:15:30.000Z</inputdate>"}));
        // and the list shows them so (in either back end's form of a time)
        const QString listed = GridRows(sjdc->DBGridEh1).join('\n');
        for (const char* bill : {R"(P001\|A1\|安明\|现金缴款\|集中汇缴\|2013-12-31.10:15:30)",
                                 R"(P004\|C1\|钱七\|现金缴款\|集中汇缴\|2013-12-31.07:30:00)"})
            QVERIFY2(QRegularExpression(QString::fromUtf8(bill)).match(listed).hasMatch(), qPrintable(listed));
        QCOMPARE(dates(sjdc->RadioButton2, true), QStringList{"<inputdate>2013-09-05T08:00:00.120Z</inputdate>"});
        QCOMPARE(dates(sjdc->RadioButton5, false),
                 (QStringList{"<inputdate>1899-12-30</inputdate>", "<inputdate>2013-10-08</inputdate>"}));
        QCOMPARE(ends, QStringList(3, "导出文件成功"));
        sjdc->close();
    }

    void batchNumbers_data() {
        QTest::addColumn<QString>("largest");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty log") << "" << "202600000001";
        QTest::newRow("the 12th") << "202600000012" << "202600000013";
        QTest::newRow("last year's") << "202500000007" << "202600000001";
        QTest::newRow("the last") << "202699999998" << "202699999999";
        QTest::newRow("past the last") << "202699999999" << "本年度导出批次号已用完。";
    }
    void batchNumbers() {
        QFETCH(QString, largest);
        QFETCH(QString, next);
        QString got;
        try {
            got = nontax::NextBatchNo(largest, "2026");
        } catch (const db::DbError& e) {
            got = e.message();
        }
        QCOMPARE(got, next);
    }

    // The log's largest number of the year counts, not a later year's or
    // a larger serial of last year, nor one in full-width digits.
    void batchNumberOfTheYear() {
        TestDb t;
        // full-width digits, or a serial not all digits 0 to 9 though above
        // the others by code point: not of the series
        for (const char* b : {"202500000099", "202600000012", "202700000001", "2026００００００９９", "2026000000１1",
                              "2026000000a1"})
            t.conn().Exec("insert into lntaxlncome (batno) values (?)", {QString(b)});
        db::Transaction tx(&t.conn());
        QCOMPARE(nontax::TakeBatchNo(t.conn(), "2026"), QString("202600000013"));
        QCOMPARE(nontax::TakeBatchNo(t.conn(), "2028"), QString("202800000001"));
    }

    // Bank: only the rows written are marked; rows the list left out stay
    // unmarked. Loan: bz5 and bz6 of the ledger rows written.
    void marks() {
        Program p;
        SeedTwoStudents(p);
        Withheld(p, "tuition", QVariant(), "C3", "无号", "500", "软件1班");
        Withheld(p, "tuition", "D1", "C4", "钱零", "300", "软件1班");
        Withheld(p, "tuition", "D1", "C4", "钱零", "-300", "软件1班");
        Withheld(p, "tuition", "M1", "C5", "孙中", "700", "软件1班", "中专");
        p.Exec("insert into costdata (schoolyear, idnum, stuname, Educationname, tloan, aloan, bz5, bz6) values "
               "('2013', 'L1', '李贷', '大学本科', 1000, 500, 0, 0), ('2013', 'L2', '周贷', '大学专科', 0, 800, 0, 0)");
        QTemporaryDir tmp;
        sjdc->show();
        Query();
        Export(tmp.filePath("bank.xml"));
        QCOMPARE(MessageTexts().last(), QString("导出文件成功"));
        const QList<QStringList> unmarked = {{"ktuition", "idnum is null"},
                                             {"ktuition", "idnum = 'D1'"},
                                             {"ktuition", "idnum = 'M1'"}};
        for (const QStringList& u : unmarked) QCOMPARE(p.t.Count(u[0], u[1] + " and dcmark = 0 and batno is null"), u[1] == "idnum = 'D1'" ? 2 : 1);
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1"), 2);
        QCOMPARE(p.t.Count("lntaxlncome"), 3);

        Query(true);
        Export(tmp.filePath("loan.xml"));
        QCOMPARE(MessageTexts().last(), QString("导出文件成功"));
        QCOMPARE(p.t.Count("costdata", "idnum = 'L1' and bz5 = 1 and bz6 = 1"), 1);
        QCOMPARE(p.t.Count("costdata", "idnum = 'L2' and bz5 = 0 and bz6 = 1"), 1);
        QCOMPARE(p.t.Count("lntaxlncome"), 3);  // only bank exports are logged
        QCOMPARE(sjdc->StatusPanel1->text(), QString("本次导出收费数据的人数为2人(开票数)。"));
        sjdc->close();
    }

    // Two sessions list one year; the first export wins, the second writes
    // nothing and marks nothing.
    void twoSessions() {
        Program p;
        SeedTwoStudents(p);
        db::Connection other;
        other.Open(p.t.settings());
        auto list = [](db::Connection& c) {
            nontax::ExportQuery q;
            q.year = "2013";
            q.exportDate = QDate(2013, 10, 10);
            q.from = QDate(2013, 1, 1);
            q.to = QDate(2013, 12, 31);
            if (!nontax::LookUpItemCodes(c, q).isEmpty()) qFatal("codes");
            db::Transaction tx(&c);
            nontax::FillExportList(c, q);
            tx.Commit();
        };
        list(p.t.conn());
        list(other);
        QTemporaryDir tmp;
        const nontax::BillSettings s{.agencyCode = "001", .regionCode = "530000", .namespaceUri = "urn:x", .paymentMode = "1"};
        auto exportFrom = [&](db::Connection& c, const QString& name) {
            nontax::PackageFile file(tmp.filePath(name));
            db::Transaction tx(&c);
            nontax::ExportBills(c, s, "2026", file);
            tx.Commit();
            file.Keep();
        };
        exportFrom(p.t.conn(), "first.zip");
        try {
            exportFrom(other, "second.zip");
            QFAIL("both exported");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("数据已被其他工作站修改，请重新查询。"));
        }
        QCOMPARE(Files(tmp.path()), QStringList{"first.zip"});
        QCOMPARE(p.t.Count("lntaxlncome"), 3);
        QCOMPARE(p.t.Count("lntaxlncome", "batno = '202600000001'"), 3);
        other.Close();
    }

    // Another workstation changes a row behind the list while the export's
    // question is open: the export refuses, leaves no file, marks and logs
    // nothing; a new query bills what the rows hold then.
    void changedMeanwhile_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("others");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("billed");
        QTest::newRow("bank: an adjustment moves a paid amount")
            << "RadioButton1" << false << "update ktuition set atuition = 3500 where idnum = 'A1'"
            << "<amount>3500.00</amount>";
        QTest::newRow("bank: another card") << "RadioButton1" << false
                                            << "update ktuition set bankno = 'C9' where idnum = 'B1'"
                                            << "<payacctno>C9</payacctno>";
        QTest::newRow("bank: the name corrected")
            << "RadioButton1" << false << "update kaccommodation set stuname = '安敏' where idnum = 'A1'"
            << "<payacctname>安敏 软件1班</payacctname>";
        QTest::newRow("bank: a row removed") << "RadioButton1" << false
                                             << "delete from kaccommodation where idnum = 'A1'"
                                             << "<amount>4000.00</amount>";
        QTest::newRow("loan: the loan part changed") << "RadioButton5" << false
                                                     << "update costdata set tloan = 900 where idnum = 'L1'"
                                                     << "<amount>900.00</amount>";
        QTest::newRow("student cash: a voucher changed from 3000 to 2000")
            << "RadioButton2" << false
            << "update receipt set tuition = 2000, sums = 2000 where nontaxbillid = 'P001'"
            << "<amount>2000.00</amount>";
        QTest::newRow("student cash: exported meanwhile")
            << "RadioButton2" << false << "update receipt set dcmark1 = 1 where nontaxbillid = 'P001'" << "";
        QTest::newRow("other payer: a line changed") << "RadioButton2" << true
                                                     << "update receipt set tuition = 80 where nontaxbillid = 'P002'"
                                                     << "<amount>80.00</amount>";
    }
    void changedMeanwhile() {
        QFETCH(QString, source);
        QFETCH(bool, others);
        QFETCH(QString, change);
        QFETCH(QString, billed);
        Program p;
        SeedTwoStudents(p);
        p.Exec("insert into costdata (schoolyear, idnum, stuname, bankno, Educationname, tloan, bz5, paydate) values "
               "('2013', 'L1', '李贷', 'C7', '大学本科', 1000, 0, '2013-10-08')");
        const char* const voucher =
            "insert into receipt (educationname, fcode, mocode, schoolyear, idnum, stuname, bankno, duedate, "
            "nontaxbillid, tuition, sums, tcode, nums1) values (?, '1', '2', '2013', ?, ?, 'C8', '2013-09-03', ?, ?, "
            "?, ?, 1)";
        p.Exec(voucher, {"大学本科", "A1", "安明", "P001", "3000", "3000", QVariant()});
        p.Exec(voucher, {"其它", QVariant(), "庚公司", "P002", "100", "100", "Q01"});
        db::Connection other;
        other.Open(p.t.settings());
        QTemporaryDir tmp;
        sjdc->show();
        auto marks = [&] {
            return p.t.Count("ktuition", "dcmark = 1") + p.t.Count("kaccommodation", "dcmark = 1") +
                   p.t.Count("costdata", "bz5 = 1 or bz6 = 1") +
                   p.t.Count("receipt", "dcmark1 = 1 or dcmark2 = 1 or dcmark3 = 1");
        };
        auto* button = sjdc->findChild<QRadioButton*>(source);
        Query(button, others);
        QueuePath(tmp.filePath("N.xml"));
        ReplyAfter([&] { other.Exec(change); }, ui::Answer::Yes);
        Reply();
        RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { Click(jkfs, "Button1"); });
        QCOMPARE(Boxes().last(), QString("错误信息|error|数据已被其他工作站修改，请重新查询。"));
        QCOMPARE(Files(tmp.path()), QStringList{});
        QCOMPARE(marks(), change.contains("dcmark1 = 1") ? 1 : 0);
        QCOMPARE(p.t.Count("lntaxlncome"), 0);
        QCOMPARE(db::Connection::Main()->Scalar("select count(*) from ntaxlncome where dcmark = 1").toInt(), 0);

        Query(button, others);
        Export(tmp.filePath("N.xml"), true);
        QCOMPARE(MessageTexts().last(), billed.isEmpty() ? QString("无数据，导出失败。") : QString("导出文件成功"));
        if (!billed.isEmpty()) QVERIFY2(PackageLines(tmp.filePath("N.xml")).contains(billed), qPrintable(billed));
        sjdc->close();
        other.Close();
    }

    // Each row of a bank group of several rows is held as the list read it:
    // a change of any one refuses the export, even one that keeps the
    // group's sum; unchanged, every row is marked with the batch number.
    void groupRowsChangedMeanwhile_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("none") << QString();
        QTest::newRow("the first of two, the sum kept")
            << "update ktuition set atuition = atuition + (case when xid = (select min(xid) from ktuition where "
               "idnum = 'G2') then 10 else -10 end) where idnum = 'G2'";
        QTest::newRow("the last of two") << "update ktuition set atuition = 1 where xid = (select max(xid) from "
                                            "ktuition where idnum = 'G2')";
        QTest::newRow("the first of three") << "update ktuition set stuname = '周三' where xid = (select min(xid) "
                                               "from ktuition where idnum = 'G3')";
        QTest::newRow("a further row of three") << "update ktuition set bankno = 'C0' where xid = (select max(xid) "
                                                   "from ktuition where idnum = 'G3')";
    }
    void groupRowsChangedMeanwhile() {
        QFETCH(QString, change);
        Program p;
        Seed(p);
        for (const char* paid : {"1000", "500"}) Withheld(p, "tuition", "G2", "C2", "吴二", paid, "软件1班");
        for (const char* paid : {"100", "200", "300"}) Withheld(p, "tuition", "G3", "C3", "郑三", paid, "软件1班");
        db::Connection other;
        other.Open(p.t.settings());
        QTemporaryDir tmp;
        sjdc->show();
        Query();
        QCOMPARE(sjdc->ADOQuery12->RecordCount(), 2);  // a list row for each group
        QueuePath(tmp.filePath("N.xml"));
        ReplyAfter([&] { if (!change.isEmpty()) other.Exec(change); }, ui::Answer::Yes);
        Reply();
        RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { Click(jkfs, "Button1"); });
        if (change.isEmpty()) {
            QCOMPARE(MessageTexts().last(), QString("导出文件成功"));
            QCOMPARE(p.t.Count("ktuition", "dcmark = 1 and batno is not null"), 5);
        } else {
            QCOMPARE(Boxes().last(), QString("错误信息|error|数据已被其他工作站修改，请重新查询。"));
            QCOMPARE(p.t.Count("ktuition", "dcmark = 1 or batno is not null"), 0);
        }
        sjdc->close();
        other.Close();
    }

    // Another workstation's transaction changes the last row of a bank group
    // and still holds it when the export claims the rows: the claim waits
    // for it and, once it commits, sees the change and refuses the export:
    // no package, nothing marked.
    void exportThatWaitedSeesTheChange() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("one writer at a time on SQLite");
        Program p;
        Seed(p);
        for (const char* paid : {"1000", "500"}) Withheld(p, "tuition", "G2", "C2", "吴二", paid, "软件1班");
        QTemporaryDir tmp;
        sjdc->show();
        Query();
        QueuePath(tmp.filePath("N.xml"));
        Reply(ui::Answer::Yes);
        Reply();
        WhileOthersTransactionIsOpen(
            p.t.settings(),
            [](db::Connection& other) {
                other.Exec("update ktuition set atuition = 1 where xid = (select max(xid) from ktuition where idnum "
                           "= 'G2')");
            },
            [] { RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { Click(jkfs, "Button1"); }); });
        QCOMPARE(Boxes().last(), QString("错误信息|error|数据已被其他工作站修改，请重新查询。"));
        QCOMPARE(Files(tmp.path()), QStringList{});
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1 or batno is not null"), 0);
        QCOMPARE(p.t.Count("lntaxlncome"), 0);
        sjdc->close();
    }

    // A row taken off the list by "删除" is not claimed again by the export
    // of the rest.
    void exportAfterRemoval() {
        Program p;
        SeedTwoStudents(p);
        QTemporaryDir tmp;
        sjdc->show();
        Query();
        ClickRow(sjdc->DBGridEh1, "项目编号", "B02");
        Reply(ui::Answer::Yes);
        Click(sjdc, "ToolButton8");
        Export(tmp.filePath("N.xml"));
        QCOMPARE(MessageTexts(), (QStringList{"确认您要删除该条记录？", "只能导出一次数据，您确定要导出数据吗？", "导出文件成功"}));
        QCOMPARE(p.t.Count("kaccommodation", "dcmark = 1 and batno is null"), 1);
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1 and batno is not null"), 2);
        QCOMPARE(p.t.Count("lntaxlncome"), 2);
        sjdc->close();
    }

    // The Base64 goes to the archive in pieces as the bills are written:
    // the archive is byte for byte the one made of the whole Base64 at
    // once (the entries' times aside), for pieces that split groups of
    // three and for a file of any length.
    void piecesMakeTheSameArchive() {
        QTemporaryDir tmp;
        // the entries' modification time and date, in the local and the central header
        auto timeless = [](QByteArray zip) {
            for (const auto& [signature, at] : {std::pair{QByteArray("PK\x03\x04"), 10}, {QByteArray("PK\x01\x02"), 12}})
                for (qsizetype h = zip.indexOf(signature); h >= 0; h = zip.indexOf(signature, h + 4))
                    zip.replace(h + at, 4, QByteArray(4, '\0'));
            return zip;
        };
        QByteArray xml;
        for (int i = 0; xml.size() < 300000; ++i) xml += QStringLiteral("<nontaxbill>学生%1</nontaxbill>\r\n").arg(i).toUtf8();
        for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(100000),
                                     xml.size() - 1, xml.size()}) {
            const QByteArray bytes = xml.left(size);
            const QString whole = tmp.filePath(QStringLiteral("N.zip"));
            QFile::remove(whole);
            ziparchive::AddData(whole, nontax::PackageBase64(bytes), "N.b64", 6);
            QVERIFY(QDir(tmp.path()).mkpath(QString::number(size)));
            const QString pieces = tmp.filePath(QStringLiteral("%1/N.zip").arg(size));
            nontax::PackageFile file(pieces);
            for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 7 % 65537 + 1)
                file.Append(bytes.mid(at, step));
            file.Pack();
            file.Place();
            file.Keep();
            QCOMPARE(timeless(ReadBytes(pieces)), timeless(ReadBytes(whole)));
            QCOMPARE(ziparchive::ReadEntry(pieces, {"N.b64"}).value_or(QByteArray()), nontax::PackageBase64(bytes));
            QCOMPARE(Files(QFileInfo(pieces).path()), QStringList{"N.zip"});
        }
    }

    // The package is packed while the rows are marked: a package that
    // cannot be written (its folder is missing) fails the export after
    // the marks, which roll back; nothing is left behind.
    void packingFails() {
        Program p;
        SeedTwoStudents(p);
        QTemporaryDir tmp;
        nontax::ExportQuery q;
        q.year = "2013";
        q.exportDate = QDate(2013, 10, 10);
        q.from = QDate(2013, 1, 1);
        q.to = QDate(2013, 12, 31);
        QVERIFY(nontax::LookUpItemCodes(p.t.conn(), q).isEmpty());
        {
            db::Transaction tx(&p.t.conn());
            nontax::FillExportList(p.t.conn(), q);
            tx.Commit();
        }
        const nontax::BillSettings s{.agencyCode = "001", .regionCode = "530000", .namespaceUri = "urn:x", .paymentMode = "2"};
        try {
            nontax::PackageFile file(tmp.filePath("missing/N.zip"));
            db::Transaction tx(&p.t.conn());
            nontax::ExportBills(p.t.conn(), s, "2026", file);
            tx.Commit();
            QFAIL("exported into a missing folder");
        } catch (const files::FileError&) {
        }
        QCOMPARE(Files(tmp.path()), QStringList{});
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1") + p.t.Count("kaccommodation", "dcmark = 1"), 0);
        QCOMPARE(p.t.Count("lntaxlncome"), 0);
        // the list stands as it was and exports once the folder is there
        QVERIFY(QDir(tmp.path()).mkdir("missing"));
        nontax::PackageFile file(tmp.filePath("missing/N.zip"));
        db::Transaction tx(&p.t.conn());
        QCOMPARE(nontax::ExportBills(p.t.conn(), s, "2026", file), 2);
        tx.Commit();
        file.Keep();
        QCOMPARE(Files(tmp.filePath("missing")), QStringList{"N.zip"});
        QCOMPARE(p.t.Count("lntaxlncome", "batno = '202600000001'"), 3);
    }

    // A failure after the claim: no new file, an existing package as it
    // was, nothing marked or logged. Then an export keeps the package's
    // other entry.
    void failureAfterClaim() {
        Program p;
        SeedTwoStudents(p);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("N.zip");
        sjdc->show();
        for (bool existing : {false, true}) {
            if (existing) {
                WriteBytes(tmp.filePath("other.txt"), "other");
                ziparchive::AddFile(zip, tmp.filePath("other.txt"), "other.txt", 6);
                QFile::remove(tmp.filePath("other.txt"));
            }
            const QByteArray before = existing ? ReadBytes(zip) : QByteArray();
            Query();
            // the engine fails as the marks commit
            sjdc->BeforeMarksCommit = [] { throw db::DbError("数据库操作失败。", "server closed the connection"); };
            Export(tmp.filePath("N.xml"));
            sjdc->BeforeMarksCommit = nullptr;
            const ui::RecordedMessage failed = Messages().last();
            QCOMPARE(failed.text, QString("导出失败，本次没有导出任何数据，导出标志没有改变。"));
            QVERIFY(failed.detail.contains("server closed the connection"));
            QCOMPARE(Files(tmp.path()), existing ? QStringList{"N.zip"} : QStringList{});
            if (existing) QCOMPARE(ReadBytes(zip), before);
            QCOMPARE(p.t.Count("ktuition", "dcmark = 1") + p.t.Count("kaccommodation", "dcmark = 1"), 0);
            QCOMPARE(p.t.Count("lntaxlncome"), 0);
        }
        Query();
        Export(tmp.filePath("N.xml"));
        QCOMPARE(MessageTexts().last(), QString("导出文件成功"));
        QCOMPARE(ziparchive::ReadEntry(zip, {"other.txt"}).value_or(QByteArray()), QByteArray("other"));
        QCOMPARE(DecodeBase64Bytes(ziparchive::ReadEntry(zip, {"N.b64"}).value_or(QByteArray())).left(3),
                 QByteArray("\xEF\xBB\xBF"));
        sjdc->close();
    }

    // The refusals, each before anything is written or marked.
    void refusals() {
        Program p;
        SeedTwoStudents(p);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("N.xml");
        sjdc->show();
        Query();
        // the option buttons changed since the query
        sjdc->RadioButton5->setChecked(true);
        Reply();
        Click(sjdc, "ToolButton7");
        QCOMPARE(Boxes().last(), QString("信息|error|查询条件已改变，请重新查询。"));
        sjdc->RadioButton1->setChecked(true);
        // no file name; No to the question
        Reply();
        QueuePath("");
        RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { Click(jkfs, "Button1"); });
        QCOMPARE(Boxes().last(), QString("信息|error|没有正确的文件名。"));
        Reply(ui::Answer::No);
        QueuePath(path);
        RunModal([] { Click(sjdc, "ToolButton7"); }, [](QWidget*) { Click(jkfs, "Button1"); });
        // the settings the bills need
        for (const char* name : {"非税票据命名空间", "行政区划编码"}) {
            p.Exec("update ucode set xmcode = ' ' where xmname = ?", {QString(name)});
            Reply();
            Click(sjdc, "ToolButton7");
        }
        QCOMPARE(MessageTexts(), (QStringList{"只能导出一次数据，您确定要导出数据吗？", "请设置非税票据命名空间。",
                                                    "请输入执收单位编码和行政区划编码。"}));
        QCOMPARE(Files(tmp.path()), QStringList{});
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1"), 0);
        sjdc->close();
    }

    // 解密: groups of four, what follows the last group left out, a file
    // that yields no byte refused; 解压: a package made by the zip tool,
    // names in GBK or UTF-8, a missing entry.
    void tools_data() {
        QTest::addColumn<QByteArray>("base64");
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QString>("refused");  // what 解密 says instead of decoding
        QTest::newRow("padded") << QByteArray("QUJDRA==") << QByteArray("ABCD") << QString();
        QTest::newRow("two more") << QByteArray("QUJDRA==QQ") << QByteArray("ABCD") << QString();
        QTest::newRow("one =") << QByteArray("QUI=") << QByteArray("AB") << QString();
        // each group up to its own first "="
        QTest::newRow("= anywhere") << QByteArray("QQ==QUI==AAAQ===QUJD") << QByteArray("AABABC") << QString();
        // a character outside the alphabet: no Base64 file (解压 takes it as it is)
        QTest::newRow("outside") << QByteArray("QU\nDRA==-_*/") << QByteArray("AO\xC3" "D\xFF\xFF\xFF")
                                 << QStringLiteral("不是Base64编码的文件（第 3 个字节不是Base64字符），没有解密。");
        // nothing to decode: no bill file either
        const QString nothing = QStringLiteral("不是Base64编码的文件（解不出任何内容），没有解密。");
        QTest::newRow("empty") << QByteArray() << QByteArray() << nothing;
        QTest::newRow("less than a group") << QByteArray("QU") << QByteArray() << nothing;
        QTest::newRow("no character before =") << QByteArray("====") << QByteArray() << nothing;
        QTest::newRow("one character before =") << QByteArray("Q===") << QByteArray() << nothing;
    }
    void tools() {
        QFETCH(QByteArray, base64);
        QFETCH(QByteArray, decoded);
        QFETCH(QString, refused);
        Program p;
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("包.v1");
        QVERIFY(QDir().mkpath(dir));
        sjdc->show();
        WriteBytes(dir + "/Q.b64", base64);
        QueuePath(dir + "/Q.b64");
        Reply();
        Click(sjdc, "ToolButton3");
        if (refused.isEmpty()) {
            QCOMPARE(MessageTexts(), QStringList{"解密文件成功"});
            QCOMPARE(ReadBytes(dir + "/Q.xml"), decoded);
        } else {
            const QStringList said = MessageTexts();
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].endsWith(refused), qPrintable(said[0]));
            QVERIFY(!QFile::exists(dir + "/Q.xml"));
        }

        // zip tool; libzip with a GBK and a UTF-8 name; no entry
        WriteBytes(dir + "/P.b64", base64);
        QProcess zipTool;
        zipTool.setWorkingDirectory(dir);
        zipTool.start("zip", {"-q", "P.zip", "P.b64"});
        QVERIFY(zipTool.waitForFinished() && zipTool.exitCode() == 0);
        QFile::remove(dir + "/P.b64");
        WriteBytes(tmp.filePath("x"), base64);
        nontax::PackageFile gbk(dir + "/票据.zip");
        gbk.Write(decoded);
        gbk.Keep();
        ziparchive::AddFile(dir + "/名单.zip", tmp.filePath("x"), "名单.b64", 6);
        ziparchive::AddFile(dir + "/R.zip", tmp.filePath("x"), "S.b64", 6);
        for (const QString& name : QStringList{"P", "票据", "名单"}) {
            QueuePath(dir + "/" + name + ".zip");
            Reply();
            Click(sjdc, "ToolButton2");
            QCOMPARE(MessageTexts(), QStringList{"解压缩文件成功"});
            QCOMPARE(ReadBytes(dir + "/" + name + ".b64"), name == "票据" ? decoded.toBase64() : base64);
        }
        QueuePath(dir + "/R.zip");
        Reply();
        Click(sjdc, "ToolButton2");
        QCOMPARE(MessageTexts(), QStringList{"压缩文件中没有R.b64。"});
        QVERIFY(!QFile::exists(dir + "/R.b64"));
        // a damaged archive; cancelled dialogs say nothing
        WriteBytes(dir + "/D.zip", "PK no archive");
        QueuePath(dir + "/D.zip");
        Reply();
        Click(sjdc, "ToolButton2");
        QCOMPARE(Messages().size(), 1);
        QVERIFY(!QFile::exists(dir + "/D.b64"));
        QueuePath("");
        Click(sjdc, "ToolButton2");
        QueuePath("");
        Click(sjdc, "ToolButton3");
        QCOMPARE(Messages().size(), 0);
        sjdc->close();
    }

    // Every cut and every changed byte of a small package either reads
    // whole or is refused with its reason in words.
    void damagedPackages() {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("N.zip");
        nontax::PackageFile package(zip);
        package.Write(QByteArray("<root>") + QByteArray(200, ' ') + "</root>");
        package.Keep();
        const QByteArray good = ReadBytes(zip);
        const QStringList reasons = {"文件不是压缩文件。", "压缩文件已损坏。", "压缩文件的压缩方式不受支持。",
                                     "压缩文件已加密，不能读取。",
                                     "解压后的内容超过压缩文件大小的 200 倍，已停止解压，压缩文件可能已损坏。"};
        QSet<QString> seen;
        auto read = [&](const QByteArray& bytes) {
            WriteBytes(zip, bytes);
            try {
                ziparchive::ReadEntry(zip, {"N.b64"});
            } catch (const std::runtime_error& e) {
                const QString text = QString::fromStdString(e.what());
                QVERIFY2(text.startsWith("无法读取压缩文件 " + zip + "："), qPrintable(text));
                seen << text.section("：", 1);
            }
        };
        for (qsizetype n = 0; n < good.size(); ++n) read(good.left(n));
        for (qsizetype at = 0; at < good.size(); ++at)
            for (const char change : {'\x01', '\x80', '\xFF'}) {
                QByteArray bytes = good;
                bytes[at] = char(bytes[at] ^ change);
                read(bytes);
            }
        for (const QString& reason : seen) QVERIFY2(reasons.contains(reason), qPrintable(reason));
        QVERIFY(seen.contains("文件不是压缩文件。") && seen.contains("压缩文件已损坏。"));
    }

    // 解压 stops a package that inflates past 200 times its size, told
    // before inflating or while inflating (its size in the archive made
    // small), and leaves nothing beside it; a package of real bills, which
    // inflates some 30 times, unpacks, and 解密 decodes its Base64 of more
    // than one piece read.
    void oversizedPackages() {
        Program p;
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        sjdc->show();
        const QByteArray letters(20 << 20, 'A');
        ziparchive::AddData(dir + "/B.zip", letters, "B.b64", 9);
        ziparchive::AddData(dir + "/L.zip", letters, "L.b64", 9);
        QByteArray lying = ReadBytes(dir + "/L.zip");
        // the entry's size in its local and its central header
        const QByteArray small("\x00\x10\x00\x00", 4);
        lying.replace(22, 4, small);
        lying.replace(lying.indexOf("PK\x01\x02") + 24, 4, small);
        WriteBytes(dir + "/L.zip", lying);
        for (const QString& name : {QString("B"), QString("L")}) {
            QueuePath(dir + "/" + name + ".zip");
            Reply();
            Click(sjdc, "ToolButton2");
            QCOMPARE(MessageTexts(), QStringList{"无法读取压缩文件 " + dir + "/" + name +
                                                 ".zip：解压后的内容超过压缩文件大小的 200 倍，已停止解压，压缩文件可能已损坏。"});
        }
        QCOMPARE(Files(dir), (QStringList{"B.zip", "L.zip"}));

        QList<BillRow> rows;
        const QString family = "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张";
        for (int i = 0; i < 6000; ++i) {
            const QString id = QString("530102%1").arg(20000000 + i * 37 % 99991, 12, 10, QChar('0'));
            const QString name = QString(family[i % family.size()]) + family[i * 7 % family.size()];
            rows << Row(id, name, "B01", QString::number(4000 + i % 7 * 350)) << Row(id, name, "B02", "1200");
        }
        const QByteArray xml = nontax::BillXml(rows, {.agencyCode = "001", .regionCode = "530000",
                                                      .namespaceUri = "urn:x", .paymentMode = "2"});
        nontax::PackageFile real(dir + "/R.zip");
        real.Write(xml);
        real.Keep();
        QVERIFY(nontax::PackageBase64(xml).size() > 4 << 20);
        QVERIFY(QFileInfo(dir + "/R.zip").size() * 200 > nontax::PackageBase64(xml).size());
        QueuePath(dir + "/R.zip");
        Reply();
        Click(sjdc, "ToolButton2");
        // decoded in pieces of 4 MB, the bar painted when it appears and at most once a piece
        QueuePath(dir + "/R.b64");
        Reply();
        QVERIFY(QTest::qWaitForWindowExposed(sjdc));
        ProgressPaints paints(sjdc->StatusBar1);
        Click(sjdc, "ToolButton3");
        QCOMPARE(MessageTexts(), (QStringList{"解压缩文件成功", "解密文件成功"}));
        const qint64 pieces = (QFileInfo(dir + "/R.b64").size() + (4 << 20) - 1) / (4 << 20);
        QVERIFY2(paints.count >= 1 && paints.count <= 1 + pieces, qPrintable(QString::number(paints.count)));
        QCOMPARE(ReadBytes(dir + "/R.b64"), nontax::PackageBase64(xml));
        QCOMPARE(ReadBytes(dir + "/R.xml"), xml);
        // No to replacing the file leaves it and nothing else
        WriteBytes(dir + "/R.b64", "earlier");
        QueuePath(dir + "/R.zip");
        Reply(ui::Answer::No);
        Click(sjdc, "ToolButton2");
        QCOMPARE(ReadBytes(dir + "/R.b64"), QByteArray("earlier"));
        QCOMPARE(Files(dir), (QStringList{"B.zip", "L.zip", "R.b64", "R.xml", "R.zip"}));
        sjdc->close();
    }
};

QTEST_MAIN(BillPackageTest)
#include "billpackage_test.moc"
