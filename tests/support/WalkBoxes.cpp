/*
 * Helpers for walk steps that move the focus into line edits, type into them, paste into them and
 * leave them as an operator would. Each random choice and each lost focus is recorded with
 * Walk::Note, so that a failing walk's trail shows how each box was handled.
 */
#include "WalkBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include "TestSupport.h"

namespace testsupport {

namespace {

bool FocusInto(QWidget* box) {
    // Makes up to two focus attempts, then judges by the actual focus widget, because a focus
    // handler may pass the focus on.
    for (int tries = 0; tries < 2 && QApplication::focusWidget() != box; ++tries) box->setFocus();
    return QApplication::focusWidget() == box;
}

}  // namespace

bool EnterBox(QLineEdit* box) {
    // Gives the focus with the mouse reason first, as a click would, before the plain retries.
    if (QApplication::focusWidget() != box) box->setFocus(Qt::MouseFocusReason);
    return FocusInto(box);
}

bool TypeInto(QLineEdit* box, const QString& text) {
    if (!FocusInto(box)) return false;
    // Selects the whole text so that the typed text replaces it.
    box->selectAll();
    Type(text);
    return QApplication::focusWidget() == box;
}

void LeaveBox(Walk& w, QLineEdit* box, QWidget* elsewhere) {
    if (QApplication::focusWidget() != box) return w.Note("the focus went elsewhere");
    // Each way out is drawn with a chance of one in three: Tab, Enter or a click elsewhere.
    switch (w.Pick(3)) {
    case 0:
        w.Note("Tab");
        Press(box, Qt::Key_Tab);
        break;
    case 1:
        w.Note("Enter");
        Press(box, Qt::Key_Return);
        break;
    default:
        w.Note("a click elsewhere");
        // The click is shown only as a focus change with the mouse reason, with no mouse event
        // sent.
        elsewhere->setFocus(Qt::MouseFocusReason);
    }
}

bool PassThrough(Walk& w, QLineEdit* box, QWidget* elsewhere) {
    const bool retyped = w.Chance(2);
    w.Note(box->objectName() + (retyped ? " retyped" : " untouched"));
    // Typing its own text back leaves the value as it was, yet counts as typed.
    if (!(retyped ? TypeInto(box, box->text()) : EnterBox(box))) {
        w.Note("the focus went elsewhere");
        return retyped;
    }
    LeaveBox(w, box, elsewhere);
    return retyped;
}

bool PasteInto(Walk& w, QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    if (!FocusInto(box)) {
        w.Note("the focus went elsewhere");
        return false;
    }
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    return true;
}

QList<Walk::Action> Weighted(const QList<Walk::Action>& actions, const QMap<QString, int>& weights) {
    QList<Walk::Action> weighted;
    for (const Walk::Action& a : actions)
        for (int i = 0; i < weights.value(a.name, 1); ++i) weighted << a;
    return weighted;
}

QString Tally(const QMap<QString, int>& counts) {
    QStringList parts;
    // QMap iterates in key order, so the tally comes out sorted by name.
    for (auto it = counts.begin(); it != counts.end(); ++it) parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.join(", ");
}

void Press(Walk& w, QWidget* window, const QString& name) {
    QString why;
    // A refused click goes into the trail instead of failing the test.
    if (!TryClick(window, name, &why)) w.Note(why);
}

}  // namespace testsupport
