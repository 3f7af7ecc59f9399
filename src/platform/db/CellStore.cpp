/*
 * Stores a data set's cells as two parallel arrays grown with realloc: one kind byte and one
 * 8-byte payload per cell, with row r, column c at index r * columns_ + c. Values go in through
 * Push, are rewritten through Encode and are read through Decode. Encoded chooses the kind: a text
 * goes as UTF-8 into a byte arena, whose offset and length the payload packs, and anything it
 * cannot hold inline goes into others_, whose index the payload holds. Compare orders two cells by
 * class, then by number or by UTF-8 bytes. Reordered and RemoveRow move only kind and payload
 * pairs.
 */
#include "platform/db/CellStore.h"

#include <QDate>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/db/Money.h"
#include "platform/db/Utf8.h"

namespace db {
namespace {

// Looked up once because a registered type's id is not a compile-time constant, so Encoded has to
// test it before its switch over the built-in ids.
const int kMoneyType = qMetaTypeId<Money>();

// Grows a block of trivially copyable items with realloc.
template <typename T>
T* Reallocated(T* block, std::size_t count) {
    // A null block makes realloc allocate afresh, as Reordered uses it. On failure the throw comes
    // before any assignment, so the old block stays in the member for Release to free.
    void* p = std::realloc(block, count * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}

}  // namespace

// The other members start at their defaults, so the Release inside the assignment frees nothing
// before taking over other's blocks.
CellStore::CellStore(CellStore&& other) noexcept : columns_(other.columns_) { *this = std::move(other); }

CellStore& CellStore::operator=(CellStore&& other) noexcept {
    if (this == &other) return *this;
    Release();
    columns_ = other.columns_;
    cells_ = std::exchange(other.cells_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    kinds_ = std::exchange(other.kinds_, nullptr);
    payloads_ = std::exchange(other.payloads_, nullptr);
    arena_ = std::exchange(other.arena_, nullptr);
    arenaSize_ = std::exchange(other.arenaSize_, 0);
    arenaCapacity_ = std::exchange(other.arenaCapacity_, 0);
    others_ = std::move(other.others_);
    // Leaves other empty, with zero counts and null pointers, so its destructor frees nothing it
    // no longer owns.
    other.others_.clear();
    return *this;
}

CellStore::~CellStore() { Release(); }

void CellStore::Release() noexcept {
    std::free(kinds_);
    std::free(payloads_);
    std::free(arena_);
    kinds_ = nullptr;
    payloads_ = nullptr;
    arena_ = nullptr;
    cells_ = capacity_ = arenaSize_ = arenaCapacity_ = 0;
    others_.clear();
}

// Only the counts are reset: kinds_, payloads_ and arena_ keep their blocks and capacities.
void CellStore::Reuse(int columns) {
    columns_ = columns;
    cells_ = arenaSize_ = 0;
    others_.clear();
}

// Unlike Release alone, this also gives back the memory others_ holds.
void CellStore::Clear() {
    Release();
    others_.shrink_to_fit();
}

void CellStore::Grow() {
    // kinds_ and payloads_ share capacity_, which starts at 4096 cells and then doubles: 4096,
    // 8192, 16384.
    const std::size_t capacity = capacity_ ? capacity_ * 2 : 4096;
    kinds_ = Reallocated(kinds_, capacity);
    payloads_ = Reallocated(payloads_, capacity);
    capacity_ = capacity;
}

void CellStore::AddDouble(double value) { Push(Kind::Double, std::bit_cast<std::uint64_t>(value)); }

bool CellStore::ArenaRoom(std::size_t size) {
    // A refusal sends the text elsewhere: AddText(const char*) keeps it as a QString in others_,
    // and PutUtf8 reports failure.
    if (arenaSize_ + size > std::numeric_limits<std::uint32_t>::max()) return false;  // offsets are 32 bits
    if (arenaSize_ + size > arenaCapacity_) {
        // Starts at 64 KiB and doubles until the new bytes fit: an empty arena asked for 200000
        // bytes goes 65536, 131072, 262144.
        std::size_t capacity = arenaCapacity_ ? arenaCapacity_ * 2 : 64 * 1024;
        while (capacity < arenaSize_ + size) capacity *= 2;
        arena_ = Reallocated(arena_, capacity);
        arenaCapacity_ = capacity;
    }
    return true;
}

std::uint64_t CellStore::TakeText(std::size_t size) {
    // The low 32 bits hold the offset and the high bits the length: 5 bytes written at offset 100
    // give 100 | (5 << 32).
    const std::uint64_t payload = std::uint64_t(arenaSize_) | (std::uint64_t(size) << 32);
    arenaSize_ += size;
    return payload;
}

void CellStore::AddText(const char* utf8, std::size_t size) {
    if (!ArenaRoom(size)) {
        AddValue(QString::fromUtf8(utf8, qsizetype(size)));
        return;
    }
    // An empty text skips the copy, so a null pointer with size 0 never reaches memcpy.
    if (size) std::memcpy(arena_ + arenaSize_, utf8, size);
    Push(Kind::Text, TakeText(size));
}

void CellStore::AddValue(const QVariant& value) {
    const Cell c = Encoded(value);
    Push(c.kind, c.payload);
}

void CellStore::AddEmptyRow() {
    // Kind Null with UnknownType as its payload, which Decode turns into an invalid QVariant
    // rather than a null of some type.
    for (int i = 0; i < columns_; ++i) Push(Kind::Null, QMetaType::UnknownType);
}

bool CellStore::PutUtf8(QStringView text, std::uint64_t& payload) {
    if (text.isEmpty()) {
        // An empty text takes no bytes, so it stays a Text even when the arena is full or not yet
        // allocated.
        payload = TakeText(0);
        return true;
    }
    // three bytes at most for each UTF-16 unit (a pair's four for two);
    // checked and written in one pass over the text
    if (!ArenaRoom(std::size_t(text.size()) * 3)) return false;
    char* const start = arena_ + arenaSize_;
    const char* const out =
        WriteUtf8<LoneSurrogate::Stop>(text.utf16(), text.utf16() + text.size(), start);
    // On failure arenaSize_ is not advanced, so any bytes already written past the end are
    // overwritten by the next text.
    if (!out) return false;
    payload = TakeText(std::size_t(out - start));
    return true;
}

void CellStore::AddText(QStringView text) {
    std::uint64_t payload = 0;
    if (PutUtf8(text, payload)) {
        Push(Kind::Text, payload);
        return;
    }
    const QByteArray utf8 = text.toUtf8();  // a lone surrogate as '?'
    // The bytes are appended as they are; if the arena has no room, this path falls through to
    // AddValue and from there to others_.
    AddText(utf8.constData(), std::size_t(utf8.size()));
}

CellStore::Cell CellStore::Encoded(const QVariant& v) {
    const int type = v.typeId();
    // The type id goes into the payload so that Decode can rebuild the null as
    // QVariant(QMetaType(id)).
    if (v.isNull()) return {Kind::Null, std::uint64_t(type)};
    if (type == kMoneyType) return {Kind::Money, std::uint64_t(static_cast<const Money*>(v.constData())->Fen())};
    switch (type) {
    // Sign-extended to 64 bits, so CompareNumbers reads an Int payload and a LongLong payload
    // alike as int64.
    case QMetaType::Int: return {Kind::Int, std::uint64_t(std::int64_t(*static_cast<const int*>(v.constData())))};
    case QMetaType::LongLong: return {Kind::LongLong, std::uint64_t(*static_cast<const qlonglong*>(v.constData()))};
    case QMetaType::Double: return {Kind::Double, std::bit_cast<std::uint64_t>(*static_cast<const double*>(v.constData()))};
    case QMetaType::Bool: return {Kind::Bool, *static_cast<const bool*>(v.constData()) ? 1u : 0u};
    case QMetaType::QDate:
        return {Kind::Date, std::uint64_t(static_cast<const QDate*>(v.constData())->toJulianDay())};
    case QMetaType::QString: {
        // a null text and one that UTF-8 cannot carry unchanged stay as they are
        const QString& text = *static_cast<const QString*>(v.constData());
        std::uint64_t payload = 0;
        // A null QString goes to others_, because a zero-length Text decodes as an empty, non-null
        // QString.
        if (!text.isNull() && PutUtf8(text, payload)) return {Kind::Text, payload};
        break;
    }
    default:
        break;
    }
    others_.push_back(v);
    // The payload is the value's index in others_, which Decode reads back directly.
    return {Kind::Other, std::uint64_t(others_.size() - 1)};
}

void CellStore::Encode(std::size_t cell, const QVariant& value) {
    const Cell c = Encoded(value);
    kinds_[cell] = c.kind;
    payloads_[cell] = c.payload;
}

QVariant CellStore::Decode(std::size_t cell) const {
    const std::uint64_t p = payloads_[cell];
    switch (kinds_[cell]) {
    case Kind::Null: return p == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(int(p)));
    case Kind::Int: return QVariant(int(std::int64_t(p)));
    case Kind::LongLong: return QVariant(qlonglong(p));
    case Kind::Double: return QVariant(std::bit_cast<double>(p));
    case Kind::Money: return QVariant::fromValue(Money::FromFen(std::int64_t(p)));
    case Kind::Bool: return QVariant(p != 0);
    case Kind::Date: return QVariant(QDate::fromJulianDay(std::int64_t(p)));
    case Kind::Text: {
        const std::size_t size = std::size_t(p >> 32);
        // Here the arena is not read, and it may not exist when every text so far was empty.
        if (size == 0) return QVariant(QString(QLatin1String("")));
        return QVariant(QString::fromUtf8(arena_ + (p & 0xffffffffu), qsizetype(size)));
    }
    case Kind::Other: return others_[std::size_t(p)];
    }
    return QVariant();
}

std::string_view CellStore::TextAt(std::size_t cell) const {
    const std::uint64_t p = payloads_[cell];
    // With no arena yet, which happens when only empty texts were pushed, the view points at a
    // literal and has length 0.
    return std::string_view(arena_ ? arena_ + (p & 0xffffffffu) : "", std::size_t(p >> 32));
}

CellStore::TextCell CellStore::Utf8(int row, int column, std::string_view& utf8) const {
    const std::size_t cell = std::size_t(row) * columns_ + column;
    switch (kinds_[cell]) {
    case Kind::Null:
        return TextCell::Null;
    case Kind::Text:
        utf8 = TextAt(cell);
        return TextCell::Text;
    default:
        return TextCell::Other;
    }
}

CellStore::Ordered CellStore::OrderedAs(Kind kind) {
    switch (kind) {
    case Kind::Null: return Ordered::None;
    case Kind::Int:
    case Kind::LongLong:
    case Kind::Double:
    case Kind::Money: return Ordered::Number;
    case Kind::Text: return Ordered::Text;
    default: return Ordered::Other;
    }
}

int CellStore::Compare(int rowA, int rowB, int column) const {
    const std::size_t a = std::size_t(rowA) * columns_ + column, b = std::size_t(rowB) * columns_ + column;
    const Ordered x = OrderedAs(kinds_[a]), y = OrderedAs(kinds_[b]);
    // The enum order None, Number, Text, Other ranks the classes, so a null cell sorts before any
    // number and a number before any text.
    if (x != y) return int(x) - int(y);
    switch (x) {
    case Ordered::Text: {
        // char_traits<char> compares the bytes as unsigned, as memcmp does
        const int order = TextAt(a).compare(TextAt(b));
        // Folded to -1, 0 or 1.
        return order < 0 ? -1 : order > 0;
    }
    case Ordered::Number: return CompareNumbers(a, b);
    default: return 0;
    }
}

// A whole number against an amount in fen, without multiplying the whole
// number by 100 (which would overflow 64 bits): against the amount's whole
// part rounded down, then its fen left over.
int CellStore::CompareWholeToFen(std::int64_t whole, std::int64_t fen) {
    // Division truncates toward zero, so a negative amount is moved to its floor: -250 fen gives
    // part -2, rest -50, then part -3, rest 50.
    std::int64_t part = fen / 100, rest = fen % 100;
    if (rest < 0) {
        --part;
        rest += 100;
    }
    if (whole != part) return whole < part ? -1 : 1;
    // With equal whole parts, any fen left over makes the amount larger: whole -3 against -250 fen
    // gives -1, since -3 < -2.50.
    return rest ? -1 : 0;
}

int CellStore::CompareNumbers(std::size_t a, std::size_t b) const {
    const Kind ka = kinds_[a], kb = kinds_[b];
    // whole numbers and amounts exactly, in fen
    if (ka != Kind::Double && kb != Kind::Double) {
        const auto x = std::int64_t(payloads_[a]), y = std::int64_t(payloads_[b]);
        const bool fenA = ka == Kind::Money, fenB = kb == Kind::Money;
        // Both values are whole or both are in fen, so the int64 payloads compare directly.
        if (fenA == fenB) return x < y ? -1 : x > y;
        // When the amount comes first the arguments swap and the sign flips, so the result still
        // orders a against b.
        return fenA ? -CompareWholeToFen(y, x) : CompareWholeToFen(x, y);
    }
    // a double against any number by value
    auto value = [&](std::size_t cell) -> long double {
        const std::uint64_t p = payloads_[cell];
        switch (kinds_[cell]) {
        case Kind::Double: return std::bit_cast<double>(p);
        // An amount becomes its value in whole units, so 250 fen becomes 2.5.
        case Kind::Money: return static_cast<long double>(std::int64_t(p)) / 100;
        default: return static_cast<long double>(std::int64_t(p));
        }
    };
    const long double x = value(a), y = value(b);
    return x < y ? -1 : x > y;
}

CellStore CellStore::Reordered(const std::vector<int>& rows) const {
    CellStore copy(columns_);
    const std::size_t cells = rows.size() * std::size_t(columns_);
    // With no rows the copy keeps null arrays and a capacity of 0, so its first Push calls Grow.
    if (cells) {
        copy.kinds_ = Reallocated<Kind>(nullptr, cells);
        copy.payloads_ = Reallocated<std::uint64_t>(nullptr, cells);
        copy.capacity_ = cells;
    }
    for (const int row : rows) {
        const std::size_t from = std::size_t(row) * columns_;
        std::memcpy(copy.kinds_ + copy.cells_, kinds_ + from, std::size_t(columns_) * sizeof(Kind));
        std::memcpy(copy.payloads_ + copy.cells_, payloads_ + from, std::size_t(columns_) * sizeof(std::uint64_t));
        copy.cells_ += std::size_t(columns_);
    }
    // texts keep their places in a copy of the arena, other values theirs
    if (arenaSize_) {
        // The arena is copied whole so that every payload offset points at the same bytes in the
        // copy; others_ is copied whole for the same reason, keeping Other indices valid.
        copy.arena_ = Reallocated<char>(nullptr, arenaSize_);
        std::memcpy(copy.arena_, arena_, arenaSize_);
        copy.arenaSize_ = copy.arenaCapacity_ = arenaSize_;
    }
    copy.others_ = others_;
    return copy;
}

void CellStore::RemoveRow(int row) {
    const std::size_t from = std::size_t(row) * columns_;
    // rest counts the cells after the removed row, and memmove is used because source and
    // destination overlap. The row's arena bytes and others_ entries stay where they are.
    const std::size_t rest = cells_ - from - columns_;
    std::memmove(kinds_ + from, kinds_ + from + columns_, rest * sizeof(Kind));
    std::memmove(payloads_ + from, payloads_ + from + columns_, rest * sizeof(std::uint64_t));
    cells_ -= columns_;
}

}  // namespace db
