#pragma once
#include <QApplication>

namespace ui {

// The program's application object. An exception that leaves an event
// handler without a guard (Guarded) ends here instead of ending the
// program: the open transaction is rolled back, the active window is enabled
// again and the error box is shown, as for a guarded handler.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Keeps the memory of large blocks the program frees (the cells of a list,
// the rows of a file) for its next ones, instead of giving it back to the
// system and taking fresh pages again, each zero-filled on first touch: a
// large list read again then costs about a quarter less. The program calls
// it as it starts; so do the benchmarks that run its windows.
void KeepFreedMemory();

}  // namespace ui
