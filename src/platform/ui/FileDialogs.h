#pragma once
#include <QString>

class QWidget;

namespace ui {

// Open and save dialogs. An empty result means the operator cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& dir = QString());
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& dir = QString());
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

// Tests: dialogs return the queued paths in order ("" = cancelled) and are
// never shown; with nothing queued they return "".
namespace testing {
void EnableScriptedDialogs();
void QueuePath(const QString& path);
int PendingPaths();
}  // namespace testing

}  // namespace ui
