// The reconciliation of the non-tax export: the window and its batch list,
// the listed log and withholding rows, the three reasons against
// hand-written log rows and stamped withholding rows, what "对账" takes from
// "查询", two sessions at once, the grids following the log grid and the
// titled report.
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include "nontax/Dcdz.h"
#include "nontax/Reconciliation.h"
#include "platform/xls/XlsReader.h"
#include "shell/Windows.h"
#include "support/TestSupport.h"
#include "xls/ExternalTools.h"

using namespace testsupport;

namespace {

// The two batch numbers used throughout. Logged reads a batch's first eight characters as its
// export day, so kFirst logs lines on 2013-10-10 and kSecond on 2013-11-10.
const QString kFirst = "201310100001";
const QString kSecond = "201311100002";

// Seeds the two degree levels with a tuition and an accommodation code each, plus one code under a
// third level. codesMissing deletes the accommodation codes to make "对账" refuse.
void SeedCodes(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科')");
    const QList<QStringList> items = {{"大学本科", "学费", "B01"}, {"大学本科", "住宿费", "B02"},
                                      {"大学专科", "学费", "Z01"}, {"大学专科", "住宿费", "Z02"},
                                      {"其它", "教材费", "Q01"}};
    for (const QStringList& i : items)
        p.Exec("insert into projectname (educationname, proname, pcode) values (?, ?, ?)", {i[0], i[1], i[2]});
}

// A bill line the export logged, exported on the batch's day.
void Logged(Program& p, const QString& batch, const QVariant& id, const QString& name, const QString& code,
            const QString& amount, const QString& level = "大学本科", const QString& year = "2013",
            const QString& klass = "软件1班") {
    // An empty batch falls back to 2013-10-10. "201310200003 " still gives 2013-10-20, because its
    // trailing space lies past the first eight characters.
    const QDate day = batch.isEmpty() ? QDate(2013, 10, 10) : QDate::fromString(batch.left(8), "yyyyMMdd");
    // The count is fixed at one and the amount fills both amoneys and amoneys1, so each call is
    // one log line whose amount and total agree, as the log grid shows in 4000|4000.
    p.Exec("insert into lntaxlncome (Educationname, admissiondate, departname, classname, paydate, schoolyear, idnum, "
           "stuname, bankno, pcode, nums, amoneys, amoneys1, batno, dcmark) values (?, '2012', '机电系', ?, ?, ?, ?, "
           "?, 'C1', ?, 1, ?, ?, ?, 0)",
           {level, klass, day, year, id, name, code, amount, amount, batch});
}

// A withholding row the export stamped with its batch (none: marked by hand).
void Stamped(Program& p, const QString& table, const QVariant& id, const QString& name, const QString& paid,
             const QString& batch, const QString& year = "2013", const QString& level = "大学本科") {
    // The table picks the column pair: ktuition gets tuition and atuition, any other table
    // accommodation and aaccommodation. Paid fills both columns, so the original and current
    // withheld amounts match until a test updates the a-column.
    const QString amount = table == "ktuition" ? "tuition" : "accommodation";
    // Every stamped row has dcmark 1 and the same pay date. Only the batch varies, and an empty
    // batch stands for a row marked by hand.
    p.Exec(QString("insert into %1 (schoolyear, paydate, idnum, bankno, stuname, %2, a%2, Educationname, "
                   "admissiondate, departname, classname, dcmark, batno) values (?, '2013-09-01', ?, 'C1', ?, ?, ?, "
                   "?, '2012', '机电系', '软件1班', 1, ?)")
               .arg(table, amount),
           {year, id, name, paid, paid, level, batch});
}

// An export of two students: 甲 tuition and accommodation, 乙 tuition.
void SeedExport(Program& p) {
    // Each logged line here has a withholding row of the same amount, so reconciling the seed
    // alone gives an empty result. Tests add their disagreements afterwards.
    SeedCodes(p);
    Logged(p, kFirst, "A1", "甲", "B01", "4000");
    Logged(p, kFirst, "A1", "甲", "B02", "1200");
    Logged(p, kFirst, "B1", "乙", "Z01", "3000", "大学专科");
    Stamped(p, "ktuition", "A1", "甲", "4000", kFirst);
    Stamped(p, "kaccommodation", "A1", "甲", "1200", kFirst);
    Stamped(p, "ktuition", "B1", "乙", "3000", kFirst, "2013", "大学专科");
}

// Fills the year, the date range, the batch and the level, then clicks "查询". The defaults span all
// of 2013 with no batch or level, so every 2013 row is listed.
void Query(const QString& year = "2013", const QString& batch = {}, const QString& level = {},
           const QDate& from = QDate(2013, 1, 1), const QDate& to = QDate(2013, 12, 31)) {
    dcdz->ComboBox1->setEditText(year);
    dcdz->DateTimePicker1->setDate(from);
    dcdz->DateTimePicker2->setDate(to);
    dcdz->ComboBox3->setEditText(batch);
    dcdz->ComboBox2->setEditText(level);
    Click(dcdz, "ToolButton1");
}

// Reply is armed before the click so the box the click raises gets answered. Boxes then checks
// that the completion notice was the only one.
void Reconcile() {
    Reply();
    Click(dcdz, "ToolButton2");
    QCOMPARE(Boxes(), QStringList{"信息|error|完成对账。"});
}

// The result's rows without headings and footer.
QStringList Result() {
    // GridRows returns the heading row first and the 合计 footer last. mid(1, size - 2) keeps only
    // the data rows, so an empty result gives an empty list.
    const QStringList rows = GridRows(dcdz->DBGridEh4);
    return rows.mid(1, rows.size() - 2);
}

}  // namespace

using Seed = std::function<void(Program&)>;
// Registering the function type lets each data row carry its own seeding lambda through QFETCH.
Q_DECLARE_METATYPE(Seed)

class DcdzTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // The window, full rights only; the batch list of the export days of
    // any fee year, trimmed, distinct, ascending, refilled on entering.
    void theWindow() {
        Program p;
        SeedExport(p);
        // 丙's batch has a trailing space and fee year 2014, yet it must still be listed, trimmed.
        // 丁's 201312310004 falls outside the October range chosen below.
        Logged(p, "201310200003 ", "C1", "丙", "B01", "10", "大学本科", "2014");
        Logged(p, "201312310004", "D1", "丁", "B01", "10");
        bool fullRightsOnly = false;
        // Looks for the dcdz entry in the window table. The flag stays false unless that entry
        // requires full rights and sits under menu N57.
        for (const shell::WindowEntry& e : shell::WindowTable())
            if (e.name == "dcdz") fullRightsOnly = e.fullRightsOnly && e.menu == "N57";
        QVERIFY(fullRightsOnly);

        dcdz->show();
        QCOMPARE(dcdz->windowTitle(), QString("非税导出数据对账"));
        QCOMPARE(dcdz->minimumSize(), QSize(1029, 737));
        QCOMPARE(dcdz->maximumSize(), QSize(1029, 737));
        // The year box starts at the current year and both date pickers at today, which is why
        // Query sets every box itself.
        QCOMPARE(dcdz->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(dcdz->ComboBox1->count(), 92);
        QCOMPARE(dcdz->ComboBox2->itemText(1), QString("2 大学专科"));
        QCOMPARE(dcdz->ComboBox2->currentText(), QString());
        QCOMPARE(dcdz->ComboBox3->count(), 0);
        for (QDateEdit* d : {dcdz->DateTimePicker1, dcdz->DateTimePicker2}) QCOMPARE(d->date(), QDate::currentDate());

        dcdz->DateTimePicker1->setDate(QDate(2013, 10, 1));
        dcdz->DateTimePicker2->setDate(QDate(2013, 10, 31));
        // Typed text does not survive entering the box. The list is refilled with the distinct
        // October batches, kFirst only once for its three lines, in ascending order, and nothing
        // is selected.
        dcdz->ComboBox3->setEditText("typed");
        dcdz->ComboBox3Enter();
        QStringList batches;
        for (int i = 0; i < dcdz->ComboBox3->count(); ++i) batches << dcdz->ComboBox3->itemText(i);
        QCOMPARE(batches, (QStringList{kFirst, "201310200003"}));
        QCOMPARE(dcdz->ComboBox3->currentText(), QString());
        QCOMPARE(dcdz->ComboBox3->currentIndex(), -1);
        dcdz->close();
    }

    // After an export of two students, 甲's withheld tuition changed to 3990
    // and a stamped row of 丙 added: the grids list the batch, "对账" finds
    // exactly the two disagreements.
    void afterAnExport() {
        Program p;
        SeedExport(p);
        // Lowering 甲's withheld tuition to 3990 leaves one difference of 4000 − 3990 = 10.
        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        Stamped(p, "ktuition", "C1", "丙", "2000", kFirst);
        Stamped(p, "ktuition", "A1", "甲", "500", kSecond);  // another batch, not listed
        dcdz->show();
        Query();
        QCOMPARE(GridRows(dcdz->DBGridEh1),
                 (QStringList{"学历层次|级次|导出日期|部系名称|班级名称|身份证号|银行卡号|姓名|项目编号|金额|合计|批次号",
                              "大学本科|2012|2013-10-10|机电系|软件1班|A1|C1|甲|B01|4000|4000|" + kFirst,
                              "大学本科|2012|2013-10-10|机电系|软件1班|A1|C1|甲|B02|1200|1200|" + kFirst,
                              "大学专科|2012|2013-10-10|机电系|软件1班|B1|C1|乙|Z01|3000|3000|" + kFirst,
                              "|合计|3|||||||8200||"}));
        const QStringList tuition = GridRows(dcdz->DBGridEh2);
        QCOMPARE(tuition.first(), QString("学历层次|级次|入账日期|部系名称|班级名称|身份证号|银行卡号|姓名|原始代扣金额|"
                                          "调入金额|调出金额|退费额|金额|批次号|导出标记"));
        QCOMPARE(tuition.size(), 5);
        // The footer sums only the listed batch. Original amounts are 4000 + 3000 + 2000 = 9000,
        // and current amounts 3990 + 3000 + 2000 = 8990, so 甲's 500 in kSecond is left out.
        QCOMPARE(tuition.last(), QString("|合计|3||||||9000|0|0|0|8990||"));
        // Accommodation holds heading, 甲's 1200 row and footer.
        QCOMPARE(GridRows(dcdz->DBGridEh3).size(), 3);
        QVERIFY(HasGivenWidth(dcdz->DBGridEh1, 0, 60));
        QVERIFY(HasGivenWidth(dcdz->DBGridEh1, 3, 80));
        QVERIFY(HasGivenWidth(dcdz->DBGridEh2, 8, 100));
        QVERIFY(HasGivenWidth(dcdz->DBGridEh2, 13, 80));

        Reconcile();
        // 丙 was withheld but never logged, so the export amount is blank and the reason is 未导出.
        // The footer counts two rows and sums export 4000, fees 3990 + 2000 = 5990 and difference
        // 10.
        QCOMPARE(GridRows(dcdz->DBGridEh4),
                 (QStringList{"收费年份|身份证号|姓名|项目名称|导出金额|收费金额|差额|批次号|可能原因",
                              "2013|A1|甲|学费|4000|3990|10|" + kFirst + "|金额不一致",
                              "2013|C1|丙|学费||2000||" + kFirst + "|未导出", "|合计|2||4000|5990|10||"}));
        QVERIFY(HasGivenWidth(dcdz->DBGridEh4, 4, 80));
        // The stored result for A1 keeps the logged 4000 in its money column, not the withheld
        // 3990.
        QCOMPARE(db::Connection::Main()->ScalarMoney("select money from checktable where idnum = 'A1'"),
                 db::Money::FromText("4000"));
        dcdz->close();
    }

    // Each reason as the rows call for it, beside 甲's amounts that differ.
    void reasons_data() {
        QTest::addColumn<Seed>("seed");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("rows");
        // Every case starts from this disagreement, so each expected list shows where its new rows
        // fall around it.
        const QString differ = "2013|A1|甲|学费|4000|3990|10|" + kFirst + "|金额不一致";
        // 丁 logs 1000 in kSecond and 2500 + 1500 in kFirst across two classes. The kFirst lines
        // sum to the kFirst stamp of 4000, so amounts are compared per ID and batch, with class
        // lines added together.
        auto twoBatches = [](Program& p) {
            Logged(p, kSecond, "D1", "丁", "B01", "1000");
            Logged(p, kFirst, "D1", "丁", "B01", "2500");
            Logged(p, kFirst, "D1", "丁", "B01", "1500", "大学本科", "2013", "软件2班");  // a class change
            Stamped(p, "ktuition", "D1", "丁", "1000", kSecond);
            Stamped(p, "ktuition", "D1", "丁", "4000", kFirst);
        };
        QTest::newRow("two batches, both chosen") << Seed(twoBatches) << QString()
                                                  << QStringList{differ};
        // Choosing kSecond alone also drops 甲's kFirst disagreement, and 丁's 1000 agrees, so
        // nothing is left.
        QTest::newRow("two batches, one chosen")
            << Seed(twoBatches) << kSecond << QStringList{};
        // Logged with nothing withheld gives 未交费. The project column then shows the code B02
        // itself rather than a fee name.
        QTest::newRow("logged, nothing withheld")
            << Seed([](Program& p) { Logged(p, kFirst, "E1", "戊", "B02", "800"); })
            << QString() << QStringList{differ, "2013|E1|戊|B02|800|||" + kFirst + "|未交费"};
        // A stamp in another batch does not cover the log line, because the batch must match as
        // well as the ID number.
        QTest::newRow("withheld in another batch only")
            << Seed([](Program& p) {
                   Logged(p, kFirst, "E1", "戊", "B01", "800");
                   Stamped(p, "ktuition", "E1", "戊", "800", kSecond);
               })
            << QString() << QStringList{differ, "2013|E1|戊|B01|800|||" + kFirst + "|未交费"};
        // A stamp with no batch counts as marked by hand and adds nothing: only 甲's row remains.
        QTest::newRow("marked by hand, no batch")
            << Seed([](Program& p) { Stamped(p, "ktuition", "F1", "己", "700", ""); })
            << QString() << QStringList{differ};
        // Null and empty IDs take part. 辛 logged with a null ID gives 未交费, and 庚 withheld with a
        // null ID gives 未导出. 壬, with an empty logged ID and a null withheld ID for the same 300,
        // produces no row.
        QTest::newRow("empty IDs")
            << Seed([](Program& p) {
                   Stamped(p, "kaccommodation", QVariant(), "庚", "600", kFirst);
                   Logged(p, kFirst, QVariant(), "辛", "B01", "900");
                   Logged(p, kFirst, "", "壬", "B01", "300");
                   Stamped(p, "ktuition", QVariant(), "壬", "300", kFirst);  // no ID on either side: agrees
                   Stamped(p, "kaccommodation", "G1", "癸", "100", kFirst);
               })
            << QString()
            << QStringList{"2013||辛|B01|900|||" + kFirst + "|未交费", "2013||庚|住宿费||600||" + kFirst + "|未导出",
                           differ, "2013|G1|癸|住宿费||100||" + kFirst + "|未导出"};
        // X99 is no tuition or accommodation code, so its 50 shows as its own 未交费 row. 甲's tuition
        // row still reads 4000 against 3990.
        QTest::newRow("unknown code")
            << Seed([](Program& p) { Logged(p, kFirst, "A1", "甲", "X99", "50"); })
            << QString() << QStringList{"2013|A1|甲|X99|50|||" + kFirst + "|未交费", differ};
    }
    void reasons() {
        QFETCH(Seed, seed);
        QFETCH(QString, batch);
        QFETCH(QStringList, rows);
        Program p;
        SeedExport(p);
        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        // Each case's seed runs after the base export and the 3990 update, so every case shares
        // the same disagreement.
        seed(p);
        dcdz->show();
        Query("2013", batch);
        Reconcile();
        QCOMPARE(Result(), rows);
        // what was marked by hand never shows
        QVERIFY(!GridRows(dcdz->DBGridEh2).join("\n").contains("己"));
        dcdz->close();
    }

    // "对账" takes the year, conditions and lines of "查询": a year typed
    // afterwards changes nothing, a second run gives the same rows; before
    // any "查询" it refuses and keeps what was there.
    void whatTheQueryListed() {
        Program p;
        SeedExport(p);
        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        // 甲's 2014 line and stamp in kFirst differ, 7 against 9. They must stay out of the result,
        // since 查询 was run for 2013.
        Logged(p, kFirst, "A1", "甲", "B01", "7", "大学本科", "2014");
        Stamped(p, "ktuition", "A1", "甲", "9", kFirst, "2014");
        dcdz->show();
        Reply();
        Click(dcdz, "ToolButton2");
        // Without a prior 查询, "对账" only warns and ADOQuery8 is not opened.
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|请先查询导出数据。"});
        QVERIFY(!dcdz->ADOQuery8->Active());

        Query("2013", "", "1 大学本科");
        // The level "1 大学本科" narrows the log to 甲's two lines, so 乙 is not reconciled.
        QCOMPARE(dcdz->ADOQuery1->RecordCount(), 2);
        // Changing the year to 2014 and clearing the level afterwards must not reach "对账", which
        // keeps what 查询 took.
        dcdz->ComboBox1->setEditText("2014");
        dcdz->ComboBox2->setEditText("");
        const QStringList once = {"2013|A1|甲|学费|4000|3990|10|" + kFirst + "|金额不一致"};
        Reconcile();
        QCOMPARE(Result(), once);
        Reconcile();
        QCOMPARE(Result(), once);
        // Two runs leave one checktable row, so a run replaces the earlier result instead of
        // adding to it.
        QCOMPARE(db::Connection::Main()->Scalar("select count(*) from checktable").toInt(), 1);

        // a new showing forgets the query
        dcdz->close();
        // Closing and showing again forgets the last query, so the warning comes back.
        dcdz->show();
        Reply();
        Click(dcdz, "ToolButton2");
        QCOMPARE(MessageTexts(), QStringList{"请先查询导出数据。"});
        dcdz->close();
    }

    // Without tuition or accommodation codes of the two degree levels
    // nothing runs and the last result stays.
    void codesMissing() {
        Program p;
        SeedExport(p);
        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        dcdz->show();
        Query();
        Reconcile();
        // With the accommodation codes gone the levels lack a full code set. The refusal keeps the
        // earlier one-row result both in the grid and in checktable.
        p.Exec("delete from projectname where proname = '住宿费'");
        Reply();
        Click(dcdz, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有专科或本科学历层次的学费、住宿费收费项目编码，请先进行设置。"});
        QCOMPARE(Result().size(), 1);
        QCOMPARE(db::Connection::Main()->Scalar("select count(*) from checktable").toInt(), 1);
        dcdz->close();
    }

    // Odd boxes give an empty list or a clear message, never an SQL error.
    void badInput_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("message");
        // Quotes in the batch and level must act as plain text and give an empty listing. The
        // over-long case is the same with 300 characters each.
        QTest::newRow("quotes") << "2013" << "20131010'--" << "1 大学'本科" << false << "";
        QTest::newRow("over-long") << "2013" << QString(300, 'x') << "1 " + QString(300, QChar(0x5B66)) << false
                                   << "";
        // kFirst under fee year 2014 matches nothing, and neither does a range running backwards.
        // An empty year, or one containing a quote, is refused before anything opens.
        QTest::newRow("a batch of another year") << "2014" << kFirst << "" << false << "";
        QTest::newRow("dates reversed") << "2013" << "" << "" << true << "";
        QTest::newRow("no year") << "" << "" << "" << false << "请选择收费年份。";
        QTest::newRow("a quote for a year") << "20'3" << "" << "" << false << "请选择收费年份。";
    }
    void badInput() {
        QFETCH(QString, year);
        QFETCH(QString, batch);
        QFETCH(QString, level);
        QFETCH(bool, reversed);
        QFETCH(QString, message);
        Program p;
        SeedExport(p);
        dcdz->show();
        // Only the two year cases raise a message, so Reply is armed just for them.
        if (!message.isEmpty()) Reply();
        if (reversed) Query(year, batch, level, QDate(2013, 12, 31), QDate(2013, 1, 1));
        else Query(year, batch, level);
        if (!message.isEmpty()) {
            QCOMPARE(MessageTexts(), QStringList{message});
            QVERIFY(!dcdz->ADOQuery1->Active());
        } else {
            QVERIFY(dcdz->ADOQuery1->Active());
            // The log and tuition queries open but hold no rows, and reconciling them yields an
            // empty result.
            QCOMPARE(dcdz->ADOQuery1->RecordCount(), 0);
            QCOMPARE(dcdz->ADOQuery2->RecordCount(), 0);
            Reconcile();
            QCOMPARE(Result(), QStringList{});
        }
        dcdz->close();
    }

    // Two sessions reconcile different years at once, each its own result.
    void twoSessionsAtOnce() {
        Program p;
        SeedExport(p);
        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        // 子 is logged for 2014 with nothing withheld, so the 2014 session should find one 未交费 row.
        Logged(p, kSecond, "H1", "子", "B01", "100", "大学本科", "2014");
        // A second connection opened with the same settings plays the second session.
        db::Connection other;
        other.Open(p.t.settings());
        db::Connection& mine = p.t.conn();
        // Only the year differs between the two runs. The second member stays empty.
        auto query = [](const QString& year) {
            return nontax::ReconciliationQuery{year, {}};
        };
        // The first transaction is still open while the second session reconciles and commits.
        // Each connection must then count only its own single row: kAmountsDiffer for 2013, and H1
        // with kNotPaid for 2014.
        db::Transaction first(&mine, db::Writes::ScratchOnly);
        QCOMPARE(nontax::Reconcile(mine, query("2013")), QString());
        {
            db::Transaction second(&other, db::Writes::ScratchOnly);
            QCOMPARE(nontax::Reconcile(other, query("2014")), QString());
            second.Commit();
        }
        first.Commit();
        QCOMPARE(mine.Scalar("select count(*) from checktable").toInt(), 1);
        QCOMPARE(mine.Scalar("select yy from checktable").toString(), nontax::kAmountsDiffer);
        QCOMPARE(other.Scalar("select count(*) from checktable").toInt(), 1);
        QCOMPARE(other.Scalar("select idnum || yy from checktable").toString(), "H1" + nontax::kNotPaid);
        other.Close();
    }

    // A click or a key on a log row moves each withholding grid to its first
    // row whose ID number and batch begin with the row's; a grid without
    // one stays.
    void gridsFollow() {
        Program p;
        SeedCodes(p);
        // The IDs overlap as prefixes: A1 begins A12 and A123, a1 differs only in case, and Z9 has
        // no withholding row at all.
        Logged(p, kFirst, "A1", "甲", "B01", "10");
        Logged(p, kFirst, "A12", "乙", "B01", "10");
        Logged(p, kFirst, "Z9", "丙", "B01", "10");
        Stamped(p, "ktuition", "A12", "乙", "10", kFirst);
        Stamped(p, "ktuition", "A1", "甲", "10", kFirst);
        Stamped(p, "ktuition", "a1", "丁", "10", kFirst);
        Stamped(p, "kaccommodation", "A123", "乙", "10", kFirst);
        Stamped(p, "kaccommodation", "B1", "戊", "10", kFirst);
        dcdz->show();
        Query();
        auto id = [](db::DataSet* rows) { return rows->AsString("idnum"); };
        // Both withholding data sets start on their last rows, so any move the click causes is
        // visible.
        dcdz->ADOQuery2->Last();
        dcdz->ADOQuery3->Last();
        // The first tuition row beginning with "A12" is A12, and the first accommodation row is
        // A123.
        ClickRow(dcdz->DBGridEh1, "idnum", "A12");
        QCOMPARE(id(dcdz->ADOQuery2), QString("A12"));
        QCOMPARE(id(dcdz->ADOQuery3), QString("A123"));
        // Nothing begins with "Z9", so both grids stay where the last click left them.
        ClickRow(dcdz->DBGridEh1, "idnum", "Z9");
        QCOMPARE(id(dcdz->ADOQuery2), QString("A12"));
        QCOMPARE(id(dcdz->ADOQuery3), QString("A123"));
        dcdz->DBGridEh1->View()->setFocus();
        // Up from Z9 lands on A12, so the log lists A1, A12 and Z9 in that order. The key moves
        // the grids just as a click does.
        QTest::keyClick(dcdz->DBGridEh1->View(), Qt::Key_Up);
        QCOMPARE(dcdz->ADOQuery1->AsString("idnum"), QString("A12"));
        QTest::keyClick(dcdz->DBGridEh1->View(), Qt::Key_Up);
        // A123 also begins with "A1", so the accommodation grid stays on it.
        QCOMPARE(id(dcdz->ADOQuery2), QString("A1"));  // the first beginning with "A1", case kept
        QCOMPARE(id(dcdz->ADOQuery3), QString("A123"));
        dcdz->close();
    }

    // "输出": nothing before a result or with an empty one; the result under
    // the title merged in row 1, the headings in row 3, the rows framed,
    // the footer under them.
    void exportReport() {
        Program p;
        SeedExport(p);
        QTemporaryDir dir;
        dcdz->show();
        Reply();
        // "输出" reports nothing to write both before any result and after a result without rows. No
        // save dialog opens in either case.
        Click(dcdz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        Query();
        Reconcile();
        Reply();
        Click(dcdz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        QVERIFY(Dialogs().isEmpty());

        p.Exec("update ktuition set atuition = 3990 where idnum = 'A1'");
        Stamped(p, "ktuition", "C1", "丙", "2000", kFirst);
        Reconcile();
        // An empty path from the save dialog is refused with an error box.
        QueuePath("");
        Reply();
        Click(dcdz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        // The name "dz" is written as dz.xls.
        QueuePath(dir.filePath("dz"));
        Reply();
        Click(dcdz, "ToolButton3");
        QCOMPARE(MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("dz.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        // Sheet indices are zero based. (0, 0) is A1, holding the title merged across the nine
        // columns A1:I1. Index 2 is the heading row 3, the data rows follow, and index 5 is the
        // footer with the fee total 5990.
        QCOMPARE(sheet.Text(0, 0), QString("澜岳学院非税导出数据对账表"));
        QVERIFY(sheet.Merges().contains(xls::Range::Parse("A1:I1")));
        QCOMPARE(sheet.Text(2, 0), QString("收费年份"));
        QCOMPARE(sheet.Text(2, 8), QString("可能原因"));
        QCOMPARE(sheet.Text(3, 1), QString("A1"));
        QCOMPARE(sheet.Number(3, 6), 10.0);
        QCOMPARE(sheet.Text(4, 8), QString("未导出"));
        QCOMPARE(sheet.Text(5, 1), QString("合计"));
        QCOMPARE(sheet.Number(5, 5), 5990.0);
        // framed as xlrd reads it: the headings and the rows; the footer
        // under them is not (the report frames n rows, at least two)
        const QJsonObject read = xlstest::XlrdSheet(dir.filePath("dz.xls"));
        // Rows 2 to 4 are the heading and the two data rows, each framed on all four sides.
        for (int r = 2; r <= 4; ++r)
            for (int c = 0; c < 9; ++c)
                QCOMPARE(xlstest::XlrdCell(read, r, c)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
        QVERIFY(xlstest::XlrdCell(read, 5, 0)["borders"].toArray() != (QJsonArray{1, 1, 1, 1}));
        dcdz->close();
    }
};

// The test main also runs initTestCase's Init once before the slots.
VELDOR_TEST_MAIN(DcdzTest)
#include "dcdz_test.moc"
