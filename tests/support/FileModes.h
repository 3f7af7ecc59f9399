#pragma once
#include <QString>
#include <cstdint>

namespace testsupport {

// While it lives, the permissions of files and folders bind this thread as
// they bind an operator's account, also where the tests run as root, whom
// they do not stop (on Linux the thread gives up the capabilities that pass
// over them, and takes them back when it goes). Binding() says whether they
// now bind: a file readable only cannot be opened for writing.
class FileModesBind {
public:
    FileModesBind();
    ~FileModesBind();
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;
    static bool Binding();

private:
    bool dropped_ = false;
    std::uint32_t effective_ = 0;
};

// Sets the permission bits of a file or folder (0400, 0500, 0600, 0700).
bool SetMode(const QString& path, int mode);

}  // namespace testsupport
