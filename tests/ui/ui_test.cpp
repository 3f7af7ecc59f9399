// UI services: the grid's footer, key navigation between controls.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/KeyNavigation.h"
#include "support/TestSupport.h"

using testsupport::TestDb;

class UiTest : public QObject {
    Q_OBJECT
private slots:
    void footerSumsAreExactToTheFen() {
        TestDb t;
        t.conn().Exec("CREATE TABLE pay (name VARCHAR(20), tuition NUMERIC(14,2), note VARCHAR(10))");
        // amounts that floating point sums get wrong
        for (const char* a : {"0.10", "0.20", "1234567.89", "0.01", "-0.05", "1234.56"})
            t.conn().Exec("INSERT INTO pay (name, tuition, note) VALUES ('x', ?, 'n')", {a});
        t.conn().Exec("INSERT INTO pay (name, tuition) VALUES ('y', NULL)");
        db::DataSet ds;
        ui::Grid grid;
        grid.SetDataSet(&ds);
        ds.Open("SELECT name AS \"姓名\", tuition AS \"学费\", note FROM pay");
        ds.SetFieldVisible("note", false);
        grid.ShowTotals("姓名", {"学费"});
        QCOMPARE(grid.VisibleColumns(), QList<int>({0, 1}));
        QCOMPARE(grid.ColumnCaption(1), QString("学费"));
        QCOMPARE(grid.FooterText(0), QString("7"));  // the count replaces "合计" under the count column
        QCOMPARE(grid.FooterText(1), QString("1235802.71"));
        QCOMPARE(grid.FooterText(2), QString());

        grid.ShowTotals("note", {"学费"});
        QCOMPARE(grid.FooterText(0), QString("合计"));
        // the sum follows the rows
        ds.Open("SELECT name AS \"姓名\", tuition AS \"学费\", note FROM pay WHERE tuition < ?", {"1"});
        QCOMPARE(grid.FooterText(1), QString("0.26"));
        grid.SetFooterRowCount(0);
        QCOMPARE(grid.FooterText(1), QString());

    }

    void picturesDecode() {
        Q_INIT_RESOURCE(resources);
        const QImage splash = ui::LoadJpeg(":/pictures/splash.jpg");
        QCOMPARE(splash.size(), QSize(535, 350));
        const QImage band = ui::LoadJpeg(":/pictures/coolbar.jpg");
        QVERIFY(!band.isNull());
        QVERIFY(qGray(band.pixel(0, 0)) > 200);  // a light picture, not black
        QVERIFY(ui::DecodeJpeg("not a picture").isNull());
        QVERIFY(ui::DecodeJpeg(QByteArray("\xff\xd8\xff\xe0", 4)).isNull());  // truncated
    }

    void enterAndArrowsMoveBetweenControls() {
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* a = new QLineEdit(&window);
        auto* b = new QComboBox(&window);
        auto* c = new QLineEdit(&window);
        b->setEditable(true);
        b->addItems({"1", "2"});
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c)})
            layout->addWidget(w);
        ui::InstallKeyNavigation(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), c);
        QCOMPARE(b->currentIndex(), 0);  // the arrow moved the focus, not the list
        QTest::keyClick(c, Qt::Key_Up);
        QVERIFY(QApplication::focusWidget() == b || b->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), c);
        // Enter on a button with the focus presses it, whatever its default setting
        auto* ok = new QPushButton("ok", &window);
        ok->setAutoDefault(false);
        layout->addWidget(ok);
        ui::InstallKeyNavigation(&window);
        int clicks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }
};

VELDOR_TEST_MAIN(UiTest)
#include "ui_test.moc"
