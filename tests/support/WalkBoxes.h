#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include "Walk.h"

class QLineEdit;
class QWidget;

namespace testsupport {

// The operator's ways with a box in a walk.

// Types the text into the box as the operator does, the focus left in it.
// False when the focus did not go there or did not stay (the exit of the box
// left moved it on): nothing, or not all of it, was typed into the box.
bool TypeInto(QLineEdit* box, const QString& text);
// The focus goes into the box as a click puts it there, nothing typed. False
// when it did not go there.
bool EnterBox(QLineEdit* box);
// The focus leaves the box by Tab, by Enter or by a click into `elsewhere`,
// as the walk picks (noted); nothing when the box has lost it already.
void LeaveBox(Walk& w, QLineEdit* box, QWidget* elsewhere);
// A key box entered and left (LeaveBox): untouched, or its own text typed
// again, as the walk picks (noted). True when it was typed into: a window may
// take that as a look-up asked for.
bool PassThrough(Walk& w, QLineEdit* box, QWidget* elsewhere);
// Pastes the text over the box's text (Ctrl+V), the focus left in it. False
// when the focus did not go there.
bool PasteInto(Walk& w, QLineEdit* box, const QString& text);
// The actions, each as many times as its weight says (1 when not named):
// the steps a check needs come more often, so that walks reach it.
QList<Walk::Action> Weighted(const QList<Walk::Action>& actions, const QMap<QString, int>& weights);
// "name count, …" of a tally kept over the walk.
QString Tally(const QMap<QString, int>& counts);
// Clicks the window's control as the operator does; a click the window does
// not take (the control disabled or hidden) is noted among the steps.
void Press(Walk& w, QWidget* window, const QString& name);

// The keys whose rows differ between two readings of a table: changed, gone
// or added.
template <class Rows>
QStringList ChangedKeys(const Rows& before, const Rows& after) {
    QStringList keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || !(after.value(it.key()) == it.value())) keys << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) keys << it.key();
    return keys;
}

}  // namespace testsupport
