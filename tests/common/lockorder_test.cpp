// Two workstations writing one student's rows at once, for each pair of
// writers that once took them in opposite orders: they wait for each other
// and never deadlock, and every figure is what the two writes make of it.
//
// On PostgreSQL the first writer is stopped at a gate in the middle of its
// writes (a trigger that waits for a lock the test holds), holding whatever
// it took so far; the second runs until it waits for a lock (or ends); then
// the gate opens. Writers that took the rows in opposite orders deadlocked
// there, every time. On SQLite the first's transaction holds the database's
// write lock while the second's write waits for it.
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>
#include <QToolButton>
#include <atomic>
#include <future>
#include <thread>

#include "StudentFixture.h"
#include "aid/Loans.h"
#include "bank/CardChange.h"
#include "bank/CardLists.h"
#include "bank/Kfjz.h"
#include "cashdesk/RefundPosting.h"
#include "cashdesk/RefundVouchers.h"
#include "cashdesk/Sfyw.h"
#include "common/ImportRunner.h"
#include "common/Posting.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "platform/ui/Window.h"
#include "queries/Adjust.h"
#include "queries/Sfcx.h"
#include "queries/Xgsfz.h"
#include "schema/Withholding.h"
#include "students/Stucx.h"

using namespace testsupport;
using namespace studentfixture;

namespace {

const QString kYear = QStringLiteral("2024");
const QDate kPaid(2024, 9, 2);
const QString kS1 = QStringLiteral("110101199001010011");
const QString kConflict = QStringLiteral("与其他用户的操作冲突，没有完成，请重试。");

// A writer of one workstation: on a connection of its own (any thread), or
// through the program's windows here.
struct Writer {
    QString name;
    std::function<void(db::Connection&)> own = {};
    std::function<void()> here = {};
};

// What became of a writer: "" when it ended well, else its error.
struct Outcome {
    QString first, second;
    bool gated = false;   // PostgreSQL: the first stopped at its gate
    bool waited = false;  // and the second waited for a lock meanwhile
};

// Runs a writer on a connection of its own in one transaction; its error,
// or "".
QString RunOwn(const db::ConnectionSettings& settings, const Writer& w, bool gated, bool looksLate = false) {
    try {
        db::Connection c;
        c.Open(settings);
        if (gated) c.Exec("SET application_name = 'veldor_gated'");
        if (looksLate) c.Exec("SET deadlock_timeout = '5s'");
        db::Transaction tx(&c);
        w.own(c);
        tx.Commit();
        return QString();
    } catch (const db::DbError& e) {
        return e.message() + " " + e.detail();
    }
}

// PostgreSQL: how many sessions of this database wait for a lock, the
// gate's (advisory) or another.
int Waiting(db::Connection& c, bool atGate) {
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                   "wait_event_type = 'Lock' AND wait_event %1 'advisory'")
                        .arg(atGate ? "=" : "<>"))
        .toInt();
}

// The gate: after each statement of `event` on `table` of a session named
// veldor_gated, a wait for the advisory lock the gate's holder keeps.
void MakeGate(db::Connection& c, const QString& table, const QString& event) {
    c.Exec("CREATE OR REPLACE FUNCTION lock_gate() RETURNS trigger AS $$ BEGIN "
           "IF current_setting('application_name') = 'veldor_gated' THEN PERFORM pg_advisory_xact_lock_shared(7001); "
           "END IF; RETURN NULL; END $$ LANGUAGE plpgsql");
    c.Exec("CREATE TRIGGER lock_gate AFTER " + event + " ON " + table + " FOR EACH STATEMENT EXECUTE FUNCTION lock_gate()");
}

// Waits, polling the server, until `ready` says so or `done` is set.
void Until(const std::function<bool()>& ready, const std::atomic<bool>& done) {
    while (!done && !ready()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The two writers on PostgreSQL, the first stopped at its gate while the
// second runs until it waits. At most one of them runs here.
//
// A deadlock is found by the server in the one waiter that looks for it
// after its wait began (once, deadlock_timeout later) and then finds the
// ring closed. A writer of the windows here looks last, long after: ended
// by a deadlock, it would run again by itself (ui::Window::Write) and hide
// it. The second on a connection of its own looks after 5 s, long after the
// gate opened, so that it finds the ring the first closes after the gate.
Outcome RaceAtGate(Program& p, const Writer& first, const Writer& second) {
    const db::ConnectionSettings settings = p.t.settings();
    if (first.here || second.here) db::Connection::Main()->Exec("SET deadlock_timeout = '60s'");
    struct Reset {
        bool here;
        ~Reset() {
            if (here) db::Connection::Main()->Exec("RESET deadlock_timeout");
        }
    } reset{bool(first.here || second.here)};
    Outcome out;
    std::atomic<bool> firstDone{false}, secondDone{false}, stop{false};
    std::promise<void> gateClosed, secondMayRun;
    std::exception_ptr coordinatorFailed;
    // the gate's holder, which also watches the sessions and starts the
    // second writer when it runs on a connection of its own
    std::thread secondThread;
    std::thread coordinator([&] {
        try {
            db::Connection gate;
            gate.Open(settings);
            gate.Exec("SELECT pg_advisory_lock(7001)");
            gateClosed.set_value();
            Until([&] { return (out.gated = Waiting(gate, true) > 0); }, firstDone);
            if (second.own)
                secondThread = std::thread([&] {
                    out.second = RunOwn(settings, second, false, true);
                    secondDone = true;
                });
            else
                secondMayRun.set_value();
            Until([&] { return (out.waited = Waiting(gate, false) > 0); }, secondDone);
            gate.Exec("SELECT pg_advisory_unlock(7001)");
        } catch (...) {
            coordinatorFailed = std::current_exception();
            stop = true;
        }
    });
    gateClosed.get_future().wait();
    if (first.here) {
        db::Connection& c = *db::Connection::Main();  // the windows'
        c.Exec("SET application_name = 'veldor_gated'");
        first.here();
        c.Exec("SET application_name = ''");
        firstDone = true;
    } else {
        std::thread firstThread([&] {
            out.first = RunOwn(settings, first, true);
            firstDone = true;
        });
        if (second.here) {
            std::future<void> run = secondMayRun.get_future();
            while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready && !firstDone && !stop) {
            }
            if (run.wait_for(std::chrono::seconds(0)) == std::future_status::ready) second.here();
            secondDone = true;
        }
        firstThread.join();
    }
    coordinator.join();
    if (secondThread.joinable()) secondThread.join();
    if (coordinatorFailed) std::rethrow_exception(coordinatorFailed);
    return out;
}

// SQLite: the first's transaction holds the write lock while the second
// waits for it (a writer of the windows runs after the other's commit).
Outcome RaceOnSqlite(Program& p, const Writer& first, const Writer& second) {
    Outcome out;
    if (first.here) {
        first.here();
        out.second = RunOwn(p.t.settings(), second, false);
        return out;
    }
    db::Connection waiter;
    waiter.Open(p.t.settings());
    try {
        WhileOthersTransactionIsOpen(
            p.t.settings(), [&](db::Connection& c) { first.own(c); },
            [&] {
                if (second.here) {
                    second.here();
                    return;
                }
                db::Transaction tx(&waiter);
                second.own(waiter);
                tx.Commit();
            },
            second.here ? *db::Connection::Main() : waiter);
    } catch (const db::DbError& e) {
        out.second = e.message() + " " + e.detail();
    }
    return out;
}

// --- the rows

// 张三 (A1, card 6222001) and 李四 (B1, card 6222002), ledger rows of 2024;
// 张三's tuition rows T1 (1500, posted) and T2 (500, not yet), his
// accommodation row K (800, posted), a refund line of 李四 (学费 200) and a
// loan of 张三 (3000), neither posted.
void SeedMoney(Program& p) {
    for (const auto& [id, name, card, tuition, accommodation] :
         {std::tuple{"A1", "张三", "6222001", 1500, 800}, std::tuple{"B1", "李四", "6222002", 0, 0}})
        p.Exec("insert into costdata (idnum, stuname, bankno, schoolyear, Educationname, admissiondate, tuition, "
               "accommodation, loanbz) values (?, ?, ?, ?, '大学专科', '2023', ?, ?, 0)",
               {id, name, card, kYear, tuition, accommodation});
    const QString withheld = "insert into %1 (schoolyear, paydate, idnum, bankno, stuname, mode, %2, s_%2, a%2, rmark, "
                             "dcmark, Educationname) values (?, ?, 'A1', '6222001', '张三', '批量', ?, ?, ?, ?, 0, "
                             "'大学专科')";
    for (const auto& [table, column, amount, posted] :
         {std::tuple{"ktuition", "tuition", 1500, 1}, std::tuple{"ktuition", "tuition", 500, 0},
          std::tuple{"kaccommodation", "accommodation", 800, 1}})
        p.Exec(withheld.arg(table, column), {kYear, kPaid, amount, amount, amount, posted});
    p.Exec("insert into re_receipts (snum, srows, stuname, schoolyear, redate, idnum, Proname, refund1, rmark) "
           "values ('2024000001', 1, '李四', ?, ?, 'B1', '学费', 200, 0)",
           {kYear, QDate(2024, 9, 10)});
    p.Exec("insert into loan (schoolyear, idnum, stuname, loan, rmark) values (?, 'A1', '张三', 3000, 0)", {kYear});
}

QVariant Key(Program& p, const QString& sql) { return p.t.conn().Scalar(sql); }

// A move of 张三's money from one withholding row to another.
Writer Move(Program& p, const QString& name, const QString& out, const QString& outRow, const QString& in,
            const QString& inRow, int amount) {
    adjust::Move move;
    move.out = adjust::ItemOf(out);
    move.in = adjust::ItemOf(in);
    move.outKey = Key(p, "select xid from " + move.out->table + " where " + outRow);
    move.outHeld = db::Money::FromVariant(
        Key(p, "select " + move.out->amount + " from " + move.out->table + " where " + outRow));
    move.inKey = Key(p, "select xid from " + move.in->table + " where " + inRow);
    move.exportedAsked = true;
    move.amount = db::Money::FromText(QString::number(amount));
    move.date = QDate(2024, 10, 8);
    return {name, [move](db::Connection& c) { adjust::Apply(c, move); }};
}

Writer AccommodationToTuition(Program& p, int amount = 100) {
    return Move(p, "收费调账 住宿费→学费", "住宿费", "idnum = 'A1'", "学费", "tuition = 1500", amount);
}

// 银行代扣记账 of the tuition withheld in 2024 for fee year `year`.
Writer Withholding(const QString& year = kYear) {
    return {"银行代扣记账 学费", [year](db::Connection& c) {
                const schema::FeeItem& item = schema::FeeItemByName("学费");
                const bank::PostingWork work =
                    bank::PreparePosting(c, item, year, QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2024, 10, 8));
                bank::Kfjz(c, item, year, work.keys, work.postableSum, kPostingBusy);
            }};
}

Writer FullRefund() {
    return {"退费 全额退费", [](db::Connection& c) { refund::MarkFullRefund(c, "A1", kYear, "6222001"); }};
}

// The ledger row of A1 or B1: "tuition|accommodation|r_tuition|bz2|loan".
QString LedgerRow(Program& p, const QString& id) {
    QSqlQuery q = p.t.conn().Exec(
        "select tuition, accommodation, r_tuition, COALESCE(bz2, 0), loan from costdata where idnum = ?", {id});
    if (!q.next()) return QStringLiteral("none");
    QStringList v;
    for (int i = 0; i < 3; ++i) v << db::Money::FromVariant(q.value(i)).ToGeneral();
    v << q.value(3).toString() << db::Money::FromVariant(q.value(4)).ToGeneral();
    return v.join('|');
}

// Each withholding row of 张三: "table amount r c s a rmark dcmark".
QStringList WithholdingRows(Program& p) {
    QStringList rows;
    for (const char* item : {"学费", "住宿费"}) {
        const schema::FeeItem& f = schema::FeeItemByName(item);
        QSqlQuery q = p.t.conn().Exec("select " + f.amount + ", " + f.MovedIn() + ", " + f.MovedOut() + ", " +
                                      f.Adjusted() + ", " + f.Paid() + ", rmark, dcmark from " + f.table +
                                      " order by xid");
        while (q.next()) {
            QStringList v{f.table};
            for (int i = 0; i < 5; ++i) v << db::Money::FromVariant(q.value(i)).ToGeneral();
            v << q.value(5).toString() << q.value(6).toString();
            rows << v.join(' ');
        }
    }
    return rows;
}

// --- the student window's writers (here) and the card list import

const QString kListed = QStringLiteral("6222999");

// 张三 (kS1) in the register with his ledger row of 2013.
void SeedStudent(Program& p) {
    SeedCodes(p);
    Register(p, "student", {kS1, "张三", "2013", "大学专科", "普通全日制", "在读", "01", "M1", "C1", "T001", "N001"});
    LedgerFromRegister(p, "student", kS1, "2013");
}

Writer CardListImport() {
    return {"集体办卡导入", [](db::Connection& c) {
                common::ScreenedRows rows;
                rows.taken = {{QStringLiteral("张三"), kS1, kListed}};
                bank::CardListCounts counts;
                for (const common::ImportStep& step :
                     bank::CardListSteps(c, bank::CardList::Collective, rows, "2013", "student", counts))
                    step.run([] {});
            }};
}

// 学生信息 修改 → 保存 of 张三's examinee number, the window already showing him.
Writer CardSave() {
    return {"学生信息 保存", {}, [] {
                Reply();
                Click(stuinto, "ToolButton3");
            }};
}

void ReadyCardSave() {
    stuinto->show();
    Query();
    ClickStudent(kS1);
    Click(stuinto, "ToolButton4");
    stuinto->Edit2->setText("T999");
}

Writer Graduation() {
    return {"设置毕业标志", {}, [] {
                Reply();
                Click(stuinto, "Button2");
            }};
}

void ReadyGraduation() {
    stuinto->show();
    Choose(stuinto->ComboBox1, "2013");
    Query();
}

Writer CardChange() {
    return {"银行卡号变更 (收费表)", [](db::Connection& c) {
                bank::ChangeCard(c, {.reg = "student",
                                     .registered = false,
                                     .year = "2013",
                                     .idnum = kS1,
                                     .name = "张三",
                                     .listed = "6222",
                                     .newNumber = "6222777",
                                     .reason = "挂失",
                                     .date = QDate(2013, 10, 8)});
            }};
}

// 修改身份证号 of 张三's ledger row of 2014 (his row of 2013, of the same
// name and card, follows), the window shown from the row as 收费查询 shows it.
Writer IdNumberChange(Program& p) {
    auto* row = new db::DataSet(xgsfz);
    row->SetBaseTable("costdata", {"idno"}, "idno");
    row->Open("select * from costdata where idnum = 'A1' and schoolyear = '2014'");
    (void)p;
    return {"修改身份证号", {}, [row] {
                RunModal([row] { xgsfz->Correct(row); },
                         [](QWidget*) {
                             xgsfz->Edit4->setText("A7");
                             Reply(ui::Answer::Yes);
                             Reply();
                             Click(xgsfz, "Button1");
                             Click(xgsfz, "Button2");
                         });
            }};
}

// Another workstation's writer that takes 张三's ledger rows by key.
Writer LedgerRowsByKey() {
    return {"收费表 按序写入", [](db::Connection& c) {
                db::LockInOrder(c, {{"costdata", {"stuname = '张三'"}}});
                c.Exec("update costdata set remark = '已核对' where stuname = '张三'");
            }};
}

// --- 贷款标志 and 贷款记账

// Ledger rows of 2024 by key: L1 (flagged, no transfer), L2 and L3 with a
// transfer each, not yet posted.
void SeedLoans(Program& p) {
    for (const auto& [id, flag] : {std::pair{"L1", 1}, std::pair{"L2", 0}, std::pair{"L3", 0}})
        p.Exec("insert into costdata (idnum, stuname, schoolyear, loanbz) values (?, ?, ?, ?)",
               {id, QString("学生") + id, kYear, flag});
    for (const char* id : {"L2", "L3"})
        p.Exec("insert into loan (schoolyear, idnum, stuname, studentloan, loan, rmark) values (?, ?, ?, 1000, 1000, 0)",
               {kYear, id, QString("学生") + id});
}

// 贷款标志 of the three, listed against the ledger's key order.
Writer LoanFlags() {
    return {"贷款标志", [](db::Connection& c) {
                std::vector<aid::LoanApplicant> listed;
                for (const char* id : {"L3", "L2", "L1"})
                    listed.push_back({int(listed.size()) + 2, id, QString("学生") + id});
                aid::SetLoanFlags(c, kYear, listed, false);
            }};
}

// Each ledger row of the loans: "id loan loanbz".
QStringList LoanRows(Program& p) {
    QStringList rows;
    QSqlQuery q = p.t.conn().Exec("select idnum, loan, loanbz from costdata order by idno");
    while (q.next())
        rows << q.value(0).toString() + " " + db::Money::FromVariant(q.value(1)).ToGeneral() + " " +
                    q.value(2).toString();
    return rows;
}

// --- 收费查询 整理 and 银行代扣记账

// Ledger rows of 2024 of 乙 (B1) and 甲 (A1), by key in that order, neither
// registered, with their tuition withheld, not yet posted.
void SeedUnregistered(Program& p) {
    for (const auto& [id, name, card] : {std::tuple{"B1", "乙", "6222002"}, std::tuple{"A1", "甲", "6222001"}}) {
        p.Exec("insert into costdata (idnum, stuname, bankno, schoolyear, Educationname, state) values (?, ?, ?, ?, "
               "'大学专科', '在读')",
               {id, name, card, kYear});
        p.Exec("insert into ktuition (schoolyear, paydate, idnum, bankno, stuname, mode, tuition, s_tuition, "
               "atuition, rmark, dcmark, Educationname) values (?, ?, ?, ?, ?, '批量', 300, 300, 300, 0, 0, "
               "'大学专科')",
               {kYear, kPaid, id, card, name});
    }
}

// 整理 with two fee years (no purge): the rows without their student are
// listed by ID number, A1 before B1, and deleted on Yes.
Writer LedgerTidy() {
    return {"收费查询 整理", {}, [] {
                Reply(ui::Answer::Yes);
                Reply();
                Click(sfcx, "ToolButton6");
            }};
}

void ReadyLedgerTidy() {
    sfcx->show();
    sfcx->ComboBox5->setEditText("2023");
    sfcx->ComboBox6->setEditText("2024");
    sfcx->ComboBox7->setEditText(QString());
}

// --- 学生信息 更新 and 银行代扣记账

// 甲 (A1) and 乙 (B1) of grade 2013 with their ledger rows of 2013, by key
// in that order, and their tuition withheld, not yet posted. A1's row holds
// another student number than his register row, which 更新 copies; B1's
// has no graduation mark, which 更新 fills.
void SeedFeeYear(Program& p) {
    SeedCodes(p);
    for (const auto& [id, name, card] : {std::tuple{"A1", "甲", "6222001"}, std::tuple{"B1", "乙", "6222002"}}) {
        Register(p, "student", {id, name, "2013"});
        LedgerFromRegister(p, "student", id, "2013", ", loanbz", {0});
        p.Exec("update costdata set bankno = ? where idnum = ?", {card, id});
        p.Exec("insert into ktuition (schoolyear, paydate, idnum, bankno, stuname, mode, tuition, s_tuition, "
               "atuition, rmark, dcmark, Educationname) values ('2013', ?, ?, ?, ?, '批量', 300, 300, 300, 0, 0, "
               "'大学专科')",
               {kPaid, id, card, name});
    }
    p.Exec("update costdata set stuno = 'S-OLD', gradmark = 0 where idnum = 'A1'");
    p.Exec("update costdata set gradmark = NULL where idnum = 'B1'");
}

// "全部更新" of fee year 2013, grade 2013, without the purge.
Writer FeeYearUpdate() {
    return {"学生信息 更新", {}, [] {
                Reply(ui::Answer::Yes);
                Reply(ui::Answer::No);
                Reply();
                Click(stuinto, "ToolButton6");
            }};
}

void ReadyFeeYearUpdate() {
    stuinto->show();
    Choose(stuinto->ComboBox1, "2013");
    Choose(stuinto->ComboBox14, "1 在读");
    Query();
    Choose(stuinto->ComboBox8, "2013");
    stuinto->RadioButton1->setChecked(true);
    stuinto->CheckBox1->setChecked(false);
}

QString RegisterAndLedger(Program& p, const QString& column) {
    return p.Scalar("select " + column + " from student where idnum = ?", {kS1}) + "|" +
           p.Scalar("select " + column + " from costdata where idnum = ?", {kS1});
}

// One case: the rows, the two writers (the first stopped at its gate on
// PostgreSQL: after each `gate` statement on `gateTable`), and what the
// tables hold after both.
struct Case {
    std::function<void(Program&)> seed;
    std::function<Writer(Program&)> first, second;
    QString gateTable, gate;
    std::function<void(Program&)> ready = {};  // the window's state before the race
    std::function<void(Program&, const Outcome&)> check;
    // PostgreSQL: what the second writer is refused with after its wait
    // (it read the rows before the first's commit); "": it ends well
    QString secondRefused = {};
};

QHash<QString, Case>& Cases() {
    static QHash<QString, Case> cases;
    return cases;
}

// The figures of the money pairs after both writers.
void ExpectMoney(Program& p, const QString& a1, const QString& b1, const QStringList& withholding) {
    QCOMPARE(LedgerRow(p, "A1"), a1);
    QCOMPARE(LedgerRow(p, "B1"), b1);
    QCOMPARE(WithholdingRows(p), withholding);
}

// PostgreSQL: another workstation holds 李四's ledger row while `here`
// runs; once `here` waits for it, it writes 张三's row, which `here` holds:
// a deadlock of which the server ends `here`'s transaction (the other waits
// far longer before it looks). SQLite: `here` alone.
void DeadlockWithAnotherWriter(Program& p, std::atomic<bool>& otherDone, const std::function<void()>& here) {
    otherDone = !p.t.conn().IsPostgres();
    if (otherDone) return here();
    std::promise<void> ready;
    std::atomic<bool> done{false};
    QString failed;
    const db::ConnectionSettings settings = p.t.settings();
    std::thread other([&] {
        try {
            db::Connection c;
            c.Open(settings);
            c.Exec("SET deadlock_timeout = '60s'");
            db::Transaction tx(&c);
            c.Exec("update costdata set tuition = tuition + 1 where idnum = 'B1'");
            ready.set_value();
            while (!done && !BlocksAnother(c)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            c.Exec("update costdata set tuition = tuition + 1 where idnum = 'A1'");
            tx.Commit();
        } catch (const db::DbError& e) {
            failed = e.message() + " " + e.detail();
        }
        otherDone = true;
    });
    ready.get_future().wait();
    here();
    done = true;
    other.join();
    QCOMPARE(failed, QString());
}

}  // namespace

class LockOrderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Init();
        auto& cases = Cases();
        // a. 收费调账 × 银行代扣记账: the move holds the ledger row and then
        // recalculates every tuition row of the student; the posting
        // claimed one of them and waits for the ledger row
        cases["a 调账 × 代扣记账"] = {
            SeedMoney, [](Program& p) { return AccommodationToTuition(p); }, [](Program&) { return Withholding(); },
            "Account", "INSERT", {}, [](Program& p, const Outcome&) {
                ExpectMoney(p, "2100|700|0|0|0", "0|0|0|0|0",
                            {"ktuition 1500 100 0 1600 1600 1 0", "ktuition 500 0 0 500 500 1 0",
                             "kaccommodation 800 0 100 700 700 1 0"});
                QCOMPARE(p.t.Count("Account"), 1);
            }};
        cases["a 代扣记账 × 调账"] = {
            SeedMoney, [](Program&) { return Withholding(); }, [](Program& p) { return AccommodationToTuition(p); },
            "costdata", "UPDATE", {}, cases["a 调账 × 代扣记账"].check};
        // … × a second 收费调账 of the same student the other way
        cases["a 调账 × 调账"] = {
            SeedMoney, [](Program& p) { return AccommodationToTuition(p); },
            [](Program& p) { return Move(p, "收费调账 学费→住宿费", "学费", "tuition = 500", "住宿费", "idnum = 'A1'", 50); },
            "Account", "INSERT", {}, [](Program& p, const Outcome&) {
                ExpectMoney(p, "1550|750|0|0|0", "0|0|0|0|0",
                            {"ktuition 1500 100 0 1600 1600 1 0", "ktuition 500 0 50 450 450 0 0",
                             "kaccommodation 800 50 100 750 750 1 0"});
                QCOMPARE(p.t.Count("Account"), 2);
            }};
        // b. 收费调账 of one student × 退费记账 of another: the move holds
        // an accommodation row and then writes tuition; the posting holds
        // the tuition table and waits for accommodation
        cases["b 调账 × 退费记账"] = {
            SeedMoney, [](Program& p) { return AccommodationToTuition(p); },
            [](Program&) {
                return Writer{"退费记账", [](db::Connection& c) {
                                  refund::PostRefunds(c, kYear, QDate(2024, 1, 1), QDate(2024, 12, 31));
                              }};
            },
            "kaccommodation", "UPDATE", {}, [](Program& p, const Outcome&) {
                ExpectMoney(p, "1600|700|0|0|0", "0|0|200|0|0",
                            {"ktuition 1500 100 0 1600 1600 1 0", "ktuition 500 0 0 500 500 0 0",
                             "kaccommodation 800 0 100 700 700 1 0"});
                QCOMPARE(p.t.Count("re_receipts", "rmark = 1"), 1);
            }};
        // c. 退费 保存 with 全额退费 × 收费调账 of the same student, each first
        cases["c 调账 × 全额退费"] = {
            SeedMoney, [](Program& p) { return AccommodationToTuition(p); }, [](Program&) { return FullRefund(); },
            "kaccommodation", "UPDATE", {}, [](Program& p, const Outcome&) {
                ExpectMoney(p, "1600|700|0|1|0", "0|0|0|0|0",
                            {"ktuition 1500 100 0 1600 1600 1 1", "ktuition 500 0 0 500 500 0 1",
                             "kaccommodation 800 0 100 700 700 1 1"});
            }};
        cases["c 全额退费 × 调账"] = {
            SeedMoney, [](Program&) { return FullRefund(); }, [](Program& p) { return AccommodationToTuition(p); },
            "ktuition", "UPDATE", {}, cases["c 调账 × 全额退费"].check};
        // d. the register and the ledger: the card list import wrote the
        // ledger first, the student window the register first
        cases["d 学生信息保存 × 集体办卡导入"] = {
            SeedStudent, [](Program&) { return CardSave(); }, [](Program&) { return CardListImport(); }, "student",
            "UPDATE", [](Program&) { ReadyCardSave(); }, [](Program& p, const Outcome&) {
                QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
                QCOMPARE(RegisterAndLedger(p, "stutestno"), QString("T999|T999"));
                QCOMPARE(RegisterAndLedger(p, "bankno"), kListed + "|" + kListed);
            }};
        cases["d 设置毕业标志 × 集体办卡导入"] = {
            SeedStudent, [](Program&) { return Graduation(); }, [](Program&) { return CardListImport(); }, "student",
            "UPDATE", [](Program&) { ReadyGraduation(); }, [](Program& p, const Outcome&) {
                QCOMPARE(Boxes(), QStringList{"提示信息|information|标记完成。"});
                QCOMPARE(RegisterAndLedger(p, "gradmark"), QString("1|1"));
                QCOMPARE(RegisterAndLedger(p, "bankno"), kListed + "|" + kListed);
            }};
        cases["d 银行卡号变更 × 学生信息保存"] = {
            SeedStudent, [](Program&) { return CardChange(); }, [](Program&) { return CardSave(); }, "costdata",
            "UPDATE", [](Program&) { ReadyCardSave(); }, [](Program& p, const Outcome&) {
                // the save waited for the change, then found the card it
                // shows changed and wrote nothing
                const QList<ui::RecordedMessage> boxes = Messages();
                QCOMPARE(boxes.size(), 1);
                QCOMPARE(boxes[0].text + boxes[0].detail, QString("保存失败。该记录已被其他用户修改或删除，没有保存。"));
                QCOMPARE(RegisterAndLedger(p, "stutestno"), QString("T001|T001"));
                QCOMPARE(RegisterAndLedger(p, "bankno"), QString("6222777|6222777"));
                QCOMPARE(p.t.Count("adminbank"), 1);
            }};
        // 收费记账 and 全额退费 write the cash vouchers and the ledger row
        // of the same student, each first
        const auto cashPosting = [](Program& p) {
            SeedMoney(p);
            p.Exec("insert into receipt (educationname, schoolyear, idnum, stuname, duedate, tuition, sums, rmark) "
                   "values ('大学专科', ?, 'A1', '张三', ?, 100, 100, 0)",
                   {kYear, QDateTime(kPaid, QTime(9, 0))});
        };
        const auto postCash = [](Program&) {
            return Writer{"收费记账", [](db::Connection& c) { PostCashVouchers(c, kYear); }};
        };
        const auto cashChecked = [](Program& p, const Outcome&) {
            QCOMPARE(LedgerRow(p, "A1"), QString("1600|800|0|1|0"));
            QCOMPARE(p.t.Count("receipt", "rmark = 1 and dcmark1 = 1"), 1);
        };
        cases["收费记账 × 全额退费"] = {cashPosting, postCash, [](Program&) { return FullRefund(); }, "costdata",
                                        "UPDATE", {}, cashChecked};
        cases["全额退费 × 收费记账"] = {cashPosting, [](Program&) { return FullRefund(); }, postCash, "receipt",
                                        "UPDATE", {}, cashChecked};
        // 修改身份证号 writes the row shown, then the student's other rows
        cases["修改身份证号 × 按序写入收费表"] = {
            [](Program& p) {
                // the row shown (2014) after his other row by key
                for (const char* year : {"2013", "2014"})
                    p.Exec("insert into costdata (idnum, stuname, bankno, schoolyear) values ('A1', '张三', "
                           "'6222001', ?)",
                           {year});
            },
            [](Program& p) { return IdNumberChange(p); }, [](Program&) { return LedgerRowsByKey(); }, "costdata",
            "UPDATE", {}, [](Program& p, const Outcome&) {
                QCOMPARE(Boxes(), (QStringList{"提示|question|您真的要用修改该学生的身份证号吗？",
                                               "信息|error|该学生的身份证号已修改。"}));
                QCOMPARE(p.t.Count("costdata", "idnum = 'A7' and remark = '已核对'"), 2);
            }};
        // e. 贷款 还原 × 贷款记账 of the same year, each first
        const auto loans = [](Program& p, const Outcome&) {
            QCOMPARE(p.t.Count("loan"), 0);
            QCOMPARE(LedgerRow(p, "A1"), QString("1500|800|0|0|0"));
        };
        const auto restore = [](Program&) {
            return Writer{"贷款 还原", [](db::Connection& c) { aid::RestoreLoans(c, kYear); }};
        };
        const auto post = [](Program&) {
            return Writer{"贷款记账", [](db::Connection& c) { aid::PostLoans(c, kYear); }};
        };
        cases["e 贷款还原 × 贷款记账"] = {SeedMoney, restore, post, "costdata", "UPDATE", {}, loans};
        cases["e 贷款记账 × 贷款还原"] = {SeedMoney, post, restore, "costdata", "UPDATE", {}, loans};
        // f. 贷款标志 of a list against the ledger's key order × 贷款记账,
        // each first: the flags took the rows in the list's order, the
        // posting L1's flag after the rows it posts to
        cases["f 贷款标志 × 贷款记账"] = {
            SeedLoans, [](Program&) { return LoanFlags(); }, post, "costdata", "UPDATE", {},
            [](Program& p, const Outcome&) {
                QCOMPARE(LoanRows(p), (QStringList{"L1 0 0", "L2 1000 1", "L3 1000 1"}));
                QCOMPARE(p.t.Count("loan", "rmark = 1"), 2);
            }};
        cases["f 贷款记账 × 贷款标志"] = {
            SeedLoans, post, [](Program&) { return LoanFlags(); }, "costdata", "UPDATE", {},
            [](Program& p, const Outcome&) {
                QCOMPARE(LoanRows(p), (QStringList{"L1 0 1", "L2 1000 1", "L3 1000 1"}));
                QCOMPARE(p.t.Count("loan", "rmark = 1"), 2);
            }};
        // h. 收费查询 整理 × 银行代扣记账: the tidy deleted the rows in the
        // list's order; the posting waits for it, then finds the ledger rows
        // gone, says so and posts nothing
        cases["h 收费查询整理 × 代扣记账"] = {
            SeedUnregistered, [](Program&) { return LedgerTidy(); }, [](Program&) { return Withholding(); },
            "costdata", "DELETE", [](Program&) { ReadyLedgerTidy(); },
            [](Program& p, const Outcome&) {
                QCOMPARE(Boxes().last(), QString("整理收费学生信息|information|已将收费表中与学生信息表不匹配的数据删除。"));
                QCOMPARE(p.t.Count("costdata"), 0);
                QCOMPARE(p.t.Count("ktuition", "rmark = 0"), 2);
            },
            bank::kLedgerChangedMeanwhile};
        // g. 学生信息 更新 × 银行代扣记账: each step of 更新 wrote the rows it
        // met, B1's flag before A1's student number
        cases["g 学生信息更新 × 代扣记账"] = {
            SeedFeeYear, [](Program&) { return FeeYearUpdate(); }, [](Program&) { return Withholding("2013"); },
            "costdata", "UPDATE", [](Program&) { ReadyFeeYearUpdate(); }, [](Program& p, const Outcome&) {
                QCOMPARE(Boxes().last(), QString("修改收费学生信息|information|根据学生基本信息更新学生收费信息完成。"));
                QCOMPARE(p.t.Count("costdata", "tuition = 300 and gradmark = 0"), 2);
                QCOMPARE(p.t.Count("costdata", "idnum = 'A1' and stuno = 'S-OLD'"), 0);
                QCOMPARE(p.t.Count("ktuition", "rmark = 1"), 2);
            }};
    }

    void pairsWaitAndNeverDeadlock_data() {
        QTest::addColumn<QString>("name");
        QStringList names = Cases().keys();
        names.sort();
        for (const QString& name : names) QTest::newRow(qPrintable(name)) << name;
    }

    void pairsWaitAndNeverDeadlock() {
        QFETCH(QString, name);
        const Case& k = Cases()[name];
        Program p;
        k.seed(p);
        const Writer first = k.first(p), second = k.second(p);
        if (k.ready) k.ready(p);
        Outcome out;
        if (p.t.conn().IsPostgres()) {
            MakeGate(p.t.conn(), k.gateTable, k.gate);
            out = RaceAtGate(p, first, second);
            QVERIFY(out.gated);
            QVERIFY(out.waited);
        } else {
            out = RaceOnSqlite(p, first, second);
        }
        QCOMPARE(out.first, QString());
        QCOMPARE(out.second.trimmed(), p.t.conn().IsPostgres() ? k.secondRefused : QString());
        k.check(p, out);
        if (stuinto) stuinto->close();
        if (sfcx) sfcx->close();
    }

    // A deadlock with a writer that takes rows in another order still
    // happens; the write the server refused is run once more by itself,
    // after a pause of its own, when the operator saw nothing of it, and is
    // refused as before when a box of it was shown.
    void aWriteEndedByADeadlockRunsOnceMore_data() {
        QTest::addColumn<bool>("boxFirst");
        QTest::addColumn<bool>("runsOnce");
        QTest::newRow("nothing shown: run again") << false << false;
        QTest::newRow("a box shown: refused") << true << false;
        QTest::newRow("a file written: refused") << false << true;
    }
    void aWriteEndedByADeadlockRunsOnceMore() {
        QFETCH(bool, boxFirst);
        QFETCH(bool, runsOnce);
        Program p;
        SeedMoney(p);
        ui::Window window;
        int runs = 0;
        bool written = false;
        const bool deadlocked = p.t.conn().IsPostgres();
        const bool again = deadlocked && !boxFirst && !runsOnce;
        Reply(ui::Answer::Ok, (boxFirst ? 1 : 0) + (deadlocked && !again ? 1 : 0));
        std::atomic<bool> otherDone{false};
        std::chrono::steady_clock::time_point ended;
        std::chrono::steady_clock::duration paused{};
        DeadlockWithAnotherWriter(p, otherDone, [&] {
            written = window.Write([&] {
                // a second run after the other's commit: it meets no second deadlock
                if (++runs == 2) {
                    paused = std::chrono::steady_clock::now() - ended;
                    while (!otherDone) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (boxFirst && runs == 1) window.Info(QStringLiteral("开始记账。"));
                db::Connection& c = *window.WindowConnection();
                try {
                    c.Exec("update costdata set tuition = tuition + 10 where idnum = 'A1'");
                    c.Exec("update costdata set tuition = tuition + 10 where idnum = 'B1'");
                } catch (const db::DbError&) {
                    ended = std::chrono::steady_clock::now();
                    throw;
                }
            }, {.runsOnce = runsOnce});
        });
        if (again) QVERIFY(paused >= std::chrono::milliseconds(30));
        QStringList boxes;
        if (boxFirst) boxes << "提示信息|exclamation|开始记账。";
        if (deadlocked && !again) boxes << "错误信息|error|" + kConflict;
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(runs, again ? 2 : 1);
        QCOMPARE(written, !deadlocked || again);
        const int other = deadlocked ? 1 : 0, mine = written ? 10 : 0;
        QCOMPARE(LedgerRow(p, "A1"), QString("%1|800|0|0|0").arg(1500 + other + mine));
        QCOMPARE(LedgerRow(p, "B1"), QString("%1|0|0|0|0").arg(other + mine));

    }

    // The pause before a write ended by a deadlock runs again: a few tens to
    // a few hundred milliseconds, a moment of its own each time.
    void thePauseBeforeTheSecondRunIsShortAndRandom() {
        QSet<qint64> seen;
        for (int i = 0; i < 200; ++i) {
            const qint64 ms = db::PauseBeforeRetry().count();
            QVERIFY2(ms >= 30 && ms <= 300, qPrintable(QString::number(ms)));
            seen.insert(ms);
        }
        QVERIFY(seen.size() > 20);
    }

    // Rows by key however many keys: those listed are locked, and only those.
    void rowsWithKeys() {
        Program p;
        SeedMoney(p);
        const QVariantList keys{Key(p, "select idno from costdata where idnum = 'B1'")};
        if (!p.t.conn().IsPostgres()) {
            // nothing to lock on SQLite: the statement is still well formed
            const db::RowsToLock rows = db::RowsWithKeys(db::Backend::SQLite, "costdata", keys);
            QCOMPARE(p.t.conn().Scalar(db::Statement{"select idnum from costdata where "} + rows.where).toString(),
                     QString("B1"));
            return;
        }
        db::Connection other;
        other.Open(p.t.settings());
        db::Transaction tx(&other);
        db::LockInOrder(other, {db::RowsWithKeys(other.backend(), "COSTDATA", keys)});
        p.t.conn().Exec("SET lock_timeout = '1ms'");
        p.t.conn().Exec("update costdata set remark = 'x' where idnum = 'A1'");
        QVERIFY_THROWS_EXCEPTION(db::DbError, p.t.conn().Exec("update costdata set remark = 'x' where idnum = 'B1'"));
        p.t.conn().Exec("RESET lock_timeout");
    }

    // A table outside the order is refused on either back end.
    void onlyTablesOfTheOrder() {
        TestDb t;
        db::Transaction tx(&t.conn());
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::LockInOrder(t.conn(), {{"Account", {}}}));
        db::LockInOrder(t.conn(), {{"COSTDATA", {}}, {"kMitraining", {"xid = ?", {1}}}});
        QCOMPARE(db::LockKey("re_receipts"), QString("idno"));
    }
};

QTEST_MAIN(LockOrderTest)
#include "lockorder_test.moc"
