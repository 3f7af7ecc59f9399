#include "platform/ui/OnScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

void WaitUntilOnScreen(QWidget* window) {
    QWidget* top = window->window();
    QElapsedTimer waited;
    waited.start();
    // mapped: the window system has shown it since it was last hidden
    while (top->isVisible() && !(top->testAttribute(Qt::WA_Mapped) && top->windowHandle() && top->windowHandle()->isExposed()) &&
           waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

}  // namespace ui
