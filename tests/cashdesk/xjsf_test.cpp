// The cash payment query: opening from the menu, the fee items following
// the level, the voucher and the other-payer statement with each condition,
// the columns and footer of each fee item, the department rule, and the
// export as a titled report read back.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>

#include "cashdesk/Xjsf.h"
#include "common/Session.h"
#include "shell/Veldform.h"
#include "support/WholeDays.h"
#include "xjsf_fixture.h"

using namespace testsupport;
using cashq::kA;
using cashq::kB;

namespace {

using cashq::Texts;

// Seven vouchers (the fifth of 2023, the last two without an ID number) and
// four posted lines of other payers, each on its own day of September 2024.
void Seed(Program& p) {
    // The ledger comes first, since the vouchers reuse its ID numbers, names and fee codes.
    cashq::SeedLedger(p);
    const char* voucher =
        "insert into receipt (educationname, schoolyear, idnum, stutestno, stuno, stuname, duedate, tuition, "
        "accommodation, bookfee, Mitraining, tcode, acode, bcode, mcode, rmark) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    auto day = [](int d) { return QDate(2024, 9, d); };
    // Day 1 carries both tuition (4500.10 under P01) and accommodation (1200 under P02), so a P01
    // or a P02 query each finds day 1.
    p.Exec(voucher, {"大学专科", "2024", kA, "T1", "S1", "张三", day(1), "4500.10", "1200", "0", "0", "P01", "P02",
                     "", "", 1});
    p.Exec(voucher, {"大学专科", "2024", kB, "T2", "S2", "王'五%", day(2), "0", "0", "356.80", "0", "", "", "P03",
                     "", 0});
    // Day 3's training amount of 50.05 carries the code P05, not P04.
    p.Exec(voucher, {"大学专科", "2024", kA, "T1", "S1", "张三", day(3), "0", "0", "0", "50.05", "", "", "", "P05", 0});
    // Day 4's level 中专 is not in the education table, so choosing 大学专科 drops day 4.
    p.Exec(voucher, {"中专", "2024", kB, "T2", "S2", "王'五%", day(4), "0", "0", "0", "120", "", "", "", "P04", 0});
    p.Exec(voucher, {"大学专科", "2023", kA, "T1", "S1", "张三", day(5), "4000", "0", "0", "0", "P01", "", "", "", 0});
    // Days 6 and 7 have an empty and a NULL ID number, and they appear in no expected list.
    p.Exec(voucher, {"大学专科", "2024", "", "", "", "无名", day(6), "10", "0", "0", "0", "P01", "", "", "", 0});
    p.Exec(voucher, {"大学专科", "2024", QVariant(QMetaType(QMetaType::QString)), "", "", "无号", day(7), "20", "0",
                     "0", "0", "P01", "", "", "", 0});
    const char* line = "insert into qtreceipt (schoolyear, duedate, name, pcode, moneys, rmark) values (?, ?, ?, ?, ?, 0)";
    p.Exec(line, {"2024", day(1), "李四", "Q01", "300.50"});
    p.Exec(line, {"2024", day(2), "李四%", "Q02", "99.99"});
    p.Exec(line, {"2023", day(3), "赵六", "Q01", "10"});
    // Day 4's line is coded P01, a 大学专科 item, and appears in no 其它 expectation.
    p.Exec(line, {"2024", day(4), "钱七", "P01", "5"});
}

// A voucher of 张三 and a line of another payer, both with the payer's name
// and the date (and time) given; `number`, when not 0, is the key of both.
void VoucherAndLine(Program& p, const QString& name, const QVariant& at, int number = 0) {
    // A nonzero number writes idno first in both inserts, so the voucher and the line share that
    // key. With 0 the column is left out of both.
    const QString key = number ? QStringLiteral("idno, ") : QString();
    const QString value = number ? QStringLiteral("?, ") : QString();
    const QVariantList first = number ? QVariantList{number} : QVariantList();
    // The voucher has tuition 1 under P01, and the line has 1 under Q01.
    p.Exec("insert into receipt (" + key + "educationname, schoolyear, idnum, stuname, duedate, tuition, tcode, rmark) "
           "values (" + value + "'大学专科', '2024', ?, ?, ?, 1, 'P01', 0)",
           first + QVariantList{kA, name, at});
    p.Exec("insert into qtreceipt (" + key + "schoolyear, duedate, name, pcode, moneys, rmark) values (" + value +
               "'2024', ?, ?, 'Q01', 1, 0)",
           first + QVariantList{at, name});
}

QStringList Days(const QList<int>& days) {
    QStringList dates;
    // The format matches the grid's date text, and the zero padding makes string order equal day
    // order.
    for (int d : days) dates << QDate(2024, 9, d).toString("yyyy-MM-dd");
    return dates;
}

void Query(const Texts& texts) {
    cashq::Fill(xjsf, texts);
    Click(xjsf, "ToolButton1");
}

QStringList Headings() { return cashq::Headings(xjsf->DBGridEh1); }
Texts Footer() { return cashq::Footer(xjsf->DBGridEh1); }

// These ten headings lead every voucher column list. Only the fee columns after them vary with the
// fee item.
const QStringList kCommon = {"级次", "部系名称", "专业名称", "班级名称", "交费年份",
                             "交费日期", "身份证号", "考生号", "学号", "姓名"};

}  // namespace

class XjsfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // The menu entry opens the fixed window; the lists are filled, the fee
    // year is this year, the dates today; the fee items follow the level.
    void openingAndTheFeeItems() {
        Program p;
        Seed(p);
        // The grade is typed before the menu opens the window and must survive both the menu's
        // showing and the next one.
        xjsf->ComboBox3->setEditText("2012");
        RunModal([] { Click(sfcl, "N25"); },
                 [](QWidget* w) {
                     QCOMPARE(w, static_cast<QWidget*>(xjsf));
                     QCOMPARE(w->windowTitle(), QString("现金收费查询"));
                     QCOMPARE(w->size(), QSize(799, 625));
                     // Equal minimum and maximum sizes keep the window at 799 by 625.
                     QCOMPARE(w->minimumSize(), w->maximumSize());
                     w->close();
                 });
        xjsf->show();
        QCOMPARE(xjsf->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(xjsf->ComboBox3->currentText(), QString("2012"));
        QCOMPARE(xjsf->ComboBox1->count(), 92);
        QCOMPARE(xjsf->ComboBox4->itemText(0), QString("01 计算机系"));
        QCOMPARE(xjsf->DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(xjsf->DateTimePicker2->date(), QDate::currentDate());
        // The fee item box is empty until a level is chosen.
        QCOMPARE(xjsf->ComboBox7->count(), 0);
        xjsf->ComboBox2->setEditText("01 大学专科");
        QCOMPARE(xjsf->ComboBox7->count(), 5);
        QCOMPARE(xjsf->ComboBox7->itemText(4), QString("P05 体检费"));
        xjsf->ComboBox7->setCurrentIndex(1);
        xjsf->ComboBox2->setEditText("09 其它");
        // Changing the level to 其它 clears the item picked under 大学专科 and lists 其它's two items.
        QCOMPARE(xjsf->ComboBox7->currentText(), QString());
        QCOMPARE(xjsf->ComboBox7->itemText(0), QString("Q01 培训费"));
        QCOMPARE(xjsf->ComboBox7->count(), 2);
        xjsf->close();
    }

    void conditions_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QList<int>>("days");
        using L = QList<int>;
        // Fee year 2024 keeps days 1 to 4. Day 5 is of 2023, and days 6 and 7 have no ID number.
        QTest::newRow("fee year alone") << Texts{} << L{1, 2, 3, 4};
        // The blanks around the grade are trimmed, so kA's 2012 matches days 1 and 3.
        QTest::newRow("grade with blanks") << Texts{{"ComboBox3", " 2012 "}} << L{1, 3};
        QTest::newRow("department") << Texts{{"ComboBox4", "01 计算机系"}} << L{1, 3};
        // A department with no code filters nothing.
        QTest::newRow("department typed without a blank") << Texts{{"ComboBox4", "计算机系"}} << L{1, 2, 3, 4};
        QTest::newRow("major") << Texts{{"ComboBox5", "M2 英语"}} << L{2, 4};
        QTest::newRow("class") << Texts{{"ComboBox6", "C1 2012软件1班"}} << L{1, 3};
        QTest::newRow("class with a quote") << Texts{{"ComboBox6", "C' x"}} << L{};
        QTest::newRow("examinee number") << Texts{{"Edit1", "T2"}} << L{2, 4};
        QTest::newRow("ID number in lower case") << Texts{{"Edit2", "11010119900101123x"}} << L{1, 3};
        QTest::newRow("student number") << Texts{{"Edit3", "S1"}} << L{1, 3};
        QTest::newRow("part of a name") << Texts{{"Edit4", "张"}} << L{1, 3};
        // The quote is matched literally, as the "_" row finds nothing and % alone finds only
        // 王'五%.
        QTest::newRow("name with a quote") << Texts{{"Edit4", "'"}} << L{2, 4};
        QTest::newRow("name with % is the character") << Texts{{"Edit4", "五%"}} << L{2, 4};
        QTest::newRow("% alone") << Texts{{"Edit4", "%"}} << L{2, 4};
        QTest::newRow("_ alone") << Texts{{"Edit4", "_"}} << L{};
        QTest::newRow("an over-long name") << Texts{{"Edit4", QString(500, 'x')}} << L{};
        QTest::newRow("fee year 2023") << Texts{{"ComboBox1", "2023"}} << L{5};
        QTest::newRow("empty fee year") << Texts{{"ComboBox1", ""}} << L{};
        // A year containing a quote matches no voucher and raises no message box.
        QTest::newRow("malformed fee year") << Texts{{"ComboBox1", "20'4"}} << L{};
        // The level keeps 大学专科's vouchers and drops day 4's 中专.
        QTest::newRow("level") << Texts{{"ComboBox2", "01 大学专科"}} << L{1, 2, 3};
        QTest::newRow("equal dates") << Texts{{"from", "2024-09-02"}, {"to", "2024-09-02"}} << L{2};
        QTest::newRow("a range") << Texts{{"from", "2024-09-02"}, {"to", "2024-09-03"}} << L{2, 3};
        QTest::newRow("dates in reverse order") << Texts{{"from", "2024-09-03"}, {"to", "2024-09-01"}} << L{};
        QTest::newRow("学费") << Texts{{"ComboBox7", "P01 学费"}} << L{1};
        QTest::newRow("住宿费") << Texts{{"ComboBox7", "P02 住宿费"}} << L{1};
        QTest::newRow("教材费") << Texts{{"ComboBox7", "P03 教材费"}} << L{2};
        // 书费 with no code picks the textbook amount, so day 2 is found.
        QTest::newRow("书费 typed without a code") << Texts{{"ComboBox7", "书费"}} << L{2};
        // P04 finds day 4, coded P04, and also day 3, coded P05, while P05 below finds day 3 alone
        // by its code.
        QTest::newRow("军训费") << Texts{{"ComboBox7", "P04 军训费"}} << L{3, 4};
        QTest::newRow("an item outside the five, by its code") << Texts{{"ComboBox7", "P05 体检费"}} << L{3};
        QTest::newRow("such an item with a quote") << Texts{{"ComboBox7", "P0' 体检费"}} << L{};
        // The level drops day 4, leaving only day 3 for the item.
        QTest::newRow("level and item") << Texts{{"ComboBox2", "01 大学专科"}, {"ComboBox7", "P04 军训费"}} << L{3};
        // other payers
        const QString other = "09 其它";
        // Under 其它 the lines are searched instead. The year 2024 leaves out day 3, and day 4's P01
        // line stays out in every row.
        QTest::newRow("其它: the fee year") << Texts{{"ComboBox2", other}} << L{1, 2};
        // An empty year under 其它 filters nothing by year, so day 3's 2023 line returns.
        QTest::newRow("其它: no fee year") << Texts{{"ComboBox2", other}, {"ComboBox1", ""}} << L{1, 2, 3};
        QTest::newRow("其它: an item") << Texts{{"ComboBox2", other}, {"ComboBox7", "Q01 培训费"}} << L{1};
        QTest::newRow("其它: an item, no fee year")
            << Texts{{"ComboBox2", other}, {"ComboBox7", "Q01 培训费"}, {"ComboBox1", ""}} << L{1, 3};
        // Under 其它 the name must match whole: 李四 does not find 李四%, unlike the vouchers' part of a
        // name.
        QTest::newRow("其它: the whole name") << Texts{{"ComboBox2", other}, {"Edit4", "李四"}} << L{1};
        QTest::newRow("其它: a name with %") << Texts{{"ComboBox2", other}, {"Edit4", "李四%"}} << L{2};
        // The student boxes filter nothing for other payers.
        QTest::newRow("其它: students' boxes ignored")
            << Texts{{"ComboBox2", other}, {"ComboBox3", "2012"}, {"ComboBox4", "01 计算机系"}, {"Edit2", kA}}
            << L{1, 2};
        QTest::newRow("其它: equal dates")
            << Texts{{"ComboBox2", other}, {"from", "2024-09-02"}, {"to", "2024-09-02"}} << L{2};
    }
    // Each condition alone on the vouchers, and on the other payers' lines.
    void conditions() {
        QFETCH(Texts, texts);
        QFETCH(QList<int>, days);
        Program p;
        Seed(p);
        xjsf->show();
        Query(texts);
        // Other payers' rows are read by their 单据日期 column and vouchers' rows by 交费日期.
        const bool other = texts.value("ComboBox2").endsWith("其它");
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, other ? "单据日期" : "交费日期"), Days(days));
        QVERIFY(Boxes().isEmpty());
        xjsf->close();
    }

    void wholeDays_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("payer");  // the heading of the payer's name
        QTest::newRow("vouchers") << "" << "姓名";
        QTest::newRow("other payers") << "09 其它" << "缴款人名称";
    }
    // The dates take whole days: a voucher at any time of the first or the
    // last day, none of the days around them; the last day alone likewise.
    void wholeDays() {
        QFETCH(QString, level);
        QFETCH(QString, payer);
        Program p;
        // Only the ledger is seeded, so the grid holds nothing but the moments written here.
        cashq::SeedLedger(p);
        const QDate first(2024, 9, 1), last(2024, 9, 30);
        const WholeDays moments = MomentsAround(first, last);
        // Every moment, inside and outside the range, is written as both a voucher and a line,
        // each named after its moment.
        for (const QDateTime& at : moments.inside + moments.outside) VoucherAndLine(p, MomentName(at), at);
        QStringList all, lastDay;
        for (const QDateTime& at : moments.inside) {
            all << MomentName(at);
            if (at.date() == last) lastDay << MomentName(at);
        }
        // The expected names are sorted because Column sorts what it reads.
        all.sort();
        xjsf->show();
        // Qt::ISODate gives the yyyy-MM-dd form that Fill parses.
        Query({{"ComboBox2", level}, {"from", first.toString(Qt::ISODate)}, {"to", last.toString(Qt::ISODate)}});
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, payer), all);
        Query({{"ComboBox2", level}, {"from", last.toString(Qt::ISODate)}, {"to", last.toString(Qt::ISODate)}});
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, payer), lastDay);
        QVERIFY(Boxes().isEmpty());
        xjsf->close();
    }

    void columnsAndFooter_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<Texts>("footer");
        const QString total = "合计";
        // The count of 4 is days 1 to 4. 学费 is 4500.1 from day 1 only. 军训费 is 50.05 + 120 = 170.05
        // from days 3 and 4.
        QTest::newRow("every fee")
            << Texts{}
            << kCommon + QStringList{"学费项目代码", "学费金额", "住宿费项目代码", "住宿费金额", "教材费金额",
                                     "军训费金额", "记账标志"}
            << Texts{{"部系名称", total}, {"专业名称", "4"}, {"学费金额", "4500.1"}, {"住宿费金额", "1200"},
                     {"教材费金额", "356.8"}, {"军训费金额", "170.05"}};
        // A single fee item narrows the fee columns to its own, plus the posting mark.
        QTest::newRow("学费") << Texts{{"ComboBox7", "P01 学费"}}
                              << kCommon + QStringList{"学费项目代码", "学费金额", "记账标志"}
                              << Texts{{"部系名称", total}, {"专业名称", "1"}, {"学费金额", "4500.1"}};
        QTest::newRow("住宿费") << Texts{{"ComboBox7", "P02 住宿费"}}
                                << kCommon + QStringList{"住宿费项目代码", "住宿费金额", "记账标志"}
                                << Texts{{"部系名称", total}, {"专业名称", "1"}, {"住宿费金额", "1200"}};
        // The unknown code X is ignored, and the name 书费 picks the textbook column: day 2's 356.8.
        QTest::newRow("书费") << Texts{{"ComboBox7", "X 书费"}} << kCommon + QStringList{"教材费金额", "记账标志"}
                              << Texts{{"部系名称", total}, {"专业名称", "1"}, {"教材费金额", "356.8"}};
        QTest::newRow("军训费") << Texts{{"ComboBox7", "P04 军训费"}} << kCommon + QStringList{"军训费金额", "记账标志"}
                                << Texts{{"部系名称", total}, {"专业名称", "2"}, {"军训费金额", "170.05"}};
        // P05 is shown in the training column, with only day 3's 50.05 under that code.
        QTest::newRow("体检费") << Texts{{"ComboBox7", "P05 体检费"}} << kCommon + QStringList{"军训费金额", "记账标志"}
                                << Texts{{"部系名称", total}, {"专业名称", "1"}, {"军训费金额", "50.05"}};
        // Other payers have their own columns. Their footer is 300.50 + 99.99 = 400.49 over the
        // two lines of 2024.
        QTest::newRow("其它")
            << Texts{{"ComboBox2", "09 其它"}}
            << QStringList{"收费年份", "单据日期", "缴款人名称", "交费项目代码", "项目名称", "交费金额", "记账标志"}
            << Texts{{"收费年份", total}, {"单据日期", "2"}, {"交费金额", "400.49"}};
    }
    // The column list of each fee item, the footer by heading, the widths.
    void columnsAndFooter() {
        QFETCH(Texts, texts);
        Program p;
        Seed(p);
        xjsf->show();
        Query(texts);
        QTEST(Headings(), "headings");
        QTEST(Footer(), "footer");
        QCOMPARE(xjsf->DBGridEh1->FooterRowCount(), 1);
        QCOMPARE(xjsf->DBGridEh1->ColumnWidth(1), 80);
        QCOMPARE(xjsf->DBGridEh1->ColumnWidth(2), 100);
        // Columns 1, 2 and 3 are 部系名称, 专业名称 and 班级名称 for vouchers, and 单据日期, 缴款人名称 and 交费项目代码 for
        // other payers.
        QCOMPARE(xjsf->DBGridEh1->ColumnWidth(3), 140);
        // an empty result shows the headings without a footer
        Query(texts.contains("ComboBox2") ? Texts{{"ComboBox2", "09 其它"}, {"Edit4", "nobody"}}
                                          : Texts{{"Edit4", "nobody"}});
        QCOMPARE(xjsf->ADOQuery1->RecordCount(), 0);
        QCOMPARE(xjsf->DBGridEh1->FooterRowCount(), 0);
        xjsf->close();
    }

    void orderWithinAClass_data() { wholeDays_data(); }
    // Within one class the vouchers (and the other payers' lines) follow
    // their date and then their number, not the order they were written in
    // (the grid, and so its file), on both back ends.
    void orderWithinAClass() {
        QFETCH(QString, level);
        QFETCH(QString, payer);
        Program p;
        cashq::SeedLedger(p);
        // The order written is 乙, 丙, 甲, 丁. By day then number, 甲 (day 1) comes first, then 丁 (day
        // 2, number 5), 乙 (day 2, number 10) and 丙 (day 3).
        const QList<std::tuple<QString, int, int>> written = {{"乙", 2, 10}, {"丙", 3, 11}, {"甲", 1, 12}, {"丁", 2, 5}};
        for (const auto& [name, day, number] : written) VoucherAndLine(p, name, QDate(2024, 9, day), number);
        xjsf->show();
        Query({{"ComboBox2", level}});
        // Sorting is turned off here, so the record order itself is compared.
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, payer, false), (QStringList{"甲", "丁", "乙", "丙"}));
        xjsf->close();
    }

    // Below full rights the department box may not be empty.
    void aRestrictedOperatorNamesADepartment() {
        Program p;
        Seed(p);
        xjsf->show();
        Query({{"ComboBox4", "01 计算机系"}});
        // The rights are lowered only after a full-rights query, so the refused query can be seen
        // to leave that earlier result in place.
        Session::Current().RightsLevel = "4";
        Reply();
        Query({});
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
        // The refused query leaves days 1 and 3 from the 计算机系 query in the grid.
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, "交费日期"), Days({1, 3}));
        Query({{"ComboBox4", "02 外语系"}});
        QCOMPARE(cashq::Column(xjsf->DBGridEh1, "交费日期"), Days({2, 4}));
        xjsf->close();
    }

    // "输出": nothing before a query, a cancelled file name, then the titled
    // report read back.
    void exporting() {
        Program p;
        Seed(p);
        QTemporaryDir dir;
        xjsf->show();
        Reply();
        Click(xjsf, "ToolButton6");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        QVERIFY(Dialogs().isEmpty());
        // All four ledger boxes are filled, so the title carries grade, department, major and
        // class.
        Query({{"ComboBox3", "2012"}, {"ComboBox4", "01 计算机系"}, {"ComboBox5", "M1 软件技术"},
               {"ComboBox6", "C1 2012软件1班"}});
        QueuePath("");
        Reply();
        Click(xjsf, "ToolButton6");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        cashq::CheckExport(xjsf, "ToolButton6", xjsf->DBGridEh1, dir.path(),
                           "澜岳学院2012级计算机系软件技术2012软件1班2024-09-01至2024-09-30现金收费明细表");
        // With the ledger boxes empty, the title keeps only the school and the date range.
        Query({});
        xjsf->ComboBox3->setEditText("");
        xjsf->ComboBox4->setEditText("");
        xjsf->ComboBox5->setEditText("");
        xjsf->ComboBox6->setEditText("");
        cashq::CheckExport(xjsf, "ToolButton6", xjsf->DBGridEh1, dir.path(), "澜岳学院2024-09-01至2024-09-30现金收费明细表");
        xjsf->close();
    }
};

VELDOR_TEST_MAIN(XjsfTest)
#include "xjsf_test.moc"
