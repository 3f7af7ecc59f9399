// The refund window's "记账" of 20,000 refund lines of 20,000 students (a
// quarter of them with two withholding rows of the item), next to a bare
// set-based posting of the same rows: the ledger's refunds and the
// withholding rows' refunded, net and paid parts set from sums and
// allocations prepared beforehand, the lines marked.
// Each figure three times (min, median, max and the load average printed).
// Usage: bench_refund <connection text> [students]   (run.sh runs it on both
// back ends)
#include <QDate>
#include <QSignalBlocker>
#include <cstdio>

#include "BenchSupport.h"
#include "cashdesk/Tf.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

namespace {

const QString kYear = QStringLiteral("2026");

// The item of student i, its withholding table and amount column.
struct Item {
    const char* name;
    const char* table;
    const char* amount;
    const char* ledger;
};
const Item kItems[] = {{"学费", "ktuition", "tuition", "r_tuition"},
                       {"住宿费", "kaccommodation", "accommodation", "r_accommodation"},
                       {"教材费", "kbookfee", "bookfee", "r_bookfee"}};

QString Id(int i) { return QStringLiteral("44010119%1").arg(i, 10, 10, QChar('0')); }
QString Name(int i) { return QStringLiteral("学生%1").arg(i); }
const Item& ItemOf(int i) { return kItems[i % 3]; }
bool TwoRows(int i) { return i % 4 == 0; }
db::Money Refund(int i) { return db::Money::FromFen(50000 + i % 100); }

void Fill(db::Connection& c, int students) {
    db::Transaction tx(&c);
    // one bulk load at a time on a connection
    {
        db::BulkLoad ledger(c, "costdata", {"idnum", "stuname", "schoolyear"});
        for (int i = 0; i < students; ++i) ledger.Add({Id(i), Name(i), kYear});
        ledger.Finish();
    }
    {
        db::BulkLoad lines(c, "re_receipts",
                           {"snum", "srows", "stuname", "schoolyear", "redate", "idnum", "Reason", "reMode", "bankno",
                            "Proname", "refund1"});
        for (int i = 0; i < students; ++i)
            lines.Add({kYear + QStringLiteral("%1").arg(i + 1, 6, 10, QChar('0')), 1, Name(i), kYear,
                       QDate(2026, 3, 1 + i % 28), Id(i), QStringLiteral("退学"), QStringLiteral("银行"),
                       QStringLiteral("6222%1").arg(i), QString::fromUtf8(ItemOf(i).name), Refund(i).ToBind()});
        lines.Finish();
    }
    for (const Item& item : kItems) {
        db::BulkLoad rows(c, item.table, {"schoolyear", "idnum", "stuname", "bankno", item.amount, "mode"});
        for (int i = 0; i < students; ++i) {
            if (&ItemOf(i) != &item) continue;
            // with two rows the refund fits only the second's running total
            rows.Add({kYear, Id(i), Name(i), QStringLiteral("6222%1").arg(i),
                      db::Money::FromFen(TwoRows(i) ? 30000 : 300000).ToBind(), QStringLiteral("批量")});
            if (TwoRows(i))
                rows.Add({kYear, Id(i), Name(i), QStringLiteral("6222%1").arg(i), db::Money::FromFen(300000).ToBind(),
                          QStringLiteral("批量")});
        }
        rows.Finish();
    }
    tx.Commit();
}

void Reset(db::Connection& c) {
    c.Exec("update re_receipts set rmark = 0");
    c.Exec("update costdata set r_tuition = 0, r_accommodation = 0, r_bookfee = 0, refund1 = 0");
    for (const Item& item : kItems)
        c.Exec(QStringLiteral("update %1 set anum = 0, s_%2 = 0, a%2 = 0").arg(item.table, item.amount));
    bench::Clean(c, "re_receipts");
    bench::Clean(c, "costdata");
    for (const Item& item : kItems) bench::Clean(c, item.table);
}

// What the posting works out, prepared for the bare statements: the sums per
// ID and the new refunded part of each row the refunds reach.
void Prepare(db::Connection& c) {
    c.Exec("DROP TABLE IF EXISTS benchsums");
    c.Exec("CREATE TEMP TABLE benchsums (idnum VARCHAR(18), r_tuition NUMERIC(14,2), r_accommodation NUMERIC(14,2), "
           "r_bookfee NUMERIC(14,2), refund1 NUMERIC(14,2))");
    c.Exec("INSERT INTO benchsums SELECT idnum, " +
               db::MoneySql("SUM(CASE WHEN Proname = ? THEN refund1 ELSE 0 END)") + ", " +
               db::MoneySql("SUM(CASE WHEN Proname = ? THEN refund1 ELSE 0 END)") + ", " +
               db::MoneySql("SUM(CASE WHEN Proname = ? THEN refund1 ELSE 0 END)") + ", " + db::MoneySql("SUM(refund1)") +
               " FROM re_receipts WHERE schoolyear = ? AND rmark = 0 GROUP BY idnum",
           {QStringLiteral("学费"), QStringLiteral("住宿费"), QStringLiteral("教材费"), kYear});
    c.Exec("CREATE INDEX benchsums_idnum ON benchsums (idnum)");
    for (const Item& item : kItems) {  // the refund goes to the last row of the student
        const QString rows = QStringLiteral("bench_%1").arg(item.table);
        c.Exec("DROP TABLE IF EXISTS " + rows);
        c.Exec("CREATE TEMP TABLE " + rows + " (xid BIGINT, anum NUMERIC(14,2))");
        c.Exec(QStringLiteral("INSERT INTO %2 SELECT k.xid, r.refund1 FROM %1 k, re_receipts r WHERE "
                              "r.idnum = k.idnum AND r.schoolyear = k.schoolyear AND r.Proname = ? AND k.xid = "
                              "(SELECT MAX(m.xid) FROM %1 m WHERE m.idnum = k.idnum AND m.schoolyear = k.schoolyear)")
                   .arg(item.table, rows),
               {QString::fromUtf8(item.name)});
        c.Exec("CREATE INDEX " + rows + "_xid ON " + rows + " (xid)");
    }
}

void Bare(db::Connection& c) {
    db::Transaction tx(&c);
    QStringList sets;
    for (const char* column : {"r_tuition", "r_accommodation", "r_bookfee", "refund1"})
        sets << QStringLiteral("%1 = %2").arg(
                    column, db::MoneySql(QStringLiteral("%1 + (SELECT s.%1 FROM benchsums s WHERE s.idnum = "
                                                        "costdata.idnum)")
                                             .arg(column)));
    c.Exec("UPDATE costdata SET " + sets.join(", ") + " WHERE schoolyear = ? AND idnum IN (SELECT idnum FROM benchsums)",
           {kYear});
    for (const Item& item : kItems) {
        const QString x = item.amount, net = x + " + r_" + x + " - c_" + x;
        const QString anum = QStringLiteral("COALESCE((SELECT b.anum FROM bench_%1 b WHERE b.xid = %1.xid), 0)")
                                 .arg(item.table);
        c.Exec(QStringLiteral("UPDATE %1 SET anum = %2, s_%3 = %4, a%3 = %5 WHERE schoolyear = ? AND idnum IN "
                              "(SELECT idnum FROM benchsums)")
                   .arg(item.table, anum, x, db::MoneySql(net), db::MoneySql(net + " - " + anum)),
               {kYear});
    }
    c.Exec("UPDATE re_receipts SET rmark = 1 WHERE schoolyear = ? AND rmark = 0", {kYear});
    tx.Commit();
}

// Every line posted and allocated, and the two messages shown.
void Check(db::Connection& c, const char* name, int students) {
    const int posted = c.Scalar("select count(*) from re_receipts where rmark = 1").toInt();
    const int allocated = c.Scalar("select (select count(*) from ktuition where anum > 0) + (select count(*) from "
                                   "kaccommodation where anum > 0) + (select count(*) from kbookfee where anum > 0)")
                              .toInt();
    if (posted != students || allocated != students)
        std::printf("%s: 记账 posted %d lines, allocated %d\n", name, posted, allocated);
    const QList<ui::RecordedMessage> boxes = ui::testing::TakeMessages();
    if (boxes.size() != 2) std::printf("%s: 记账 said %s\n", name, qPrintable(boxes.value(0).text));
}

void Bench(const char* name, const db::ConnectionSettings& s, int students) {
    db::Connection c;
    bench::OpenMain(c, s);
    Fill(c, students);
    std::printf("%s: %d students, %d refund lines, a quarter with two withholding rows; %s\n", name, students,
                students, qPrintable(bench::LoadAverage()));

    auto* window = new Ttf;
    {
        const QSignalBlocker block(window->ComboBox1);
        window->ComboBox1->setEditText(kYear);
    }
    window->DateTimePicker4->setDate(QDate(2026, 1, 1));
    window->DateTimePicker5->setDate(QDate(2026, 12, 31));
    bench::PostingVsBare(name, {.reset = [&] { Reset(c); },
                                .post = [&] { window->ToolButton8Click(); },
                                .check = [&] { Check(c, name, students); },
                                .prepare = [&] { Prepare(c); },
                                .bare = [&] { Bare(c); }});
    ui::testing::TakeMessages();
    delete window;
    db::Connection::SetMain(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv, "bench_refund", "refund", 20000, Bench); }
