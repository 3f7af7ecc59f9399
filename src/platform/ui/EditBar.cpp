/*
 * Holds a window's edit mode and makes the tool bar buttons, the card, the browse-only controls
 * and the row list follow it. Each mode change ends in Apply, which sets captions and enabled
 * states from mode_ alone. All widgets are held as QPointer, so destroyed ones are skipped. A
 * Grid's RowShown reaches the window's showRow only while browsing, and Browse also calls showRow
 * itself.
 */
#include "platform/ui/EditBar.h"

#include <QAbstractButton>
#include <QWidget>

#include "platform/ui/Grid.h"

namespace ui {

const QString EditBar::AddCaption = QStringLiteral("增加");
const QString EditBar::ModifyCaption = QStringLiteral("修改");
const QString EditBar::AbandonCaption = QStringLiteral("放弃");

namespace {

void SetEnabled(QAbstractButton* button, bool enabled) {
    if (button) button->setEnabled(enabled);
}

void SetEnabled(const QList<QPointer<QWidget>>& controls, bool enabled) {
    for (QWidget* w : controls)
        if (w) w->setEnabled(enabled);
}

// Each QPointer turns null when its widget is destroyed, and both SetEnabled overloads check for
// that before touching it.
QList<QPointer<QWidget>> Tracked(const QList<QWidget*>& controls) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : controls) out << w;
    return out;
}

}  // namespace

EditBar::EditBar(QObject* parent, QAbstractButton* add, QAbstractButton* modify, QAbstractButton* save,
                 QAbstractButton* remove)
    : QObject(parent), add_(add), modify_(modify), save_(save), remove_(remove) {
    // The bar starts out browsing, so captions and enabled states are right before any handler
    // runs.
    Apply();
}

void EditBar::SetCard(const QList<QWidget*>& controls) {
    card_ = Tracked(controls);
    SetEnabled(card_, mode_ != EditMode::Browse);
}

void EditBar::SetBrowseOnly(const QList<QWidget*>& controls) {
    browseOnly_ = Tracked(controls);
    SetEnabled(browseOnly_, mode_ == EditMode::Browse);
}

void EditBar::SetRows(QWidget* rows, std::function<void()> showRow) {
    // Drops only this bar's connections to the previous Grid, so a replaced grid no longer puts
    // its rows on the card.
    if (auto* grid = qobject_cast<Grid*>(rows_.data())) disconnect(grid, &Grid::RowShown, this, nullptr);
    rows_ = rows;
    showRow_ = std::move(showRow);
    if (rows_) rows_->setEnabled(mode_ == EditMode::Browse);
    if (auto* grid = qobject_cast<Grid*>(rows))
        connect(grid, &Grid::RowShown, this, [this] {
            if (mode_ == EditMode::Browse && showRow_) showRow_();
        });
}

EditMode EditBar::ToggleAdding() {
    if (mode_ == EditMode::Adding) Browse();
    else Enter(EditMode::Adding);
    return mode_;
}

EditMode EditBar::ToggleModifying() {
    if (mode_ == EditMode::Modifying) Browse();
    else Enter(EditMode::Modifying);
    return mode_;
}

void EditBar::Browse() {
    mode_ = EditMode::Browse;
    Apply();
    if (showRow_) showRow_();
}

void EditBar::Enter(EditMode mode) {
    mode_ = mode;
    Apply();
}

void EditBar::Apply() {
    const bool browsing = mode_ == EditMode::Browse;
    if (add_) add_->setText(mode_ == EditMode::Adding ? AbandonCaption : AddCaption);
    if (modify_) modify_->setText(mode_ == EditMode::Modifying ? AbandonCaption : ModifyCaption);
    // 增加 stays enabled while adding because it then reads 放弃; only modifying disables it, and 修改
    // likewise below.
    SetEnabled(add_, mode_ != EditMode::Modifying);
    SetEnabled(modify_, mode_ != EditMode::Adding);
    SetEnabled(remove_, browsing);
    SetEnabled(save_, !browsing);
    SetEnabled(card_, !browsing);
    SetEnabled(browseOnly_, browsing);
    if (rows_) rows_->setEnabled(browsing);
}

void EditBar::Reshow() {
    Apply();
    // Apply would enable 保存 and the card in a non-browsing mode; these two lines keep them
    // disabled until Browse runs Apply again.
    SetEnabled(save_, false);
    SetEnabled(card_, false);
}

}  // namespace ui
