#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace ui {
namespace {

bool g_scripted = false;
QQueue<QString> g_paths;

QString Scripted() { return g_paths.isEmpty() ? QString() : g_paths.dequeue(); }

}  // namespace

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    if (g_scripted) return Scripted();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    if (g_scripted) return Scripted();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    if (g_scripted) return Scripted();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

namespace testing {
void EnableScriptedDialogs() { g_scripted = true; }
void QueuePath(const QString& path) { g_paths.enqueue(path); }
int PendingPaths() { return g_paths.size(); }
}  // namespace testing

}  // namespace ui
