#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace files {

// A file in the temporary folder that holds fee data for the length of one
// task (a restore's copy of a backup), named prefix + six random characters
// + suffix and readable by its owner only. It is removed when the object
// ends, however the task ends. What a program that was killed meanwhile
// left under the same pattern is removed when the next one is made; a file
// that a running program still holds is left alone (each holds a lock file
// beside its own, name + ".lock").
class ScratchFile {
public:
    // Throws FileError when the file cannot be made.
    ScratchFile(const QString& prefix, const QString& suffix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> held_;
};

}  // namespace files
