#include "platform/files/LargePages.h"

#include <QtGlobal>
#include <cstdint>

// VELDOR_NO_LARGE_PAGES: none are asked for (a build whose memory checker
// watches the bounds of every allocation of the C library)
#if defined(Q_OS_LINUX) && !defined(VELDOR_NO_LARGE_PAGES)
#define VELDOR_LARGE_PAGES
#include <sys/mman.h>
#endif

namespace files {

void* ReserveLargePages(size_t bytes) {
    if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
#ifdef VELDOR_LARGE_PAGES
    // room for the area at a large page's start; the rest is given back
    const size_t length = bytes + kLargePage;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (start > at) ::munmap(mapped, start - at);
    if (start + bytes < at + length) ::munmap(reinterpret_cast<void*>(start + bytes), at + length - start - bytes);
    // a hint: where the system refuses it, the area still serves in small pages
    ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
#else
    return nullptr;
#endif
}

}  // namespace files
