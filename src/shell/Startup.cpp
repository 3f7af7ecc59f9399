/*
 * Builds and tears down the program's windows and runs the application. RunProgram shows the
 * splash and waits five seconds. It then creates the windows inside a try, where any exception
 * becomes one error box and exit code 1. On success it shows the main window maximised and runs
 * the event loop. Creation and destruction both clear the Session.
 */
#include "shell/Startup.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

#include "common/Session.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Language.h"
#include "platform/ui/Messages.h"
#include "shell/SysCover.h"
#include "shell/Veldform.h"
#include "shell/Windows.h"

void CreateProgramWindows(const QString& programDir) {
    Q_INIT_RESOURCE(resources);
    // Clearing first means no operator facts survive from an earlier creation in the same process.
    Session::Current().Clear();
    shell::SetProgramDir(programDir);
    sfcl = new Tsfcl(programDir);
    shell::RegisterMainWindow(sfcl);
    // The other windows are made only after the main window is registered.
    shell::CreateWindows();
    sfcl->UpdateEntries();
}

void DestroyProgramWindows() {
    shell::DestroyWindows();
    delete sfcl;
    sfcl = nullptr;
    Session::Current().Clear();
}

void ShowProgramMainWindow() {
    // without a window manager a maximised window keeps its size: give it the screen
    if (QScreen* screen = QGuiApplication::primaryScreen()) sfcl->setGeometry(screen->availableGeometry());
    sfcl->showMaximized();
}

int RunProgram(int argc, char** argv) {
    ui::Application app(argc, argv);
    app.setApplicationName("veldor");
    ui::UseChineseTexts();
    Q_INIT_RESOURCE(resources);

    auto* cover = new TsysCover;
    cover->show();
    // repaint and processEvents draw the splash before msleep blocks the event loop for five
    // seconds.
    cover->repaint();
    QApplication::processEvents();
    QThread::msleep(5000);

    // whatever stops the windows from being made ends the program after one box
    QString failure, detail;
    // Only a normal return from CreateProgramWindows clears it, so every catch branch leaves it
    // set.
    bool failed = true;
    try {
        CreateProgramWindows();
        failed = false;
    } catch (const db::DbError& e) {
        failure = e.message();
        detail = e.detail();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("未知错误。");
    }
    if (failed) {
        ui::Message(failure, QStringLiteral("错误信息"), ui::Icon::Error, ui::Buttons::Ok, nullptr, detail);
        delete cover;
        // Also destroys whatever windows were made before the throw.
        DestroyProgramWindows();
        return 1;
    }
    cover->close();
    delete cover;

    ShowProgramMainWindow();
    // The loop's result becomes the exit code once the windows are gone.
    const int code = app.exec();
    DestroyProgramWindows();
    return code;
}
