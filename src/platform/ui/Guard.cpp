#include "platform/ui/Guard.h"

#include <QList>
#include <QWidget>
#include <exception>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

namespace ui {
namespace {

QList<std::function<void()>>& Hooks() {
    static QList<std::function<void()>> hooks;
    return hooks;
}

void Recover(QWidget* window, const Failure& failure, const QString& message, const QString& detail = QString()) {
    if (db::Connection* c = db::Connection::Main(); c && c->InTransaction()) c->Rollback();
    if (window) window->setEnabled(true);
    for (const auto& hook : Hooks()) hook();
    // a failing clean-up or refusal must not hide the first failure
    try {
        if (failure.cleanup) failure.cleanup();
        if (failure.refusal)
            if (const QString refusal = failure.refusal(); !refusal.isEmpty()) {
                Message(refusal, QStringLiteral("提示信息"), Icon::Error, Buttons::Ok, window);
                return;
            }
    } catch (...) {
    }
    if (failure.message.isEmpty()) {
        Message(message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, detail);
        return;
    }
    const QString more = detail.isEmpty() || detail == message ? message : message + "\n" + detail;
    Message(failure.message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, more);
}

}  // namespace

void RecoverFromCurrentException(QWidget* window, const Failure& failure) {
    try {
        throw;
    } catch (const db::DbError& e) {
        Recover(window, failure, e.message(), e.detail());
    } catch (const std::exception& e) {
        Recover(window, failure, QString::fromUtf8(e.what()));
    } catch (...) {
        Recover(window, failure, QStringLiteral("未知错误。"));
    }
}

bool Guarded(QWidget* window, const std::function<void()>& body) { return Guarded(window, body, Failure{}); }

bool Guarded(QWidget* window, const std::function<void()>& body, const Failure& failure) {
    try {
        body();
        return true;
    } catch (...) {
        RecoverFromCurrentException(window, failure);
    }
    return false;
}

void AddFailureHook(const std::function<void()>& hook) { Hooks() << hook; }

}  // namespace ui
