#pragma once
#include <cstddef>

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

}  // namespace files
