/*
 * Helpers for the fee query tests: they write rows straight into the ledger and register tables,
 * make matching costdata updates fail, run a statement from a second connection that holds its
 * transaction open while a callback runs, set the query window's conditions, and reduce a result
 * set to sorted "name year" lines.
 */
#include "QueryFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "queries/Sfcx.h"

namespace queries_test {

namespace {

void Insert(testsupport::Program& p, const QString& table, const QMap<QString, QVariant>& values) {
    QStringList marks;
    // One placeholder per value; QMap keys() and values() come out in the same key order, so
    // {idnum, stuname} gives "(idnum, stuname) values (?, ?)" with binds aligned.
    for (int i = 0; i < values.size(); ++i) marks << "?";
    p.Exec("insert into " + table + " (" + values.keys().join(", ") + ") values (" + marks.join(", ") + ")",
           values.values());
}

}  // namespace

void Ledger(testsupport::Program& p, const QMap<QString, QVariant>& values) { Insert(p, "costdata", values); }

void Register(testsupport::Program& p, const QMap<QString, QVariant>& values, const QString& table) {
    Insert(p, table, values);
}

void RefuseUpdates(testsupport::Program& p, const QString& condition) {
    if (testsupport::Backend() == db::Backend::PostgreSQL) {
        // The condition may use new.<column> on both servers; PostgreSQL needs a trigger function
        // that raises, SQLite a WHEN clause with raise(abort).
        p.Exec("create function refuse() returns trigger as $$ begin if " + condition +
               " then raise exception 'refused'; end if; return new; end $$ language plpgsql");
        p.Exec("create trigger refuse before update on costdata for each row execute function refuse()");
    } else {
        p.Exec("create trigger refuse before update on costdata when " + condition +
               " begin select raise(abort, 'refused'); end");
    }
}

void WhileAnotherWrites(testsupport::Program& p, const QString& sql, const QVariantList& binds,
                        const std::function<void()>& meanwhile) {
    const db::ConnectionSettings settings = p.t.settings();
    enum { Waiting, Written, Failed };
    // Written by the other thread, polled by this one; it leaves Waiting once the statement ran,
    // holding its locks, or threw.
    std::atomic<int> state = Waiting;
    std::atomic<bool> over = false;  // meanwhile has run
    QString failed;
    std::thread other([&] {
        try {
            db::Connection c;
            c.Open(settings);
            db::Transaction tx(&c);
            c.Exec(sql, binds);
            state = Written;
            // PostgreSQL: until the window waits for the rows, or ran without
            // waiting; SQLite shows no waiting session: a while
            if (c.IsPostgres())
                while (!over && !testsupport::BlocksAnother(c)) QThread::msleep(5);
            else
                QThread::msleep(300);
            tx.Commit();
        } catch (const db::DbError& e) {
            failed = e.message() + " " + e.detail();
            state = Failed;
        }
    });
    while (state == Waiting) QThread::msleep(10);
    if (state == Written) meanwhile();
    // Set after meanwhile returns, so the PostgreSQL loop stops polling even when meanwhile never
    // blocked.
    over = true;
    other.join();
    // failed is read only after join, so the thread's write is complete.
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void SetConditions(const Settings& settings) {
    for (QComboBox* box : sfcx->GroupBox1->findChildren<QComboBox*>()) box->setEditText(QString());
    for (QLineEdit* edit : {sfcx->Edit1, sfcx->Edit2, sfcx->Edit3, sfcx->Edit4}) edit->clear();
    sfcx->CheckBox1->setChecked(false);
    sfcx->CheckBox2->setChecked(false);
    sfcx->RadioButton1->setChecked(true);
    for (const auto& [name, text] : settings) {
        QWidget* w = sfcx->findChild<QWidget*>(name);
        // QVERIFY2 returns early on an unknown control name, naming it in the failure.
        QVERIFY2(w, qPrintable(name));
        if (auto* box = qobject_cast<QComboBox*>(w)) box->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
        else if (auto* check = qobject_cast<QAbstractButton*>(w)) check->setChecked(text == "1");
    }
}

void Query(const Settings& settings) {
    SetConditions(settings);
    testsupport::Click(sfcx, "ToolButton1");
}

QStringList NamesAndYears(const db::DataSet* rows) {
    QStringList found;
    if (!rows->Active()) return found;
    const int name = rows->FieldIndex("stuname"), year = rows->FieldIndex("schoolyear");
    for (int r = 0; r < rows->RecordCount(); ++r)
        found << db::DefaultText(rows->Value(r, name)) + " " + db::DefaultText(rows->Value(r, year));
    // Sorted so the expected lists do not depend on the query's row order.
    found.sort();
    return found;
}

}  // namespace queries_test
