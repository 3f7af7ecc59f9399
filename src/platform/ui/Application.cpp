#include "platform/ui/Application.h"

#include "platform/ui/Guard.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        RecoverFromCurrentException(QApplication::activeWindow());
        return false;
    }
}

}  // namespace ui
