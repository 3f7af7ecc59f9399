#pragma once
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace db {
class DataSet;
}

namespace ui {

class FooterBar;
class CellEditor;

// Said when the operator leaves a row of an editable grid that holds changes.
inline const QString kRowHoldsEdits = QStringLiteral("请先保存或放弃对当前记录的修改。");

// The data grid: a table over a DataSet, read-only unless cell editing is
// turned on for chosen columns, with an optional footer row
// ("合计", a record count and sums of chosen columns) that follows the
// columns when they are resized or scrolled. Sums are exact amounts (Money),
// shown as Money::ToGeneral.
class Grid : public QWidget {
    Q_OBJECT
public:
    enum class FooterKind { None, Text, Count, Sum };

    explicit Grid(QWidget* parent = nullptr);

    void SetDataSet(db::DataSet* dataSet);
    db::DataSet* DataSet() const { return dataSet_; }
    QTableView* View() const { return view_; }

    // Footer rows: 0 (off) or 1.
    void SetFooterRowCount(int rows);
    int FooterRowCount() const { return footerRows_; }
    // What the footer shows under a field.
    void SetFooter(const QString& field, FooterKind kind, const QString& text = QString());
    // The footer's text colour; the palette's text colour unless set.
    void SetFooterColor(const QColor& color);
    void ClearFooters();
    // The usual footer: "合计" under the first visible column, the record
    // count under countField, the sum under each of sumFields; turns it on.
    void ShowTotals(const QString& countField, const QStringList& sumFields);
    // The same with "合计" under the field named.
    void ShowTotals(const QString& captionField, const QString& countField, const QStringList& sumFields);
    // The text of the footer under a data-set column ("" when none).
    QString FooterText(int column) const;
    // The same as a value: the count as a number, a sum as its Money, a
    // caption as its text; none when the column has no footer.
    QVariant FooterValue(int column) const;

    // Data-set columns shown, in display order.
    QList<int> VisibleColumns() const;
    // A column's title as one line: of a two-level title ("学费|应收学费",
    // drawn as two lines) the lower one.
    QString ColumnCaption(int column) const;
    int ColumnWidth(int column) const;

    // Recomputes the footer after the data set changed.
    void Refresh();

    // Selects the data set's current row, as after a move the operator made.
    void ShowCurrentRow();

    // Sorting by a heading: a click on a column's heading reads the rows
    // again with the data set's last statement of the window's own followed
    // by " order by " and the column's field (a text's rows read as a table
    // and sorted), upwards as SQLite sorts it on either back end (no value
    // first, a text by code point), when the data set is open and holds two
    // rows or more. The grid is not repainted meanwhile; widths and titles
    // stay; RowChanged is not told, RowShown is. `sortable` may refuse a column or a moment
    // (while a card is being edited, say). With a key order (a field that
    // tells every row apart), the window opens its statements ending in
    // " order by " and that field, and a heading click orders by the column
    // and then by it: one order on every back end.
    void SortOnTitleClick(std::function<bool(int column)> sortable = {}, const QString& keyOrder = {});
    // Sorts as a click on the column's heading does (when sorting is on).
    void SortBy(int column);
    // The window gives every column its width after each opening: the grid
    // measures none of the rows read (a window that does so would pay for
    // widths it then replaces).
    void SetWidthsGiven(bool given) { widthsGiven_ = given; }
    // A shown column is never made narrower than its title needs to show
    // whole, whatever width the window gives it; only the operator, dragging
    // its edge, may narrow it further. This widens each shown column too
    // narrow for its title now (after its title changed).
    void WidenForTitles();
    // Widens each shown column too narrow for what its rows hold (the rows
    // the grid measures for its own widths) to show it whole in the grid's
    // font (after widths the window gave).
    void WidenForContents();

    // Frozen leading columns: the first `count` columns of the data set stay
    // in view on the left while the others scroll sideways under them (0:
    // none). They follow the grid's widths, titles, hidden columns, rows and
    // current row; a click on them is a click on the grid.
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return frozenCount_; }
    // The view that shows them; nullptr before any were frozen.
    QTableView* FrozenView() const { return frozenView_; }

    // Cell editing. The operator may change the cells of the current row in
    // the columns `editable` allows at that moment (typing, F2 or a double
    // click opens the cell); the first change puts the data set into edit
    // state. A column of amounts (it holds Money) takes the text through
    // Money::FromText, a column of whole numbers a whole number, any other
    // the text as typed; `check` may refuse the value by throwing DbError.
    // A refused text is shown as an error and the cell keeps its value.
    // While the row holds changes the grid stays on it (a move is refused
    // with kRowHoldsEdits) and Esc abandons them; writing them is the
    // window's. The grid never inserts or deletes a row.
    using CellCheck = std::function<void(int column, const QVariant& value)>;
    void SetEditable(std::function<bool(int column)> editable, CellCheck check = {});
    bool Editable(int column) const;
    // Puts the operator's text into a cell of the current row, as typing it
    // does; false when it was refused (the message shown) or the cell is not
    // editable.
    bool SetCellText(int column, const QString& text);

signals:
    // The operator is on another row: a click or a key made a row current,
    // or he clicked the row the program had moved to (Locate, Delete). Once
    // per change; the program's own moves are not told (RowShown tells
    // every move). A slot runs guarded:
    // what it throws is shown in an error box.
    void RowChanged(int row);
    // The data set's current row is another, or its rows were read again:
    // whoever moved it (the operator, an opening, a re-read, a sort by a
    // heading, Locate, a move or delete of the program's own). Told after
    // the grid shows the row; -1 when no row is current (the rows are none,
    // the data set was closed, or a re-read found the row gone). What shows the
    // grid's row (a card, a remark, a side panel) fills from this, so that
    // it never keeps a row the grid has left. A slot runs guarded.
    void RowShown(int row);
    // A click on the heading of a data-set column; runs guarded, before any
    // sorting.
    void TitleClicked(int column);
    // The rows were sorted by the column (the first row is current).
    void Sorted(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncFrozen();
    void PlaceFrozen();
    void SyncCurrent();
    void FitColumns();
    int RowsWidth(int column) const;
    void WidenFor(int row);
    void WidenForTitle(int column);
    int TitleWidth(int column) const;
    QVariant TypedValue(int column, const QString& text) const;
    bool RefuseMove(int row, int column);

    QTableView* view_;
    FooterBar* footer_;
    QTableView* frozenView_ = nullptr;
    int frozenCount_ = 0;
    db::DataSet* dataSet_ = nullptr;
    int footerRows_ = 0;
    QColor footerColor_;
    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
    };
    QHash<QString, Footer> footers_;  // lower-case field name
    bool following_ = false;  // the view follows a move of the data set
    bool sorting_ = false;    // SortBy is reading the rows
    std::function<bool(int)> sortable_;
    QString keyOrder_;
    std::function<bool(int)> editable_;
    CellCheck check_;
    bool sorts_ = false;
    bool widthsGiven_ = false;
    bool operatorSizing_ = false;  // a mouse button is down on the headings
    db::Statement unsorted_;  // the statement the data set was last opened with by its window
    db::Statement sorted_;    // the same ordered by the last heading clicked
    int announced_ = -1;      // the row RowChanged last told
    void Announce(int row);
    mutable QHash<int, db::Money> sums_;  // column -> sum, until the rows change
    friend class FooterBar;
};

}  // namespace ui
