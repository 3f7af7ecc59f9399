#pragma once
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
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
// Makes an edit box wide enough to show a number of `digits` digits (an ID
// number, a bank card) whole in its font, beside its frame and margins.
void WideEnoughFor(QLineEdit* box, int digits);
// A push button named as the window names it, never pressed by Enter.
QPushButton* NewNamedButton(QWidget* parent, const QString& caption, const char* name);
// The status bar "StatusBar1" without size grip, its panels sunken labels of
// the widths given; the panels are returned in order.
QStatusBar* NewPanelStatusBar(QWidget* parent, const QList<int>& widths, QList<QLabel*>* panels);
// A grid named "DBGridEh1" filling a group box, showing the data set, its
// titles centred and green.
Grid* NewGroupGrid(QGroupBox* group, db::DataSet* dataSet);
// Column titles centred and in green.
void GreenTitles(Grid* grid);
// A window's grid "DBGridEh1" over a data set, its titles centred and green.
Grid* NewGreenTitledGrid(QWidget* parent, db::DataSet* dataSet);
// A window's status bar: no size grip, at least 20 pixels high.
QStatusBar* NewStatusBar(QWidget* parent);
// Lays a group's boxes out with their labels, `perLine` pairs to a line,
// left to right and then down; Tab follows the same order.
QGridLayout* LayOutLabelledBoxes(QWidget* group, const QList<QPair<QString, QWidget*>>& boxes, int perLine);
// A window's tool bar at the top, its body under it and its status bar (if
// any) at the bottom.
void LayOutUnderToolBar(QWidget* window, QToolBar* toolBar, QLayout* body, QStatusBar* statusBar);
// The same with a body of widgets top to bottom under a narrow margin, the
// last one taking the height left (conditions over a grid).
void LayOutStackUnderToolBar(QWidget* window, QToolBar* toolBar, const QList<QWidget*>& body,
                             QStatusBar* statusBar);
// Closes every data set of a window, as its closing does.
void CloseDataSets(QWidget* window);

}  // namespace ui
