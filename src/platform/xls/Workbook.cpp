/*
 * Implements the workbook model: parsing A1 ranges, storing sheet cells and styles, editing rows
 * and columns, and checking sheet names. Each sheet interns its styles, pairing a vector with a
 * hash map, so each distinct Style gets one 16-bit id, with id 0 the default style. Cells live in
 * a shared pool as one run per row, sorted by column; rows_ records each run's start, size and
 * capacity. An 8-byte cell packs its column, kind, style and a value that is either held inline,
 * an index into numbers_ or texts_, or a shared-string number. Every formatting call goes through
 * Format, which turns each old style id into its new one only once per call.
 */
#include "platform/xls/Workbook.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace xls {

// Combines font name, size and boldness, number format, alignment, wrap and borders under the
// seed, so StyleId can look up an equal style in styleIds_.
size_t qHash(const Style& s, size_t seed) {
    return ::qHashMulti(seed, s.font.name, s.font.size, s.font.bold, s.numberFormat, int(s.align), s.wrap,
                        int(s.borders));
}

// ---------------------------------------------------------------- ranges

QString ColumnLetters(int column) {
    QString letters;
    // Bijective base 26 over n = column + 1: column 0 gives "A", 25 "Z", 26 "AA", and 27 gives n =
    // 28, so 'B' first and then 'A', for "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

int ColumnFromLetters(const QString& letters) {
    // Only one to three letters are accepted, so no result can pass "ZZZ"; anything else gives -1.
    if (letters.isEmpty() || letters.size() > 3) return -1;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z') return -1;
        // Lower case is accepted through toUpper; "ab" gives n = 1 * 26 + 2 = 28, returned as
        // column 27.
        n = n * 26 + (u - 'A' + 1);
    }
    return n - 1;
}

Range Range::Parse(const QString& text) {
    // Takes one cell or two corners, with outer blanks trimmed; the letter and digit counts keep
    // toInt and ColumnFromLetters within int.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]{1,3})([0-9]{1,7})(?::([A-Za-z]{1,3})([0-9]{1,7}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) throw XlsError(QStringLiteral("单元格区域“%1”无效。").arg(text));
    const int c1 = ColumnFromLetters(m.captured(1));
    // Rows are written from 1 and stored from 0; a written row 0 becomes -1 and is rejected below.
    const int r1 = m.captured(2).toInt() - 1;
    const int c2 = m.captured(3).isEmpty() ? c1 : ColumnFromLetters(m.captured(3));
    const int r2 = m.captured(3).isEmpty() ? r1 : m.captured(4).toInt() - 1;
    if (c1 < 0 || c2 < 0 || r1 < 0 || r2 < 0 || std::max(c1, c2) >= kAllColumns || std::max(r1, r2) >= kAllRows)
        throw XlsError(QStringLiteral("单元格区域“%1”无效。").arg(text));
    // The corners are put in order, so "C5:A1" gives rows 0 to 4 and columns 0 to 2.
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

QString Range::ToText() const {
    const QString a = ColumnLetters(firstColumn) + QString::number(firstRow + 1);
    // A single cell prints without ":", which is the form Parse reads back.
    if (firstRow == lastRow && firstColumn == lastColumn) return a;
    return a + ':' + ColumnLetters(lastColumn) + QString::number(lastRow + 1);
}

// ---------------------------------------------------------------- sheet

Sheet::Sheet(const QString& name) : name_(name) {
    // Style id 0 is the default Style; registering it in styleIds_ makes an equal style reuse id 0
    // and never get a second id.
    styles_.push_back(Style{});
    styleIds_.insert(styles_[0], 0);
}

std::uint16_t Sheet::StyleId(const Style& style) {
    const auto it = styleIds_.constFind(style);
    if (it != styleIds_.constEnd()) return *it;
    // Ids are 16-bit, so the sheet stops at 0xFFFF styles, ids 0 to 0xFFFE.
    if (styles_.size() >= 0xFFFF) throw XlsError(QStringLiteral("工作表“%1”的单元格格式太多。").arg(name_));
    styles_.push_back(style);
    const auto id = std::uint16_t(styles_.size() - 1);
    styleIds_.insert(style, id);
    return id;
}

int Sheet::DefaultStyleId(int row, int column) const {
    // A row's own style wins over its column's, and the column's over the sheet's; -1 means none
    // is set.
    if (row < int(rowFormats_.size()) && rowFormats_[row].style >= 0) return rowFormats_[row].style;
    if (column < int(columns_.size()) && columns_[column].style >= 0) return columns_[column].style;
    return sheetStyle_;
}

const Style& Sheet::DefaultStyleAt(int row, int column) const { return styles_[DefaultStyleId(row, column)]; }

static_assert(sizeof(Sheet::Cell) == 8, "a cell packs its column and kind beside its style and its value");

namespace {

// The value of a number that a cell holds itself (a whole number or a whole
// number of hundredths of at most 29 bits and a sign, read back exactly);
// false for any other (also -0, whose sign would be lost).
bool Held(double v, std::uint32_t& value) {
    // Tag in the low two bits: 2 for a whole number, 3 for hundredths, 0 for an index into
    // numbers_ (see SetNumber). Under 2^29, the value shifted by 2 still fits in 32 bits.
    constexpr double kLimit = 1 << 29;
    // The negated compare also rejects NaN and infinities, which are never below the limit.
    if (!(std::fabs(v) < kLimit) || (v == 0 && std::signbit(v))) return false;
    if (v == std::trunc(v)) {
        value = std::uint32_t(std::int32_t(v)) << 2 | 2;
        return true;
    }
    // 12.34 gives 1234, and 1234 / 100 equals 12.34, so it is held; 0.1 + 0.2 gives 30, but 30 /
    // 100 differs from it, so it goes to numbers_.
    const double hundredths = std::nearbyint(v * 100);
    if (std::fabs(hundredths) < kLimit && hundredths / 100 == v) {
        value = std::uint32_t(std::int32_t(hundredths)) << 2 | 3;
        return true;
    }
    return false;
}

}  // namespace

// Callers rely on each row's cells being sorted by column; lower_bound gives the index where that
// column is or would go.
size_t Sheet::Slot(std::span<const Cell> cells, int column) {
    // a row filled from its first column keeps each cell at its column
    if (size_t(column) < cells.size() && cells[column].column == column) return size_t(column);
    if (cells.empty() || cells.back().column < column) return cells.size();
    return size_t(std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell& c, int col) { return c.column < col; }) -
                  cells.begin());
}

Sheet::Cell& Sheet::At(int row, int column, int style) {
    if (row < 0 || column < 0 || row >= kAllRows || column >= kAllColumns)
        throw XlsError(QStringLiteral("单元格位置超出工作表范围。"));
    // New rows start without cells; rows between the old last row and this one stay empty.
    if (row >= RowCount()) rows_.resize(size_t(row) + 1);
    std::span<Cell> cells = CellsOf(row);
    const bool last = cells.empty() || cells.back().column < column;
    const size_t at = last ? cells.size() : Slot(cells, column);
    if (!last && cells[at].column == column) return cells[at];
    // a row holds its own cells only: a lone cell far to the right costs
    // one cell, not the columns before it
    Cell blank;
    // A negative style means the new cell takes the default for its row and column.
    blank.style = std::uint16_t(style >= 0 ? style : DefaultStyleId(row, column));
    blank.column = std::uint16_t(column);
    Row& r = rows_[row];
    // Grow may move the row's run, so run is read from the pool afresh after it and not taken from
    // cells.
    if (r.size == r.capacity) Grow(row);
    Cell* run = cells_.At(r.start);
    // Moves the cells after the slot one place right to keep the row sorted by column.
    std::copy_backward(run + at, run + r.size, run + r.size + 1);  // none when a file's cells come in order
    run[at] = blank;
    ++r.size;
    return run[at];
}

void Sheet::Grow(int row) {
    Row& r = rows_[row];
    // a row read after another is most often as full as that one: room for
    // as many cells as the row before holds, grown from there
    size_t room = r.capacity == 0 && row > 0 ? size_t(rows_[row - 1].size) : size_t(r.capacity) * 2;
    // Keeps at least one free slot, and never more than one per column of the sheet.
    room = std::clamp<size_t>(room, size_t(r.size) + 1, kAllColumns);
    // Growing in place keeps the start; otherwise a new block is taken and the cells are copied to
    // it.
    if (r.capacity > 0 && cells_.Extend(r.start, r.capacity, room - r.capacity)) {
        r.capacity = std::uint16_t(room);
        return;
    }
    const std::uint32_t start = cells_.Take(room);
    if (r.size > 0) std::copy_n(cells_.At(r.start), r.size, cells_.At(start));
    r.start = start;
    r.capacity = std::uint16_t(room);
}

qint64 Sheet::CellRoom() const { return cells_.Taken(); }

// Finds the cell stored at that position; positions never written give nullptr and read as empty.
const Sheet::Cell* Sheet::Find(int row, int column) const {
    if (row < 0 || column < 0 || row >= RowCount()) return nullptr;
    const std::span<const Cell> cells = RowCells(row);
    const size_t at = Slot(cells, column);
    return at < cells.size() && cells[at].column == column ? &cells[at] : nullptr;
}

void Sheet::SetText(Cell& c, const QString& text) {
    // Only text the cell owns has a non-negative index; shared texts are stored as -2 - index,
    // always negative, so they get a new slot in texts_.
    if (c.kind == CellKind::Text && std::int32_t(c.value) >= 0) {
        texts_.Replace(std::int32_t(c.value), text);
    } else {
        c.value = std::uint32_t(texts_.Add(text));
        c.kind = CellKind::Text;
    }
}

void Sheet::SetNumber(Cell& c, double value, CellKind kind) {
    std::uint32_t held;
    if (Held(value, held)) c.value = held;
    else if ((c.kind == CellKind::Number || c.kind == CellKind::Boolean) && (c.value & 3) == 0) numbers_[c.value >> 2] = value;
    else c.value = numbers_.Add(value) << 2;
    // The kind is set last, so the checks above still see the cell's old kind.
    c.kind = kind;
}

void Sheet::Reserve(int rows) { rows_.reserve(size_t(std::clamp(rows, 0, kAllRows))); }

void Sheet::CheckStyleId(std::uint16_t id) const {
    if (id >= styles_.size()) throw XlsError(QStringLiteral("单元格格式编号无效。"));
}

// These forms keep an existing cell's style; a new cell gets the default for its position.
void Sheet::SetText(int row, int column, const QString& text) { SetText(At(row, column), text); }
void Sheet::SetNumber(int row, int column, double value) { SetNumber(At(row, column), value, CellKind::Number); }
void Sheet::SetBoolean(int row, int column, bool value) {
    SetNumber(At(row, column), value ? 1 : 0, CellKind::Boolean);
}

void Sheet::SetText(int row, int column, const QString& text, std::uint16_t styleId) {
    // The id is checked before At, so a bad id leaves the sheet unchanged.
    CheckStyleId(styleId);
    Cell& c = At(row, column, styleId);
    SetText(c, text);
    c.style = styleId;
}
void Sheet::SetNumber(int row, int column, double value, std::uint16_t styleId) {
    CheckStyleId(styleId);
    Cell& c = At(row, column, styleId);
    SetNumber(c, value, CellKind::Number);
    c.style = styleId;
}
void Sheet::SetSharedText(int row, int column, int index, std::uint16_t styleId) {
    CheckStyleId(styleId);
    Cell& c = At(row, column, styleId);
    c.kind = CellKind::Text;
    // Shared text number 0 is stored as -2, 1 as -3, and so on.
    c.value = std::uint32_t(-2 - index);
    c.style = styleId;
}
void Sheet::SetBoolean(int row, int column, bool value, std::uint16_t styleId) {
    CheckStyleId(styleId);
    Cell& c = At(row, column, styleId);
    SetNumber(c, value ? 1 : 0, CellKind::Boolean);
    c.style = styleId;
}

void Sheet::Clear(int row, int column) {
    // The cell and its style stay in the row; only its kind and value are cleared, so it counts as
    // empty below.
    Cell* found = const_cast<Cell*>(Find(row, column));
    if (!found) return;
    Cell& c = *found;
    c.kind = CellKind::Empty;
    c.value = 0;
}

CellKind Sheet::Kind(int row, int column) const {
    const Cell* c = Find(row, column);
    return c ? c->kind : CellKind::Empty;
}

QString Sheet::Text(int row, int column) const {
    const Cell* c = Find(row, column);
    return c && c->kind == CellKind::Text ? CellString(*c).toString() : QString();
}

double Sheet::Number(int row, int column) const {
    const Cell* c = Find(row, column);
    // Gives 0 for any cell not of kind Number, booleans included.
    return c && c->kind == CellKind::Number ? CellNumber(*c) : 0;
}

bool Sheet::Boolean(int row, int column) const {
    const Cell* c = Find(row, column);
    return c && c->kind == CellKind::Boolean && CellNumber(*c) != 0;
}

const Style& Sheet::StyleAt(int row, int column) const {
    const Cell* c = Find(row, column);
    // A position without a cell shows the style its row, column or sheet gives it.
    return c ? styles_[c->style] : DefaultStyleAt(row, column);
}

int Sheet::StyleIdAt(int row, int column) const {
    const Cell* c = Find(row, column);
    return c ? c->style : DefaultStyleId(row, column);
}

int Sheet::ColumnCount() const {
    int n = 0;
    for (int r = 0; r < RowCount(); ++r) n = std::max(n, CellCount(r));
    return n;
}

int Sheet::UsedRowCount() const {
    // Scans from the bottom, so rows that hold only cleared cells are not counted.
    for (int r = RowCount() - 1; r >= 0; --r)
        for (const Cell& c : RowCells(r))
            if (c.kind != CellKind::Empty) return r + 1;
    return 0;
}

int Sheet::UsedColumnCount() const {
    int n = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const std::span<const Cell> cells = RowCells(r);
        // Scanning each row from the right stops at the first cell holding a value, or once
        // columns fall below the current n, which they could not raise.
        for (auto c = cells.rbegin(); c != cells.rend() && c->column >= n; ++c)
            if (c->kind != CellKind::Empty) {
                n = c->column + 1;
                break;
            }
    }
    return n;
}

template <typename Change>
void Sheet::Format(const Range& range, Change change) {
    // Memo of ids already converted in this call, so each distinct style is changed and interned
    // once.
    QHash<int, std::uint16_t> converted;  // old style -> new style
    auto convert = [&](int id) -> std::uint16_t {
        const auto it = converted.constFind(id);
        if (it != converted.constEnd()) return *it;
        Style s = styles_[id];
        change(s);
        const std::uint16_t n = StyleId(s);
        converted.insert(id, n);
        return n;
    };
    const bool wholeRows = range.WholeRows(), wholeColumns = range.WholeColumns();
    // The whole sheet: the sheet style, every row and column style and every cell are converted.
    if (wholeRows && wholeColumns) {
        sheetStyle_ = convert(sheetStyle_);
        for (RowFormat& f : rowFormats_)
            if (f.style >= 0) f.style = convert(f.style);
        for (int r = 0; r < RowCount(); ++r)
            for (Cell& c : CellsOf(r)) c.style = convert(c.style);
        for (ColumnData& col : columns_)
            if (col.style >= 0) col.style = convert(col.style);
    } else if (wholeRows) {
        // Makes sure rowFormats_ and rows_ reach the last row before they are indexed below.
        FormatOfRow(range.lastRow);
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            RowFormat& f = rowFormats_[r];
            // A row without its own style starts from the sheet's style, so the change keeps what
            // the row showed.
            f.style = convert(f.style >= 0 ? f.style : sheetStyle_);
            for (Cell& c : CellsOf(r)) c.style = convert(c.style);
        }
    } else if (wholeColumns) {
        if (range.lastColumn >= int(columns_.size())) columns_.resize(size_t(range.lastColumn) + 1);
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
            columns_[c].style = convert(columns_[c].style >= 0 ? columns_[c].style : sheetStyle_);
        for (int r = 0; r < RowCount(); ++r)
            for (Cell& c : CellsOf(r))
                if (c.column >= range.firstColumn && c.column <= range.lastColumn) c.style = convert(c.style);
    } else {
        for (int r = range.firstRow; r <= range.lastRow; ++r)
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                Cell& cell = At(r, c);
                cell.style = convert(cell.style);
            }
    }
}

void Sheet::SetFont(const Range& range, const Font& font) {
    Format(range, [&](Style& s) { s.font = font; });
}
void Sheet::SetFontSize(const Range& range, double size) {
    Format(range, [&](Style& s) { s.font.size = size; });
}
void Sheet::SetNumberFormat(const Range& range, const QString& format) {
    Format(range, [&](Style& s) { s.numberFormat = format; });
}
void Sheet::SetAlignment(const Range& range, HAlign align) {
    Format(range, [&](Style& s) { s.align = align; });
}
void Sheet::SetWrap(const Range& range, bool wrap) {
    Format(range, [&](Style& s) { s.wrap = wrap; });
}
void Sheet::SetBorders(const Range& range, std::uint8_t edges) {
    Format(range, [&](Style& s) { s.borders = edges; });
}

void Sheet::SetRowHeight(int row, double points) {
    if (row < 0 || row >= kAllRows) throw XlsError(QStringLiteral("行号超出工作表范围。"));
    // FormatOfRow grows rows_ and rowFormats_ as needed to reach the row.
    FormatOfRow(row).height = points;
}

Sheet::RowFormat& Sheet::FormatOfRow(int row) {
    if (row >= RowCount()) rows_.resize(size_t(row) + 1);
    if (row >= int(rowFormats_.size())) rowFormats_.resize(size_t(row) + 1);
    return rowFormats_[row];
}

void Sheet::SetColumnWidth(int column, double width) {
    if (column < 0 || column >= kAllColumns) throw XlsError(QStringLiteral("列号超出工作表范围。"));
    if (column >= int(columns_.size())) columns_.resize(size_t(column) + 1);
    columns_[column].width = width;
}

void Sheet::Merge(const Range& range) {
    // Any merge that overlaps the new one is dropped first; a single-cell range therefore only
    // unmerges.
    merges_.removeIf([&](const Range& m) { return m.Intersects(range); });
    if (range.firstRow != range.lastRow || range.firstColumn != range.lastColumn) merges_ << range;
}

void Sheet::ShiftMerges(bool rows, int at, int count, bool remove) {
    QList<Range> kept;
    for (Range m : merges_) {
        int& f = rows ? m.firstRow : m.firstColumn;
        int& l = rows ? m.lastRow : m.lastColumn;
        if (!remove) {
            // On insertion, an edge at or after the insert point moves, so a merge across that
            // point widens by count.
            if (f >= at) f += count;
            if (l >= at) l += count;
        } else {
            const int end = at + count - 1;
            if (f > end) {
                f -= count;
                l -= count;
            } else if (l >= at) {
                // Clipping example: merge rows 2 to 6 and delete rows 4 and 5 (end 5) leaves rows
                // 2 to 4; a merge of rows 4 to 5 gives 4 to 3 and is dropped.
                const int nf = f < at ? f : at;
                const int nl = l > end ? l - count : at - 1;
                if (nl < nf) continue;
                f = nf;
                l = nl;
            }
        }
        // Merges shrunk to one cell are dropped.
        if (m.firstRow != m.lastRow || m.firstColumn != m.lastColumn) kept << m;
    }
    merges_ = kept;
}

void Sheet::InsertRows(int row, int count) {
    if (count <= 0 || row < 0) return;
    // Rows past the end are left alone: they read as empty already.
    if (row < RowCount()) rows_.insert(rows_.begin() + row, size_t(count), Row{});
    if (row < int(rowFormats_.size())) rowFormats_.insert(rowFormats_.begin() + row, size_t(count), RowFormat{});
    ShiftMerges(true, row, count, false);
}

void Sheet::DeleteRows(int row, int count) {
    if (count <= 0 || row < 0) return;
    // Row and format vectors are clipped separately, since either may be shorter than the range.
    if (row < RowCount()) rows_.erase(rows_.begin() + row, rows_.begin() + std::min(RowCount(), row + count));
    const int formats = int(rowFormats_.size());
    if (row < formats)
        rowFormats_.erase(rowFormats_.begin() + row, rowFormats_.begin() + std::min(formats, row + count));
    ShiftMerges(true, row, count, true);
}

void Sheet::InsertColumns(int column, int count) {
    if (count <= 0 || column < 0) return;
    for (int r = 0; r < RowCount(); ++r) {
        // cells pushed past the sheet's last column fall off its edge
        std::span<Cell> cells = CellsOf(r);
        // Cells are sorted, so those pushed past the last column are all at the back of the row.
        while (!cells.empty() && cells.back().column >= column && cells.back().column + qint64(count) >= kAllColumns)
            cells = cells.first(cells.size() - 1);
        rows_[r].size = std::uint16_t(cells.size());
        for (Cell& c : cells)
            if (c.column >= column) c.column = std::uint16_t(c.column + count);
    }
    if (column < int(columns_.size())) columns_.insert(columns_.begin() + column, size_t(count), ColumnData{});
    ShiftMerges(false, column, count, false);
}

void Sheet::DeleteColumns(int column, int count) {
    if (count <= 0 || column < 0) return;
    // Counted in qint64 so that column + count cannot overflow.
    const qint64 end = qint64(column) + count;
    for (int r = 0; r < RowCount(); ++r) {
        std::span<Cell> cells = CellsOf(r);
        cells = cells.first(size_t(
            std::remove_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.column >= column && c.column < end; }) -
            cells.begin()));
        rows_[r].size = std::uint16_t(cells.size());
        for (Cell& c : cells)
            if (c.column >= end) c.column = std::uint16_t(c.column - count);
    }
    if (column < int(columns_.size()))
        columns_.erase(columns_.begin() + column, columns_.begin() + std::min(int(columns_.size()), column + count));
    ShiftMerges(false, column, count, true);
}

// ---------------------------------------------------------------- workbook

QStringList Workbook::SheetNames() const {
    QStringList names;
    for (const Sheet& s : sheets_) names << s.Name();
    return names;
}

void Workbook::CheckSheetName(const QString& name) {
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    QString why;
    // Checks in order, and reports only the first rule the name breaks.
    if (name.isEmpty()) why = QStringLiteral("名称为空");
    else if (name.size() > 31) why = QStringLiteral("超过31个字符");
    else if (name.startsWith('\'') || name.endsWith('\'')) why = QStringLiteral("不能以单引号开头或结尾");
    else if (std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); }))
        why = QStringLiteral("不能含有 : \\ / ? * [ ]");
    if (!why.isEmpty()) throw XlsError(QStringLiteral("工作表名称“%1”无效：%2。").arg(name, why));
}

Sheet& Workbook::AddSheet(const QString& name) {
    CheckSheetName(name);
    // Names are unique with letter case ignored: "Data" and "data" cannot both exist.
    for (const Sheet& s : sheets_)
        if (s.Name().compare(name, Qt::CaseInsensitive) == 0)
            throw XlsError(QStringLiteral("工作表名称“%1”已经存在。").arg(name));
    sheets_.emplace_back(name);
    return sheets_.back();
}

Sheet& Workbook::AppendSheet(const QString& name) {
    // Adds a sheet with neither the name rules nor the uniqueness check.
    sheets_.emplace_back(name);
    return sheets_.back();
}

void Workbook::RenameSheet(int index, const QString& name) {
    // The message counts sheets from 1.
    if (index < 0 || index >= SheetCount()) throw XlsError(QStringLiteral("工作簿中没有第%1个工作表。").arg(index + 1));
    CheckSheetName(name);
    for (int i = 0; i < SheetCount(); ++i)
        if (i != index && sheets_[i].Name().compare(name, Qt::CaseInsensitive) == 0)
            throw XlsError(QStringLiteral("工作表名称“%1”已经存在。").arg(name));
    sheets_[index].SetName(name);
}

}  // namespace xls
