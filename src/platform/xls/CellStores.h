#pragma once
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace xls {

// Where a sheet keeps the values of its cells.

// Texts kept in a few large blocks, each text a slice of a block known by
// its number: no allocation and no string header per text. As in the file,
// a text whose characters all fit in 8 bits (Latin-1: digits, ID and card
// numbers, Western text) takes a byte per character, any other one UTF-16;
// which of the two depends on the text alone, so that equal texts are
// stored alike. A view of a text stays valid until the store changes.
class TextStore {
public:
    int Count() const { return int(slices_.size()); }
    QAnyStringView View(int id) const {
        const Slice s = slices_[size_t(id)];
        const std::uint32_t length = s.length & ~kWide;
        if (length == 0) return QLatin1StringView();
        const char16_t* at = blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask);
        if (s.length & kWide) return QStringView(at, qsizetype(length));
        return QLatin1StringView(reinterpret_cast<const char*>(at), qsizetype(length));
    }
    // A new text; its number.
    int Add(QStringView text);
    // A new text of `length` 8-bit characters or UTF-16 units, numbered
    // Count() - 1, whose characters the caller writes where the pointer
    // shows before it changes the store again.
    char* AppendLatin1(qsizetype length);
    char16_t* AppendUtf16(qsizetype length);
    // Keeps the last text in 8 bits when all its characters fit.
    void Narrow();
    // Drops the last text (one whose characters could not all be read).
    void RemoveLast();
    // Changes a text: in place when the new one takes no more room, else
    // written anew (the old characters stay unused as long as the store
    // lives).
    void Replace(int id, QStringView text);
    // Room for that many texts, so that a store filled from a file does not
    // grow step by step.
    void Reserve(qsizetype texts) { slices_.reserve(size_t(std::max<qsizetype>(texts, 0))); }

private:
    // A text's start: the block in the high bits, the offset of its first
    // unit in the block in the low ones (8-bit texts fill their units two
    // characters to a unit). A block holds up to 16,384 units (32 KB: the
    // C library keeps memory of blocks that small for the next workbook
    // instead of handing it back); a longer text has a block of its own.
    // The length's high bit marks UTF-16.
    static constexpr int kOffsetBits = 14;
    static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
    static constexpr size_t kBlock = size_t(1) << kOffsetBits;
    static constexpr std::uint32_t kWide = 1u << 31;
    struct Slice {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    // Room for a new text of `units` units and that length (with its mark).
    char16_t* Room(size_t units, std::uint32_t length);
    std::vector<std::vector<char16_t>> blocks_;
    std::vector<Slice> slices_;
};

// Numbers a cell cannot hold itself, in blocks that never move: a sheet
// read from a file grows by whole blocks, never by copying what it holds.
class NumberStore {
public:
    static constexpr std::uint32_t kMax = 1u << 30;  // numbers a cell can refer to

    double operator[](std::uint32_t i) const { return blocks_[i >> kBits][i & kMask]; }
    double& operator[](std::uint32_t i) { return blocks_[i >> kBits][i & kMask]; }
    // A new number; its index.
    std::uint32_t Add(double v);

private:
    static constexpr int kBits = 12;
    static constexpr std::uint32_t kMask = (1u << kBits) - 1;
    static constexpr size_t kBlock = size_t(1) << kBits;
    std::vector<std::vector<double>> blocks_;
};

}  // namespace xls
