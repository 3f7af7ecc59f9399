#include "platform/ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>

namespace ui {
namespace {

bool g_recording = false;
QQueue<Answer> g_answers;
QList<RecordedMessage> g_messages;

Answer FirstButton(Buttons b) {
    return (b == Buttons::YesNo || b == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
}

}  // namespace

Answer Message(const QString& text, const QString& caption, Icon icon, Buttons buttons, QWidget* parent,
               const QString& detail) {
    if (g_recording) {
        const Answer a = g_answers.isEmpty() ? FirstButton(buttons) : g_answers.dequeue();
        g_messages << RecordedMessage{text, caption, icon, buttons, a, detail};
        return a;
    }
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
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:  // closed with Esc or the close box
        return (buttons == Buttons::Ok) ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
}

namespace testing {
void EnableRecording() { g_recording = true; }
bool Recording() { return g_recording; }
void QueueAnswer(Answer answer) { g_answers.enqueue(answer); }
QList<RecordedMessage> TakeMessages() {
    QList<RecordedMessage> m;
    m.swap(g_messages);
    return m;
}
void ClearMessages() {
    g_messages.clear();
    g_answers.clear();
}
}  // namespace testing

}  // namespace ui
