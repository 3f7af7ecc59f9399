// UI services: the window base, the edit bar, field bindings, the grid and
// its row events, key navigation, the test harness's clicks, Chinese texts.
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/ui/PickList.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// A window that counts its showings and closings.
class CountingWindow : public ui::Window {
public:
    CountingWindow() {
        auto* layout = new QVBoxLayout(this);
        ok = new QPushButton("ok", this);
        ok->setObjectName("ok");
        unwired = new QPushButton("unwired", this);
        unwired->setObjectName("unwired");
        layout->addWidget(ok);
        layout->addWidget(unwired);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    void FormShow() override { ++shown; }
    void FormClose() override { ++closed; }
    QPushButton* ok;
    QPushButton* unwired;  // its handler was never connected
    int shown = 0;
    int closed = 0;
};

// A grid on a data set, laid out in a plain window.
struct GridInWindow {
    QWidget window;
    db::DataSet data;
    ui::Grid* grid;
    GridInWindow() : grid(new ui::Grid(&window)) {
        (new QVBoxLayout(&window))->addWidget(grid);
        grid->SetDataSet(&data);
    }
};

}  // namespace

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
        const QStringList seen = GridRows(&grid);  // titles, 7 rows, the footer
        QCOMPARE(seen.size(), 9);
        QCOMPARE(seen.first(), QString("姓名|学费"));
        QCOMPARE(seen.last(), QString("7|1235802.71"));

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
        QVERIFY(ShowActive(&window));
        a->setFocus();
        QVERIFY(Press(a, Qt::Key_Return));
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(Press(QApplication::focusWidget(), Qt::Key_Down));
        QCOMPARE(QApplication::focusWidget(), c);
        QCOMPARE(b->currentIndex(), 0);  // the arrow moved the focus, not the list
        QVERIFY(Press(c, Qt::Key_Up));
        QVERIFY(QApplication::focusWidget() == b || b->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(Press(QApplication::focusWidget(), Qt::Key_Enter));
        QCOMPARE(QApplication::focusWidget(), c);
        // Enter on a button with the focus presses it, whatever its default setting
        auto* ok = new QPushButton("ok", &window);
        ok->setAutoDefault(false);
        layout->addWidget(ok);
        ui::InstallKeyNavigation(&window);
        int clicks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
        ok->setFocus();
        QVERIFY(Press(ok, Qt::Key_Return));
        QCOMPARE(clicks, 1);
    }

    // However a window is shown and closed, its handlers run once each.
    void formShowAndFormCloseRunOncePerShowing() {
        CountingWindow w;
        w.Place(ui::Placement::CentreOnScreen, {300, 200});
        QCOMPARE(w.minimumSize(), QSize(300, 200));
        QCOMPARE(w.maximumSize(), QSize(300, 200));
        w.show();
        w.show();  // already shown: no second showing
        QCOMPARE(w.shown, 1);
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY((w.geometry().center() - screen.center()).manhattanLength() <= 4);
        w.close();
        w.close();
        QCOMPARE(w.closed, 1);
        // modally, closed by each of its ways
        const QList<std::function<void(QWidget*)>> ways = {
            [](QWidget* m) { m->close(); },
            [](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); },
            [](QWidget* m) { Click(m, "ok"); },
            [](QWidget* m) { static_cast<QDialog*>(m)->reject(); },
        };
        for (const auto& close : ways) RunModal([&] { w.exec(); }, close);
        QCOMPARE(w.shown, 5);
        QCOMPARE(w.closed, 5);
        QVERIFY(!w.isVisible());
    }

    void runShowsWhatABodyThrows() {
        StrictQueues strict;
        CountingWindow w;
        w.show();
        w.setEnabled(false);  // as a handler does while it works
        Reply();
        QVERIFY(!w.Run([] { throw db::DbError("出错了"); }));
        QCOMPARE(Boxes(), QStringList{"错误信息|error|出错了"});
        QVERIFY(w.isEnabled());
        QVERIFY(w.Run([] {}));
        Reply(ui::Answer::No);
        QVERIFY(!w.Ask("删除吗？"));
        w.Info("好了。");  // nobody answers it: the strict queue tells
        QCOMPARE(Boxes(), (QStringList{"提示|question|删除吗？", "提示信息|exclamation|好了。"}));
        QCOMPARE(StrictQueues::Problems(), QString("a box nobody answered: 提示信息|exclamation|好了。"));
        w.close();
    }

    // Write commits at the end, or leaves nothing of a failed body: also no
    // row the database refused in a data set.
    void writeRunsInOneTransaction() {
        TestDb t;
        t.conn().Exec("CREATE TABLE codes (code VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(10))");
        CountingWindow w;
        auto* data = new db::DataSet(&w);
        data->SetBaseTable("codes", {"code"});
        data->Open("SELECT code, name FROM codes");
        QVERIFY(w.Write([&] { t.conn().Exec("INSERT INTO codes VALUES ('a', 'x')"); }));
        QVERIFY(!w.Write([&] {
            t.conn().Exec("INSERT INTO codes VALUES ('b', 'y')");
            data->Append();
            data->SetValue("code", "a");  // taken
            data->Post();
        }));
        QCOMPARE(MessageTexts().size(), 1);
        QCOMPARE(t.Count("codes"), 1);
        // the data set is read again as the database holds it: the committed row only
        QCOMPARE(data->RecordCount(), 1);
        QCOMPARE(data->state(), db::DataSet::State::Browse);
        QVERIFY(!t.conn().InTransaction());

        // a posting says what failed and that nothing of it was changed when
        // the engine failed; its own refusals stand as they are
        const ui::Failure posting{.undone = "记账失败，本次没有记账任何单据。"};
        QVERIFY(!w.Write([&] {
            t.conn().Exec("INSERT INTO codes VALUES ('c', 'z')");
            t.conn().Exec("INSERT INTO codes VALUES ('a', 'x')");
        }, posting));
        QList<ui::RecordedMessage> boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("记账失败，本次没有记账任何单据。"));
        QVERIFY2(boxes[0].detail.startsWith("数据重复"), qPrintable(boxes[0].detail));
        QCOMPARE(t.Count("codes"), 1);
        QVERIFY(!w.Write([] { throw db::DbError("其它工作站正在记账，请稍后再试。"); }, posting));
        QCOMPARE(MessageTexts(), QStringList{"其它工作站正在记账，请稍后再试。"});
    }

    // Click presses the real control: a button whose handler was never
    // connected, or one the operator cannot reach, fails the test.
    void clickFindsAMissingConnection() {
        CountingWindow w;
        QString why;
        QVERIFY(!TryClick(&w, "ok", &why));  // not shown
        QVERIFY2(why.contains("not shown"), qPrintable(why));
        w.show();
        QVERIFY(!TryClick(&w, "unwired", &why));
        QVERIFY2(why.contains("no handler"), qPrintable(why));
        QVERIFY(!TryClick(&w, "nothing", &why));
        w.ok->setEnabled(false);
        QVERIFY(!TryClick(&w, "ok", &why));
        QVERIFY2(why.contains("disabled"), qPrintable(why));
        w.ok->setEnabled(true);
        QVERIFY(TryClick(&w, "ok", &why));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // actions: menus and tool bars listening do not count as a handler
        w.show();
        auto* bar = new QToolBar(&w);
        QAction* wired = bar->addAction("wired");
        wired->setObjectName("wired");
        int triggered = 0;
        QObject::connect(wired, &QAction::triggered, [&] { ++triggered; });
        QAction* bare = bar->addAction("bare");
        bare->setObjectName("bare");
        QVERIFY(TryClick(&w, "wired", &why));
        QCOMPARE(triggered, 1);
        QVERIFY(!TryClick(&w, "bare", &why));
        w.close();
    }

    void editBarKeepsTheMode() {
        QWidget panel;
        auto* add = new QToolButton(&panel);
        auto* modify = new QToolButton(&panel);
        auto* save = new QToolButton(&panel);
        auto* remove = new QToolButton(&panel);
        auto* box = new QLineEdit(&panel);
        auto* query = new QPushButton(&panel);
        ui::EditBar bar(&panel, add, modify, save, remove);
        bar.SetCard({box});
        bar.SetBrowseOnly({query});
        auto state = [&] {
            return QStringList{add->text(), modify->text()}.join("/") + " " +
                   QString::number(add->isEnabled()) + QString::number(modify->isEnabled()) +
                   QString::number(save->isEnabled()) + QString::number(remove->isEnabled()) +
                   QString::number(box->isEnabled()) + QString::number(query->isEnabled());
        };
        QCOMPARE(state(), QString("增加/修改 110101"));
        QCOMPARE(bar.ToggleAdding(), ui::EditMode::Adding);
        QCOMPARE(state(), QString("放弃/修改 101010"));
        QCOMPARE(bar.ToggleAdding(), ui::EditMode::Browse);
        QCOMPARE(bar.ToggleModifying(), ui::EditMode::Modifying);
        QCOMPARE(state(), QString("增加/放弃 011010"));
        bar.Reshow();  // shown again while modifying: the mode stays, nothing can be typed
        QCOMPARE(bar.Mode(), ui::EditMode::Modifying);
        QCOMPARE(state(), QString("增加/放弃 010000"));
        QCOMPARE(bar.ToggleModifying(), ui::EditMode::Browse);
        QCOMPARE(state(), QString("增加/修改 110101"));
        // a bar without "增加"
        ui::EditBar partial(&panel, nullptr, modify, save, remove);
        QCOMPARE(partial.ToggleModifying(), ui::EditMode::Modifying);
    }

    // The card copies between its controls and the current row: trimmed
    // texts, the two halves of "code name" items, GBK-byte cuts, exact money.
    void cardBindsFieldsToControls() {
        TestDb t;
        t.conn().Exec("CREATE TABLE card (id INTEGER PRIMARY KEY, name VARCHAR(30), departno VARCHAR(10), "
                      "level VARCHAR(40), fee NUMERIC(14,2), paid BOOLEAN)");
        t.conn().Exec("INSERT INTO card VALUES (1, ' 张三 ', '01', '大学本科', 1234.5, ?)", {true});
        db::DataSet data;
        data.SetBaseTable("card", {"id"});
        data.Open("SELECT id, name, departno, level, fee, paid FROM card");
        QWidget panel;
        auto* name = new QLineEdit(&panel);
        auto* department = ui::NewPickList(&panel);
        auto* level = ui::NewPickList(&panel);
        auto* fee = new QLineEdit(&panel);
        auto* paid = new QCheckBox(&panel);
        ui::Card card;
        card.Text("name", name)
            .Code("departno", department, [](const QString& no) { return ui::PickListItem(no, "计算机系"); })
            .Name("level", level, {}, 10)
            .Amount("fee", fee)
            .Check("paid", paid);
        card.Show(data);
        QCOMPARE(name->text(), QString(" 张三 "));  // as the database holds it
        QCOMPARE(department->currentText(), QString("01 计算机系"));
        QCOMPARE(level->currentText(), QString("大学本科"));
        QCOMPARE(fee->text(), QString("1234.5"));
        QVERIFY(paid->isChecked());

        name->setText("  李四\t");
        department->setEditText("02 外语系");
        level->setEditText("01 成人高等教育大学本科");  // 22 bytes in GBK: cut to 10
        fee->setText("0.10");
        paid->setChecked(false);
        data.Edit();
        card.Store(data);
        data.Post();
        QCOMPARE(t.Count("card", "name = '李四' AND departno = '02' AND level = '成人高等教' AND paid = ?", {false}), 1);
        QCOMPARE(db::Money::FromVariant(t.conn().Scalar("SELECT fee FROM card")).Fen(), qint64(10));

        // a box without an amount refuses the values; an empty card stores empty texts
        fee->setText("12,5");
        QVERIFY_THROWS_EXCEPTION(db::DbError, card.Values());
        card.Clear({fee});
        QCOMPARE(fee->text(), QString("12,5"));
        QVERIFY(name->text().isEmpty() && department->currentIndex() == -1 && !paid->isChecked());
        card.Clear();
        fee->setText("0");
        const auto values = card.Values().mid(0, 3);
        for (const auto& [field, value] : values) QVERIFY2(!value.isNull() && value.toString().isEmpty(), qPrintable(field));
        QCOMPARE(ui::GbkLeft("ab成人", 3), QString("ab"));
        QCOMPARE(ui::GbkLeft("ab成人", 4), QString("ab成"));
        data.Close();
        card.Show(data);
        QVERIFY(name->text().isEmpty() && fee->text().isEmpty());
    }

    // The grid tells a move of the operator once; the program's own moves
    // are not told; what its slot throws is shown, not passed on.
    void gridTellsEachRowChangeOnce() {
        TestDb t;
        t.conn().Exec("CREATE TABLE r (n INTEGER)");
        for (int i = 0; i < 4; ++i) t.conn().Exec("INSERT INTO r VALUES (?)", {i});
        CountingWindow w;
        auto* layout = static_cast<QVBoxLayout*>(w.layout());
        db::DataSet data;
        auto* grid = new ui::Grid(&w);
        layout->addWidget(grid);
        grid->SetDataSet(&data);
        data.Open("SELECT n FROM r ORDER BY n");
        QList<int> told;
        QObject::connect(grid, &ui::Grid::RowChanged, [&](int row) {
            told << row;
            if (row == 3) throw db::DbError("坏行");
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ClickRow(grid, 2);
        ClickRow(grid, 2);
        QCOMPARE(told, QList<int>{2});
        QCOMPARE(data.Row(), 2);
        data.Locate("n", 1);  // the program moves: not told, but the grid follows
        QCOMPARE(grid->View()->currentIndex().row(), 1);
        QCOMPARE(told, QList<int>{2});
        ClickRow(grid, 1);  // the operator clicks the row the program moved to
        QCOMPARE(told, (QList<int>{2, 1}));
        grid->View()->setFocus();
        QTest::keyClick(grid->View(), Qt::Key_Down);  // the arrows move rows, not the focus
        QCOMPARE(told, (QList<int>{2, 1, 2}));
        QCOMPARE(QApplication::focusWidget(), grid->View());
        ui::testing::ClearMessages();
        QTest::keyClick(grid->View(), Qt::Key_Down);
        QCOMPARE(MessageTexts(), QStringList{"坏行"});
        QCOMPARE(GridRows(grid), (QStringList{"n", "0", "1", "2", "3"}));
        w.close();
    }

    // Whoever moves the grid's row, the window hears it, and the row told
    // last is the one the data set is on: a box filled from the signal shows
    // the row a save would write. An edit bar's card follows it while
    // browsing and keeps what is typed while modifying.
    void gridTellsEveryMoveOfItsRow_data() {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("shown");  // what the box shows afterwards
        QTest::newRow("the operator's click") << "click 3" << "3";
        QTest::newRow("opened again") << "open" << "0";
        QTest::newRow("read again, the row gone: none") << "requery" << "";
        QTest::newRow("sorted by a heading") << "sort" << "0";
        QTest::newRow("Locate") << "locate" << "1";
        QTest::newRow("the program's own move") << "first" << "3";
        QTest::newRow("the row deleted") << "delete" << "1";
        QTest::newRow("opened on no rows") << "none" << "";
    }
    void gridTellsEveryMoveOfItsRow() {
        QFETCH(QString, move);
        QFETCH(QString, shown);
        TestDb t;
        t.conn().Exec("CREATE TABLE r (n INTEGER PRIMARY KEY, k INTEGER)");
        for (int i = 0; i < 4; ++i) t.conn().Exec("INSERT INTO r VALUES (?, ?)", {i, 3 - i});
        CountingWindow w;
        auto* layout = static_cast<QVBoxLayout*>(w.layout());
        db::DataSet data;
        data.SetBaseTable("r", {"n"});
        auto* grid = new ui::Grid(&w);
        layout->addWidget(grid);
        grid->SetDataSet(&data);
        grid->SortOnTitleClick({}, "k");
        const QString select = "SELECT n, k FROM r";
        data.Open(select + " order by k");
        auto* box = new QLineEdit(&w);
        layout->addWidget(box);
        QList<int> told;
        QObject::connect(grid, &ui::Grid::RowShown, [&](int row) {
            told << row;
            box->setText(row < 0 ? QString() : data.AsString("n"));
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ClickRow(grid, 1);  // n = 2
        QCOMPARE(box->text(), QString("2"));
        told.clear();
        if (move == "click 3") ClickRow(grid, 0);
        if (move == "open") data.Open(select + " order by n");
        if (move == "requery") {
            t.conn().Exec("DELETE FROM r WHERE n = 2");
            data.Requery();
        }
        if (move == "sort") grid->SortBy(data.FieldIndex("n"));
        if (move == "locate") data.Locate("n", 1);
        if (move == "first") data.First();
        if (move == "delete") QVERIFY(data.DeleteRow(data.Row()));
        if (move == "none") data.Open(select + " where n > 9");
        QCOMPARE(box->text(), shown);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), shown.isEmpty() ? -1 : data.Row());
        if (!shown.isEmpty()) QCOMPARE(grid->View()->currentIndex().row(), data.Row());
        else QVERIFY(!grid->View()->currentIndex().isValid());

        // a card under an edit bar: filled while browsing, kept while modifying
        auto* modify = new QToolButton(&w);
        auto* save = new QToolButton(&w);
        auto* card = new QLineEdit(&w);
        ui::EditBar bar(&w, nullptr, modify, save, nullptr);
        bar.SetCard({card});
        bar.SetRows(grid, [&] { card->setText(data.IsEmpty() ? QString() : data.AsString("n")); });
        data.Open(select + " order by n");
        data.Last();
        QCOMPARE(card->text(), data.AsString("n"));
        bar.ToggleModifying();
        card->setText("typed");
        data.First();
        QCOMPARE(card->text(), QString("typed"));
        bar.Browse();
        QCOMPARE(card->text(), QString("0"));
        w.close();
    }

    // Frozen leading columns stay at the left over the grid: as wide as the
    // grid's own, scrolled with its rows, hidden columns left out; a click
    // on them is a click on the grid.
    void frozenColumnsStayInView() {
        TestDb t;
        t.conn().Exec("CREATE TABLE f (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e INTEGER)");
        for (int i = 0; i < 60; ++i) t.conn().Exec("INSERT INTO f VALUES (?, ?, ?, ?, ?)", {i, i, i, i, i});
        CountingWindow w;
        auto* layout = static_cast<QVBoxLayout*>(w.layout());
        db::DataSet data;
        auto* grid = new ui::Grid(&w);
        layout->addWidget(grid);
        grid->SetDataSet(&data);
        data.Open("SELECT a, b, c, d, e FROM f ORDER BY a");
        grid->SetFrozenColumns(2);
        w.resize(200, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* frozen = grid->FrozenView();
        QVERIFY(frozen && frozen->isVisible());
        QCOMPARE(frozen->model(), grid->View()->model());
        QCOMPARE(frozen->selectionModel(), grid->View()->selectionModel());
        QList<bool> hidden;
        for (int c = 0; c < 5; ++c) hidden << frozen->isColumnHidden(c);
        QCOMPARE(hidden, (QList<bool>{false, false, true, true, true}));
        grid->View()->setColumnWidth(1, 77);
        QCOMPARE(frozen->columnWidth(1), 77);
        QCOMPARE(frozen->width(), grid->ColumnWidth(0) + 77);
        QCOMPARE(frozen->x(), grid->View()->frameWidth() + grid->View()->verticalHeader()->width());

        grid->View()->verticalScrollBar()->setValue(20);
        QCOMPARE(frozen->verticalScrollBar()->value(), 20);
        grid->View()->horizontalScrollBar()->setValue(grid->View()->horizontalScrollBar()->maximum());
        QCOMPARE(frozen->x(), grid->View()->frameWidth() + grid->View()->verticalHeader()->width());

        QList<int> told;
        QObject::connect(grid, &ui::Grid::RowChanged, [&](int row) { told << row; });
        const QModelIndex cell = frozen->model()->index(25, 0);
        frozen->scrollTo(cell);
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(cell).center());
        QCOMPARE(data.Row(), 25);
        QCOMPARE(told, QList<int>{25});

        data.SetFieldVisible("b", false);
        grid->Refresh();
        QVERIFY(frozen->isColumnHidden(1));
        QCOMPARE(frozen->width(), grid->ColumnWidth(0));
        grid->SetFrozenColumns(0);
        QVERIFY(!frozen->isVisible());
        w.close();
    }

    // A column is as wide as its title drawn in the heading's own font,
    // also when the title is given after the rows are read; a click on a
    // title sorts the rows by its column and keeps the widths.
    void titlesFitAndSort() {
        TestDb t;
        t.conn().Exec("CREATE TABLE s (state VARCHAR(10), n INTEGER)");
        for (int i = 0; i < 3; ++i) t.conn().Exec("INSERT INTO s VALUES (?, ?)", {QStringLiteral("在读"), 3 - i});
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        db::DataSet data;
        auto* grid = new ui::Grid(&w);
        layout->addWidget(grid);
        QHeaderView* header = grid->View()->horizontalHeader();
        QFont bold = header->font();
        bold.setPointSize(bold.pointSize() * 2);
        bold.setBold(true);
        header->setFont(bold);
        grid->SetDataSet(&data);
        grid->SortOnTitleClick();
        data.Open("SELECT state, n FROM s");
        data.SetDisplayLabel("state", QStringLiteral("学习状态"));
        const int title = QFontMetrics(bold).horizontalAdvance(QStringLiteral("学习状态"));
        QVERIFY2(grid->ColumnWidth(0) > title, qPrintable(QString("%1 <= %2").arg(grid->ColumnWidth(0)).arg(title)));

        grid->View()->setColumnWidth(0, 300);
        int sorted = -1;
        QObject::connect(grid, &ui::Grid::Sorted, [&](int column) { sorted = column; });
        emit header->sectionClicked(1);
        QCOMPARE(sorted, 1);
        QCOMPARE(GridRows(grid), (QStringList{"学习状态|n", "在读|1", "在读|2", "在读|3"}));
        QCOMPARE(grid->ColumnWidth(0), 300);
        // read again, the rows keep their order; the next sort starts from
        // the window's statement, not from the sorted one
        data.Open();
        emit header->sectionClicked(0);
        QCOMPARE(data.Select().text, "SELECT * FROM (SELECT state, n FROM s) sorted order by state" +
                                         db::CodePointOrder(t.conn().backend()));
    }

    // A click on a title sorts as SQLite does on either back end, whatever
    // the server's collation: texts by code point (upper case before lower,
    // 张 before 李, unlike pinyin), no value first, numbers no value first.
    void titleSortIsOneOrderOnBothBackEnds() {
        TestDb t;
        t.conn().Exec("CREATE TABLE s (name VARCHAR(10), n INTEGER, xid INTEGER)");
        const QList<QVariantList> rows = {{"b", 2, 1}, {QStringLiteral("李"), QVariant(), 2}, {QVariant(), 3, 3},
                                          {"B", 1, 4}, {QStringLiteral("张"), 4, 5},         {"a", QVariant(), 6}};
        for (const QVariantList& r : rows) t.conn().Exec("INSERT INTO s VALUES (?, ?, ?)", r);
        GridInWindow g;
        g.grid->SortOnTitleClick({}, "xid");
        g.data.Open("SELECT name, n, xid FROM s order by xid");
        QHeaderView* header = g.grid->View()->horizontalHeader();
        emit header->sectionClicked(0);
        QCOMPARE(g.data.Values("xid"), (QVariantList{3, 4, 6, 1, 5, 2}));
        emit header->sectionClicked(1);
        QCOMPARE(g.data.Values("xid"), (QVariantList{2, 6, 4, 1, 3, 5}));
    }

    // An empty grid's columns are as wide as their titles with room beside
    // each, as a cell's text has: the titles never run together.
    void emptyGridLeavesRoomBetweenTitles() {
        TestDb t;
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        db::DataSet data;
        auto* grid = new ui::Grid(&w);
        layout->addWidget(grid);
        grid->SetDataSet(&data);
        const QStringList titles = {"调账日期", "学历层次", "级次", "收费年份"};
        data.Open("SELECT '' AS \"调账日期\", '' AS \"学历层次\", '' AS \"级次\", '' AS \"收费年份\" WHERE 1 = 0");
        QCOMPARE(data.RecordCount(), 0);
        const QFontMetrics fm(grid->View()->horizontalHeader()->font());
        for (int c = 0; c < titles.size(); ++c) {
            const int text = fm.horizontalAdvance(titles[c]);
            QVERIFY2(grid->ColumnWidth(c) >= text + 16,
                     qPrintable(QString("%1: %2 < %3 + 16").arg(titles[c]).arg(grid->ColumnWidth(c)).arg(text)));
        }
    }

    // A width the window gives a column never cuts its title, before the
    // rows are read, after, and once hidden and shown again; a wider one
    // stays. Only the operator, dragging the edge, makes it narrower.
    void widthsGivenKeepTitlesWhole() {
        TestDb t;
        GridInWindow g;
        g.window.show();
        g.data.Open("SELECT 1 AS a, 2 AS b, 3 AS c");
        g.data.SetDisplayLabel("a", QStringLiteral("应收军训费及其它"));
        g.data.SetDisplayLabel("b", QStringLiteral("已收军训费及其它"));
        g.data.SetDisplayLabel("c", QStringLiteral("序号"));
        QTableView* view = g.grid->View();
        const QFontMetrics fm(view->horizontalHeader()->font());
        auto titleWhole = [&](int c) { return view->columnWidth(c) >= fm.horizontalAdvance(g.grid->ColumnCaption(c)); };
        view->setColumnWidth(0, 60);
        view->setColumnWidth(1, 20);
        view->setColumnWidth(2, 150);
        QVERIFY2(titleWhole(0) && titleWhole(1), qPrintable(QString::number(view->columnWidth(0))));
        QCOMPARE(view->columnWidth(2), 150);
        g.grid->WidenForContents();
        QVERIFY(titleWhole(0) && titleWhole(1));
        view->setColumnHidden(1, true);
        QVERIFY(view->isColumnHidden(1));
        view->setColumnHidden(1, false);
        QVERIFY(titleWhole(1));
        // the operator drags the edge of the first heading
        QHeaderView* header = view->horizontalHeader();
        const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge - 40, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 40, y));
        QVERIFY2(!titleWhole(0), qPrintable(QString::number(view->columnWidth(0))));
    }

    void qtTextsAreChinese() {
        QMessageBox box(QMessageBox::Question, "提示", "您是否要删除该条记录？", QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(box.button(QMessageBox::Yes)->text().contains("是"), qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY(box.button(QMessageBox::No)->text().contains("否"));
        QVERIFY(QCoreApplication::translate("QLineEdit", "&Undo").contains("撤"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QString("周一"));
    }

    // Qt's own file dialog writes a file's size and date in the program's
    // locale, whatever the machine's.
    void fileDialogsWriteSizesAndDatesInChinese() {
        QTemporaryDir dir;
        QFile file(dir.filePath("账单.xls"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(5 * 1024 * 1024 + 300));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 9, 30), QTime(8, 5)), QFileDevice::FileModificationTime));
        file.close();
        const auto dialog = ui::NewFileDialog(nullptr, "打开", "Excel 文件 (*.xls)", dir.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        const QAbstractProxyModel* shown = dialog->proxyModel();
        QVERIFY(shown);
        const auto* files = qobject_cast<const QFileSystemModel*>(shown->sourceModel());
        QVERIFY(files);
        const auto cell = [&](int column) {
            return shown->mapFromSource(files->index(file.fileName(), column)).data().toString();
        };
        QTRY_VERIFY(!cell(3).isEmpty());
        QCOMPARE(cell(1), QString("5.00 MB"));
        QCOMPARE(cell(3), QString("2024/9/30 08:05"));
        dialog->close();
    }

    // The dialog's size, type and date columns are as wide as what they
    // show: "Excel 97-2003 工作表" and "2026/12/15 00:17" whole, not cut to
    // Qt's widths for short English texts.
    void fileDialogsShowTypesAndDatesWhole() {
        QTemporaryDir dir;
        QFile file(dir.filePath("账单.xls"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(300));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(0, 17)), QFileDevice::FileModificationTime));
        file.close();
        // Qt's widths, not those a dialog of an earlier test saved
        QSettings(QSettings::UserScope, "QtProject").remove("FileDialog/treeViewHeader");
        const auto dialog = ui::NewFileDialog(nullptr, "打开", "Excel 文件 (*.xls)", dir.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        auto* details = dialog->findChild<QTreeView*>("treeView");
        QVERIFY(details);
        const QAbstractItemView* view = details;  // where the width a column's cells ask for is public
        QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) == 1 &&
                    !details->model()->index(0, 3, details->rootIndex()).data().toString().isEmpty());
        const QHeaderView* header = details->header();
        for (int column : {1, 2, 3}) {
            const QString shown = details->model()->index(0, column, details->rootIndex()).data().toString();
            QTRY_VERIFY2(details->columnWidth(column) >= view->sizeHintForColumn(column),
                         qPrintable(QString("%1: %2 < %3").arg(shown).arg(details->columnWidth(column))
                                        .arg(view->sizeHintForColumn(column))));
            // in sight, not past the right edge
            QTRY_VERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                             details->viewport()->width(),
                         qPrintable(shown));
        }
        if (const QString shots = qEnvironmentVariable("VELDOR_SCREENSHOTS"); !shots.isEmpty())
            dialog->grab().save(shots + "/file-dialog.png");
        dialog->close();
    }

    // A name typed with a wildcard is a filter, not a file's name: Enter
    // lists the files it matches (in the folder it names) and the dialog
    // stays open, so that "保存为" never writes "*.xls"; a plain name then
    // closes it with that name.
    void fileDialogsTakeWildcardsForFilters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("*") << "*" << "" << QStringList{"sub", "备份.dat", "账单.xls"};
        QTest::newRow("*.dat") << "*.dat" << "" << QStringList{"sub", "备份.dat"};
        QTest::newRow("?") << "账?.xls" << "" << QStringList{"sub", "账单.xls"};
        QTest::newRow("in a folder") << "sub/*" << "sub" << QStringList{"其它.dat"};
        QTest::newRow("a folder of wildcards") << "s?b/新表" << "" << QStringList{"sub", "账单.xls"};
    }
    void fileDialogsTakeWildcardsForFilters() {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        for (const char* name : {"账单.xls", "备份.dat", "sub/其它.dat"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto dialog = ui::NewFileDialog(nullptr, "保存为", "*.xls (*.xls)", dir.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->show();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* list = dialog->findChild<QAbstractItemView*>("listView");
        QVERIFY(name && list);
        const auto shown = [&] {
            QStringList names;
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                names << list->model()->index(r, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        QTRY_COMPARE(shown(), (QStringList{"sub", "账单.xls"}));

        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        name->setFocus();
        Type(typed);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(QDir(dialog->directory()), QDir(dir.filePath(folder)));
        QTRY_COMPARE(shown(), listed);

        name->clear();
        Type("新表");
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedFiles(), QStringList{QDir(dir.filePath(folder)).filePath("新表")});
    }

    void passwordBoxesShowStars() {
        QLineEdit box;
        ui::MakePasswordBox(&box);
        box.setText("口令ab");
        QCOMPARE(box.displayText(), QString("****"));
    }

    // A Write inside another's transaction that the server ends for a
    // deadlock is not run again on its own: the transaction around it was
    // undone with it, so nothing of either is written, and the outer one
    // says so at its end.
    void aNestedWriteEndedByADeadlockIsNotRunAgain() {
        TestDb t;
        t.conn().Exec("CREATE TABLE codes (code VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(10))");
        CountingWindow w;
        const QString deadlock = db::EngineFailureLine(db::Backend::PostgreSQL, "40P01");
        int runs = 0;
        QVERIFY(!w.Write([&] {
            t.conn().Exec("INSERT INTO codes VALUES ('outer', 'x')");
            w.Write([&] {
                t.conn().Exec("INSERT INTO codes VALUES ('inner', 'x')");
                if (++runs == 1) throw db::DbError(deadlock);
            });
        }));
        QCOMPARE(runs, 1);
        QCOMPARE(t.Count("codes"), 0);
        QVERIFY(!t.conn().InTransaction());
        QCOMPARE(MessageTexts(), (QStringList{deadlock, QStringLiteral("事务已被撤销，没有保存任何数据。")}));
    }
};

VELDOR_TEST_MAIN(UiTest)
#include "ui_test.moc"
