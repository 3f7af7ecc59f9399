/*
 * Shows modal message boxes, or, once recording is on, answers them from a queue and records them.
 * The file-level globals are shared by Message and the testing functions. g_shown counts calls in
 * both modes.
 */
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>

namespace ui {
namespace {

bool g_recording = false;
bool g_strict = false;
struct QueuedAnswer {
    Answer answer;
    std::function<void()> meanwhile;  // what happens while the box is open
};
QQueue<QueuedAnswer> g_answers;
QList<RecordedMessage> g_messages;
QList<RecordedMessage> g_unanswered;
int g_shown = 0;

// Yes for the yes-no kinds; Ok for both Ok and OkCancel.
Answer FirstButton(Buttons b) {
    return (b == Buttons::YesNo || b == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
}

// What closing the box without choosing gives.
Answer Dismissed(Buttons b) {
    // Ok gives Ok, YesNo gives No, and OkCancel and YesNoCancel give Cancel.
    return (b == Buttons::Ok) ? Answer::Ok : (b == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

}  // namespace

Answer Message(const QString& text, const QString& caption, Icon icon, Buttons buttons, QWidget* parent,
               const QString& detail) {
    // Counted before either branch, so recorded boxes count as shown too.
    ++g_shown;
    if (g_recording) {
        // Checked before dequeuing, since the queue is empty exactly when this box has no prepared
        // answer.
        const bool unanswered = g_answers.isEmpty();
        const QueuedAnswer queued = !unanswered ? g_answers.dequeue() : QueuedAnswer{};
        // Runs before this box is recorded, so any box `meanwhile` shows is recorded ahead of this
        // one.
        if (queued.meanwhile) queued.meanwhile();
        // Example: YesNo with an empty queue answers No when strict and Yes otherwise.
        const Answer a = !unanswered ? queued.answer : g_strict ? Dismissed(buttons) : FirstButton(buttons);
        const RecordedMessage m{text, caption, icon, buttons, a, detail};
        g_messages << m;
        // Only strict mode keeps unanswered boxes for the test.
        if (unanswered && g_strict) g_unanswered << m;
        return a;
    }
    // With no parent, the active window is used, and that may be null too.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    if (!detail.isEmpty()) box.setDetailedText(detail);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // exec blocks until the box closes.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:  // closed with Esc or the close box
        return Dismissed(buttons);
    }
}

int MessagesShown() { return g_shown; }

namespace testing {
void EnableRecording() { g_recording = true; }
bool Recording() { return g_recording; }
void QueueAnswer(Answer answer, const std::function<void()>& meanwhile) { g_answers.enqueue({answer, meanwhile}); }
void SetStrict(bool strict) { g_strict = strict; }
int PendingAnswers() { return int(g_answers.size()); }
// The swap hands over the list and leaves it empty, so each message is taken once.
QList<RecordedMessage> TakeUnanswered() {
    QList<RecordedMessage> m;
    m.swap(g_unanswered);
    return m;
}
QList<RecordedMessage> TakeMessages() {
    QList<RecordedMessage> m;
    m.swap(g_messages);
    return m;
}
// Recording, strictness and the count of shown boxes stay as they are.
void ClearMessages() {
    g_messages.clear();
    g_answers.clear();
    g_unanswered.clear();
}
}  // namespace testing

}  // namespace ui
