/*
 * Counts paints of the progress bars that appear under one widget. It filters the parent's events,
 * hooks onto each QProgressBar child once that child is polished, and counts Paint events from
 * every watched object except the parent.
 */
#include "support/ProgressPaints.h"

#include <QChildEvent>
#include <QProgressBar>
#include <QWidget>

namespace testsupport {

ProgressPaints::ProgressPaints(QWidget* parent) : parent_(parent) { parent_->installEventFilter(this); }

ProgressPaints::~ProgressPaints() {
    parent_->removeEventFilter(this);
    for (QProgressBar* bar : parent_->findChildren<QProgressBar*>()) bar->removeEventFilter(this);
}

bool ProgressPaints::eventFilter(QObject* watched, QEvent* event) {
    // a child is a QProgressBar once made: told when it is first polished
    if (watched == parent_ && event->type() == QEvent::ChildPolished) {
        if (auto* bar = qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(event)->child())) bar->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && watched != parent_) {
        ++count;
    }
    // Returning false passes every event on unchanged.
    return false;
}

}  // namespace testsupport
