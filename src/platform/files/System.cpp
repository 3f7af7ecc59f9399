/*
 * Gathers the program's direct calls to the operating system: tying a child process to this one,
 * reserving an area aligned to a large page, telling which file a path or handle names, opening
 * raw handles, and taking a whole-file lock that belongs to one opening. Each function has a POSIX
 * body and a Windows body, chosen at compile time. The two functions that are Linux-only do
 * nothing, or give null, elsewhere. Identities from a path and from a handle are built by one
 * shared helper per system, so the two compare equal for the same file.
 */
#include "platform/files/System.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QtGlobal>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/prctl.h>

#include <csignal>
#endif
#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#elif defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#endif

namespace files {

void EndWithThisProgram(QProcess& process) {
#ifdef Q_OS_LINUX
    // The parent's id is read here, before the fork, because in the child getpid would give the
    // child's own id.
    const pid_t parent = ::getpid();
    // The parent may end between the fork and prctl, and then no signal would ever come, so the
    // child stops at once with 127 if its parent is already another process.
    process.setChildProcessModifier([parent] {  // runs in the child, after fork
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    });
#else
    // On other systems nothing ties the child to this program.
    Q_UNUSED(process);
#endif
}

// VELDOR_NO_LARGE_PAGES: none are asked for (a build whose memory checker
// watches the bounds of every allocation of the C library)
void* ReserveLargePages(size_t bytes) {
    // Sizes that are zero or not a multiple are refused, so 3 MB gives null.
    if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
#if defined(Q_OS_LINUX) && !defined(VELDOR_NO_LARGE_PAGES)
    // room for the area at a large page's start; the rest is given back
    const size_t length = bytes + kLargePage;
    // One large page more is mapped so that an aligned start lies inside. With bytes 4 MB and a
    // mapping at 0x7f0000101000, the start is 0x7f0000200000. The head of 0xff000 bytes and the
    // tail of 0x101000 bytes are then unmapped, and together they make exactly the extra 2 MB.
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next multiple by masking, which works because kLargePage is a power of two.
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

#if defined(Q_OS_UNIX)
namespace {
FileIdentity FromStat(const struct stat& st) {
    return FileIdentity{true, quint64(st.st_dev), quint64(st.st_ino), quint64(st.st_nlink)};
}
}  // namespace

FileIdentity IdentityOf(const QString& path) {
    struct stat st;
    // An empty path, a missing file or any stat failure gives an identity that is not known, and
    // operator== never matches such an identity.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return FromStat(st);
}

FileIdentity IdentityOf(const QFileDevice& file) { return IdentityOfHandle(file.handle()); }

FileIdentity IdentityOfHandle(int handle) {
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0) return {};
    return FromStat(st);
}

int OpenHandle(const QString& path, bool write, QString* reason) {
    // O_CLOEXEC keeps processes started later from inheriting the descriptor.
    const int handle = ::open(QFile::encodeName(path).constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (handle < 0 && reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return handle;
}

void CloseHandleOf(int handle) {
    // A negative handle is ignored, so the -1 from a failed OpenHandle may be passed here.
    if (handle >= 0) ::close(handle);
}

Locking LockWhole(QFileDevice& file, bool alone, QString* reason) {
    const int fd = file.handle();
    int done;
#ifdef F_OFD_SETLK
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = alone ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;  // from the start to any end
    done = ::fcntl(fd, F_OFD_SETLK, &lock);
#else
    done = ::flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
    if (done == 0) return Locking::Taken;
    // errno is saved before strerror or any later call can change it.
    const int error = errno;
    // fcntl reports a conflict as EAGAIN or EACCES, and flock reports it as EWOULDBLOCK. Any other
    // error, such as a read lock on a file not open for reading, is Failed.
    if (error == EAGAIN || error == EACCES || error == EWOULDBLOCK) return Locking::Held;
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(error));
    return Locking::Failed;
}
#elif defined(Q_OS_WIN)
namespace {
FileIdentity FromHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
    // The 64-bit file index is joined from its high and low halves, and the volume serial number
    // serves as the device.
    return FileIdentity{true, quint64(info.dwVolumeSerialNumber),
                        quint64(info.nFileIndexHigh) << 32 | quint64(info.nFileIndexLow),
                        quint64(info.nNumberOfLinks)};
}
}  // namespace

FileIdentity IdentityOf(const QString& path) {
    if (path.isEmpty()) return {};
    const QString native = QDir::toNativeSeparators(path);
    // Access 0 with every share mode opens the file without reading or writing and without
    // conflicting with other openers. FILE_FLAG_BACKUP_SEMANTICS also lets a folder be opened.
    const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const FileIdentity identity = FromHandle(handle);
    CloseHandle(handle);
    return identity;
}

FileIdentity IdentityOf(const QFileDevice& file) { return IdentityOfHandle(file.handle()); }

FileIdentity IdentityOfHandle(int handle) {
    // _get_osfhandle turns the C library descriptor into the system handle.
    return handle < 0 ? FileIdentity{} : FromHandle(reinterpret_cast<HANDLE>(_get_osfhandle(handle)));
}

int OpenHandle(const QString& path, bool write, QString* reason) {
    const QString native = QDir::toNativeSeparators(path);
    // _O_BINARY keeps line endings from being translated.
    const int handle = _wopen(reinterpret_cast<const wchar_t*>(native.utf16()), (write ? _O_RDWR : _O_RDONLY) | _O_BINARY);
    if (handle < 0 && reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return handle;
}

void CloseHandleOf(int handle) {
    if (handle >= 0) _close(handle);
}

Locking LockWhole(QFileDevice& file, bool alone, QString* reason) {
    const HANDLE handle = file.handle() < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    OVERLAPPED at = {};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (alone ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    // The zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD twice gives the largest
    // length, so the lock covers the whole file.
    if (handle != INVALID_HANDLE_VALUE && LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &at)) return Locking::Taken;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Locking::Held;
    // On Windows the reason is only the numeric system error code.
    if (reason) *reason = QStringLiteral("系统错误 %1").arg(error);
    return Locking::Failed;
}
#endif

}  // namespace files
