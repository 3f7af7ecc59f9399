#include "platform/xls/CellStores.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <type_traits>

#include "platform/files/System.h"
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

// Bytes of a text in UTF-8; -1 when it holds a lone surrogate, which UTF-8
// cannot keep.
qsizetype Utf8Size(QStringView text) {
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return -1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// A text without lone surrogates in UTF-8.
void WriteUtf8(QStringView text, char* to) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *to++ = char(c);
        } else if (c < 0x800) {
            *to++ = char(0xC0 | c >> 6);
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            *to++ = char(0xF0 | c >> 18);
            *to++ = char(0x80 | (c >> 12 & 0x3F));
            *to++ = char(0x80 | (c >> 6 & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            *to++ = char(0xE0 | c >> 12);
            *to++ = char(0x80 | (c >> 6 & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        }
    }
}

}  // namespace

Encoding EncodingOf(QAnyStringView text) {
    return text.visit([](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) return Encoding::Utf16;
        else if constexpr (std::is_same_v<View, QLatin1StringView>) return Encoding::Latin1;
        else return Encoding::Utf8;
    });
}

qsizetype Utf16Size(QAnyStringView text) {
    if (EncodingOf(text) != Encoding::Utf8) return text.size();
    const auto* bytes = static_cast<const uchar*>(text.data());
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size_bytes(); ++i)
        if ((bytes[i] & 0xC0) != 0x80) units += bytes[i] >= 0xF0 ? 2 : 1;  // a lead byte; four bytes: a pair
    return units;
}

std::uint32_t TextStore::Form(QStringView text, size_t& units) {
    const size_t n = size_t(text.size());
    if (n >= kUtf8) throw XlsError(QStringLiteral("工作表的文字太长。"));
    if (Fits8Bits(text)) {
        units = (n + 1) / 2;
        return std::uint32_t(n);
    }
    const qsizetype bytes = Utf8Size(text);
    if (bytes >= 0 && size_t(bytes) < kUtf8 && (size_t(bytes) + 1) / 2 < n) {
        units = (size_t(bytes) + 1) / 2;
        return std::uint32_t(bytes) | kUtf8;
    }
    units = n;
    return std::uint32_t(n) | kWide;
}

void TextStore::Write(QStringView text, std::uint32_t form, char16_t* to) {
    if (form & kWide) {
        std::copy_n(text.utf16(), text.size(), to);
    } else if (form & kUtf8) {
        WriteUtf8(text, reinterpret_cast<char*>(to));
    } else {
        // each character's byte goes where it or an earlier one was
        char* bytes = reinterpret_cast<char*>(to);
        for (const QChar c : text) *bytes++ = char(c.unicode());
    }
}

int TextStore::Add(QStringView text) {
    size_t units;
    const std::uint32_t form = Form(text, units);
    char16_t* to = Room(units, form);
    if (units > 0) Write(text, form, to);
    return Count() - 1;
}

char* TextStore::AppendLatin1(qsizetype length) {
    if (size_t(length) >= kUtf8) throw XlsError(QStringLiteral("工作表的文字太长。"));
    return reinterpret_cast<char*>(Room((size_t(length) + 1) / 2, std::uint32_t(length)));
}

char16_t* TextStore::AppendUtf16(qsizetype length) {
    if (size_t(length) >= kUtf8) throw XlsError(QStringLiteral("工作表的文字太长。"));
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
    Block<char16_t>& block = blocks_[s.start >> kOffsetBits];
    const size_t at = s.start & kOffsetMask;
    const QStringView text(block.data() + at, qsizetype(s.length & kLengthMask));
    size_t units;
    const std::uint32_t form = Form(text, units);
    if (form & kWide) return;
    if (form & kUtf8) {
        // a character's bytes may reach past its own units: from a copy
        const QVarLengthArray<char16_t, 256> copy(text.utf16(), text.utf16() + text.size());
        Write(QStringView(copy.constData(), copy.size()), form, block.data() + at);
    } else {
        Write(text, form, block.data() + at);
    }
    block.resize(at + units);
    s.length = form;
}

void TextStore::RemoveLast() {
    const Slice s = slices_.Last();
    slices_.RemoveLast();
    if ((s.length & kLengthMask) > 0) blocks_[s.start >> kOffsetBits].resize(s.start & kOffsetMask);
}

void TextStore::Replace(int id, QStringView text) {
    Slice& s = slices_[size_t(id)];
    const std::uint32_t length = s.length & kLengthMask;
    const size_t room = s.length & kWide ? length : (length + 1) / 2;
    size_t units;
    const std::uint32_t form = Form(text, units);
    if (room > 0 && units <= room) {
        Write(text, form, blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask));
        s.length = form;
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
