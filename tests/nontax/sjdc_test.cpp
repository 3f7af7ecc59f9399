// The non-tax export window: the window and its settings, the list in its
// four modes against hand-worked rows, the refusals that change nothing,
// two sessions at once, and "删除" of a row invoiced by hand with the
// withholding rows behind it.
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "nontax/ExportList.h"
#include "nontax/Sjdc.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const char* const kWithheld =
    "insert into %1 (schoolyear, paydate, idnum, bankno, stuname, a%2, Educationname, admissiondate, departname, "
    "professionname, classname, dcmark) values ('2013', ?, ?, ?, ?, ?, ?, '2012', ?, '软件', ?, ?)";
const char* const kLedger =
    "insert into costdata (schoolyear, idnum, stuname, bankno, Educationname, admissiondate, departno, departname, "
    "professionno, professionname, classno, classname, tloan, aloan, bz5, bz6, paydate) values ('2013', ?, ?, ?, ?, "
    "'2012', ?, ?, 'R1', '软件', ?, ?, ?, ?, ?, ?, '2013-10-08')";
const char* const kVoucher =
    "insert into receipt (educationname, fcode, mocode, schoolyear, idnum, stuname, bankno, bank, duedate, "
    "nontaxbillid, tuition, accommodation, bookfee, sums, tcode, acode, bcode, nums1, nums2, nums3) values (?, '1', ?, "
    "'2013', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Item codes of two levels, one more level and two items of other payers;
// the five settings of the institution.
void SeedCodes(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科'), ('3', '中专')");
    const QList<QStringList> items = {{"大学本科", "学费", "B01"}, {"大学本科", "住宿费", "B02"},
                                      {"大学专科", "学费", "Z01"}, {"大学专科", "住宿费", "Z02"},
                                      {"中专", "学费", "M01"},     {"中专", "住宿费", "M02"},
                                      {"其它", "教材费", "Q01"},   {"其它", "资料费", "Q02"}};
    for (const QStringList& i : items)
        p.Exec("insert into projectname (educationname, proname, pcode) values (?, ?, ?)", {i[0], i[1], i[2]});
    const QList<QStringList> settings = {{"收款单位名称", "澜岳学院"}, {"收款单位开户行", "工行"},
                                         {"收款单位账户", "6222"},     {"执收单位编码", "001"},
                                         {"行政区划编码", "530000"}};
    for (const QStringList& s : settings) p.Exec("insert into ucode (xmname, xmcode) values (?, ?)", {s[0], s[1]});
}

void Withheld(Program& p, const char* table, const char* amount, const QString& date, const QString& id,
              const QString& card, const QString& name, const QString& paid, const QString& level,
              const QString& department = "机电系", const QString& klass = "软件1班", int exported = 0) {
    p.Exec(QString::fromUtf8(kWithheld).arg(table, amount),
           {QDate::fromString(date, Qt::ISODate), id, card, name, paid, level, department, klass, exported});
}

// 甲 (本科): tuition on two cards, accommodation; 乙 (专科): a tuition group
// summing to 0, accommodation; 丙 (中专) tuition; 丁 (本科) tuition paid
// late; an exported row.
void SeedBank(Program& p) {
    SeedCodes(p);
    Withheld(p, "ktuition", "tuition", "2013-09-01", "A1", "C1", "甲", "3000", "大学本科");
    Withheld(p, "ktuition", "tuition", "2013-09-02", "A1", "C2", "甲", "1000", "大学本科");
    Withheld(p, "kaccommodation", "accommodation", "2013-09-01", "A1", "C1", "甲", "1200", "大学本科");
    Withheld(p, "ktuition", "tuition", "2013-09-01", "B1", "C3", "乙", "2000", "大学专科", "外语系", "英语1班");
    Withheld(p, "ktuition", "tuition", "2013-09-05", "B1", "C3", "乙", "-2000", "大学专科", "外语系", "英语1班");
    Withheld(p, "kaccommodation", "accommodation", "2013-09-01", "B1", "C3", "乙", "800", "大学专科", "外语系",
             "英语1班");
    Withheld(p, "ktuition", "tuition", "2013-09-01", "M1", "C4", "丙", "500", "中专");
    Withheld(p, "ktuition", "tuition", "2013-12-01", "D1", "C5", "丁", "900", "大学本科");
    Withheld(p, "ktuition", "tuition", "2013-09-01", "E1", "C6", "戊", "700", "大学本科", "机电系", "软件1班", 1);
}

void SeedLoans(Program& p) {
    SeedCodes(p);
    p.Exec(kLedger, {"A1", "甲", "C1", "大学本科", "01", "机电系", "K1", "软件1班", "3000", "1000", 0, 0});
    p.Exec(kLedger, {"B1", "乙", "C3", "大学专科", "02", "外语系", "K2", "英语1班", "2000", "800", 1, 0});
    p.Exec(kLedger, {"D1", "丁", "C5", "大学本科", "01", "机电系", "K1", "软件1班", "500", "0", 1, 1});
}

void Voucher(Program& p, const QString& level, const QString& mode, const QVariant& id, const QString& name,
             const QString& date, const QString& bill, const QStringList& amounts, const QStringList& codes = {},
             const QVariantList& quantities = {1, 1, 1}) {
    p.Exec(kVoucher, {level, mode, id, name, "C9", "农行", QDate::fromString(date, Qt::ISODate), bill, amounts[0],
                      amounts[1], amounts[2], amounts[3], codes.value(0), codes.value(1), codes.value(2),
                      quantities[0], quantities[1], quantities[2]});
}

// Students' vouchers (one paid by transfer, one out of the range) and a
// ledger row for 甲; an other payer's voucher of three lines.
void SeedCashRows(Program& p) {
    p.Exec(kLedger, {"A1", "甲", "C1", "大学本科", "01", "机电系", "K1", "软件1班", "0", "0", 0, 0});
    Voucher(p, "大学本科", "2", "A1", "甲", "2013-09-03", "P001", {"3000", "1000", "0", "4000"});
    Voucher(p, "大学专科", "2", "B1", "乙", "2013-09-04", "P002", {"2000", "0", "0", "2000"});
    Voucher(p, "大学本科", "1", "F1", "己", "2013-09-04", "P003", {"2500", "0", "0", "2500"});
    Voucher(p, "大学本科", "2", "D1", "丁", "2013-12-04", "P004", {"900", "0", "0", "900"});
    Voucher(p, "其它", "2", QVariant(), "庚公司", "2013-09-05", "P005", {"100", "50", "30", "180"},
            {"Q01", "Q02", "Q01"}, {2, 1, 3});
}

void SeedCash(Program& p) {
    SeedCodes(p);
    SeedCashRows(p);
}

enum Source { Bank, Cash, Loan };

// The boxes: source, kind (others when true), level, department, range.
void Query(Source source, bool others = false, const QString& level = {}, const QString& department = {},
           const QString& from = "2013-01-01", const QString& to = "2013-12-31") {
    sjdc->ComboBox1->setEditText("2013");
    sjdc->DateTimePicker1->setDate(QDate(2013, 10, 10));
    (source == Bank ? sjdc->RadioButton1 : source == Cash ? sjdc->RadioButton2 : sjdc->RadioButton5)->setChecked(true);
    (others ? sjdc->RadioButton4 : sjdc->RadioButton3)->setChecked(true);
    sjdc->ComboBox2->setEditText(level);
    sjdc->ComboBox3->setEditText(department);
    sjdc->DateTimePicker2->setDate(QDate::fromString(from, Qt::ISODate));
    sjdc->DateTimePicker3->setDate(QDate::fromString(to, Qt::ISODate));
    Click(sjdc, "ToolButton1");
}

QStringList Rows() { return GridRows(sjdc->DBGridEh1); }

// The source rows behind the payer's list row of an item.
int Behind(const QString& id, const QString& code) {
    return db::Connection::Main()
        ->Scalar("select count(*) from " + nontax::ListLinksSql(db::Connection::Main()->backend()) +
                     " s join ntaxlncome n on n.src = s.src and n.grp = s.grp where n.idnum = ? and n.pcode = ?",
                 {id, code})
        .toInt();
}

int Marked(Program& p, const QString& table, const QString& where = "dcmark = 1") {
    return p.t.Count(table, where);
}

}  // namespace

class SjdcTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    void theWindow() {
        Program p;
        SeedCodes(p);
        sjdc->show();
        QCOMPARE(sjdc->windowTitle(), QString("收费数据导出"));
        QCOMPARE(sjdc->minimumSize(), QSize(963, 675));
        QCOMPARE(sjdc->maximumSize(), QSize(963, 675));
        QCOMPARE(sjdc->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(sjdc->ComboBox1->count(), 92);
        QCOMPARE(sjdc->ComboBox6->count(), 92);
        QCOMPARE(sjdc->ComboBox6->currentText(), QString());
        QCOMPARE(sjdc->ComboBox2->itemText(2), QString("3 中专"));
        QCOMPARE(sjdc->Edit1->text(), QString("工行"));
        QCOMPARE(sjdc->Edit3->text(), QString("澜岳学院"));
        QCOMPARE(sjdc->Edit4->text(), QString("6222"));
        for (QDateEdit* d : {sjdc->DateTimePicker1, sjdc->DateTimePicker2, sjdc->DateTimePicker3})
            QCOMPARE(d->date(), QDate::currentDate());
        QVERIFY(sjdc->RadioButton1->isChecked() && sjdc->RadioButton3->isChecked());
        QCOMPARE(sjdc->ToolButton8->toolTip(), QString("删除已手工开票数据"));
        QCOMPARE(sjdc->DBGridEh1->FooterRowCount(), 0);

        // a second showing: source and kind reset, typed payee kept where
        // no setting supplies it
        sjdc->RadioButton2->setChecked(true);
        sjdc->RadioButton4->setChecked(true);
        p.Exec("delete from ucode where xmname = '收款单位账户'");
        sjdc->Edit4->setText("手填");
        sjdc->close();
        sjdc->show();
        QVERIFY(sjdc->RadioButton1->isChecked() && sjdc->RadioButton3->isChecked());
        QCOMPARE(sjdc->Edit4->text(), QString("手填"));
        sjdc->close();
    }

    // Each mode as the grid shows it (department order), its footer, and
    // the source rows behind each row.
    void modes_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("others");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        const QString bankTitles = "身份证号|姓名|缴款方式名称|收缴方式名称|票据日期|缴款人账户|缴款人开户银行|项目编号|数量|金额|合计|班级名称";
        const QString cashTitles = "票号|身份证号|姓名|缴款方式名称|收缴方式名称|票据日期|项目编号|数量|金额|合计|班级名称";
        const QString otherTitles = "票号|姓名|缴款方式名称|收缴方式名称|票据日期|缴款人账户|缴款人开户银行|项目编号|数量|金额|合计";
        QTest::newRow("bank: two cards, a group of 0, no 中专, the range")
            << int(Bank) << false << "" << "" << "2013-11-30"
            << QStringList{bankTitles,
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B01|1|3000|5200|软件1班",
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B02|1|1200|5200|软件1班",
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C2|工行|B01|1|1000|5200|软件1班",
                           "B1|乙|转账缴款|集中汇缴|2013-10-10|C3|工行|Z02|1|800|800|英语1班",
                           "|合计|2人|||||||6000||"};
        QTest::newRow("bank: the late row within the range")
            << int(Bank) << false << "" << "机电系" << "2013-12-31"
            << QStringList{bankTitles,
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B01|1|3000|5200|软件1班",
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B02|1|1200|5200|软件1班",
                           "A1|甲|转账缴款|集中汇缴|2013-10-10|C2|工行|B01|1|1000|5200|软件1班",
                           "D1|丁|转账缴款|集中汇缴|2013-10-10|C5|工行|B01|1|900|900|软件1班",
                           "|合计|2人|||||||6100||"};
        QTest::newRow("bank: 中专 chosen")
            << int(Bank) << false << "3 中专" << "" << "2013-12-31"
            << QStringList{bankTitles, "M1|丙|转账缴款|集中汇缴|2013-10-10|C4|工行|M01|1|500|500|软件1班",
                           "|合计|1人|||||||500||"};
        QTest::newRow("loan: exported parts left out")
            << int(Loan) << false << "" << "" << "2013-01-02"
            << QStringList{bankTitles,
                           "A1|甲|转账缴款|集中汇缴|2013-10-08|C1|工行|B01|1|3000|4000|软件1班",
                           "A1|甲|转账缴款|集中汇缴|2013-10-08|C1|工行|B02|1|1000|4000|软件1班",
                           "B1|乙|转账缴款|集中汇缴|2013-10-08|C3|工行|Z02|1|800|800|英语1班",
                           "|合计|2人|||||||4800||"};
        QTest::newRow("student cash: transfer unlisted, the range")
            << int(Cash) << false << "" << "" << "2013-11-30"
            << QStringList{cashTitles, "P002|B1|乙|现金缴款|集中汇缴|2013-09-04|Z01|1|2000|2000|",
                           "P001|A1|甲|现金缴款|集中汇缴|2013-09-03|B01|1|3000|4000|软件1班",
                           "P001|A1|甲|现金缴款|集中汇缴|2013-09-03|B02|1|1000|4000|软件1班",
                           "|合计|2人||||||6000||"};
        QTest::newRow("student cash: a department through the ledger")
            << int(Cash) << false << "" << "01 机电系" << "2013-12-31"
            << QStringList{cashTitles, "P001|A1|甲|现金缴款|集中汇缴|2013-09-03|B01|1|3000|4000|软件1班",
                           "P001|A1|甲|现金缴款|集中汇缴|2013-09-03|B02|1|1000|4000|软件1班",
                           "|合计|1人||||||4000||"};
        QTest::newRow("other payers: three lines, the voucher's total")
            << int(Cash) << true << "" << "" << "2013-12-31"
            << QStringList{otherTitles, "P005|庚公司|现金缴款|集中汇缴|2013-09-05|C9|农行|Q01|2|100|180",
                           "P005|庚公司|现金缴款|集中汇缴|2013-09-05|C9|农行|Q02|1|50|180",
                           "P005|庚公司|现金缴款|集中汇缴|2013-09-05|C9|农行|Q01|3|30|180",
                           "|合计|0人|||||||180|"};
    }
    void modes() {
        QFETCH(int, source);
        QFETCH(bool, others);
        QFETCH(QString, level);
        QFETCH(QString, department);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        Program p;
        if (source == Bank) SeedBank(p);
        else if (source == Loan) SeedLoans(p);
        else SeedCash(p);
        sjdc->show();
        Query(Source(source), others, level, department, "2013-01-01", to);
        QCOMPARE(Rows(), rows);
        QCOMPARE(sjdc->DBGridEh1->ColumnWidth(1), 80);
        QCOMPARE(sjdc->DBGridEh1->ColumnWidth(5), 125);
        QCOMPARE(sjdc->DBGridEh1->ColumnWidth(6), 180);
        // the export's copy in name order holds the same rows
        QCOMPARE(sjdc->ADOQuery1->RecordCount(), rows.size() - 2);
        sjdc->close();
    }

    // A payer's tuition and accommodation rows of equal amounts: tuition
    // first in the grid and in the export's name order, whatever order the
    // source rows were written in; two cards of equal tuition by their first
    // rows, not by the card numbers.
    void equalAmountsTuitionFirst_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("date");
        QTest::newRow("bank") << int(Bank) << "2013-10-10";
        QTest::newRow("loan") << int(Loan) << "2013-10-08";
    }
    void equalAmountsTuitionFirst() {
        QFETCH(int, source);
        QFETCH(QString, date);
        Program p;
        SeedCodes(p);
        if (source == Bank) {
            Withheld(p, "kaccommodation", "accommodation", "2013-09-01", "A1", "C9", "甲", "1000", "大学本科");
            Withheld(p, "ktuition", "tuition", "2013-09-02", "A1", "C9", "甲", "1000", "大学本科");
            Withheld(p, "ktuition", "tuition", "2013-09-03", "A1", "C10", "甲", "1000", "大学本科");
            sjdc->show();
            Query(Bank);
            const QString row = "A1|甲|转账缴款|集中汇缴|" + date + "|%1|工行|%2|1|1000|3000|软件1班";
            QCOMPARE(Rows().mid(1), (QStringList{row.arg("C9", "B01"), row.arg("C10", "B01"), row.arg("C9", "B02"),
                                                 "|合计|1人|||||||3000||"}));
            QCOMPARE(sjdc->ADOQuery1->Values("缴款人账户"), (QVariantList{"C9", "C10", "C9"}));
            QCOMPARE(sjdc->ADOQuery1->Values("项目编号"), (QVariantList{"B01", "B01", "B02"}));
            sjdc->close();
            return;
        }
        p.Exec(kLedger, {"A1", "甲", "C1", "大学本科", "01", "机电系", "K1", "软件1班", "1000", "1000", 0, 0});
        sjdc->show();
        Query(Source(source));
        const QString row = "A1|甲|转账缴款|集中汇缴|" + date + "|C1|工行|%1|1|1000|2000|软件1班";
        QCOMPARE(Rows().mid(1), (QStringList{row.arg("B01"), row.arg("B02"), "|合计|1人|||||||2000||"}));
        QCOMPARE(sjdc->ADOQuery1->Values("项目编号"), (QVariantList{"B01", "B02"}));
        sjdc->close();
    }

    // The export's name order: names as texts order them (upper case before
    // lower, a name before its longer ones), one name by ID number, a
    // payer's rows the larger amount first; not the order of the ID numbers,
    // nor for cash that of the departments.
    void exportNameOrder_data() {
        QTest::addColumn<int>("source");
        QTest::newRow("bank") << int(Bank);
        QTest::newRow("loan") << int(Loan);
        QTest::newRow("cash, departments against the ID numbers") << int(Cash);
    }
    void exportNameOrder() {
        QFETCH(int, source);
        Program p;
        SeedCodes(p);
        const QList<QStringList> payers = {{"A1", "甲", "1000", "0"}, {"A2", "乙", "700", "0"},
                                           {"A3", "乙", "500", "800"}, {"A4", "Ab", "100", "0"},
                                           {"A5", "AB", "100", "0"},   {"A6", "乙丙", "100", "0"}};
        for (const QStringList& r : payers) {
            if (source == Loan) {
                p.Exec(kLedger, {r[0], r[1], "C1", "大学本科", "01", "机电系", "K1", "软件1班", r[2], r[3], 0, 0});
                continue;
            }
            if (source == Cash) {
                const QString department = QString::number(9 - r[0].mid(1).toInt());
                p.Exec(kLedger, {r[0], r[1], "C1", "大学本科", department, "系" + department, "K1", "软件1班", 0, 0, 0, 0});
                const QString sum = QString::number(r[2].toInt() + r[3].toInt());
                Voucher(p, "大学本科", "2", r[0], r[1], "2013-09-03", "P" + r[0], {r[2], r[3], "0", sum});
                continue;
            }
            Withheld(p, "ktuition", "tuition", "2013-09-01", r[0], "C1", r[1], r[2], "大学本科");
            if (r[3] != "0") Withheld(p, "kaccommodation", "accommodation", "2013-09-01", r[0], "C1", r[1], r[3], "大学本科");
        }
        sjdc->show();
        Query(Source(source));
        QStringList order;
        for (sjdc->ADOQuery1->First(); !sjdc->ADOQuery1->Eof(); sjdc->ADOQuery1->Next())
            order << sjdc->ADOQuery1->AsString("身份证号") + " " + sjdc->ADOQuery1->AsString("项目编号");
        QCOMPARE(order, (QStringList{"A5 B01", "A4 B01", "A2 B01", "A3 B02", "A3 B01", "A6 B01", "A1 B01"}));
        sjdc->close();
    }

    // The source rows behind the list: bank groups hold all their rows, the
    // group of 0 and the exported row none.
    void sourceRowsBehind() {
        Program p;
        SeedBank(p);
        sjdc->show();
        Query(Bank);
        db::Connection& c = *db::Connection::Main();
        QCOMPARE(Behind("A1", "B01"), 2);
        QCOMPARE(Behind("A1", "B02"), 1);
        QCOMPARE(c.Scalar("select count(*) from " + nontax::ListLinksSql(db::Connection::Main()->backend()) + " s").toInt(), 5);  // 甲 3, 乙 1, 丁 1
        sjdc->close();
    }

    // Groups of more than two rows: every row of the group behind its list
    // row, a row the range leaves out not among them.
    void largeGroupsBehind() {
        Program p;
        SeedCodes(p);
        for (const char* paid : {"3000", "500", "-200"})
            Withheld(p, "ktuition", "tuition", "2013-09-01", "A1", "C1", "甲", paid, "大学本科");
        Withheld(p, "ktuition", "tuition", "2014-01-03", "A1", "C1", "甲", "100", "大学本科");
        Withheld(p, "kaccommodation", "accommodation", "2013-09-01", "A1", "C1", "甲", "600", "大学本科");
        Withheld(p, "kaccommodation", "accommodation", "2013-09-02", "A1", "C1", "甲", "600", "大学本科");
        for (int i = 0; i < 3; ++i)
            Withheld(p, "kaccommodation", "accommodation", "2013-09-01", "B1", "C3", "乙", "400", "大学专科", "外语系",
                     "英语1班");
        sjdc->show();
        Query(Bank);
        QCOMPARE(Rows().mid(1), (QStringList{"A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B01|1|3300|4500|软件1班",
                                             "A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B02|1|1200|4500|软件1班",
                                             "B1|乙|转账缴款|集中汇缴|2013-10-10|C3|工行|Z02|1|1200|1200|英语1班",
                                             "|合计|2人|||||||5700||"}));
        db::Connection& c = *db::Connection::Main();
        QCOMPARE(Behind("A1", "B01"), 3);
        QCOMPARE(Behind("A1", "B02"), 2);
        QCOMPARE(Behind("B1", "Z02"), 3);
        QCOMPARE(c.Scalar("select count(*) from " + nontax::ListLinksSql(db::Connection::Main()->backend()) + " s").toInt(), 8);
        QCOMPARE(c.Scalar("select count(*) from " + nontax::ListLinksSql(db::Connection::Main()->backend()) +
                              " s join ktuition k on k.xid = s.srckey and s.src = 1 where k.paydate > ?",
                          {QDate(2013, 12, 31)})
                     .toInt(),
                 0);
        sjdc->close();
    }

    // Refusals: the list, its conditions and the payer count stay as they were.
    void refusals_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("others");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        QTest::newRow("本科 code missing") << "delete from projectname where pcode = 'B02'" << int(Bank) << false << ""
                                          << "2013" << "没有本科学历层次的收费项目编码，请先进行设置。";
        QTest::newRow("专科 code missing") << "delete from projectname where pcode = 'Z01'" << int(Loan) << false << ""
                                          << "2013" << "没有专科学历层次的收费项目编码，请先进行设置。";
        QTest::newRow("chosen level's code missing")
            << "delete from projectname where pcode = 'M02'" << int(Cash) << false << "3 中专" << "2013"
            << "没有选定学历层次的收费项目编码，请先进行设置。";
        QTest::newRow("a level without codes") << "" << int(Bank) << false << "9 研'究生" << "2013"
                                              << "没有选定学历层次的收费项目编码，请先进行设置。";
        QTest::newRow("bank and 其他") << "" << int(Bank) << true << "" << "2013"
                                       << "银行代扣或助学贷款无其它收费项，没有需导出的数据。";
        QTest::newRow("loan and 其他") << "" << int(Loan) << true << "" << "2013"
                                       << "银行代扣或助学贷款无其它收费项，没有需导出的数据。";
        QTest::newRow("a year of three digits") << "" << int(Cash) << true << "" << "201'" << "请选择收费年份。";
    }
    void refusals() {
        QFETCH(QString, sql);
        QFETCH(int, source);
        QFETCH(bool, others);
        QFETCH(QString, level);
        QFETCH(QString, year);
        QFETCH(QString, message);
        Program p;
        SeedBank(p);
        sjdc->show();
        Query(Bank, false, "", "", "2013-01-01", "2013-11-30");
        const QStringList before = Rows();
        const nontax::ExportQuery last = *sjdc->LastQuery();
        if (!sql.isEmpty()) p.Exec(sql);
        sjdc->ComboBox1->setEditText(year);
        (source == Bank ? sjdc->RadioButton1 : source == Cash ? sjdc->RadioButton2 : sjdc->RadioButton5)->setChecked(true);
        (others ? sjdc->RadioButton4 : sjdc->RadioButton3)->setChecked(true);
        sjdc->ComboBox2->setEditText(level);
        Reply();
        Click(sjdc, "ToolButton1");
        QCOMPARE(MessageTexts().last(), message);
        QCOMPARE(Rows(), before);
        QCOMPARE(sjdc->LastQuery()->source, last.source);
        QCOMPARE(sjdc->LastQuery()->level, last.level);
        QCOMPARE(sjdc->LastQuery()->codes.size(), 2);
        QCOMPARE(db::Connection::Main()->Scalar("select count(*) from ntaxlncome").toInt(), 4);
        sjdc->close();
    }

    // Dates in reverse order refuse before anything runs.
    void reversedDates() {
        Program p;
        SeedBank(p);
        sjdc->show();
        Reply();
        Query(Bank, false, "", "", "2013-12-31", "2013-01-01");
        QCOMPARE(MessageTexts(), QStringList{"收费日期的起始日期不能晚于截止日期。"});
        QVERIFY(!sjdc->LastQuery());
        sjdc->close();
    }

    // Two sessions fill their own lists at once.
    void twoSessionsAtOnce() {
        Program p;
        SeedBank(p);
        Withheld(p, "ktuition", "tuition", "2013-09-01", "G1", "C7", "辛", "100", "大学本科");
        p.Exec("update ktuition set schoolyear = '2014' where idnum = 'G1'");
        db::Connection other;
        other.Open(p.t.settings());
        db::Connection& mine = p.t.conn();
        auto query = [](db::Connection& c, const QString& year) {
            nontax::ExportQuery q;
            q.year = year;
            q.exportDate = QDate(2013, 10, 10);
            q.from = QDate(2013, 1, 1);
            q.to = QDate(2013, 12, 31);
            if (!nontax::LookUpItemCodes(c, q).isEmpty()) qFatal("codes");
            return q;
        };
        // each list the first statements of its transaction
        const nontax::ExportQuery mineQuery = query(mine, "2013"), otherQuery = query(other, "2014");
        db::Transaction first(&mine, db::Writes::ScratchOnly);
        nontax::FillExportList(mine, mineQuery);
        {
            db::Transaction second(&other, db::Writes::ScratchOnly);
            nontax::FillExportList(other, otherQuery);
            second.Commit();
        }
        first.Commit();
        QCOMPARE(mine.Scalar("select count(*) from ntaxlncome").toInt(), 5);
        QCOMPARE(other.Scalar("select count(*) from ntaxlncome").toInt(), 1);
        QCOMPARE(other.Scalar("select idnum from ntaxlncome").toString(), QString("G1"));
        QCOMPARE(nontax::PayerCount(mine), 3);
        other.Close();
    }

    // "删除" of 甲's accommodation row marks only his accommodation rows behind
    // it (no batch number), keeps his tuition rows, and gives his rows their
    // new total; with or without a level chosen.
    void removeAnInvoicedRow_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("rows");
        const QStringList his = {"A1|甲|转账缴款|集中汇缴|2013-10-10|C1|工行|B01|1|3000|4000|软件1班",
                                 "A1|甲|转账缴款|集中汇缴|2013-10-10|C2|工行|B01|1|1000|4000|软件1班"};
        QTest::newRow("no level") << "" << his + QStringList{"B1|乙|转账缴款|集中汇缴|2013-10-10|C3|工行|Z02|1|800|800|英语1班",
                                                               "|合计|2人|||||||4800||"};
        QTest::newRow("a level") << "1 大学本科" << his + QStringList{"|合计|1人|||||||4000||"};
    }
    void removeAnInvoicedRow() {
        QFETCH(QString, level);
        QFETCH(QStringList, rows);
        Program p;
        SeedBank(p);
        // a late accommodation row of 甲 outside the list stays unmarked
        Withheld(p, "kaccommodation", "accommodation", "2013-12-05", "A1", "C1", "甲", "300", "大学本科");
        sjdc->show();
        Query(Bank, false, level, "", "2013-01-01", "2013-11-30");
        ClickRow(sjdc->DBGridEh1, "项目编号", "B02");
        Reply(ui::Answer::Yes);
        Click(sjdc, "ToolButton8");
        QCOMPARE(MessageTexts(), QStringList{"确认您要删除该条记录？"});
        QCOMPARE(Marked(p, "kaccommodation"), 1);
        QCOMPARE(Marked(p, "kaccommodation", "dcmark = 1 and idnum = 'A1' and paydate = '2013-09-01'"), 1);
        QCOMPARE(Marked(p, "kaccommodation", "batno is not null"), 0);
        QCOMPARE(Marked(p, "ktuition"), 1);  // the row exported before
        QCOMPARE(Rows().mid(1), rows);
        // the next query no longer lists it
        Query(Bank, false, level, "", "2013-01-01", "2013-11-30");
        QCOMPARE(Rows().mid(1), rows);
        sjdc->close();
    }

    // Another workstation changes, exports or deletes one of the three
    // accommodation rows behind 甲's row while the question is open: the
    // removal marks nothing and the row stays listed; with nothing changed
    // all three are marked and the row goes.
    void removalHoldsTheRowsAsListed_data() {
        QTest::addColumn<QString>("meanwhile");
        const QString row = " where idnum = 'A1' and paydate = ?";
        QTest::newRow("nothing") << "";
        QTest::newRow("the first row's amount") << "update kaccommodation set aaccommodation = 1300" + row;
        QTest::newRow("the last row's amount") << "update kaccommodation set aaccommodation = 101" + row;
        QTest::newRow("the middle row's card") << "update kaccommodation set bankno = 'C9'" + row;
        QTest::newRow("the last row's name") << "update kaccommodation set stuname = '甲乙'" + row;
        QTest::newRow("the middle row exported") << "update kaccommodation set dcmark = 1" + row;
        QTest::newRow("the middle row gone") << "delete from kaccommodation" + row;
    }
    void removalHoldsTheRowsAsListed() {
        QFETCH(QString, meanwhile);
        Program p;
        SeedBank(p);
        Withheld(p, "kaccommodation", "accommodation", "2013-09-03", "A1", "C1", "甲", "300", "大学本科");
        Withheld(p, "kaccommodation", "accommodation", "2013-09-04", "A1", "C1", "甲", "100", "大学本科");
        db::Connection other;
        other.Open(p.t.settings());
        sjdc->show();
        Query(Bank, false, "", "", "2013-01-01", "2013-11-30");
        const QStringList listed = Rows();
        QCOMPARE(listed.filter("|C1|工行|B02|1|1600|").size(), 1);  // a group of three rows
        ClickRow(sjdc->DBGridEh1, "项目编号", "B02");
        const QString tag = QTest::currentDataTag();
        const QDate day = tag.startsWith("the first") ? QDate(2013, 9, 1)
                          : tag.startsWith("the last") ? QDate(2013, 9, 4)
                                                       : QDate(2013, 9, 3);
        ReplyAfter([&] { if (!meanwhile.isEmpty()) other.Exec(meanwhile, {day}); }, ui::Answer::Yes);
        if (!meanwhile.isEmpty()) Reply();
        Click(sjdc, "ToolButton8");
        if (meanwhile.isEmpty()) {
            QCOMPARE(MessageTexts(), QStringList{"确认您要删除该条记录？"});
            QCOMPARE(Marked(p, "kaccommodation", "dcmark = 1 and idnum = 'A1'"), 3);
            QCOMPARE(Rows().filter("|B02|").size(), 0);
        } else {
            QCOMPARE(Boxes().value(1), QString("错误信息|error|不能执行删除操作，请查找原因。"));
            QCOMPARE(Marked(p, "kaccommodation", "dcmark = 1 and idnum = 'A1'"), tag.endsWith("exported") ? 1 : 0);
            QCOMPARE(Rows(), listed);
        }
        sjdc->close();
        other.Close();
    }

    // No, before a query, a cash list and a failure after the delete: nothing changes.
    void removalRefused() {
        Program p;
        SeedBank(p);
        sjdc->show();
        Reply();
        Click(sjdc, "ToolButton8");
        QCOMPARE(MessageTexts().last(), QString("请先查询并选择要删除的记录。"));

        Query(Bank, false, "", "", "2013-01-01", "2013-11-30");
        const QStringList listed = Rows();
        Reply(ui::Answer::No);
        Click(sjdc, "ToolButton8");
        QCOMPARE(Rows(), listed);
        QCOMPARE(Marked(p, "ktuition") + Marked(p, "kaccommodation"), 1);

        // a failure after the row left the list: row back, nothing marked
        db::Connection& session = *db::Connection::Main();
        if (session.IsPostgres()) {
            session.Exec("create function pg_temp.refuse_total() returns trigger as $$ begin raise exception "
                         "'refused'; end $$ language plpgsql");
            session.Exec("create trigger refuse_total before update on ntaxlncome for each row execute function "
                         "pg_temp.refuse_total()");
        } else {
            session.Exec("create temp trigger refuse_total before update on ntaxlncome begin select "
                         "raise(abort, 'refused'); end");
        }
        ClickRow(sjdc->DBGridEh1, "项目编号", "B02");
        Reply(ui::Answer::Yes);
        Reply();
        Click(sjdc, "ToolButton8");
        QCOMPARE(MessageTexts().last(), QString("不能执行删除操作，请查找原因。"));
        QCOMPARE(session.Scalar("select count(*) from ntaxlncome").toInt(), 4);
        QCOMPARE(Marked(p, "kaccommodation"), 0);
        QCOMPARE(Rows(), listed);

        session.Exec("drop trigger refuse_total" + QString(session.IsPostgres() ? " on ntaxlncome" : ""));
        // cash lists are not the bank's
        SeedCashRows(p);
        Query(Cash);
        Reply();
        Click(sjdc, "ToolButton8");
        QCOMPARE(MessageTexts().last(), QString("只能删除银行代扣数据。"));
        QCOMPARE(p.t.Count("receipt", "dcmark1 = 1 or dcmark2 = 1"), 0);
        sjdc->close();
    }
};

QTEST_MAIN(SjdcTest)
#include "sjdc_test.moc"
