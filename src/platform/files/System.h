#pragma once
#include <QString>
#include <QtGlobal>
#include <cstddef>

class QFileDevice;
class QProcess;

// The program's few calls to the operating system itself, each guarded for
// the systems that have it; everything else goes through Qt.
namespace files {

// Makes a child process end with this program however it ends (on Linux the
// child asks for a kill signal when its parent goes, and stops at once if
// the parent has gone already). Call before the process is started.
void EndWithThisProgram(QProcess& process);

// Memory for a program's large tables of data, which the system is asked
// to supply in large pages where it can (on Linux: transparent huge pages
// for an area that asks for them). Filling such an area costs the system
// one step per 2 MB instead of one per 4 KB page.

// Bytes of a large page.
constexpr size_t kLargePage = size_t(2) << 20;

// An area of `bytes` (a multiple of kLargePage) starting at a large page,
// readable and writable, whose pages the system supplies when they are
// first written; null where the system has no large pages to offer or
// cannot give the area. The area stays until the program ends.
void* ReserveLargePages(size_t bytes);

// Which file a path names, as the system knows it (on POSIX systems its
// device and inode, on Windows its volume and file index), and how many
// names (hard links) it has. Two paths name one file when their identities
// are equal, whatever the names.
struct FileIdentity {
    bool known = false;  // the file exists and the system told
    quint64 device = 0;
    quint64 file = 0;
    quint64 names = 0;
    bool operator==(const FileIdentity& other) const {
        return known && other.known && device == other.device && file == other.file;
    }
};

// The identity of the file a path names, through symbolic links; found
// without opening the file, where the system allows (on Windows a handle
// that reads and writes nothing is opened). Not known for a missing file.
FileIdentity IdentityOf(const QString& path);
// The identity of an open file.
FileIdentity IdentityOf(const QFileDevice& file);

// A file opened by its path as the system's own handle, which
// QFile::open(int, …) takes over (on POSIX systems a descriptor, on Windows
// one of the C library's): for reading, or for reading and writing; -1 with
// the system's reason when it cannot be opened. Its identity, and its
// closing where no QFile took it over.
int OpenHandle(const QString& path, bool write, QString* reason);
FileIdentity IdentityOfHandle(int handle);
void CloseHandleOf(int handle);

// A lock on the whole of an open file that belongs to that opening alone
// (on Linux an open file description lock, on other POSIX systems flock,
// on Windows a lock on the file's handle): closing another handle on the
// same file, in this program or another, leaves it in place, unlike the
// POSIX record locks of a process. Shared locks of many openings stand
// together; one held alone excludes every other. It ends when the file is
// closed. Taken at once or not at all: Held when another opening holds a
// lock that excludes it, Failed (with the system's reason) when the file
// takes no lock (a shared lock needs the file open for reading, one held
// alone for writing).
enum class Locking { Taken, Held, Failed };
Locking LockWhole(QFileDevice& file, bool alone, QString* reason = nullptr);

}  // namespace files
