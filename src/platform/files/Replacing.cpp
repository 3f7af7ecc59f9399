/*
 * Provides free names beside a file and the steps of Replacing. KeepEarlier copies the current
 * file to a free name. Undo moves that copy back, or removes the new file, while Keep and DropCopy
 * remove the copy.
 */
#include "platform/files/Replacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace files {

QString FreeNameBeside(const QString& path) {
    const QFileInfo target(path);
    // The temporary file only claims a random name; it is closed and removed, and CopyFileTo then
    // creates the file there as new.
    QTemporaryFile f(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    f.setAutoRemove(false);
    if (!f.open())
        throw FileError(QStringLiteral("无法在文件夹 %1 中写入文件。").arg(QDir::toNativeSeparators(target.absolutePath())),
                        f.errorString());
    const QString name = f.fileName();
    f.close();
    RemoveUnlessReserved(name);
    return name;
}

Replacing::~Replacing() {
    try {
        // Errors are swallowed, since an exception leaving a destructor would end the program.
        Undo();
    } catch (...) {
    }
}

void Replacing::KeepEarlier() {
    RefuseReserved(path_);
    // Drops a copy from an earlier call first, so that only one copy is kept.
    DropCopy();
    if (!QFileInfo::exists(path_)) return;
    earlier_ = FreeNameBeside(path_);
    try {
        CopyFileTo(path_, earlier_);
    } catch (const FileError&) {
        DropCopy();
        throw;
    }
}

void Replacing::Undo() {
    if (placed_) {
        placed_ = false;
        // No copy means no file stood at path_ before, so the new file is removed.
        if (earlier_.isEmpty()) RemoveUnlessReserved(path_);
        else MoveOver(earlier_, path_);
        earlier_.clear();
    }
    DropCopy();
}

void Replacing::Keep() {
    placed_ = false;
    DropCopy();
}

void Replacing::DropCopy() {
    if (!earlier_.isEmpty()) RemoveUnlessReserved(earlier_);
    earlier_.clear();
}

}  // namespace files
