#pragma once
#include <QString>
#include <utility>

namespace files {

// A free name beside a file (its name and a random ending), for a file
// written or kept there. Throws files::FileError when the folder takes no
// file.
QString FreeNameBeside(const QString& path);

// A file about to be replaced by a new one, kept aside until the new one
// is final, so that a write that fails after the new file took its place
// can put the earlier one back:
//   files::Replacing earlier(path);
//   earlier.KeepEarlier();  // a copy of the file at path, when there is one
//   … write the new file at path …
//   earlier.Placed();
//   … on failure earlier.Undo(); once final earlier.Keep();
// Undo after Placed puts the earlier file back, or removes the new one
// where there was none; before Placed it leaves path alone. Keep lets the
// copy go. The object's end without Keep undoes. Each call throws
// files::FileError with the reason.
class Replacing {
public:
    explicit Replacing(QString path) : path_(std::move(path)) {}
    ~Replacing();
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

    void KeepEarlier();
    void Placed() { placed_ = true; }
    void Undo();
    void Keep();

private:
    void DropCopy();

    QString path_;
    QString earlier_;      // the earlier file's copy, when there was one
    bool placed_ = false;  // the new file stands at path_
};

}  // namespace files
