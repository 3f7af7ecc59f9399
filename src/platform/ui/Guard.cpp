/*
 * Catches whatever an event handler throws and turns it into one error box. The handler itself
 * goes on as usual. RecoverFromCurrentException rethrows the exception being handled to sort it
 * into a line and a detail. Recover then rolls back the main connection's open transaction,
 * enables the window and runs the hooks in the order they were added. It runs the Failure's
 * clean-up and refusal next, and last chooses which text leads the box.
 */
#include "platform/ui/Guard.h"

#include <QList>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <new>

#include "platform/db/Connection.h"
#include "platform/db/EngineErrors.h"
#include "platform/files/FileError.h"
#include "platform/ui/Messages.h"

namespace ui {
namespace {

// A function-local static, so the list exists at its first use; hooks are only added, never
// removed.
QList<std::function<void()>>& Hooks() {
    static QList<std::function<void()>> hooks;
    return hooks;
}

// A line written for the operator: it holds Chinese.
bool OperatorText(const QString& text) {
    // True as soon as any one character's code is 0x2e80 or higher.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2e80; });
}

void Recover(QWidget* window, const Failure& failure, const QString& message, const QString& detail = QString()) {
    // Rolled back before the hooks and the clean-up, so these see the data without the failed
    // work.
    if (db::Connection* c = db::Connection::Main(); c && c->InTransaction()) c->Rollback();
    if (window) window->setEnabled(true);
    for (const auto& hook : Hooks()) hook();
    // a failing clean-up or refusal must not hide the first failure
    try {
        if (failure.cleanup) failure.cleanup();
        if (failure.refusal)
            if (const QString refusal = failure.refusal(); !refusal.isEmpty()) {
                // A non-empty refusal replaces the error box, and the error's own line is not
                // shown at all.
                Message(refusal, QStringLiteral("提示信息"), Icon::Error, Buttons::Ok, window);
                return;
            }
    } catch (...) {
    }
    // the operator only has to try again: the box says so at once
    if (db::IsBusyWriteLine(message) || db::IsReconnectedLine(message)) {
        // The engine's line is added to the main text: `undone` leads when it is set, else
        // `message`, and an empty `message` leaves the line alone.
        const QString lead = failure.undone.isEmpty() ? failure.message : failure.undone;
        Message(lead + message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, detail);
        return;
    }
    // With `undone` and a detail, `undone` is the whole main text; the error's line and the detail
    // both go to the details.
    if (!failure.undone.isEmpty() && !detail.isEmpty()) {
        Message(failure.undone, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, message + "\n" + detail);
        return;
    }
    // With no message of the handler's, the error's own line is the main text.
    if (failure.message.isEmpty()) {
        Message(message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, detail);
        return;
    }
    // The detail is added only when it says something else: a detail equal to the line gives the
    // line alone.
    const QString more = detail.isEmpty() || detail == message ? message : message + "\n" + detail;
    Message(failure.message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, more);
}

}  // namespace

// Must run inside a catch block, because the bare rethrow with no exception being handled ends the
// program. The catch clauses are tried in order, and the first that matches wins.
void RecoverFromCurrentException(QWidget* window, const Failure& failure) {
    try {
        throw;
    } catch (const files::OperatorError& e) {  // the database's, a file's: a line of ours
        Recover(window, failure, e.message(), e.detail());
    } catch (const std::bad_alloc& e) {
        Recover(window, failure, QStringLiteral("内存不足，操作没有完成。"), QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        // the program's own lines are Chinese; the library's English goes
        // into the details
        const QString text = QString::fromUtf8(e.what());
        if (OperatorText(text)) Recover(window, failure, text);
        else Recover(window, failure, QStringLiteral("程序内部出错，操作没有完成。"), text);
    } catch (...) {
        Recover(window, failure, QStringLiteral("未知错误。"));
    }
}

// With a default Failure, the error's own line is the main text of the box.
bool Guarded(QWidget* window, const std::function<void()>& body) { return Guarded(window, body, Failure{}); }

bool Guarded(QWidget* window, const std::function<void()>& body, const Failure& failure) {
    try {
        body();
        return true;
    } catch (...) {
        // This catches anything, not only std::exception, so no exception leaves the handler.
        RecoverFromCurrentException(window, failure);
    }
    return false;
}

void AddFailureHook(const std::function<void()>& hook) { Hooks() << hook; }

}  // namespace ui
