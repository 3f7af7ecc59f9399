#pragma once
#include <QList>
#include <QString>

class QWidget;

namespace ui {

enum class Icon { None, Information, Exclamation, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// A modal message box with the caption and icon the window fixes. A detail
// (such as the database engine's own text) is shown only when the operator
// opens the box's details.
Answer Message(const QString& text, const QString& caption, Icon icon = Icon::None,
               Buttons buttons = Buttons::Ok, QWidget* parent = nullptr, const QString& detail = QString());

// Tests: no box is shown; every box is recorded, and answers come from a queue
// filled beforehand (a box with no queued answer gets its first button).
struct RecordedMessage {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
    Answer answer;
    QString detail;
};
namespace testing {
void EnableRecording();
bool Recording();
void QueueAnswer(Answer answer);
QList<RecordedMessage> TakeMessages();
void ClearMessages();
}  // namespace testing

}  // namespace ui
