/*
 * Holds a program-wide table from names to windows, built on first use; entries are QPointers, so
 * a destroyed window reads as null and OpenWindow then returns false.
 */
#include "common/WindowRegistry.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace {

QHash<QString, QPointer<QWidget>>& Windows() {
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

}  // namespace

void RegisterWindow(const QString& name, QWidget* window) {
    if (window) Windows().insert(name, window);
    else Windows().remove(name);
}

QWidget* FindWindow(const QString& name) { return Windows().value(name); }

bool OpenWindow(const QString& name) {
    QWidget* window = FindWindow(name);
    if (!window) return false;
    // Dialogs run through exec; other widgets are made application-modal and shown.
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
    } else {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    return true;
}
