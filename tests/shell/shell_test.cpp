// Start-up and the main window: configuration, menu, tool bar, the window
// table, help, closing.
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"
#include "shell/MainMenu.h"
#include "shell/Startup.h"
#include "shell/Veldform.h"
#include "shell/Windows.h"
#include "support/TestSupport.h"

using namespace testsupport;

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void menuAndToolBarInTheirOrder() {
        TestDb t;
        CreateProgramWindows(t.ProgramDir());
        QCOMPARE(sfcl->windowTitle(), QString("澜岳学院计财处收费管理系统"));

        // top items in order, each submenu with its entries and separators in order
        QStringList top;
        for (QAction* a : sfcl->MainMenu1->actions()) top << a->objectName() + " " + a->text();
        QCOMPARE(top, QStringList({"N46 校园卡及其它业务管理", "N1 收费业务处理", "N2 收费数据处理", "N44 数据统计",
                                   "N3 系统设置与管理", "N53 帮助及关闭"}));
        const QStringList expectN4 = {"N8 学生信息导入", "N52 应交住宿费信息导入", "N42 -", "N9 批量收费数据导入",
                                      "N10 单笔学生收费数据导入", "N43 -", "N23 助学贷款导入"};
        QStringList n4;
        for (QAction* a : sfcl->Item("N4")->menu()->actions())
            n4 << a->objectName() + " " + (a->isSeparator() ? "-" : a->text());
        QCOMPARE(n4, expectN4);
        const QStringList expectN3 = {"N6 学院部系设置", "N11 专业设置", "N20 班级设置", "N19 -", "N50 操作员和权限设置",
                                      "N39 -", "N27 学生类别设置", "N29 学习状态设置", "N40 -", "N7 收费标准设置",
                                      "N16 收费类别设置", "N17 收费项目设置", "N41 -", "N26 单位和区划编码设置", "N59 -",
                                      "N60 数据库备份与恢复"};
        QStringList n3;
        for (QAction* a : sfcl->Item("N3")->menu()->actions())
            n3 << a->objectName() + " " + (a->isSeparator() ? "-" : a->text());
        QCOMPARE(n3, expectN3);
        // every entry of the table is in the menu under its parent
        for (const shell::MenuEntry& e : shell::MenuEntries()) {
            QAction* a = sfcl->Item(e.name);
            QVERIFY2(a, qPrintable(e.name));
            if (!e.parent.isEmpty()) QVERIFY2(sfcl->Item(e.parent)->menu()->actions().contains(a), qPrintable(e.name));
        }

        QStringList tools;
        for (QAction* a : sfcl->ToolBar2->actions()) tools << a->objectName() + " " + a->text();
        QCOMPARE(tools, QStringList({"ToolButton5 收费统计", "ToolButton6 收费查询", "ToolButton10 数据分析",
                                     "ToolButton9 数据导出", "ToolButton7 现金收费", "ToolButton1 批量代扣",
                                     "ToolButton2 单笔代扣", "ToolButton3 代扣记账", "ToolButton4 学生信息",
                                     "ToolButton8 退出"}));
        for (QAction* a : sfcl->ToolBar2->actions()) QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));

        // entries whose window is not part of this build are disabled; closing ones never
        for (const shell::MenuEntry& e : shell::MenuEntries() + shell::ToolButtons())
            if (const shell::WindowEntry* w = shell::WindowOpenedBy(e.name))
                QCOMPARE(sfcl->Item(e.name)->isEnabled(), shell::FindWindow(w->name) != nullptr);
        QVERIFY(sfcl->Item("N55")->isEnabled());
        QVERIFY(sfcl->ToolButton("ToolButton8")->isEnabled());
        QVERIFY(shell::FindWindow("jd"));
        QCOMPARE(shell::FindWindow("sfcl"), static_cast<QWidget*>(sfcl));
        // every entry that opens a window is in the window table once
        QCOMPARE(shell::WindowOpenedBy("ToolButton4")->name, QString("stuinto"));
        QCOMPARE(shell::WindowOpenedBy("N13")->name, QString("stuinto"));
        QCOMPARE(shell::WindowOpenedBy("N55"), nullptr);

        QCOMPARE(sfcl->PanelText(0), QString());
        DestroyProgramWindows();
    }

    // Every window of the table that a menu entry opens opens through it,
    // modally, shows once and closes.
    void theMenuOpensEveryWindow() {
        Program p;
        int opened = 0, built = 0;
        for (const shell::WindowEntry& e : shell::WindowTable()) {
            if (!e.menu.isEmpty() && e.create) ++built;
            if (e.menu.isEmpty() || !shell::FindWindow(e.name)) continue;
            QWidget* window = shell::FindWindow(e.name);
            QVERIFY2(sfcl->Item(e.menu)->isEnabled(), qPrintable(e.menu));
            bool modal = false;
            QList<bool> dataSetsOpen;
            QWidget* shown = RunModal([&] { Click(sfcl, e.menu); },
                                      [&](QWidget* w) {
                                          modal = w->isModal() && w->isVisible();
                                          for (db::DataSet* d : w->findChildren<db::DataSet*>())
                                              dataSetsOpen << d->Active();
                                          w->close();
                                      });
            QCOMPARE(shown, window);
            QVERIFY2(modal, qPrintable(e.name));
            QVERIFY2(!window->isVisible(), qPrintable(e.name));
            QVERIFY2(qobject_cast<ui::Window*>(window), qPrintable(e.name));
            // what the showing opened, the closing closed
            for (db::DataSet* d : window->findChildren<db::DataSet*>()) QVERIFY2(!d->Active(), qPrintable(e.name));
            QCOMPARE(window->windowTitle().isEmpty(), false);
            // the backup window is called as its menu entry
            if (e.name == "bfhf") QCOMPARE(window->windowTitle(), sfcl->Item(e.menu)->text());
            ++opened;
        }
        // every window built with a menu entry: bm zysz sfbz stuinto newstuinfo classsz sfbzxg xjcc xmsz
        // dwbhsz stucls xxzt usersetup xxztbgcx1 bfhf and those added since
        QCOMPARE(opened, built);
        QVERIFY(opened >= 15);
        QVERIFY(Boxes().isEmpty());
    }

    // Every tool button of every window shows its picture as large as its
    // bar's pictures are (a picture not square as large as fits), so that the
    // captions under them sit on one line.
    void toolButtonsShowTheirPicturesAtFullSize() {
        Program p;
        for (const shell::WindowEntry& e : shell::WindowTable()) {
            const QWidget* window = shell::FindWindow(e.name);
            if (!window) continue;
            for (const QToolBar* bar : window->findChildren<QToolBar*>())
                for (const QToolButton* b : bar->findChildren<QToolButton*>()) {
                    if (b->icon().isNull() || b->objectName().startsWith("qt_")) continue;  // the bar's own arrow
                    // as the button paints it
                    const QSize full = bar->iconSize();
                    const QSize shown = b->icon().pixmap(full).deviceIndependentSize().toSize();
                    QVERIFY2(shown.width() == full.width() || shown.height() == full.height(),
                             qPrintable(QString("%1 %2 %3: %4x%5")
                                            .arg(e.name, b->objectName(), b->text())
                                            .arg(shown.width())
                                            .arg(shown.height())));
                }
        }
    }

    // A restricted operator's menus show a dividing line only between two
    // entries he sees: none doubled, none at an end.
    void restrictedMenuShowsNoLoneSeparators() {
        Program p({"a0701", "电子工程系", {"j5"}});
        auto shown = [](const QString& menu) {
            QMenu* m = sfcl->Item(menu)->menu();
            m->ensurePolished();
            QStringList entries;
            for (QAction* a : m->actions())
                if (a->isVisible() && !m->actionGeometry(a).isEmpty())
                    entries << (a->isSeparator() ? "-" : a->objectName());
            return entries;
        };
        QCOMPARE(shown("N2"), (QStringList{"N13", "-", "N18", "N14"}));
        QCOMPARE(shown("N3"), QStringList{"N50"});
    }

    void helpFileIsLookedForNextToTheProgram() {
        Program p;
        const QString dir = shell::ProgramDir();
        Reply();
        Click(sfcl, "N54");
        QCOMPARE(Boxes(), QStringList{"错误提示信息|exclamation|找不到帮助文件"});

        QFile help(dir + "/sfhelp.chm");
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        Click(sfcl, "N54");
        QVERIFY(Messages().isEmpty());
        QCOMPARE(ui::testing::LastOpenedDocument(), dir + "/sfhelp.chm");
    }

    void closingEndsWithoutAQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("退出") << "ToolButton8";
        QTest::newRow("关闭系统") << "N55";
    }
    void closingEndsWithoutAQuestion() {
        QFETCH(QString, how);
        TestDb t;
        CreateProgramWindows(t.ProgramDir());
        sfcl->show();
        QVERIFY(sfcl->ADOConnection1->IsOpen());
        if (how == "N55") sfcl->N55Click(); else sfcl->ToolButton8Click();
        QVERIFY(!sfcl->isVisible());
        QVERIFY(!sfcl->ADOConnection1->IsOpen());
        QVERIFY(Messages().isEmpty());
        DestroyProgramWindows();
    }

    void badConfigurationIsRefused_data() {
        QTest::addColumn<QString>("ini");  // "" = no server.ini at all
        QTest::newRow("missing server.ini") << "";
        QTest::newRow("no connstring key") << "[other]\nx=1\n";
        QTest::newRow("unknown driver") << "[connstring]\nconnstring=Provider=SQLOLEDB.1;Data Source=x\n";
        QTest::newRow("no database") << "[connstring]\nconnstring=Driver=SQLite\n";
        QTest::newRow("unreachable server")
            << "[connstring]\nconnstring=Driver=PostgreSQL;Host=/nonexistent-socket-dir;Port=5999;Database=fee;User=x\n";
        QTest::newRow("not a database") << "[connstring]\nconnstring=Driver=SQLite;Database=notes.txt\n";
    }
    void badConfigurationIsRefused() {
        QFETCH(QString, ini);
        QTemporaryDir dir;
        QFile notes(dir.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        const QByteArray text(4096, 'x');
        notes.write(text);
        notes.close();
        if (!ini.isEmpty()) {
            QFile f(dir.filePath("server.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        bool refused = false;
        QString message;
        try {
            CreateProgramWindows(dir.path());
        } catch (const db::DbError& e) {
            refused = true;
            message = e.message();
        }
        QVERIFY(refused);
        QVERIFY(!message.isEmpty());
        QVERIFY(!sfcl || !sfcl->isVisible());
        DestroyProgramWindows();
        // nothing was written: the file that is no database is unchanged, no database appeared
        QFile check(dir.filePath("notes.txt"));
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), text);
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        files.removeAll("notes.txt");
        files.removeAll("server.ini");
        QCOMPARE(files, QStringList());
    }
};

VELDOR_TEST_MAIN(ShellTest)
#include "shell_test.moc"
