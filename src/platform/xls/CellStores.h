#pragma once
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace xls {

// Where a sheet keeps the values of its cells.

// Texts kept in a few large blocks of UTF-16 units, each text a slice of a
// block known by its number: no allocation and no string header per text.
// A view of a text stays valid until the store changes.
class TextStore {
public:
    int Count() const { return int(slices_.size()); }
    QStringView View(int id) const {
        const Slice s = slices_[size_t(id)];
        if (s.length == 0) return {};
        return QStringView(blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask), qsizetype(s.length));
    }
    // A new text; its number.
    int Add(QStringView text);
    // A new text of `length` units, numbered Count() - 1, whose characters
    // the caller writes where the pointer shows before it changes the store
    // again.
    char16_t* Append(qsizetype length);
    // Drops the last text (one whose characters could not all be read).
    void RemoveLast();
    // Changes a text: in place when the new one is not longer, else written
    // anew (the old characters stay unused as long as the store lives).
    void Replace(int id, QStringView text);
    // Room for that many texts, so that a store filled from a file does not
    // grow step by step.
    void Reserve(qsizetype texts) { slices_.reserve(size_t(std::max<qsizetype>(texts, 0))); }

private:
    // A text's start: the block in the high bits, the offset in the block
    // in the low ones. A block holds up to 65,536 units; a longer text has a
    // block of its own.
    static constexpr int kOffsetBits = 16;
    static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
    static constexpr size_t kBlock = size_t(1) << kOffsetBits;
    struct Slice {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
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
