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

}  // namespace ui
