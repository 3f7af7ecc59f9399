#pragma once
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>
#include <QUtf8StringView>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace xls {

// Where a sheet keeps the values of its cells.

// The stores below keep their items in blocks of 32 KB. A block a store
// gives up is kept for the next one (up to a bound) instead of going back
// to the C library, which would hand the memory back to the system: a
// workbook read after another one then writes into memory the process
// already has, without the system supplying every page again.
namespace blocks {
constexpr size_t kBytes = 32 * 1024;
// Memory of `bytes`; a kept block when it is one block long.
void* Take(size_t bytes);
// Gives back what Take gave.
void Give(void* p, size_t bytes) noexcept;
}  // namespace blocks

template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(blocks::Take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { blocks::Give(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const BlockAllocator<U>&) const { return true; }
};
template <typename T>
using Block = std::vector<T, BlockAllocator<T>>;

// Items numbered from 0, in blocks that never move: a store filled from a
// file grows by whole blocks, never by copying what it holds. The first
// block grows with its items, so that a store of a few stays small.
template <typename T>
class Items {
public:
    size_t Count() const { return count_; }
    const T& operator[](size_t i) const { return blocks_[i >> kBits][i & kMask]; }
    T& operator[](size_t i) { return blocks_[i >> kBits][i & kMask]; }
    T& Last() { return (*this)[count_ - 1]; }
    // A new last item; its number.
    size_t Add(const T& item) {
        if (count_ == blocks_.size() * kBlock) {
            blocks_.emplace_back();
            if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
        }
        blocks_.back().push_back(item);
        return count_++;
    }
    void RemoveLast() {
        blocks_.back().pop_back();
        if (blocks_.back().empty()) blocks_.pop_back();
        --count_;
    }

private:
    static_assert(sizeof(T) <= blocks::kBytes && (sizeof(T) & (sizeof(T) - 1)) == 0,
                  "a block holds a whole number of items, a power of two");
    static constexpr size_t kBlock = blocks::kBytes / sizeof(T);
    static constexpr int kBits = std::countr_zero(kBlock);
    static constexpr size_t kMask = kBlock - 1;
    std::vector<Block<T>> blocks_;
    size_t count_ = 0;
};

// Texts kept in a few large blocks, each text a slice of a block known by
// its number: no allocation and no string header per text. As in the file,
// a text whose characters all fit in 8 bits (Latin-1: digits, ID and card
// numbers, Western text) takes a byte per character; any other one is kept
// in UTF-8 when that takes fewer bytes than UTF-16 (a remark of a few
// Chinese characters among digits and Latin letters), else in UTF-16.
// Which form depends on the text alone, so that equal texts are stored
// alike. A view of a text stays valid until the store changes.
class TextStore {
public:
    int Count() const { return int(slices_.Count()); }
    QAnyStringView View(int id) const {
        const Slice s = slices_[size_t(id)];
        const std::uint32_t length = s.length & kLengthMask;
        if (length == 0) return QLatin1StringView();
        const char16_t* at = blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask);
        if (s.length & kWide) return QStringView(at, qsizetype(length));
        if (s.length & kUtf8) return QUtf8StringView(reinterpret_cast<const char*>(at), qsizetype(length));
        return QLatin1StringView(reinterpret_cast<const char*>(at), qsizetype(length));
    }
    // A new text; its number.
    int Add(QStringView text);
    // A new text of `length` 8-bit characters or UTF-16 units, numbered
    // Count() - 1, whose characters the caller writes where the pointer
    // shows before it changes the store again.
    char* AppendLatin1(qsizetype length);
    char16_t* AppendUtf16(qsizetype length);
    // Keeps the last text in 8 bits when all its characters fit, else in
    // UTF-8 when that is shorter.
    void Narrow();
    // Drops the last text (one whose characters could not all be read).
    void RemoveLast();
    // Changes a text: in place when the new one takes no more room, else
    // written anew (the old characters stay unused as long as the store
    // lives).
    void Replace(int id, QStringView text);

private:
    // A text's start: the block in the high bits, the offset of its first
    // unit in the block in the low ones (8-bit texts fill their units two
    // characters to a unit). A block holds up to 16,384 units (32 KB, a
    // block kept for the next store); a longer text has a block of its own.
    // The length's high bit marks UTF-16, the next one UTF-8; the length
    // counts UTF-16 units or bytes.
    static constexpr int kOffsetBits = 14;
    static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
    static constexpr size_t kBlock = size_t(1) << kOffsetBits;
    static constexpr std::uint32_t kWide = 1u << 31;
    static constexpr std::uint32_t kUtf8 = 1u << 30;
    static constexpr std::uint32_t kLengthMask = kUtf8 - 1;
    struct Slice {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    // Room for a new text of `units` units and that length (with its mark).
    char16_t* Room(size_t units, std::uint32_t length);
    // A text's form (its length with its mark) and the units it takes.
    static std::uint32_t Form(QStringView text, size_t& units);
    // Writes a text in its form at `to`, which has room for it.
    static void Write(QStringView text, std::uint32_t form, char16_t* to);
    std::vector<Block<char16_t>> blocks_;
    Items<Slice> slices_;
};

// How a view holds its text.
enum class Encoding : std::uint8_t { Latin1, Utf8, Utf16 };
Encoding EncodingOf(QAnyStringView text);
// The UTF-16 units of a text (its length in a QString).
qsizetype Utf16Size(QAnyStringView text);

// Throws XlsError: a sheet holds more cells than the model can.
[[noreturn]] void TooManyCells();

// Runs of items (the cells of a sheet's rows) in blocks of 4,096, each run
// known by its start: the block in the high bits, the offset in the low
// ones. A run longer than a block has a block of its own. Runs given up
// (a row that outgrew its room elsewhere) stay unused as long as the store
// lives; the last run taken grows in place while its block has room.
template <typename T>
class Runs {
public:
    T* At(std::uint32_t start) { return blocks_[start >> kBits].data() + (start & kMask); }
    const T* At(std::uint32_t start) const { return blocks_[start >> kBits].data() + (start & kMask); }
    // A new run of `n` items (n > 0); its start.
    std::uint32_t Take(size_t n) {
        if (blocks_.empty() || blocks_.back().size() + n > kBlock) {
            if (blocks_.size() > (std::numeric_limits<std::uint32_t>::max() >> kBits)) TooManyCells();
            blocks_.emplace_back();
            // the first block grows with its runs, so that a small sheet
            // stays small; later ones take a whole block (32 KB of cells)
            if (blocks_.size() > 1) blocks_.back().reserve(std::max(kBlock, n));
        }
        Block<T>& block = blocks_.back();
        const size_t at = block.size();
        block.resize(at + n);
        return std::uint32_t((blocks_.size() - 1) << kBits | at);
    }
    // Lengthens the run at `start`, `n` long, by `more` when it is the last
    // one taken and its block has room; whether it did.
    bool Extend(std::uint32_t start, size_t n, size_t more) {
        if (blocks_.empty() || (start >> kBits) != blocks_.size() - 1) return false;
        Block<T>& block = blocks_.back();
        if ((start & kMask) + n != block.size() || block.size() + more > kBlock) return false;
        block.resize(block.size() + more);
        return true;
    }
    // Items taken, also those of runs given up.
    qint64 Taken() const {
        qint64 n = 0;
        for (const Block<T>& block : blocks_) n += qint64(block.size());
        return n;
    }

private:
    static constexpr int kBits = 12;
    static constexpr std::uint32_t kMask = (1u << kBits) - 1;
    static constexpr size_t kBlock = size_t(1) << kBits;
    std::vector<Block<T>> blocks_;
};

// Numbers a cell cannot hold itself.
class NumberStore {
public:
    static constexpr std::uint32_t kMax = 1u << 30;  // numbers a cell can refer to

    double operator[](std::uint32_t i) const { return numbers_[i]; }
    double& operator[](std::uint32_t i) { return numbers_[i]; }
    // A new number; its index.
    std::uint32_t Add(double v);

private:
    Items<double> numbers_;
};

}  // namespace xls
