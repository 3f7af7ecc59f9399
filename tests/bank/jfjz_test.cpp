// The withholding posting as an operator runs it: what it gathers, the one
// rule for postable rows shown in the grid, the question and the status
// line, and what Yes adds to the ledger; once only, all or nothing, and only
// the matched ledger and withholding rows change (also on PostgreSQL).
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bank/Jfjz.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/ui/Grid.h"
#include "bank/Kfjz.h"
#include "schema/Withholding.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const QDate kDay(2026, 9, 10);
const QString kBusy = QStringLiteral("busy");

QString Card(int n) { return QStringLiteral("62220000%1").arg(n, 8, 10, QChar('0')); }
QString Id(int n) { return QStringLiteral("1101012000%1").arg(n, 8, 10, QChar('0')); }

void Ledger(TestDb& t, int n, const QString& year = "2026", const QString& id = QString()) {
    t.conn().Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, tuition, accommodation) "
                  "VALUES (?, ?, ?, ?, 1000, 500)",
                  {year, id.isEmpty() ? Id(n) : id, QStringLiteral("学生%1").arg(n), Card(n)});
}

void Withheld(TestDb& t, int n, const QString& amount, const QDate& day = kDay, const QString& year = "2026",
              const QString& name = QString(), const QString& table = "ktuition", const QString& x = "tuition") {
    t.conn().Exec("INSERT INTO " + table + " (schoolyear, paydate, bankno, idnum, stuname, mode, " + x +
                      ") VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {year, day, Card(n), Id(n), name.isEmpty() ? QStringLiteral("学生%1").arg(n) : name,
                   schema::kBatchMode, db::Money::Parse(amount)->ToBind()});
}

// every ledger row as "year|ID|tuition|accommodation", and the marks of the
// withholding rows in key order
QStringList LedgerRows(TestDb& t) {
    QStringList rows;
    QSqlQuery q = t.conn().Exec("SELECT schoolyear, idnum, tuition, accommodation FROM costdata ORDER BY idnum, schoolyear");
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), db::Money::FromVariant(q.value(2)).ToGeneral(),
                            db::Money::FromVariant(q.value(3)).ToGeneral()}
                    .join('|');
    return rows;
}
QString Marks(TestDb& t, const QString& table = "ktuition") {
    QString marks;
    QSqlQuery q = t.conn().Exec("SELECT rmark FROM " + table + " ORDER BY xid");
    while (q.next()) marks += q.value(0).toString();
    return marks;
}

QString Ask(const QString& text) { return QStringLiteral("提示|question|") + text; }
QString Said(const QString& text) { return QStringLiteral("提示信息|exclamation|") + text; }

// "记账" over the fee year and the day, answering the question.
void Post(const QString& year = "2026", ui::Answer answer = ui::Answer::Yes, int boxes = 2) {
    jfjz->ComboBox1->setEditText(year);
    jfjz->DateTimePicker1->setDate(kDay.addDays(-5));
    jfjz->DateTimePicker2->setDate(kDay);
    Reply(answer);
    Reply(ui::Answer::Ok, boxes - 1);
    Click(jfjz, "ToolButton2");
}

}  // namespace

class JfjzTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // a table of runs: the grid, question, status line and what Yes posted
    void posting() {
        struct Case {
            const char* name;
            std::function<void(TestDb&)> rows;
            QString caption;
            int listed;
            QString question;
            QString status;
            QString last;  // the box after Yes
            QString tuitions;  // of the ledger rows in ID order
            QString marks;
        };
        const QString same = QStringLiteral("应记账行数与记账处理行数相同。进行记账处理吗？");
        const Case cases[] = {
            {"three rows of one card summed",
             [](TestDb& t) {
                 Ledger(t, 1);
                 Withheld(t, 1, "100.10");
                 Withheld(t, 1, "200.20");
                 Withheld(t, 1, "0.30");
             },
             "能够记账扣费信息", 1, same, "应记账金额300.6元,实际记账金额300.6元，差额0元", "记账完成。", "1300.6", "111"},
            {"two of ten cards missing from the ledger",
             [](TestDb& t) {
                 for (int n = 1; n <= 10; ++n) {
                     if (n != 4 && n != 7) Ledger(t, n);
                     Withheld(t, n, QString::number(n * 10) + ".01");
                 }
             },
             "不能记账扣费信息", 2, "应记账行数10,实际记账行数8行。进行记账处理吗？",
             "应记账金额550.1元,实际记账金额440.08元，差额110.02元", "记账完成。",
             "1010.01,1020.01,1030.01,1050.01,1060.01,1080.01,1090.01,1100.01", "1110110111"},
            {"a card in the ledger under another ID is not postable",
             [](TestDb& t) {
                 Ledger(t, 1, "2026", Id(9));
                 Withheld(t, 1, "50");
             },
             "不能记账扣费信息", 1, "应记账行数1,实际记账行数0行。进行记账处理吗？",
             "应记账金额50元,实际记账金额0元，差额50元", "无可记账数据，不能记账。", "1000", "0"},
            {"one card and ID under two names reaches the ledger twice",
             [](TestDb& t) {
                 Ledger(t, 1);
                 Withheld(t, 1, "10", kDay, "2026", "学生1");
                 Withheld(t, 1, "20", kDay, "2026", "学生壹");
             },
             "能够记账扣费信息", 2, same, "应记账金额30元,实际记账金额30元，差额0元", "记账完成。", "1030", "11"},
        };
        for (const Case& c : cases) {
            Program p;
            c.rows(p.t);
            jfjz->show();
            Post();
            QCOMPARE(Boxes(), (QStringList{Ask(c.question), Said(c.last)}));
            QCOMPARE(jfjz->GroupBox1->title(), c.caption);
            QCOMPARE(jfjz->ADOQuery2->RecordCount(), c.listed);
            QCOMPARE(jfjz->PanelText(0), c.status);
            QStringList tuitions;
            for (const QString& row : LedgerRows(p.t)) tuitions << row.section('|', 2, 2);
            QCOMPARE(tuitions.join(','), c.tuitions);
            QCOMPARE(Marks(p.t), c.marks);
            jfjz->close();
        }
    }

    // No posts nothing; a second run finds nothing; rows of other years,
    // dates and fee items are neither gathered nor touched, nor are other
    // ledger rows and columns
    void onceAndOnlyTheMatched() {
        Program p;
        Ledger(p.t, 1);
        Ledger(p.t, 1, "2025");
        Ledger(p.t, 2);
        Withheld(p.t, 1, "88.88");
        Withheld(p.t, 1, "1", kDay, "2025");                                  // another fee year
        Withheld(p.t, 1, "2", kDay.addDays(1));                               // after the range
        Withheld(p.t, 1, "3", kDay, "2026", QString(), "kaccommodation", "accommodation");
        const QStringList before = LedgerRows(p.t);
        jfjz->show();
        Post("2026", ui::Answer::No);
        QCOMPARE(Boxes(), (QStringList{Ask("应记账行数与记账处理行数相同。进行记账处理吗？"), Said("未作记账处理。")}));
        QCOMPARE(LedgerRows(p.t), before);
        QCOMPARE(Marks(p.t), QString("000"));
        QCOMPARE(jfjz->ADOQuery2->RecordCount(), 1);  // the grid keeps the rows shown

        Post();
        QCOMPARE(Boxes().last(), Said("记账完成。"));
        Post("2026", ui::Answer::Ok, 1);
        QCOMPARE(Boxes(), QStringList{Said("无可记账数据，不能记账。")});
        QVERIFY(!jfjz->ADOQuery2->Active());
        QCOMPARE(LedgerRows(p.t), (QStringList{"2025|" + Id(1) + "|1000|500", "2026|" + Id(1) + "|1088.88|500",
                                               "2026|" + Id(2) + "|1000|500"}));
        QCOMPARE(Marks(p.t), QString("100"));
        QCOMPARE(Marks(p.t, "kaccommodation"), QString("0"));
        jfjz->close();
    }

    // two workstations gather one range: the first posts, the second's claim
    // finds the rows posted and changes nothing; a row changed after it was
    // shown is not posted either
    void twoWorkstations() {
        TestDb t;
        for (int n = 1; n <= 3; ++n) {
            Ledger(t, n);
            Withheld(t, n, "100");
        }
        db::Connection other;
        other.Open(t.settings());
        const schema::FeeItem& item = schema::FeeItemByCode("1");
        const bank::PostingWork mine = bank::PreparePosting(t.conn(), item, "2026", kDay, kDay, kDay);
        const bank::PostingWork theirs = bank::PreparePosting(other, item, "2026", kDay, kDay, kDay);
        QCOMPARE(theirs.keys.size(), 3);
        const bank::Posted posted = bank::Kfjz(other, item, "2026", theirs.keys, theirs.postableSum, kBusy);
        QCOMPARE(posted.rows, 3);
        QCOMPARE(posted.ledgerRows, 3);
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 bank::Kfjz(t.conn(), item, "2026", mine.keys, mine.postableSum, kBusy));
        QCOMPARE(LedgerRows(t).join(',').count("|1100|"), 3);

        Withheld(t, 1, "5");
        const bank::PostingWork shown = bank::PreparePosting(t.conn(), item, "2026", kDay, kDay, kDay);
        other.Exec("UPDATE ktuition SET tuition = 6 WHERE rmark = 0");
        try {
            bank::Kfjz(t.conn(), item, "2026", shown.keys, shown.postableSum, kBusy);
            QFAIL("a changed row was posted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), kBusy);
        }
        QCOMPARE(Marks(t), QString("1110"));
        QCOMPARE(LedgerRows(t).join(',').count("|1100|"), 3);
    }

    // what another workstation changed while the question was open is named
    // in the refusal: the withholding rows, or the ledger rows they post to
    // (收费查询 整理 deletes the ledger rows of students without a register
    // row); nothing is posted
    void refusalNamesWhatChangedMeanwhile_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        const QString withholding = QStringLiteral("其它工作站已记账或修改了要记账的代扣数据，未作记账处理，请重新记账。");
        const QString ledger = QStringLiteral("其它工作站删除或修改了要记账学生的收费数据，未作记账处理，请重新记账。");
        QTest::newRow("withholding row posted") << "UPDATE ktuition SET rmark = 1" << withholding;
        QTest::newRow("withholding amount changed") << "UPDATE ktuition SET tuition = 6" << withholding;
        QTest::newRow("ledger row deleted (收费查询 整理)") << "DELETE FROM costdata" << ledger;
        QTest::newRow("ledger card changed") << "UPDATE costdata SET bankno = 'C9'" << ledger;
    }
    void refusalNamesWhatChangedMeanwhile() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        Program p;
        Ledger(p.t, 1);
        Withheld(p.t, 1, "100");
        db::Connection other;
        other.Open(p.t.settings());
        jfjz->show();
        jfjz->ComboBox1->setEditText("2026");
        jfjz->DateTimePicker1->setDate(kDay);
        jfjz->DateTimePicker2->setDate(kDay);
        ReplyAfter([&] { other.Exec(meanwhile); }, ui::Answer::Yes);
        Reply();
        Click(jfjz, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{Ask("应记账行数与记账处理行数相同。进行记账处理吗？"),
                                       "错误信息|error|" + refusal}));
        QCOMPARE(p.t.Count("costdata", "tuition <> 1000"), 0);
        QCOMPARE(p.t.Count("ktuition", "rmark = 1"), meanwhile.contains("rmark") ? 1 : 0);
        jfjz->close();
    }

    // gathering fills only the session's own tables: it goes through beside
    // another workstation's open write, which only the posting waits for
    // (here not long enough)
    void gatheringBesideAnotherWorkstationsWrite() {
        TestDb t;
        Ledger(t, 1);
        Withheld(t, 1, "100");
        t.conn().Exec(Backend() == db::Backend::PostgreSQL ? "SET lock_timeout = 1" : "PRAGMA busy_timeout = 1");
        const schema::FeeItem& item = schema::FeeItemByCode("1");
        const auto othersWrite = [](db::Connection& other) { other.Exec("UPDATE costdata SET stuname = 'theirs'"); };
        const auto besideIt = [&](const std::function<void()>& step) {
            QString refused;
            WhileOthersTransactionIsOpen(
                t.settings(), othersWrite,
                [&] {
                    try {
                        step();
                    } catch (const db::DbError& e) {
                        refused = e.message();
                    }
                },
                kUntilDone);
            return refused;
        };
        bank::PostingWork work;
        QCOMPARE(besideIt([&] { work = bank::PreparePosting(t.conn(), item, "2026", kDay, kDay, kDay); }), QString());
        QCOMPARE(work.rows, 1);
        QCOMPARE(work.postable, 1);
        QCOMPARE(besideIt([&] { bank::Kfjz(t.conn(), item, "2026", work.keys, work.postableSum, kBusy); }),
                 db::BusyWriteLine());
        QCOMPARE(Marks(t), QString("0"));
        QCOMPARE(bank::Kfjz(t.conn(), item, "2026", work.keys, work.postableSum, kBusy).rows, 1);
        QCOMPARE(LedgerRows(t), QStringList{"2026|" + Id(1) + "|1100|500"});
    }

    // a failure while the ledger grows leaves ledger and marks as they were
    void failureChangesNothing() {
        Program p;
        Ledger(p.t, 1);
        Withheld(p.t, 1, "10");
        if (Backend() == db::Backend::PostgreSQL) {
            p.Exec("CREATE FUNCTION refuse_ledger() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                   "LANGUAGE plpgsql");
            p.Exec("CREATE TRIGGER refuse_ledger BEFORE UPDATE ON costdata FOR EACH ROW EXECUTE FUNCTION refuse_ledger()");
        } else {
            p.Exec("CREATE TRIGGER refuse_ledger BEFORE UPDATE ON costdata BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        const QStringList before = LedgerRows(p.t);
        jfjz->show();
        Post();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.last().startsWith("错误信息|error|记账失败，本次没有记账任何代扣数据。"), qPrintable(boxes.last()));
        QCOMPARE(LedgerRows(p.t), before);
        QCOMPARE(Marks(p.t), QString("0"));
        jfjz->close();
    }

    // a failure while the rows are summed up, before the question, says
    // that nothing was posted
    void failureBeforeTheQuestion() {
        Program p;
        Ledger(p.t, 1);
        Withheld(p.t, 1, "10");
        p.Exec("ALTER TABLE ktuition RENAME COLUMN bankno TO cardno");
        jfjz->show();
        Post("2026", ui::Answer::Ok, 1);
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|记账失败，本次没有记账任何代扣数据。"), qPrintable(boxes[0]));
        QVERIFY(jfjz->isEnabled());
        jfjz->close();
    }

    // a fee year that is not four digits: a message, nothing read or written;
    // "输出" without rows, cancelled, and written
    void checkedFirstAndExport() {
        Program p;
        Ledger(p.t, 1);
        Withheld(p.t, 1, "10");
        jfjz->show();
        for (const QString& year : {QString("26"), QString(), QString("20'6")}) {
            jfjz->ComboBox1->setEditText(year);
            Reply();
            Click(jfjz, "ToolButton2");
            QCOMPARE(Boxes(), QStringList{"错误信息|error|收费年份应是四位数字，请重新选择。"});
        }
        Reply();
        Click(jfjz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据。"});
        Post("2026", ui::Answer::No);
        Messages();
        QueuePath(QString());
        Reply();
        Click(jfjz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        QTemporaryDir dir;
        QueuePath(dir.filePath("posting.xls"));
        Reply();
        Click(jfjz, "ToolButton1");
        QCOMPARE(Boxes(), QStringList{"信息|error|EXCEL文件已保存。"});
        QVERIFY(QFile::exists(dir.filePath("posting.xls")));
        QCOMPARE(Marks(p.t), QString("0"));
        jfjz->close();
    }
};

VELDOR_TEST_MAIN(JfjzTest)
#include "jfjz_test.moc"
