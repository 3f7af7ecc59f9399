/*
 * Lets a test run under the same file permissions an operator's account would face, even as root.
 * On Linux, FileModesBind's constructor removes the three override capabilities from the thread's
 * effective set, and its destructor restores the saved set. Binding checks the result by trying to
 * write a file it made owner-read-only. SetMode converts an octal mode into Qt permission flags.
 */
#include "support/FileModes.h"

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace testsupport {

#ifdef Q_OS_LINUX
namespace {

// The capabilities by which root reads, writes and changes what its
// permissions do not let it.
constexpr std::uint32_t kOverride =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// The thread's capabilities, or false.
bool Capabilities(__user_cap_header_struct& header, __user_cap_data_struct (&data)[2]) {
    // Asks for version 3 with pid 0, the calling thread; the three capabilities lie in the first
    // data word.
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

}  // namespace
#endif

FileModesBind::FileModesBind() {
#ifdef Q_OS_LINUX
    __user_cap_header_struct header;
    __user_cap_data_struct data[2] = {};
    // If the query fails or none of the three is effective, nothing is dropped. `dropped_` then
    // stays false, and the destructor leaves the thread as it is.
    if (!Capabilities(header, data) || !(data[0].effective & kOverride)) return;
    effective_ = data[0].effective;
    data[0].effective &= ~kOverride;
    // `dropped_` is set only if capset succeeded, so the destructor restores only what was
    // actually taken away.
    dropped_ = syscall(SYS_capset, &header, data) == 0;
#endif
}

FileModesBind::~FileModesBind() {
#ifdef Q_OS_LINUX
    __user_cap_header_struct header;
    __user_cap_data_struct data[2] = {};
    if (!dropped_ || !Capabilities(header, data)) return;
    data[0].effective = effective_;
    syscall(SYS_capset, &header, data);
#endif
}

bool FileModesBind::Binding() {
    QTemporaryDir dir;
    const QString path = dir.filePath("readable only");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.close();
    SetMode(path, 0400);
    // The permissions bind when opening the read-only file for read-write fails.
    const bool bound = !file.open(QIODevice::ReadWrite);
    SetMode(path, 0600);
    return bound;
}

bool SetMode(const QString& path, int mode) {
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner;
    if (mode & 0200) p |= QFileDevice::WriteOwner;
    if (mode & 0100) p |= QFileDevice::ExeOwner;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return QFile::setPermissions(path, p);
}

}  // namespace testsupport
