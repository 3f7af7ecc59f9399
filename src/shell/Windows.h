#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace shell {

// One program-wide window object of the start-up table: the one place a
// window is registered. Start-up creates it in table order; the main
// window's menu entry and tool button open it modally and are enabled only
// when the window exists.
struct WindowEntry {
    QString name;                        // the object's name, e.g. "bm"
    QString caption;
    QString menu;                        // the menu entry that opens it ("N6"), or ""
    QString tool;                        // the tool button that opens it ("ToolButton4"), or ""
    std::function<QWidget*()> create;    // empty while the window is not built
    bool fullRightsOnly = false;         // opened only for an operator of full rights ("0")
};

// The windows in the order start-up creates them; the main window is first.
const QList<WindowEntry>& WindowTable();
// The entry a menu item or tool button opens, or nullptr.
const WindowEntry* WindowOpenedBy(const QString& control);

// The main window, made by start-up itself; it is found by its name too.
void RegisterMainWindow(QWidget* window);
// Creates every built window after the main window, in table order.
void CreateWindows();
// Destroys them in reverse order (the main window is destroyed by its owner).
void DestroyWindows();
// A created window by name, or nullptr when it is not built.
QWidget* FindWindow(const QString& name);
// Whether the build has the window at all.
bool IsBuilt(const QString& name);

// The folder of the program, which holds "server.ini".
QString ProgramDir();
void SetProgramDir(const QString& dir);

}  // namespace shell
