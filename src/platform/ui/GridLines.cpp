/*
 * Lines the rows of a grid layout up with given pixel tops. Vertical spacing goes to zero, the top
 * margin moves the first row to the first top, and each row's minimum height becomes the gap to
 * the next top. Every widget sits at the top of its cell.
 */
#include "platform/ui/GridLines.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace ui {

void PlaceLines(QGridLayout* grid, const QList<int>& tops) {
    QWidget* holder = grid ? grid->parentWidget() : nullptr;
    if (!holder || tops.isEmpty()) return;
    // Polished first, so the style's frame is in place before contentsRect is read.
    holder->ensurePolished();
    QList<QWidget*> widgets;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget()) widgets << w;
    // With no spacing, the rows' minimum heights alone set the distances between tops.
    grid->setVerticalSpacing(0);
    QMargins margins = grid->contentsMargins();
    // a line the holder's frame (a group's title) covers goes below it, the
    // others keeping their distances
    margins.setTop(std::max(0, tops.first() - holder->contentsRect().top()));
    // Example: tops {30, 60} and a contents top of 20 give a top margin of 10; a first top of 12
    // gives 0.
    grid->setContentsMargins(margins);
    for (int line = 0; line < tops.size(); ++line)
        grid->setRowMinimumHeight(line, line + 1 < tops.size() ? tops[line + 1] - tops[line] : 0);
    for (QWidget* w : widgets) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->buddy()) {
            // The label is as tall as its box, so that its top-aligned text starts on the box's
            // line.
            label->setMinimumHeight(label->buddy()->sizeHint().height());
            grid->setAlignment(label, Qt::AlignRight | Qt::AlignTop);
        } else {
            grid->setAlignment(w, Qt::AlignTop);
        }
    }
    grid->invalidate();
}

}  // namespace ui
