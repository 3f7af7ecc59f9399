#pragma once
#include <QList>

class QGridLayout;

namespace ui {

// Puts the lines of a grid of labelled boxes (LayOutLabelledBoxes) at these
// tops, in pixels from the top of the widget that holds the grid, each box
// and its label at the top of its line: for a window whose pages place the
// same boxes differently. Lines that its frame (a group's title) would
// cover move down below it, keeping their distances. Lines beyond the list
// follow the last one.
void PlaceLines(QGridLayout* grid, const QList<int>& tops);

}  // namespace ui
