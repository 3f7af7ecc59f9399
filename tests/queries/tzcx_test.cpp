// The adjustment log query: its conditions, the rule that a first date
// before 2011 lifts the date range, fee years as text, the order of the
// rows and their fourteen headings.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "QueryFixture.h"
#include "platform/db/DataSet.h"
#include "queries/Tzcx.h"

using namespace testsupport;
using namespace queries_test;

namespace {

// Five moves: 张三 twice on one day (in the order written), 李%四, O'Neil and
// 王五 of other years and dates.
void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学专科')");
    // Each call writes one log row whose adjustment date and pay date are both the given date,
    // always moving 学费 out and 住宿费 in with the same amount, so rows differ only in name, ID, fee
    // year, date and amount.
    auto move = [&](const QString& name, const QString& id, const QString& year, const QDate& date,
                    const QString& money) {
        p.Exec("insert into Account (adate, admissiondate, educationname, mode, schoolyear, paydate, idnum, bankno, "
               "stuname, departname, professionname, classname, VAdjust, Vmoney, TAdjust, Tmoney) values "
               "(?, '2023', '大学专科', '批量', ?, ?, ?, '6222', ?, '计算机系', '软件技术', '2023软件1班', '学费', ?, "
               "'住宿费', ?)",
               {date, year, date, id, name, money, money});
    };
    // Two rows of 张三 share a date, so the one-day case can only expect 500 before 20.5 if ties
    // keep the order the rows were written.
    move("张三", "A1", "2024", QDate(2024, 10, 8), "500");
    move("张三", "A1", "2024", QDate(2024, 10, 8), "20.5");
    move("李%四", "B1", "2023", QDate(2023, 5, 1), "100");
    // Dated 2010, this row falls outside every range that starts in 2011 or later, so it shows
    // whether a range is applied at all.
    move("O'Neil", "C1", "2022", QDate(2010, 3, 1), "1");
    move("王五", "D1", "2025", QDate(2024, 9, 1), "7");
}

// Each row of the query is read as "name amount" through the fields 姓名 and 调出金额, so "20.5" stays
// distinct from "500".
QStringList Found() {
    QStringList found;
    const db::DataSet* rows = tzcx->ADOQuery1;
    for (int r = 0; r < rows->RecordCount(); ++r)
        found << db::DefaultText(rows->Value(r, rows->FieldIndex("姓名"))) + " " +
                     db::DefaultText(rows->Value(r, rows->FieldIndex("调出金额")));
    return found;
}

}  // namespace

class TzcxTest : public QObject {
    Q_OBJECT
private slots:
    void conditions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("found");
        const QDate old(2010, 1, 1), wide(2030, 1, 1);
        const QStringList all = {"O'Neil 1", "李%四 100", "王五 7", "张三 500", "张三 20.5"};
        // First and last are both 2010-01-01, which as a range would match no row; expecting all
        // five shows that the range is dropped.
        QTest::newRow("before 2011: no date range") << "" << "" << "" << old << old << all;
        QTest::newRow("a range of dates") << "" << "" << "" << QDate(2024, 9, 1) << QDate(2024, 10, 8)
                                          << QStringList{"王五 7", "张三 500", "张三 20.5"};
        QTest::newRow("one day, ties in the order written")
            << "" << "" << "" << QDate(2024, 10, 8) << QDate(2024, 10, 8) << QStringList{"张三 500", "张三 20.5"};
        // A reversed range finds nothing, so the query does not swap the two dates.
        QTest::newRow("last before first") << "" << "" << "" << QDate(2024, 10, 8) << QDate(2024, 1, 1)
                                           << QStringList{};
        QTest::newRow("years equal") << "" << "2024" << "2024" << old << wide
                                     << QStringList{"张三 500", "张三 20.5"};
        QTest::newRow("a range of years") << "" << "2023" << "2024" << old << wide
                                          << QStringList{"李%四 100", "张三 500", "张三 20.5"};
        // With no last year the range is open: 王五's 2025 counts, while 李%四's 2023 does not.
        QTest::newRow("from a year on") << "" << "2024" << "" << old << wide
                                        << QStringList{"王五 7", "张三 500", "张三 20.5"};
        // If % acted as a wildcard, every name would match; only 李%四 is expected.
        QTest::newRow("% is a character") << "%" << "" << "" << old << wide << QStringList{"李%四 100"};
        // The lower-case "o'n" still finds O'Neil, so the quote is kept in the name and the match
        // ignores case.
        QTest::newRow("a quote") << "o'n" << "" << "" << old << wide << QStringList{"O'Neil 1"};
    }
    void conditions() {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, found);
        Program p;
        Seed(p);
        tzcx->show();
        tzcx->Edit1->setText(name);
        tzcx->ComboBox5->setEditText(from);
        tzcx->ComboBox6->setEditText(to);
        tzcx->DateTimePicker1->setDate(first);
        tzcx->DateTimePicker2->setDate(last);
        Click(tzcx, "ToolButton1");
        QStringList got = Found();
        // When the dates are lifted, rows of different dates may come back in any order, so both
        // lists are sorted before they are compared.
        if (first.year() < 2011) {  // ordered by date: compare as sets where dates differ
            got.sort();
            found.sort();
        }
        QCOMPARE(got, found);
        tzcx->close();
    }

    // The fourteen headings; a malformed fee year is refused before any
    // statement; a showing lists today's moves of this year.
    void headingsAndYears() {
        Program p;
        Seed(p);
        tzcx->show();
        QCOMPARE(tzcx->windowTitle(), QString("调账数据查询"));
        // A fresh showing proposes the current year as the first fee year and today as the first
        // date.
        QCOMPARE(tzcx->ComboBox5->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(tzcx->DateTimePicker1->date(), QDate::currentDate());
        tzcx->ComboBox5->setEditText("");
        tzcx->ComboBox6->setEditText("");
        tzcx->DateTimePicker1->setDate(QDate(2024, 10, 8));
        tzcx->DateTimePicker2->setDate(QDate(2024, 10, 8));
        // "a1" is expected to find A1, so the ID condition ignores case, and the department and
        // level entries match by the name after the code.
        tzcx->Edit2->setText("a1");
        tzcx->ComboBox2->setEditText("01 计算机系");
        tzcx->ComboBox7->setEditText("01 大学专科");
        Click(tzcx, "ToolButton1");
        QCOMPARE(GridRows(tzcx->DBGridEh1).value(0),
                 QString("调账日期|学历层次|级次|收费年份|部系名称|专业名称|班级名称|银行卡号|身份证号|姓名|调出项目|"
                         "调出金额|调入项目|调入金额"));
        QCOMPARE(GridRows(tzcx->DBGridEh1).value(1),
                 QString("2024-10-08|大学专科|2023|2024|计算机系|软件技术|2023软件1班|6222|A1|张三|学费|500|住宿费|500"));
        // Only 张三's two rows of 2024-10-08 pass; with the year boxes empty, no fee year is
        // filtered.
        QCOMPARE(tzcx->ADOQuery1->RecordCount(), 2);
        if (const QString shots = qEnvironmentVariable("VELDOR_SCREENSHOTS"); !shots.isEmpty())
            tzcx->grab().save(shots + "/tzcx.png");
        Reply();
        // The letter O in place of a zero makes the year malformed; the only thing expected is the
        // error box, shown before any statement runs.
        tzcx->ComboBox5->setEditText("2O24");
        Click(tzcx, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|收费年份不正确。"});
        tzcx->close();
    }
};

VELDOR_TEST_MAIN(TzcxTest)
#include "tzcx_test.moc"
