// Moving between rows never writes, and no exception ends the program.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/files/CopyFile.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

using testsupport::TestDb;

class NavigationTest : public QObject {
    Q_OBJECT
private:
    static void ClickRow(ui::Grid& grid, int row) {
        const QRect cell = grid.View()->visualRect(grid.DataSet()->index(row, 1));
        QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static QStringList Names(TestDb& t) {
        QStringList names;
        QSqlQuery q = t.conn().Exec("SELECT code || '=' || name FROM item ORDER BY code");
        while (q.next()) names << q.value(0).toString();
        return names;
    }

private slots:
    // The row being edited is deleted by another workstation, then the
    // operator clicks another row: nothing is written, nothing fails, and the
    // grid goes on working.
    void movingAwayFromAnEditWritesNothing() {
        TestDb t;
        schema::ExecDdl(t.conn(), "CREATE TABLE item (xid {ID}, code VARCHAR(10) NOT NULL, name VARCHAR(40))");
        for (const char* code : {"A", "B", "C"}) t.conn().Exec("INSERT INTO item (code, name) VALUES (?, 'n')", {code});
        db::Connection other;
        other.Open(t.settings());
        db::DataSet ds;
        ui::Grid grid;
        grid.resize(500, 300);
        grid.SetDataSet(&ds);
        ds.SetBaseTable("item", {"xid"}, "xid");
        ds.Open("SELECT xid, code, name FROM item ORDER BY code");
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        ds.Edit();
        ds.SetValue("name", "typed");
        other.Exec("DELETE FROM item WHERE code = 'A'");
        ClickRow(grid, 2);
        QCOMPARE(ds.state(), db::DataSet::State::Browse);
        QCOMPARE(ds.AsString("code"), QString("C"));
        QCOMPARE(ds.Value(0, 2).toString(), QString("n"));  // the typed value is gone
        QCOMPARE(Names(t), QStringList({"B=n", "C=n"}));
        QCOMPARE(testsupport::MessageTexts(), QStringList());

        // the grid goes on: another click, and a save in a handler
        ClickRow(grid, 1);
        QCOMPARE(ds.AsString("code"), QString("B"));
        QVERIFY(ui::Guarded(nullptr, [&] {
            db::Transaction tx;
            ds.Edit();
            ds.SetValue("name", "saved");
            ds.Post();
            tx.Commit();
        }));
        QCOMPARE(Names(t), QStringList({"B=saved", "C=n"}));

        // moves made by code do not write either; an appended row goes away
        ds.Edit();
        ds.SetValue("name", "not saved");
        ds.Next();
        QCOMPARE(ds.Value(1, 2).toString(), QString("saved"));
        ds.Append();
        ds.SetValue("code", "D");
        QVERIFY(ds.Locate("code", "B"));
        QCOMPARE(ds.RecordCount(), 3);
        ds.Append();
        ds.SetValue("code", "E");
        ds.First();
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(Names(t), QStringList({"B=saved", "C=n"}));
        QCOMPARE(testsupport::MessageTexts(), QStringList());
    }

    // An exception that leaves an event handler without a guard shows the
    // error box; the program and its window go on.
    void escapedExceptionShowsTheErrorBox_data() {
        QTest::addColumn<bool>("database");
        QTest::newRow("database error") << true;
        QTest::newRow("other exception") << false;
    }

    // A failed copy says in Chinese what failed; the system's English words
    // are the box's details.
    void fileErrorsReadInChinese() {
        QTemporaryDir dir;
        const QString source = dir.filePath("a.dat"), notAFolder = dir.filePath("b.dat");
        for (const QString& f : {source, notAFolder}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QWidget window;
        QVERIFY(!ui::Guarded(&window, [&] { files::CopyInto(source, notAFolder); }));
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("无法将 %1 复制到 %2：无法打开或建立文件。")
                                    .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(notAFolder)));
        QVERIFY(!boxes[0].detail.isEmpty());
    }
    void escapedExceptionShowsTheErrorBox() {
        QFETCH(bool, database);
        QWidget window;
        QVERIFY(testsupport::ShowActive(&window));
        window.setEnabled(false);
        QTimer::singleShot(0, &window, [database] {
            if (database) throw db::DbError(QStringLiteral("数据库已满，保存失败。"), "database or disk is full");
            throw std::runtime_error("out of range");
        });
        QList<ui::RecordedMessage> boxes;
        QTRY_VERIFY((boxes += testsupport::Messages(), !boxes.isEmpty()));
        QCOMPARE(boxes.size(), 1);
        // a library's English goes into the details under a line of ours
        QCOMPARE(boxes[0].text, database ? QStringLiteral("数据库已满，保存失败。") : QStringLiteral("程序内部出错，操作没有完成。"));
        QCOMPARE(boxes[0].detail, database ? QStringLiteral("database or disk is full") : QStringLiteral("out of range"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY(window.isEnabled());
        bool later = false;
        QTimer::singleShot(0, &window, [&] { later = true; });
        QTRY_VERIFY(later);
    }
};

VELDOR_TEST_MAIN(NavigationTest)
#include "navigation_test.moc"
