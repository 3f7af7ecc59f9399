#include "platform/xls/CellStores.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/files/LargePages.h"
#include "platform/xls/Workbook.h"

namespace xls {

namespace blocks {
namespace {

// Blocks kept for the next store: at most 32 MB, what the cells and texts
// of a large import take.
constexpr size_t kKept = 1024;

// The blocks come from one area of that size in large pages where the
// system offers them: the pages of a workbook's cells are then supplied
// 2 MB at a time instead of 4 KB at a time, what most of a first reading
// would cost. The area is taken at the first block and never given back;
// its blocks are all kept. Elsewhere blocks come from the C library, and
// those given back are kept as long as there is room.
struct Kept {
    std::mutex lock;
    std::vector<void*> free;
    bool reserved = false;   // the area was asked for
    char* area = nullptr;    // null when there is none
    size_t carved = 0;       // bytes of the area handed out so far
};

// Never destroyed, so that a store that outlives the others at exit still
// has where to give its blocks.
Kept& Shelf() {
    static Kept* kept = new Kept;
    return *kept;
}

constexpr size_t kArea = kKept * kBytes;
static_assert(kArea % files::kLargePage == 0, "the area is whole large pages");

bool InArea(const Kept& k, const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p), start = reinterpret_cast<std::uintptr_t>(k.area);
    return k.area && at >= start && at < start + kArea;
}

}  // namespace

void* Take(size_t bytes) {
    if (bytes == kBytes) {
        Kept& k = Shelf();
        const std::lock_guard<std::mutex> guard(k.lock);
        if (!k.free.empty()) {
            void* p = k.free.back();
            k.free.pop_back();
            return p;
        }
        k.free.reserve(kKept);  // room to keep it later without allocating then
        if (!k.reserved) {
            k.reserved = true;
            k.area = static_cast<char*>(files::ReserveLargePages(kArea));
        }
        if (k.area && k.carved < kArea) {
            void* p = k.area + k.carved;
            k.carved += kBytes;
            return p;
        }
    }
    return ::operator new(bytes);
}

void Give(void* p, size_t bytes) noexcept {
    if (p && bytes == kBytes) {
        Kept& k = Shelf();
        const std::lock_guard<std::mutex> guard(k.lock);
        // the area's blocks always fit: there are no more of them than kKept
        if (InArea(k, p) || (!k.area && k.free.size() < k.free.capacity())) {
            k.free.push_back(p);
            return;
        }
    }
    ::operator delete(p);
}

}  // namespace blocks

namespace {

bool Fits8Bits(QStringView text) {
    char16_t high = 0;
    for (const QChar c : text) high |= c.unicode();
    return high <= 0xFF;
}

}  // namespace

int TextStore::Add(QStringView text) {
    if (Fits8Bits(text)) {
        char* to = AppendLatin1(text.size());
        for (const QChar c : text) *to++ = char(c.unicode());
    } else {
        std::copy_n(text.utf16(), text.size(), AppendUtf16(text.size()));
    }
    return Count() - 1;
}

char* TextStore::AppendLatin1(qsizetype length) {
    if (size_t(length) >= kWide) throw XlsError(QStringLiteral("工作表的文字太长。"));
    return reinterpret_cast<char*>(Room((size_t(length) + 1) / 2, std::uint32_t(length)));
}

char16_t* TextStore::AppendUtf16(qsizetype length) {
    if (size_t(length) >= kWide) throw XlsError(QStringLiteral("工作表的文字太长。"));
    return Room(size_t(length), std::uint32_t(length) | (length > 0 ? kWide : 0));
}

char16_t* TextStore::Room(size_t units, std::uint32_t length) {
    if (slices_.Count() >= size_t(std::numeric_limits<int>::max())) throw XlsError(QStringLiteral("工作表的文字太多。"));
    if (units == 0) {
        slices_.Add({0, length});
        return nullptr;
    }
    if (blocks_.empty() || blocks_.back().size() + units > kBlock) {
        if (blocks_.size() > (std::numeric_limits<std::uint32_t>::max() >> kOffsetBits))
            throw XlsError(QStringLiteral("工作表的文字太多。"));
        blocks_.emplace_back();
        // the first block grows with its texts, so that a sheet of a few
        // texts stays small; later ones take a whole block at once
        if (blocks_.size() > 1) blocks_.back().reserve(std::max(kBlock, units));
    }
    Block<char16_t>& block = blocks_.back();
    const size_t at = block.size();
    block.resize(at + units);
    slices_.Add({std::uint32_t((blocks_.size() - 1) << kOffsetBits | at), length});
    return block.data() + at;
}

void TextStore::Narrow() {
    Slice& s = slices_.Last();
    if (!(s.length & kWide)) return;
    const std::uint32_t length = s.length & ~kWide;
    Block<char16_t>& block = blocks_[s.start >> kOffsetBits];
    const size_t at = s.start & kOffsetMask;
    const QStringView text(block.data() + at, qsizetype(length));
    if (!Fits8Bits(text)) return;
    // each character's byte goes where it or an earlier one was
    char* to = reinterpret_cast<char*>(block.data() + at);
    for (std::uint32_t i = 0; i < length; ++i) to[i] = char(block[at + i]);
    block.resize(at + (length + 1) / 2);
    s.length = length;
}

void TextStore::RemoveLast() {
    const Slice s = slices_.Last();
    slices_.RemoveLast();
    if ((s.length & ~kWide) > 0) blocks_[s.start >> kOffsetBits].resize(s.start & kOffsetMask);
}

void TextStore::Replace(int id, QStringView text) {
    Slice& s = slices_[size_t(id)];
    const std::uint32_t length = s.length & ~kWide;
    const size_t room = s.length & kWide ? length : (length + 1) / 2;
    const bool narrow = Fits8Bits(text);
    if (room > 0 && (narrow ? (size_t(text.size()) + 1) / 2 : size_t(text.size())) <= room) {
        char16_t* at = blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask);
        if (narrow) {
            char* to = reinterpret_cast<char*>(at);
            for (const QChar c : text) *to++ = char(c.unicode());
            s.length = std::uint32_t(text.size());
        } else {
            std::copy_n(text.utf16(), text.size(), at);
            s.length = std::uint32_t(text.size()) | (text.isEmpty() ? 0 : kWide);
        }
        return;
    }
    Add(text);  // `s` is not used after it
    slices_[size_t(id)] = slices_.Last();
    slices_.RemoveLast();
}

void TooManyCells() { throw XlsError(QStringLiteral("工作表的单元格太多。")); }

std::uint32_t NumberStore::Add(double v) {
    if (numbers_.Count() >= kMax) throw XlsError(QStringLiteral("工作表的数字太多。"));
    return std::uint32_t(numbers_.Add(v));
}

}  // namespace xls
