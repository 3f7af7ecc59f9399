#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

namespace files {

// Copies a file into a folder under its own name, replacing a file of that
// name. The copy is written beside the target first (its name + ".part")
// and then put in its place, so a failed copy leaves an earlier file
// untouched. The copy is readable by its owner only. Copying a file onto
// itself does nothing. Throws files::FileError with the reason.
void CopyInto(const QString& file, const QString& folder);

// Copies a file under a new name that no file has yet, with the file's own
// permissions, opening it as OpenUnreserved does; throws files::FileError
// ("无法复制文件 …") with the reason; what was written of the copy is then
// the caller's to remove.
void CopyFileTo(const QString& from, const QString& to);

// Puts a finished file in the place of another, replacing it in one step
// where the system allows. Throws files::FileError with the reason.
void MoveOver(const QString& from, const QString& to);

// Writes a whole file: the bytes go into a temporary file beside it, which
// then takes its name in one step, so a failure leaves no partial file and
// an earlier file as it was. Throws files::FileError with the reason.
void WriteInPlace(const QString& path, const QByteArray& bytes);

// The same for a file written piece by piece: the pieces go into a
// temporary file beside it, new and readable by its owner only, which takes
// its name at Commit. The file written is that one alone, whatever a link
// at the path names: Commit puts it in the place of the path's own name.
// Until then, and when the object ends without Commit, the file's place is
// untouched and the temporary file is removed at the end. Each call throws
// files::FileError with the reason.
class FileInPlace {
public:
    explicit FileInPlace(const QString& path);
    FileInPlace(const FileInPlace&) = delete;
    FileInPlace& operator=(const FileInPlace&) = delete;

    void Write(const QByteArray& bytes);
    // The temporary file, for a writer that writes to a device; a write it
    // could not finish shows at Commit at the latest.
    QIODevice& Device() { return part_; }
    void Commit();

private:
    QString path_;
    QTemporaryFile part_;
};

// Creates the folder (and its parents) when missing, each open to its owner
// only; throws files::FileError when it cannot.
void EnsureFolder(const QString& folder);

}  // namespace files
