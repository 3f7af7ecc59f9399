#pragma once

class QWidget;

namespace ui {

// Enter and the Down arrow move the focus to the next control of the window,
// the Up arrow to the previous one, following the tab order. Installed on
// every control inside the window at the time of the call. In a grid or a
// list the arrows keep moving between its rows. Enter in the last control
// before the window's default push button presses that button.
void InstallKeyNavigation(QWidget* window);

// Enter and the Down arrow in `from` move the focus to `to`, when it can take
// it, instead of to the next control of the tab order; Tab keeps that order.
// Both are controls of one window.
void EnterMovesTo(QWidget* from, QWidget* to);

}  // namespace ui
