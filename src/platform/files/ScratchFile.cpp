#include "platform/files/ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryFile>

#include "platform/files/FileError.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace files {
namespace {

// A lock of no running program: nobody holds it, or the program that made it
// has ended.
std::unique_ptr<QLockFile> Take(const QString& file) {
    auto lock = std::make_unique<QLockFile>(file + ".lock");
    lock->setStaleLockTime(0);  // stale only once its program has ended, however old
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

}  // namespace

ScratchFile::ScratchFile(const QString& prefix, const QString& suffix) {
    const QDir folder(QDir::tempPath());
    for (const QString& name : folder.entryList({prefix + "*" + suffix}, QDir::Files | QDir::Hidden)) {
        const QString left = folder.filePath(name);
        // a file of the database's under such a name is not to be touched,
        // nor its lock file taken
        if (!ReservedRefusal(left).isEmpty() || !ReservedRefusal(left + ".lock").isEmpty()) continue;
        if (const auto lock = Take(left)) RemoveUnlessReserved(left);
    }
    QTemporaryFile file(folder.filePath(prefix + "XXXXXX" + suffix));  // made readable by its owner only
    file.setAutoRemove(false);
    if (!file.open()) throw FileError(QStringLiteral("无法建立临时文件。"), file.errorString());
    path_ = file.fileName();
    file.close();
    held_ = Take(path_);
}

ScratchFile::~ScratchFile() {
    RemoveUnlessReserved(path_);
    held_.reset();  // removes the lock file
}

}  // namespace files
