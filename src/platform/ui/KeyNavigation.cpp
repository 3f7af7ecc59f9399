#include "platform/ui/KeyNavigation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {

const char* const kEnterTarget = "veldorEnterTarget";

bool TakesFocus(const QWidget* w, const QWidget* window) {
    return w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

class KeyNavigator : public QObject {
public:
    explicit KeyNavigator(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // an open drop-down list keeps its own keys
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
            return false;
        // the arrows of a grid or a list move its current row
        const bool rows = qobject_cast<QAbstractItemView*>(w) != nullptr;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // a push button with the focus is pressed by Enter, as operators expect
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                button->click();
                return true;
            }
            // the last box before the window's default button confirms it
            if (auto* button = qobject_cast<QPushButton*>(Next(w, true)); button && button->isDefault()) {
                button->click();
                return true;
            }
            Move(w, true);
            return true;
        case Qt::Key_Down:
            if (rows) return false;
            Move(w, true);
            return true;
        case Qt::Key_Up:
            if (rows) return false;
            Move(w, false);
            return true;
        default:
            return false;
        }
    }

private:
    // The control after (before) this one in the tab order, or nullptr.
    QWidget* Next(QWidget* from, bool forward) const {
        // a compound control (an editable list) moves as one with its inner
        // line edit; a page control's tab bar goes on into the page shown
        while (from->parentWidget() && from->parentWidget()->focusProxy() == from &&
               !qobject_cast<QTabWidget*>(from->parentWidget()))
            from = from->parentWidget();
        if (forward)
            if (auto* target = qobject_cast<QWidget*>(from->property(kEnterTarget).value<QObject*>());
                target && TakesFocus(target, window_))
                return target;
        QWidget* w = from;
        for (int guard = 0; guard < 500; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from) return nullptr;
            if (from->isAncestorOf(w) || w->focusProxy() == from) continue;
            if (TakesFocus(w, window_)) return w;
        }
        return nullptr;
    }
    void Move(QWidget* from, bool forward) {
        if (QWidget* w = Next(from, forward)) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    QWidget* window_;
};

}  // namespace

void InstallKeyNavigation(QWidget* window) {
    auto* nav = new KeyNavigator(window);
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(nav);
}

void EnterMovesTo(QWidget* from, QWidget* to) { from->setProperty(kEnterTarget, QVariant::fromValue<QObject*>(to)); }

}  // namespace ui
