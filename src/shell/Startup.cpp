#include "shell/Startup.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/SysCover.h"
#include "shell/Veldform.h"
#include "shell/Windows.h"

void CreateProgramWindows(const QString& programDir) {
    Q_INIT_RESOURCE(resources);
    sfcl = new Tsfcl(programDir);
    shell::CreateWindows();
    sfcl->UpdateEntries();
}

void DestroyProgramWindows() {
    shell::DestroyWindows();
    delete sfcl;
    sfcl = nullptr;
}

int RunProgram(int argc, char** argv) {
    ui::Application app(argc, argv);
    app.setApplicationName("veldor");
    Q_INIT_RESOURCE(resources);

    auto* cover = new TsysCover;
    cover->show();
    cover->repaint();
    QApplication::processEvents();
    QThread::msleep(5000);

    try {
        CreateProgramWindows();
    } catch (const db::DbError& e) {
        ui::Message(e.message(), QStringLiteral("错误信息"), ui::Icon::Error, ui::Buttons::Ok, nullptr, e.detail());
        delete cover;
        DestroyProgramWindows();
        return 1;
    }
    cover->close();
    delete cover;

    // without a window manager a maximised window keeps its size: give it the screen
    if (QScreen* screen = QGuiApplication::primaryScreen()) sfcl->setGeometry(screen->availableGeometry());
    sfcl->showMaximized();
    const int code = app.exec();
    DestroyProgramWindows();
    return code;
}
