#include "platform/ui/FocusLeave.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

#include "platform/ui/Guard.h"

namespace ui {
namespace {

// Runs a control's handler when it gains (FocusIn) or loses (FocusOut) the
// focus to or from another control of its shown window.
class FocusFilter : public QObject {
public:
    FocusFilter(QWidget* control, QEvent::Type type, std::function<void()> run)
        : QObject(control), type_(type), run_(std::move(run)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            auto* control = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // a drop-down list that opens takes the focus into its own window
            // (the first time with a reason of its own): no exit
            const bool intoPopup = reason == Qt::PopupFocusReason || QApplication::activePopupWidget();
            if (reason != Qt::ActiveWindowFocusReason && !intoPopup && control->window()->isVisible()) {
                ++runs_;
                Guarded(control->window(), run_);
            }
        }
        return QObject::eventFilter(watched, event);
    }

public:
    QEvent::Type type_;
    std::function<void()> run_;
    int runs_ = 0;  // times the handler ran
};

}  // namespace

void OnFocusEnter(QWidget* control, std::function<void()> entered) {
    new FocusFilter(control, QEvent::FocusIn, std::move(entered));
}

void OnFocusLeave(QWidget* control, std::function<void()> left) {
    new FocusFilter(control, QEvent::FocusOut, std::move(left));
}

void LeaveFor(QWidget* control, QWidget* next) {
    QList<FocusFilter*> exits;
    for (QObject* child : control->children())
        if (auto* f = dynamic_cast<FocusFilter*>(child); f && f->type_ == QEvent::FocusOut) exits << f;
    QList<int> before;
    for (FocusFilter* f : exits) before << f->runs_;
    next->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < exits.size(); ++i)
        if (exits[i]->runs_ == before[i] && control->window()->isVisible()) Guarded(control->window(), exits[i]->run_);
}

}  // namespace ui
