#pragma once
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QGridLayout;
class QLayout;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QWidget;

namespace db {
class DataSet;
}

namespace ui {

class Grid;

// The parts the windows are built of.

// The tool bar under a window's title, for AddToolButton.
QToolBar* NewToolBar(QWidget* parent);
// An editable pick list and an edit box, named as the window names them.
QComboBox* NewNamedPickList(QWidget* parent, const char* name);
QLineEdit* NewNamedEdit(QWidget* parent, const char* name);
// Column titles centred and in green.
void GreenTitles(Grid* grid);
// A window's grid "DBGridEh1" over a data set, its titles centred and green.
Grid* NewGreenTitledGrid(QWidget* parent, db::DataSet* dataSet);
// A window's status bar: no size grip, at least 20 pixels high.
QStatusBar* NewStatusBar(QWidget* parent);
// Lays a group's boxes out with their labels, `perLine` pairs to a line,
// left to right and then down; Tab follows the same order.
QGridLayout* LayOutLabelledBoxes(QWidget* group, const QList<QPair<QString, QWidget*>>& boxes, int perLine);
// A window's tool bar at the top, its body under it and its status bar at
// the bottom.
void LayOutUnderToolBar(QWidget* window, QToolBar* toolBar, QLayout* body, QStatusBar* statusBar);
// Closes every data set of a window, as its closing does.
void CloseDataSets(QWidget* window);

}  // namespace ui
