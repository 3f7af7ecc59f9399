#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace shell {

// Controls a restricted operator never sees, per window object. A window
// built later needs no code of its own for this: its row is already here, and
// the login hides the controls of every window that exists.
struct RestrictedControls {
    QString window;         // window object name ("sfcl", "stuinto", …)
    QStringList controls;   // menu items, tool buttons or other controls
};
const QList<RestrictedControls>& RestrictedControlsTable();

// Hides the named controls of a window: actions (menu items, tool buttons)
// and widgets alike. Names the window does not have are skipped.
void HideControls(QWidget* window, const QStringList& controls);

// Hides the controls of the table on every window that exists.
void HideRestrictedControls();

}  // namespace shell
