// The withholding query and its maintenance as an operator uses them: the
// conditions (bound, "%" and quotes as characters, the 2011 rule, fee-year
// ranges), the footer and the count; correcting, deleting, clearing the
// export mark and "刷新", each writing by the row's key.
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "bank/Dkxg.h"
#include "bank/Wydk.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Grid.h"
#include "schema/Withholding.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

struct Row {
    QString year;
    QDate day;
    QString card, id, name, mode, amount;
    int rmark, dcmark;
    QString department;
};

// r1 … r4; the cards of r1 and r3 are in the ledger
const Row kRows[] = {
    {"2012", QDate(2012, 3, 1), "6222A", "ID1", "O'Brien", "批量", "100", 1, 0, "计算机系"},
    {"2013", QDate(2013, 4, 1), "6222B", "ID2", "100%王", "单笔", "200.5", 0, 1, "外语系"},
    {"2014", QDate(2014, 5, 1), "6222C", "ID3", "张_明", "批量", "0.1", 0, 0, "计算机系"},
    {"2010", QDate(2010, 6, 1), "6222D", "ID4", "老张", "批量", "50", 0, 0, "计算机系"},
};

void AddRows(Program& p) {
    for (const Row& r : kRows)
        p.Exec("INSERT INTO ktuition (schoolyear, paydate, bankno, idnum, stuname, mode, tuition, s_tuition, rmark, "
               "dcmark, departname, classname, batno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '一班', 'B1')",
               {r.year, r.day, r.card, r.id, r.name, r.mode, db::Money::Parse(r.amount)->ToBind(),
                db::Money::Parse(r.amount)->ToBind(), r.rmark, r.dcmark, r.department});
    for (const char* card : {"6222A", "6222C"})
        p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno) VALUES ('2020', ?, 'x', ?)", {card, card});
}

// the names listed, in order
QStringList Names() {
    QStringList names;
    for (int r = 0; r < wydk->ADOQuery1->RecordCount(); ++r) names << wydk->ADOQuery1->Value(r, wydk->ADOQuery1->FieldIndex("stuname")).toString();
    return names;
}

// every condition cleared, the dates before 2011, the years empty
void Cleared() {
    for (QLineEdit* e : {wydk->Edit1, wydk->Edit2, wydk->Edit4}) e->clear();
    for (QComboBox* b : {wydk->ComboBox5, wydk->ComboBox6, wydk->ComboBox8}) b->setEditText(QString());
    wydk->DateTimePicker1->setDate(QDate(2010, 1, 1));
    wydk->DateTimePicker2->setDate(QDate(2030, 1, 1));
    wydk->RadioButton9->setChecked(true);
}

// What 刷新 takes from the ledger, stated row by row: for each ledger row of
// the fee years (by code point) with a card, whether it is of the latest
// year of its card and name and all their rows of the years hold one ID
// number. Card and name, then the ID number and level it gives.
QMap<QString, QString> RowByRow(Program& p, const QString& from, const QString& to) {
    const QString byCode = db::CodePointCollation(Backend());
    const QString range = "%1.schoolyear" + byCode + " >= ? AND %1.schoolyear" + byCode + " <= ?";
    const QString same = QStringLiteral("%1.bankno = c.bankno AND %1.stuname = c.stuname AND ");
    QSqlQuery q = p.t.conn().Exec(
        "SELECT c.bankno, c.stuname, c.idnum, c.Educationname FROM costdata c WHERE c.bankno <> '' AND " +
            range.arg("c") + " AND c.schoolyear = (SELECT MAX(m.schoolyear" + byCode + ") FROM costdata m WHERE " +
            same.arg("m") + range.arg("m") + ") AND (SELECT COUNT(DISTINCT d.idnum) FROM costdata d WHERE " +
            same.arg("d") + range.arg("d") + ") = 1",
        {from, to, from, to, from, to});
    QMap<QString, QString> rows;
    while (q.next()) rows.insert(q.value(0).toString() + "|" + q.value(1).toString(),
                                 q.value(2).toString() + "|" + q.value(3).toString());
    return rows;
}

QString Cell(Program& p, const QString& column, const QString& card) {
    return p.Scalar("SELECT " + column + " FROM ktuition WHERE bankno = ?", {card});
}

void Pick(const QString& card) { wydk->ADOQuery1->Locate("bankno", card); }

}  // namespace

class WydkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    void conditions() {
        Program p;
        AddRows(p);
        wydk->show();
        QVERIFY(!wydk->ToolButton5->isVisible());  // admin's j8 not set
        const struct {
            const char* name;
            std::function<void()> set;
            QStringList names;
        } cases[] = {
            {"nothing: every row, by department and class", [] {}, {"100%王", "O'Brien", "张_明", "老张"}},
            {"a quote", [] { wydk->Edit1->setText("O'B"); }, {"O'Brien"}},
            {"a percent sign", [] { wydk->Edit1->setText("%"); }, {"100%王"}},
            {"an underscore", [] { wydk->Edit1->setText("_"); }, {"张_明"}},
            {"one character", [] { wydk->Edit1->setText("张"); }, {"张_明", "老张"}},
            {"fee years 2012 to 2012", [] { wydk->ComboBox5->setEditText("2012"); wydk->ComboBox6->setEditText("2012"); },
             {"O'Brien"}},
            {"fee years from 2013", [] { wydk->ComboBox5->setEditText("2013"); }, {"100%王", "张_明"}},
            {"fee years up to 2012", [] { wydk->ComboBox6->setEditText("2012"); }, {"O'Brien", "老张"}},
            {"dates from 2011 on narrow",
             [] {
                 wydk->DateTimePicker1->setDate(QDate(2013, 1, 1));
                 wydk->DateTimePicker2->setDate(QDate(2013, 12, 31));
             },
             {"100%王"}},
            {"the mode", [] { wydk->ComboBox8->setEditText("单笔"); }, {"100%王"}},
            {"posted", [] { wydk->RadioButton7->setChecked(true); }, {"O'Brien"}},
            {"not exported", [] { wydk->RadioButton11->setChecked(true); }, {"O'Brien", "张_明", "老张"}},
            {"exported", [] { wydk->RadioButton10->setChecked(true); }, {"100%王"}},
            {"an ID number in lower case", [] { wydk->Edit2->setText(" id3 "); }, {"张_明"}},
            {"a card", [] { wydk->Edit4->setText("6222D"); }, {"老张"}},
        };
        for (const auto& c : cases) {
            Cleared();
            c.set();
            Click(wydk, "ToolButton1");
            QCOMPARE(Boxes(), QStringList());
            QVERIFY2(Names() == c.names, c.name);
        }

        // the footer, the count of rows whose card is in the ledger, the
        // statement kept with its values
        Cleared();
        Click(wydk, "ToolButton1");
        const QStringList grid = GridRows(wydk->DBGridEh1);
        QCOMPARE(grid.first(), QString("级次|收费年份|入账日期|银行卡号|身份证号|部系名称|专业名称|班级名称|姓名|代扣方式|"
                                       "代扣学费|调入学费|调出学费|调账后学费|退学费|实际交学费|记账标记|导出标记"));
        QCOMPARE(grid.last(), QString("|合计|4||||||||350.6|0|0|350.6|0|0||"));
        QCOMPARE(wydk->PanelText(0), QString("本次查询人数为2人。"));
        QVERIFY(wydk->LastQuerySql.text.contains(
            QString("order by departname%1, classname%1").arg(db::CodePointOrder(Backend()))));
        QVERIFY(!wydk->LastQuerySql.text.contains("'"));

        // a malformed fee year: a message, the grid as it was
        wydk->ComboBox5->setEditText("20'2");
        Reply();
        Click(wydk, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|查询年份应是四位数字，请重新选择。"});
        wydk->close();

        p.Exec("UPDATE users SET j8 = ? WHERE userno = 'admin'", {true});
        wydk->show();
        QVERIFY(wydk->ToolButton5->isVisible());
        wydk->close();
    }

    // correcting a posted row: trimmed, upper case, unposted after a second
    // question; the read-only fields not written
    void correcting() {
        Program p;
        AddRows(p);
        p.Exec("UPDATE users SET j8 = ? WHERE userno = 'admin'", {true});
        wydk->show();
        // nothing listed yet: the four buttons do nothing
        for (const char* b : {"ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6"}) Click(wydk, b);
        QCOMPARE(Boxes(), QStringList());

        Cleared();
        Click(wydk, "ToolButton1");
        Pick("6222A");
        Reply();
        Click(wydk, "ToolButton5");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|已经记账，不能删除。"});

        Reply(ui::Answer::Yes);
        RunModal([] { Click(wydk, "ToolButton3"); },
                 [](QWidget* d) {
                     auto* x = static_cast<Tdkxg*>(d);
                     QCOMPARE(x->Edit1->text(), QString("2012"));
                     QCOMPARE(x->Edit6->text(), QString("批量"));
                     QVERIFY(x->CheckBox1->isChecked());
                     x->Edit3->setText(" 6222AA ");
                     x->Edit4->setText(" 11010x ");
                     x->Edit5->setText(" 奥布莱恩 ");
                     x->Edit1->setText("1999");  // read only: never written
                     x->CheckBox1->setChecked(false);
                     Reply(ui::Answer::Yes);
                     Click(d, "Button1");
                 });
        QCOMPARE(Boxes(), (QStringList{"提示|question|您真要修改该条代扣信息吗？",
                                       "提示|question|记账标记改变后收费表金额不随之改变，确定保存吗？"}));
        QCOMPARE(Cell(p, "idnum", "6222AA"), QString("11010X"));
        QCOMPARE(Cell(p, "stuname", "6222AA"), QString("奥布莱恩"));
        QCOMPARE(Cell(p, "rmark", "6222AA"), QString("0"));
        QCOMPARE(Cell(p, "schoolyear", "6222AA"), QString("2012"));

        // changed by another workstation meanwhile: not overwritten
        p.Exec("UPDATE ktuition SET stuname = 'other' WHERE bankno = '6222AA'");
        Pick("6222AA");
        Reply(ui::Answer::Yes);
        RunModal([] { Click(wydk, "ToolButton3"); },
                 [](QWidget* d) {
                     auto* x = static_cast<Tdkxg*>(d);
                     x->Edit5->setText("mine");
                     Reply();
                     Click(d, "Button1");
                     d->close();
                 });
        QCOMPARE(Boxes().size(), 2);
        QCOMPARE(Cell(p, "stuname", "6222AA"), QString("other"));

        // now unposted, deleted after the question; No keeps it
        Click(wydk, "ToolButton1");
        Pick("6222AA");
        Reply(ui::Answer::No);
        Reply();
        Click(wydk, "ToolButton5");
        QCOMPARE(Boxes().last(), QString("提示信息|exclamation|未执行删除操作。"));
        Reply(ui::Answer::Yes);
        Reply();
        Click(wydk, "ToolButton5");
        QCOMPARE(Boxes().last(), QString("提示信息|exclamation|成功删除。"));
        QCOMPARE(p.t.Count("ktuition", "bankno = '6222AA'"), 0);

        // the export mark cleared, the batch number kept
        Pick("6222B");
        Reply(ui::Answer::Yes);
        Reply();
        Click(wydk, "ToolButton6");
        QCOMPARE(Boxes().last(), QString("提示信息|exclamation|成功取消导出标记。"));
        QCOMPARE(Cell(p, "dcmark", "6222B"), QString("0"));
        QCOMPARE(Cell(p, "batno", "6222B"), QString("B1"));
        wydk->close();
    }

    // 删除 of each fee item's table (军训费's kMitraining among them) goes
    // only while the row holds what the grid read: an amount another
    // workstation changed while the question was open keeps the row.
    void deletingOverAnotherWorkstation() {
        Program p;
        p.Exec("UPDATE users SET j8 = ? WHERE userno = 'admin'", {true});
        db::Connection other;
        other.Open(p.t.settings());
        wydk->show();
        QRadioButton* const options[] = {wydk->RadioButton1, wydk->RadioButton2, wydk->RadioButton3,
                                         wydk->RadioButton6};
        for (int i = 0; i < 4; ++i) {
            const schema::FeeItem& item = schema::FeeItems()[i];
            p.Exec("INSERT INTO " + item.table + " (schoolyear, paydate, bankno, idnum, stuname, mode, " + item.amount +
                       ", rmark, dcmark, departname) VALUES ('2013', ?, '6222K', 'ID9', '赵六', '批量', ?, 0, 0, "
                       "'计算机系')",
                   {QDate(2013, 4, 1), db::Money::FromText("100").ToBind()});
            Cleared();
            options[i]->setChecked(true);
            Click(wydk, "ToolButton1");
            Pick("6222K");
            ReplyAfter([&] { other.Exec("UPDATE " + item.table + " SET " + item.amount + " = 999"); },
                       ui::Answer::Yes);
            Reply();
            Click(wydk, "ToolButton5");
            QVERIFY2(Boxes().last() == "错误信息|error|该记录已被其他用户修改或删除，没有删除。", qPrintable(item.table));
            QVERIFY2(p.t.Count(item.table, item.amount + " = 999") == 1, qPrintable(item.table));
        }
        wydk->close();
    }

    // 刷新: by card and name from the ledger rows of the fee years, into the
    // rows of the payment dates; the latest fee year decides, a disagreement
    // on the ID number leaves the row; military training untouched
    void refreshing() {
        Program p;
        auto ledger = [&](const QString& year, const QString& id, const QString& name, const QString& card,
                          const QString& level) {
            p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?, ?)",
                   {year, id, name, card, level});
        };
        auto withheld = [&](const QString& table, const QDate& day, const QString& card, const QString& name,
                            const QString& id) {
            p.Exec("INSERT INTO " + table + " (schoolyear, paydate, bankno, stuname, idnum, educationname) "
                   "VALUES ('2026', ?, ?, ?, ?, '旧')",
                   {day, card, name, id});
        };
        const QDate in(2026, 9, 1), out(2026, 12, 1);
        ledger("2025", "P1", "甲", "C1", "专科");
        ledger("2026", "P1", "甲", "C1", "本科");  // the latest decides the level
        ledger("２０２５", "P9", "甲", "C1", "硕士");  // full-width digits: not of the years, on any server
        ledger("2025", "Q1", "乙", "C2", "本科");
        ledger("2026", "Q2", "乙", "C2", "本科");  // two ID numbers: left as it is
        ledger("2026", "R1", "丙", "C3", "本科");
        withheld("ktuition", in, "C1", "甲", "");
        withheld("kaccommodation", in, "C1", "甲", "WRONG");
        withheld("ktuition", in, "C2", "乙", "");
        withheld("ktuition", out, "C3", "丙", "");  // after the dates
        withheld("kbookfee", in, "C3", "丙", "R1");  // already right: the level kept
        withheld("kMitraining", in, "C1", "甲", "");
        wydk->show();
        Cleared();
        wydk->DateTimePicker1->setDate(QDate(2026, 1, 1));
        wydk->DateTimePicker2->setDate(QDate(2026, 10, 1));
        Click(wydk, "ToolButton1");
        QVERIFY(wydk->ADOQuery1->RecordCount() > 0);
        Reply();
        Click(wydk, "ToolButton4");  // the fee years empty
        QCOMPARE(Boxes(), QStringList{"错误信息|error|查询年份应是四位数字，请重新选择。"});
        wydk->ComboBox5->setEditText("2025");
        wydk->ComboBox6->setEditText("2026");
        Click(wydk, "ToolButton4");
        QCOMPARE(Boxes(), QStringList());
        auto row = [&](const QString& table, const QString& card) {
            return p.Scalar("SELECT COALESCE(idnum, '') || '|' || COALESCE(educationname, '') FROM " + table +
                            " WHERE bankno = ?", {card});
        };
        QCOMPARE(row("ktuition", "C1"), QString("P1|本科"));
        QCOMPARE(row("kaccommodation", "C1"), QString("P1|本科"));
        QCOMPARE(row("ktuition", "C2"), QString("|旧"));
        QCOMPARE(row("ktuition", "C3"), QString("|旧"));
        QCOMPARE(row("kbookfee", "C3"), QString("R1|旧"));
        QCOMPARE(row("kMitraining", "C1"), QString("|旧"));
        QCOMPARE(GridRows(wydk->DBGridEh1).last().section('|', 1, 1), QString("合计"));
        wydk->close();
    }

    // 刷新 groups the ledger rows of the fee years by card and name once:
    // it gives what the rule row by row gives, over ledgers of one card under
    // several names, a card in several years (some outside the range, some
    // not four digits), two ID numbers of a card and name, no card or name.
    void refreshingAsRowByRow() {
        Program p;
        const QStringList years = {"2023", "2024", "2025", "2026", "2027", "２０２５", "202a"};
        const QStringList cards = {"C0", "C1", "C2", "C3", ""};
        const QStringList names = {"甲", "乙", "丙"};
        wydk->show();
        for (quint32 seed = 1; seed <= 12; ++seed) {
            p.Exec("DELETE FROM costdata");
            p.Exec("DELETE FROM ktuition");
            QRandomGenerator random(seed);
            auto any = [&](const QStringList& from) { return from[int(random.bounded(quint32(from.size())))]; };
            QSet<QString> taken;  // one ledger row per ID number and year
            for (int r = 0; r < 40; ++r) {
                const QString id = "I" + QString::number(random.bounded(4)), year = any(years);
                if (taken.contains(id + year)) continue;
                taken.insert(id + year);
                const QVariant card = random.bounded(8) ? QVariant(any(cards)) : QVariant();
                const QVariant name = random.bounded(8) ? QVariant(any(names)) : QVariant();
                p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?, ?)",
                       {year, id, name, card, "L" + QString::number(r)});
            }
            for (const QString& card : cards)
                for (const QString& name : names)
                    p.Exec("INSERT INTO ktuition (schoolyear, paydate, bankno, stuname, idnum, educationname) "
                           "VALUES ('2026', ?, ?, ?, '', '旧')",
                           {QDate(2026, 9, 1), card, name});
            Cleared();
            wydk->DateTimePicker1->setDate(QDate(2026, 1, 1));
            wydk->DateTimePicker2->setDate(QDate(2026, 10, 1));
            Click(wydk, "ToolButton1");
            wydk->ComboBox5->setEditText("2024");
            wydk->ComboBox6->setEditText("2026");
            Click(wydk, "ToolButton4");
            QCOMPARE(Boxes(), QStringList());
            const QMap<QString, QString> expected = RowByRow(p, "2024", "2026");
            for (const QString& card : cards)
                for (const QString& name : names) {
                    const QString got = p.Scalar("SELECT idnum || '|' || educationname FROM ktuition WHERE bankno = ? "
                                                 "AND stuname = ?",
                                                 {card, name});
                    const QString want = expected.value(card + "|" + name, "|旧");
                    QVERIFY2(got == want, qPrintable(QString("seed %1, %2 %3: %4, row by row %5")
                                                         .arg(seed).arg(card, name, got, want)));
                }
        }
        wydk->close();
    }

    // The count of 查询 (is a withholding row's card in the ledger) and the
    // fee-year ranges of the ledger and the withholding tables are read by
    // an index: on PostgreSQL one in code-point order, as the ranges compare.
    void readByIndex_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        const QString byCode = db::CodePointCollation(Backend());
        const QString range = " WHERE schoolyear" + byCode + " >= '2024' AND schoolyear" + byCode + " <= '2025'";
        QTest::newRow("a card in the ledger")
            << "SELECT COUNT(*) FROM ktuition k WHERE EXISTS (SELECT 1 FROM costdata c WHERE c.bankno = k.bankno)"
            << "costdata_bankno_name";
        QTest::newRow("a card and name of the ledger")
            << "SELECT idnum FROM costdata WHERE bankno = 'C1' AND stuname = '甲'" << "costdata_bankno_name";
        const bool pg = Backend() == db::Backend::PostgreSQL;
        QTest::newRow("the ledger's fee years") << "SELECT idnum FROM costdata" + range
                                                << (pg ? "costdata_year_bycode" : "costdata_year");
        QTest::newRow("the ledger's grades of a fee year")
            << "SELECT idnum FROM costdata WHERE schoolyear" + byCode + " = '2024' AND admissiondate" + byCode +
                   " >= '2020' AND admissiondate" + byCode + " <= '2021'"
            << (pg ? "costdata_year_bycode" : "costdata_year");
        QTest::newRow("the aid list's years") << "SELECT idnum FROM AwardHelp" + range
                                              << (pg ? "awardhelp_year_bycode" : "awardhelp_year_term");
        for (const schema::FeeItem& item : schema::FeeItems())
            QTest::newRow(qPrintable(item.table)) << "SELECT idnum FROM " + item.table + range
                                                  << item.table.toLower() + (pg ? "_year_bycode" : "_year");
    }
    void readByIndex() {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        TestDb t;
        db::Connection& c = t.conn();
        // the plan the database would take if reading the whole table cost
        // more than any index (an empty table is read whole otherwise)
        db::Transaction tx(&c);
        if (c.IsPostgres()) c.Exec("SET LOCAL enable_seqscan = off");
        QSqlQuery q = c.Exec((c.IsPostgres() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql);
        QStringList plan;
        while (q.next()) plan << q.value(q.record().count() - 1).toString();
        const QString text = plan.join('\n');
        QVERIFY2(text.contains(index, Qt::CaseInsensitive), qPrintable(text));
    }

    // 银行代扣信息修改 holds the row it opened on: a save refused because
    // another workstation posted or deleted that row meanwhile is refused
    // again at the next 保存, and the row the list shows next (老张's) is
    // never written.
    void correctingARowGoneMeanwhile_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("posted") << "UPDATE ktuition SET rmark = 1 WHERE bankno = '6222C'";
        QTest::newRow("deleted") << "DELETE FROM ktuition WHERE bankno = '6222C'";
    }
    void correctingARowGoneMeanwhile() {
        QFETCH(QString, meanwhile);
        Program p;
        AddRows(p);
        wydk->show();
        Cleared();
        wydk->RadioButton8->setChecked(true);  // 未记账
        Click(wydk, "ToolButton1");
        QCOMPARE(Names(), QStringList({"100%王", "张_明", "老张"}));
        Pick("6222C");
        Reply(ui::Answer::Yes);
        const QString refusal = "错误信息|error|" + db::DataSet::NotSaved();
        RunModal([] { Click(wydk, "ToolButton3"); },
                 [&](QWidget* d) {
                     auto* x = static_cast<Tdkxg*>(d);
                     QCOMPARE(x->Edit5->text(), QString("张_明"));
                     x->Edit3->setText("6222C-NEW");
                     p.Exec(meanwhile);
                     for (int i = 0; i < 2; ++i) {
                         Reply();
                         Click(d, "Button1");
                         QVERIFY(d->isVisible());
                     }
                     d->close();
                 });
        QCOMPARE(Boxes(), (QStringList{"提示|question|您真要修改该条代扣信息吗？", refusal, refusal}));
        QCOMPARE(p.t.Count("ktuition", "bankno = '6222C-NEW'"), 0);
        QCOMPARE(p.Scalar("SELECT bankno || '|' || idnum || '|' || stuname FROM ktuition WHERE xid = (SELECT MAX(xid) "
                          "FROM ktuition WHERE stuname = ?)",
                          {QStringLiteral("老张")}),
                 QString("6222D|ID4|老张"));
        wydk->close();
    }

    // PostgreSQL: another workstation posts, deletes or corrects 张_明's row
    // and the program's server session ends. The next 删除, 取消 or 修改's
    // 保存 on 张_明's row writes nothing and says that the connection was made
    // again; 老张's row, next in the list, is never written.
    void aWriteAfterAReconnectionWritesNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("删除, posted") << "ToolButton5" << "UPDATE ktuition SET rmark = 1 WHERE bankno = '6222C'";
        QTest::newRow("删除, card corrected") << "ToolButton5" << "UPDATE ktuition SET bankno = '6222C2' WHERE bankno = '6222C'";
        QTest::newRow("取消, deleted") << "ToolButton6" << "DELETE FROM ktuition WHERE bankno = '6222C'";
        QTest::newRow("修改, posted") << "ToolButton3" << "UPDATE ktuition SET rmark = 1 WHERE bankno = '6222C'";
        QTest::newRow("修改, deleted") << "ToolButton3" << "DELETE FROM ktuition WHERE bankno = '6222C'";
    }
    void aWriteAfterAReconnectionWritesNothing() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("a SQLite file has no server session");
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        Program p;
        AddRows(p);
        p.Exec("UPDATE users SET j8 = ? WHERE userno = 'admin'", {true});
        p.Exec("UPDATE ktuition SET dcmark = 1 WHERE bankno IN ('6222C', '6222D')");
        const QString before = p.Scalar("SELECT bankno || '|' || idnum || '|' || stuname || '|' || rmark || '|' || dcmark "
                                        "FROM ktuition WHERE bankno = '6222D'");
        wydk->show();
        Cleared();
        wydk->RadioButton8->setChecked(true);  // 未记账
        Click(wydk, "ToolButton1");
        Pick("6222C");
        const QString reconnected = "错误信息|error|" + db::ReconnectedLine();
        QStringList boxes;
        if (action == "ToolButton3") {
            Reply(ui::Answer::Yes);
            RunModal([] { Click(wydk, "ToolButton3"); },
                     [&](QWidget* d) {
                         static_cast<Tdkxg*>(d)->Edit3->setText("6222C-NEW");
                         ChangedAndRestarted(p, meanwhile);
                         Reply(ui::Answer::Ok, 2);
                         Click(d, "Button1");
                         Click(d, "Button1");
                         d->close();
                     });
            boxes = QStringList{"提示|question|您真要修改该条代扣信息吗？", reconnected,
                                "错误信息|error|" + db::DataSet::NotSaved()};
        } else {
            ChangedAndRestarted(p, meanwhile);
            Reply(ui::Answer::Yes);
            Reply();
            Click(wydk, action);
            boxes = QStringList{action == "ToolButton5" ? "提示|question|您真要删除该记录吗？"
                                                        : "提示|question|您真要取消该记录的导出标记吗？",
                                reconnected};
        }
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(p.t.Count("ktuition", "bankno = '6222C-NEW'"), 0);
        QCOMPARE(p.Scalar("SELECT bankno || '|' || idnum || '|' || stuname || '|' || rmark || '|' || dcmark FROM "
                          "ktuition WHERE bankno = '6222D'"),
                 before);
        if (!meanwhile.startsWith("DELETE"))
            QCOMPARE(p.t.Count("ktuition", "stuname = ? AND dcmark = 1", {QStringLiteral("张_明")}), 1);
        wydk->close();
    }
};

VELDOR_TEST_MAIN(WydkTest)
#include "wydk_test.moc"
