/*
 * Builds the widgets and layouts that windows share and gives them their common look. Labelled
 * boxes go into a grid layout of label and box column pairs, with Tab chained through every
 * focusable stop in declared order, including the boxes inside a holder such as the one NewRange
 * makes. Tool bar windows are laid out as a column of tool bar, body and optional status bar,
 * where the body takes the spare height. CloseDataSets closes every db::DataSet found anywhere
 * under a window.
 */
#include "platform/ui/FormParts.h"
#include "platform/ui/DateBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PickList.h"

namespace ui {

QToolBar* NewToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(24, 24));
    return bar;
}

QComboBox* NewNamedPickList(QWidget* parent, const char* name) {
    QComboBox* box = NewPickList(parent);
    box->setObjectName(name);
    return box;
}

QDateEdit* NewNamedDate(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QWidget* NewRange(QWidget* parent, QWidget* from, QWidget* to) {
    auto* both = new QWidget(parent);
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    // Both boxes are reparented into the holder so that it and its row layout own them.
    from->setParent(both);
    to->setParent(both);
    row->addWidget(from, 1);
    row->addWidget(new QLabel(QStringLiteral("至"), both));
    row->addWidget(to, 1);
    // no focus proxy: a proxy would make the holder a tab stop of its own
    // after the second box, whose Tab then went back to the first
    QWidget::setTabOrder(from, to);
    return both;
}

QLineEdit* NewNamedEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

void WideEnoughFor(QLineEdit* box, int digits) {
    const QFontMetrics metrics(box->font());
    int widest = 0;
    // Takes the widest glyph of the digits and X, so that any such text of `digits` characters
    // fits.
    for (const QChar c : QStringLiteral("0123456789X")) widest = std::max(widest, metrics.horizontalAdvance(c));
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    // measured as the box measures itself: the text, two pixels on each side
    // of it, its margins and the cursor
    const QMargins text = box->textMargins(), contents = box->contentsMargins();
    // With a widest glyph of 8 px and 18 digits this is 144 + 4 + both margin pairs + 1 px for the
    // cursor, and the style then adds the frame.
    const QSize inside(widest * digits + 2 * 2 + text.left() + text.right() + contents.left() + contents.right() + 1,
                       metrics.height());
    // Only the minimum width is set, so a layout may still make the box wider.
    box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, inside, box).width());
}

QPushButton* NewNamedButton(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // An auto-default button in a dialog becomes the default while it has focus, and Enter would
    // press it; turning this off keeps Enter from pressing it.
    b->setAutoDefault(false);
    return b;
}

QStatusBar* NewPanelStatusBar(QWidget* parent, const QList<int>& widths, QList<QLabel*>* panels) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    // Each width gives one sunken label of fixed width, appended to panels (when given) in the
    // same order as widths.
    for (int width : widths) {
        auto* panel = new QLabel(bar);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(width);
        bar->addWidget(panel);
        if (panels) *panels << panel;
    }
    return bar;
}

Grid* NewGroupGrid(QGroupBox* group, db::DataSet* dataSet) {
    auto* grid = new Grid(group);
    grid->setObjectName("DBGridEh1");
    grid->SetDataSet(dataSet);
    GreenTitles(grid);
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(grid);
    return grid;
}

void GreenTitles(Grid* grid) {
    QHeaderView* header = grid->View()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    QPalette titles = header->palette();
    // Only the header's button-text colour changes, so the titles are drawn in green and the
    // grid's cells keep their colours.
    titles.setColor(QPalette::ButtonText, QColor(0, 128, 0));
    header->setPalette(titles);
}

Grid* NewGreenTitledGrid(QWidget* parent, db::DataSet* dataSet) {
    auto* grid = new Grid(parent);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->SetDataSet(dataSet);
    GreenTitles(grid);
    return grid;
}

QStatusBar* NewStatusBar(QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    bar->setMinimumHeight(20);
    return bar;
}

namespace {

// Where Tab stops in what stands beside a label: the control, or the
// controls a holder lays out in a line (the two boxes of a range).
QList<QWidget*> TabStops(QWidget* box) {
    // A box that takes focus is its own single stop. A plain holder takes none, so its direct
    // children that take focus are its stops, e.g. the two boxes of a range.
    if (box->focusPolicy() != Qt::NoFocus) return {box};
    QList<QWidget*> stops;
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->focusPolicy() != Qt::NoFocus) stops << child;
    return stops;
}

}  // namespace

QGridLayout* LayOutLabelledBoxes(QWidget* group, const QList<QPair<QString, QWidget*>>& boxes, int perLine) {
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(4);
    QWidget* previous = nullptr;
    for (int i = 0; i < boxes.size(); ++i) {
        QWidget* box = boxes[i].second;
        const QList<QWidget*> stops = TabStops(box);
        auto* label = new QLabel(boxes[i].first, box->parentWidget());
        // The label's buddy is the first stop, or the box itself when it has none.
        label->setBuddy(stops.value(0, box));
        // Item i goes to row i / perLine: with perLine 2, item 3 lands in row 1, with its label in
        // column 2 and its box in column 3.
        layout->addWidget(label, i / perLine, (i % perLine) * 2, Qt::AlignRight);
        layout->addWidget(box, i / perLine, (i % perLine) * 2 + 1);
        for (QWidget* stop : stops) {
            // previous carries across boxes, so Tab runs through every stop of every box in the
            // order the list gives them.
            if (previous) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    // Only the box columns stretch, so each label keeps its natural width.
    for (int pair = 0; pair < perLine; ++pair) layout->setColumnStretch(pair * 2 + 1, 1);
    return layout;
}

void LayOutUnderToolBar(QWidget* window, QToolBar* toolBar, QLayout* body, QStatusBar* statusBar) {
    auto* box = new QVBoxLayout(window);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(toolBar);
    box->addLayout(body, 1);
    if (statusBar) box->addWidget(statusBar);
}

void LayOutStackUnderToolBar(QWidget* window, QToolBar* toolBar, const QList<QWidget*>& body,
                             QStatusBar* statusBar) {
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(4, 0, 4, 0);
    // Only the last widget gets a stretch of 1, so it alone takes the spare height.
    for (int i = 0; i < body.size(); ++i) stack->addWidget(body[i], i == body.size() - 1 ? 1 : 0);
    LayOutUnderToolBar(window, toolBar, stack, statusBar);
}

void CloseDataSets(QWidget* window) {
    // findChildren searches recursively, so data sets owned by nested widgets are closed as well.
    for (db::DataSet* dataSet : window->findChildren<db::DataSet*>()) dataSet->Close();
}

}  // namespace ui
