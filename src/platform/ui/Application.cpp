#include "platform/ui/Application.h"

#include <malloc.h>

#include "platform/ui/Guard.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { KeepFreedMemory(); }

void KeepFreedMemory() {
    // blocks up to 64 MB come from the heap and go back to it; the heap
    // returns its free top to the system only beyond 128 MB
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        RecoverFromCurrentException(QApplication::activeWindow());
        return false;
    }
}

}  // namespace ui
