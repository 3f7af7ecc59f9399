#include "platform/ui/FocusLeave.h"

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
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                control->window()->isVisible())
                Guarded(control->window(), run_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> run_;
};

}  // namespace

void OnFocusEnter(QWidget* control, std::function<void()> entered) {
    new FocusFilter(control, QEvent::FocusIn, std::move(entered));
}

void OnFocusLeave(QWidget* control, std::function<void()> left) {
    new FocusFilter(control, QEvent::FocusOut, std::move(left));
}

}  // namespace ui
