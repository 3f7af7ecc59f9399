/*
 * Joins a QTableView over a db::DataSet with a painted footer bar and, on request, a second view
 * that keeps the leading columns in place. Signals from the data set refresh hidden columns,
 * widths, cached sums and the footer, and emit RowShown; the view's current-row changes move the
 * data set and emit RowChanged once per change. The following_ flag marks moves the grid makes
 * itself, so they are not sent back to the data set or told as the operator's. Cell edits pass
 * through CellEditor to SetCellText, while RefuseMove and eventFilter keep the grid on a row
 * holding changes. SortBy reopens the data set with unsorted_ plus an order, and sorting_ tells
 * the Opened handler to keep the widths.
 */
#include "platform/ui/Grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TwoLevelHeader.h"

namespace ui {

namespace {

// The room a column leaves beside its widest text or its title, so that
// neither touches its neighbour's; and the widest a column is made.
constexpr int kRoom = 16;
// Every width below is capped here: a 500-pixel text plus kRoom gives 400, not 516.
constexpr int kWidest = 400;

// Sum of a column, exact: every value is taken to the fen first.
db::Money SumOf(const db::DataSet& dataSet, int column) {
    db::Money sum;
    // Every record is read, not only the first 200 that RowsWidth measures, so the sum covers all
    // rows.
    for (int r = 0; r < dataSet.RecordCount(); ++r) {
        const QVariant v = dataSet.Value(r, column);
        if (v.isNull()) continue;
        try {
            sum += db::Money::FromVariant(v);
        } catch (const db::DbError&) {
            // a text that is no number adds nothing
        }
    }
    return sum;
}

}  // namespace

// The editor of a cell: a line of text, opened only on an editable cell of
// the current row; what is typed goes through Grid::SetCellText.
class CellEditor : public QStyledItemDelegate {
public:
    // Parented to the grid, so the delegate is deleted along with it.
    explicit CellEditor(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const db::DataSet* data = grid_->DataSet();
        // Returning no editor keeps the cell closed even though the view's triggers fire on any
        // row, so only the current row's allowed columns can be typed into.
        if (!data || index.row() != data->Row() || !grid_->Editable(index.column())) return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The editor starts from the same DefaultText that setModelData compares against.
        static_cast<QLineEdit*>(editor)->setText(Shown(index));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // Unchanged text writes nothing, so opening and leaving a cell does not put the data set
        // into edit state; the row check drops text left over after the current row moved.
        if (index.row() == grid_->DataSet()->Row() && text != Shown(index)) grid_->SetCellText(index.column(), text);
    }

private:
    QString Shown(const QModelIndex& index) const {
        return db::DefaultText(grid_->DataSet()->Value(index.row(), index.column()));
    }
    Grid* grid_;
};

// Paints the footer as one cell per visible column, placed under the matching heading section.
class FooterBar : public QWidget {
public:
    explicit FooterBar(Grid* grid) : QWidget(grid), grid_(grid) {
        // Stays hidden until SetFooterRowCount turns the footer on.
        setFixedHeight(fontMetrics().height() + 8);
        setHidden(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* header = grid_->view_->horizontalHeader();
        // Cells start after the frame and the row headers, so they line up with the columns above.
        const int x0 = grid_->view_->frameWidth() + grid_->view_->verticalHeader()->width();
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        for (int c : grid_->VisibleColumns()) {
            // The viewport position already subtracts the horizontal scroll, so the footer scrolls
            // with the columns.
            const int x = x0 + header->sectionViewportPosition(c);
            const int w = header->sectionSize(c);
            // A column lying wholly outside the bar is skipped.
            if (x + w < x0 || x > width()) continue;
            QRect cell(x, 1, w, height() - 1);
            p.setPen(palette().mid().color());
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = grid_->FooterText(c);
            if (text.isEmpty()) continue;
            p.setPen(grid_->footerColor_.isValid() ? grid_->footerColor_ : palette().text().color());
            // A leading digit or minus sign counts as a number and is right-aligned: "1234.50"
            // goes right, "合计" goes left.
            const bool isNumber = !text.isEmpty() && (text[0].isDigit() || text[0] == '-');
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | (isNumber ? Qt::AlignRight : Qt::AlignLeft),
                       text);
        }
    }

private:
    Grid* grid_;
};

void Grid::SetFooterColor(const QColor& color) {
    footerColor_ = color;
    footer_->update();
}

// The header is replaced before any header signal is connected below; connecting first would tie
// the slots to the discarded header.
Grid::Grid(QWidget* parent) : QWidget(parent), view_(new QTableView(this)), footer_(new FooterBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    view_->setHorizontalHeader(new TwoLevelHeader(view_));
    // Read-only until SetEditable switches on edit triggers.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setAlternatingRowColors(true);
    view_->setTabKeyNavigation(false);  // Tab leaves the grid for the next control
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height, six pixels above the font's height; the frozen view copies it.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->verticalHeader()->setMinimumWidth(16);
    view_->horizontalHeader()->setHighlightSections(false);
    // The footer is repainted whenever a column is resized or moved or the view scrolls sideways.
    auto repaintFooter = [this] { footer_->update(); };
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    // a width the program gives keeps the title whole (a width of 0 hides)
    view_->horizontalHeader()->viewport()->installEventFilter(this);
    // operatorSizing_ is set by eventFilter while a button is down on the headings, so a drag may
    // go narrower than the title; a width of 0 (a hidden column) is left alone.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!operatorSizing_ && width > 0) WidenForTitle(column);
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        Guarded(window(), [&] {
            emit TitleClicked(column);
            // TitleClicked is emitted first; the sort follows only when sorting is on and
            // sortable_ is unset or accepts the column.
            if (sorts_ && (!sortable_ || sortable_(column))) SortBy(column);
        });
    });
}

void Grid::SetDataSet(db::DataSet* dataSet) {
    // Slots tied to the previous data set are dropped, so it no longer drives this grid.
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    // setModel gives the view a new selection model, which is why the currentRowChanged connection
    // below is made after this line.
    view_->setModel(dataSet);
    if (!dataSet) return;
    connect(dataSet, &db::DataSet::Opened, this, [this] {
        // Forgetting the announced row makes the next operator move told even if it lands on the
        // same row number.
        announced_ = -1;
        Refresh();
        if (sorting_ || dataSet_->Rereading()) return;  // a sort or a re-read keeps the widths
        // opened again as sorted, the rows keep their statement without order
        if (sorted_.IsEmpty() || dataSet_->Select() != sorted_) {
            // unsorted_ is caught only when this opening is not the grid's own sorted_ statement,
            // and a trailing key order is cut so SortBy can add its own: with keyOrder_ "id",
            // "select … order by id" becomes "select …".
            unsorted_ = dataSet_->Select();
            const QString keyOrder = " order by " + keyOrder_;
            if (!keyOrder_.isEmpty() && unsorted_.text.endsWith(keyOrder))
                unsorted_.text.chop(keyOrder.size());
            sorted_ = {};
        }
        // Columns are measured only when the window does not give the widths itself.
        if (!widthsGiven_) FitColumns();
    });
    connect(dataSet, &db::DataSet::Closed, this, [this] {
        announced_ = -1;
        Refresh();
        // After closing no row is current, so RowShown gets -1.
        Guarded(window(), [&] { emit RowShown(-1); });
    });
    connect(dataSet, &QAbstractItemModel::rowsInserted, this, [this] {
        announced_ = -1;
        Refresh();
    });
    connect(dataSet, &QAbstractItemModel::rowsRemoved, this, [this] {
        announced_ = -1;
        Refresh();
    });
    connect(dataSet, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Changed rows can only widen columns, and the cached sums are dropped so the footer
        // recomputes.
        for (int r = from.row(); r <= to.row(); ++r) WidenFor(r);
        sums_.clear();
        footer_->update();
    });
    connect(dataSet, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation, int first, int last) {
        Refresh();
        // A changed title widens its column to show it whole.
        for (int c = first; c <= last; ++c) WidenForTitle(c);
    });
    connect(dataSet, &db::DataSet::CurrentChanged, this, [this](int row) {
        announced_ = -1;  // the program moved: the next click on any row is news
        if (!dataSet_) return;
        if (row < dataSet_->RecordCount()) {
            const QModelIndex cur = view_->currentIndex();
            // The view is moved only when it is not already on that row, under following_ inside
            // ShowCurrentRow.
            if (!cur.isValid() || cur.row() != row) ShowCurrentRow();
        }
        // Without a current row (no rows, or the row vanished on a re-read) RowShown gets -1.
        const int shown = dataSet_->HasCurrentRow() ? row : -1;
        Guarded(window(), [&] { emit RowShown(shown); });
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // Moves the grid makes itself (following_) are ignored, so the data set is not
                // moved back and RowChanged is not emitted for them.
                if (!cur.isValid() || !dataSet_ || following_) return;
                // A refused move has already put the view back on the edited row.
                if (RefuseMove(cur.row(), cur.column())) return;
                if (dataSet_->Row() != cur.row()) dataSet_->MoveTo(cur.row());
                Announce(cur.row());
            });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A click on the current row covers the case where the program moved there: CurrentChanged
        // reset announced_, so Announce tells it once.
        if (i.isValid() && dataSet_ && i.row() == dataSet_->Row()) Announce(i.row());
    });
    Refresh();
    // A data set already open when attached sends no Opened, so its statement is caught and its
    // columns fitted here, even when widths are given.
    if (dataSet->Active()) {
        unsorted_ = dataSet->Select();
        sorted_ = {};
        FitColumns();
    }
}

// --- frozen leading columns: a second view over the same rows and
// selection, laid over the left of the grid, showing only those columns

void Grid::SetFrozenColumns(int count) {
    // A negative count is taken as 0.
    frozenCount_ = std::max(count, 0);
    if (frozenCount_ > 0 && !frozenView_) {
        // A child of the main view, so it is drawn over that view's left edge.
        frozenView_ = new QTableView(view_);
        frozenView_->setObjectName(QStringLiteral("FrozenColumns"));
        // Without focus, keys always go to the main view, where the editing filters watch them.
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->setFrameShape(QFrame::NoFrame);
        frozenView_->verticalHeader()->hide();
        frozenView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
        frozenView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->horizontalHeader()->setHighlightSections(false);
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With both scroll bars off, vertical scrolling reaches this view only through the
        // mirrored valueChanged connections below; setValue emits only on a change, so the pair
        // does not loop.
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozenView_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozenView_->setSelectionMode(QAbstractItemView::SingleSelection);
        frozenView_->setAlternatingRowColors(true);
        frozenView_->setTabKeyNavigation(false);
        // the others pass under them pixel by pixel
        view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            // Frozen columns follow widths given or dragged in the main view.
            if (column < frozenCount_) frozenView_->setColumnWidth(column, width);
            PlaceFrozen();
        });
        connect(view_->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceFrozen(); });
        connect(view_->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceFrozen(); });
        // A click on a frozen heading is passed on as the main heading's click, so TitleClicked
        // and sorting apply.
        connect(frozenView_->horizontalHeader(), &QHeaderView::sectionClicked, view_->horizontalHeader(),
                &QHeaderView::sectionClicked);
        connect(frozenView_, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (i.isValid() && dataSet_ && i.row() == dataSet_->Row()) Announce(i.row());
        });
        // Lets eventFilter re-place the frozen view when the main view is resized or shown.
        view_->installEventFilter(this);
        // SetEditable installs this filter if editing is turned on later; this line covers the
        // opposite order.
        if (editable_) frozenView_->viewport()->installEventFilter(this);
    }
    // Runs on every call, so a count of 0 hides an existing frozen view.
    SyncFrozen();
}

void Grid::SyncFrozen() {
    if (!frozenView_) return;
    if (frozenCount_ == 0 || !view_->model()) {
        frozenView_->hide();
        return;
    }
    if (frozenView_->model() != view_->model()) frozenView_->setModel(view_->model());
    // Sharing the model and selection model keeps the same rows and the same current row in both
    // views.
    if (frozenView_->selectionModel() != view_->selectionModel()) frozenView_->setSelectionModel(view_->selectionModel());
    QHeaderView* mine = frozenView_->horizontalHeader();
    const QHeaderView* theirs = view_->horizontalHeader();
    mine->setDefaultAlignment(theirs->defaultAlignment());
    mine->setPalette(theirs->palette());
    mine->setFont(theirs->font());
    for (int c = 0; c < view_->model()->columnCount(); ++c) {
        // Only the leading columns are shown, and of those only the ones the main view shows.
        frozenView_->setColumnHidden(c, c >= frozenCount_ || view_->isColumnHidden(c));
        if (c < frozenCount_) frozenView_->setColumnWidth(c, view_->columnWidth(c));
    }
    // A new frozen view starts at the main view's scroll position.
    frozenView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
    PlaceFrozen();
    frozenView_->show();
}

void Grid::PlaceFrozen() {
    if (!frozenView_ || !frozenView_->model()) return;
    int width = 0;
    for (int c = 0; c < std::min(frozenCount_, view_->model()->columnCount()); ++c)
        if (!view_->isColumnHidden(c)) width += view_->columnWidth(c);
    const int frame = view_->frameWidth();
    const int left = frame + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    const int header = view_->horizontalHeader()->height();
    frozenView_->horizontalHeader()->setFixedHeight(header);
    // Covers the heading and the viewport, starting after the frame and any row headers: with a
    // frame of 1 and row headers 20 wide, x is 21.
    frozenView_->setGeometry(left, frame, width, view_->viewport()->height() + header);
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the frozen view in place when the main view changes size or appears.
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) PlaceFrozen();
    // the operator sizes a column as he likes, narrower than its title too
    if (watched == view_->horizontalHeader()->viewport()) {
        // A press or double click on the headings opens an operator resize and a release ends it;
        // WidenForTitle is skipped in between.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            operatorSizing_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            operatorSizing_ = false;
    }
    // a click on another row while this one holds changes goes no further
    if (editable_ && dataSet_ && dataSet_->Editing() &&
        (watched == view_->viewport() || (frozenView_ && watched == frozenView_->viewport())) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true swallows the press, so the view never selects the other row.
        if (at.isValid() && RefuseMove(at.row(), at.column())) return true;
    }
    // so is a key that goes to another row
    if (editable_ && dataSet_ && dataSet_->Editing() && watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        // A row of -1 never equals the current row, so each of these keys is refused while
        // editing; Left and Right stay in the row and pass.
        case Qt::Key_PageDown: return RefuseMove(-1, view_->currentIndex().column());
        case Qt::Key_Home:
        case Qt::Key_End:
            // Home and End move between rows only with Ctrl; alone they stay in the row.
            if (ctrl) return RefuseMove(-1, view_->currentIndex().column());
            break;
        default: break;
        }
    }
    // Esc outside an open cell abandons the row's changes
    if (watched == view_ && event->type() == QEvent::KeyPress && editable_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && dataSet_ && dataSet_->state() == db::DataSet::State::Edit) {
        // The key is consumed so the view does not also act on it.
        dataSet_->Cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- cell editing

void Grid::SetEditable(std::function<bool(int column)> editable, CellCheck check) {
    // Delegate, triggers and filters are installed once, on the first call; later calls only
    // replace the predicates.
    if (!editable_) {
        view_->setItemDelegate(new CellEditor(this));
        // Any key opens a cell, but createEditor still refuses columns and rows that may not be
        // edited.
        view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
        view_->installEventFilter(this);
        view_->viewport()->installEventFilter(this);
        if (frozenView_) frozenView_->viewport()->installEventFilter(this);
    }
    // An empty predicate becomes one that refuses every column, so editable_ stays set and the
    // filters stay active.
    editable_ = editable ? std::move(editable) : [](int) { return false; };
    check_ = std::move(check);
}

bool Grid::Editable(int column) const {
    // Nothing is editable without an open, non-empty data set or with a column out of range.
    return editable_ && dataSet_ && dataSet_->Active() && !dataSet_->IsEmpty() && column >= 0 &&
           column < dataSet_->FieldCount() && editable_(column);
}

// The typed text as the column's kind of value.
QVariant Grid::TypedValue(int column, const QString& text) const {
    // The column's kind comes from the current row, else from its first non-null value; if every
    // value is null, the text is kept as typed.
    QVariant kind = dataSet_->Value(dataSet_->Row(), column);
    for (int r = 0; kind.isNull() && r < dataSet_->RecordCount(); ++r) kind = dataSet_->Value(r, column);
    // A Money column takes the text through Money::FromText and binds the result.
    if (kind.metaType() == QMetaType::fromType<db::Money>()) return db::Money::FromText(text).ToBind();
    switch (kind.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short: {
        bool ok = false;
        // Surrounding blanks are trimmed: " 42 " gives 42, while "4.2" throws and is shown as an
        // error.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok) throw db::DbError(QStringLiteral("“%1”不是整数。").arg(text.trimmed()));
        return n;
    }
    default: return text;
    }
}

bool Grid::SetCellText(int column, const QString& text) {
    if (!Editable(column)) return false;
    // Conversion and check_ run before Edit, so a refused text never puts the data set into edit
    // state.
    return Guarded(window(), [&] {
        const QVariant value = TypedValue(column, text);
        if (check_) check_(column, value);
        dataSet_->Edit();
        dataSet_->SetValue(dataSet_->FieldName(column), value);
    });
}

// An editable grid stays on a row holding changes: a click elsewhere is
// stopped before the view takes it, a key's move is taken back, and the
// operator is told.
bool Grid::RefuseMove(int row, int column) {
    // No refusal when editing is off, nothing is held, or the target is the row being edited.
    if (!editable_ || !dataSet_->Editing() || dataSet_->Row() == row) return false;
    // following_ keeps the currentRowChanged slot from moving the data set while the view is put
    // back.
    following_ = true;
    view_->setCurrentIndex(dataSet_->index(dataSet_->Row(), column));
    following_ = false;
    // Throwing inside Guarded is how kRowHoldsEdits reaches the operator.
    Guarded(window(), [] { throw db::DbError(kRowHoldsEdits); });
    return true;
}

void Grid::SortOnTitleClick(std::function<bool(int column)> sortable, const QString& keyOrder) {
    sorts_ = true;
    sortable_ = std::move(sortable);
    keyOrder_ = keyOrder;
    // Headings must be clickable for sectionClicked to reach the constructor's slot.
    view_->horizontalHeader()->setSectionsClickable(true);
}

void Grid::SortBy(int column) {
    // With fewer than two rows there is nothing to order.
    if (!sorts_ || !dataSet_ || !dataSet_->Active() || dataSet_->RecordCount() < 2) return;
    const QString field = dataSet_->FieldName(column);
    // the field is a column of the window's own SELECT: a plain name, or a
    // heading it gave in double quotes
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A name holding a double quote cannot be quoted, so that column is not sorted.
    if (field.isEmpty() || field.contains('"')) return;
    // "amount" is used as it stands; "学费" becomes "\"学费\"".
    const QString order = plain.match(field).hasMatch() ? field : '"' + field + '"';
    // Restores updates and clears sorting_ on every way out, including a throw from Open.
    struct Resume {
        Grid* grid;
        ~Resume() {
            grid->sorting_ = false;
            grid->view_->setUpdatesEnabled(true);
        }
    } resume{this};
    // The grid is not repainted while the rows are read again.
    view_->setUpdatesEnabled(false);
    sorting_ = true;
    // as SQLite sorts on either back end: no value first, a text by code
    // point; its collation follows a column of the rows read as a table,
    // which a heading or another name the SELECT gave is
    const QString then = keyOrder_.isEmpty() ? QString() : ", " + keyOrder_;
    if (dataSet_->FieldHoldsText(column))
        sorted_ = db::Statement{"SELECT * FROM (" + unsorted_.text + ") sorted order by " + order +
                                    db::CodePointOrder(dataSet_->connection()->backend()) + then,
                                unsorted_.binds};
    else
        sorted_ = unsorted_ + db::Statement{" order by " + order + " NULLS FIRST" + then, {}};
    // The Opened slot sees sorting_ set, so it keeps the widths and leaves unsorted_ alone.
    dataSet_->Open(sorted_);
    emit Sorted(column);
}

void Grid::Announce(int row) {
    // Told once per row change; announced_ is reset to -1 whenever the program moves or rereads.
    if (row == announced_) return;
    announced_ = row;
    Guarded(window(), [&] { emit RowChanged(row); });
}

void Grid::ShowCurrentRow() {
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty()) return;
    // following_ keeps the currentRowChanged slot from treating this as the operator's move.
    following_ = true;
    if (dataSet_->HasCurrentRow()) {
        const QList<int> cols = VisibleColumns();
        // The current cell goes to the first visible column, or to column 0 if none shows.
        view_->setCurrentIndex(dataSet_->index(dataSet_->Row(), cols.isEmpty() ? 0 : cols.first()));
    } else {
        // a re-read found the row gone: none is highlighted
        view_->selectionModel()->clear();
    }
    following_ = false;
}

void Grid::SetFooterRowCount(int rows) {
    // Any positive count means one footer row.
    footerRows_ = rows > 0 ? 1 : 0;
    footer_->setVisible(footerRows_ > 0);
    footer_->update();
}

void Grid::SetFooter(const QString& field, FooterKind kind, const QString& text) {
    // Keyed in lower case, as FooterValue looks it up, so field names match regardless of case.
    footers_.insert(field.toLower(), Footer{kind, text});
    footer_->update();
}

void Grid::ClearFooters() {
    footers_.clear();
    footer_->update();
}

void Grid::ShowTotals(const QString& countField, const QStringList& sumFields) {
    const QList<int> cols = VisibleColumns();
    // With no visible column the caption is left out.
    ShowTotals(cols.isEmpty() ? QString() : dataSet_->FieldName(cols.first()), countField, sumFields);
}

void Grid::ShowTotals(const QString& captionField, const QString& countField, const QStringList& sumFields) {
    ClearFooters();
    // Cleared first, so only the footers given here show.
    if (!captionField.isEmpty()) SetFooter(captionField, FooterKind::Text, QStringLiteral("合计"));
    if (!countField.isEmpty()) SetFooter(countField, FooterKind::Count);
    for (const QString& f : sumFields) SetFooter(f, FooterKind::Sum);
    SetFooterRowCount(1);
}

QVariant Grid::FooterValue(int column) const {
    if (!dataSet_ || footerRows_ == 0) return QVariant();
    const auto it = footers_.constFind(dataSet_->FieldName(column).toLower());
    if (it == footers_.constEnd()) return QVariant();
    switch (it->kind) {
    case FooterKind::None: return QVariant();
    case FooterKind::Text: return it->text;
    case FooterKind::Count: return dataSet_->RecordCount();
    case FooterKind::Sum: {
        auto sum = sums_.constFind(column);
        // Computed on first need and cached in the mutable sums_ until Refresh or a data change
        // clears it.
        if (sum == sums_.constEnd()) sum = sums_.insert(column, SumOf(*dataSet_, column));
        return sum->ToBind();
    }
    }
    return QVariant();
}

QString Grid::FooterText(int column) const { return db::DefaultText(FooterValue(column)); }

QList<int> Grid::VisibleColumns() const {
    QList<int> cols;
    if (!dataSet_) return cols;
    QHeaderView* header = view_->horizontalHeader();
    // Walks visual positions, so the list follows columns the operator dragged, skipping fields
    // the data set hides.
    for (int visual = 0; visual < dataSet_->FieldCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && dataSet_->FieldVisible(logical)) cols << logical;
    }
    return cols;
}

QString Grid::ColumnCaption(int column) const {
    return dataSet_ ? TwoLevelHeader::Lower(dataSet_->DisplayLabel(column)) : QString();
}
int Grid::ColumnWidth(int column) const { return view_->columnWidth(column); }

void Grid::Refresh() {
    sums_.clear();
    if (dataSet_) {
        // The data set's own visibility decides which columns show.
        for (int c = 0; c < dataSet_->FieldCount(); ++c) view_->setColumnHidden(c, !dataSet_->FieldVisible(c));
    }
    footer_->update();
    // Hidden columns and widths are passed on to the frozen view.
    SyncFrozen();
}

void Grid::WidenFor(int row) {
    // a typed or changed row widens a column that is too narrow for it
    if (!dataSet_ || row < 0 || row >= dataSet_->RecordCount()) return;
    const QFontMetrics fm(view_->font());
    for (int c = 0; c < dataSet_->FieldCount(); ++c) {
        // Each column is widened only, never narrowed, by this row's text plus kRoom.
        const int w = std::min(fm.horizontalAdvance(dataSet_->DisplayText(row, c)) + kRoom, kWidest);
        if (w > view_->columnWidth(c)) view_->setColumnWidth(c, w);
    }
}

int Grid::TitleWidth(int column) const {
    // The title's text (the lower line of a two-level title) in the heading's
    // font, with room beside it as a cell's text has; at least what the
    // heading asks for itself (the style's margins, a sort mark).
    QHeaderView* header = view_->horizontalHeader();
    const int text = header->fontMetrics().horizontalAdvance(ColumnCaption(column));
    // A 60-pixel caption needs 76; a heading asking for 90 gets 90.
    return std::max(header->sectionSizeHint(column), text + kRoom);
}

void Grid::WidenForTitle(int column) {
    // a title given after the rows were read widens its column to show it
    if (!dataSet_ || column < 0 || column >= dataSet_->FieldCount() || view_->isColumnHidden(column)) return;
    const int title = std::min(TitleWidth(column), kWidest);
    if (title > view_->columnWidth(column)) view_->setColumnWidth(column, title);
}

void Grid::WidenForTitles() {
    if (!dataSet_) return;
    for (int c = 0; c < dataSet_->FieldCount(); ++c) WidenForTitle(c);
    SyncFrozen();
}

int Grid::RowsWidth(int column) const {
    // The first rows only, so that large results open at once.
    const QFontMetrics fm(view_->font());
    // At most 200 rows are measured.
    const int rows = std::min(dataSet_->RecordCount(), 200);
    int w = 0;
    for (int r = 0; r < rows; ++r) w = std::max(w, fm.horizontalAdvance(dataSet_->DisplayText(r, column)));
    // A widest text of 120 pixels gives a width of 136.
    return std::min(w + kRoom, kWidest);
}

void Grid::FitColumns() {
    // an empty grid's columns are as wide as their titles
    if (!dataSet_) return;
    for (int c = 0; c < dataSet_->FieldCount(); ++c) {
        // A hidden column is fitted to its rows alone.
        const int title = view_->isColumnHidden(c) ? 0 : TitleWidth(c);
        // The title may exceed the cap, so the larger of rows and title is capped again.
        view_->setColumnWidth(c, std::min(std::max(RowsWidth(c), title), kWidest));
    }
    SyncFrozen();
}

void Grid::WidenForContents() {
    if (!dataSet_) return;
    for (int c = 0; c < dataSet_->FieldCount(); ++c) {
        if (view_->isColumnHidden(c)) continue;
        const int w = RowsWidth(c);
        // Only widens; a column already wider keeps its width.
        if (w > view_->columnWidth(c)) view_->setColumnWidth(c, w);
    }
    SyncFrozen();
}

}  // namespace ui
