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

// What a handler says when its body failed, in place of the bare error.
struct Failure {
    // The box's main text ("保存失败。"); the error's own line and the
    // engine's text go to the box's detail. Empty: the error's line is the
    // main text. A wait for another workstation's write that ran out is
    // said in the box itself, after this message (and after `undone`).
    QString message = {};
    // Runs after the rollback, before any box (reads a grid again, puts a
    // button back).
    std::function<void()> cleanup = {};
    // Runs after the clean-up: a non-empty text is a refusal shown instead
    // of the error (another workstation saved the same code meanwhile).
    std::function<QString()> refusal = {};
    // Window::Write only: a body that failed on a duplicate key (a number
    // another workstation took between its read and its insert) runs once
    // more in a new transaction before the failure counts.
    bool retryDuplicate = false;
    // A posting or marking export: what failed and that nothing of it was
    // changed ("记账失败，本次没有记账任何单据。"). It leads the box when the
    // database engine or a library failed (the error's line and the engine's
    // text go to the detail); a refusal of the program's own (another
    // workstation posts the same rows) is shown as it is.
    QString undone = {};
    // Window::Write runs a body that the server ended for a deadlock with
    // another workstation once more by itself, when it showed no box; a
    // body that does something no rollback undoes (writes a file) says
    // so here, and is refused as it failed.
    bool runsOnce = false;
};

bool Guarded(QWidget* window, const std::function<void()>& body, const Failure& failure);

// Called inside a catch block: does for the exception being handled what
// Guarded does for a failed body.
void RecoverFromCurrentException(QWidget* window, const Failure& failure = {});

// Code run after any failed handler, such as hiding the progress window.
void AddFailureHook(const std::function<void()>& hook);

}  // namespace ui
