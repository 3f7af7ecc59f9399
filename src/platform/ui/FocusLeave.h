#pragma once
#include <functional>

class QWidget;

namespace ui {

// Calls `left` each time the input focus leaves the control for another
// control (Tab, Enter, a click into another box or the grid): the control's
// exit. Not when its window loses the focus to another window, nor when the
// control's own drop-down list opens. What `left` throws is shown in an
// error box.
void OnFocusLeave(QWidget* control, std::function<void()> left);
// Moves the focus from the control to `next` and runs the control's exit
// (OnFocusLeave) once: by the move itself, or here when the window took the
// move without telling the control (a choice in its drop-down list while the
// list's window still held the keyboard).
void LeaveFor(QWidget* control, QWidget* next);
// Calls `entered` each time the control receives the input focus from
// another control of its window (its enter), not when its window becomes
// active again.
void OnFocusEnter(QWidget* control, std::function<void()> entered);

}  // namespace ui
