// The refund window: voucher numbers, the payer lookup, entering, changing
// and deleting vouchers line by line, browsing, and what another
// workstation does meanwhile.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QRectF>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "cashdesk/AmountInCapitals.h"
#include "cashdesk/RefundPosting.h"
#include "cashdesk/RefundVouchers.h"
#include "common/Posting.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "cashdesk/Tf.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const QString kId = QStringLiteral("11010119900101123X");
const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");

// 张三 in the register with his card, his ledger row of 2013; 李四 only in
// the ledger of 2013, without a card.
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '学费', '101'), "
           "('大学本科', '住宿费', '102'), ('大学本科', '教材费', '103'), ('大学本科', '军训费', '104')");
    p.Exec("insert into student (idnum, stuname, stutestno, stuno, bankno, admissiondate, departname, "
           "professionname, classname) values (?, '张三', 'T3', 'S1', '6222001', '2012', '计算机系', '软件技术', "
           "'2012软件1班')",
           {kId});
    p.Exec("insert into costdata (idnum, stuname, stutestno, schoolyear, bankno) values (?, '张三', 'T3', '2013', "
           "'6222001'), ('320', '李四', 'T9', '2013', '')",
           {kId});
}

// A refund line as stored, for comparisons.
void Insert(Program& p, const QString& snum, int srows, const QString& idnum, const QString& item,
            const QString& amount, const QString& date = "2013-05-06", int rmark = 0) {
    p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, "
           "pcode, Proname, refund1, rmark) values (?, ?, '张三', '2013', ?, ?, '退学', '银行', '6222001', '101', ?, "
           "?, ?)",
           {snum, srows, QDate::fromString(date, Qt::ISODate), idnum, item, db::Money::FromText(amount).ToBind(),
            rmark});
}

void Open() {
    tf->show();
    tf->ComboBox1->setEditText("2013");
    tf->ComboBox2->setEditText("大学本科");
    Leave(tf->ComboBox2);
}

// 学历层次 typed and left.
void ChooseLevel(const QString& level) {
    tf->ComboBox2->setEditText(level);
    Leave(tf->ComboBox2);
}

void FindPayer(const QString& id) {
    tf->Edit2->setText(id);
    Leave(tf->Edit2);
}

void TypeLine(int line, const QString& item, const QString& amount) {
    tf->ItemBox(line)->setEditText(item);
    tf->AmountBox(line)->setText(amount);
    Leave(tf->AmountBox(line));
}

// "增加" for 张三 with the reason and form given, and line 1 open.
void StartVoucher(const QString& reason = "退学", const QString& form = "银行") {
    FindPayer(kId);
    Click(tf, "ToolButton5");
    tf->ComboBox6->setEditText(form);
    tf->Edit10->setText(reason);
    Click(tf, "ToolButton11");
}

void Save() {
    Reply();
    Click(tf, "ToolButton3");
}

// A payer box typed into as the operator types, the focus left in it.
void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    Type(text);
}

// The stored lines: "snum srows item code amount|head", the head being name,
// ID, year, date, reason, form, card, full refund and posted flag.
QStringList Rows(Program& p, const QString& where = QString(), const QVariantList& binds = {}) {
    QSqlQuery q = p.t.conn().Exec(
        "select snum, srows, Proname, pcode, refund1, stuname, idnum, schoolyear, redate, Reason, reMode, bankno, "
        "txbz, rmark from re_receipts" +
            (where.isEmpty() ? QString() : " where " + where) + " order by snum, srows",
        binds);
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            db::Money::FromVariant(q.value(4)).ToGeneral()}
                        .join(' ') +
                    "|" +
                    QStringList{q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                                q.value(8).toDate().toString(Qt::ISODate), q.value(9).toString(),
                                q.value(10).toString(), q.value(11).toString(), q.value(12).toString(),
                                q.value(13).toString()}
                        .join(',');
    return rows;
}

// What lines 1 to 3 of the form show: "item code amount", "-" for a hidden line.
QStringList Lines() {
    QStringList lines;
    for (int line = 1; line <= 3; ++line)
        lines << (tf->LineVisible(line) ? QStringList{tf->ItemBox(line)->currentText(), tf->CodeBox(line)->text(),
                                                      tf->AmountBox(line)->text()}
                                              .join(' ')
                                        : QStringLiteral("-"));
    return lines;
}

// A second workstation on the same database.
std::unique_ptr<db::Connection> Other(Program& p) {
    auto other = std::make_unique<db::Connection>();
    other->Open(p.t.settings());
    return other;
}

// A voucher of three lines stored through the window, left on screen.
void SaveThreeLines() {
    StartVoucher();
    tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
    TypeLine(1, "学费", "1500");
    Click(tf, "ToolButton11");
    TypeLine(2, "住宿费", "800");
    Click(tf, "ToolButton11");
    TypeLine(3, "教材费", "300");
    Save();
    QCOMPARE(Boxes(), QStringList{kSaved});
}

const QString kHead = QStringLiteral("张三,") + kId + ",2013,";
const QString kSavedHead = kHead + "2013-05-06,退学,银行,6222001,0,0";

// The text of a PDF page as pdftotext reads it, and its page size line.
QString PdfText(const QString& path, QString* size = nullptr) {
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    text.waitForFinished();
    if (size) {
        QProcess info;
        info.start("pdfinfo", {path});
        info.waitForFinished();
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Page size:")) *size = line.simplified();
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The words of a PDF as pdftotext finds them, each with its box on the page
// (in points).
QList<QPair<QString, QRectF>> PdfWords(const QString& path) {
    QProcess text;
    text.start("pdftotext", {"-bbox", path, "-"});
    text.waitForFinished();
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>)re");
    QList<QPair<QString, QRectF>> words;
    for (auto m = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        words.append({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return words;
}


// A withholding row of 2013 unless told, with 100 moved in and 40 moved out.
void Withhold(Program& p, const QString& table, const QString& amount, const QString& idnum = kId,
              const QString& year = "2013") {
    const QString x = table.mid(1).toLower();
    p.Exec(QStringLiteral("insert into %1 (schoolyear, idnum, stuname, bankno, %2, r_%2, c_%2) values (?, ?, '张三', "
                          "'6222001', ?, 100, 40)")
               .arg(table, x),
           {year, idnum, db::Money::FromText(amount).ToBind()});
}

// The rows of the withholding tables, by table and key: "table anum s_X aX".
QStringList Withheld(Program& p) {
    QStringList rows;
    for (const QString table : {"ktuition", "kaccommodation", "kbookfee", "kMitraining"}) {
        const QString x = table.mid(1).toLower();
        QSqlQuery q = p.t.conn().Exec(QStringLiteral("select anum, s_%1, a%1 from %2 order by xid").arg(x, table));
        while (q.next())
            rows << table + " " + db::Money::FromVariant(q.value(0)).ToFixed() + " " +
                        db::Money::FromVariant(q.value(1)).ToFixed() + " " + db::Money::FromVariant(q.value(2)).ToFixed();
    }
    return rows;
}

// The refunds of a ledger row: "r_tuition|r_accommodation|r_bookfee|r_Mitraining|refund1".
QString Ledger(Program& p, const QString& idnum = kId, const QString& year = "2013") {
    QSqlQuery q = p.t.conn().Exec(
        "select r_tuition, r_accommodation, r_bookfee, r_Mitraining, refund1 from costdata where idnum = ? and "
        "schoolyear = ?",
        {idnum, year});
    if (!q.next()) return QStringLiteral("-");
    QStringList sums;
    for (int i = 0; i < 5; ++i) sums << db::Money::FromVariant(q.value(i)).ToFixed();
    return sums.join('|');
}

// "记账" of the vouchers dated in May 2013, or of the range given.
void PostMay(int boxes = 2, const QDate& from = QDate(2013, 5, 1), const QDate& to = QDate(2013, 5, 31)) {
    tf->DateTimePicker4->setDate(from);
    tf->DateTimePicker5->setDate(to);
    Reply(ui::Answer::Ok, boxes);
    Click(tf, "ToolButton8");
}

const QString kPostedBox = QStringLiteral("提示信息|exclamation|本次记账完成。");

// A new voucher of two lines as a save on another workstation stores it, in
// one transaction: the year's next number, each line on the next free line
// of it.
void StoreNewVoucher(db::Connection& c, const QString& idnum) {
    db::Transaction tx(&c);
    QString refusal;
    refund::Head head;
    head.snum = refund::TakeNumberOfYear(c, "2013", &refusal);
    if (!refusal.isEmpty()) throw db::DbError(refusal);
    head.stuname = idnum;
    head.schoolyear = "2013";
    head.redate = QDate(2013, 5, 6);
    head.idnum = idnum;
    for (const QString item : {"学费", "住宿费"})
        refund::InsertLine(c, head, refund::NextFreeLine(c, head.snum), {"101", item, db::Money::FromText("10")});
    tx.Commit();
}

// Vouchers that hold exactly lines 1 and 2, both of one payer (of the payer
// given, when one is).
int WholeVouchers(Program& p, const QString& idnum = QString()) {
    return p.Scalar("select count(*) from (select snum from re_receipts group by snum having count(*) = 2 and "
                    "min(srows) = 1 and max(srows) = 2 and count(distinct idnum) = 1 and max(idnum) like ?) v",
                    {idnum.isEmpty() ? QStringLiteral("%") : idnum})
        .toInt();
}


// 张三's 500 (2013000001) and 李四's 300 (2013000002) of April, 李四 with a
// card; a tuition withholding row of 3000 each.
void SeedTwo(Program& p) {
    Seed(p);
    p.Exec("update costdata set bankno = '6222320' where idnum = '320'");
    Insert(p, "2013000001", 1, kId, "学费", "500", "2013-04-20");
    p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, pcode, "
           "Proname, refund1, rmark) values ('2013000002', 1, '李四', '2013', ?, '320', '退学', '银行', '6222320', "
           "'101', '学费', ?, 0)",
           {QDate(2013, 4, 21), db::Money::FromText("300").ToBind()});
    Withhold(p, "ktuition", "3000");
    p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno, tuition, r_tuition, c_tuition) values "
           "('2013', '320', '李四', '6222320', ?, 100, 40)",
           {db::Money::FromText("3000").ToBind()});
}

// The window opened over SeedTwo's vouchers, 查询 finding them by date.
void OpenOverTwo(Program& p) {
    SeedTwo(p);
    Open();
    QVERIFY(QTest::qWaitForWindowActive(tf));
    tf->DateTimePicker4->setDate(QDate(2013, 4, 1));
    tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
}

// Every place of the window that shows a payer fact: the payer boxes, the
// card box, 退费人姓名 and the card label.
QStringList PayerShown() {
    QStringList shown;
    for (QLineEdit* box : {tf->Edit1, tf->Edit2, tf->Edit3, tf->Edit4, tf->Edit5, tf->Edit6, tf->Edit7, tf->Edit8,
                           tf->Edit18, tf->Edit9})
        shown << box->text();
    return shown << tf->Label20->text();
}

// What PayerShown gives for 张三 (register) or 李四 (ledger).
QStringList PayerOf(const QString& name) {
    if (name == QStringLiteral("张三"))
        return {"T3", kId, "S1", "张三", "2012", "计算机系", "软件技术", "2012软件1班", "6222001", "张三", "6222001"};
    return {"T9", "320", "", "李四", "", "", "", "", "6222320", "李四", "6222320"};
}

// 王五 (W5), in the ledger only: rows of 2013 (card 6222C9) and 2012
// (6222C1), a tuition withholding row and a cash voucher of each year, and
// his unposted 2013 refund voucher 2013000001, 住宿费 300 on 6222C9; the
// window opened at 2013, 查询 finding May 2013.
void OpenOverWangWu(Program& p) {
    Seed(p);
    p.Exec("insert into costdata (idnum, stuname, schoolyear, bankno) values ('W5', '王五', '2013', '6222C9'), "
           "('W5', '王五', '2012', '6222C1')");
    p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, pcode, "
           "Proname, refund1, rmark) values ('2013000001', 1, '王五', '2013', ?, 'W5', '退学', '银行', '6222C9', "
           "'102', '住宿费', ?, 0)",
           {QDate(2013, 5, 6), db::Money::FromText("300").ToBind()});
    p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno) values ('2013', 'W5', '王五', '6222C9'), "
           "('2012', 'W5', '王五', '6222C1')");
    p.Exec("insert into receipt (idnum, schoolyear) values ('W5', '2013'), ('W5', '2012')");
    Open();
    tf->DateTimePicker4->setDate(QDate(2013, 5, 1));
    tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
}

// Runs the steps of a path through the window: "find ID" (looked up and
// left by Tab), "type BOX TEXT" (typed over, the focus left in it), "leave
// BOX" (by Tab), "click BUTTON", "line ITEM AMOUNT" (line 1 open),
// "voucher" (form, reason and date of a voucher being added), "full"
// (退学学生全额退费), "year YYYY" (the refund year), "reply" (the next box
// answered 确定), "yes".
void Walk(const QStringList& steps) {
    for (const QString& step : steps) {
        const QStringList w = step.split(' ');
        if (w[0] == "find") FindPayer(w[1]);
        else if (w[0] == "type") TypeInto(tf->findChild<QLineEdit*>(w[1]), w[2]);
        else if (w[0] == "leave") Press(tf->findChild<QWidget*>(w[1]), Qt::Key_Tab);
        else if (w[0] == "click") Click(tf, w[1]);
        else if (w[0] == "line") TypeLine(1, w[1], w[2]);
        else if (w[0] == "full") tf->CheckBox1->setChecked(true);
        else if (w[0] == "year") tf->ComboBox1->setEditText(w[1]);
        else if (w[0] == "reply") Reply();
        else if (w[0] == "yes") Reply(ui::Answer::Yes);
        else if (w[0] == "voucher") {
            tf->ComboBox6->setEditText("银行");
            tf->Edit10->setText("退学");
            tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        }
    }
}

// The steps of the line tests: "start" (with the form given, else 银行),
// "three", "level" and the level, "amount" of line 1 without an item,
// "line2"/"line3" with item and amount, else those of Walk.
void LineSteps(const QStringList& steps) {
    for (const QString& step : steps) {
        const QStringList w = step.split(' ');
        if (w[0] == "start") StartVoucher("退学", w.value(1, "银行"));
        else if (w[0] == "three") SaveThreeLines();
        else if (w[0] == "level") ChooseLevel(w[1]);
        else if (w[0] == "amount") TypeLine(1, QString(), w[1]);
        else if (w[0] == "line2") TypeLine(2, w[1], w[2]);
        else if (w[0] == "line3") TypeLine(3, w[1], w[2]);
        else Walk({step});
    }
}

// Two students named 张三: A0, of the lower ID, and A1, whose register card
// changed to 6222A9 after his refund of 600 (2013000001, of May) was
// written with 6222A1, his ledger card; G0 and G1 sharing the student
// number S7 and the examinee number K9. Each with a ledger row of 2013; L0
// and L1, only in the ledger, sharing the examinee number K8.
void SeedNamesakes(Program& p) {
    Seed(p);
    p.Exec("delete from student");
    p.Exec("delete from costdata");
    const char* student = "insert into student (idnum, stuname, stutestno, stuno, bankno, admissiondate) values "
                          "(?, ?, ?, ?, ?, '2012')";
    const char* ledger = "insert into costdata (idnum, stuname, stutestno, schoolyear, bankno) values (?, ?, ?, '2013', ?)";
    const QList<QStringList> students = {{"A0", "张三", "T0", "S0", "6222A0", "6222A0"},
                                         {"A1", "张三", "T1", "S1", "6222A9", "6222A1"},
                                         {"G0", "赵六", "K9", "S7", "6222G0", "6222G0"},
                                         {"G1", "钱七", "K9", "S7", "6222G1", "6222G1"},
                                         {"L0", "孙八", "K8", "", "", "6222L0"},
                                         {"L1", "周九", "K8", "", "", "6222L1"}};
    for (const QStringList& s : students) {
        if (!s[0].startsWith('L')) p.Exec(student, {s[0], s[1], s[2], s[3], s[4]});
        p.Exec(ledger, {s[0], s[1], s[2], s[5]});
    }
    p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Reason, reMode, bankno, pcode, "
           "Proname, refund1, rmark) values ('2013000001', 1, '张三', '2013', ?, 'A1', '退学', '银行', '6222A1', "
           "'101', '学费', ?, 0)",
           {QDate(2013, 5, 6), db::Money::FromText("600").ToBind()});
}

// Each refund line as "idnum|bankno|amount", by number and line.
QStringList RefundPayers(Program& p) {
    QSqlQuery q = p.t.conn().Exec("select idnum, bankno, refund1 from re_receipts order by snum, srows");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + db::Money::FromVariant(q.value(2)).ToFixed();
    return rows;
}

}  // namespace

class RefundTest : public QObject {
    Q_OBJECT
private slots:
    void numbers_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("next");
        QTest::newRow("none on file") << "" << "2013" << "2013000001";
        QTest::newRow("41") << "2013000041" << "2013" << "2013000042";
        QTest::newRow("9") << "2013000009" << "2013" << "2013000010";
        QTest::newRow("99") << "2013000099" << "2013" << "2013000100";
        QTest::newRow("9999") << "2013009999" << "2013" << "2013010000";
        QTest::newRow("99998") << "2013099998" << "2013" << "2013099999";
        QTest::newRow("another year") << "2012000041" << "2013" << "2013000001";
        QTest::newRow("trailing blanks") << "2013000041  " << "2013" << "2013000042";
        QTest::newRow("the last of the year") << "2013099999" << "2013" << "";
        QTest::newRow("a year of blanks") << "" << "    " << "";
        QTest::newRow("a typed year") << "" << "13" << "";
    }
    void numbers() {
        QFETCH(QString, last);
        QFETCH(QString, year);
        QTEST(refund::NextRefundSlipNumber(last, year), "next");
    }

    // an earlier year follows its own series; a year used up refuses "增加"
    void numbersOfTheChosenYear() {
        Program p;
        Seed(p);
        Insert(p, "2013000002", 1, kId, "学费", "100");
        Insert(p, "2014000007", 1, kId, "学费", "100");
        Insert(p, "2012099999", 1, kId, "学费", "100");
        // full-width digits: not of the series, on any server
        Insert(p, "2013０００００９", 1, kId, "学费", "100");
        // a serial not all digits 0 to 9, though above the others by code
        // point: not of the series either
        Insert(p, "20130000１1", 1, kId, "学费", "100");
        Insert(p, "201300000a", 1, kId, "学费", "100");
        QString refusal;
        QCOMPARE(refund::NextNumberOfYear(p.t.conn(), "2013", &refusal), QString("2013000003"));
        QCOMPARE(refund::NextNumberOfYear(p.t.conn(), "2015", &refusal), QString("2015000001"));
        QCOMPARE(refund::NextNumberOfYear(p.t.conn(), "2012", &refusal), QString());
        QCOMPARE(refusal, refund::kNumbersUsedUp);

        Open();
        FindPayer(kId);
        tf->ComboBox1->setEditText("2012");
        Reply();
        Click(tf, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|本年度退费单据编号已用完。"});
        QCOMPARE(tf->ToolButton5->text(), QString("增加"));
        for (const QString year : {"", "20x3", " 201"}) {
            tf->ComboBox1->setEditText(year);
            Reply();
            Click(tf, "ToolButton5");
            QCOMPARE(Boxes(), QStringList{"错误信息|error|请选择退费年份。"});
        }
        tf->close();
    }

    // Two workstations start a voucher of one year: both are shown the same
    // number, the one that stores second gets the next.
    void twoWorkstationsNeverShareANumber() {
        Program p;
        Seed(p);
        Open();
        StartVoucher();
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        // the other workstation stores its voucher first
        auto other = Other(p);
        other->Exec("insert into re_receipts (snum, srows, idnum, schoolyear, refund1) values ('2013000001', 1, '9', "
                    "'2013', 50)");
        TypeLine(1, "学费", "1500");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(tf->Label16->text(), QString("2013000002"));
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000002' and idnum = ?", {kId}), 1);
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000001'"), 1);
        tf->close();
    }

    // Two workstations store 200 new vouchers each at once: 400 vouchers,
    // each of one payer with both its lines; none is refused.
    void twoWorkstationsStoreNewVouchersAtOnce() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("one writer at a time on SQLite");
        Program p;
        Seed(p);
        QString failures[2];
        const auto store = [&](int w) {
            db::Connection c;
            c.Open(p.t.settings());
            for (int i = 0; i < 200; ++i) try {
                    StoreNewVoucher(c, w == 0 ? "A" : "B");
                } catch (const db::DbError& e) {
                    failures[w] = e.message();
                }
        };
        std::thread first(store, 0), second(store, 1);
        first.join();
        second.join();
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QCOMPARE(p.t.Count("re_receipts"), 800);
        QCOMPARE(WholeVouchers(p, "A"), 200);
        QCOMPARE(WholeVouchers(p, "B"), 200);
        QCOMPARE(p.Scalar("select max(snum) from re_receipts"), QString("2013000400"));
    }

    // The window saves 60 new vouchers while another workstation stores its
    // own in a loop: each save waits for the other's write and says
    // "保存成功。" (on SQLite too, where a save that reads the ledger card
    // before it writes was refused at once), and every voucher holds its
    // own payer's lines only.
    void theWindowSavesBesideAnotherWorkstation() {
        Program p;
        Seed(p);
        Open();
        std::atomic<bool> done = false;
        QString failure;
        std::thread other([&] {
            db::Connection c;
            c.Open(p.t.settings());
            // a save every few hundredths of a second, each holding its
            // write open a while, as a save of several rows does; it
            // stores vouchers all along
            while (!done) {
                try {
                    db::Transaction tx(&c);
                    StoreNewVoucher(c, "320");
                    QThread::msleep(10);
                    tx.Commit();
                } catch (const db::DbError& e) {
                    failure = e.message();
                }
                QThread::msleep(20);
            }
        });
        const auto stop = qScopeGuard([&] {
            done = true;
            if (other.joinable()) other.join();
        });
        for (int i = 0; i < 60; ++i) {
            StartVoucher();
            TypeLine(1, "学费", "10");
            Click(tf, "ToolButton11");
            TypeLine(2, "住宿费", "20");
            Save();
            QCOMPARE(Boxes(), QStringList{kSaved});
        }
        done = true;
        other.join();
        QCOMPARE(WholeVouchers(p, kId), 60);
        QVERIFY(WholeVouchers(p, "320") > 0);
        QCOMPARE(WholeVouchers(p), p.Scalar("select count(distinct snum) from re_receipts").toInt());
        QCOMPARE(failure, QString());
        tf->close();
    }

    // Saves refused while another workstation stores its vouchers (each
    // holds its write longer than the window waits): a refused "保存" or
    // "增行" of a new voucher says that the lines "增行" stored stay stored; a
    // refused "放弃" keeps them on screen, still being added, and one that
    // goes through removes them. "删除" of a voucher shown then ends with the
    // voucher deleted, or with a box saying why not.
    void refusedSavesBesideAnotherWorkstation() {
        Program p;
        Seed(p);
        Open();
        db::Connection::Main()->Exec(Backend() == db::Backend::PostgreSQL ? "SET lock_timeout = 200"
                                                                          : "PRAGMA busy_timeout = 200");
        const auto whileOtherStores = [&](const QString& button) {
            WhileOthersTransactionIsOpen(
                p.t.settings(), [](db::Connection& other) { StoreNewVoucher(other, "320"); },
                [&] { Click(tf, button); }, kUntilDone);
        };
        const QString busy = db::BusyWriteLine();
        const QString stayed = QStringLiteral("增行时已保存的退费项目仍保存在单据2013000001中。");
        StartVoucher();
        TypeLine(1, "学费", "10");
        Click(tf, "ToolButton11");
        TypeLine(2, "住宿费", "20");
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000001'"), 1);
        for (const QString button : {"ToolButton3", "ToolButton11"}) {
            Reply();
            whileOtherStores(button);
            QCOMPARE(Boxes(), QStringList{"错误信息|error|保存失败。" + stayed + busy});
        }
        Reply();
        whileOtherStores("ToolButton5");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有放弃。" + stayed + busy});
        QCOMPARE(tf->ToolButton5->text(), QString("放弃"));
        QVERIFY(tf->Label16->isVisible());
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        QCOMPARE(Lines(), (QStringList{"学费 101 10", "住宿费 102 20", "-"}));
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000001'"), 1);
        Click(tf, "ToolButton5");
        QCOMPARE(p.t.Count("re_receipts", "idnum = ?", {kId}), 0);
        QCOMPARE(tf->ToolButton5->text(), QString("增加"));
        QVERIFY(!tf->Label16->isVisible());

        StartVoucher();
        TypeLine(1, "学费", "30");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        const QString shown = tf->Label16->text();
        QCOMPARE(p.t.Count("re_receipts", "snum = ? and idnum = ?", {shown, kId}), 1);
        FindPayer(kId);  // the save emptied the payer boxes
        const QString question = "提示|question|您是否要删除该退费单据？\n单据编号：" + shown + "\n退费人：张三\n退费合计：30.00";
        Reply(ui::Answer::Yes);
        Reply();
        whileOtherStores("ToolButton2");
        QCOMPARE(Boxes(), (QStringList{question, "错误信息|error|不能执行删除操作，请保存或放弃后重试。" + busy}));
        QCOMPARE(tf->Label16->text(), shown);
        QCOMPARE(p.t.Count("re_receipts", "snum = ?", {shown}), 1);
        Reply(ui::Answer::Yes);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{question});
        QCOMPARE(p.t.Count("re_receipts", "idnum = ?", {kId}), 0);
        QCOMPARE(p.t.Count("re_receipts", "idnum = '320'"), 2 * 4);
        tf->close();
    }

    // A three-line voucher: each "增行" stores the line left, "保存" the
    // last; every row carries the same head.
    void aThreeLineVoucher() {
        Program p;
        Seed(p);
        Open();
        FindPayer(kId);
        QCOMPARE(tf->Edit4->text(), QString("张三"));
        QCOMPARE(tf->Edit18->text(), QString("6222001"));
        Click(tf, "ToolButton5");
        QCOMPARE(tf->ToolButton5->text(), QString("放弃"));
        QCOMPARE(tf->Label20->text(), QString("6222001"));
        QCOMPARE(tf->Edit9->text(), QString("张三"));
        for (const char* name : {"ToolButton1", "ToolButton4", "ToolButton2", "ToolButton6", "ToolButton7",
                                 "ToolButton15", "ToolButton14", "ToolButton8"})
            QVERIFY2(!tf->findChild<QToolButton*>(name)->isEnabled(), name);
        tf->ComboBox6->setEditText("银行");
        tf->Edit10->setText("退学 O'Neil");
        tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        Click(tf, "ToolButton11");
        QCOMPARE(p.t.Count("re_receipts"), 0);
        TypeLine(1, "学费", "1500");
        QCOMPARE(tf->Edit11->text(), QString("101"));
        Click(tf, "ToolButton11");
        QCOMPARE(p.t.Count("re_receipts"), 1);
        TypeLine(2, "住宿费", "100.5");
        Click(tf, "ToolButton11");
        TypeLine(3, "教材费", "0.25");
        QCOMPARE(tf->Edit17->text(), QString("1600.75"));
        QCOMPARE(tf->Label12->text(), QString(" 壹仟陆佰元零柒角伍分"));
        Click(tf, "ToolButton11");  // a fourth line there is not
        QCOMPARE(p.t.Count("re_receipts"), 2);
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        const QString head = kHead + "2013-05-06,退学 O'Neil,银行,6222001,0,0";
        QCOMPARE(Rows(p), (QStringList{"2013000001 1 学费 101 1500|" + head, "2013000001 2 住宿费 102 100.5|" + head,
                                        "2013000001 3 教材费 103 0.25|" + head}));
        QCOMPARE(tf->ToolButton5->text(), QString("增加"));
        QVERIFY(tf->ToolButton1->isEnabled() && !tf->ToolButton3->isEnabled() && !tf->ToolButton11->isEnabled());
        QCOMPARE(tf->Edit2->text(), QString());  // the payer boxes are emptied
        tf->close();
    }

    // A withdrawn student's full refund marks his withholding rows of the
    // year under his card (his own or those without an ID), his cash
    // vouchers and his ledger row of the year, nothing of another year,
    // student or card; without a card only the withholding rows stay unmarked.
    void aFullRefundMarksTheYearsRows() {
        Program p;
        Seed(p);
        for (const char* table : {"ktuition", "kaccommodation", "kbookfee"})
            p.Exec(QStringLiteral("insert into %1 (bankno, schoolyear, idnum) values ('6222001', '2013', ?), "
                                  "('6222001', '2013', NULL), ('6222001', '2013', '320'), ('6222001', '2014', ?), "
                                  "('6222999', '2013', ?)")
                       .arg(QLatin1String(table)),
                   {kId, kId, kId});
        p.Exec("insert into kMitraining (bankno, schoolyear, idnum) values ('6222001', '2013', ?)", {kId});
        p.Exec("insert into receipt (idnum, schoolyear) values (?, '2013'), (?, '2014'), ('320', '2013')", {kId, kId});
        p.Exec("insert into costdata (idnum, stuname, schoolyear) values (?, '张三', '2014')", {kId});
        Open();
        StartVoucher();
        tf->CheckBox1->setChecked(true);
        TypeLine(1, "学费", "1500");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        const auto marked = [&](const QString& sql) {
            QStringList rows;
            QSqlQuery q = p.t.conn().Exec(sql);
            while (q.next()) rows << q.value(0).toString();
            rows.sort();  // the back ends order NULL and '-' differently
            return rows;
        };
        for (const char* table : {"ktuition", "kaccommodation", "kbookfee"})
            QCOMPARE(marked(QStringLiteral("select COALESCE(idnum, '-') || ' ' || schoolyear || ' ' || bankno from %1 "
                                           "where dcmark = 1")
                                .arg(QLatin1String(table))),
                     (QStringList{"-" " 2013 6222001", kId + " 2013 6222001"}));
        QCOMPARE(marked("select idnum || ' ' || schoolyear || dcmark1 || dcmark2 || dcmark3 from receipt "
                        "order by idnum, schoolyear"),
                 (QStringList{kId + " 2013111", kId + " 2014000", "320 2013000"}));
        QCOMPARE(marked("select idnum || ' ' || schoolyear from costdata where bz2 = 1"), QStringList{kId + " 2013"});
        QCOMPARE(p.t.Count("kMitraining", "dcmark = 1"), 0);
        tf->close();
    }

    // A payer without a card (李四, in the ledger only): no withholding row
    // is flagged, not even those without a card; his cash vouchers and his
    // ledger row of the year are, and the operator is told once for the
    // voucher of two lines.
    void aFullRefundWithoutACard() {
        Program p;
        Seed(p);
        for (const char* table : {"ktuition", "kaccommodation", "kbookfee"})
            p.Exec(QStringLiteral("insert into %1 (bankno, schoolyear, idnum) values ('', '2013', '320'), "
                                  "('', '2013', NULL), (NULL, '2013', '320'), ('6222001', '2013', ?)")
                       .arg(QLatin1String(table)),
                   {kId});
        p.Exec("insert into receipt (idnum, schoolyear) values ('320', '2013'), (?, '2013')", {kId});
        Open();
        tf->Edit1->setText("T9");
        Leave(tf->Edit1);
        QCOMPARE(tf->Edit18->text(), QString());
        Click(tf, "ToolButton5");
        tf->ComboBox6->setEditText("现金");
        tf->Edit10->setText("退学");
        Click(tf, "ToolButton11");
        tf->CheckBox1->setChecked(true);
        TypeLine(1, "学费", "1500");
        // said once for the voucher, at the first line stored
        Reply();
        Click(tf, "ToolButton11");
        TypeLine(2, "住宿费", "200");
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), (QStringList{"提示信息|information|没有该同学的银行卡号，银行代扣记录没有做全额退费标记。", kSaved}));
        for (const char* table : {"ktuition", "kaccommodation", "kbookfee"})
            QCOMPARE(p.t.Count(table, "dcmark = 1"), 0);
        QCOMPARE(p.t.Count("receipt", "dcmark1 = 1 and dcmark2 = 1 and dcmark3 = 1"), 1);
        QCOMPARE(p.t.Count("receipt", "dcmark1 = 1 and idnum = '320'"), 1);
        QCOMPARE(p.t.Count("costdata", "bz2 = 1"), 1);
        QCOMPARE(p.t.Count("costdata", "bz2 = 1 and idnum = '320'"), 1);
        QCOMPARE(p.t.Count("re_receipts", "txbz = 1 and idnum = '320' and bankno = ''"), 2);
        tf->close();
    }

    // "放弃" removes the lines stored so far; "保存" without a line stored
    // or open refuses
    void abandoningANewVoucher() {
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "10");
        Open();
        StartVoucher();
        TypeLine(1, "学费", "1500");
        Click(tf, "ToolButton11");
        TypeLine(2, "住宿费", "800");
        Click(tf, "ToolButton11");
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000002'"), 2);
        Click(tf, "ToolButton5");
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000002'"), 0);
        QCOMPARE(p.t.Count("re_receipts"), 1);
        QCOMPARE(tf->ToolButton5->text(), QString("增加"));
        QVERIFY(!tf->Label16->isVisible() && tf->Label16->text().isEmpty());

        // 增加 and 保存 at once: nothing to store
        FindPayer(kId);
        Click(tf, "ToolButton5");
        tf->ComboBox6->setEditText("现金");
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有输入退费项目，不能保存。"});
        QCOMPARE(tf->ToolButton5->text(), QString("放弃"));
        Click(tf, "ToolButton5");
        QCOMPARE(p.t.Count("re_receipts"), 1);
        tf->close();
    }

    void badInput_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::newRow("letters in the amount") << kId << "2013" << "12a" << "银行" << "错误信息|error|保存失败。";
        QTest::newRow("no amount") << kId << "2013" << "" << "银行" << "错误信息|error|保存失败。";
        QTest::newRow("no form") << kId << "2013" << "12" << ""
                                 << "错误信息|error|身份证号、姓名和退费形式不能为空，保存失败。";
        QTest::newRow("an ID too long") << kId + "99" << "2013" << "12" << "银行"
                                        << "错误信息|error|身份证号太长，不能超过18个字。";
    }
    // refused or failed: nothing stored, the line stays open for a
    // corrected save, which stores it
    void badInput() {
        QFETCH(QString, id);
        QFETCH(QString, year);
        QFETCH(QString, amount);
        QFETCH(QString, form);
        QFETCH(QString, box);
        Program p;
        Seed(p);
        Open();
        StartVoucher("it's 'quoted'", form);
        tf->Edit2->setText(id);
        tf->ComboBox1->setEditText(year);
        TypeLine(1, "学费", "1");
        tf->AmountBox(1)->setText(amount);
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{box});
        QCOMPARE(p.t.Count("re_receipts"), 0);
        QCOMPARE(tf->ToolButton5->text(), QString("放弃"));
        QVERIFY(tf->LineVisible(1));
        tf->Edit2->setText(kId);
        tf->ComboBox1->setEditText("2013");
        tf->ComboBox6->setEditText("现金");
        tf->AmountBox(1)->setText("12.5");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Rows(p), QStringList{"2013000001 1 学费 101 12.5|" + kHead + QDate::currentDate().toString(Qt::ISODate) +
                                      ",it's 'quoted',现金,6222001,0,0"});
        tf->close();
    }

    // A line is stored with its item, never with its amount alone, and the
    // item with its code, as the refund's form is counted by the summaries:
    // each only as its list offers it. Another level chosen, whose items the
    // lines' items are not, a line typed without one, and an item or a form
    // typed over, are refused by 增行 and 保存 alike, naming the box and the
    // line, nothing stored; once the level, the items and the form are
    // chosen again the save stores them.
    void aLineIsStoredWithItsItem_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refused");
        const QString first = QStringLiteral("第1行的退费项目不能为空，保存失败。");
        const QString other = QStringLiteral("第1行的退费项目“学费”不在列表中，请从列表中选择，不能保存。");
        const QString level = QStringLiteral("level 大学专科");
        QTest::newRow("another level, 保存") << QStringList{"start", "line 学费 100", level} << "ToolButton3" << other;
        QTest::newRow("another level, 增行") << QStringList{"start", "line 学费 100", level} << "ToolButton11" << other;
        QTest::newRow("no item typed, 保存") << QStringList{"start", "amount 100"} << "ToolButton3" << first;
        QTest::newRow("another level after a line stored, 增行")
            << QStringList{"start", "line 学费 100", "click ToolButton11", "line2 住宿费 50", level} << "ToolButton11"
            << other + "增行时已保存的退费项目仍保存在单据2013000001中。";
        QTest::newRow("another level while changing") << QStringList{"three", "click ToolButton4", level}
                                                      << "ToolButton3" << other;
        // an item or a form typed over
        const QString rest = QStringLiteral("不在列表中，请从列表中选择，不能保存。");
        QTest::newRow("an item typed over, 保存") << QStringList{"start", "line 学费X 100"} << "ToolButton3"
                                                   << "第1行的退费项目“学费X”" + rest;
        QTest::newRow("an item typed over, 增行") << QStringList{"start", "line 学费X 100"} << "ToolButton11"
                                                   << "第1行的退费项目“学费X”" + rest;
        QTest::newRow("line 2 typed over, a line stored")
            << QStringList{"start", "line 学费 100", "click ToolButton11", "line2 住宿 5"} << "ToolButton11"
            << "第2行的退费项目“住宿”" + rest + "增行时已保存的退费项目仍保存在单据2013000001中。";
        QTest::newRow("支票 typed as the form") << QStringList{"start 支票", "line 学费 100"} << "ToolButton3"
                                                << "退费形式“支票”" + rest;
        QTest::newRow("银行卡 typed as the form") << QStringList{"start 银行卡", "line 学费 100"} << "ToolButton11"
                                                  << "退费形式“银行卡”" + rest;
        QTest::newRow("an item typed over while changing")
            << QStringList{"three", "click ToolButton4", "line3 教材 1"} << "ToolButton3"
            << "第3行的退费项目“教材”" + rest;
    }
    void aLineIsStoredWithItsItem() {
        QFETCH(QStringList, steps);
        QFETCH(QString, button);
        QFETCH(QString, refused);
        Program p;
        Seed(p);
        Open();
        LineSteps(steps);
        const QStringList before = Rows(p);
        Reply();
        Click(tf, button);
        QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused});
        QCOMPARE(Rows(p), before);
        QVERIFY(tf->ToolButton3->isEnabled());  // still under way
        ChooseLevel("大学本科");
        if (tf->ComboBox6->findText(tf->ComboBox6->currentText()) < 0) tf->ComboBox6->setEditText("现金");
        for (int line = 1; line <= 3; ++line)
            if (tf->LineVisible(line) && tf->ItemBox(line)->findText(tf->ItemBox(line)->currentText()) < 0)
                TypeLine(line, "教材费", "7");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QVERIFY(!Rows(p).isEmpty());
        QCOMPARE(p.t.Count("re_receipts", "coalesce(Proname, '') = '' or coalesce(pcode, '') = ''"), 0);
        tf->close();
    }

    // the lookup: register first, then the ledger of the refund year; a
    // payer not found empties the card
    // As the operator sees the window: the year list opens at the year
    // shown, every tool button's picture is as large as the bar's, and the ID
    // and card boxes show their numbers whole.
    void theWindowAsShown() {
        Program p;
        QVERIFY(ShowActive(tf));
        tf->ComboBox1->setFocus();
        QVERIFY(Press(tf->ComboBox1, Qt::Key_Down, Qt::AltModifier));
        QVERIFY(tf->ComboBox1->view()->isVisible());
        QCOMPARE(tf->ComboBox1->view()->currentIndex().data().toString(), QString::number(QDate::currentDate().year()));
        QVERIFY(Press(tf->ComboBox1->view(), Qt::Key_Escape));
        for (QToolButton* b : tf->ToolBar1->findChildren<QToolButton*>())
            if (b->isVisible() && !b->icon().isNull())
                QCOMPARE(b->icon().actualSize(tf->ToolBar1->iconSize()).height(), tf->ToolBar1->iconSize().height());
        QVERIFY(ShowsWhole(tf->Edit2, "11010519491231002X"));
        QVERIFY(ShowsWhole(tf->Edit18, "6222020200112233445"));
        tf->close();
    }

    void payerLookup() {
        Program p;
        Seed(p);
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        tf->Edit1->setText("T9");
        Leave(tf->Edit1);
        QCOMPARE(tf->Edit4->text(), QString("李四"));
        QCOMPARE(tf->Edit2->text(), QString("320"));
        FindPayer(kId.toLower());
        QCOMPARE(tf->Edit18->text(), QString("6222001"));
        const QString notFound = QStringLiteral("提示信息|error|在收费信息中未找到您查询的同学。");
        // left by Tab: the message and the focus moves
        tf->ComboBox1->setEditText("2014");
        tf->Edit1->setFocus();
        tf->Edit1->setText("T9' or '1'='1");
        Reply();
        QVERIFY(Press(tf->Edit1, Qt::Key_Tab));
        QCOMPARE(Boxes(), QStringList{notFound});
        QCOMPARE(FocusName(), QString("Edit2"));
        QCOMPARE(tf->Edit18->text(), QString());
        QCOMPARE(tf->Edit4->text(), QString("张三"));  // the other boxes keep what they showed
        tf->Edit2->setText("999");
        Reply();
        QVERIFY(Press(tf->Edit2, Qt::Key_Tab));
        QCOMPARE(Boxes(), QStringList{notFound});
        QCOMPARE(FocusName(), QString("Edit4"));
        tf->Edit4->setText("王五");
        Reply();
        QVERIFY(Press(tf->Edit4, Qt::Key_Tab));
        QCOMPARE(Boxes(), QStringList{notFound});
        QCOMPARE(FocusName(), QString("Edit18"));
        // "清除" also forgets the card
        FindPayer(kId);
        Click(tf, "ToolButton13");
        QCOMPARE(tf->Edit18->text(), QString());
        QCOMPARE(tf->Edit2->text(), QString());
        tf->close();
    }

    // A key typed into its box, the focus left there, and 增加 clicked (the
    // tool buttons take no focus): the look-up runs first, so that the
    // voucher's 退费人姓名 and card are the student's found; the posting then
    // reaches his ledger row and his withholding row, matched by ID and name,
    // and no other student's.
    void aKeyTypedThenAdd_data() {
        QTest::addColumn<QString>("before");  // an ID looked up first, or ""
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("idnum");  // the student the voucher is for
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("card");
        QTest::newRow("张三's ID") << "" << "Edit2" << kId << kId << "张三" << "6222001";
        QTest::newRow("张三's examinee number") << "" << "Edit1" << "T3" << kId << "张三" << "6222001";
        QTest::newRow("李四's name") << "" << "Edit4" << "李四" << "320" << "李四" << "";
        QTest::newRow("李四's ID over 张三's") << kId << "Edit2" << "320" << "320" << "李四" << "";
    }
    void aKeyTypedThenAdd() {
        QFETCH(QString, before);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, idnum);
        QFETCH(QString, name);
        QFETCH(QString, card);
        Program p;
        Seed(p);
        Withhold(p, "ktuition", "3000");
        p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno, tuition, r_tuition, c_tuition) values "
               "('2013', '320', '李四', '', ?, 100, 40)",
               {db::Money::FromText("3000").ToBind()});
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        if (!before.isEmpty()) FindPayer(before);
        TypeInto(tf->findChild<QLineEdit*>(box), typed);
        Click(tf, "ToolButton5");
        QCOMPARE(tf->Edit9->text(), name);
        QCOMPARE(tf->Label20->text(), card);
        tf->ComboBox6->setEditText("银行");
        tf->Edit10->setText("退学");
        tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        Click(tf, "ToolButton11");
        TypeLine(1, "学费", "600");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Rows(p), QStringList{"2013000001 1 学费 101 600|" + name + "," + idnum +
                                      ",2013,2013-05-06,退学,银行," + card + ",0,0"});
        const QStringList withheld = Withheld(p);
        PostMay();
        QCOMPARE(Boxes().size(), 2);
        const QString other = idnum == kId ? "320" : kId;
        QCOMPARE(Ledger(p, idnum), QString("600.00|0.00|0.00|0.00|600.00"));
        QCOMPARE(Ledger(p, other), QString("0.00|0.00|0.00|0.00|0.00"));
        const int mine = idnum == kId ? 0 : 1;
        QCOMPARE(Withheld(p).value(mine), QString("ktuition 600.00 3060.00 2460.00"));
        QCOMPARE(Withheld(p).value(1 - mine), withheld.value(1 - mine));
        tf->close();
    }

    // A new voucher shows no total of the voucher shown before, and 增行
    // puts the focus into the new line's item box, the line empty.
    void aNewVoucherStartsEmpty() {
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "500");
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        Click(tf, "ToolButton6");
        QCOMPARE(tf->Edit17->text(), QString("500"));
        FindPayer(kId);
        Click(tf, "ToolButton5");
        QCOMPARE(tf->Edit17->text(), QString());
        QCOMPARE(tf->Label12->text(), QString());
        tf->ComboBox6->setEditText("银行");
        tf->ComboBox2->setFocus();
        Click(tf, "ToolButton11");
        QTRY_COMPARE(FocusName(), QString("ComboBox3"));
        QCOMPARE(Lines(), (QStringList{"  ", "-", "-"}));
        TypeLine(1, "学费", "600");
        Click(tf, "ToolButton11");
        QTRY_COMPARE(FocusName(), QString("ComboBox4"));
        QCOMPARE(Lines(), (QStringList{"学费 101 600", "  ", "-"}));
        Click(tf, "ToolButton5");
        QCOMPARE(p.t.Count("re_receipts"), 1);
        tf->close();
    }

    // The student a save writes for on every path that shows a payer: a
    // look-up while a voucher is added or changed, a voucher shown by ▼,
    // 查询 or 删除, 放弃 of a change, a name typed. Every payer box, 退费人
    // 姓名 and the card label show the one student the voucher is then
    // stored for, or the save is refused naming the place that differs;
    // after 记账 each student's ledger and withholding row took the same
    // refunds, none of another's.
    void theStudentShownIsTheOneSaved_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("student");  // the new or changed voucher's; "" when refused
        QTest::addColumn<QString>("refused");  // the box of a refused save
        QTest::addColumn<QString>("zhang");    // the refunds posted of 张三, of 李四
        QTest::addColumn<QString>("li");
        const QStringList add{"click ToolButton5", "voucher", "click ToolButton11", "line 学费 600"};
        QTest::newRow("增加, 李四's ID typed and left")
            << QStringList{"find " + kId} + add + QStringList{"full", "type Edit2 320", "leave Edit2"} << "李四" << ""
            << "500.00" << "900.00";
        QTest::newRow("修改 of 张三's, 李四's ID typed and left")
            << QStringList{"find " + kId, "click ToolButton6", "click ToolButton4", "line 学费 600", "full",
                           "type Edit2 320", "yes", "leave Edit2"}
            << "李四" << "" << "0.00" << "900.00";
        QTest::newRow("a 姓名 typed before 增加")
            << QStringList{"find " + kId, "type Edit4 王五", "reply", "leave Edit4"} + add << "" << "姓名“王五”"
            << "500.00" << "300.00";
        QTest::newRow("退费人姓名 typed over")
            << QStringList{"find " + kId} + add + QStringList{"type Edit9 李四"} << "" << "退费人姓名“李四”" << "500.00"
            << "300.00";
        QTest::newRow("▼ to 李四's voucher, 增加")
            << QStringList{"find " + kId, "click ToolButton7"} + add << "李四" << "" << "500.00" << "900.00";
        QTest::newRow("查询 after 李四 and 清除, 增加")
            << QStringList{"find 320", "click ToolButton13", "click ToolButton1"} + add
            << "张三" << "" << "1100.00" << "300.00";
        QTest::newRow("删除 shows 李四's voucher, 增加")
            << QStringList{"find " + kId, "click ToolButton6", "yes", "click ToolButton2"} + add << "李四" << ""
            << "0.00" << "900.00";
        QTest::newRow("放弃 of a change after 李四 was looked up, 增加")
            << QStringList{"click ToolButton6", "click ToolButton4", "yes", "find 320", "click ToolButton4"} + add << "张三"
            << "" << "1100.00" << "300.00";
    }
    void theStudentShownIsTheOneSaved() {
        QFETCH(QStringList, steps);
        QFETCH(QString, student);
        QFETCH(QString, refused);
        QFETCH(QString, zhang);
        QFETCH(QString, li);
        Program p;
        OpenOverTwo(p);
        Walk(steps);
        QVERIFY(Boxes().size() <= 1);  // a look-up that found nobody
        const QStringList before = Rows(p);
        if (!student.isEmpty()) QCOMPARE(PayerShown(), PayerOf(student));
        const bool full = tf->CheckBox1->isChecked();
        Reply();
        Click(tf, "ToolButton3");
        if (student.isEmpty()) {
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused + "与查到的学生不符，没有保存，请重新查询学生后再保存。"});
            QCOMPARE(Rows(p), before);
            Click(tf, "ToolButton5");  // 放弃
        } else {
            QCOMPARE(Boxes(), QStringList{kSaved});
            const QStringList facts = PayerOf(student);
            QCOMPARE(p.t.Count("re_receipts", "refund1 = 600"), 1);
            QCOMPARE(p.Scalar("select stuname || '|' || idnum || '|' || bankno from re_receipts where refund1 = 600"),
                     facts[3] + "|" + facts[1] + "|" + facts[8]);
        }
        PostMay(2, QDate(2013, 4, 1));
        QCOMPARE(Boxes().size(), 2);
        QCOMPARE(Ledger(p), zhang + "|0.00|0.00|0.00|" + zhang);
        QCOMPARE(Ledger(p, "320"), li + "|0.00|0.00|0.00|" + li);
        // the withholding rows took what the ledger did, matched by ID and name
        QCOMPARE(Withheld(p).value(0).section(' ', 1, 1), zhang);
        QCOMPARE(Withheld(p).value(1).section(' ', 1, 1), li);
        const QString marked = full && !student.isEmpty() ? PayerOf(student)[1] : QString();
        QCOMPARE(p.Scalar("select COALESCE(max(idnum), '') from costdata where bz2 = 1"), marked);
        QCOMPARE(p.Scalar("select COALESCE(max(idnum), '') from ktuition where dcmark = 1"), marked);
        tf->close();
    }

    // 增行 stores the lines so far under the same checks as 保存: after 清除
    // there is no payer, and nothing is stored.
    void addingALineAfterClearing() {
        Program p;
        Seed(p);
        Open();
        StartVoucher();
        TypeLine(1, "学费", "600");
        Click(tf, "ToolButton13");
        Reply();
        Click(tf, "ToolButton11");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|身份证号、姓名和退费形式不能为空，保存失败。"});
        QCOMPARE(p.t.Count("re_receipts"), 0);
        QVERIFY(tf->LineVisible(1) && !tf->LineVisible(2));
        FindPayer(kId);
        Click(tf, "ToolButton11");
        QVERIFY(Boxes().isEmpty());
        QCOMPARE(Rows(p), QStringList{"2013000001 1 学费 101 600|" + kHead + QDate::currentDate().toString(Qt::ISODate) +
                                      ",退学,银行,6222001,0,0"});
        Click(tf, "ToolButton5");
        tf->close();
    }

    void aNumberTypedAfterTheLookup_data() {
        QTest::addColumn<bool>("modify");      // 修改 of 张三's stored voucher of 500, else 增加
        QTest::addColumn<bool>("fullRefund");  // 退学学生全额退费 ticked
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refused");  // the box's caption; "" when saved
        for (const bool modify : {false, true})
            for (const bool full : {false, true})
                QTest::addRow("%s, 李四's ID%s", modify ? "修改" : "增加", full ? ", full refund" : "")
                    << modify << full << "Edit2" << "320" << "身份证号";
        QTest::newRow("增加, 李四's examinee number") << false << false << "Edit1" << "T9" << "考生号";
        QTest::newRow("修改, a student number") << true << true << "Edit3" << "S9" << "学号";
        QTest::newRow("增加, 李四's card") << false << true << "Edit18" << "6222320" << "银行卡号";
        QTest::newRow("修改, 张三's examinee number") << true << false << "Edit1" << "T3" << "";
        QTest::newRow("增加, 张三's ID in small letters") << false << false << "Edit2" << kId.toLower() << "";
    }
    // A payer number or card typed over after 张三 was shown, the focus left
    // in its box, then "保存": the voucher, its posting and a full refund
    // would go to another student. Refused when it is not 张三's (under
    // "修改", the voucher's own student's), and then a posting changes none
    // of 李四's rows and only as much of 张三's as was stored before.
    void aNumberTypedAfterTheLookup() {
        QFETCH(bool, modify);
        QFETCH(bool, fullRefund);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        Program p;
        Seed(p);
        p.Exec("update costdata set bankno = '6222320' where idnum = '320'");
        Withhold(p, "ktuition", "3000");
        p.Exec("insert into ktuition (schoolyear, idnum, stuname, bankno, tuition, r_tuition, c_tuition) values "
               "('2013', '320', '李四', '6222320', ?, 100, 40)",
               {db::Money::FromText("3000").ToBind()});
        if (modify) Insert(p, "2013000001", 1, kId, "学费", "500");
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        if (modify) {
            Click(tf, "ToolButton6");
            Click(tf, "ToolButton4");
        } else {
            StartVoucher();
            tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        }
        TypeLine(1, "学费", "600");
        tf->CheckBox1->setChecked(fullRefund);
        const QStringList before = Rows(p);
        const QString hisRow = Withheld(p).value(1);  // 李四's
        TypeInto(tf->findChild<QLineEdit*>(box), typed);
        Save();
        if (refused.isEmpty()) {
            QCOMPARE(Boxes(), QStringList{kSaved});
            QCOMPARE(p.t.Count("re_receipts", "idnum = ? and refund1 = 600", {kId}), 1);
        } else {
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused + "“" + typed +
                                          "”与查到的学生不符，没有保存，请重新查询学生后再保存。"});
            QCOMPARE(Rows(p), before);
        }
        if (tf->Bar->Mode() != ui::EditMode::Browse) Click(tf, modify ? "ToolButton4" : "ToolButton5");  // 放弃
        const bool posted = modify || refused.isEmpty();
        PostMay(posted ? 2 : 1);
        QCOMPARE(Boxes().size(), posted ? 2 : 1);
        QCOMPARE(Ledger(p, "320"), QString("0.00|0.00|0.00|0.00|0.00"));
        QCOMPARE(Withheld(p).value(1), hisRow);
        const QString zhang = refused.isEmpty() ? "600.00" : modify ? "500.00" : "0.00";
        QCOMPARE(Ledger(p), zhang + "|0.00|0.00|0.00|" + zhang);
        const bool marked = refused.isEmpty() && fullRefund;
        QCOMPARE(p.t.Count("costdata", "bz2 = 1"), marked ? 1 : 0);
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1"), marked ? 1 : 0);
        QCOMPARE(p.t.Count("costdata", "bz2 = 1 and idnum = '320'"), 0);
        QCOMPARE(p.t.Count("ktuition", "dcmark = 1 and idnum = '320'"), 0);
        tf->close();
    }

    // "修改" of two lines and the reason: each line into its own row, the
    // head into every row
    void modifyingTwoLinesAndTheReason() {
        Program p;
        Seed(p);
        Open();
        SaveThreeLines();
        Click(tf, "ToolButton4");
        QCOMPARE(tf->ToolButton4->text(), QString("放弃"));
        QVERIFY(tf->ToolButton3->isEnabled() && !tf->ToolButton5->isEnabled() && !tf->ToolButton1->isEnabled());
        TypeLine(1, "学费", "1400");
        TypeLine(3, "军训费", "50");
        tf->Edit10->setText("转学");
        // the payer's name is his: another one typed over it is refused
        tf->Edit9->setText("张三丰");
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|退费人姓名“张三丰”与查到的学生不符，没有保存，请重新查询学生后再保存。"});
        QCOMPARE(p.t.Count("re_receipts", "refund1 = 1500"), 1);
        tf->Edit9->setText("张三");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        const QString head = QStringLiteral("张三,") + kId + ",2013,2013-05-06,转学,银行,6222001,0,0";
        QCOMPARE(Rows(p), (QStringList{"2013000001 1 学费 101 1400|" + head, "2013000001 2 住宿费 102 800|" + head,
                                        "2013000001 3 军训费 104 50|" + head}));
        // "修改" then "放弃" stores nothing and shows the voucher as stored
        Click(tf, "ToolButton4");
        TypeLine(2, "住宿费", "1");
        tf->Edit10->setText("退学");
        Click(tf, "ToolButton4");
        QCOMPARE(tf->ToolButton4->text(), QString("修改"));
        QCOMPARE(p.t.Count("re_receipts", "refund1 = 800"), 1);
        QCOMPARE(Lines(), (QStringList{"学费 101 1400", "住宿费 102 800", "军训费 104 50"}));
        QCOMPARE(tf->Edit10->text(), QString("转学"));
        QCOMPARE(tf->Edit17->text(), QString("2250"));
        tf->close();
    }

    // "删行" on line 1 of three: the row goes, the others keep their line
    // numbers and move up on the form; "保存" writes each moved line into
    // its own row
    void deletingTheFirstLine() {
        Program p;
        Seed(p);
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        SaveThreeLines();
        Click(tf, "ToolButton4");
        tf->Edit14->setFocus();
        Click(tf, "ToolButton12");
        QCOMPARE(Rows(p), (QStringList{"2013000001 2 住宿费 102 800|" + kSavedHead,
                                        "2013000001 3 教材费 103 300|" + kSavedHead}));
        QCOMPARE(Lines(), (QStringList{"住宿费 102 800", "教材费 103 300", "-"}));
        QCOMPARE(tf->Edit17->text(), QString("1100.00"));
        TypeLine(1, "住宿费", "700");
        TypeLine(2, "教材费", "200");
        // a line opened by "增行" takes the free line number
        Click(tf, "ToolButton11");
        TypeLine(3, "军训费", "9");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Rows(p), (QStringList{"2013000001 1 军训费 104 9|" + kSavedHead,
                                        "2013000001 2 住宿费 102 700|" + kSavedHead,
                                        "2013000001 3 教材费 103 200|" + kSavedHead}));
        Click(tf, "ToolButton4");
        QCOMPARE(Lines(), (QStringList{"军训费 104 9", "住宿费 102 700", "教材费 103 200"}));
        Click(tf, "ToolButton4");
        // with no line in focus nor worked in, "删行" removes nothing
        Click(tf, "ToolButton4");
        tf->Edit10->setFocus();
        Click(tf, "ToolButton12");
        QCOMPARE(p.t.Count("re_receipts"), 3);
        Click(tf, "ToolButton4");
        tf->close();
    }

    // Another workstation posts the voucher: after "修改" neither "保存" nor
    // "删行" writes; "删除" and "修改" refuse
    void aVoucherPostedMeanwhile() {
        Program p;
        Seed(p);
        Open();
        QVERIFY(QTest::qWaitForWindowActive(tf));
        SaveThreeLines();
        Click(tf, "ToolButton4");
        auto other = Other(p);
        other->Exec("update re_receipts set rmark = 1");
        TypeLine(1, "学费", "1");
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|error|已经记账，不能修改。"});
        tf->Edit15->setFocus();
        Reply();
        Click(tf, "ToolButton12");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|已经记账，不能修改。"});
        const QString posted = kSavedHead.chopped(1) + "1";
        QCOMPARE(Rows(p), (QStringList{"2013000001 1 学费 101 1500|" + posted, "2013000001 2 住宿费 102 800|" + posted,
                                        "2013000001 3 教材费 103 300|" + posted}));
        Click(tf, "ToolButton4");  // 放弃
        Reply(ui::Answer::Ok, 2);
        Click(tf, "ToolButton4");
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{"错误信息|error|已经记账，不能修改。", "错误信息|error|已经记账，不能删除。"}));
        QCOMPARE(p.t.Count("re_receipts"), 3);
        tf->close();
    }

    // the opening lists the unposted vouchers, shown whole; "查询" finds by
    // date and payer the vouchers with a line above 0; paging stops at both ends
    void browsing() {
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "0");
        Insert(p, "2013000001", 2, kId, "住宿费", "500");
        Insert(p, "2013000002", 1, "320", "学费", "300", "2013-05-07");
        Insert(p, "2013000003", 1, kId, "学费", "200", "2013-05-06", 1);
        Insert(p, "2013000004", 1, kId, "学费", "0");
        Open();
        QCOMPARE(tf->SlipList, (QStringList{"2013000001", "2013000002", "2013000004"}));
        QCOMPARE(tf->ComboBox1->count(), 92);
        QVERIFY(!tf->Label16->isVisible());
        Click(tf, "ToolButton7");
        QCOMPARE(tf->Label16->text(), QString("2013000002"));
        Click(tf, "ToolButton6");
        Click(tf, "ToolButton6");
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        QCOMPARE(Lines(), (QStringList{"学费 101 0", "住宿费 101 500", "-"}));
        QCOMPARE(tf->Edit17->text(), QString("500"));
        QCOMPARE(tf->Label12->text(), QString(" 伍佰元整"));
        for (int i = 0; i < 4; ++i) Click(tf, "ToolButton7");
        QCOMPARE(tf->Label16->text(), QString("2013000004"));

        tf->DateTimePicker4->setDate(QDate(2013, 5, 6));
        tf->DateTimePicker5->setDate(QDate(2013, 5, 6));
        tf->Edit2->setText(kId.toLower());
        tf->Edit4->clear();
        Click(tf, "ToolButton1");
        QCOMPARE(tf->QueryFilter, (db::Statement{" and idnum = ?", {kId}}));
        QCOMPARE(tf->SlipList, (QStringList{"2013000001", "2013000003"}));
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        QCOMPARE(Lines(), (QStringList{"学费 101 0", "住宿费 101 500", "-"}));
        Click(tf, "ToolButton7");
        Click(tf, "ToolButton7");
        QCOMPARE(tf->Label16->text(), QString("2013000003"));

        // only lines of 0 in the range: nothing found, the form cleared
        tf->Edit2->clear();
        tf->DateTimePicker4->setDate(QDate(2013, 5, 8));
        tf->DateTimePicker5->setDate(QDate(2013, 5, 9));
        Reply();
        Click(tf, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有找到相关的交费信息。"});
        QVERIFY(tf->Label16->text().isEmpty());
        QCOMPARE(tf->SlipList, (QStringList{"2013000001", "2013000003"}));
        tf->ComboBox2->setEditText("");
        Reply();
        Click(tf, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|必须选择学历层次。"});
        // reopened: every unposted voucher again, shown whole
        tf->close();
        Open();
        QCOMPARE(tf->SlipList, (QStringList{"2013000001", "2013000002", "2013000004"}));
        Click(tf, "ToolButton7");
        QCOMPARE(tf->Label16->text(), QString("2013000002"));
        tf->close();
    }

    // Another workstation acts on the voucher while "删除" asks: the delete
    // holds every line as it read them and, when the voucher is no longer
    // so (a line deleted, changed, added or posted, also by a transaction
    // that commits while the delete waits for it), deletes nothing and says
    // why; untouched, the voucher goes.
    void aVoucherChangedWhileDeleteAsks_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("waited");  // the other's transaction commits while the delete waits
        QTest::addColumn<QString>("box");  // "" for a voucher deleted
        QTest::addColumn<int>("left");     // lines of the voucher left
        const QString changed = QStringLiteral("提示信息|error|该记录已被其他用户修改或删除，没有删除。");
        const QString amount = "update re_receipts set refund1 = 999 where snum = '2013000001' and srows = 2";
        QTest::newRow("untouched") << "" << false << "" << 0;
        QTest::newRow("voucher deleted") << "delete from re_receipts where snum = '2013000001'" << false << changed << 0;
        QTest::newRow("amount changed") << amount << false << changed << 2;
        QTest::newRow("amount changed while the delete waits") << amount << true << changed << 2;
        QTest::newRow("line added")
            << "insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, refund1, rmark) values "
               "('2013000001', 3, '张三', '2013', '2013-05-06', '11010119900101123X', 50, 0)"
            << false << changed << 3;
        QTest::newRow("line posted") << "update re_receipts set rmark = 1 where snum = '2013000001' and srows = 1"
                                     << false << "提示信息|error|已经记账，不能删除。" << 2;
    }
    void aVoucherChangedWhileDeleteAsks() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, waited);
        QFETCH(QString, box);
        QFETCH(int, left);
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "100");
        Insert(p, "2013000001", 2, kId, "住宿费", "300");
        Insert(p, "2013000002", 1, kId, "学费", "200");
        Open();
        Click(tf, "ToolButton6");
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        const auto remove = [&] {
            if (!box.isEmpty()) Reply();
            Click(tf, "ToolButton2");
        };
        if (waited) {
            Reply(ui::Answer::Yes);
            WhileOthersTransactionIsOpen(p.t.settings(), [&](db::Connection& other) { other.Exec(meanwhile); }, remove);
        } else {
            auto other = Other(p);
            ReplyAfter([&] { if (!meanwhile.isEmpty()) other->Exec(meanwhile); }, ui::Answer::Yes);
            remove();
        }
        QStringList boxes{"提示|question|您是否要删除该退费单据？\n单据编号：2013000001\n退费人：张三\n退费合计：400.00"};
        if (!box.isEmpty()) boxes << box;
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000001'"), left);
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000002'"), 1);
        // a refused delete leaves the voucher on screen; a done one shows the next
        QCOMPARE(tf->Label16->text(), QString(box.isEmpty() ? "2013000002" : "2013000001"));
        tf->close();
    }

    // "删除" asks, deletes the voucher and shows the next of the list
    void deletingAVoucher() {
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "100");
        Insert(p, "2013000002", 1, kId, "学费", "200");
        Insert(p, "2013000002", 2, kId, "住宿费", "300");
        Insert(p, "2013000003", 1, kId, "学费", "400");
        Open();
        Reply(ui::Answer::Ok);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有未记账退费信息，不能删除。"});
        Reply(ui::Answer::Ok);
        Click(tf, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有未记账收费信息，不能修改。"});
        Click(tf, "ToolButton7");
        QCOMPARE(tf->Label16->text(), QString("2013000002"));
        Reply(ui::Answer::No);
        Click(tf, "ToolButton2");
        QCOMPARE(p.t.Count("re_receipts"), 4);
        Reply(ui::Answer::Yes);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes().last(),
                 QString("提示|question|您是否要删除该退费单据？\n单据编号：2013000002\n退费人：张三\n退费合计：500.00"));
        QCOMPARE(p.t.Count("re_receipts", "snum = '2013000002'"), 0);
        QCOMPARE(tf->Label16->text(), QString("2013000003"));
        QCOMPARE(tf->SlipList, (QStringList{"2013000001", "2013000003"}));
        // another workstation posts the last one meanwhile
        auto other = Other(p);
        other->Exec("update re_receipts set rmark = 1 where snum = '2013000003'");
        Reply(ui::Answer::Ok);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|已经记账，不能删除。"});
        QCOMPARE(p.t.Count("re_receipts"), 2);
        // a delete that read no line deletes nothing and says so, never
        // counting a voucher of no lines as deleted
        db::DataSet none;
        none.SetBaseTable("re_receipts", {"idno"}, "idno");
        none.Open("select * from re_receipts where snum = ?", {"2013000009"});
        QCOMPARE(refund::DeleteVoucher(*db::Connection::Main(), none, "2013000009"), db::DataSet::NotDeleted());
        tf->close();
    }

    // "删除" deletes the voucher shown only while every payer box shows its
    // payer, and its question names the voucher; a box showing another
    // student (a look-up while browsing, a key typed and not left, 清除) is
    // named and nothing is deleted.
    void deletingOnlyTheVoucherShown_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refused");  // the box named; "" when the voucher goes
        QTest::addColumn<QString>("question");  // what the question names then
        QTest::newRow("李四's ID and Tab") << QStringList{"type Edit2 320", "leave Edit2"} << "考生号“T9”" << "";
        QTest::newRow("▼ to 李四's, 张三's ID and Tab")
            << QStringList{"click ToolButton7", "type Edit2 " + kId, "leave Edit2"} << "考生号“T3”" << "";
        QTest::newRow("李四's ID typed, not left") << QStringList{"type Edit2 320"} << "身份证号“320”" << "";
        QTest::newRow("清除") << QStringList{"click ToolButton13"} << "没有显示该单据的退费人" << "";
        QTest::newRow("as 查询 shows it") << QStringList{} << "" << "2013000001\n退费人：张三\n退费合计：500.00";
        QTest::newRow("▼ to 李四's") << QStringList{"click ToolButton7"} << ""
                                      << "2013000002\n退费人：李四\n退费合计：300.00";
        QTest::newRow("张三 looked up again") << QStringList{"type Edit2 " + kId.toLower(), "leave Edit2"} << ""
                                               << "2013000001\n退费人：张三\n退费合计：500.00";
    }
    void deletingOnlyTheVoucherShown() {
        QFETCH(QStringList, steps);
        QFETCH(QString, refused);
        QFETCH(QString, question);
        Program p;
        OpenOverTwo(p);
        Click(tf, "ToolButton1");
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        Walk(steps);
        QVERIFY(Boxes().isEmpty());
        const QString shown = tf->Label16->text();
        const QStringList before = Rows(p);
        Reply(refused.isEmpty() ? ui::Answer::Yes : ui::Answer::Ok);
        Click(tf, "ToolButton2");
        if (!refused.isEmpty()) {
            // the box named, or that none shows a payer
            const QString why = refused.startsWith("没有显示") ? "，" : "与该单据的退费人不符，";
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused + why +
                                          "没有删除，请重新查询或选择单据后再删除。"});
            QCOMPARE(Rows(p), before);
            QCOMPARE(tf->Label16->text(), shown);
            tf->close();
            return;
        }
        QCOMPARE(Boxes(), QStringList{"提示|question|您是否要删除该退费单据？\n单据编号：" + question});
        QStringList left = before;
        left.removeIf([&](const QString& row) { return row.startsWith(shown + ' '); });
        QCOMPARE(left.size(), before.size() - 1);
        QCOMPARE(Rows(p), left);
        tf->close();
    }

    // A voucher stores the card of the payer's ledger row of the refund year,
    // else the one looked up: the card box and the card label show that card
    // while it is added or changed (张三's register holds another); a year
    // chosen after the look-up gives the card of that year.
    void theCardShownIsTheCardStored_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");    // the card box and label before 保存
        QTest::addColumn<QString>("refused");  // the first 保存's refusal, then 张三 looked up again
        QTest::addColumn<QString>("stored");
        const QStringList add{"find " + kId, "click ToolButton5", "voucher", "click ToolButton11", "line 学费 600"};
        QTest::newRow("增加") << add << "6222777" << "" << "6222777";
        QTest::newRow("修改 of a voucher of the register's card")
            << QStringList{"click ToolButton7", "click ToolButton4"} << "6222777" << "" << "6222777";
        QTest::newRow("增加, the year changed after the look-up")
            << QStringList{"find " + kId, "year 2014", "click ToolButton5", "voucher", "click ToolButton11",
                           "line 学费 600"}
            << "6222888" << "" << "6222888";
        QTest::newRow("增加 for the next year")
            << QStringList{"year 2014"} + add << "6222888" << "" << "6222888";
    }
    void theCardShownIsTheCardStored() {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QString, refused);
        QFETCH(QString, stored);
        Program p;
        Seed(p);
        p.Exec("update costdata set bankno = '6222777' where idnum = ?", {kId});
        p.Exec("insert into costdata (idnum, stuname, schoolyear, bankno) values (?, '张三', '2014', '6222888')", {kId});
        Insert(p, "2013000001", 1, kId, "学费", "500");
        if (steps.first().startsWith("find") || steps.first().startsWith("year"))
            p.Exec("delete from re_receipts");
        Open();
        Walk(steps);
        QVERIFY(Boxes().isEmpty());
        QCOMPARE(tf->Edit18->text(), shown);
        QCOMPARE(tf->Label20->text(), shown);
        if (!refused.isEmpty()) {
            Reply();
            Click(tf, "ToolButton3");
            QCOMPARE(Boxes(), QStringList{"提示信息|error|" + refused});
            QCOMPARE(p.t.Count("re_receipts"), 0);
            // his ID typed again: the box shows it already
            QVERIFY(ShowActive(tf));
            TypeInto(tf->Edit2, kId);
            Leave(tf->Edit2);
            QCOMPARE(tf->Label20->text(), stored);
        }
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("re_receipts"), 1);
        QCOMPARE(p.Scalar("select bankno from re_receipts"), stored);
        QCOMPARE(tf->Label20->text(), stored);
        tf->close();
    }

    void allocation_data() {
        QTest::addColumn<QStringList>("withheld");  // 张三's rows of 2013: "table amount"
        QTest::addColumn<QStringList>("lines");     // the lines of one voucher: "item amount"
        QTest::addColumn<QStringList>("after");     // Withheld()
        QTest::addColumn<QString>("ledger");        // Ledger()
        QTest::newRow("one row of 3000, refund 500")
            << QStringList{"ktuition 3000"} << QStringList{"学费 500"} << QStringList{"ktuition 500.00 3060.00 2560.00"}
            << "500.00|0.00|0.00|0.00|500.00";
        QTest::newRow("rows of 1000 and 2000, refund 1500: the second")
            << QStringList{"ktuition 1000", "ktuition 2000"} << QStringList{"学费 1500"}
            << QStringList{"ktuition 0.00 1060.00 1060.00", "ktuition 1500.00 2060.00 560.00"}
            << "1500.00|0.00|0.00|0.00|1500.00";
        QTest::newRow("two lines summed: the second row")
            << QStringList{"ktuition 1000", "ktuition 2000"} << QStringList{"学费 700", "学费 800"}
            << QStringList{"ktuition 0.00 1060.00 1060.00", "ktuition 1500.00 2060.00 560.00"}
            << "1500.00|0.00|0.00|0.00|1500.00";
        QTest::newRow("rows of 1000 and 1000, refund 2500: none, the ledger still")
            << QStringList{"ktuition 1000", "ktuition 1000"} << QStringList{"学费 2500"}
            << QStringList{"ktuition 0.00 1060.00 1060.00", "ktuition 0.00 1060.00 1060.00"}
            << "2500.00|0.00|0.00|0.00|2500.00";
        QTest::newRow("a refund to the fen of the running total")
            << QStringList{"ktuition 1000.01", "ktuition 0.01"} << QStringList{"学费 1000.02"}
            << QStringList{"ktuition 0.00 1060.01 1060.01", "ktuition 1000.02 60.01 -940.01"}
            << "1000.02|0.00|0.00|0.00|1000.02";
        QTest::newRow("军训费 to kbookfee and r_Mitraining")
            << QStringList{"kbookfee 300", "kMitraining 300"} << QStringList{"军训费 50"}
            << QStringList{"kbookfee 50.00 360.00 310.00", "kMitraining 0.00 0.00 0.00"}
            << "0.00|0.00|0.00|50.00|50.00";
        QTest::newRow("教材费 and 军训费 in one table")
            << QStringList{"kbookfee 100", "kbookfee 200"} << QStringList{"教材费 100", "军训费 150"}
            << QStringList{"kbookfee 100.00 160.00 60.00", "kbookfee 150.00 260.00 110.00"}
            << "0.00|0.00|100.00|150.00|250.00";
        QTest::newRow("another item: refund1 only")
            << QStringList{"ktuition 3000"} << QStringList{"体检费 30"} << QStringList{"ktuition 0.00 0.00 0.00"}
            << "0.00|0.00|0.00|0.00|30.00";
        QTest::newRow("an item without withholding rows")
            << QStringList{"ktuition 3000"} << QStringList{"住宿费 30"} << QStringList{"ktuition 0.00 0.00 0.00"}
            << "0.00|30.00|0.00|0.00|30.00";
        QTest::newRow("one payer, two items")
            << QStringList{"ktuition 3000", "kaccommodation 1200"} << QStringList{"学费 500", "住宿费 200"}
            << QStringList{"ktuition 500.00 3060.00 2560.00", "kaccommodation 200.00 1260.00 1060.00"}
            << "500.00|200.00|0.00|0.00|700.00";
    }
    // "记账": each payer's refund of an item to one withholding row, the net
    // and paid parts of his rows recomputed, the ledger's refunds per item
    // and in all, the lines marked
    void allocation() {
        QFETCH(QStringList, withheld);
        QFETCH(QStringList, lines);
        Program p;
        Seed(p);
        for (const QString& w : withheld) Withhold(p, w.section(' ', 0, 0), w.section(' ', 1));
        for (int i = 0; i < lines.size(); ++i)
            Insert(p, "2013000001", i + 1, kId, lines[i].section(' ', 0, 0), lines[i].section(' ', 1));
        Open();
        PostMay();
        QCOMPARE(Boxes(), (QStringList{kPostedBox, QStringLiteral("提示信息|exclamation|2013年记账%1笔退费。")
                                                       .arg(lines.size())}));
        QTEST(Withheld(p), "after");
        QTEST(Ledger(p), "ledger");
        QCOMPARE(p.t.Count("re_receipts", "rmark = 1"), int(lines.size()));
        tf->close();
    }

    // Only the year's lines in the range; a payer without a ledger row stays
    // unposted, is named, and is not allocated by the next run; other
    // students and years untouched
    void postingScope() {
        Program p;
        Seed(p);
        p.Exec("insert into costdata (idnum, stuname, schoolyear) values (?, '张三', '2014')", {kId});
        Withhold(p, "ktuition", "3000");
        Withhold(p, "ktuition", "3000", kId, "2014");
        Withhold(p, "ktuition", "3000", "320");
        Withhold(p, "ktuition", "3000", "999");
        Insert(p, "2013000001", 1, kId, "学费", "500");
        Insert(p, "2013000002", 1, kId, "学费", "70", "2013-06-01");
        Insert(p, "2014000001", 1, kId, "学费", "80");
        p.Exec("update re_receipts set schoolyear = '2014' where snum = '2014000001'");
        Insert(p, "2013000003", 1, "999", "学费", "90");
        Insert(p, "2013000004", 1, "", "学费", "60");
        Open();
        PostMay();
        const QString left = QStringLiteral("\n以下2笔退费没有记账：\n2013000003 第1行 张三 999：没有该年份的收费记录"
                                            "\n2013000004 第1行 张三：没有身份证号");
        QCOMPARE(Boxes(), (QStringList{kPostedBox, "提示信息|exclamation|2013年记账1笔退费。" + left}));
        const QStringList once = {"ktuition 500.00 3060.00 2560.00", "ktuition 0.00 0.00 0.00",
                                  "ktuition 0.00 0.00 0.00", "ktuition 0.00 0.00 0.00"};
        QCOMPARE(Withheld(p), once);
        QCOMPARE(Ledger(p), QString("500.00|0.00|0.00|0.00|500.00"));
        QCOMPARE(Ledger(p, kId, "2014"), QString("0.00|0.00|0.00|0.00|0.00"));
        QCOMPARE(Ledger(p, "320"), QString("0.00|0.00|0.00|0.00|0.00"));
        QCOMPARE(p.t.Count("re_receipts", "rmark = 1"), 1);
        QCOMPARE(p.t.Count("re_receipts", "rmark = 1 and snum = '2013000001'"), 1);

        // again: nothing more is posted or allocated
        PostMay();
        QCOMPARE(Boxes(), (QStringList{kPostedBox, "提示信息|exclamation|2013年没有可记账的退费。" + left}));
        QCOMPARE(Withheld(p), once);
        QCOMPARE(Ledger(p), QString("500.00|0.00|0.00|0.00|500.00"));

        // nothing in the range, a range ending before it starts, no year
        PostMay(1, QDate(2013, 7, 1), QDate(2013, 7, 31));
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|没有可记账单据。"});
        PostMay(1, QDate(2013, 6, 30), QDate(2013, 6, 1));
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|没有可记账单据。"});
        for (const QString year : {"    ", "13"}) {
            tf->ComboBox1->setEditText(year);
            PostMay(1);
            QCOMPARE(Boxes(), QStringList{"错误信息|error|请选择退费年份。"});
        }
        QCOMPARE(p.t.Count("re_receipts", "rmark = 1"), 1);
        tf->close();
    }

    // a failure once everything is written leaves every table as it was
    void aFailedPostingChangesNothing() {
        Program p;
        Seed(p);
        Withhold(p, "ktuition", "1000");
        Withhold(p, "ktuition", "2000");
        Withhold(p, "kbookfee", "300");
        Insert(p, "2013000001", 1, kId, "学费", "1500");
        Insert(p, "2013000001", 2, kId, "军训费", "50");
        Open();
        const QStringList lines = Rows(p), withheld = Withheld(p);
        tf->AfterPosting = [] { throw db::DbError(QStringLiteral("记账中断。")); };
        PostMay(1);
        QCOMPARE(Boxes(), QStringList{"错误信息|error|记账中断。"});
        QCOMPARE(Rows(p), lines);
        QCOMPARE(Withheld(p), withheld);
        QCOMPARE(Ledger(p), QString("0.00|0.00|0.00|0.00|0.00"));
        tf->AfterPosting = {};
        PostMay();
        QCOMPARE(Ledger(p), QString("1500.00|0.00|0.00|50.00|1550.00"));
        QCOMPARE(Withheld(p), (QStringList{"ktuition 0.00 1060.00 1060.00", "ktuition 1500.00 2060.00 560.00",
                                           "kbookfee 50.00 360.00 310.00"}));
        tf->close();
    }

    // Two workstations post one range at once: each line counts once; the
    // second waits for the first and then finds nothing, or is told
    void twoWorkstationsPostOnce() {
        Program p;
        Seed(p);
        Withhold(p, "ktuition", "3000");
        Insert(p, "2013000001", 1, kId, "学费", "500");
        Insert(p, "2013000001", 2, kId, "住宿费", "200");
        const QDate from(2013, 5, 1), to(2013, 5, 31);
        p.t.conn().Begin();
        QCOMPARE(refund::PostRefunds(p.t.conn(), "2013", from, to).posted, 2);
        QString otherMessage;
        refund::PostingReport otherReport;
        std::atomic<bool> ended = false;
        std::thread other([&] {
            db::Connection c;
            c.Open(p.t.settings());
            try {
                otherReport = refund::PostRefunds(c, "2013", from, to);
            } catch (const db::DbError& e) {
                otherMessage = e.message();
            }
            ended = true;
        });
        // PostgreSQL: the other waits for the first, or was told at once;
        // SQLite shows no waiting session: a while
        if (p.t.conn().IsPostgres())
            (void)QTest::qWaitFor([&] { return ended || BlocksAnother(p.t.conn()); }, 60000);
        else
            QThread::msleep(300);
        p.t.conn().Commit();
        other.join();
        QVERIFY2(otherMessage == kPostingBusy || (otherMessage.isEmpty() && otherReport.posted == 0),
                 qPrintable(otherMessage));
        QCOMPARE(Ledger(p), QString("500.00|200.00|0.00|0.00|700.00"));
        QCOMPARE(Withheld(p), QStringList{"ktuition 500.00 3060.00 2560.00"});
        QCOMPARE(p.t.Count("re_receipts", "rmark = 1"), 2);
    }
    void printedVoucher_data() {
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QString>("total");
        QTest::newRow("one line") << QList<int>{1} << QStringList{"学费 500.00"} << "500.00";
        QTest::newRow("two lines") << QList<int>{1, 2} << QStringList{"学费 500.00", "住宿费 1200.50"} << "1700.50";
        QTest::newRow("three lines") << QList<int>{1, 2, 3}
                                     << QStringList{"学费 500.00", "住宿费 1200.50", "教材费"} << "1700.50";
        QTest::newRow("lines 1 and 3") << QList<int>{1, 3} << QStringList{"学费 500.00", "教材费"} << "500.00";
    }
    // printed into a PDF: A4, the head, the lines in order (an amount of 0
    // empty), the total of the printed lines in figures and words
    void printedVoucher() {
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, printed);
        QFETCH(QString, total);
        Program p;
        Seed(p);
        const QStringList items = {"学费", "住宿费", "教材费"}, amounts = {"500", "1200.5", "0"};
        for (int line : lines) Insert(p, "2013000007", line, kId, items[line - 1], amounts[line - 1]);
        Open();
        Click(tf, "ToolButton6");
        QCOMPARE(tf->Label16->text(), QString("2013000007"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("voucher.pdf");
        report::PrintIntoFile(pdf);
        Click(tf, "ToolButton14");
        report::PrintIntoFile(QString());
        QString size;
        const QString text = PdfText(pdf, &size).simplified();
        QVERIFY2(size.endsWith("pts (A4)"), qPrintable(size));
        for (const char* expected : {"开票日期： 2013-05-06", "编号： 2013000007", "退费人姓名 张三", "退费方式 银行",
                                        "退费原因 退学", "6222001", "审批：", "审核：", "制单："})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " in " + text));
        QString order = text;
        for (const QString& line : printed) {
            const qsizetype at = order.indexOf(line);
            QVERIFY2(at >= 0, qPrintable(line + " in " + text));
            order = order.mid(at + line.size());
        }
        QVERIFY2(text.contains("合计(￥) " + total), qPrintable(text));
        QVERIFY(text.contains(AmountInCapitals(*db::Money::Parse(total)).trimmed()));
        QVERIFY(!text.contains(" 0.00"));
        tf->close();
    }

    void wordsOfLargeTotals_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("words");
        QTest::newRow("21,345,678.99 on one line") << QStringList{"21345678.99"}
                                                   << "贰仟壹佰叁拾肆万伍仟陆佰柒拾捌元玖角玖分";
        QTest::newRow("99,999,999.99, the largest the words take, on three lines")
            << QStringList{"33333333.33", "33333333.33", "33333333.33"} << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        QTest::newRow("99,909,990.99") << QStringList{"99909990.99"} << "玖仟玖佰玖拾万零玖仟玖佰玖拾元零玖角玖分";
    }
    // the words of a large total wrap within their field: every character
    // is printed, none reaches the figures beside them, and the signature
    // places move down below them
    void wordsOfLargeTotals() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, words);
        Program p;
        Seed(p);
        for (int line = 1; line <= amounts.size(); ++line) Insert(p, "2013000007", line, kId, "学费", amounts[line - 1]);
        Open();
        Click(tf, "ToolButton6");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("voucher.pdf");
        report::PrintIntoFile(pdf);
        Click(tf, "ToolButton14");
        report::PrintIntoFile(QString());
        const QList<QPair<QString, QRectF>> printed = PdfWords(pdf);
        QRectF figures, signature;
        for (const auto& [text, box] : printed) {
            if (text == "合计(￥)") figures = box;
            if (text == "审批：") signature = box;
        }
        QVERIFY(!figures.isEmpty() && !signature.isEmpty());
        static const QRegularExpression capitals("^[零壹贰叁肆伍陆柒捌玖拾佰仟万元角分整]+$");
        QString found;
        for (const auto& [text, box] : printed) {
            if (!capitals.match(text).hasMatch()) continue;
            found += text;
            QVERIFY2(box.right() < figures.left(), qPrintable(text));
            QVERIFY2(box.bottom() < signature.top(), qPrintable(text));
        }
        QCOMPARE(found, words);
        tf->close();
    }

    void aTotalBeyondItsWords_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<bool>("saved");
        QTest::newRow("99,999,999.99 on three lines") << QStringList{"33333333.33", "33333333.33", "33333333.33"}
                                                      << true;
        QTest::newRow("100,000,000.00 on one line") << QStringList{"100000000"} << false;
        QTest::newRow("100,000,000.00 by the third line")
            << QStringList{"33333333.33", "33333333.33", "33333333.34"} << false;
    }
    // a voucher whose total its words cannot write (beyond 99,999,999.99)
    // is refused at the save that would make it so, and a change that
    // would: nothing of that save is stored, the lines before it stay
    void aTotalBeyondItsWords() {
        QFETCH(QStringList, amounts);
        QFETCH(bool, saved);
        const QString refused =
            QStringLiteral("提示信息|error|退费合计100,000,000.00元超过大写金额能写的99,999,999.99元，保存失败。");
        const QStringList items = {"学费", "住宿费", "教材费"};
        Program p;
        Seed(p);
        Open();
        StartVoucher();
        tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        for (int line = 1; line < amounts.size(); ++line) {
            TypeLine(line, items[line - 1], amounts[line - 1]);
            Click(tf, "ToolButton11");
        }
        TypeLine(amounts.size(), items[amounts.size() - 1], amounts.last());
        Save();
        QCOMPARE(Boxes(), QStringList{saved ? kSaved : refused});
        QCOMPARE(p.t.Count("re_receipts"), saved ? 3 : amounts.size() - 1);
        if (!saved) {
            QCOMPARE(tf->ToolButton5->text(), QString("放弃"));  // the line stays open for a corrected save
            tf->close();
            return;
        }
        // a change that would take the total past the words
        Click(tf, "ToolButton4");
        TypeLine(3, "教材费", "33333333.34");
        Reply();
        Click(tf, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{refused});
        QCOMPARE(p.t.Count("re_receipts", "refund1 = 33333333.33"), 3);
        tf->close();
    }

    // no voucher shown: nothing to print
    void nothingToPrint() {
        Program p;
        Seed(p);
        Open();
        Reply(ui::Answer::Ok, 2);
        Click(tf, "ToolButton14");
        Click(tf, "ToolButton15");
        QCOMPARE(Boxes(), (QStringList(2, "错误信息|error|没有可打印的退费单据。")));
        tf->close();
    }

    // A look-up runs when the operator asks for one: leaving a key box he
    // did not change looks nothing up, under 修改 too; a key that several
    // students share (in the register, or in the ledger where the look-up
    // falls back to it) takes none of them and says so; under 修改 a look-up
    // of another student asks first. After each: the refunds stored, and
    // 记账 gives A0, G0 and L0 nothing.
    void aLookUpRunsWhenTheOperatorAsks_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("refunds");
        const QString shared = "提示信息|error|有2名同学的%1都是“%2”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。";
        const QStringList change{"type Edit4 张三", "click ToolButton1", "click ToolButton4"};
        const QStringList add{"click ToolButton5", "voucher", "click ToolButton11", "line 学费 100", "reply",
                              "click ToolButton3"};
        const QStringList saveAmount{"amount", "reply", "click ToolButton3"};
        const QStringList a1{"A1|6222A1|99.99"};
        QTest::newRow("修改 of A1's, a click from 姓名 into 金额") << change + saveAmount << QStringList{kSaved} << a1;
        QTest::newRow("修改 of A1's, 张三 typed again")
            << change + QStringList{"type Edit4 张三", "reply"} + saveAmount
            << QStringList{shared.arg("姓名", "张三"), kSaved} << a1;
        QTest::newRow("修改 of A1's, each key box left by Tab or Enter")
            << change + QStringList{"focus Edit1", "leave Edit1", "enter", "leave Edit3", "enter"} + saveAmount
            << QStringList{kSaved} << a1;
        QTest::newRow("修改 of A1's, A0's ID typed, 否: the boxes back")
            << change + QStringList{"type Edit2 A0", "no", "focus Edit1", "shows A1"} + saveAmount
            << QStringList{"提示|question|该单据的退费人是张三（A1），查到的是张三（A0）。您是否要把该单据改为张三（A0）的？",
                           kSaved}
            << a1;
        QTest::newRow("A1's ID, Enter three times, 增加")
            << QStringList{"type Edit2 A1", "enter", "enter", "enter"} + add << QStringList{kSaved}
            << QStringList{"A1|6222A1|600.00", "A1|6222A1|100.00"};
        QTest::newRow("学号 S7, 增加: refused")
            << QStringList{"type Edit3 S7", "reply", "leave Edit3"} + add
            << QStringList{shared.arg("学号", "S7"), "错误信息|error|身份证号、姓名和退费形式不能为空，保存失败。"}
            << QStringList{"A1|6222A1|600.00"};
        QTest::newRow("考生号 K8 of two in the ledger only, 增加: refused")
            << QStringList{"type Edit1 K8", "reply", "leave Edit1"} + add
            << QStringList{shared.arg("考生号", "K8"), "错误信息|error|身份证号、姓名和退费形式不能为空，保存失败。"}
            << QStringList{"A1|6222A1|600.00"};
        QTest::newRow("考生号 K9, then G1's ID, 增加: G1's")
            << QStringList{"type Edit1 K9", "reply", "leave Edit1", "type Edit2 G1", "leave Edit2"} + add
            << QStringList{shared.arg("考生号", "K9"), kSaved} << QStringList{"A1|6222A1|600.00", "G1|6222G1|100.00"};
    }
    void aLookUpRunsWhenTheOperatorAsks() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, refunds);
        Program p;
        SeedNamesakes(p);
        Open();
        QVERIFY(ShowActive(tf));
        tf->DateTimePicker4->setDate(QDate(2013, 5, 1));
        tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
        for (const QString& step : steps) {
            if (step == "amount") {  // a click into line 1's amount, 99.99 typed
                tf->AmountBox(1)->setFocus(Qt::MouseFocusReason);
                tf->AmountBox(1)->setText("99.99");
            } else if (step == "enter") {
                Press(QApplication::focusWidget(), Qt::Key_Return);
            } else if (step == "no") {
                Reply(ui::Answer::No);
            } else if (step.startsWith("focus ")) {
                tf->findChild<QWidget*>(step.section(' ', 1))->setFocus(Qt::MouseFocusReason);
            } else if (step == "shows A1") {
                QCOMPARE(PayerShown().mid(0, 4), (QStringList{"T1", "A1", "S1", "张三"}));
            } else {
                Walk({step});
            }
        }
        QCOMPARE(Boxes(), boxes);
        if (tf->Bar->Mode() == ui::EditMode::Adding) Click(tf, "ToolButton5");  // 放弃
        QCOMPARE(RefundPayers(p), refunds);
        PostMay();
        Boxes();
        QCOMPARE(p.t.Count("re_receipts", "rmark = 0"), 0);
        for (const char* id : {"A0", "G0", "L0"}) QCOMPARE(Ledger(p, id), QString("0.00|0.00|0.00|0.00|0.00"));
        tf->close();
    }

    // A voucher keeps its own year and that year's card whatever the year box
    // says (查询 and ▼ find vouchers of any year): 修改 writes it, and a full
    // refund marks, in its year; a voucher added or changed keeps its year
    // while the box is changed. 王五 has ledger rows of 2013 (card 6222C9)
    // and 2012 (6222C1); his unposted 2013 voucher is 住宿费 300 on 6222C9.
    void aVoucherKeepsItsYear_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");   // before 保存
        QTest::addColumn<QStringList>("stored");  // 王五's lines after it
        QTest::addColumn<QString>("marked");      // the full-refund marks, by year
        const QString head = QStringLiteral("|王五,W5,2013,2013-05-06,退学,银行,6222C9,");
        const QString own = "2013000001 1 住宿费 102 300" + head + "0,0";
        const QString busy = QStringLiteral("错误信息|error|正在%1单据，请先保存或放弃。");
        QTest::newRow("▼, 2012, 修改")
            << QStringList{"click ToolButton7", "year 2012", "click ToolButton4"} << QStringList{}
            << QStringList{own} << "";
        QTest::newRow("2012, 查询, 修改")
            << QStringList{"year 2012", "click ToolButton1", "click ToolButton4"} << QStringList{}
            << QStringList{own} << "";
        QTest::newRow("a year of no ledger row of his, ▼, 修改")
            << QStringList{"year 2014", "click ToolButton7", "click ToolButton4"} << QStringList{}
            << QStringList{own} << "";
        QTest::newRow("▼, 2012, 修改, 全额退费")
            << QStringList{"click ToolButton7", "year 2012", "click ToolButton4", "full"} << QStringList{}
            << QStringList{"2013000001 1 住宿费 102 300" + head + "1,0"}
            << "ktuition 2013 6222C9|receipt 2013|costdata 2013";
        QTest::newRow("修改, then 2012")
            << QStringList{"click ToolButton7", "click ToolButton4", "reply", "year 2012"}
            << QStringList{busy.arg("修改")} << QStringList{own} << "";
        QTest::newRow("增加, then 2012")
            << QStringList{"find W5", "click ToolButton5", "voucher", "click ToolButton11", "line 学费 100", "reply",
                           "year 2012"}
            << QStringList{busy.arg("增加")} << QStringList{own, "2013000002 1 学费 101 100" + head + "0,0"} << "";
        // a new voucher takes the year box's year and that year's card
        QTest::newRow("▼, 2012, 增加")
            << QStringList{"click ToolButton7", "year 2012", "click ToolButton5", "voucher", "click ToolButton11",
                           "line 学费 100"}
            << QStringList{} << QStringList{"2012000001 1 学费 101 100|王五,W5,2012,2013-05-06,退学,银行,6222C1,0,0", own}
            << "";
    }
    void aVoucherKeepsItsYear() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, stored);
        QFETCH(QString, marked);
        Program p;
        OpenOverWangWu(p);
        Walk(steps);
        QCOMPARE(Boxes(), boxes);
        // the year box as chosen; put back when the change was refused
        QCOMPARE(tf->ComboBox1->currentText(), boxes.isEmpty() ? steps.filter("year ").value(0).mid(5) : "2013");
        // the card the save stores
        QCOMPARE(tf->Label20->text(), steps.contains("click ToolButton5") && boxes.isEmpty() ? "6222C1" : "6222C9");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Rows(p, "idnum = 'W5'"), stored);
        QStringList marks;
        for (const char* sql : {"select 'ktuition ' || schoolyear || ' ' || bankno from ktuition where dcmark = 1",
                                "select 'receipt ' || schoolyear from receipt where dcmark1 = 1",
                                "select 'costdata ' || schoolyear from costdata where bz2 = 1"}) {
            QSqlQuery q = p.t.conn().Exec(sql);
            while (q.next()) marks << q.value(0).toString();
        }
        QCOMPARE(marks.join('|'), marked);
        tf->close();
    }

    // The card box shows the card of the year chosen for a student looked
    // up; for the payer of a voucher shown it stays the voucher's, so that
    // 删除 still finds every box showing him.
    void theCardOfTheYearChosen() {
        Program p;
        OpenOverWangWu(p);
        FindPayer("W5");
        QCOMPARE(tf->Edit18->text(), QString("6222C9"));
        tf->ComboBox1->setEditText("2012");
        QCOMPARE(tf->Edit18->text(), QString("6222C1"));
        Click(tf, "ToolButton7");
        QCOMPARE(tf->Edit18->text(), QString("6222C9"));
        tf->ComboBox1->setEditText("2013");
        tf->ComboBox1->setEditText("2012");
        QCOMPARE(tf->Edit18->text(), QString("6222C9"));
        Reply(ui::Answer::Yes);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes().value(0).section('\n', 0, 0), QString("提示|question|您是否要删除该退费单据？"));
        QCOMPARE(p.t.Count("re_receipts"), 0);
        tf->close();
    }

    // 删行 of a stored line holds every payer box to the voucher's payer as
    // 删除 does: after 清除 or another student's look-up it is refused and
    // nothing is deleted, under 修改 and under 增加 (a line 增行 stored).
    // Shown as 修改 shows it, the line goes, also when his ledger's card has
    // changed since the voucher was stored (修改 shows that card).
    void deletingAStoredLine_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refused");  // the refusal; "" when the line goes
        QTest::newRow("修改, 清除") << "" << QStringList{"click ToolButton4", "click ToolButton13"} << "没有显示该单据的退费人，没有删除，请重新查询或选择单据后再删除。";
        QTest::newRow("修改, 李四's ID and Tab")
            << "" << QStringList{"click ToolButton4", "type Edit2 320", "yes", "leave Edit2"} << "考生号“T9”与该单据的退费人不符，没有删除，请重新查询或选择单据后再删除。";
        QTest::newRow("增加, a line stored, 清除")
            << "" << QStringList{"find " + kId, "click ToolButton5", "voucher", "click ToolButton11", "line 学费 600",
                                 "click ToolButton11", "click ToolButton13"}
            << "没有显示该单据的退费人，没有删除，请重新查询或选择单据后再删除。";
        QTest::newRow("修改 as shown") << "" << QStringList{"click ToolButton4"} << "";
        QTest::newRow("修改, his ledger's card changed")
            << "update costdata set bankno = '6222777' where idnum = '" + kId + "'"
            << QStringList{"click ToolButton4"} << "";
    }
    void deletingAStoredLine() {
        QFETCH(QString, setup);
        QFETCH(QStringList, steps);
        QFETCH(QString, refused);
        Program p;
        OpenOverTwo(p);
        if (!setup.isEmpty()) p.Exec(setup);
        Click(tf, "ToolButton1");
        QCOMPARE(tf->Label16->text(), QString("2013000001"));
        Walk(steps);
        // under 修改 a student looked up takes the voucher once the operator says so
        QCOMPARE(Boxes().size(), steps.count("yes"));
        const QStringList before = Rows(p), lines = Lines();
        const QString shown = tf->Label16->text();
        tf->Edit14->setFocus();
        if (!refused.isEmpty()) Reply();
        Click(tf, "ToolButton12");
        if (!refused.isEmpty()) {
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused});
            QCOMPARE(Rows(p), before);
            QCOMPARE(Lines(), lines);
            QCOMPARE(tf->Label16->text(), shown);
            tf->close();
            return;
        }
        QVERIFY(Boxes().isEmpty());
        QStringList left = before;
        left.removeIf([&](const QString& row) { return row.startsWith(shown + " 1 "); });
        QCOMPARE(left.size(), before.size() - 1);
        QCOMPARE(Rows(p), left);
        tf->close();
    }

    // 删除 right after 保存 of a new voucher or of a change: the save empties
    // the payer boxes, and 删除 says that no payer is shown instead of naming
    // an empty box; with the payer looked up again the voucher goes.
    void deletingRightAfterSaving() {
        const QString noPayer = "错误信息|error|没有显示该单据的退费人，没有删除，请重新查询或选择单据后再删除。";
        Program p;
        Seed(p);
        Open();
        StartVoucher();
        tf->DateTimePicker1->setDate(QDate(2013, 5, 6));
        TypeLine(1, "学费", "100");
        Save();
        Reply();
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{kSaved, noPayer}));
        QCOMPARE(p.t.Count("re_receipts"), 1);
        // a change saved: the same
        Click(tf, "ToolButton4");
        TypeLine(1, "学费", "120");
        Save();
        Reply();
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{kSaved, noPayer}));
        QCOMPARE(p.t.Count("re_receipts", "refund1 = 120"), 1);
        FindPayer(kId);
        Reply(ui::Answer::Yes);
        Click(tf, "ToolButton2");
        QCOMPARE(Boxes().value(0).section(u'\n', 0, 0), QString("提示|question|您是否要删除该退费单据？"));
        QCOMPARE(p.t.Count("re_receipts"), 0);
        tf->close();
    }

    // Leaving 学历层次 refills the item lists only when the level changed,
    // and a refill keeps the items of the voucher shown: left in any way
    // without a change, the lists stay (an item added meanwhile is not
    // offered yet) and the voucher shows its items; chosen with the mouse
    // before ▼ and 修改, the items stay too. Either way 修改 and 保存 then
    // store the voucher as it is.
    void theLevelBoxKeepsTheVoucherShown_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("refilled");
        QTest::newRow("chosen with the mouse, ▼, 修改, a click into 金额")
            << QStringList{"mouse", "click ToolButton7"} << true;
        QTest::newRow("unchanged, a click into 金额") << QStringList{"click ToolButton7", "focus ComboBox2", "focus Edit14"}
                                                     << false;
        QTest::newRow("unchanged, a click into the reason")
            << QStringList{"click ToolButton7", "focus ComboBox2", "focus Edit10"} << false;
        QTest::newRow("unchanged, ▼") << QStringList{"focus ComboBox2", "click ToolButton7", "leave"} << false;
        QTest::newRow("unchanged, 查询") << QStringList{"focus ComboBox2", "click ToolButton1", "leave"} << false;
        QTest::newRow("the same level chosen again")
            << QStringList{"click ToolButton7", "mouse", "leave"} << false;
    }
    void theLevelBoxKeepsTheVoucherShown() {
        QFETCH(QStringList, steps);
        QFETCH(bool, refilled);
        Program p;
        Seed(p);
        Insert(p, "2013000001", 1, kId, "学费", "1500");
        Insert(p, "2013000001", 2, kId, "住宿费", "800");
        p.Exec("update re_receipts set pcode = '102' where srows = 2");
        tf->show();
        QVERIFY(ShowActive(tf));
        tf->ComboBox1->setEditText("2013");
        tf->DateTimePicker4->setDate(QDate(2013, 5, 1));
        tf->DateTimePicker5->setDate(QDate(2013, 5, 31));
        if (!refilled) ChooseLevel("大学本科");
        // offered by a refill only
        p.Exec("insert into projectname (educationname, proname, pcode) values ('大学本科', '补考费', '105')");
        const QStringList before = Rows(p);
        for (const QString& step : steps) {
            const QStringList w = step.split(' ');
            if (w[0] == "mouse") {
                tf->ComboBox2->setFocus();
                QVERIFY(Press(tf->ComboBox2, Qt::Key_Down, Qt::AltModifier));
                QVERIFY(ClickEntry(tf->ComboBox2, tf->ComboBox2->findText("大学本科")));
            } else if (w[0] == "focus") {
                tf->findChild<QWidget*>(w[1])->setFocus();
            } else if (w[0] == "leave") {
                Leave(tf->ComboBox2);
            } else {
                Walk({step});
            }
        }
        const QStringList shown = {"学费 101 1500", "住宿费 102 800", "-"};
        QCOMPARE(Lines(), shown);
        Click(tf, "ToolButton4");
        tf->AmountBox(1)->setFocus();
        QCOMPARE(Lines(), shown);
        QCOMPARE(tf->ItemBox(1)->count(), refilled ? 5 : 4);
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(Rows(p), before);
        tf->close();
    }
};

VELDOR_TEST_MAIN(RefundTest)
#include "refund_test.moc"
