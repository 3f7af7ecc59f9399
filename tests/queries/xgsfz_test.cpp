// "修改身份证号" over the fee query's rows: a second 修改 after a change,
// when the rows read again no longer sit on the row its boxes show, on each
// back end.
#include <QLineEdit>
#include <QSqlQuery>

#include "QueryFixture.h"
#include "queries/Xgsfz.h"

using namespace testsupport;
using namespace queries_test;

namespace {

const QString kAsk = QStringLiteral("提示|question|您真的要用修改该学生的身份证号吗？");
const QString kDone = QStringLiteral("信息|error|该学生的身份证号已修改。");
const QString kNotShown =
    QStringLiteral("错误信息|error|收费表的当前记录已不是原身份证号、姓名、银行卡号所示的学生，没有修改，请重新选择。");

// "idnum|stuname|schoolyear" of every ledger row, by key.
QStringList LedgerRows(Program& p) {
    QStringList rows;
    QSqlQuery q = p.t.conn().Exec("select idnum, stuname, schoolyear from costdata order by idno");
    while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join('|');
    return rows;
}

}  // namespace

class XgsfzTest : public QObject {
    Q_OBJECT
private slots:
    // 张三 (two fee years) and 李四 (another year), read by the query given;
    // 张三's 2013 row is current. The first 修改 gives him A9; the second,
    // with the dialog still open and still showing A1, is refused: the
    // rows were read again and sit on 李四's row, or on 张三's under A9.
    void aSecondChangeNeedsTheRowTheBoxesShow_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("the row leaves the query") << "idnum in ('A1', 'B1')";
        QTest::newRow("the row stays, under its new number") << "1 = 1";
    }
    void aSecondChangeNeedsTheRowTheBoxesShow() {
        QFETCH(QString, where);
        Program p;
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"bankno", "6222001"}, {"schoolyear", "2013"}});
        Ledger(p, {{"idnum", "B1"}, {"stuname", "李四"}, {"bankno", "6222002"}, {"schoolyear", "2014"}});
        Ledger(p, {{"idnum", "A1"}, {"stuname", "张三"}, {"bankno", "6222001"}, {"schoolyear", "2014"}});
        db::DataSet rows;
        rows.SetBaseTable("costdata", {"idno"}, "idno");
        rows.Open("select idno, idnum, stuname, bankno, schoolyear from costdata where " + where +
                  " order by idnum, schoolyear");
        QCOMPARE(rows.AsString("stuname") + rows.AsString("schoolyear"), QString("张三2013"));
        RunModal([&] { xgsfz->Correct(&rows); },
                 [&](QWidget*) {
                     xgsfz->Edit4->setText("A9");
                     Reply(ui::Answer::Yes);
                     Reply();
                     Click(xgsfz, "Button1");
                     QCOMPARE(Boxes(), (QStringList{kAsk, kDone}));
                     QCOMPARE(xgsfz->Edit1->text(), QString("A1"));
                     xgsfz->Edit4->setText("C9");
                     Reply();
                     Click(xgsfz, "Button1");
                     QCOMPARE(Boxes(), QStringList{kNotShown});
                     Click(xgsfz, "Button2");
                 });
        QCOMPARE(LedgerRows(p), (QStringList{"A9|张三|2013", "B1|李四|2014", "A9|张三|2014"}));
    }

    // The number proposed is the register's student of the row's name and
    // card; where several students hold them (a card the card lists gave
    // twice), none is proposed: the box says so, names their numbers, and
    // 修改 waits for the number typed.
    void aNameAndCardOfSeveralProposeNone_data() {
        QTest::addColumn<QStringList>("students");  // the register's rows of 张三 with card 6222001, by ID
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("boxes");     // at the showing, then at 修改
        QTest::newRow("one student") << QStringList{"A1"} << "A1" << QStringList{kAsk, kDone};
        QTest::newRow("one student of two register rows") << QStringList{"A1", "A1"} << "A1" << QStringList{kAsk, kDone};
        QTest::newRow("two students")
            << QStringList{"A1", "A0"} << ""
            << QStringList{"提示信息|exclamation|学生表中有2名同学的姓名和银行卡号与该记录相同（身份证号：A0、A1），"
                           "请核对后输入新身份证号。",
                           "错误信息|error|新身份证号不能为空。"};
    }
    void aNameAndCardOfSeveralProposeNone() {
        QFETCH(QStringList, students);
        QFETCH(QString, proposed);
        QFETCH(QStringList, boxes);
        Program p;
        Ledger(p, {{"idnum", "X1"}, {"stuname", "张三"}, {"bankno", "6222001"}, {"schoolyear", "2013"}});
        for (const QString& id : students)
            Register(p, {{"idnum", id}, {"stuname", "张三"}, {"bankno", "6222001"}});
        db::DataSet rows;
        rows.SetBaseTable("costdata", {"idno"}, "idno");
        rows.Open("select idno, idnum, stuname, bankno, schoolyear from costdata");
        Reply(proposed.isEmpty() ? ui::Answer::Ok : ui::Answer::Yes);
        Reply();
        RunModal([&] { xgsfz->Correct(&rows); },
                 [&](QWidget*) {
                     QCOMPARE(xgsfz->Edit4->text(), proposed);
                     Click(xgsfz, "Button1");
                     Click(xgsfz, "Button2");
                 });
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(LedgerRows(p), QStringList{(proposed.isEmpty() ? "X1" : proposed) + "|张三|2013"});
    }
};

VELDOR_TEST_MAIN(XgsfzTest)
#include "xgsfz_test.moc"
