#include "platform/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHideEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/LockOrder.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyNavigation.h"

namespace ui {
namespace {

QPointer<QWidget> g_main;

// The style's pictures for tool buttons by picture and size, loaded once:
// the style reads every size of a picture from its files each time it is
// asked, and the program makes all its windows with their tool bars at start.
QHash<quint64, QIcon>* g_standardIcons = nullptr;

void DropStandardIcons() {
    delete g_standardIcons;
    g_standardIcons = nullptr;
}

// The style's picture with a pixmap of the full size (as large as fits in
// it, for a picture not square): a picture the style has only smaller (some styles draw drives and folders at 16 pixels alone)
// is scaled up from its largest, as a tool button never enlarges a picture
// itself and would show it small, its caption higher than the others'.
QIcon AtFullSize(const QIcon& icon, QSize size) {
    const QSize shown = icon.actualSize(size);
    if (icon.isNull() || shown.width() >= size.width() || shown.height() >= size.height()) return icon;
    QSize largest = shown;
    for (const QSize& available : icon.availableSizes())
        if (available.width() * available.height() > largest.width() * largest.height()) largest = available;
    QIcon full;
    full.addPixmap(icon.pixmap(largest).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return full;
}

QIcon StandardIcon(const QStyle* style, QStyle::StandardPixmap picture, QSize size) {
    if (style != QApplication::style()) return AtFullSize(style->standardIcon(picture), size);
    if (!g_standardIcons) {
        g_standardIcons = new QHash<quint64, QIcon>;
        qAddPostRoutine(DropStandardIcons);  // pixmaps go while the application still stands
    }
    const quint64 key = quint64(picture) << 32 | quint64(size.width() & 0xffff) << 16 | quint64(size.height() & 0xffff);
    auto it = g_standardIcons->find(key);
    if (it == g_standardIcons->end()) it = g_standardIcons->insert(key, AtFullSize(style->standardIcon(picture), size));
    return *it;
}

}  // namespace

void SetMainWindow(QWidget* window) { g_main = window; }
QWidget* MainWindow() { return g_main; }

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void Window::Place(Placement placement, QSize fixedSize) {
    placement_ = placement;
    if (fixedSize.isValid()) setFixedSize(fixedSize);
}

db::Connection* Window::WindowConnection() const { return connection_ ? connection_ : db::Connection::Main(); }

bool Window::Run(const std::function<void()>& body, const Failure& failure) { return Guarded(this, body, failure); }

bool Window::Write(const std::function<void()>& body, const Failure& failure) {
    return RunInTransaction(db::Writes::Database, body, failure);
}

bool Window::Compute(const std::function<void()>& body, const Failure& failure) {
    return RunInTransaction(db::Writes::ScratchOnly, body, failure);
}

bool Window::RunInTransaction(db::Writes writes, const std::function<void()>& body, const Failure& failure) {
    Failure after = failure;
    after.cleanup = [&] {
        // a row the database refused never stays in a grid
        for (db::DataSet* dataSet : findChildren<db::DataSet*>())
            if (dataSet->state() == db::DataSet::State::Edit || dataSet->state() == db::DataSet::State::Insert)
                dataSet->Cancel();
        if (failure.cleanup) failure.cleanup();
    };
    return Guarded(
        this,
        [&] {
            // a transaction around this one is undone with it: read before
            // the rollback of a failure ends it
            const bool nested = WindowConnection()->InTransaction();
            for (int attempt = 0;; ++attempt) {
                const int shown = MessagesShown();
                try {
                    db::Transaction tx(WindowConnection(), writes);
                    body();
                    tx.Commit();
                    return;
                } catch (const db::DbError& e) {
                    // (only a transaction of its own: one around it is undone too)
                    if (attempt > 0 || nested) throw;
                    // the server ended it, undone, for a deadlock with another workstation's
                    // write: run once more where the operator saw nothing of the first run
                    const bool conflict =
                        db::IsConflictLine(e.message()) && MessagesShown() == shown && !failure.runsOnce;
                    if (!conflict && !(failure.retryDuplicate && db::IsDuplicateLine(e.message()))) throw;
                    // after a short random moment, so that the other writer has ended by then
                    // rather than meeting this one again
                    if (conflict) std::this_thread::sleep_for(db::PauseBeforeRetry());
                }
            }
        },
        after);
}

bool Window::RefuseLostRow(const db::DataSet& rows) {
    if (!rows.Active() || rows.IsEmpty() || rows.HasCurrentRow()) return false;
    Error(db::DataSet::NoCurrentRow());
    return true;
}

void Window::Info(const QString& text, Icon icon) { Message(text, InfoCaption, icon, Buttons::Ok, this); }

void Window::Error(const QString& text) { Message(text, ErrorCaption, Icon::Error, Buttons::Ok, this); }

bool Window::Ask(const QString& text) {
    return Message(text, AskCaption, Icon::Question, Buttons::YesNo, this) == Answer::Yes;
}

void Window::ApplyPlacement() {
    QWidget* main = MainWindow();
    QRect area;
    if (placement_ == Placement::CentreOnMain && main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid()) move(area.center() - rect().center());
}

// A spontaneous event comes from the window system (a window minimised and
// restored); only the program's own showing and hiding count.
void Window::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !showing_) {
        showing_ = true;
        if (!navigation_) {
            // every control exists by now: the subclasses have built them
            InstallKeyNavigation(this);
            navigation_ = true;
        }
        ApplyPlacement();
        Run([this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

void Window::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous() && showing_) {
        showing_ = false;
        Run([this] { FormClose(); });
    }
}

QToolButton* AddToolButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap picture) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(StandardIcon(bar->style(), picture, bar->iconSize()));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(48);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

void SetToolButtonVisible(QToolButton* button, bool visible) {
    if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget()))
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == button) a->setVisible(visible);
    button->setVisible(visible);  // at once, not only at the bar's next layout
}

void MakePasswordBox(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
}

}  // namespace ui
