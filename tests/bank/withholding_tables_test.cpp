// The withholding tables: the names of each fee item, the defaults and nulls
// the imports and postings rely on, one table whatever the letter case of its
// name, and the staging tables private to their session.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "schema/Catalogue.h"
#include "schema/Withholding.h"
#include "support/TestSupport.h"

using namespace testsupport;

class WithholdingTablesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // every item found by its code, its table in any letter case and its
    // names, with the columns that belong to it
    void feeItems() {
        const struct {
            QString code, caption, word, table, x, batch, statement;
            bool batno, importable;
        } cases[] = {
            {"1", "学费", "学费", "ktuition", "tuition", "Tuition", "dTuition", true, true},
            {"2", "住宿费", "住宿费", "kaccommodation", "accommodation", "Accommodation", "dAccommodation", true, true},
            {"3", "教材费", "教材费", "kbookfee", "bookfee", "BookFee", "dBookFee", false, true},
            {"4", "军训费及其它", "军训费", "kMitraining", "Mitraining", "Mitraining", "dMitraining", false, false},
        };
        QCOMPARE(schema::FeeItems().size(), 4);
        for (const auto& c : cases) {
            const schema::FeeItem& item = schema::FeeItemByCode(c.code);
            QCOMPARE(&schema::FeeItemByTable(c.table.toUpper()), &item);
            QCOMPARE(&schema::FeeItemByName(c.caption), &item);
            QCOMPARE(&schema::FeeItemByName(c.word), &item);
            QCOMPARE(item.table, c.table);
            QCOMPARE(item.amount, c.x);
            QCOMPARE(item.batchStaging, c.batch);
            QCOMPARE(item.statementStaging, c.statement);
            QCOMPARE(item.exportBatch, c.batno);
            QCOMPARE(item.importable, c.importable);
            QCOMPARE(item.MovedIn(), "r_" + c.x);
            QCOMPARE(item.MovedOut(), "c_" + c.x);
            QCOMPARE(item.Adjusted(), "s_" + c.x);
            QCOMPARE(item.Paid(), "a" + c.x);
            QCOMPARE(item.LedgerStandard(), c.x + "standard");
            // the ledger holds the item's columns
            const schema::Table& ledger = schema::Catalogue("costdata");
            QVERIFY(ledger.Find(item.LedgerStandard()) && ledger.Find(item.LedgerCollected()) &&
                    ledger.Find(item.LedgerRefund()));
            QCOMPARE(schema::Catalogue(c.table).Find("batno") != nullptr, c.batno);
        }
        QCOMPARE(&schema::FeeItemByTable("kbookFee"), &schema::FeeItemByCode("3"));
        for (const QString& bad : {QString("5"), QString(), QString("ktuition;")}) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, schema::FeeItemByCode(bad));
            QVERIFY_THROWS_EXCEPTION(db::DbError, schema::FeeItemByTable(bad));
            QVERIFY_THROWS_EXCEPTION(db::DbError, schema::FeeItemByName(bad));
        }
    }

    // a row written with its identity only: the key filled, amounts and
    // flags 0, the student columns null (not completed); mixed-case names
    // reach the same table and columns; amounts and dates come back exact
    void defaultsAndNames() {
        TestDb t;
        for (const schema::FeeItem& item : schema::FeeItems()) {
            const QString spelled = item.table == "kbookfee" ? QStringLiteral("kbookFee") : item.table;
            const QString x = item.amount == "bookfee" ? QStringLiteral("bookFee") : item.amount;
            t.conn().Exec("INSERT INTO " + spelled + " (schoolyear, paydate, bankno, mode, " + x +
                              ") VALUES (?, ?, ?, ?, ?)",
                          {"2026", QDate(2026, 9, 1), "6222001", schema::kBatchMode,
                           db::Money::FromFen(123456789012).ToBind()});
            t.conn().Exec("INSERT INTO " + item.table.toUpper() + " (schoolyear, paydate, bankno) VALUES (?, ?, ?)",
                          {"2026", QDate(2026, 10, 12), "6222002"});
            QSqlQuery q = t.conn().Exec("SELECT xid, " + item.amount + ", " + item.MovedIn() + ", " +
                                        item.MovedOut() + ", " + item.Adjusted() + ", anum, " + item.Paid() +
                                        ", rmark, dcmark, Educationname, idnum, departname, classname, paydate FROM " +
                                        item.table + " ORDER BY paydate");
            QVERIFY(q.next());
            const QVariant first = q.value(0);
            QVERIFY(!first.isNull());
            QCOMPARE(db::Money::FromVariant(q.value(1)), db::Money::FromFen(123456789012));
            for (int i = 2; i <= 6; ++i) QCOMPARE(db::Money::FromVariant(q.value(i)), db::Money());
            QCOMPARE(q.value(7).toInt(), 0);
            QCOMPARE(q.value(8).toInt(), 0);
            for (int i = 9; i <= 12; ++i) QVERIFY2(q.value(i).isNull(), qPrintable(item.table));
            QCOMPARE(q.value(13).toDate(), QDate(2026, 9, 1));
            QVERIFY(q.next());
            QVERIFY(q.value(0) != first);
            QCOMPARE(db::Money::FromVariant(q.value(1)), db::Money());
            // dates order as dates: a range by bound dates finds the October row only
            QCOMPARE(t.Count(item.table, "paydate >= ? AND paydate <= ?", {QDate(2026, 9, 2), QDate(2026, 12, 31)}),
                     1);
            // amounts and flags are required
            QVERIFY_THROWS_EXCEPTION(db::DbError, t.conn().Exec("INSERT INTO " + item.table + " (bankno, " +
                                                                item.amount + ") VALUES ('1', NULL)"));
            QVERIFY_THROWS_EXCEPTION(db::DbError,
                                     t.conn().Exec("INSERT INTO " + item.table + " (bankno, rmark) VALUES ('1', NULL)"));
        }
    }

    // staging tables are made afresh, empty, and seen by their own session only
    void stagingIsPrivate() {
        TestDb t;
        db::Connection other;
        other.Open(t.settings());
        for (const schema::FeeItem& item : schema::FeeItems()) {
            for (const schema::Table& staging :
                 {schema::BatchStagingTable(item), schema::StatementStagingTable(item)}) {
                schema::CreateStaging(t.conn(), staging);
                t.conn().Exec("INSERT INTO " + staging.name + " (f2, f3, f4) VALUES ('1', '张三', ?)",
                              {db::Money::FromFen(100).ToBind()});
                schema::CreateStaging(t.conn(), staging);
                QCOMPARE(t.Count(staging.name), 0);
                const QStringList columns = [&] {
                    QStringList c;
                    const QSqlRecord r = t.conn().Exec("SELECT * FROM " + staging.name + " WHERE 1 = 0").record();
                    for (int i = 0; i < r.count(); ++i) c << r.fieldName(i).toLower();
                    return c;
                }();
                QVERIFY(columns.contains("f2") && columns.contains("f4") && columns.contains("f5"));
                QVERIFY_THROWS_EXCEPTION(db::DbError, other.Exec("SELECT * FROM " + staging.name));
            }
        }
    }
};

QTEST_MAIN(WithholdingTablesTest)
#include "withholding_tables_test.moc"
