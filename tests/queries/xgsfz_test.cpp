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
};

VELDOR_TEST_MAIN(XgsfzTest)
#include "xgsfz_test.moc"
