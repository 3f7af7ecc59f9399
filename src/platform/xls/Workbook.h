#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/xls/CellStores.h"

namespace xls {

// A failure to read, build or write a workbook; the text is for the operator.
class XlsError : public std::runtime_error {
public:
    explicit XlsError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Largest sheet the Excel 97-2003 format holds.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// Bounds of "whole row" and "whole column" ranges in the model.
constexpr int kAllRows = 1 << 20;
constexpr int kAllColumns = 1 << 14;

struct Font {
    QString name = QStringLiteral("宋体");
    double size = 12;  // points
    bool bold = false;
    bool operator==(const Font& o) const { return name == o.name && size == o.size && bold == o.bold; }
};

enum class HAlign : std::uint8_t { General, Left, Center, Right };

// Cell edges that carry a thin continuous line.
enum Edge : std::uint8_t { LeftEdge = 1, RightEdge = 2, TopEdge = 4, BottomEdge = 8, AllEdges = 15 };

struct Style {
    Font font;
    QString numberFormat = QStringLiteral("General");
    HAlign align = HAlign::General;
    bool wrap = false;
    std::uint8_t borders = 0;  // Edge flags
    bool operator==(const Style& o) const {
        return font == o.font && numberFormat == o.numberFormat && align == o.align && wrap == o.wrap &&
               borders == o.borders;
    }
};
size_t qHash(const Style& s, size_t seed = 0);

// A rectangle of cells, rows and columns counted from 0, both ends included.
struct Range {
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;

    static Range Cell(int row, int column) { return {row, column, row, column}; }
    static Range Rows(int first, int last) { return {first, 0, last, kAllColumns - 1}; }
    static Range Columns(int first, int last) { return {0, first, kAllRows - 1, last}; }
    static Range All() { return {0, 0, kAllRows - 1, kAllColumns - 1}; }
    // "A1", "E3:AH40"; the corners may come in any order ("E3:D9" is D3:E9).
    // Throws XlsError for anything else.
    static Range Parse(const QString& text);

    bool WholeRows() const { return firstColumn == 0 && lastColumn == kAllColumns - 1; }
    bool WholeColumns() const { return firstRow == 0 && lastRow == kAllRows - 1; }
    bool Contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool Intersects(const Range& o) const {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn &&
               o.firstColumn <= lastColumn;
    }
    bool operator==(const Range& o) const {
        return firstRow == o.firstRow && firstColumn == o.firstColumn && lastRow == o.lastRow &&
               lastColumn == o.lastColumn;
    }
    QString ToText() const;  // "A1:D1"
};

// Spreadsheet letters of a column counted from 0: 0 "A", 25 "Z", 26 "AA".
QString ColumnLetters(int column);
// The column of spreadsheet letters ("AH" 33); -1 when they are not letters.
int ColumnFromLetters(const QString& letters);

enum class CellKind : std::uint8_t { Empty, Text, Number, Boolean };

// One worksheet: cells holding text or numbers, each with a style; row
// heights, column widths and styles of whole rows, columns and the sheet;
// merged ranges.
class Sheet {
public:
    explicit Sheet(const QString& name = QStringLiteral("Sheet1"));

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }

    // --- cells
    void SetText(int row, int column, const QString& text);
    void SetNumber(int row, int column, double value);
    void SetBoolean(int row, int column, bool value);
    void Clear(int row, int column);
    CellKind Kind(int row, int column) const;
    QString Text(int row, int column) const;    // "" unless a text cell
    double Number(int row, int column) const;   // 0 unless a number cell
    bool Boolean(int row, int column) const;    // false unless a true/false cell
    const Style& StyleAt(int row, int column) const;

    // Day numbers of date cells count from 1900-01-00 (Excel's default) or,
    // in workbooks kept in the 1904 date system, from 1904-01-01.
    bool Date1904() const { return date1904_; }
    void SetDate1904(bool on) { date1904_ = on; }

    // Rows and columns that hold anything (values or formatted cells).
    int RowCount() const { return int(rows_.size()); }
    int ColumnCount() const;
    // Columns of a row up to its last stored cell, plus one (0 when none).
    int CellCount(int row) const {
        return row < RowCount() && rows_[row].size > 0 ? RowCells(row).back().column + 1 : 0;
    }
    // The cells the sheet holds room for, in all its rows (and room a row
    // outgrew): what its cells cost. A row stores only the cells it holds,
    // so a lone cell far to the right costs one cell.
    qint64 CellRoom() const;
    // Last row and column holding a value, plus one (0 when none).
    int UsedRowCount() const;
    int UsedColumnCount() const;

    // --- formatting; a whole-row, whole-column or whole-sheet range also
    // sets the style later cells of those rows or columns get
    void SetFont(const Range& range, const Font& font);
    void SetFontSize(const Range& range, double size);
    void SetNumberFormat(const Range& range, const QString& format);
    void SetAlignment(const Range& range, HAlign align);
    void SetWrap(const Range& range, bool wrap);
    void SetBorders(const Range& range, std::uint8_t edges);

    // Points; 0 is the default height.
    void SetRowHeight(int row, double points);
    double RowHeight(int row) const { return row < int(rowFormats_.size()) ? rowFormats_[row].height : 0; }
    // Excel's character units; 0 is the default width.
    void SetColumnWidth(int column, double width);
    double ColumnWidth(int column) const { return column < int(columns_.size()) ? columns_[column].width : 0; }

    // Style of cells not yet written: of the row, else the column, else the sheet.
    const Style& DefaultStyleAt(int row, int column) const;
    const Style& SheetStyle() const { return styles_[sheetStyle_]; }
    // Whether a whole row carries a style of its own.
    bool RowHasStyle(int row) const { return RowStyleId(row) >= 0; }
    const Style& RowStyle(int row) const { return styles_[rowFormats_[row].style]; }
    bool ColumnHasStyle(int column) const { return column < int(columns_.size()) && columns_[column].style >= 0; }
    const Style& ColumnStyle(int column) const { return styles_[columns_[column].style]; }

    // Style table of the sheet, for writers: ids of cells, rows, columns and
    // of the sheet; -1 where a row or column has no style of its own.
    int StyleCount() const { return int(styles_.size()); }
    const Style& StyleById(int id) const { return styles_[id]; }
    int StyleIdAt(int row, int column) const;
    int RowStyleId(int row) const { return row < int(rowFormats_.size()) ? rowFormats_[row].style : -1; }
    int ColumnStyleId(int column) const { return column < int(columns_.size()) ? columns_[column].style : -1; }
    int SheetStyleId() const { return sheetStyle_; }
    int ColumnInfoCount() const { return int(columns_.size()); }
    // For readers: the id of a style, added to the table when new, and
    // value cells with their style by that id.
    std::uint16_t AddStyle(const Style& style) { return StyleId(style); }
    // Room for that many rows, so that a sheet read from a file does not
    // grow step by step.
    void Reserve(int rows);
    void SetText(int row, int column, const QString& text, std::uint16_t styleId);
    // The shared strings of the file the sheet is read from, which its
    // cells then take by their number without a copy (the texts stay
    // shared by the sheets of the workbook and by copies of the sheet).
    void ShareTexts(std::shared_ptr<const TextStore> texts) { shared_ = std::move(texts); }
    // A text cell holding shared string `index` (below the count of the
    // shared strings: the reader checks it).
    void SetSharedText(int row, int column, int index, std::uint16_t styleId);
    void SetNumber(int row, int column, double value, std::uint16_t styleId);
    void SetBoolean(int row, int column, bool value, std::uint16_t styleId);

    // --- merged ranges
    void Merge(const Range& range);  // drops merges it overlaps
    // Merges as a file lists them, unchecked (a damaged file may list
    // overlapping ones).
    void AppendMerges(const QList<Range>& ranges) { merges_ += ranges; }
    const QList<Range>& Merges() const { return merges_; }

    // --- structure
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);
    void InsertColumns(int column, int count);
    void DeleteColumns(int column, int count);

    // The cells of a row as stored, for writers that walk every cell: only
    // the cells present (values or formatted), in order of their columns.
    // Eight bytes each; the value is read through CellNumber and CellString.
    struct Cell {
        // a text cell: its text, one of the sheet's own from 0 up, shared
        // string i as -2 - i;
        // a number or true/false cell, by the low two bits: 2 a whole number
        // in the bits above them (29 bits and a sign), 3 a whole number of
        // hundredths there (most amounts), 0 a number of the sheet's number
        // store, its index above them
        std::uint32_t value = 0;
        std::uint16_t style = 0;
        std::uint16_t column : 14 = 0;  // below kAllColumns
        CellKind kind : 2 = CellKind::Empty;
    };
    std::span<const Cell> RowCells(int row) const {
        const Row& r = rows_[row];
        return r.size > 0 ? std::span<const Cell>(cells_.At(r.start), r.size) : std::span<const Cell>();
    }
    // The stored cell of a position; null where the row holds none.
    const Cell* CellAt(int row, int column) const { return Find(row, column); }
    // The value of a number cell, 1 or 0 for a true/false cell.
    double CellNumber(const Cell& cell) const {
        const std::int32_t held = std::int32_t(cell.value) >> 2;
        switch (cell.value & 3) {
        case 2: return double(held);
        case 3: return double(held) / 100;
        default: return numbers_[cell.value >> 2];
        }
    }
    // The number of a text cell's shared string, -1 for a text of the
    // sheet's own; and how many shared strings there are.
    int SharedTextId(const Cell& cell) const { return std::int32_t(cell.value) >= 0 ? -1 : -2 - std::int32_t(cell.value); }
    int SharedTextCount() const { return shared_ ? shared_->Count() : 0; }
    // The text of a text cell, valid until the sheet's texts change.
    QAnyStringView CellString(const Cell& cell) const {
        const std::int32_t text = std::int32_t(cell.value);
        return text >= 0 ? texts_.View(text) : shared_->View(-2 - text);
    }

private:
    // A row's cells: a run of the sheet's cells, with room for `capacity`
    // (at most kAllColumns) of which `size` are taken.
    struct Row {
        std::uint32_t start = 0;
        std::uint16_t size = 0;
        std::uint16_t capacity = 0;
    };
    // Height and style of a row; rows after the last one that has either
    // have no entry.
    struct RowFormat {
        double height = 0;
        int style = -1;
    };
    struct ColumnData {
        double width = 0;
        int style = -1;
    };
    template <typename Change>
    void Format(const Range& range, Change change);
    std::uint16_t StyleId(const Style& style);
    int DefaultStyleId(int row, int column) const;
    // The cell of a position, added when the row holds none there: with
    // style id `style`, or (-1) the style of its row, column or sheet.
    Cell& At(int row, int column, int style = -1);
    // Where the cell of a column is, or would go, among a row's cells.
    static size_t Slot(std::span<const Cell> cells, int column);
    std::span<Cell> CellsOf(int row) {
        Row& r = rows_[row];
        return r.size > 0 ? std::span<Cell>(cells_.At(r.start), r.size) : std::span<Cell>();
    }
    // Room for one more cell in a row, elsewhere when its run is full.
    void Grow(int row);
    void SetText(Cell& cell, const QString& text);
    void SetNumber(Cell& cell, double value, CellKind kind);
    // The format entry of a row, and of the rows before it.
    RowFormat& FormatOfRow(int row);
    void CheckStyleId(std::uint16_t id) const;
    const Cell* Find(int row, int column) const;
    void ShiftMerges(bool rows, int at, int count, bool remove);

    QString name_;
    std::vector<Row> rows_;
    Runs<Cell> cells_;  // the cells of all rows
    std::vector<RowFormat> rowFormats_;
    std::vector<ColumnData> columns_;
    TextStore texts_;  // texts set in the sheet
    std::shared_ptr<const TextStore> shared_;
    NumberStore numbers_;
    std::vector<Style> styles_;
    QHash<Style, std::uint16_t> styleIds_;
    int sheetStyle_ = 0;
    QList<Range> merges_;
    bool date1904_ = false;
};

// Sheets with names, in order.
class Workbook {
public:
    int SheetCount() const { return int(sheets_.size()); }
    Sheet& sheet(int index) { return sheets_.at(index); }
    const Sheet& sheet(int index) const { return sheets_.at(index); }
    QStringList SheetNames() const;
    // A new last sheet; its name must pass CheckSheetName and be new.
    Sheet& AddSheet(const QString& name);
    // A new last sheet under the name a file gives it, unchecked.
    Sheet& AppendSheet(const QString& name);
    // Excel's rules for a sheet name: 1 to 31 characters, none of : \ / ? * [ ],
    // not the name of another sheet (letter case ignored). Throws XlsError.
    void RenameSheet(int index, const QString& name);
    static void CheckSheetName(const QString& name);

private:
    std::vector<Sheet> sheets_;
};

}  // namespace xls
