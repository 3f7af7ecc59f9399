#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// Runs an event handler's body. Whatever it throws is caught: the open
// transaction of the program's connection is rolled back, the window is
// enabled again, the failure hooks run (they hide the progress window), and
// the message is shown (a database error's engine text as the box's detail).
// Returns false when the body failed.
bool Guarded(QWidget* window, const std::function<void()>& body);

// Called inside a catch block: does for the exception being handled what
// Guarded does for a failed body.
void RecoverFromCurrentException(QWidget* window);

// Code run after any failed handler, such as hiding the progress window.
void AddFailureHook(const std::function<void()>& hook);

}  // namespace ui
