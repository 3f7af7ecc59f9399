// The fee records query: its showing by rights, the conditions and scopes,
// the status line, the current student's remark and arrears, the examinee
// look-up, the export, and the ID-number correction.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

#include "QueryFixture.h"
#include "common/Session.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Money.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "queries/Sfcx.h"
#include "queries/Xgsfz.h"

using namespace testsupport;
using namespace queries_test;

namespace {

const QString kSaidDone = QStringLiteral("信息|error|该学生的身份证号已修改。");

// 张三 of grade 2012 over three fee years, O'Neil (graduated, no card),
// 王五 of level 中专 (registered in zstudent only, paid), 李%_四 (not
// registered, nothing paid), 赵六 whose dues are just covered, and 孙七, a
// ledger row without an ID number. The register also holds a row of grade
// 2013 without an ID number.
void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into profession (professionno, professionname, departno) values ('M1', '软件技术', '01'), "
           "('M2', '英语', '02')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
           "('C1', '2012软件1班', '01', 'M1', '2012'), ('C2', '2013英语1班', '02', 'M2', '2013')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科'), ('03', '中专')");
    const QMap<QString, QVariant> zhang = {{"idnum", "A1"},          {"stuname", "张三"},      {"gender", "男"},
                                           {"stutestno", "12345678901234"}, {"stuno", "S1"}, {"bankno", "6222001"},
                                           {"Educationname", "大学专科"}, {"sclassname", "统招"}, {"state", "在读"},
                                           {"admissiondate", "2012"},    {"departno", "01"},     {"departname", "计算机系"},
                                           {"professionno", "M1"},       {"professionname", "软件技术"},
                                           {"classno", "C1"},            {"classname", "2012软件1班"}};
    auto year = [&](const QString& y, const QString& due, const QString& paid, const QString& remark) {
        QMap<QString, QVariant> row = zhang;
        row.insert("schoolyear", y);
        row.insert("tuitionstandard", due);
        row.insert("tuition", paid);
        row.insert("remark", remark);
        Ledger(p, row);
    };
    year("2012", "4500", "4500", "一年");
    year("2013", "4600", "0", "  缓交 ");
    year("2014", "4700", "1000", "三年");
    const QMap<QString, QVariant> y2013 = {{"admissiondate", "2013"}, {"schoolyear", "2013"}};
    auto row = [&](QMap<QString, QVariant> values) {
        for (auto it = y2013.begin(); it != y2013.end(); ++it)
            if (!values.contains(it.key())) values.insert(it.key(), it.value());
        Ledger(p, values);
    };
    row({{"idnum", "B1"}, {"stuname", "O'Neil"}, {"gender", "女"}, {"stutestno", "T2"}, {"Educationname", "大学本科"},
         {"state", "毕业"}, {"gradmark", 1}, {"departno", "02"}, {"professionno", "M2"}, {"classno", "C2"},
         {"tuitionstandard", "5000"}, {"tuition", "5000"}});
    row({{"idnum", "C1"}, {"stuname", "王五"}, {"bankno", "6222005"}, {"Educationname", "中专"}, {"departno", "01"},
         {"professionno", "M1"}, {"classno", "C1"}, {"accommodation", "100"}});
    row({{"idnum", "D1"}, {"stuname", "李%_四"}, {"bankno", ""}, {"Educationname", "大学专科"}, {"departno", "02"}});
    row({{"idnum", "E1"}, {"stuname", "赵六"}, {"bankno", ""}, {"Educationname", "大学专科"}, {"departno", "02"},
         {"tuitionstandard", "1500.38"}, {"tuition", "1500.30"}, {"tloan", "0.08"}, {"loan", "0.08"}});
    row({{"stuname", "孙七"}, {"departno", "02"}, {"bookfee", "50"}});
    Register(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"admissiondate", "2012"}});
    Register(p, {{"idnum", "B1"}, {"stuname", "O'Neil"}, {"admissiondate", "2013"}});
    Register(p, {{"idnum", "E1"}, {"stuname", "赵六"}, {"admissiondate", "2013"}});
    Register(p, {{"stuname", "无证"}, {"admissiondate", "2013"}});
    Register(p, {{"idnum", "C1"}, {"stuname", "王五"}, {"admissiondate", "2013"}}, "zstudent");
}

QString LedgerText(Program& p, const QString& column, const QString& where, const QVariantList& binds = {}) {
    return p.Scalar("select " + column + " from costdata where " + where, binds);
}

// A click into the cell of a field in a row.
void ClickCell(int row, const QString& field) {
    QTableView* view = sfcx->DBGridEh1->View();
    const QModelIndex index = view->model()->index(row, sfcx->ADOQuery1->FieldIndex(field));
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

int RowOf(const QString& name, const QString& year) {
    const db::DataSet* rows = sfcx->ADOQuery1;
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (rows->Value(r, rows->FieldIndex("stuname")).toString() == name &&
            rows->Value(r, rows->FieldIndex("schoolyear")).toString() == year)
            return r;
    return -1;
}

// Each row a statement reads, as its values formatted and joined by "|".
QStringList ReadRows(Program& p, const QString& sql, const std::function<QString(const QVariant&)>& format) {
    QSqlQuery q = p.t.conn().Exec(sql);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) values << format(q.value(i));
        rows << values.join('|');
    }
    return rows;
}

// The arrears panel as "heading=value".
QStringList Arrears() {
    const QStringList lines = GridRows(sfcx->DBGridEh2);
    if (lines.size() < 2) return {};
    const QStringList titles = lines[0].split('|'), values = lines[1].split('|');
    QStringList pairs;
    for (int i = 0; i < titles.size(); ++i) pairs << titles[i] + "=" + values.value(i);
    return pairs;
}

}  // namespace


class SfcxTest : public QObject {
    Q_OBJECT
private slots:
    // Full rights show "修改" and the paid unregistered scope; other rights
    // do not. Each showing empties the result and the grade and shows this
    // year in both fee years; AdminUnlock follows j8 of admin.
    void showingByRights() {
        Program p;
        Seed(p);
        p.Exec("update users set j8 = ? where userno = 'admin'", {true});
        sfcx->show();
        QCOMPARE(sfcx->windowTitle(), QString("收费信息查询"));
        QVERIFY(sfcx->ToolButton8->isVisible() && sfcx->RadioButton5->isVisible());
        QVERIFY(sfcx->RadioButton1->isChecked());
        QVERIFY(sfcx->AdminUnlock);
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(sfcx->ComboBox5->currentText(), year);
        QCOMPARE(sfcx->ComboBox6->currentText(), year);
        QCOMPARE(sfcx->ComboBox1->count(), 92);
        QCOMPARE(sfcx->ComboBox3->count(), 2);  // every major
        QCOMPARE(sfcx->ComboBox10->count(), 3);
        Query({{"ComboBox1", "2013"}});
        QVERIFY(sfcx->ADOQuery1->Active());
        sfcx->close();

        Session::Current().RightsLevel = "6";
        p.Exec("update users set j8 = ? where userno = 'admin'", {false});
        sfcx->show();
        QVERIFY(!sfcx->ToolButton8->isVisible() && !sfcx->RadioButton5->isVisible());
        QVERIFY(sfcx->RadioButton6->isVisible());
        QVERIFY(!sfcx->ADOQuery1->Active());
        QVERIFY(!sfcx->AdminUnlock);
        QCOMPARE(sfcx->ComboBox1->currentText(), QString());
        sfcx->close();
    }

    void conditions_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QStringList>("found");
        const QStringList all = {"O'Neil 2013", "孙七 2013", "张三 2012", "张三 2013", "张三 2014",
                                 "李%_四 2013", "王五 2013", "赵六 2013"};
        const QStringList zhang = {"张三 2012", "张三 2013", "张三 2014"};
        QTest::newRow("none: the whole ledger") << Settings{} << all;
        QTest::newRow("grade") << Settings{{"ComboBox1", " 2012 "}} << zhang;
        QTest::newRow("department") << Settings{{"ComboBox2", "01 计算机系"}} << zhang + QStringList{"王五 2013"};
        QTest::newRow("department typed without a blank") << Settings{{"ComboBox2", "计算机系"}} << all;
        QTest::newRow("major") << Settings{{"ComboBox3", "M2 英语"}} << QStringList{"O'Neil 2013"};
        QTest::newRow("class") << Settings{{"ComboBox4", "C1 2012软件1班"}} << zhang + QStringList{"王五 2013"};
        QTest::newRow("name, part of it") << Settings{{"Edit1", "张"}} << zhang;
        QTest::newRow("name with a quote, case aside") << Settings{{"Edit1", "o'n"}} << QStringList{"O'Neil 2013"};
        QTest::newRow("name: % is a character") << Settings{{"Edit1", "%"}} << QStringList{"李%_四 2013"};
        QTest::newRow("name: _ is a character") << Settings{{"Edit1", "_"}} << QStringList{"李%_四 2013"};
        QTest::newRow("name over-long") << Settings{{"Edit1", QString(300, 'x') + "'"}} << QStringList();
        QTest::newRow("ID in small letters") << Settings{{"Edit2", "a1"}} << zhang;
        QTest::newRow("examinee number") << Settings{{"Edit3", "T2"}} << QStringList{"O'Neil 2013"};
        QTest::newRow("student number") << Settings{{"Edit4", "S1"}} << zhang;
        QTest::newRow("fee years equal") << Settings{{"ComboBox5", "2014"}, {"ComboBox6", "2014"}}
                                         << QStringList{"张三 2014"};
        QTest::newRow("fee years a range") << Settings{{"ComboBox5", "2012"}, {"ComboBox6", "2013"}}
                                           << all.filter(QRegularExpression("201[23]$"));
        QTest::newRow("only the first fee year") << Settings{{"ComboBox5", "2014"}} << QStringList{"张三 2014"};
        QTest::newRow("only the last fee year") << Settings{{"ComboBox6", "2012"}} << QStringList{"张三 2012"};
        QTest::newRow("fee year with a blank") << Settings{{"ComboBox5", " 2014"}, {"ComboBox6", "2014"}}
                                               << QStringList{"张三 2014"};
        QTest::newRow("level") << Settings{{"ComboBox7", "01 大学本科"}} << QStringList{"O'Neil 2013"};
        QTest::newRow("category") << Settings{{"ComboBox8", "1 统招"}} << zhang;
        QTest::newRow("state") << Settings{{"ComboBox9", "2 毕业"}} << QStringList{"O'Neil 2013"};
        QTest::newRow("gender") << Settings{{"ComboBox10", "男"}} << zhang;
        QTest::newRow("with a card") << Settings{{"CheckBox1", "1"}} << zhang + QStringList{"王五 2013"};
        QTest::newRow("without graduates") << Settings{{"CheckBox2", "1"}}
                                           << QStringList(all).filter(QRegularExpression("^(?!O'Neil)"));
        QTest::newRow("arrears") << Settings{{"RadioButton2", "1"}} << QStringList{"张三 2013", "张三 2014"};
        QTest::newRow("cleared, also at the border")
            << Settings{{"RadioButton3", "1"}}
            << QStringList{"O'Neil 2013", "孙七 2013", "张三 2012", "李%_四 2013", "王五 2013", "赵六 2013"};
        QTest::newRow("loans") << Settings{{"RadioButton4", "1"}} << QStringList{"赵六 2013"};
        QTest::newRow("unregistered, paid; the name does not narrow")
            << Settings{{"RadioButton5", "1"}, {"ComboBox1", "2013"}, {"ComboBox5", "2013"}, {"Edit1", "张"}}
            << QStringList{"王五 2013"};
        QTest::newRow("unregistered, paid, of a level")
            << Settings{{"RadioButton5", "1"}, {"ComboBox1", "2013"}, {"ComboBox5", "2013"}, {"ComboBox7", "中专"}}
            << QStringList{"王五 2013"};
        QTest::newRow("unregistered, paid, of another level")
            << Settings{{"RadioButton5", "1"}, {"ComboBox1", "2013"}, {"ComboBox5", "2013"},
                        {"ComboBox7", "01 大学本科"}}
            << QStringList();
        QTest::newRow("unregistered, unpaid; the department does not narrow")
            << Settings{{"RadioButton6", "1"}, {"ComboBox1", "2013"}, {"ComboBox5", "2013"},
                        {"ComboBox2", "01 计算机系"}}
            << QStringList{"李%_四 2013"};
        QTest::newRow("unregistered without a grade") << Settings{{"RadioButton6", "1"}, {"ComboBox5", "2013"}}
                                                      << QStringList();
    }

    // Each condition alone and the scopes; the status line counts the rows
    // the grid shows.
    void conditions() {
        QFETCH(Settings, settings);
        QFETCH(QStringList, found);
        Program p;
        Seed(p);
        sfcx->show();
        Query(settings);
        QCOMPARE(NamesAndYears(sfcx->ADOQuery1), found);
        QVERIFY(sfcx->StatusText().startsWith(QStringLiteral("本次查询人数为%1人。").arg(found.size())));
        QVERIFY(sfcx->LastQuerySql.text.endsWith(sfcx->LastQueryWhere.text));
        QVERIFY(sfcx->ShowsQuery());
        sfcx->close();
    }

    // A fee year must be empty or four digits; nothing runs otherwise.
    void malformedFeeYears_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("letter") << "20a3" << "2013";
        QTest::newRow("two digits") << "" << "13";
        QTest::newRow("quote") << "2013'" << "";
    }
    void malformedFeeYears() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Program p;
        Seed(p);
        sfcx->show();
        Reply();
        Query({{"ComboBox5", from}, {"ComboBox6", to}});
        QCOMPARE(Boxes(), QStringList{"错误信息|error|缴费年份不正确。"});
        QVERIFY(!sfcx->ADOQuery1->Active());
        QVERIFY(sfcx->LastQuerySql.IsEmpty());
        sfcx->close();
    }

    // Rights "6" need a department, rights "4" do not.
    void departmentByRights() {
        Program p;
        Seed(p);
        Session::Current().RightsLevel = "6";
        sfcx->show();
        Reply();
        Query();
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
        QVERIFY(!sfcx->ADOQuery1->Active());
        Query({{"ComboBox2", "02 外语系"}});
        QCOMPARE(sfcx->ADOQuery1->RecordCount(), 4);
        sfcx->close();
        Session::Current().RightsLevel = "4";
        sfcx->show();
        Query();
        QCOMPARE(sfcx->ADOQuery1->RecordCount(), 8);
        sfcx->close();
    }

    // The status line sums exactly: 0.10 + 0.20 is 0.3, 1234.56 stays.
    void statusLine() {
        Program p;
        Ledger(p, {{"idnum", "X1"}, {"stuname", "甲"}, {"schoolyear", "2013"}, {"tuition", "0.10"},
                   {"accommodation", "1234.56"}});
        Ledger(p, {{"idnum", "X2"}, {"stuname", "乙"}, {"schoolyear", "2013"}, {"tuition", "0.20"}, {"loan", "0.01"}});
        sfcx->show();
        Query();
        QCOMPARE(sfcx->StatusText(), QString("本次查询人数为2人。学费0.3元，住宿费1234.56元，教材费0元，军训费0元，"
                                             "贷款0.01元。合计1234.87元"));
        sfcx->close();
    }

    // The headings of the grid, their widths (each at least its title's,
    // "应收军训费及其它" whole where the listing gives 60), and the remark
    // column hidden.
    void headings() {
        Program p;
        Seed(p);
        sfcx->show();
        Query({{"ComboBox1", "2012"}});
        const QStringList titles = GridRows(sfcx->DBGridEh1).first().split('|');
        QCOMPARE(titles.size(), 35);
        QCOMPARE(titles.mid(0, 3), (QStringList{"序号", "学历层次", "学生类别"}));
        QCOMPARE(titles[17], QString("应收军训费及其它"));
        QCOMPARE(titles[34], QString("是否贷款"));
        QTableView* view = sfcx->DBGridEh1->View();
        QCOMPARE(view->columnWidth(13), 120);
        const QFontMetrics fm(view->horizontalHeader()->font());
        for (int c = 0; c < titles.size(); ++c)
            QVERIFY2(view->columnWidth(c) >= fm.horizontalAdvance(titles[c]),
                     qPrintable(QString("%1: %2").arg(titles[c]).arg(view->columnWidth(c))));
        QVERIFY(view->isColumnHidden(35));
        sfcx->close();
    }

    // The row the operator is on shows its own remark and its student's
    // arrears up to the last fee year; at full rights a click on the major
    // picks it, after a grade is chosen.
    void currentStudent() {
        Program p;
        Seed(p);
        // a fee year in full-width digits is not up to 2013, on any server
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"schoolyear", "２０１１"}, {"tuitionstandard", "1000"}});
        sfcx->show();
        Query({{"Edit2", "A1"}, {"ComboBox6", "2013"}});
        QCOMPARE(NamesAndYears(sfcx->ADOQuery1), (QStringList{"张三 2012", "张三 2013"}));
        ClickRow(sfcx->DBGridEh1, RowOf("张三", "2012"));
        QCOMPARE(sfcx->Edit5->text(), QString("一年"));
        QVERIFY(sfcx->Edit5->isReadOnly());
        const QStringList arrears = Arrears();
        QCOMPARE(arrears.size(), 27);
        QCOMPARE(arrears.mid(0, 8), (QStringList{"身份证号=A1", "姓名=张三", "欠费总额=4600", "应收学费=9100",
                                                  "已收学费=4500", "贷款补学费=0", "日常退学费=0", "欠交学费=4600"}));
        QCOMPARE(arrears[26], QString("日常退费合计=0"));
        QTableView* panel = sfcx->DBGridEh2->View();
        QCOMPARE(panel->columnWidth(1), 80);
        const int title = QFontMetrics(panel->horizontalHeader()->font()).horizontalAdvance("日常退费合计");
        QVERIFY(panel->columnWidth(26) >= std::max(80, title));

        Reply();
        ClickCell(RowOf("张三", "2012"), "professionname");
        QCOMPARE(Boxes(), QStringList{"选择专业信息|information|请选择新一级学生的级次。"});
        sfcx->ComboBox1->setEditText("2012");
        ClickCell(RowOf("张三", "2013"), "professionname");
        QCOMPARE(sfcx->ComboBox3->currentText(), QString("M1 软件技术"));
        sfcx->close();
    }

    // Whatever reads the grid again (查询, the examinee look-up, a heading's
    // sort), the remark box and the arrears show the student of the row the
    // grid is on, so that 备注 and 保存 with nothing typed write what the box
    // showed for that row into that row alone.
    void remarkFollowsTheGrid_data() {
        QTest::addColumn<QString>("move");
        QTest::newRow("查询 again") << "查询";
        QTest::newRow("the examinee look-up") << "考生号";
        QTest::newRow("a heading sort") << "heading";
    }
    void remarkFollowsTheGrid() {
        QFETCH(QString, move);
        Program p;
        Seed(p);
        p.Exec("update costdata set remark = stuname || '的备注' where remark is null or remark = ''");
        auto remarks = [&] {
            QSqlQuery q = p.t.conn().Exec("select idno, remark from costdata order by idno");
            QStringList rows;
            while (q.next()) rows << q.value(0).toString() + "|" + q.value(1).toString();
            return rows;
        };
        sfcx->show();
        Query({{"ComboBox5", "2012"}, {"ComboBox6", "2013"}});
        ClickRow(sfcx->DBGridEh1, RowOf("O'Neil", "2013"));
        QCOMPARE(sfcx->Edit5->text(), QString("O'Neil的备注"));
        if (move == "查询") Click(sfcx, "ToolButton1");
        if (move == "考生号") {
            sfcx->Edit3->setText("12345678901234");
            Leave(sfcx->Edit3);
        }
        if (move == "heading") ClickHeading(sfcx->DBGridEh1, "idnum");
        QVERIFY(sfcx->ADOQuery1->AsString("stuname") != "O'Neil");
        // the box shows the remark of the row itself
        const QString id = sfcx->ADOQuery1->AsString("idnum"), name = sfcx->ADOQuery1->AsString("stuname");
        QCOMPARE(sfcx->Edit5->text(),
                 p.Scalar("select remark from costdata where idno = ?", {sfcx->ADOQuery1->Value("idno")}).trimmed());
        if (!id.isEmpty()) QCOMPARE(Arrears().mid(0, 2), (QStringList{"身份证号=" + id, "姓名=" + name}));

        // 备注 and 保存: the row on the grid takes what the box showed, no other row changes
        QStringList expected = remarks();
        const QString key = sfcx->ADOQuery1->AsString("idno");
        const QString shown = sfcx->Edit5->text();
        if (!shown.isEmpty())
            for (QString& row : expected)
                if (row.section('|', 0, 0) == key) row = key + "|" + shown;
        Click(sfcx, "ToolButton9");
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(remarks(), expected);
        sfcx->close();
    }

    // A remark emptied and saved is not written: once saved, the box shows
    // the remark the row still holds, not the empty box.
    void aSavedRemarkShowsTheRowAsStored() {
        Program p;
        Seed(p);
        p.Exec("update costdata set remark = stuname || '的备注' where remark is null or remark = ''");
        sfcx->show();
        Query({{"ComboBox5", "2012"}, {"ComboBox6", "2013"}});
        ClickRow(sfcx->DBGridEh1, RowOf("O'Neil", "2013"));
        Click(sfcx, "ToolButton9");
        sfcx->Edit5->clear();
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(p.Scalar("select remark from costdata where schoolyear = '2013' and stuname = 'O''Neil'").trimmed(),
                 QString("O'Neil的备注"));
        QCOMPARE(sfcx->Edit5->text(), QString("O'Neil的备注"));
        sfcx->close();
    }

    // A major the grade's rows hold under two codes is picked by the first
    // of them by code point (upper case before lower) on both back ends.
    void aMajorOfTwoCodes() {
        Program p;
        for (const char* code : {"m1", "M1"})
            Ledger(p, {{"idnum", QString("X") + code}, {"stuname", "学生"}, {"admissiondate", "2012"},
                       {"schoolyear", "2012"}, {"professionno", code}, {"professionname", "软件技术"}});
        sfcx->show();
        Query({{"ComboBox5", "2012"}, {"ComboBox6", "2012"}});
        sfcx->ComboBox1->setEditText("2012");
        ClickCell(0, "professionname");
        QCOMPARE(sfcx->ComboBox3->currentText(), QString("M1 软件技术"));
        sfcx->close();
    }

    void columnsShowWhatTheyHold_data() {
        QTest::addColumn<QString>("listing");
        for (const char* listing : {"查询", "刷新", "考生号", "整理"}) QTest::newRow(listing) << listing;
    }
    // Every column of each listing is as wide as the longest text it holds
    // in the grid's font, also where the listing gives it a width: long
    // examinee and student numbers, a long student category.
    void columnsShowWhatTheyHold() {
        QFETCH(QString, listing);
        Program p;
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"stutestno", "22151501234567"},
                   {"stuno", "2215150123456789"}, {"sclassname", "普通高中毕业生"}, {"state", "在读"},
                   {"Educationname", "大学专科"}, {"admissiondate", "2015"}, {"schoolyear", "2015"},
                   {"departname", "计算机科学与技术系"}, {"tuitionstandard", "12345678.90"}});
        sfcx->show();
        Query({{"ComboBox5", "2015"}, {"ComboBox6", "2015"}});
        if (listing == "刷新") {
            Click(sfcx, "ToolButton7");
        } else if (listing == "考生号") {
            sfcx->Edit3->setText("22151501234567");
            Leave(sfcx->Edit3);
        } else if (listing == "整理") {
            Reply(ui::Answer::No);
            Click(sfcx, "ToolButton6");
            QCOMPARE(Boxes().size(), 1);
        }
        QCOMPARE(sfcx->ADOQuery1->RecordCount(), 1);
        QTableView* table = sfcx->DBGridEh1->View();
        const QAbstractItemView* view = table;  // where the width a column's cells ask for is public
        for (int c = 0; c < sfcx->ADOQuery1->FieldCount(); ++c) {
            if (table->isColumnHidden(c)) continue;
            // the width the view itself would give the column to show its cells whole
            QVERIFY2(table->columnWidth(c) >= view->sizeHintForColumn(c),
                     qPrintable(QString("%1 (%2): %3 < %4")
                                    .arg(sfcx->DBGridEh1->ColumnCaption(c), sfcx->ADOQuery1->DisplayText(0, c))
                                    .arg(table->columnWidth(c))
                                    .arg(view->sizeHintForColumn(c))));
        }
        sfcx->close();
    }

    // Enter or Down moves on from the ID and examinee boxes, Up goes back;
    // 14 characters in the examinee box look the examinee up within the fee
    // years and leave the last query as it was.
    void examineeLookUp() {
        Program p;
        Seed(p);
        // a fee year in full-width digits is not within 2012 to 2013, on any server
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"stutestno", "12345678901234"}, {"schoolyear", "２０１２"}});
        sfcx->show();
        Query({{"ComboBox1", "2013"}});
        const db::Statement last = sfcx->LastQuerySql;
        const QString status = sfcx->StatusText();
        QVERIFY(QTest::qWaitForWindowActive(sfcx));
        sfcx->Edit2->setFocus();
        QVERIFY(Press(sfcx->Edit2, Qt::Key_Return));
        QCOMPARE(FocusName(), QString("Edit3"));
        QVERIFY(Press(sfcx->Edit3, Qt::Key_Up));
        QCOMPARE(FocusName(), QString("Edit2"));
        QVERIFY(Press(sfcx->Edit2, Qt::Key_Down));
        QCOMPARE(FocusName(), QString("Edit3"));

        sfcx->ComboBox5->setEditText("2012");
        sfcx->ComboBox6->setEditText("2013");
        Type("1234567890123");
        QCOMPARE(FocusName(), QString("Edit3"));
        Type("4");
        QCOMPARE(FocusName(), QString("DBGridEh1"));
        QCOMPARE(sfcx->Edit3->text(), QString());
        QCOMPARE(NamesAndYears(sfcx->ADOQuery1), (QStringList{"张三 2012", "张三 2013"}));
        QCOMPARE(GridRows(sfcx->DBGridEh1).first().split('|').size(), 25);
        QVERIFY(!sfcx->ShowsQuery());
        QCOMPARE(sfcx->LastQuerySql, last);
        QCOMPARE(sfcx->StatusText(), status);
        sfcx->close();
    }

    // Each activation empties the gender.
    void activationEmptiesGender() {
        Program p;
        sfcx->show();
        QVERIFY(QTest::qWaitForWindowActive(sfcx));
        sfcx->ComboBox10->setCurrentIndex(1);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(sfcx->ComboBox10->currentText(), QString("男"));
        sfcx->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sfcx));
        QCOMPARE(sfcx->ComboBox10->currentText(), QString());
        sfcx->close();
    }

    // "输出": nothing listed, a cancelled dialog, the titled list and the
    // card list of four columns.
    void exportList() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        sfcx->show();
        Reply();
        Click(sfcx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有可输出的数据。"});
        QVERIFY(Dialogs().isEmpty());

        Query({{"ComboBox1", "2013"}, {"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QueuePath("");
        Reply();
        Click(sfcx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});

        // the database's own file (SQLite) is refused where it is chosen, and
        // the dialog asked again: nothing is written over it
        if (testsupport::Backend() == db::Backend::SQLite) {
            const QString database = p.t.settings().database;
            const int rows = p.t.Count("costdata");
            QueuePath(database);
            QueuePath(database + "-wal");
            QueuePath("");
            Reply(ui::Answer::Ok, 3);
            Click(sfcx, "ToolButton2");
            const QStringList said = MessageTexts();
            QCOMPARE(said.size(), 3);
            QVERIFY2(said[0].startsWith("文件 " + QDir::toNativeSeparators(database) + " 是收费系统正在使用的数据库文件。"),
                     qPrintable(said[0]));
            QVERIFY2(said[1].contains("是收费系统正在使用的数据库的日志文件"), qPrintable(said[1]));
            QCOMPARE(said[2], QString("没有正确的文件名。"));
            QCOMPARE(p.t.Count("costdata"), rows);
            QCOMPARE(p.t.conn().Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        }

        QueuePath(dir.filePath("list"));
        Reply();
        Click(sfcx, "ToolButton2");
        QCOMPARE(MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        xls::Workbook book = xls::ReadWorkbook(dir.filePath("list.xls"));
        QCOMPARE(book.sheet(0).Text(0, 0), QString("澜岳学院2013级2013年交费明细表"));
        QCOMPARE(book.sheet(0).Text(2, 13), QString("姓名"));
        QCOMPARE(book.sheet(0).UsedRowCount(), 3 + 5);

        Query({{"ComboBox1", "2013"}, {"CheckBox1", "1"}});
        QueuePath(dir.filePath("cards.xls"));
        Reply();
        Click(sfcx, "ToolButton2");
        QCOMPARE(MessageTexts(), QStringList{"EXCEL文档输出完成。"});
        book = xls::ReadWorkbook(dir.filePath("cards.xls"));
        const xls::Sheet& cards = book.sheet(0);
        QCOMPARE(cards.Text(0, 0), QString("2013级学生银行卡信息表"));
        QCOMPARE(cards.UsedColumnCount(), 4);
        QCOMPARE((QStringList{cards.Text(2, 0), cards.Text(2, 1), cards.Text(2, 2), cards.Text(2, 3)}),
                 (QStringList{"银行卡号", "身份证号", "班级名称", "姓名"}));
        QCOMPARE(cards.Text(3, 0), QString("6222005"));
        sfcx->close();
    }

    // --- the ID-number correction

    void correction_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("refuseWhere");  // a failure in the middle
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("numbers");  // idnum of 2012, 2013, 2014, 2015 afterwards
        const QString ask = "提示|question|您真的要用修改该学生的身份证号吗？";
        const QStringList unchanged = {"A1", "A1", "A1", "A1"};
        QTest::newRow("the proposal, three years") << "" << true << "" << QStringList{ask, kSaidDone}
                                                   << QStringList{"A5", "A5", "A5", "A1"};
        QTest::newRow("typed, small x") << " a5x " << true << "" << QStringList{ask, kSaidDone}
                                        << QStringList{"A5X", "A5X", "A5X", "A1"};
        QTest::newRow("No") << "" << false << "" << QStringList{ask, "信息|error|放弃修改。"} << unchanged;
        QTest::newRow("empty") << " " << true << "" << QStringList{"错误信息|error|新身份证号不能为空。"}
                               << unchanged;
        QTest::newRow("19 characters") << QString(19, '1') << true << ""
                                       << QStringList{"错误信息|error|新身份证号不能超过18个字符。"} << unchanged;
        QTest::newRow("taken in 2014") << "B7" << true << "" 
                                       << QStringList{"错误信息|error|新身份证号在2014年度已有收费记录，不能修改。"}
                                       << unchanged;
        QTest::newRow("a failure after the current row")
            << "" << true << "old.schoolyear = '2014'" << QStringList{ask, "错误信息|error|"} << unchanged;
    }

    // 张三 has four years; the fourth with another card. The current row
    // is 2013; the rows of the same name, card and old number follow it.
    void correction() {
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, refuseWhere);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, numbers);
        Program p;
        for (const char* year : {"2012", "2013", "2014", "2015"})
            Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"schoolyear", year},
                       {"bankno", QString(year) == "2015" ? "6222999" : "6222001"}});
        Ledger(p, {{"idnum", "B7"}, {"stuname", "别人"}, {"schoolyear", "2014"}});
        // a namesake of another card is not proposed
        Register(p, {{"idnum", "A2"}, {"stuname", "张三"}, {"bankno", "6222002"}});
        Register(p, {{"idnum", "A5"}, {"stuname", "张三"}, {"bankno", "6222001"}});
        if (!refuseWhere.isEmpty()) RefuseUpdates(p, refuseWhere);
        sfcx->show();
        Query({{"Edit1", "张三"}});
        ClickRow(sfcx->DBGridEh1, RowOf("张三", "2013"));
        RunModal([] { Click(sfcx, "ToolButton8"); },
                 [&](QWidget*) {
                     QCOMPARE(xgsfz->windowTitle(), QString("修改身份证号"));
                     QCOMPARE((QStringList{xgsfz->Edit1->text(), xgsfz->Edit2->text(), xgsfz->Edit3->text()}),
                              (QStringList{"A1", "张三", "6222001"}));
                     QCOMPARE((QStringList{xgsfz->Edit4->text(), xgsfz->Edit5->text(), xgsfz->Edit6->text(),
                                           xgsfz->Edit7->text()}),
                              (QStringList{"A5", "A5", "张三", "6222001"}));
                     QVERIFY(xgsfz->Edit1->isReadOnly() && !xgsfz->Edit4->isReadOnly());
                     if (!typed.isEmpty()) xgsfz->Edit4->setText(typed);
                     for (int i = 0; i < boxes.size(); ++i)
                         Reply(i == 0 && boxes[0].contains("question") ? (yes ? ui::Answer::Yes : ui::Answer::No)
                                                                       : ui::Answer::Ok);
                     Click(xgsfz, "Button1");
                     Click(xgsfz, "Button2");
                 });
        const QStringList shown = Boxes();
        QCOMPARE(shown.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) QVERIFY2(shown[i].startsWith(boxes[i]), qPrintable(shown[i]));
        QStringList after;
        for (const char* year : {"2012", "2013", "2014", "2015"})
            after << LedgerText(p, "idnum", "stuname = '张三' and schoolyear = ?", {year});
        QCOMPARE(after, numbers);
        // the query shows what the ledger holds, on the same row
        QCOMPARE(sfcx->ADOQuery1->AsString("schoolyear"), QString("2013"));
        QCOMPARE(sfcx->ADOQuery1->AsString("idnum"), numbers[1]);
        sfcx->close();
    }

    // A student without a card: an empty card and none are alike; without
    // a register row nothing is proposed; without a current row "修改" is off.
    void correctionWithoutCard() {
        Program p;
        Ledger(p, {{"idnum", "N1"}, {"stuname", "钱八"}, {"schoolyear", "2012"}});
        Ledger(p, {{"idnum", "N1"}, {"stuname", "钱八"}, {"schoolyear", "2013"}, {"bankno", ""}});
        sfcx->show();
        Query({{"Edit1", "钱八"}});
        ClickRow(sfcx->DBGridEh1, 0);
        RunModal([] { Click(sfcx, "ToolButton8"); },
                 [&](QWidget*) {
                     QCOMPARE(xgsfz->Edit4->text(), QString());
                     QCOMPARE(xgsfz->Edit5->text(), QString());
                     xgsfz->Edit4->setText("N2");
                     Reply(ui::Answer::Yes);
                     Reply();
                     Click(xgsfz, "Button1");
                     Click(xgsfz, "Button2");
                 });
        QCOMPARE(Boxes().last(), kSaidDone);
        QCOMPARE(p.Scalar("select count(*) from costdata where idnum = 'N2'"), QString("2"));

        Query({{"Edit1", "nobody"}});
        RunModal([] { Click(sfcx, "ToolButton8"); },
                 [&](QWidget*) {
                     QVERIFY(!xgsfz->Button1->isEnabled());
                     Click(xgsfz, "Button2");
                 });
        sfcx->close();
    }

    void remarkOfTheRowsOwnYear_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("lastYearAfter");  // the second fee year box once listed ("" as listed)
        QTest::addColumn<QString>("year");           // the row clicked
        QTest::addColumn<QString>("shown");
        QTest::newRow("查询, the first year") << "查询" << "" << "2012" << "一年";
        QTest::newRow("查询, the middle year") << "查询" << "" << "2013" << "缓交";
        QTest::newRow("查询, the last year box changed") << "查询" << "2012" << "2014" << "三年";
        QTest::newRow("the examinee look-up, the first year") << "考生号" << "" << "2012" << "一年";
    }
    // Listed over several fee years, a row shows its own remark, whatever the
    // year boxes say, and 备注 then 保存 with nothing typed writes it into
    // that row alone: no year takes another year's remark.
    void remarkOfTheRowsOwnYear() {
        QFETCH(QString, listing);
        QFETCH(QString, lastYearAfter);
        QFETCH(QString, year);
        QFETCH(QString, shown);
        Program p;
        Seed(p);
        auto remarks = [&] {
            return ReadRows(p, "select schoolyear, remark from costdata where idnum = 'A1' order by schoolyear",
                            [](const QVariant& v) { return v.toString().trimmed(); });
        };
        const QStringList before = remarks();
        QCOMPARE(before, (QStringList{"2012|一年", "2013|缓交", "2014|三年"}));
        sfcx->show();
        Query({{"ComboBox5", "2012"}, {"ComboBox6", "2014"}});
        if (listing == "考生号") {
            sfcx->Edit3->setText("12345678901234");
            Leave(sfcx->Edit3);
            QCOMPARE(NamesAndYears(sfcx->ADOQuery1), (QStringList{"张三 2012", "张三 2013", "张三 2014"}));
        }
        if (!lastYearAfter.isEmpty()) sfcx->ComboBox6->setEditText(lastYearAfter);
        ClickRow(sfcx->DBGridEh1, RowOf("张三", year));
        QCOMPARE(sfcx->Edit5->text(), shown);
        Click(sfcx, "ToolButton9");
        QCOMPARE(sfcx->Edit5->text(), shown);
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(remarks(), before);
        QCOMPARE(sfcx->Edit5->text(), shown);
        sfcx->close();
    }

    void headingSetsTheYearQueried_data() {
        QTest::addColumn<Settings>("query");
        QTest::addColumn<Settings>("boxesAfter");  // changed once listed ("查询": clicked)
        QTest::addColumn<QString>("question");     // "" when nothing is asked
        QTest::addColumn<QStringList>("dues");     // tuition due of every ledger row afterwards
        // 张三 2012–2014, O'Neil, 王五, 李%_四, 赵六, 孙七 (the 2013 rows)
        const QStringList before = {"4500", "4600", "4700", "5000", "0", "0", "1500.38", "0"};
        QTest::newRow("three years queried, the last year box set to the first")
            << Settings{{"ComboBox5", "2012"}, {"ComboBox6", "2014"}} << Settings{{"ComboBox6", "2012"}} << ""
            << before;
        QTest::newRow("one year queried, both boxes set to another")
            << Settings{{"ComboBox5", "2013"}, {"ComboBox6", "2013"}, {"ComboBox7", "02 大学专科"}}
            << Settings{{"ComboBox5", "2014"}, {"ComboBox6", "2014"}, {"ComboBox7", ""}}
            << "将把上次查询出的3条收费记录（收费年份：2013，学历层次：大学专科）的应收学费都改为4600。\n您真的要成批修改吗？"
            << QStringList{"4500", "4600", "4700", "5000", "0", "4600", "4600", "0"};
        QTest::newRow("one year queried, then a 查询 refused")
            << Settings{{"ComboBox5", "2013"}, {"ComboBox6", "2013"}}
            << Settings{{"ComboBox5", "20a3"}, {"ComboBox6", "20a3"}, {"查询", ""}} << "" << before;
    }
    // A due amount's heading sets the rows of the last 查询 only when that
    // was of one fee year, whatever the year boxes say since, and its
    // question names that year and level and counts the rows. A 查询
    // refused leaves no conditions of the rows still listed to set.
    void headingSetsTheYearQueried() {
        QFETCH(Settings, query);
        QFETCH(Settings, boxesAfter);
        QFETCH(QString, question);
        QFETCH(QStringList, dues);
        Program p;
        Seed(p);
        sfcx->show();
        Query(query);
        for (const auto& [name, text] : boxesAfter) {
            if (name != "查询") {
                sfcx->findChild<QComboBox*>(name)->setEditText(text);
                continue;
            }
            Reply();
            Click(sfcx, "ToolButton1");
            QCOMPARE(Boxes(), QStringList{"错误信息|error|缴费年份不正确。"});
        }
        // 张三's row of the first year queried
        ClickRow(sfcx->DBGridEh1, RowOf("张三", query.value(0).second));
        if (!question.isEmpty()) Reply(ui::Answer::Yes);
        ClickHeading(sfcx->DBGridEh1, "tuitionstandard");
        QCOMPARE(Boxes(), question.isEmpty() ? QStringList() : QStringList{"提示|question|" + question});
        QCOMPARE(ReadRows(p, "select tuitionstandard from costdata order by idno",
                          [](const QVariant& v) { return db::Money::FromVariant(v).ToGeneral(); }),
                 dues);
        sfcx->close();
    }

    // PostgreSQL: another workstation deletes 张三's row, or changes his
    // card, and the program's server session ends. The next 删除, or the
    // next 修改身份证号 (whose first look at the boxes came before the rows
    // were read again), writes nothing; 李四's row, next in the list, keeps
    // its number.
    void aWriteAfterAReconnectionWritesNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("boxes");
        const QString deleted = "delete from costdata where idnum = 'A1'";
        const QString carded = "update costdata set bankno = '6222999' where idnum = 'A1'";
        const QString reconnected = "错误信息|error|" + db::ReconnectedLine();
        const QString ask = "提示|question|您真的要用修改该学生的身份证号吗？";
        const QString notShown =
            "错误信息|error|收费表的当前记录已不是原身份证号、姓名、银行卡号所示的学生，没有修改，请重新选择。";
        QTest::newRow("删除, deleted") << "ToolButton4" << deleted
                                       << QStringList{"提示|question|您是否要删除该条记录？", reconnected};
        QTest::newRow("删除, card changed") << "ToolButton4" << carded
                                            << QStringList{"提示|question|您是否要删除该条记录？", reconnected};
        QTest::newRow("修改身份证号, deleted") << "ToolButton8" << deleted << QStringList{ask, notShown};
        QTest::newRow("修改身份证号, card changed") << "ToolButton8" << carded << QStringList{ask, notShown};
    }
    void aWriteAfterAReconnectionWritesNothing() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("a SQLite file has no server session");
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, boxes);
        Program p;
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"schoolyear", "2013"}, {"bankno", "6222001"}});
        Ledger(p, {{"idnum", "B1"}, {"stuname", "李四"}, {"schoolyear", "2013"}, {"bankno", "6222002"}});
        sfcx->show();
        Query();
        ClickRow(sfcx->DBGridEh1, RowOf("张三", "2013"));
        if (action == "ToolButton4") {
            ChangedAndRestarted(p, meanwhile);
            Reply(ui::Answer::Yes);
            Reply();
            Click(sfcx, action);
        } else {
            RunModal([] { Click(sfcx, "ToolButton8"); },
                     [&](QWidget*) {
                         xgsfz->Edit4->setText("A9");
                         ChangedAndRestarted(p, meanwhile);
                         Reply(ui::Answer::Yes);
                         Reply();
                         Click(xgsfz, "Button1");
                         Click(xgsfz, "Button2");
                     });
        }
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(LedgerText(p, "idnum", "stuname = ?", {QStringLiteral("李四")}), QString("B1"));
        QCOMPARE(p.t.Count("costdata", "idnum = 'A9'"), 0);
        QCOMPARE(p.t.Count("costdata"), meanwhile.startsWith("delete") ? 1 : 2);
        sfcx->close();
    }
};

VELDOR_TEST_MAIN(SfcxTest)
#include "sfcx_test.moc"
