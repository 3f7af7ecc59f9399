#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace shell {

// One program-wide window object of the start-up table.
struct WindowEntry {
    QString name;                        // the object's name, e.g. "bm"
    QString caption;
    std::function<QWidget*()> create;    // empty while the window is not built
};

// The windows in the order start-up creates them; the main window is first.
const QList<WindowEntry>& WindowTable();

// Creates every built window after the main window, in table order.
void CreateWindows();
// Destroys them in reverse order (the main window is destroyed by its owner).
void DestroyWindows();
// A created window by name, or nullptr when it is not built.
QWidget* FindWindow(const QString& name);
// Whether the build has the window at all.
bool IsBuilt(const QString& name);

}  // namespace shell
