#include "platform/xls/CellStores.h"

#include <algorithm>
#include <limits>

#include "platform/xls/Workbook.h"

namespace xls {

int TextStore::Add(QStringView text) {
    char16_t* to = Append(text.size());
    std::copy_n(text.utf16(), text.size(), to);
    return Count() - 1;
}

char16_t* TextStore::Append(qsizetype length) {
    if (slices_.size() >= size_t(std::numeric_limits<int>::max()) ||
        size_t(length) > std::numeric_limits<std::uint32_t>::max())
        throw XlsError(QStringLiteral("工作表的文字太多。"));
    if (length == 0) {
        slices_.push_back({});
        return nullptr;
    }
    if (blocks_.empty() || blocks_.back().size() + size_t(length) > kBlock) {
        if (blocks_.size() > (std::numeric_limits<std::uint32_t>::max() >> kOffsetBits))
            throw XlsError(QStringLiteral("工作表的文字太多。"));
        blocks_.emplace_back();
        // the first block grows with its texts, so that a sheet of a few
        // texts stays small; later ones take a whole block at once
        if (blocks_.size() > 1) blocks_.back().reserve(std::max(kBlock, size_t(length)));
    }
    std::vector<char16_t>& block = blocks_.back();
    const size_t at = block.size();
    block.resize(at + size_t(length));
    slices_.push_back({std::uint32_t((blocks_.size() - 1) << kOffsetBits | at), std::uint32_t(length)});
    return block.data() + at;
}

void TextStore::RemoveLast() {
    const Slice s = slices_.back();
    slices_.pop_back();
    if (s.length > 0) blocks_[s.start >> kOffsetBits].resize(s.start & kOffsetMask);
}

void TextStore::Replace(int id, QStringView text) {
    Slice& s = slices_[size_t(id)];
    if (size_t(text.size()) <= s.length && s.length > 0) {
        std::copy_n(text.utf16(), text.size(), blocks_[s.start >> kOffsetBits].data() + (s.start & kOffsetMask));
        s.length = std::uint32_t(text.size());
        return;
    }
    Add(text);  // may move the slices: `s` is not used after it
    slices_[size_t(id)] = slices_.back();
    slices_.pop_back();
}

std::uint32_t NumberStore::Add(double v) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
        if (blocks_.size() * kBlock >= kMax) throw XlsError(QStringLiteral("工作表的数字太多。"));
        blocks_.emplace_back().reserve(kBlock);
    }
    blocks_.back().push_back(v);
    return std::uint32_t((blocks_.size() - 1) * kBlock + blocks_.back().size() - 1);
}

}  // namespace xls
