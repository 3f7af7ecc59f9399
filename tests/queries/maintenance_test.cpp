// The administrator's tools of the fee records query: the remark, the due
// amount set for every row of the last query, deleting a row, the tidy of
// rows without their student, and the per-student loan distribution.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "QueryFixture.h"
#include "common/Session.h"
#include "platform/db/Money.h"
#include "queries/Dkfpsx.h"
#include "queries/Sfcx.h"

using namespace testsupport;
using namespace queries_test;

namespace {

int RowOf(const QString& idnum, const QString& year) {
    const db::DataSet* rows = sfcx->ADOQuery1;
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (rows->Value(r, rows->FieldIndex("idnum")).toString() == idnum &&
            rows->Value(r, rows->FieldIndex("schoolyear")).toString() == year)
            return r;
    return -1;
}

void ClickHeading(const QString& field) { testsupport::ClickHeading(sfcx->DBGridEh1, field); }

QString Amount(Program& p, const QString& column, const QString& idnum, const QString& year) {
    return db::Money::FromVariant(
               p.t.conn().Scalar("select " + column + " from costdata where idnum = ? and schoolyear = ?", {idnum, year}))
        .ToGeneral();
}

// Three students of grade 2013: A1 and B1 with fee year 2013, C1 with 2013
// and 2014.
void Seed(Program& p) {
    for (const auto& [id, year, due] : QList<std::tuple<QString, QString, QString>>{
             {"A1", "2013", "4000"}, {"B1", "2013", "4100"}, {"C1", "2013", "4200"}, {"C1", "2014", "4300"}})
        Ledger(p, {{"idnum", id}, {"stuname", "学生" + id}, {"stutestno", "T" + id}, {"admissiondate", "2013"},
                   {"schoolyear", year}, {"tuitionstandard", due}, {"departno", id == "A1" ? "01" : "02"}});
}

// Another workstation adds a row without its student while the tidy deletes
// the rows it listed.
void AddRowWhileDeleting(Program& p) {
    if (Backend() == db::Backend::PostgreSQL) {
        p.Exec("create function add_row() returns trigger as $$ begin if old.idnum in ('U1', 'N1') and not exists "
               "(select 1 from costdata where idnum = 'V1') then insert into costdata (idnum, stuname, schoolyear) "
               "values ('V1', '新来', '2013'); end if; return old; end $$ language plpgsql");
        p.Exec("create trigger add_row before delete on costdata for each row execute function add_row()");
    } else {
        p.Exec("create trigger add_row before delete on costdata when old.idnum in ('U1', 'N1') begin insert into "
               "costdata (idnum, stuname, schoolyear) select 'V1', '新来', '2013' where not exists (select 1 from "
               "costdata where idnum = 'V1'); end");
    }
}

// Opens the loan distribution on the row the fee query finds for the ID
// number, answering its question with Yes, and lets `driver` work the dialog.
void Distribute(const QString& idnum, const std::function<void()>& driver) {
    Query({{"Edit2", idnum}});
    ClickRow(sfcx->DBGridEh1, 0);
    Reply(ui::Answer::Yes);
    RunModal([] { Click(sfcx, "ToolButton5"); }, [&](QWidget*) { driver(); });
}

}  // namespace


class MaintenanceTest : public QObject {
    Q_OBJECT
private slots:
    // The tools show at full rights only.
    void toolsByRights() {
        Program p;
        sfcx->show();
        for (const char* name : {"ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7"})
            QVERIFY(sfcx->findChild<QToolButton*>(name)->isVisible());
        QVERIFY(!sfcx->ToolButton3->isEnabled());
        sfcx->close();
        Session::Current().RightsLevel = "4";
        sfcx->show();
        for (const char* name : {"ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7"})
            QVERIFY(!sfcx->findChild<QToolButton*>(name)->isVisible());
        QVERIFY(sfcx->ToolButton9->isVisible());
        sfcx->close();
    }

    // "备注" opens the remark of the row; the grid and the other tools wait
    // until "保存" or "放弃"; an empty box leaves the remark.
    void remark() {
        Program p;
        Seed(p);
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        ClickRow(sfcx->DBGridEh1, RowOf("B1", "2013"));
        Click(sfcx, "ToolButton9");
        QCOMPARE(sfcx->ToolButton9->text(), QString("放弃"));
        QVERIFY(sfcx->EditingRemark() && sfcx->ToolButton3->isEnabled());
        QVERIFY(!sfcx->DBGridEh1->isEnabled() && !sfcx->ToolButton1->isEnabled());
        sfcx->Edit5->setText(" 缓交'一年 ");
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(p.Scalar("select remark from costdata where idnum = 'B1'"), QString("缓交'一年"));
        QCOMPARE(p.Scalar("select count(*) from costdata where remark is not null"), QString("1"));
        QVERIFY(!sfcx->EditingRemark() && !sfcx->ToolButton3->isEnabled() && sfcx->DBGridEh1->isEnabled());

        // too long: refused, still open; "放弃" shows the stored remark
        Click(sfcx, "ToolButton9");
        sfcx->Edit5->setText(QString(201, 'x'));
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|备注不能超过200个字符。"});
        QVERIFY(sfcx->EditingRemark());
        Click(sfcx, "ToolButton9");
        QCOMPARE(sfcx->ToolButton9->text(), QString("备注"));
        QCOMPARE(p.Scalar("select remark from costdata where idnum = 'B1'"), QString("缓交'一年"));

        // another workstation changed the row meanwhile: not overwritten
        Click(sfcx, "ToolButton9");
        sfcx->Edit5->setText("mine");
        p.Exec("update costdata set remark = 'theirs' where idnum = 'B1'");
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(p.Scalar("select remark from costdata where idnum = 'B1'"), QString("theirs"));
        QVERIFY(Boxes().first().startsWith("错误信息|error|保存失败。"));
        sfcx->close();
    }

    // With a remark open for one student the examinee look-up, which would
    // list another, does not run and says so: the remark stays open on its
    // row and is saved for the student it was typed for. Then the look-up
    // runs, and a remark on a row it listed is saved too.
    void remarkWhileLookingUp() {
        Program p;
        Seed(p);
        QVERIFY(ShowActive(sfcx));
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2014"}});
        ClickRow(sfcx->DBGridEh1, RowOf("B1", "2013"));
        Click(sfcx, "ToolButton9");
        QCOMPARE(FocusName(), QString("Edit5"));
        Type("缓交");
        sfcx->Edit3->setFocus();
        Type("TC1");
        Reply();
        Leave(sfcx->Edit3);
        QCOMPARE(Boxes(), QStringList{"错误信息|error|" + ui::kRowHoldsEdits});
        QCOMPARE(sfcx->Edit3->text(), QString("TC1"));
        QVERIFY(sfcx->EditingRemark() && sfcx->ADOQuery1->Editing());
        QCOMPARE(sfcx->ADOQuery1->AsString("idnum"), QString("B1"));
        QCOMPARE(sfcx->Edit5->text(), QString("缓交"));
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(p.Scalar("select remark from costdata where idnum = 'B1'"), QString("缓交"));

        sfcx->Edit3->setFocus();
        Leave(sfcx->Edit3);
        QCOMPARE(NamesAndYears(sfcx->ADOQuery1), (QStringList{"学生C1 2013", "学生C1 2014"}));
        ClickRow(sfcx->DBGridEh1, 1);
        Click(sfcx, "ToolButton9");
        Type("分期");
        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(p.Scalar("select idnum || schoolyear || remark from costdata where remark = '分期'"),
                 QString("C12014分期"));
        QCOMPARE(p.Scalar("select count(*) from costdata where remark is not null"), QString("2"));
        QVERIFY(sfcx->DBGridEh1->View()->isColumnHidden(sfcx->ADOQuery1->FieldIndex("remark")));
        sfcx->close();
    }

    void headingClick_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<bool>("lookUp");
        QTest::addColumn<QString>("question");  // "" when nothing is asked
        QTest::addColumn<QStringList>("dues");  // tuition due of A1, B1, C1 2013, C1 2014 afterwards
        const QStringList before = {"4000", "4100", "4200", "4300"};
        QTest::newRow("a department and one year")
            << Settings{{"ComboBox2", "02 x"}, {"ComboBox5", "2013"}, {"ComboBox6", "2013"}} << false
            << "将把上次查询出的2条收费记录（收费年份：2013，学历层次：全部）的应收学费都改为4100。\n您真的要成批修改吗？"
            << QStringList{"4000", "4100", "4100", "4300"};
        QTest::newRow("no condition: the whole ledger")
            << Settings{} << false << "上次查询没有任何条件，将把收费库中全部4条收费记录的应收学费都改为4100。\n您真的要成批修改吗？"
            << QStringList{"4100", "4100", "4100", "4100"};
        QTest::newRow("fee years differ") << Settings{{"ComboBox5", "2013"}, {"ComboBox6", "2014"}} << false << ""
                                          << before;
        QTest::newRow("the look-up shown") << Settings{{"ComboBox5", "2013"}, {"ComboBox6", "2013"}} << true << ""
                                           << before;
    }

    // A click on "应收学费" sets the current row's amount for the rows of the
    // last query, after a question that counts them.
    void headingClick() {
        QFETCH(Settings, settings);
        QFETCH(bool, lookUp);
        QFETCH(QString, question);
        QFETCH(QStringList, dues);
        Program p;
        Seed(p);
        sfcx->show();
        Query(settings);
        if (lookUp) {
            sfcx->Edit3->setText("TB1");
            Leave(sfcx->Edit3);
            QCOMPARE(sfcx->ADOQuery1->RecordCount(), 1);
        }
        ClickRow(sfcx->DBGridEh1, RowOf("B1", "2013"));
        if (!question.isEmpty()) Reply(ui::Answer::Yes);
        ClickHeading("tuitionstandard");
        QCOMPARE(Boxes(), question.isEmpty() ? QStringList() : QStringList{"提示|question|" + question});
        QCOMPARE((QStringList{Amount(p, "tuitionstandard", "A1", "2013"), Amount(p, "tuitionstandard", "B1", "2013"),
                              Amount(p, "tuitionstandard", "C1", "2013"), Amount(p, "tuitionstandard", "C1", "2014")}),
                 dues);
        sfcx->close();
    }

    // The value is the cell as it stands, exact.
    void headingClickExact() {
        Program p;
        Seed(p);
        p.Exec("update costdata set tuitionstandard = 1500.38 where idnum = 'B1'");
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        ClickRow(sfcx->DBGridEh1, RowOf("B1", "2013"));
        Reply(ui::Answer::Yes);
        ClickHeading("tuitionstandard");
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = ?",
                          {db::Money::FromFen(150038).ToBind()}),
                 QString("3"));
        QCOMPARE(sfcx->ADOQuery1->RecordCount(), 3);
        sfcx->close();
    }

    // "删除": the row by its key after the question; without a row, or a
    // row another workstation removed, a message.
    void deleteRow() {
        Program p;
        Seed(p);
        sfcx->show();
        Query();
        ClickRow(sfcx->DBGridEh1, RowOf("C1", "2014"));
        Reply(ui::Answer::No);
        Click(sfcx, "ToolButton4");
        QCOMPARE(p.Scalar("select count(*) from costdata"), QString("4"));
        Reply(ui::Answer::Yes);
        Click(sfcx, "ToolButton4");
        QCOMPARE(Boxes(), (QStringList{"提示|question|您是否要删除该条记录？", "提示|question|您是否要删除该条记录？"}));
        QCOMPARE(p.Scalar("select count(*) from costdata where idnum = 'C1' and schoolyear = '2014'"), QString("0"));
        QCOMPARE(sfcx->ADOQuery1->RecordCount(), 3);
        QVERIFY(sfcx->StatusText().startsWith("本次查询人数为3人。"));

        ClickRow(sfcx->DBGridEh1, RowOf("A1", "2013"));
        p.Exec("delete from costdata where idnum = 'A1'");
        Reply(ui::Answer::Yes);
        Reply();
        Click(sfcx, "ToolButton4");
        QVERIFY(Boxes().last().startsWith("错误信息|error|"));

        Query({{"Edit1", "nobody"}});
        Reply();
        Click(sfcx, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|不能执行删除操作，请保存或放弃后重试。"});
        sfcx->close();
    }

    void tidy_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("left");
        const QStringList kept = {"H1 2013", "I1 2013", "J1 2013", "K1 2013", "M1 2013", "R1 2013"};
        QTest::newRow("Yes") << "" << true << QStringList{"N1", "U1"} << kept;
        QTest::newRow("No") << "" << false << QStringList{"N1", "U1"} << kept + QStringList{"U1 2013", "N1 2013"};
        QTest::newRow("中专 alone") << "03 中专" << true << QStringList{"N1"}
                                    << kept + QStringList{"U1 2013"};
    }

    // With one fee year the unpaid rows of students no longer studying go
    // at once (rows holding a loan, a training fee or a refund stay); then
    // the rows without their register row are listed and, on Yes, exactly
    // those go; a row another workstation adds after the listing stays.
    void tidy() {
        QFETCH(QString, level);
        QFETCH(bool, yes);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, left);
        Program p;
        auto row = [&](const QString& id, const QString& state, const QString& column, const QString& amount,
                       const QString& levelName) {
            QMap<QString, QVariant> values{{"idnum", id}, {"stuname", "学生" + id}, {"schoolyear", "2013"},
                                           {"state", state}, {"Educationname", levelName}};
            if (!column.isEmpty()) values.insert(column, amount);
            Ledger(p, values);
            if (id != "U1" && id != "N1")
                Register(p, {{"idnum", id}, {"stuname", "学生" + id}}, levelName == "中专" ? "zstudent" : "student");
        };
        row("G1", "休学", "", "", "大学专科");          // purged
        row("H1", "休学", "loan", "100", "大学专科");   // a loan: kept
        row("I1", "休学", "Mitraining", "50", "大学专科");  // a training fee: kept
        row("J1", "休学", "refund1", "20", "大学专科");    // a refund: kept
        row("K1", "在读", "", "", "大学专科");          // studying: kept
        row("M1", "在读", "", "", "中专");              // in zstudent: never listed
        row("R1", "休学", "tuition", "10", "大学专科");  // paid: kept
        row("U1", "在读", "", "", "大学专科");          // not registered
        row("N1", "在读", "", "", "中专");              // 中专, not in zstudent
        AddRowWhileDeleting(p);
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}, {"ComboBox7", level}});
        Reply(yes ? ui::Answer::Yes : ui::Answer::No);
        if (yes) Reply();
        Click(sfcx, "ToolButton6");
        QStringList shown;
        for (const QVariant& id : sfcx->ADOQuery1->Active() ? sfcx->ADOQuery1->Values("idnum") : QVariantList())
            shown << id.toString();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.first(), QString("提示|question|以上学生的身份证号与学生信息表中的不符，请核对或是否删除？"));
        if (yes)
            QCOMPARE(boxes.last(), QString("整理收费学生信息|information|已将收费表中与学生信息表不匹配的数据删除。"));
        else
            QCOMPARE(shown, listed);
        QCOMPARE(p.Scalar("select count(*) from costdata where idnum = 'V1'"), QString(yes ? "1" : "0"));
        QStringList rows;
        for (const char* id : {"G1", "H1", "I1", "J1", "K1", "M1", "R1", "U1", "N1"})
            if (p.Scalar("select count(*) from costdata where idnum = ?", {id}) == "1") rows << QString(id) + " 2013";
        QCOMPARE(rows, left);
        sfcx->close();
    }

    // While the question is open another workstation posts 5000 to one
    // listed row and registers the student of another: both stay and are
    // named; the third listed row goes.
    void tidyKeepsRowsChangedMeanwhile() {
        Program p;
        for (const char* id : {"U1", "U2", "U3"})
            Ledger(p, {{"idnum", id}, {"stuname", QString("学生") + id}, {"schoolyear", "2013"}, {"state", "在读"},
                       {"Educationname", "大学专科"}});
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter(
            [&] {
                other.Exec("update costdata set tuition = 5000 where idnum = 'U1'");
                Register(p, {{"idnum", "U2"}, {"stuname", "学生U2"}}, "student");
            },
            ui::Answer::Yes);
        Reply();
        Click(sfcx, "ToolButton6");
        QCOMPARE(Boxes().last(), QString("整理收费学生信息|information|已将收费表中与学生信息表不匹配的数据删除。"
                                         "以下2条记录已被其他用户修改，没有删除：\n学生U1（身份证号U1，级次）\n"
                                         "学生U2（身份证号U2，级次）"));
        QCOMPARE(p.Scalar("select tuition from costdata where idnum = 'U1'").toDouble(), 5000.0);
        QCOMPARE(p.t.Count("costdata", "idnum in ('U1', 'U2')"), 2);
        QCOMPARE(p.t.Count("costdata", "idnum = 'U3'"), 0);
        sfcx->close();
    }

    // The tidy's delete holds the whole ledger row, also the columns its
    // listing does not show: another workstation posts 200 to one of its
    // amounts, or changes its remark, payment date or a mark, in a listed row
    // while the question is open; that row stays and is named, the other
    // listed row goes.
    void tidyKeepsRowsChangedInAnyColumnMeanwhile_data() {
        QTest::addColumn<QString>("change");  // the other workstation's SET, which holds afterwards
        for (const char* column : {"Mitrainingstandard", "Mitraining", "mloan", "r_tuition", "r_accommodation",
                                   "r_bookfee", "r_Mitraining", "cloan", "refund1"})
            QTest::newRow(column) << QString("%1 = 200").arg(column);
        QTest::newRow("remark") << "remark = '已缴'";
        QTest::newRow("paydate") << "paydate = '2013-09-02'";
        QTest::newRow("loanbz") << "loanbz = 1";
        QTest::newRow("gradmark") << "gradmark = 1";
    }
    void tidyKeepsRowsChangedInAnyColumnMeanwhile() {
        QFETCH(QString, change);
        Program p;
        for (const char* id : {"U1", "U2"})
            Ledger(p, {{"idnum", id}, {"stuname", QString("学生") + id}, {"schoolyear", "2013"}, {"state", "在读"},
                       {"Educationname", "大学专科"}, {"admissiondate", "2013"}});
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter([&] { other.Exec("update costdata set " + change + " where idnum = 'U1'"); }, ui::Answer::Yes);
        Reply();
        Click(sfcx, "ToolButton6");
        QCOMPARE(Boxes().last(), QString("整理收费学生信息|information|已将收费表中与学生信息表不匹配的数据删除。"
                                         "以下1条记录已被其他用户修改，没有删除：\n学生U1（身份证号U1，级次2013）"));
        QCOMPARE(p.t.Count("costdata", "idnum = 'U1' and " + change), 1);
        QCOMPARE(p.t.Count("costdata", "idnum = 'U2'"), 0);
        // the listing shows its own columns alone, and a query after it all
        // of its own again
        QCOMPARE(GridRows(sfcx->DBGridEh1).first(),
                 QString("序号|学历层次|级次|收费年份|银行卡号|身份证号|考生号|学号|部系名称|班级名称|姓名|应收学费|"
                         "应收住宿费|应收书费|已收学费|已收住宿费|已收书费|助学贷款|贷款补学费|贷款补住宿费|"
                         "贷款补书费|退费"));
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QCOMPARE(GridRows(sfcx->DBGridEh1).first().count('|'), 34);
        sfcx->close();
    }

    // "删除" on the examinee look-up holds the amounts it does not show too.
    void lookUpDeleteHoldsEveryAmount() {
        Program p;
        Seed(p);
        sfcx->show();
        db::Connection other;
        other.Open(p.t.settings());
        for (const char* column : {"r_tuition", "r_accommodation", "r_bookfee", "r_Mitraining", "cloan"}) {
            sfcx->ComboBox5->setEditText("2013");
            sfcx->ComboBox6->setEditText("2013");
            sfcx->Edit3->setText("TB1");
            Leave(sfcx->Edit3);
            QCOMPARE(sfcx->ADOQuery1->RecordCount(), 1);
            ReplyAfter([&] { other.Exec(QString("update costdata set %1 = %1 + 300 where idnum = 'B1'").arg(column)); },
                       ui::Answer::Yes);
            Reply();
            Click(sfcx, "ToolButton4");
            QCOMPARE(Boxes().last(), QString("错误信息|error|该记录已被其他用户修改或删除，没有删除。"));
            QVERIFY2(Amount(p, column, "B1", "2013") == "300", column);
        }
        QCOMPARE(p.t.Count("costdata", "idnum = 'B1'"), 1);
        sfcx->close();
    }

    void distribution_data() {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QStringList>("dues");       // tuition, accommodation, textbooks, training
        QTest::addColumn<QString>("tuitionPaid");
        QTest::addColumn<QString>("earlierTloan");   // an earlier row with 800 due and this part, or ""
        QTest::addColumn<QString>("earlierYear");    // its fee year
        QTest::addColumn<int>("raise");              // the list row moved to the top, or -1
        QTest::addColumn<QStringList>("parts");      // tloan, aloan, bloan, mloan
        const QStringList dues = {"800", "300", "100", "50"};
        QTest::newRow("default order") << "1000" << dues << "0" << "" << "" << -1
                                       << QStringList{"800", "200", "0", "0"};
        QTest::newRow("住宿费 first") << "1000" << dues << "0" << "" << "" << 1 << QStringList{"700", "300", "0", "0"};
        QTest::newRow("900 collected") << "1000" << dues << "900" << "" << "" << -1
                                       << QStringList{"-100", "300", "100", "50"};
        QTest::newRow("parts of an earlier year") << "1000" << dues << "0" << "500" << "2012" << -1
                                                  << QStringList{"1000", "0", "0", "0"};
        // by code point on every server: full-width digits come after 2013
        QTest::newRow("a year in full-width digits") << "1000" << dues << "0" << "500" << "２０１２" << -1
                                                     << QStringList{"800", "200", "0", "0"};
        QTest::newRow("a balance of 1234.56") << "2000" << QStringList{"1234.56", "300", "100", "50"} << "0" << ""
                                              << "" << -1 << QStringList{"1234.56", "300", "100", "50"};
        QTest::newRow("a loan of 1234.56") << "1234.56" << QStringList{"5000", "300", "100", "50"} << "0" << ""
                                           << "" << -1 << QStringList{"1234.56", "0", "0", "0"};
    }

    // "分配" asks, the order is set in the dialog, "确定" writes the four
    // parts; a second run gives the same.
    void distribution() {
        QFETCH(QString, loan);
        QFETCH(QStringList, dues);
        QFETCH(QString, tuitionPaid);
        QFETCH(QString, earlierTloan);
        QFETCH(QString, earlierYear);
        QFETCH(int, raise);
        QFETCH(QStringList, parts);
        Program p;
        Ledger(p, {{"idnum", "L1"}, {"stuname", "贷款生"}, {"schoolyear", "2013"}, {"loan", loan},
                   {"tuitionstandard", dues[0]}, {"accommodationstandard", dues[1]}, {"bookfeestandard", dues[2]},
                   {"Mitrainingstandard", dues[3]}, {"tuition", tuitionPaid}, {"tloan", "7"}});
        if (!earlierTloan.isEmpty())
            Ledger(p, {{"idnum", "L1"}, {"stuname", "贷款生"}, {"schoolyear", earlierYear}, {"tuitionstandard", "800"},
                       {"tloan", earlierTloan}});
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        for (int run = 0; run < 2; ++run) {
            ClickRow(sfcx->DBGridEh1, 0);
            Reply(ui::Answer::Yes);
            RunModal([] { Click(sfcx, "ToolButton5"); },
                     [&](QWidget*) {
                         QCOMPARE(dkfpsx->windowTitle(), QString("贷款分配顺序"));
                         QStringList items;
                         for (int i = 0; i < dkfpsx->ListBox1->count(); ++i) items << dkfpsx->ListBox1->item(i)->text();
                         QCOMPARE(items, (QStringList{"学费", "住宿费", "教材费", "军训费"}));
                         Click(dkfpsx, "SpeedButton1");  // nothing selected: nothing moves
                         if (raise >= 0) {
                             dkfpsx->ListBox1->setCurrentRow(raise);
                             for (int i = 0; i < raise + 1; ++i) Click(dkfpsx, "SpeedButton1");
                         }
                         Reply();
                         Click(dkfpsx, "Button1");
                     });
            QCOMPARE(Boxes(), (QStringList{"提示|question|您是否要分配该学生的助学贷款？", "提示信息|exclamation|分配完毕。"}));
            QCOMPARE((QStringList{Amount(p, "tloan", "L1", "2013"), Amount(p, "aloan", "L1", "2013"),
                                  Amount(p, "bloan", "L1", "2013"), Amount(p, "mloan", "L1", "2013")}),
                     parts);
        }
        QCOMPARE(db::DefaultText(sfcx->ADOQuery1->Value("tloan")), parts[0]);
        sfcx->close();
    }

    // A failure after the second part leaves the row as it was; "放弃"
    // writes nothing; a row without a loan opens nothing.
    void distributionUndone() {
        Program p;
        Ledger(p, {{"idnum", "L1"}, {"stuname", "贷款生"}, {"schoolyear", "2013"}, {"loan", "1200"},
                   {"tuitionstandard", "800"}, {"accommodationstandard", "300"}, {"bookfeestandard", "100"},
                   {"tloan", "1"}, {"aloan", "2"}, {"mloan", "3"}});
        Ledger(p, {{"idnum", "Z1"}, {"stuname", "无贷"}, {"schoolyear", "2013"}});
        RefuseUpdates(p, "new.bloan <> 0");
        sfcx->show();
        Distribute("L1", [] {
            Reply();
            Click(dkfpsx, "Button1");
            QVERIFY(dkfpsx->isVisible());
            dkfpsx->ListBox1->setCurrentRow(3);
            Click(dkfpsx, "SpeedButton2");  // the last: nothing moves
            Click(dkfpsx, "SpeedButton1");
            Click(dkfpsx, "Button2");
        });
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith("错误信息|error|分配失败，本次没有分配任何贷款。"), qPrintable(boxes[1]));
        QCOMPARE((QStringList{Amount(p, "tloan", "L1", "2013"), Amount(p, "aloan", "L1", "2013"),
                              Amount(p, "bloan", "L1", "2013"), Amount(p, "mloan", "L1", "2013")}),
                 (QStringList{"1", "2", "0", "3"}));

        Query({{"Edit2", "Z1"}});
        ClickRow(sfcx->DBGridEh1, 0);
        Click(sfcx, "ToolButton5");
        QVERIFY(Boxes().isEmpty());
        sfcx->close();
    }

    // Another workstation corrects the row's ID number while the dialog is
    // open: nothing is distributed and the dialog says so. One that changes
    // the loan and holds the row as "确定" is pressed: the distribution waits
    // for it and spreads the loan it then finds.
    void distributionMeanwhile() {
        Program p;
        Ledger(p, {{"idnum", "L1"}, {"stuname", "贷款生"}, {"schoolyear", "2013"}, {"loan", "1000"},
                   {"tuitionstandard", "800"}, {"accommodationstandard", "300"}, {"bookfeestandard", "100"},
                   {"Mitrainingstandard", "50"}, {"tloan", "7"}});
        auto parts = [&](const QString& idnum) {
            return QStringList{Amount(p, "tloan", idnum, "2013"), Amount(p, "aloan", idnum, "2013"),
                               Amount(p, "bloan", idnum, "2013"), Amount(p, "mloan", idnum, "2013")};
        };
        const QString ask = "提示|question|您是否要分配该学生的助学贷款？";
        sfcx->show();
        Distribute("L1", [&] {
            db::Connection other;
            other.Open(p.t.settings());
            other.Exec("update costdata set idnum = 'L9' where idnum = 'L1'");
            Reply();
            Click(dkfpsx, "Button1");
            QVERIFY(dkfpsx->isVisible());
            Click(dkfpsx, "Button2");
        });
        QCOMPARE(Boxes(), (QStringList{ask, "错误信息|error|该学生的收费记录已被其他用户修改或删除，没有分配，请重新查询。"}));
        QCOMPARE(parts("L9"), (QStringList{"7", "0", "0", "0"}));

        p.Exec("update costdata set idnum = 'L1' where idnum = 'L9'");
        Distribute("L1", [&] {
            WhileAnotherWrites(p, "update costdata set loan = 1200 where idnum = 'L1'", {}, [] {
                Reply();
                Click(dkfpsx, "Button1");
            });
        });
        QCOMPARE(Boxes(), (QStringList{ask, "提示信息|exclamation|分配完毕。"}));
        QCOMPARE(parts("L1"), (QStringList{"800", "300", "100", "0"}));
        sfcx->close();
    }

    // The due amounts and the loan mark are edited in the grid and written
    // by "保存" alone, by the row's key; the grid stays on a row holding
    // changes; Esc abandons them.
    void cellEditing() {
        Program p;
        Seed(p);
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        db::DataSet* rows = sfcx->ADOQuery1;
        ui::Grid* grid = sfcx->DBGridEh1;
        const int due = rows->FieldIndex("tuitionstandard"), mark = rows->FieldIndex("loanbz");
        ClickRow(grid, RowOf("B1", "2013"));
        QVERIFY(!sfcx->ToolButton3->isEnabled());

        // typed into the cell's editor, as the operator does
        QTableView* view = grid->View();
        const QModelIndex cell = rows->index(rows->Row(), due);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        QVERIFY(editor);
        editor->setText("4500.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(rows->Editing());  // the editor hands its text over once back in the event loop
        QVERIFY(sfcx->ToolButton3->isEnabled() && !sfcx->ToolButton1->isEnabled());
        QCOMPARE(sfcx->ToolButton9->text(), QString("放弃"));
        QVERIFY(grid->SetCellText(mark, "1"));

        // another row: refused, the grid stays on B1
        Reply();
        ClickRow(grid, RowOf("A1", "2013"));
        QCOMPARE(Boxes(), QStringList{"错误信息|error|" + ui::kRowHoldsEdits});
        QCOMPARE(rows->AsString("idnum"), QString("B1"));
        QCOMPARE(view->currentIndex().row(), rows->Row());
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), rows->Row());
        // a key's move too
        view->setFocus();
        Reply();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(Boxes(), QStringList{"错误信息|error|" + ui::kRowHoldsEdits});
        QCOMPARE(rows->AsString("idnum"), QString("B1"));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), rows->Row());

        Reply();
        Click(sfcx, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"信息|error|保存成功。"});
        QCOMPARE(Amount(p, "tuitionstandard", "B1", "2013"), QString("4500.5"));
        QCOMPARE(p.Scalar("select loanbz from costdata where idnum = 'B1'"), QString("1"));
        QCOMPARE(p.Scalar("select count(*) from costdata where tuitionstandard = 4500.5 or loanbz = 1"), QString("1"));
        QVERIFY(!rows->Editing() && !sfcx->ToolButton3->isEnabled() && sfcx->ToolButton1->isEnabled());

        // Esc abandons the row's changes
        QVERIFY(grid->SetCellText(due, "1"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!rows->Editing());
        QCOMPARE(rows->AsMoney("tuitionstandard").ToGeneral(), QString("4500.5"));

        // another workstation changed the row meanwhile: not overwritten
        QVERIFY(grid->SetCellText(due, "10"));
        p.Exec("update costdata set tuitionstandard = 99 where idnum = 'B1'");
        Reply();
        Click(sfcx, "ToolButton3");
        QVERIFY(Boxes().first().startsWith("错误信息|error|保存失败。"));
        QCOMPARE(Amount(p, "tuitionstandard", "B1", "2013"), QString("99"));
        QVERIFY(!rows->Editing());

        // "删除" with unsaved changes keeps them and says so
        QVERIFY(grid->SetCellText(due, "10"));
        Reply();
        Click(sfcx, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|不能执行删除操作，请保存或放弃后重试。"});
        QVERIFY(rows->Editing());
        Click(sfcx, "ToolButton9");  // 放弃
        QVERIFY(!rows->Editing());
        sfcx->close();
    }

    // What a cell takes: refused texts leave the row as it was; collected
    // amounts only while the administrator allows it; other rights and other
    // listings edit nothing.
    void cellRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("refusal");  // "" accepted; "-" not editable
        QTest::newRow("letters") << "tuitionstandard" << "abc" << false
                                 << "金额“abc”不正确，请输入最多两位小数的数字。";
        QTest::newRow("three decimals") << "accommodationstandard" << "1.005" << false
                                        << "金额“1.005”不正确，请输入最多两位小数的数字。";
        QTest::newRow("negative due") << "bookfeestandard" << "-5" << false << "应收教材费不能是负数。";
        QTest::newRow("quote") << "Mitrainingstandard" << "1'0" << false
                               << "金额“1'0”不正确，请输入最多两位小数的数字。";
        QTest::newRow("mark 2") << "loanbz" << "2" << false << "是否贷款只能是0或1。";
        QTest::newRow("mark text") << "loanbz" << "x" << false << "“x”不是整数。";
        QTest::newRow("mark 0") << "loanbz" << "0" << false << "";
        QTest::newRow("collected, locked") << "tuition" << "100" << false << "-";
        QTest::newRow("collected, unlocked") << "tuition" << "-100.25" << true << "";
        QTest::newRow("name") << "stuname" << "x" << true << "-";
    }
    void cellRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, unlocked);
        QFETCH(QString, refusal);
        Program p;
        Seed(p);
        sfcx->show();
        sfcx->AdminUnlock = unlocked;
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        db::DataSet* rows = sfcx->ADOQuery1;
        const int column = rows->FieldIndex(field);
        ClickRow(sfcx->DBGridEh1, RowOf("A1", "2013"));
        if (refusal == "-") {
            QVERIFY(!sfcx->DBGridEh1->Editable(column));
            QVERIFY(!sfcx->DBGridEh1->SetCellText(column, text));
        } else if (refusal.isEmpty()) {
            QVERIFY(sfcx->DBGridEh1->SetCellText(column, text));
            QVERIFY(rows->Editing());
        } else {
            Reply();
            QVERIFY(!sfcx->DBGridEh1->SetCellText(column, text));
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refusal});
            QVERIFY(!rows->Editing());
        }
        sfcx->close();

        // below full rights nothing is editable
        Session::Current().RightsLevel = "4";
        sfcx->show();
        Query({{"ComboBox5", "2013"}, {"ComboBox6", "2013"}});
        QVERIFY(!sfcx->DBGridEh1->Editable(sfcx->ADOQuery1->FieldIndex("tuitionstandard")));
        sfcx->close();
    }
};

VELDOR_TEST_MAIN(MaintenanceTest)
#include "maintenance_test.moc"
