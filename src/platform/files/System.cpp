#include "platform/files/System.h"

#include <QProcess>
#include <QtGlobal>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace files {

void EndWithThisProgram(QProcess& process) {
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {  // runs in the child, after fork
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    });
#else
    Q_UNUSED(process);
#endif
}

// VELDOR_NO_LARGE_PAGES: none are asked for (a build whose memory checker
// watches the bounds of every allocation of the C library)
void* ReserveLargePages(size_t bytes) {
    if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
#if defined(Q_OS_LINUX) && !defined(VELDOR_NO_LARGE_PAGES)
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
