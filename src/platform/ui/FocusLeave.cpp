#include "platform/ui/FocusLeave.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

#include "platform/ui/Guard.h"

namespace ui {
namespace {

class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget* control, std::function<void()> left) : QObject(control), left_(std::move(left)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            auto* control = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                control->window()->isVisible())
                Guarded(control->window(), left_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> left_;
};

}  // namespace

void OnFocusLeave(QWidget* control, std::function<void()> left) { new LeaveFilter(control, std::move(left)); }

}  // namespace ui
