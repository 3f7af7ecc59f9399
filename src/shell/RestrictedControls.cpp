/*
 * Keeps, for each window object name, the controls a restricted operator must not see, and hides
 * them. HideRestrictedControls walks the table, finds each window by name through FindWindow, and
 * hands the names to HideControls. HideControls looks for an action of that name first and a
 * widget second; a null window is skipped.
 */
#include "shell/RestrictedControls.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include "shell/Windows.h"

namespace shell {

const QList<RestrictedControls>& RestrictedControlsTable() {
    static const QList<RestrictedControls> table = {
        {"sfcl",
         {// menu: the whole "收费业务处理" and single entries of the other menus
          "N1", "N5", "N21", "N22", "N24", "N25", "N28", "N33", "N51", "N56", "N45", "N6", "N7", "N11", "N16", "N17",
          "N20", "N26", "N27", "N29", "N60", "N48",
          // tool bar
          "ToolButton1", "ToolButton2", "ToolButton3", "ToolButton7", "ToolButton9"}},
        {"stuinto",
         {"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8",
          "Button1", "Button3"}},
        {"sfcx", {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8"}},
        {"sftj", {"ToolButton3"}},
    };
    return table;
}

void HideControls(QWidget* window, const QStringList& controls) {
    if (!window) return;
    for (const QString& name : controls) {
        // a tool-bar button is hidden through its action, or the bar shows it again
        QAction* action = window->findChild<QAction*>(name);
        if (action) {
            action->setVisible(false);
        } else if (QWidget* w = window->findChild<QWidget*>(name)) {
            if (auto* bar = qobject_cast<QToolBar*>(w->parentWidget()))
                for (QAction* a : bar->actions())
                    if (bar->widgetForAction(a) == w) action = a;
            if (action) action->setVisible(false); else w->setVisible(false);
        }
    }
}

void HideRestrictedControls() {
    // Rows whose window does not exist yet give a null window, which HideControls ignores.
    for (const RestrictedControls& row : RestrictedControlsTable())
        HideControls(FindWindow(row.window), row.controls);
}

}  // namespace shell
