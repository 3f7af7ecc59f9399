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

#include "platform/config/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/Messages.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"
#include "shell/Windows.h"

Tsfcl* sfcl = nullptr;

namespace {

// The tool bar's band with its background picture stretched over it.
class CoolBar : public QToolBar {
public:
    CoolBar(const QImage& picture, QWidget* parent) : QToolBar(parent), picture_(QPixmap::fromImage(picture)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (picture_.isNull()) return QToolBar::paintEvent(event);
        QPainter painter(this);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
};

}  // namespace

Tsfcl::Tsfcl(const QString& programDir)
    : programDir_(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir),
      connection_(std::make_unique<db::Connection>()) {
    setObjectName("sfcl");
    setWindowTitle(QStringLiteral("澜岳学院计财处收费管理系统"));
    ADOConnection1 = connection_.get();
    db::Connection::SetMain(ADOConnection1);

    const QString iniPath = QDir(programDir_).filePath("server.ini");
    const QString connText = ReadIniString(iniPath, "connstring", "connstring", "connstring");
    if (QSysInfo::machineHostName().isEmpty()) {
        ui::Message(QStringLiteral("不能连接数据，请检查。"), QStringLiteral("错误信息"), ui::Icon::Error);
    } else {
        try {
            if (!QFile::exists(iniPath))
                throw db::DbError(QStringLiteral("找不到配置文件 %1。").arg(QDir::toNativeSeparators(iniPath)));
            ADOConnection1->Open(db::ConnectionSettings::Parse(connText, programDir_));
            schema::Ensure(*ADOConnection1);
        } catch (const db::DbError& e) {
            db::Connection::SetMain(nullptr);
            throw;
        }
    }

    BuildMenu();
    BuildToolBar();
    BuildStatusBar();
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setMinimumSize(1, 1);
    setCentralWidget(Image1);
    UpdateEntries();
}

Tsfcl::~Tsfcl() {
    if (db::Connection::Main() == ADOConnection1) db::Connection::SetMain(nullptr);
    if (sfcl == this) sfcl = nullptr;
}

void Tsfcl::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    QHash<QString, QMenu*> menus;
    const QList<shell::MenuEntry>& entries = shell::MenuEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const shell::MenuEntry& e = entries[i];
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
        items_.insert(e.name, action);
    }
}

void Tsfcl::BuildToolBar() {
    ToolBar2 = new CoolBar(ui::LoadJpeg(":/pictures/coolbar.jpg"), this);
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
        if (auto* button = qobject_cast<QToolButton*>(ToolBar2->widgetForAction(action))) {
            button->setObjectName(b.name);
            button->setFixedSize(55, 52);
            button->setAutoRaise(true);
        }
        const QString name = b.name;
        connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
        items_.insert(b.name, action);
    }
}

void Tsfcl::BuildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int width : {300, 300, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
        panels_ << panel;
    }
}

void Tsfcl::SetPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < panels_.size()) panels_[panel]->setText(text);
}

QString Tsfcl::PanelText(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void Tsfcl::UpdateEntries() {
    auto apply = [this](const shell::MenuEntry& e) {
        if (e.opens.isEmpty()) return;
        if (QAction* a = items_.value(e.name)) a->setEnabled(shell::FindWindow(e.opens) != nullptr);
    };
    for (const shell::MenuEntry& e : shell::MenuEntries()) apply(e);
    for (const shell::MenuEntry& e : shell::ToolButtons()) apply(e);
}

void Tsfcl::Dispatch(const QString& name) {
    // every click handler is named after its control
    const QByteArray method = (name + "Click").toLatin1();
    ui::Guarded(this, [&] { QMetaObject::invokeMethod(this, method.constData(), Qt::DirectConnection); });
}

void Tsfcl::Open(const QString& window) {
    if (window.isEmpty()) return;
    if (auto* dialog = qobject_cast<QDialog*>(shell::FindWindow(window))) dialog->exec();
}

void Tsfcl::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QMetaObject::invokeMethod(this, &Tsfcl::FormShow, Qt::QueuedConnection);
}

void Tsfcl::FormShow() {
    if (auto* login = qobject_cast<QDialog*>(shell::FindWindow("userReg")))
        if (login->exec() != QDialog::Accepted) return;  // the login has ended the program
    const QImage background = ui::LoadJpeg(":/pictures/background.jpg");
    if (!background.isNull()) Image1->setPixmap(QPixmap::fromImage(background));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        Image1->setMinimumSize(1, std::max(1, screen->size().height() - 158 - 61));
    Image1->setMinimumSize(1, 1);
}

void Tsfcl::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void Tsfcl::FormClose() { ADOConnection1->Close(); }

// --- menu entries that open windows
void Tsfcl::N48Click() { Open("yhkbd"); }
void Tsfcl::N8Click() { Open("newstuinfo"); }
void Tsfcl::N52Click() { Open("zsfsb"); }
void Tsfcl::N9Click() { Open("plsf"); }
void Tsfcl::N10Click() { Open("dbsfsj"); }
void Tsfcl::N23Click() { Open("zxdk"); }
void Tsfcl::N12Click() { Open("sfyw"); }
void Tsfcl::N32Click() { Open("tf"); }
void Tsfcl::N30Click() { Open("sjdc"); }
void Tsfcl::N31Click() { Open("kfxx"); }
void Tsfcl::N57Click() { Open("dcdz"); }
void Tsfcl::N62Click() { Open("gczsf"); }
void Tsfcl::N13Click() { Open("stuinto"); }
void Tsfcl::N21Click() { Open("sfbzxg"); }
void Tsfcl::N51Click() { Open("xxztbgcx1"); }
void Tsfcl::N22Click() { Open("jfjz"); }
void Tsfcl::N28Click() { Open("dkfp"); }
void Tsfcl::N5Click() { Open("sftz"); }
void Tsfcl::N24Click() { Open("wydk"); }
void Tsfcl::N25Click() { Open("xjsf"); }
void Tsfcl::N33Click() { Open("tfcx"); }
void Tsfcl::N56Click() { Open("tzcx"); }
void Tsfcl::N18Click() { Open("sfcx"); }
void Tsfcl::N14Click() { Open("sftj"); }
void Tsfcl::N45Click() { Open("rqtj"); }
void Tsfcl::N49Click() { Open("sffx"); }
void Tsfcl::N6Click() { Open("bm"); }
void Tsfcl::N11Click() { Open("zysz"); }
void Tsfcl::N20Click() { Open("classsz"); }
void Tsfcl::N50Click() { Open("usersetup"); }
void Tsfcl::N27Click() { Open("stucls"); }
void Tsfcl::N29Click() { Open("xxzt"); }
void Tsfcl::N7Click() { Open("sfbz"); }
void Tsfcl::N16Click() { Open("xjcc"); }
void Tsfcl::N17Click() { Open("xmsz"); }
void Tsfcl::N26Click() { Open("dwbhsz"); }
void Tsfcl::N60Click() { Open("bfhf"); }

// The grants window: the cash desk is closed first (its closing handler resets
// it even while it is hidden), then the grants window is shown.
void Tsfcl::N47Click() {
    if (QWidget* cashDesk = shell::FindWindow("sfyw")) cashDesk->close();
    Open("zxj");
}

void Tsfcl::N54Click() {
    const QString path = QDir(programDir_).filePath("sfhelp.chm");
    if (QFile::exists(path))
        ui::OpenDocument(path);
    else
        ui::Message(QStringLiteral("找不到帮助文件"), QStringLiteral("错误提示信息"), ui::Icon::Exclamation);
}

void Tsfcl::N55Click() { close(); }

// --- tool bar
void Tsfcl::ToolButton1Click() { N9Click(); }
void Tsfcl::ToolButton2Click() { N10Click(); }
void Tsfcl::ToolButton3Click() { N22Click(); }
void Tsfcl::ToolButton4Click() { N13Click(); }
void Tsfcl::ToolButton5Click() { N14Click(); }
void Tsfcl::ToolButton6Click() { N18Click(); }
void Tsfcl::ToolButton7Click() { N12Click(); }
void Tsfcl::ToolButton8Click() { close(); }
void Tsfcl::ToolButton9Click() { N30Click(); }
void Tsfcl::ToolButton10Click() { N49Click(); }
