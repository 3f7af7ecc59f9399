// The posting claim on each back end: payments claimed by their keys, summed
// per ledger row, added once; a second workstation holding the same rows
// posts nothing; rows without a ledger row are reported and left unposted.
#include <QThread>
#include <atomic>
#include <thread>

#include "common/Posting.h"
#include "platform/db/Claim.h"
#include "platform/db/ClaimMany.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

using db::Money;
using testsupport::TestDb;

namespace {

// Payments of the test, against the real ledger.
void MakePayments(TestDb& t) {
    schema::ExecDdl(t.conn(), "CREATE TABLE payment (pid INTEGER PRIMARY KEY, idnum VARCHAR(18), "
                              "sfnd VARCHAR(4), amount NUMERIC(14,2), book NUMERIC(14,2), "
                              "rmark INTEGER NOT NULL DEFAULT 0)");
    for (const auto& [id, year] : {std::pair{"A1", "2025"}, {"A1", "2026"}, {"B2", "2025"}})
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, tuition) VALUES (?, ?, ?)",
                      {id, year, Money::FromText("100.10").ToBind()});
    const QList<QVariantList> rows = {
        {1, "A1", "2025", "0.10", "1"}, {2, "A1", "2025", "0.20", "2"},  // one ledger row, summed
        {3, "A1", "2026", "3000.33", "0"}, {4, "B2", "2025", "1", "0"},
        {5, "C3", "2025", "50", "0"},  // no ledger row
        {6, "B2", "2025", "7", "0"},   // not listed by the window
    };
    for (const QVariantList& r : rows)
        t.conn().Exec("INSERT INTO payment (pid, idnum, sfnd, amount, book) VALUES (?, ?, ?, ?, ?)",
                      {r[0], r[1], r[2], Money::FromText(r[3].toString()).ToBind(),
                       Money::FromText(r[4].toString()).ToBind()});
}

const Posting kCash{{"payment", "pid", {"rmark"}, kPostingBusy},
                    "costdata",
                    {{"idnum", "idnum"}, {"sfnd", "schoolyear"}},
                    {{"amount", "tuition"}, {"book", "bookfee"}}};

QStringList Ledger(db::Connection& c) {
    QStringList rows;
    QSqlQuery q = c.Exec("SELECT idnum, schoolyear, tuition, bookfee FROM costdata ORDER BY idnum, schoolyear");
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), Money::FromVariant(q.value(2)).ToFixed(),
                            Money::FromVariant(q.value(3)).ToFixed()}
                    .join(' ');
    return rows;
}

QString Marks(db::Connection& c) {
    QString marks;
    QSqlQuery q = c.Exec("SELECT rmark FROM payment ORDER BY pid");
    while (q.next()) marks += q.value(0).toString();
    return marks;
}

const QStringList kPostedOnce = {"A1 2025 100.40 3.00", "A1 2026 3100.43 0.00", "B2 2025 101.10 0.00"};

}  // namespace

class PostingTest : public QObject {
    Q_OBJECT
private slots:
    void eachRowIsPostedOnce() {
        TestDb t;
        MakePayments(t);
        db::Connection other;
        other.Open(t.settings());
        const QVariantList shown = {1, 2, 3, 4, 5};  // what both workstations show

        const PostingResult r = Post(t.conn(), kCash, shown);
        QCOMPARE(r.posted, 4);
        QCOMPARE(r.ledgerRows, 3);
        QCOMPARE(r.unposted, QVariantList({5}));
        QCOMPARE(Ledger(t.conn()), kPostedOnce);
        QCOMPARE(Marks(t.conn()), QString("111100"));

        // the other workstation posts the rows it still shows: refused whole,
        // also the row nobody posted yet
        for (const QVariantList& keys : {shown, QVariantList{6, 4}}) {
            try {
                Post(other, kCash, keys);
                QFAIL("posted twice");
            } catch (const db::DbError& e) {
                QCOMPARE(e.message(), QString("其它工作站正在记账，请稍后再试。"));
            }
            QVERIFY(!other.InTransaction());
            QCOMPARE(Ledger(other), kPostedOnce);
            QCOMPARE(Marks(other), QString("111100"));
        }
        // the row left unposted is posted once its ledger row exists; the
        // other's own row too
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear) VALUES ('C3', '2025')");
        const PostingResult late = Post(other, kCash, {5, 6});
        QCOMPARE(late.posted, 2);
        QVERIFY(late.unposted.isEmpty());
        QCOMPARE(Ledger(t.conn()), QStringList({"A1 2025 100.40 3.00", "A1 2026 3100.43 0.00", "B2 2025 108.10 0.00",
                                                "C3 2025 50.00 0.00"}));
        QCOMPARE(Marks(t.conn()), QString("111111"));
    }

    // many lines of one ledger row summed to the fen (amounts SQLite keeps as
    // binary doubles), a payment without ID left unposted
    void manyLinesOfOneRowAddUpToTheFen() {
        TestDb t;
        MakePayments(t);
        QVariantList keys;
        for (int i = 0; i < 1000; ++i) {
            const int pid = 100 + i;
            t.conn().Exec("INSERT INTO payment (pid, idnum, sfnd, amount, book) VALUES (?, ?, '2025', ?, ?)",
                          {pid, i == 999 ? QVariant() : QVariant("B2"), Money::FromText("0.10").ToBind(),
                           Money::FromText(i % 2 ? "123456789.01" : "0.07").ToBind()});
            keys << pid;
        }
        const PostingResult r = Post(t.conn(), kCash, keys);
        QCOMPARE(r.posted, 999);
        QCOMPARE(r.ledgerRows, 1);
        QCOMPARE(r.unposted, QVariantList({1099}));
        // 999 x 0.10 on 100.10; 499 x 123456789.01 and 500 x 0.07
        QCOMPARE(Ledger(t.conn())[2], QString("B2 2025 200.00 61604937750.99"));
        QCOMPARE(t.conn().Scalar("SELECT SUM(rmark) FROM payment").toInt(), 999);
    }

    // a posting that fails after the claim leaves every table as it was
    void aFailureLeavesEveryTableAsItWas() {
        struct Case {
            const char* what;
            Posting posting;
            const char* message;  // empty: the refusal of the ledger's update
        };
        Posting byIdOnly = kCash;  // A1 has two ledger rows
        byIdOnly.match = {{"idnum", "idnum"}};
        const Case cases[] = {{"a ledger row refuses the update", kCash, ""},
                              {"two ledger rows match one payment", byIdOnly, "收费记录中有重复的记录，没有记账。"}};
        for (const Case& k : cases) {
            TestDb t;
            MakePayments(t);
            if (!*k.message) {
                if (t.conn().IsPostgres()) {
                    t.conn().Exec("CREATE FUNCTION refuse_b2() RETURNS trigger AS $$ BEGIN IF NEW.idnum = 'B2' THEN "
                                  "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
                    t.conn().Exec("CREATE TRIGGER refuse_b2 BEFORE UPDATE ON costdata FOR EACH ROW EXECUTE FUNCTION "
                                  "refuse_b2()");
                } else {
                    t.conn().Exec("CREATE TRIGGER refuse_b2 BEFORE UPDATE ON costdata WHEN NEW.idnum = 'B2' BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END");
                }
            }
            const QStringList ledger = Ledger(t.conn());
            try {
                Post(t.conn(), k.posting, {1, 2, 3, 4, 5});
                QFAIL(k.what);
            } catch (const db::DbError& e) {
                if (*k.message) QCOMPARE(e.message(), QString::fromUtf8(k.message));
            }
            QVERIFY2(!t.conn().InTransaction(), k.what);
            QCOMPARE(Ledger(t.conn()), ledger);
            QCOMPARE(Marks(t.conn()), QString("000000"));
        }
    }

    // an amount added only for the payments of one kind (trimmed), and for all
    void aKindAddsToItsOwnColumn() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE refundline (rid INTEGER PRIMARY KEY, idnum VARCHAR(18), "
                                  "sfnd VARCHAR(4), item VARCHAR(10), amount NUMERIC(14,2), "
                                  "rmark INTEGER NOT NULL DEFAULT 0)");
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear) VALUES ('A1', '2025')");
        const QList<QVariantList> rows = {{1, "学费", "100.10"}, {2, "住宿费 ", "20"}, {3, "其它", "3"}, {4, "学费", "0.01"}};
        for (const QVariantList& r : rows)
            t.conn().Exec("INSERT INTO refundline (rid, idnum, sfnd, item, amount) VALUES (?, 'A1', '2025', ?, ?)",
                          {r[0], r[1], Money::FromText(r[2].toString()).ToBind()});
        const Posting refunds{{"refundline", "rid", {"rmark"}, kPostingBusy},
                              "costdata",
                              {{"idnum", "idnum"}, {"sfnd", "schoolyear"}},
                              {{"amount", "r_tuition", "item", "学费"},
                               {"amount", "r_accommodation", "item", "住宿费"},
                               {"amount", "refund1"}}};
        QCOMPARE(Post(t.conn(), refunds, {1, 2, 3, 4}).posted, 4);
        QSqlQuery q = t.conn().Exec("SELECT r_tuition, r_accommodation, refund1 FROM costdata");
        QVERIFY(q.next());
        QCOMPARE(Money::FromVariant(q.value(0)).ToFixed(), QString("100.11"));
        QCOMPARE(Money::FromVariant(q.value(1)).ToFixed(), QString("20.00"));
        QCOMPARE(Money::FromVariant(q.value(2)).ToFixed(), QString("123.11"));
    }

    // Two workstations at the same moment: the second waits for the first's
    // claim and then finds its rows taken, whichever way the two meet.
    void concurrentPostingsPostOnce() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("one writer at a time on SQLite");
        TestDb t;
        MakePayments(t);
        const db::ConnectionSettings settings = t.settings();
        t.conn().Begin();
        QCOMPARE(Post(t.conn(), kCash, {1, 2, 3, 4}).posted, 4);
        QString otherMessage;
        std::atomic<bool> ended = false;
        std::thread other([&] {
            db::Connection c;
            c.Open(settings);
            try {
                Post(c, kCash, {3, 4});
            } catch (const db::DbError& e) {
                otherMessage = e.message();
            }
            ended = true;
        });
        // the other waits on the claimed rows, or was told at once
        (void)QTest::qWaitFor([&] { return ended || testsupport::BlocksAnother(t.conn()); }, 60000);
        t.conn().Commit();
        other.join();
        QCOMPARE(otherMessage, QString("其它工作站正在记账，请稍后再试。"));
        QCOMPARE(Ledger(t.conn()), kPostedOnce);
    }

    // A claim of rows as they were read, handed over by the program or
    // listed in a table of the session: refused whole when another
    // workstation changed, deleted or claimed one of them meanwhile; the
    // stamp goes only onto the rows claimed.
    void claimAsReadHoldsWhatWasRead() {
        struct Case {
            const char* meanwhile;  // what the other workstation does ("" nothing)
            bool claimed;
        };
        const Case cases[] = {
            {"", true},
            {"UPDATE payment SET amount = 2000 WHERE pid = 3", false},
            {"UPDATE payment SET amount = 3000.34 WHERE pid = 3", false},
            {"UPDATE payment SET idnum = 'A9' WHERE pid = 4", false},
            {"UPDATE payment SET idnum = NULL WHERE pid = 4", false},
            {"DELETE FROM payment WHERE pid = 1", false},
            {"UPDATE payment SET rmark = 1 WHERE pid = 2", false},
            {"UPDATE payment SET book = 9 WHERE pid = 3", true},  // not held
        };
        const db::ClaimSpec spec{"payment", "pid", {"rmark"}, "数据已被其他工作站修改，请重新查询。"};
        for (const bool listed : {false, true})
            for (const Case& k : cases) {
                TestDb t;
                MakePayments(t);
                // an amount SQLite holds a few bits off the fen, and a row without an ID
                t.conn().Exec("UPDATE payment SET amount = 0.1 + 0.2, idnum = NULL WHERE pid = 5");
                const char* const select = "SELECT pid, amount, idnum FROM payment WHERE pid <= 5 ORDER BY pid";
                QList<QVariantList> read;
                QSqlQuery q = t.conn().Exec(select);
                while (q.next()) read << QVariantList{q.value(0), Money::FromVariant(q.value(1)).ToBind(), q.value(2)};
                read << read.first();  // a key listed twice counts once
                t.conn().Exec(QStringLiteral("CREATE TEMP TABLE listed AS ") + select);
                db::Connection other;
                other.Open(t.settings());
                if (*k.meanwhile) other.Exec(k.meanwhile);
                const QString before = Marks(t.conn());
                const int stamped = t.Count("payment", "book = 7");
                try {
                    if (listed)
                        db::ClaimAsListed(t.conn(), spec, {"amount", "idnum"}, {"amount"},
                                          {"SELECT pid, amount, idnum FROM listed"}, db::Stamp{"book", 7});
                    else
                        db::ClaimAsRead(t.conn(), spec, {"amount", "idnum"}, read);
                    QVERIFY2(k.claimed, k.meanwhile);
                    QVERIFY(Marks(t.conn()).startsWith("11111"));
                    if (listed) QCOMPARE(t.Count("payment", "book = 7"), 5);
                } catch (const db::DbError& e) {
                    QVERIFY2(!k.claimed, k.meanwhile);
                    QCOMPARE(e.message(), spec.busy);
                    QCOMPARE(Marks(t.conn()), before);
                    QCOMPARE(t.Count("payment", "book = 7"), stamped);
                }
            }
    }

    // A claim that waits for another workstation's transaction on one of its
    // rows sees what that transaction wrote once it commits: a held amount
    // or ID changed there refuses the claim whole; a column not held does not.
    void claimThatWaitedSeesTheOthersWrite() {
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("one writer at a time on SQLite");
        const struct {
            const char* change;
            bool claimed;
        } cases[] = {
            {"UPDATE payment SET amount = 2000 WHERE pid = 3", false},
            {"UPDATE payment SET idnum = 'A9' WHERE pid = 4", false},
            {"UPDATE payment SET book = 9 WHERE pid = 3", true},
        };
        const db::ClaimSpec spec{"payment", "pid", {"rmark"}, "数据已被其他工作站修改，请重新查询。"};
        for (const bool listed : {false, true})
            for (const auto& k : cases) {
                TestDb t;
                MakePayments(t);
                const char* const select = "SELECT pid, amount, idnum FROM payment WHERE pid <= 5";
                QList<QVariantList> read;
                QSqlQuery q = t.conn().Exec(select);
                while (q.next()) read << QVariantList{q.value(0), Money::FromVariant(q.value(1)).ToBind(), q.value(2)};
                t.conn().Exec(QStringLiteral("CREATE TEMP TABLE listed AS ") + select);
                QString refused;
                testsupport::WhileOthersTransactionIsOpen(
                    t.settings(), [&](db::Connection& other) { other.Exec(k.change); },
                    [&] {
                        try {
                            if (listed)
                                db::ClaimAsListed(t.conn(), spec, {"amount", "idnum"}, {"amount"},
                                                  {"SELECT pid, amount, idnum FROM listed"});
                            else
                                db::ClaimAsRead(t.conn(), spec, {"amount", "idnum"}, read);
                        } catch (const db::DbError& e) {
                            refused = e.message();
                        }
                    });
                const QString what = QStringLiteral("%1, %2").arg(k.change, listed ? "listed" : "read");
                QVERIFY2(refused == (k.claimed ? QString() : spec.busy), qPrintable(what + ": " + refused));
                QVERIFY2(Marks(t.conn()) == (k.claimed ? "111110" : "000000"), qPrintable(what));
            }
    }

    // A claim of many keys, by the table's key (a few hundred or fewer) or
    // by hash (more), with the statistics of the rows all marked: all the
    // keys' rows claimed, or none when one of them was claimed before.
    void claimOfManyKeysByKeyOrByHash() {
        const db::ClaimSpec spec{"payment", "pid", {"rmark"}, kPostingBusy};
        for (const int count : {3, 600})
            for (const bool oneTaken : {false, true}) {
                TestDb t;
                schema::ExecDdl(t.conn(), "CREATE TABLE payment (pid INTEGER PRIMARY KEY, rmark INTEGER NOT NULL "
                                          "DEFAULT 0)");
                t.conn().Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                              "INSERT INTO payment (pid, rmark) SELECT i, 1 FROM n");
                t.conn().Exec("ANALYZE payment");
                t.conn().Exec("UPDATE payment SET rmark = 0");
                if (oneTaken) t.conn().Exec("UPDATE payment SET rmark = 1 WHERE pid = ?", {count});
                QVariantList keys;
                for (int k = 1; k <= count; ++k) keys << k;
                keys << 1;  // a key listed twice counts once
                const QString what = QStringLiteral("%1 keys%2").arg(count).arg(oneTaken ? ", one taken" : "");
                try {
                    db::ClaimMany(t.conn(), spec, keys, "claimkeys");
                    QVERIFY2(!oneTaken, qPrintable(what));
                    QVERIFY2(t.Count("payment", "rmark = 1") == count, qPrintable(what));
                    QVERIFY2(t.Count("payment", QStringLiteral("rmark = 1 AND pid > %1").arg(count)) == 0,
                             qPrintable(what));
                } catch (const db::DbError& e) {
                    QVERIFY2(oneTaken, qPrintable(what));
                    QCOMPARE(e.message(), spec.busy);
                    QVERIFY2(t.Count("payment", "rmark = 1") == 1, qPrintable(what));
                }
            }
    }

    void namesArePlainIdentifiers() {
        TestDb t;
        MakePayments(t);
        Posting bad = kCash;
        bad.ledger = "costdata; DROP TABLE payment";
        QVERIFY_THROWS_EXCEPTION(db::DbError, Post(t.conn(), bad, {1}));
        QCOMPARE(Marks(t.conn()), QString("000000"));
        QCOMPARE(t.Count("payment"), 6);
    }
};

QTEST_MAIN(PostingTest)
#include "posting_test.moc"
