#pragma once
#include <QList>
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace ui {

// Open and save dialogs. An empty result means the operator cancelled. A
// file of the database that the program has open (files/Reserved.h) is
// refused with a message, and the dialog asked again.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& dir = QString());
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& dir = QString());
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

// The dialog the three show, not yet shown: Windows' own there, elsewhere
// Qt's, which writes each file's size and date in the program's locale
// (Chinese), not the machine's, names a file's type by its name and never
// opens the files it lists.
std::unique_ptr<QFileDialog> NewFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                                           const QString& dir = QString());

// Tests: dialogs return the queued paths in order ("" = cancelled) and are
// never shown; with nothing queued they return "" (cancelled), and, when the
// queue is strict, are kept as unanswered for the test to fail on. Every
// dialog is recorded.
struct RecordedDialog {
    QString kind;  // "open", "save" or "folder"
    QString caption;
    QString filter;
    QString dir;
    QString path;  // what it returned
};
namespace testing {
void EnableScriptedDialogs();
void QueuePath(const QString& path);
void SetStrictDialogs(bool strict);
int PendingPaths();
QList<RecordedDialog> TakeDialogs();
QList<RecordedDialog> TakeUnansweredDialogs();
void ClearDialogs();
}  // namespace testing

}  // namespace ui
