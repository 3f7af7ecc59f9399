/*
 * Builds and runs the main window. The constructor reads the connection string from server.ini in
 * the program directory, opens the main database connection and ensures the schema, then builds
 * the menu, tool bar and status bar from the shell's entry tables. Every menu item and tool button
 * goes through Dispatch. Dispatch either calls a slot named after the entry plus "Click" or opens
 * the window the window table ties to that entry, and it refuses full-rights-only windows to
 * operators without full rights. The first showing queues FormShow, which runs the login dialog;
 * the LoggedIn signal fills the status panels, and closing the window closes the connection.
 */
#include "shell/Veldform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QMetaObject>
#include <QScreen>
#include <QSysInfo>
#include <QToolButton>

#include "common/Session.h"
#include "common/WindowRegistry.h"
#include "platform/config/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"
#include "shell/Windows.h"

// Program-wide pointer to the main window; the destructor resets it to null only while it still
// points at the window being destroyed.
Tsfcl* sfcl = nullptr;

namespace {

// The tool bar's band with its background picture stretched over it.
class CoolBar : public QToolBar {
public:
    CoolBar(const QPixmap& picture, QWidget* parent) : QToolBar(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // Without a picture (a null pixmap) the band paints as a plain tool bar; otherwise the
        // picture is stretched over the whole rect, so its aspect ratio is not kept.
        if (picture_.isNull()) return QToolBar::paintEvent(event);
        QPainter painter(this);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
};

}  // namespace

// An empty programDir falls back to the executable's directory. connection_ owns the connection,
// and ADOConnection1 is only a raw alias to it.
Tsfcl::Tsfcl(const QString& programDir)
    : programDir_(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir),
      connection_(std::make_unique<db::Connection>()) {
    setObjectName("sfcl");
    setWindowTitle(QStringLiteral("澜岳学院计财处收费管理系统"));
    ADOConnection1 = connection_.get();
    db::Connection::SetMain(ADOConnection1);
    ui::SetMainWindow(this);

    const QString iniPath = QDir(programDir_).filePath("server.ini");
    const QString connText = ReadIniString(iniPath, "connstring", "connstring", "connstring");
    // With an empty host name only an error message is shown and no connection is attempted; the
    // menus and tool bar are still built.
    if (QSysInfo::machineHostName().isEmpty()) {
        ui::Message(QStringLiteral("不能连接数据，请检查。"), QStringLiteral("错误信息"), ui::Icon::Error);
    } else {
        try {
            // A missing ini file is turned into a DbError showing the native path, so it takes the
            // same path as a failed open.
            if (!QFile::exists(iniPath))
                throw db::DbError(QStringLiteral("找不到配置文件 %1。").arg(QDir::toNativeSeparators(iniPath)));
            // a database the program refuses is refused before the connection changes anything
            ADOConnection1->Open(db::ConnectionSettings::Parse(connText, programDir_), schema::CheckTakeable);
            // The schema is ensured only after Open has succeeded.
            schema::Ensure(*ADOConnection1);
        } catch (const db::DbError& e) {
            // The destructor does not run when a constructor throws, so the main connection must
            // be unregistered here; otherwise it would point at the connection that unwinding
            // frees. The error is then rethrown to the caller. Only DbError is handled this way.
            db::Connection::SetMain(nullptr);
            throw;
        }
    }

    // The menu and tool bar both fill items_, which UpdateEntries reads, so they must be built
    // before it runs.
    BuildMenu();
    BuildToolBar();
    BuildStatusBar();
    // the background picture lies at the top left of the area under the tool
    // bar, at the size the first showing gives it
    auto* area = new QWidget(this);
    setCentralWidget(area);
    Image1 = new QLabel(area);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    // Disables every entry whose window is not registered yet.
    UpdateEntries();
    connect(&Session::Current(), &Session::LoggedIn, this, &Tsfcl::ShowOperator);
}

Tsfcl::~Tsfcl() {
    if (db::Connection::Main() == ADOConnection1) db::Connection::SetMain(nullptr);
    if (ui::MainWindow() == this) ui::SetMainWindow(nullptr);
    if (sfcl == this) sfcl = nullptr;
}

void Tsfcl::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    QHash<QString, QMenu*> menus;
    const QList<shell::MenuEntry>& entries = shell::MenuEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const shell::MenuEntry& e = entries[i];
        // MenuEntries is a flat list in which the children of an entry must follow it directly. An
        // entry becomes a submenu only if the next entry names it as parent. Example: "N1" (no
        // parent) followed by "N6" (parent "N1") makes N1 a top-level menu and N6 an action inside
        // it. An entry with an empty caption becomes a separator in its parent's menu.
        const bool hasChildren = i + 1 < entries.size() && entries[i + 1].parent == e.name;
        QAction* action = nullptr;
        if (hasChildren) {
            QMenu* menu = e.parent.isEmpty() ? MainMenu1->addMenu(e.caption) : menus[e.parent]->addMenu(e.caption);
            menu->setObjectName(e.name);
            menus.insert(e.name, menu);
            action = menu->menuAction();
        } else if (e.caption.isEmpty()) {
            action = menus[e.parent]->addSeparator();
        } else {
            action = menus[e.parent]->addAction(e.caption);
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
        }
        action->setObjectName(e.name);
        // Separators and submenu actions are stored too, under their own names.
        items_.insert(e.name, action);
    }
}

void Tsfcl::BuildToolBar() {
    ToolBar2 = new CoolBar(ui::JpegPixmap(":/pictures/coolbar.jpg"), this);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setIconSize(QSize(32, 32));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar2->setFixedHeight(61);
    addToolBar(Qt::TopToolBarArea, ToolBar2);
    for (const shell::MenuEntry& b : shell::ToolButtons()) {
        QAction* action = ToolBar2->addAction(QIcon(QStringLiteral(":/pictures/tool%1.png").arg(b.image)), b.caption);
        action->setObjectName(b.name);
        // Size and auto-raise are applied only when the action's widget really is a QToolButton.
        if (auto* button = qobject_cast<QToolButton*>(ToolBar2->widgetForAction(action))) {
            button->setObjectName(b.name);
            button->setFixedSize(55, 52);
            button->setAutoRaise(true);
        }
        const QString name = b.name;
        connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
        // Tool buttons share items_ with menu items, so a tool button with the same name as a menu
        // item would replace it. Item and ToolButton both read this one hash.
        items_.insert(b.name, action);
    }
}

void Tsfcl::BuildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Panels 0 and 1 receive the operator and the working date from ShowOperator; panel 2 is 50
    // pixels wide.
    for (int width : {300, 300, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
        panels_ << panel;
    }
}

void Tsfcl::SetPanelText(int panel, const QString& text) {
    // An index outside 0 to 2 is ignored, and PanelText returns an empty string for it.
    if (panel >= 0 && panel < panels_.size()) panels_[panel]->setText(text);
}

QString Tsfcl::PanelText(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void Tsfcl::UpdateEntries() {
    auto apply = [this](const shell::MenuEntry& e) {
        const shell::WindowEntry* window = shell::WindowOpenedBy(e.name);
        // Entries that open no window, such as help, exit and separators, keep their state.
        if (!window) return;
        if (QAction* a = items_.value(e.name)) a->setEnabled(shell::FindWindow(window->name) != nullptr);
    };
    for (const shell::MenuEntry& e : shell::MenuEntries()) apply(e);
    for (const shell::MenuEntry& e : shell::ToolButtons()) apply(e);
}

void Tsfcl::Dispatch(const QString& name) {
    ui::Guarded(this, [&] {
        // an entry with steps of its own has a handler named after it
        const QByteArray method = (name + "Click").toLatin1();
        // A slot takes precedence over the window table. Example: "N47" is the menu entry of
        // "zxj", but N47Click() exists, so the slot runs. "N6" has no slot, so the table gives
        // "bm" and Open("bm") runs. indexOfSlot needs the normalized signature, hence the added
        // "()".
        if (metaObject()->indexOfSlot(method + "()") >= 0)
            QMetaObject::invokeMethod(this, method.constData(), Qt::DirectConnection);
        else if (const shell::WindowEntry* window = shell::WindowOpenedBy(name))
            Open(window->name);
    });
}

void Tsfcl::Open(const QString& window) {
    // An empty window name does nothing. Every table entry with the given name is checked against
    // the session's full rights before the window opens.
    if (window.isEmpty()) return;
    for (const shell::WindowEntry& e : shell::WindowTable())
        if (e.name == window && e.fullRightsOnly && !Session::Current().FullRights()) {
            ui::Message(QStringLiteral("您没有使用该功能的权限。"), QStringLiteral("错误信息"), ui::Icon::Error,
                        ui::Buttons::Ok, this);
            return;
        }
    OpenWindow(window);
}

void Tsfcl::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent fires on every showing, so shown_ limits the work to the first one. The queued
    // call lets FormShow run after the window has appeared.
    if (shown_) return;
    shown_ = true;
    QMetaObject::invokeMethod(this, &Tsfcl::FormShow, Qt::QueuedConnection);
}

void Tsfcl::FormShow() {
    if (auto* login = qobject_cast<QDialog*>(shell::FindWindow("userReg")))
        if (login->exec() != QDialog::Accepted) return;  // the login has ended the program
    const QPixmap background = ui::JpegPixmap(":/pictures/background.jpg");
    if (!background.isNull()) Image1->setPixmap(background);
    // right under the 61 pixels of the tool bar, the screen's width less 2
    // and its height less 158
    if (QScreen* screen = QGuiApplication::primaryScreen())
        Image1->setGeometry(0, 0, std::max(1, screen->size().width() - 2), std::max(1, screen->size().height() - 158));
}

void Tsfcl::ShowOperator() {
    const Session& s = Session::Current();
    SetPanelText(0, QStringLiteral("操作员：") + s.OperatorName);
    SetPanelText(1, QStringLiteral("操作日期：") + s.OperationDate.toString("yyyy-MM-dd"));
}

void Tsfcl::closeEvent(QCloseEvent* event) {
    // The connection is closed before the base handler runs.
    FormClose();
    QMainWindow::closeEvent(event);
}

void Tsfcl::FormClose() { ADOConnection1->Close(); }

// The grants window: the cash desk is closed first (its closing handler resets
// it even while it is hidden), then the grants window is shown.
void Tsfcl::N47Click() {
    // A visible cash desk is closed normally. A hidden one gets its FormClose slot invoked by
    // name, so its reset happens either way. Then "zxj" opens through Open, which still checks
    // rights.
    if (QWidget* cashDesk = shell::FindWindow("sfyw")) {
        if (cashDesk->isVisible()) cashDesk->close();
        else QMetaObject::invokeMethod(cashDesk, "FormClose", Qt::DirectConnection);
    }
    Open("zxj");
}

void Tsfcl::N54Click() {
    const QString path = QDir(programDir_).filePath("sfhelp.chm");
    if (QFile::exists(path))
        ui::OpenDocument(path);
    else
        ui::Message(QStringLiteral("找不到帮助文件"), QStringLiteral("错误提示信息"), ui::Icon::Exclamation);
}

// Both this and ToolButton8Click go through closeEvent, which closes the connection.
void Tsfcl::N55Click() { close(); }

void Tsfcl::ToolButton8Click() { close(); }
