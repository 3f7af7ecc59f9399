#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace ui {
namespace {

bool g_scripted = false;
bool g_strict = false;
QQueue<QString> g_paths;
QList<RecordedDialog> g_dialogs;
QList<RecordedDialog> g_unanswered;

QString Scripted(const QString& kind, const QString& caption, const QString& filter, const QString& dir) {
    const bool unanswered = g_paths.isEmpty();
    RecordedDialog d{kind, caption, filter, dir, unanswered ? QString() : g_paths.dequeue()};
    g_dialogs << d;
    if (unanswered && g_strict) g_unanswered << d;
    return d.path;
}

}  // namespace

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    if (g_scripted) return Scripted("open", caption, filter, dir);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    if (g_scripted) return Scripted("save", caption, filter, dir);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    if (g_scripted) return Scripted("folder", caption, QString(), dir);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

namespace testing {
void EnableScriptedDialogs() { g_scripted = true; }
void QueuePath(const QString& path) { g_paths.enqueue(path); }
void SetStrictDialogs(bool strict) { g_strict = strict; }
int PendingPaths() { return int(g_paths.size()); }
QList<RecordedDialog> TakeDialogs() {
    QList<RecordedDialog> d;
    d.swap(g_dialogs);
    return d;
}
QList<RecordedDialog> TakeUnansweredDialogs() {
    QList<RecordedDialog> d;
    d.swap(g_unanswered);
    return d;
}
void ClearDialogs() {
    g_paths.clear();
    g_dialogs.clear();
    g_unanswered.clear();
}
}  // namespace testing

}  // namespace ui
