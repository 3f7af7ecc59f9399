#pragma once
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace db {

// The cells of a data set, row after row, kept compact: per cell an 8-byte
// payload and a one-byte kind. Whole numbers, doubles, amounts, flags and
// dates sit in the payload; a text sits as UTF-8 in the store's byte arena
// and becomes a QString only when it is read; any other value is a QVariant
// kept aside. Value() gives back a QVariant of the type that was put in (a
// null one of its type for a null). Cells written again leave their old text
// in the arena until the store is cleared.
class CellStore {
public:
    explicit CellStore(int columns = 0) : columns_(columns) {}
    CellStore(CellStore&& other) noexcept;
    CellStore& operator=(CellStore&& other) noexcept;
    ~CellStore();
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    int Columns() const { return columns_; }

    // Appending, cell after cell, row after row.
    void AddNull(int typeId) { Push(Kind::Null, std::uint64_t(typeId)); }
    void AddLongLong(std::int64_t value) { Push(Kind::LongLong, std::uint64_t(value)); }
    void AddDouble(double value);
    void AddMoneyFen(std::int64_t fen) { Push(Kind::Money, std::uint64_t(fen)); }
    void AddText(const char* utf8, std::size_t size);
    // A text as its UTF-8 (a lone surrogate as '?', as QString::toUtf8
    // writes it).
    void AddText(QStringView text);
    void AddValue(const QVariant& value);
    // A row of cells that hold no value (invalid QVariants).
    void AddEmptyRow();

    QVariant Value(int row, int column) const { return Decode(std::size_t(row) * columns_ + column); }
    // What a cell holds when it is a text kept as UTF-8 (its bytes into
    // `utf8`) or a null: no other value is read.
    enum class TextCell { Text, Null, Other };
    TextCell Utf8(int row, int column, std::string_view& utf8) const;
    void SetValue(int row, int column, const QVariant& value) { Encode(std::size_t(row) * columns_ + column, value); }
    // What a cell is to an order of values: no value, a number (whole,
    // double or amount), a text, or a value of another kind.
    enum class Ordered { None, Number, Text, Other };
    Ordered OrderedAs(int row, int column) const { return OrderedAs(kinds_[std::size_t(row) * columns_ + column]); }
    // Two cells of a column, neither of another kind, as SQLite orders
    // values: no value first, then numbers by their value, then texts by the
    // bytes of their UTF-8. Less than 0, 0 or more than 0.
    int Compare(int rowA, int rowB, int column) const;
    void RemoveRow(int row);
    void Clear();
    // Empties the store for rows of `columns` columns, keeping the memory it
    // has: rows read again take no fresh memory (whose first touch the
    // system makes costly) and are not copied as the store grows.
    void Reuse(int columns);
    // A copy holding the given rows of this store, in that order.
    CellStore Reordered(const std::vector<int>& rows) const;

private:
    enum class Kind : std::uint8_t { Null, Int, LongLong, Double, Money, Bool, Date, Text, Other };
    struct Cell {
        Kind kind;
        std::uint64_t payload;
    };

    static Ordered OrderedAs(Kind kind);
    std::string_view TextAt(std::size_t cell) const;
    int CompareNumbers(std::size_t a, std::size_t b) const;
    static int CompareWholeToFen(std::int64_t whole, std::int64_t fen);

    void Push(Kind kind, std::uint64_t payload) {
        if (cells_ == capacity_) Grow();
        kinds_[cells_] = kind;
        payloads_[cells_] = payload;
        ++cells_;
    }
    void Grow();
    Cell Encoded(const QVariant& value);
    void Encode(std::size_t cell, const QVariant& value);
    QVariant Decode(std::size_t cell) const;
    // Makes room for size more bytes at the arena's end; false when the
    // arena would pass what 32-bit offsets reach.
    bool ArenaRoom(std::size_t size);
    // Writes the UTF-8 of a text that UTF-8 carries unchanged at the arena's
    // end, with its payload; false for another, or when the arena is full.
    bool PutUtf8(QStringView text, std::uint64_t& payload);
    // The payload of the size bytes just written at the arena's end.
    std::uint64_t TakeText(std::size_t size);
    void Release() noexcept;

    int columns_;
    std::size_t cells_ = 0;
    std::size_t capacity_ = 0;
    // grown with realloc: a large block moves without being copied or touched
    Kind* kinds_ = nullptr;
    std::uint64_t* payloads_ = nullptr;
    char* arena_ = nullptr;
    std::size_t arenaSize_ = 0;
    std::size_t arenaCapacity_ = 0;
    std::vector<QVariant> others_;
};

}  // namespace db
