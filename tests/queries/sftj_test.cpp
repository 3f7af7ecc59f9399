// The per-student fee statistics: one line per student over the fee years
// chosen, the scopes at their borders, the negated conditions, the register
// data of the last fee year, the session's own lines, a failed run, the
// totals line and the export.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "QueryFixture.h"
#include "common/Jd.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "queries/Sftj.h"
#include "queries/FeeStatistics.h"
#include "support/Python.h"

using namespace testsupport;
using namespace queries_test;

namespace {

const QString kDone = QStringLiteral("信息|information|收费统计完成。");

// A ledger row of a student in a fee year, with the other columns given.
void Row(Program& p, const QString& id, const QString& name, const QString& year,
         QMap<QString, QVariant> values = {}) {
    values.insert("idnum", id);
    values.insert("stuname", name);
    values.insert("schoolyear", year);
    if (!values.contains("admissiondate")) values.insert("admissiondate", "2012");
    Ledger(p, values);
}

// Empties every condition, picks "全部统计", sets the controls named (a
// check box or scope by "1"), runs "统计" and answers its closing message.
void Run(const Settings& settings) {
    for (QComboBox* box : sftj->GroupBox1->findChildren<QComboBox*>()) box->setEditText(QString());
    for (QLineEdit* edit : {sftj->Edit1, sftj->Edit2, sftj->Edit3, sftj->Edit4}) edit->clear();
    for (QCheckBox* check : {sftj->CheckBox1, sftj->CheckBox2, sftj->CheckBox3}) check->setChecked(false);
    sftj->RadioButton1->setChecked(true);
    for (const auto& [name, text] : settings) {
        QWidget* w = sftj->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* box = qobject_cast<QComboBox*>(w)) box->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
        else if (auto* check = qobject_cast<QAbstractButton*>(w)) check->setChecked(text == "1");
    }
    Reply();
    Click(sftj, "ToolButton1");
}

QString Cell(int row, const QString& field) {
    const db::DataSet* rows = sftj->ADOQuery1;
    return rows->DisplayText(row, rows->FieldIndex(field));
}

// The names listed, in the grid's order.
QStringList Names() {
    QStringList names;
    for (int r = 0; r < sftj->ADOQuery1->RecordCount(); ++r) names << Cell(r, "姓名");
    return names;
}

// The line styles of a cell's left, right, top and bottom edge as another
// program (xlrd) reads the workbook.
QString Edges(const QString& path, int row, int column) {
    QProcess python;
    python.start(PythonWith({"xlrd"}),
                 {"-c",
                  "import sys, xlrd\n"
                  "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                  "s = b.sheet_by_index(0)\n"
                  "e = b.xf_list[s.cell_xf_index(int(sys.argv[2]), int(sys.argv[3]))].border\n"
                  "print(e.left_line_style, e.right_line_style, e.top_line_style, e.bottom_line_style)",
                  path, QString::number(row), QString::number(column)});
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

class SftjTest : public QObject {
    Q_OBJECT
private slots:
    // A student of 2012 and 2013 gets one line with the sums of both years;
    // the titles are two-level over the four fee items.
    void oneLineOverTheYears() {
        Program p;
        Row(p, "A1", "张三", "2012", {{"tuitionstandard", "4000"}, {"tuition", "4000"}});
        Row(p, "A1", "张三", "2013", {{"tuitionstandard", "4000"}, {"tuition", "3000"}});
        Row(p, "A1", "张三", "2014", {{"tuitionstandard", "4000"}});
        sftj->show();
        QCOMPARE(sftj->size(), QSize(925, 676));
        QVERIFY(sftj->ToolButton3->isVisible());
        Run({{"ComboBox5", "2012"}, {"ComboBox6", "2013"}});
        QCOMPARE(Boxes(), QStringList{kDone});
        QVERIFY(sftj->isEnabled() && !jd->isVisible());
        QCOMPARE(sftj->ADOQuery1->RecordCount(), 1);
        QCOMPARE((QStringList{Cell(0, "应收学费"), Cell(0, "已收学费"), Cell(0, "欠交学费"), Cell(0, "欠费总额"),
                              Cell(0, "实际欠费")}),
                 (QStringList{"8000", "7000", "1000", "1000", "1000"}));
        const db::DataSet* rows = sftj->ADOQuery1;
        QCOMPARE(rows->DisplayLabel(rows->FieldIndex("应收学费")), QString("学费|应收学费"));
        QCOMPARE(rows->DisplayLabel(rows->FieldIndex("欠交军训费及其它")), QString("军训费|欠交军训费及其它"));
        QCOMPARE(sftj->DBGridEh1->ColumnCaption(rows->FieldIndex("应收学费")), QString("应收学费"));
        QCOMPARE(sftj->DBGridEh1->ColumnWidth(rows->FieldIndex("专业名称")), 120);
        QTRY_VERIFY(sftj->DBGridEh1->View()->horizontalHeader()->height() >=
                    2 * sftj->DBGridEh1->View()->fontMetrics().height());
        // a single year by text
        Run({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QCOMPARE(Cell(0, "已收学费"), QString("3000"));
        Run({{"ComboBox5", "2013"}});
        QCOMPARE(Cell(0, "应收学费"), QString("8000"));
        QCOMPARE(Boxes(), (QStringList{kDone, kDone}));
        sftj->close();
    }

    // Each scope at its borders. 戊 owes 0.30 paid as 0.10 and 0.20 (E = 0
    // although SQLite adds them to 0.30000000000000004); 己 has a loan that
    // covers all; 庚 paid 50 too much; 辛 owes 1000; 壬 owes only the 20 of
    // a loan refund, which 欠费总额 leaves out.
    void scopes_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("全部统计") << "RadioButton1" << QStringList{"壬", "己", "庚", "戊", "辛"};
        QTest::newRow("欠费统计") << "RadioButton2" << QStringList{"壬", "辛"};
        QTest::newRow("已交清费用统计") << "RadioButton3" << QStringList{"己", "戊"};
        QTest::newRow("贷款学生欠费统计") << "RadioButton4" << QStringList{"己"};
        QTest::newRow("应退费统计") << "RadioButton5" << QStringList{"庚"};
    }
    void scopes() {
        QFETCH(QString, scope);
        QFETCH(QStringList, listed);
        Program p;
        Row(p, "E1", "戊", "2013", {{"tuitionstandard", "0.30"}, {"tuition", "0.10"}, {"bookfee", "0.20"}});
        Row(p, "E2", "己", "2013", {{"tuitionstandard", "5000"}, {"loan", "5000"}, {"tloan", "5000"}});
        Row(p, "E3", "庚", "2013", {{"tuitionstandard", "100"}, {"tuition", "150"}});
        Row(p, "E4", "辛", "2013", {{"tuitionstandard", "4000"}, {"tuition", "3000"}});
        Row(p, "E5", "壬", "2013", {{"tuitionstandard", "100"}, {"tuition", "100"}, {"refund", "20"}});
        sftj->show();
        Run({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}, {scope, "1"}});
        QCOMPARE(Boxes(), QStringList{kDone});
        QCOMPARE(Sorted(Names()), Sorted(listed));
        for (int r = 0; r < sftj->ADOQuery1->RecordCount(); ++r) {
            if (Cell(r, "姓名") == "壬") {
                QCOMPARE(Cell(r, "欠费总额"), QString("0"));
                QCOMPARE(Cell(r, "实际欠费"), QString("20"));
            }
            if (Cell(r, "姓名") == "戊") QCOMPARE(Cell(r, "欠交学费"), QString("0.2"));
        }
        sftj->close();
    }

    // The conditions, the negated level and category among them; quotes and
    // over-long texts are characters, and a malformed year stops the run.
    void conditions_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QStringList>("listed");
        const QStringList all = {"O'Neil", "乙", "丙", "甲"};
        QTest::newRow("none") << Settings{} << all;
        QTest::newRow("level") << Settings{{"ComboBox7", "02 大学专科"}} << QStringList{"乙"};
        // a student without a level is not of another level; one without a
        // category is of another category
        QTest::newRow("not the level") << Settings{{"ComboBox7", "02 大学专科"}, {"CheckBox2", "1"}}
                                       << QStringList{"丙", "甲"};
        QTest::newRow("negation without a level") << Settings{{"CheckBox2", "1"}} << all;
        QTest::newRow("category") << Settings{{"ComboBox8", "01 统招"}} << QStringList{"甲"};
        QTest::newRow("not the category, also none")
            << Settings{{"ComboBox8", "01 统招"}, {"CheckBox3", "1"}} << QStringList{"O'Neil", "乙", "丙"};
        QTest::newRow("name with a quote") << Settings{{"Edit1", "O'Neil"}} << QStringList{"O'Neil"};
        QTest::newRow("over-long ID") << Settings{{"Edit2", QString(300, 'x') + "'"}} << QStringList{};
        QTest::newRow("department and class")
            << Settings{{"ComboBox2", "01 计算机系"}, {"ComboBox4", "C1 2012软件1班"}} << QStringList{"甲"};
        QTest::newRow("department typed without a blank")
            << Settings{{"ComboBox2", "计算机系"}} << all;
        QTest::newRow("graduates left out") << Settings{{"CheckBox1", "1"}} << QStringList{"乙", "丙", "甲"};
    }
    void conditions() {
        QFETCH(Settings, settings);
        QFETCH(QStringList, listed);
        Program p;
        p.Exec("insert into department (departno, departname) values ('01', '计算机系')");
        p.Exec("insert into class (classno, classname, departno, admissiondate) values ('C1', '2012软件1班', '01', "
               "'2012')");
        Row(p, "A1", "甲", "2013",
            {{"Educationname", "大学本科"}, {"sclassname", "统招"}, {"departno", "01"}, {"classno", "C1"}});
        Row(p, "A2", "乙", "2013", {{"Educationname", "大学专科"}, {"sclassname", ""}});
        Row(p, "A3", "丙", "2013", {{"Educationname", "中专"}});
        Row(p, "A4", "O'Neil", "2013", {{"sclassname", "自考"}, {"gradmark", 1}});
        sftj->show();
        Run(settings + Settings{{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QCOMPARE(Boxes(), QStringList{kDone});
        QCOMPARE(Sorted(Names()), Sorted(listed));
        // the department's and class's names are looked up by their codes
        if (listed == QStringList{"甲"} && settings.first().first == "ComboBox2") {
            QCOMPARE(Cell(0, "部系名称"), QString("计算机系"));
            QCOMPARE(Cell(0, "班级名称"), QString("2012软件1班"));
        }
        sftj->close();
    }

    // A malformed fee year or a missing department below the rights that
    // need none stops the run before any statement.
    void refusals() {
        Program p;
        Row(p, "A1", "甲", "2013");
        sftj->show();
        for (const char* year : {"20a3", " 2013x", "13"}) {
            sftj->ComboBox5->setEditText(QString::fromLatin1(year));
            Reply();
            Click(sftj, "ToolButton1");
            QCOMPARE(MessageTexts(), QStringList{"缴费年份不正确。"});
            QVERIFY(!sftj->ADOQuery1->Active());
        }
        sftj->close();
        Session::Current().RightsLevel = "6";
        sftj->show();
        QVERIFY(!sftj->ToolButton3->isVisible());
        Reply();
        Click(sftj, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
        sftj->close();
        Session::Current().RightsLevel = "4";
        sftj->show();
        Run({});
        QCOMPARE(Boxes(), QStringList{kDone});
        QCOMPARE(Names(), QStringList{"甲"});
        sftj->close();
    }

    // The register data come from the ledger row of the last fee year; a
    // student without one keeps empty data and sorts first; without a last
    // year the latest row gives them.
    void registerData_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("lines");  // name, department name, card
        QTest::newRow("last year 2013") << "2012" << "2013" << QStringList{"Li||", "Wang|B外语系|C2013"};
        QTest::newRow("last year 2012") << "2012" << "2012"
                                        << QStringList{"Li|A计算机系|B2012", "Wang|A计算机系|C2012"};
        QTest::newRow("no last year") << "2012" << "" << QStringList{"Li|A计算机系|B2012", "Wang|B外语系|C2014"};
        // by code point on every server: full-width digits after "2"
        QTest::newRow("a year in full-width digits")
            << "2012" << "" << QStringList{"Li|B外语系|B２０１１", "Wang|B外语系|C2014"};
    }
    void registerData() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, lines);
        Program p;
        p.Exec("insert into department (departno, departname) values ('01', 'A计算机系'), ('02', 'B外语系')");
        Row(p, "A1", "Wang", "2012", {{"departno", "01"}, {"bankno", "C2012"}});
        Row(p, "A1", "Wang", "2013", {{"departno", "02"}, {"bankno", "C2013"}});
        Row(p, "A1", "Wang", "2014", {{"departno", "02"}, {"bankno", "C2014"}});
        Row(p, "A2", "Li", "2012", {{"departno", "01"}, {"bankno", "B2012"}});
        if (QString(QTest::currentDataTag()) == "a year in full-width digits")
            Row(p, "A2", "Li", "２０１１", {{"departno", "02"}, {"bankno", "B２０１１"}});
        sftj->show();
        Run({{"ComboBox5", from}, {"ComboBox6", to}});
        QCOMPARE(Boxes(), QStringList{kDone});
        QStringList shown;
        for (int r = 0; r < sftj->ADOQuery1->RecordCount(); ++r)
            shown << Cell(r, "姓名") + "|" + Cell(r, "部系名称") + "|" + Cell(r, "银行卡号");
        QCOMPARE(shown, lines);
        sftj->close();
    }

    // Two sessions running at once each keep their own lines.
    void twoSessionsAtOnce() {
        Program p;
        Row(p, "A1", "甲", "2012", {{"tuitionstandard", "100"}});
        Row(p, "A2", "乙", "2013", {{"tuitionstandard", "200"}});
        db::Connection other;
        other.Open(p.t.settings());
        db::Connection& mine = p.t.conn();
        auto year = [](const QString& y) {
            return queries::StatisticsRun{{QStringLiteral(" where schoolyear = ?"), {y}}, queries::StatisticsScope::All,
                                         QString(), y};
        };
        db::Transaction first(&mine, db::Writes::ScratchOnly);
        queries::RunFeeStatistics(mine, year("2012"));
        {
            db::Transaction second(&other, db::Writes::ScratchOnly);
            queries::RunFeeStatistics(other, year("2013"));
            second.Commit();
        }
        first.Commit();
        QCOMPARE(mine.Scalar("select stuname from costtotal").toString(), QString("甲"));
        QCOMPARE(mine.Scalar("select count(*) from costtotal").toInt(), 1);
        QCOMPARE(other.Scalar("select stuname from costtotal").toString(), QString("乙"));
        QCOMPARE(other.ScalarMoney("select tuitionstandard from costtotal"), db::Money::FromFen(20000));
        other.Close();
    }

    // A statement failing in the middle of a run (PostgreSQL makes the lines
    // with their register data, SQLite adds the data to the lines made): the
    // error is shown, the window usable again, jd gone, and the lines of the
    // run before stay.
    void aFailedRun() {
        Program p;
        Row(p, "A1", "甲", "2013");
        Row(p, "A2", "乙", "2013", {{"departno", "01"}});
        sftj->show();
        Run({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QCOMPARE(Boxes(), QStringList{kDone});
        db::Connection& session = *db::Connection::Main();
        if (session.IsPostgres()) {
            session.Exec("create function pg_temp.refuse_names() returns trigger as $$ begin raise exception "
                         "'refused'; end $$ language plpgsql");
            session.Exec("create trigger refuse_names before insert on costtotal for each row when (new.departno = "
                         "'01') execute function pg_temp.refuse_names()");
        } else {
            session.Exec("create temp trigger refuse_names before update on costtotal when new.departno = '01' "
                         "begin select raise(abort, 'refused'); end");
        }
        Reply();
        Click(sftj, "ToolButton1");
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains("|error|"), qPrintable(boxes.first()));
        QVERIFY(sftj->isEnabled());
        QVERIFY(!jd->isVisible());
        QCOMPARE(session.Scalar("select count(*) from costtotal").toInt(), 2);
        QCOMPARE(sftj->ADOQuery1->RecordCount(), 2);
        sftj->close();
    }

    // "合计" shows the totals line, "取消" takes it away; the export writes
    // the lower titles, the run's title and the framed totals line.
    void totalsAndExport() {
        Program p;
        p.Exec("insert into department (departno, departname) values ('01', '计算机系')");
        Row(p, "A1", "甲", "2013", {{"tuitionstandard", "1234567.89"}, {"tuition", "0.10"}, {"departno", "01"}});
        Row(p, "A2", "乙", "2013", {{"tuitionstandard", "0.20"}, {"tuition", "0.20"}, {"departno", "01"}});
        sftj->show();
        QTemporaryDir dir;
        Reply();
        Click(sftj, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        Run({{"ComboBox1", "2012"}, {"ComboBox2", "01 计算机系"}, {"ComboBox5", "2013"}, {"ComboBox6", "2013"},
             {"RadioButton2", "1"}});
        QCOMPARE(Boxes(), QStringList{kDone});
        Click(sftj, "ToolButton4");
        QCOMPARE(sftj->ToolButton4->text(), QString("取消"));
        QCOMPARE(Tsftj::StatisticsFooterFlag, QString("1"));
        const QStringList grid = GridRows(sftj->DBGridEh1);
        const QStringList footer = grid.last().split('|');
        const QStringList titles = grid.first().split('|');
        QCOMPARE(footer[titles.indexOf("级次")], QString("合计"));
        QCOMPARE(footer[titles.indexOf("身份证号")], QString("1"));
        QCOMPARE(footer[titles.indexOf("应收学费")], QString("1234567.89"));
        QCOMPARE(footer[titles.indexOf("欠费总额")], QString("1234567.79"));
        if (const QString shots = qEnvironmentVariable("VELDOR_SHOTS"); !shots.isEmpty())
            sftj->grab().save(shots + "/sftj_" + BackendName() + ".png");

        QueuePath(dir.filePath("statistics"));
        Reply();
        Click(sftj, "ToolButton2");
        QCOMPARE(MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        const xls::Workbook book = xls::ReadWorkbook(dir.filePath("statistics.xls"));
        const xls::Sheet& sheet = book.sheet(0);
        QCOMPARE(sheet.Text(0, 0), QString("澜岳学院2012级计算机系2013年欠费统计表"));
        QCOMPARE(sheet.Text(2, titles.indexOf("应收学费")), QString("应收学费"));
        QCOMPARE(sheet.Text(2, titles.indexOf("欠交军训费及其它")), QString("欠交军训费及其它"));
        QCOMPARE(sheet.Number(3, titles.indexOf("应收学费")), 1234567.89);
        QCOMPARE(sheet.Text(4, titles.indexOf("级次")), QString("合计"));
        QCOMPARE(Edges(dir.filePath("statistics.xls"), 4, 0), QString("1 1 1 1"));

        Click(sftj, "ToolButton4");
        QCOMPARE(sftj->ToolButton4->text(), QString("合计"));
        QCOMPARE(Tsftj::StatisticsFooterFlag, QString("0"));
        QCOMPARE(sftj->DBGridEh1->FooterRowCount(), 0);
        sftj->close();
    }
};

VELDOR_TEST_MAIN(SftjTest)
#include "sftj_test.moc"
