#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QWidget;

namespace ui {

// 0 browsing, 1 adding, 2 modifying: the numbers windows have always used.
enum class EditMode { Browse = 0, Adding = 1, Modifying = 2 };

// The "增加" / "修改" / "保存" / "删除" cycle of a window's tool bar. The mode
// lives here; the captions follow it: "增加" and "修改" read "放弃" while
// their mode is under way. A window may lack any of the four buttons.
//
//   browsing:  增加, 修改, 删除 enabled; 保存 and the card disabled
//   adding:    增加 reads 放弃; 保存 and the card enabled; 修改, 删除 disabled
//   modifying: 修改 reads 放弃; 保存 and the card enabled; 增加, 删除 disabled
//
// The window's handlers call ToggleAdding, ToggleModifying and Browse and do
// the rest (emptying or filling the card, saving, deleting) themselves.
class EditBar : public QObject {
    Q_OBJECT
public:
    EditBar(QObject* parent, QAbstractButton* add, QAbstractButton* modify, QAbstractButton* save,
            QAbstractButton* remove);

    EditMode Mode() const { return mode_; }

    // Controls enabled only while adding or modifying (the card).
    void SetCard(const QList<QWidget*>& controls);
    // Controls enabled only while browsing (a query button).
    void SetBrowseOnly(const QList<QWidget*>& controls);
    // The grid (or list) whose current row the card shows, and how the card
    // shows that row. While adding or modifying the grid stays on its row:
    // it takes no click, key or heading, so that what is typed goes to the
    // row it was typed for. Each return to browsing ("放弃", or Browse after
    // a save, whatever its outcome) shows the grid's current row on the card
    // again: a card never keeps, for the next "修改", what was given up or
    // typed for a row other than the one the grid shows. A ui::Grid's row,
    // whoever moves it (the operator, a query, a sort, a save's re-read),
    // is shown on the card while browsing (Grid::RowShown); while adding or
    // modifying the card keeps what is typed.
    void SetRows(QWidget* rows, std::function<void()> showRow);

    // "增加": starts adding, or abandons it when adding is under way.
    // Returns the mode it leaves the window in.
    EditMode ToggleAdding();
    // "修改": starts modifying, or abandons it.
    EditMode ToggleModifying();
    // Back to browsing, after "放弃" or any save, whatever its outcome.
    void Browse();
    // A new showing: the mode and the captions stay as they were, "保存" and
    // the card are disabled until "放弃" leads back to browsing.
    void Reshow();

    static const QString AddCaption;
    static const QString ModifyCaption;
    static const QString AbandonCaption;

private:
    void Enter(EditMode mode);
    void Apply();

    QPointer<QAbstractButton> add_, modify_, save_, remove_;
    QList<QPointer<QWidget>> card_;
    QList<QPointer<QWidget>> browseOnly_;
    QPointer<QWidget> rows_;
    std::function<void()> showRow_;
    EditMode mode_ = EditMode::Browse;
};

}  // namespace ui
