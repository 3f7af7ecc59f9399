#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum class Icon { None, Information, Exclamation, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// A modal message box with the caption and icon the window fixes. A detail,
// such as the database's own reason, is offered under the box's "details"
// button.
Answer Message(const QString& text, const QString& caption, Icon icon = Icon::None,
               Buttons buttons = Buttons::Ok, QWidget* parent = nullptr, const QString& detail = {});

// How many boxes were shown (or recorded) since the program started: a
// handler that showed none in between may be run again unseen.
int MessagesShown();

// Tests: no box is shown; every box is recorded, and answers come from a queue
// filled beforehand. A box with no queued answer gets its first button, or,
// when the queue is strict, the answer that changes nothing (No, Cancel) and
// is kept as unanswered for the test to fail on.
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
// meanwhile runs while the box is open, before it is answered (another
// workstation acting between a question and the answer).
void QueueAnswer(Answer answer, const std::function<void()>& meanwhile = {});
void SetStrict(bool strict);
int PendingAnswers();
QList<RecordedMessage> TakeUnanswered();
QList<RecordedMessage> TakeMessages();
void ClearMessages();
}  // namespace testing

}  // namespace ui
