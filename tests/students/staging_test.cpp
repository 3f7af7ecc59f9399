// Rows set from the first matching source row, only where a value changes,
// in each form the statement takes on each back end.
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/Planner.h"
#include "students/Staging.h"
#include "support/TestSupport.h"

using testsupport::TestDb;

namespace {

// Work rows 1..4 and their source rows: row 1 has two (the lower "o" comes
// first), row 2 one with the value it already holds as NULL against "",
// row 3 none, row 4 one but is not among the rows that may change.
void Fill(db::Connection& c) {
    c.Exec("CREATE TEMP TABLE rows_ (xid INTEGER PRIMARY KEY, code TEXT, name TEXT, open_ INTEGER)");
    c.Exec("INSERT INTO rows_ VALUES (1, 'a', 'old', 1), (2, 'b', '', 1), (3, 'c', 'kept', 1), (4, 'd', 'shut', 0)");
    c.Exec("CREATE TEMP TABLE src (code TEXT, name TEXT, o INTEGER)");
    c.Exec("INSERT INTO src VALUES ('a', 'second', 2), ('a', 'first', 1), ('b', NULL, 1), ('d', 'never', 1)");
}

QStringList Names(db::Connection& c) {
    QStringList names;
    QSqlQuery q = c.Exec("SELECT COALESCE(name, '<null>') FROM rows_ ORDER BY xid");
    while (q.next()) names << q.value(0).toString();
    return names;
}

}  // namespace

class StagingTest : public QObject {
    Q_OBJECT
private slots:
    void firstSourceRowOnlyWhereChanged() {
        TestDb t;
        Fill(t.conn());
        const int changed = students::UpdateChanged(t.conn(), {.table = "rows_",
                                                               .key = "xid",
                                                               .columns = {"name"},
                                                               .values = {"s.name"},
                                                               .from = "src s",
                                                               .match = "s.code = rows_.code",
                                                               .order = "s.o",
                                                               .where = "rows_.open_ = 1"});
        QCOMPARE(changed, 1);
        QCOMPARE(Names(t.conn()), (QStringList{"first", "", "kept", "shut"}));
    }

    void uniqueSourceByJoin() {
        TestDb t;
        Fill(t.conn());
        const int changed = students::UpdateChanged(t.conn(), {.table = "rows_",
                                                               .key = "xid",
                                                               .columns = {"name", "code"},
                                                               .values = {"s.name", "s.code"},
                                                               .from = "src s",
                                                               .match = "s.code = rows_.code AND s.o = ?",
                                                               .where = "rows_.open_ = 1",
                                                               .binds = {1},
                                                               .unique = true});
        QCOMPARE(changed, 1);
        QCOMPARE(Names(t.conn()), (QStringList{"first", "", "kept", "shut"}));
    }

    // The statement's count comes back, and the planner's settings of the
    // transaction are as before for the statements after it.
    void joinedByHashRestoresTheSettings() {
        TestDb t;
        db::Connection& c = t.conn();
        Fill(c);
        db::Transaction tx(&c);
        auto joins = [&c] {
            return c.Scalar("SELECT current_setting('enable_nestloop') || current_setting('enable_mergejoin')").toString();
        };
        const QString before = c.IsPostgres() ? joins() : QString();
        QString during;
        const int changed = db::JoinedByHash(c, [&] {
            if (c.IsPostgres()) during = joins();
            return c.ExecAffected("UPDATE rows_ SET name = 'x' WHERE code IN (SELECT code FROM src)");
        });
        QCOMPARE(changed, 3);
        if (c.IsPostgres()) {
            QCOMPARE(during, QStringLiteral("offoff"));
            QCOMPARE(joins(), before);
        }
        tx.Commit();
    }
};

VELDOR_TEST_MAIN(StagingTest)
#include "staging_test.moc"
