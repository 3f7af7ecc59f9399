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

void Recover(QWidget* window, const QString& message, const QString& detail = QString()) {
    if (db::Connection* c = db::Connection::Main(); c && c->InTransaction()) c->Rollback();
    if (window) window->setEnabled(true);
    for (const auto& hook : Hooks()) hook();
    Message(message, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, window, detail);
}

}  // namespace

void RecoverFromCurrentException(QWidget* window) {
    try {
        throw;
    } catch (const db::DbError& e) {
        Recover(window, e.message(), e.detail());
    } catch (const std::exception& e) {
        Recover(window, QString::fromUtf8(e.what()));
    } catch (...) {
        Recover(window, QStringLiteral("未知错误。"));
    }
}

bool Guarded(QWidget* window, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (...) {
        RecoverFromCurrentException(window);
    }
    return false;
}

void AddFailureHook(const std::function<void()>& hook) { Hooks() << hook; }

}  // namespace ui
