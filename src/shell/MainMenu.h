#pragma once
#include <QList>
#include <QString>

namespace shell {

// One entry of the main window's menu or tool bar. Which window an entry
// opens is said by the window table (shell/Windows.h).
struct MenuEntry {
    QString name;     // control name, "N6" or "ToolButton5"
    QString caption;  // empty for a separator
    QString parent;   // menu it belongs to; empty for a top item or a tool button
    int image = -1;   // tool buttons: picture index in ImageList1
};

// The menu in display order (a parent before its children).
const QList<MenuEntry>& MenuEntries();
// The ten tool buttons from the left.
const QList<MenuEntry>& ToolButtons();

}  // namespace shell
