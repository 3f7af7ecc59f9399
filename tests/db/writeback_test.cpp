// Two workstations on one database: a data set writes a row back only when
// the row still holds what it read, and a handler whose transaction fails
// leaves its data sets as the database holds them.
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Card.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

using db::Money;
using testsupport::TestDb;

namespace {

const QString kChanged = QStringLiteral("该记录已被其他用户修改或删除，没有保存。");
const QString kNotDeleted = QStringLiteral("该记录已被其他用户修改或删除，没有删除。");

// The fee-item table of the test, with its rows; named as the statements
// name it (PostgreSQL folds the name to lower case).
void MakeItems(TestDb& t, const QString& table = "item") {
    schema::ExecDdl(t.conn(), "CREATE TABLE " + table + " (xid {ID}, code VARCHAR(10) NOT NULL UNIQUE, "
                              "name VARCHAR(40), price NUMERIC(14,2))");
    for (auto [code, name, price] : {std::tuple{"A", "Alpha", "10.10"}, {"B", "Beta", "0.30"}, {"C", "Gamma", "7"}})
        t.conn().Exec("INSERT INTO " + table + " (code, name, price) VALUES (?, ?, ?)", {code, name, price});
}

// The data set of workstation A: the whole table by its key.
void OpenItems(db::DataSet& ds, const QString& table = "item") {
    ds.SetBaseTable(table, {"xid"}, "xid");
    ds.Open("SELECT xid, code, name, price FROM " + table + " ORDER BY code");
}

// Workstation A with its data set and window, and workstation B's connection.
struct TwoWorkstations {
    TestDb t;
    db::Connection b;
    db::DataSet ds;
    QWidget window;
    explicit TwoWorkstations(const QString& table = "item") {
        MakeItems(t, table);
        b.Open(t.settings());
        OpenItems(ds, table);
    }
};

QStringList Codes(const db::DataSet& ds) {
    QStringList codes;
    for (int r = 0; r < ds.RecordCount(); ++r) codes << ds.Value(r, 1).toString();
    return codes;
}

}  // namespace

class WritebackTest : public QObject {
    Q_OBJECT
private:
    // A "保存" of one field of the current row, as a window's handler does it.
    bool Save(QWidget& window, db::DataSet& ds, const QString& field, const QVariant& value) {
        return ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Edit();
            ds.SetValue(field, value);
            ds.Post();
            tx.Commit();
        });
    }

private slots:
    void changedRowsAreNotOverwritten() {
        TwoWorkstations w;
        auto& [t, b, ds, window] = w;

        // B renames Alpha; A, with its old rows, renames it too: refused
        b.Exec("UPDATE item SET name = 'B''s name' WHERE code = 'A'");
        QVERIFY(ds.Locate("code", "A"));
        QVERIFY(!Save(window, ds, "name", "A's name"));
        auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, kChanged);
        QCOMPARE(t.conn().Scalar("SELECT name FROM item WHERE code = 'A'").toString(), QString("B's name"));
        // A now shows B's name, and a second try writes
        QCOMPARE(ds.AsString("code"), QString("A"));
        QCOMPARE(ds.AsString("name"), QString("B's name"));
        QVERIFY(Save(window, ds, "name", "A's name"));
        QCOMPARE(t.conn().Scalar("SELECT name FROM item WHERE code = 'A'").toString(), QString("A's name"));

        // a field B did not change is written, and B's change stays
        b.Exec("UPDATE item SET price = 99 WHERE code = 'B'");
        QVERIFY(ds.Locate("code", "B"));
        QVERIFY(Save(window, ds, "name", "Beta 2"));
        QCOMPARE(b.ScalarMoney("SELECT price FROM item WHERE code = 'B'"), Money::FromText("99"));
        QCOMPARE(b.Scalar("SELECT name FROM item WHERE code = 'B'").toString(), QString("Beta 2"));

        // an amount is compared as an amount: a price SQLite holds a few bits
        // off the fen is no change of another user
        b.Exec("UPDATE item SET price = ? WHERE code = 'C'", {0.1 + 0.2});
        ds.Requery();
        QVERIFY(ds.Locate("code", "C"));
        QCOMPARE(ds.AsMoney("price"), Money::FromText("0.30"));
        QVERIFY(Save(window, ds, "price", Money::FromText("0.40").ToBind()));
        QCOMPARE(b.ScalarMoney("SELECT price FROM item WHERE code = 'C'"), Money::FromText("0.40"));
        b.Exec("UPDATE item SET price = 5 WHERE code = 'C'");
        QVERIFY(!Save(window, ds, "price", Money::FromText("0.50").ToBind()));
        QCOMPARE(b.ScalarMoney("SELECT price FROM item WHERE code = 'C'"), Money::FromText("5"));
        QCOMPARE(testsupport::MessageTexts(), QStringList{kChanged});
    }

    void deletedRowsAreReported() {
        TwoWorkstations w;
        auto& [t, b, ds, window] = w;

        b.Exec("DELETE FROM item WHERE code = 'B'");
        QVERIFY(ds.Locate("code", "B"));
        QVERIFY(!Save(window, ds, "name", "gone"));
        QCOMPARE(testsupport::MessageTexts(), QStringList{kChanged});
        QCOMPARE(Codes(ds), QStringList({"A", "C"}));
        QCOMPARE(t.Count("item"), 2);

        b.Exec("DELETE FROM item WHERE code = 'C'");
        QVERIFY(ds.Locate("code", "C"));
        QVERIFY(!ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Delete();
            tx.Commit();
        }));
        QCOMPARE(testsupport::MessageTexts(), QStringList{kNotDeleted});
        QCOMPARE(Codes(ds), QStringList({"A"}));
        QCOMPARE(t.Count("item"), 1);

        // outside a transaction the data set reads its rows again at once
        b.Exec("INSERT INTO item (code, name) VALUES ('D', 'Delta')");
        b.Exec("UPDATE item SET name = 'x' WHERE code = 'A'");
        QVERIFY(ds.Locate("code", "A"));
        ds.Edit();
        ds.SetValue("name", "y");
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.Post());
        QCOMPARE(ds.state(), db::DataSet::State::Browse);
        QCOMPARE(Codes(ds), QStringList({"A", "D"}));
        QCOMPARE(ds.AsString("name"), QString("x"));
    }

    // A delete holds the whole row as read, whatever the letter case of its
    // table's name: a row another workstation changed in any column
    // meanwhile (the key kept) stays, and the data set reads it again; a row
    // this data set appended is deleted although the database filled a
    // column it left empty.
    void changedRowsAreNotDeleted_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("change");
        for (const char* table : {"item", "ItemList"}) {
            const auto row = [&](const char* name, const char* change) {
                QTest::addRow("%s %s", table, name) << table << QString(change).arg(table);
            };
            row("renamed", "UPDATE %1 SET name = 'Sun', code = 'E' WHERE code = 'B'");
            row("amount", "UPDATE %1 SET price = 5000 WHERE code = 'B'");
            row("no value to one", "UPDATE %1 SET price = 1 WHERE code = 'B' AND price IS NULL");
        }
    }
    void changedRowsAreNotDeleted() {
        QFETCH(QString, table);
        QFETCH(QString, change);
        TwoWorkstations w(table);
        auto& [t, b, ds, window] = w;
        if (QString(QTest::currentDataTag()).endsWith("no value to one")) {
            b.Exec("UPDATE " + table + " SET price = NULL WHERE code = 'B'");
            ds.Requery();
        }
        QVERIFY(ds.Locate("code", "B"));
        const QVariant key = ds.Value("xid");
        b.Exec(change);
        QVERIFY(!ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Delete();
            tx.Commit();
        }));
        QCOMPARE(testsupport::MessageTexts(), QStringList{kNotDeleted});
        QCOMPARE(t.Count(table), 3);
        QCOMPARE(t.Count(table, "xid = ?", {key}), 1);
        QCOMPARE(ds.RecordCount(), 3);

        t.conn().Exec("ALTER TABLE " + table + " ADD COLUMN kind VARCHAR(4) DEFAULT 'k'");
        ds.Open("SELECT xid, code, name, price, kind FROM " + table + " ORDER BY code");
        QVERIFY(ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Append();
            ds.SetValue("code", "N");
            ds.SetValue("name", "New");
            ds.Post();
            ds.Delete();
            tx.Commit();
        }));
        QCOMPARE(t.Count(table, "code = 'N'"), 0);
    }

    // A delete or a write-back that finds no column of the row to compare
    // with what was read refuses and writes nothing, rather than going by
    // the key alone: a data set of the key alone deletes nothing, and one
    // whose only change is a date-time (which PostgreSQL keeps finer than it
    // is read) saves nothing there.
    void nothingToHoldIsRefused() {
        TwoWorkstations w;
        auto& [t, b, ds, window] = w;
        const QString refused = QStringLiteral("无法核对表 item 的这条记录是否已被其他用户修改，没有%1。");
        ds.Open("SELECT xid FROM item ORDER BY xid");
        QVERIFY(!ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Delete();
            tx.Commit();
        }));
        QCOMPARE(testsupport::MessageTexts(), QStringList{refused.arg("删除")});
        QCOMPARE(t.Count("item"), 3);

        if (!t.conn().IsPostgres()) return;  // SQLite's date-times are read as their texts
        t.conn().Exec("ALTER TABLE item ADD COLUMN stamp TIMESTAMP");
        b.Exec("UPDATE item SET stamp = '2024-09-04 10:15:30.123456'");
        ds.Open("SELECT xid, stamp FROM item ORDER BY xid");
        QVERIFY(!Save(window, ds, "stamp", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))));
        QCOMPARE(testsupport::MessageTexts(), QStringList{refused.arg("保存")});
        QCOMPARE(t.Count("item", "stamp = '2024-09-04 10:15:30.123456'"), 3);
    }

    // A handler fails after its data set wrote a row, at a later statement or
    // at the commit: the row is in neither the database nor the data set, and
    // saving it again works (no "编号重复" for a row that is not there).
    void failedTransactionsPutDataSetsBack_data() {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("a later statement fails") << false;
        QTest::newRow("the commit fails") << true;
    }
    void failedTransactionsPutDataSetsBack() {
        QFETCH(bool, atCommit);
        TestDb t;
        MakeItems(t);
        // a row of "sale" must name an existing item; checked at the commit
        schema::ExecDdl(t.conn(), "CREATE TABLE sale (xid {ID}, code VARCHAR(10) REFERENCES item (code) "
                                  "DEFERRABLE INITIALLY DEFERRED)");
        db::DataSet ds, card;  // card: a row being edited, not posted yet
        OpenItems(ds);
        OpenItems(card);
        QWidget window;
        window.setEnabled(false);
        const bool ok = ui::Guarded(&window, [&] {
            db::Transaction tx;
            QVERIFY(card.Locate("code", "A"));
            card.Edit();
            card.SetValue("name", "pending");
            ds.Append();
            ds.SetValue("code", "N");
            ds.SetValue("name", "New");
            ds.SetValue("price", Money::FromText("1.50").ToBind());
            ds.Post();
            QVERIFY(!ds.Value("xid").isNull());
            if (atCommit) t.conn().Exec("INSERT INTO sale (code) VALUES ('nothing')");
            else t.conn().Exec("INSERT INTO item (code) VALUES (NULL)");
            tx.Commit();
        });
        QVERIFY(!ok);
        QVERIFY(window.isEnabled());
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(!boxes[0].detail.isEmpty(), qPrintable(boxes[0].text));
        QVERIFY(!t.conn().InTransaction());
        QCOMPARE(t.Count("item"), 3);
        QCOMPARE(t.Count("sale"), 0);
        QCOMPARE(Codes(ds), QStringList({"A", "B", "C"}));
        QCOMPARE(ds.state(), db::DataSet::State::Browse);
        QCOMPARE(card.state(), db::DataSet::State::Browse);
        QCOMPARE(card.AsString("name"), QString("Alpha"));

        QVERIFY(ui::Guarded(&window, [&] {
            db::Transaction tx;
            ds.Append();
            ds.SetValue("code", "N");
            ds.Post();
            tx.Commit();
        }));
        QCOMPARE(t.Count("item", "code = 'N'"), 1);
        QCOMPARE(Codes(ds), QStringList({"A", "B", "C", "N"}));
    }

    // A re-read that no longer finds the current row leaves no row current:
    // the grid highlights none, a card following it empties, and a write
    // refuses instead of falling onto the next row. A row still there is
    // kept, found by its key or, without one, by every value it held.
    void aReReadKeepsItsRowOrNone_data() {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("meanwhile");  // B's statement on row "B"
        QTest::addColumn<bool>("byRollback");    // the re-read of a refused save, else Requery
        QTest::addColumn<bool>("kept");
        QTest::newRow("deleted, read again") << true << "DELETE FROM item WHERE code = 'B'" << false << false;
        QTest::newRow("deleted, a save refused") << true << "DELETE FROM item WHERE code = 'B'" << true << false;
        QTest::newRow("renamed, read again") << true << "UPDATE item SET name = 'Other' WHERE code = 'B'" << false
                                             << true;
        QTest::newRow("no key, deleted") << false << "DELETE FROM item WHERE code = 'B'" << false << false;
        QTest::newRow("no key, renamed") << false << "UPDATE item SET name = 'Other' WHERE code = 'B'" << false
                                         << false;
        QTest::newRow("no key, another row renamed") << false << "UPDATE item SET name = 'Other' WHERE code = 'C'"
                                                     << false << true;
    }
    void aReReadKeepsItsRowOrNone() {
        QFETCH(bool, keyed);
        QFETCH(QString, meanwhile);
        QFETCH(bool, byRollback);
        QFETCH(bool, kept);
        TwoWorkstations w;
        auto& [t, b, keyedRows, window] = w;
        db::DataSet plain;  // a list without a key
        plain.Open("SELECT code, name, price FROM item ORDER BY code");
        db::DataSet& ds = keyed ? keyedRows : plain;
        ui::Grid grid(&window);
        grid.SetDataSet(&ds);
        QList<int> shown;
        connect(&grid, &ui::Grid::RowShown, &grid, [&](int row) { shown << row; });
        QLineEdit name(&window);
        ui::Card card;
        card.Text("name", &name);
        connect(&grid, &ui::Grid::RowShown, &grid, [&] { card.Show(ds); });
        QVERIFY(ds.Locate("code", "B"));
        QCOMPARE(name.text(), QString("Beta"));
        shown.clear();

        b.Exec(meanwhile);
        if (byRollback) QVERIFY(!Save(window, ds, "name", "first try"));
        else ds.Requery();
        QCOMPARE(testsupport::MessageTexts(), byRollback ? QStringList{kChanged} : QStringList());
        if (kept) {
            QCOMPARE(ds.AsString("code"), QString("B"));
            QCOMPARE(shown, QList<int>{1});
            QCOMPARE(grid.View()->currentIndex().row(), 1);
            return;
        }
        QCOMPARE(ds.Row(), -1);
        QVERIFY(!ds.HasCurrentRow());
        const bool deleted = meanwhile.startsWith("DELETE");
        QCOMPARE(ds.RecordCount(), deleted ? 2 : 3);
        QCOMPARE(shown, QList<int>{-1});
        QCOMPARE(name.text(), QString());
        QVERIFY(!grid.View()->currentIndex().isValid());
        QVERIFY(grid.View()->selectionModel()->selectedRows().isEmpty());
        // every way of writing the row refuses; C, now where B was, keeps its name
        const QString before = t.conn().Scalar("SELECT name FROM item WHERE code = 'C'").toString();
        auto refusal = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const db::DbError& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { ds.Value("code"); }), db::DataSet::NoCurrentRow());
        if (keyed) {
            QVERIFY(!Save(window, ds, "name", "second try"));
            QCOMPARE(testsupport::MessageTexts(), QStringList{kChanged});
            QCOMPARE(refusal([&] { ds.Delete(); }), kNotDeleted);
        }
        QCOMPARE(t.conn().Scalar("SELECT name FROM item WHERE code = 'C'").toString(), before);
        QCOMPARE(t.Count("item"), deleted ? 2 : 3);
        // the operator picks a row again
        QVERIFY(ds.Locate("code", "C"));
        QCOMPARE(name.text(), before);
        QCOMPARE(grid.View()->currentIndex().row(), ds.Row());
    }

    // Closing a data set empties what follows its grid's row.
    void closingEmptiesTheCard() {
        TwoWorkstations w;
        auto& [t, b, ds, window] = w;
        ui::Grid grid(&window);
        grid.SetDataSet(&ds);
        QList<int> shown;
        connect(&grid, &ui::Grid::RowShown, &grid, [&](int row) { shown << row; });
        QVERIFY(ds.Locate("code", "B"));
        shown.clear();
        ds.Close();
        QCOMPARE(shown, QList<int>{-1});
    }
};

VELDOR_TEST_MAIN(WritebackTest)
#include "writeback_test.moc"
