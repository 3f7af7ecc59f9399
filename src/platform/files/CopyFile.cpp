/*
 * Copies, renames and writes files so that a failure leaves an earlier file at the target as it
 * was. CopyInto and CopyFileTo both go through CopyBytes, which streams the source into a file
 * opened as new only. CopyInto writes to a ".part" name and hands it to MoveOver. FileInPlace
 * fills a QTemporaryFile beside the path, which MoveOver puts in its place at Commit.
 */
#include "platform/files/CopyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "platform/files/FileError.h"
#include "platform/files/OpenUnreserved.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace files {
namespace {

// A path as the system names it: from UTF-8, which every system's library
// converts to its own form (a wide text taken through the C locale would
// fail on any name outside ASCII).
std::filesystem::path NativePath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), size_t(utf8.size())));
}

[[noreturn]] void Fail(const QString& file, const QString& folder, const QString& reason,
                       const QString& detail = QString()) {
    throw FileError(QStringLiteral("无法将 %1 复制到 %2：%3。")
                        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder), reason),
                    detail);
}

// Copies the file at `from`, opened as OpenUnreserved opens it, into a new
// file at `to` with the given permissions; the operator's words for a
// failure (empty when done), the system's in detail.
QString CopyBytes(const QString& from, const QString& to, QFileDevice::Permissions permissions, QString* detail) {
    // An empty reason means success; each later step runs only while it is still empty, so the
    // first failure is the one reported.
    QString reason;
    QFile in(from);
    QFile out(to);
    // `detail` is written without a check, so callers must pass a non-null pointer.
    const auto failed = [&](const QFile& f) {
        reason = Reason(f.error());
        *detail = f.errorString();
    };
    // OpenUnreserved writes the system's reason into *detail itself, and throws FileError rather
    // than returning for a reserved file.
    if (!OpenUnreserved(in, QIODevice::ReadOnly, detail)) {
        reason = Reason(QFileDevice::OpenError);
    } else if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        failed(out);
    } else {
        // Applies the permissions again on the open file, since those given at creation may be
        // narrowed by the system's default mask.
        out.setPermissions(permissions);
        QByteArray chunk;
        // Reads up to 1 << 20 = 1048576 bytes at a time; an empty chunk ends the loop both at end
        // of file and on a read error, which the next check tells apart.
        while (reason.isEmpty() && !(chunk = in.read(1 << 20)).isEmpty())
            if (out.write(chunk) != chunk.size()) failed(out);
        if (reason.isEmpty() && in.error() != QFileDevice::NoError) failed(in);
        // Pushes Qt's buffer to the system, so that a write failure such as a full disk shows here
        // rather than unnoticed when `out` closes.
        if (reason.isEmpty() && !out.flush()) failed(out);
        // the whole of the file opened
        if (reason.isEmpty() && out.size() != in.size()) reason = QStringLiteral("复制的文件不完整");
    }
    return reason;
}

}  // namespace

// Only the system's detail goes with the thrown message; the operator's reason from CopyBytes is
// dropped, and nothing written is removed.
void CopyFileTo(const QString& from, const QString& to) {
    RefuseReserved(to);
    QString detail;
    if (CopyBytes(from, to, QFile::permissions(from), &detail).isEmpty()) return;
    throw FileError(QStringLiteral("无法复制文件 %1。").arg(QDir::toNativeSeparators(from)), detail);
}

void EnsureFolder(const QString& folder) {
    // the missing folders, innermost first
    QStringList missing;
    // Walks up from the cleaned absolute path to the first folder that exists. Prepending keeps
    // the list outermost first: for /a/b/c with only /a present it becomes /a/b, /a/b/c, so each
    // mkdir finds its parent already made.
    for (QString f = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo(f).isDir();) {
        missing.prepend(f);
        const QString parent = QFileInfo(f).path();
        // At a root the parent is the path itself, so the walk stops instead of looping.
        if (parent == f) break;
        f = parent;
    }
    // A mkdir that fails while the folder now exists counts as done.
    for (const QString& f : missing)
        if (!QDir().mkdir(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(f).isDir())
            throw FileError(QStringLiteral("无法建立文件夹 %1。").arg(QDir::toNativeSeparators(folder)),
                            QDir::toNativeSeparators(f));
}

void CopyInto(const QString& file, const QString& folder) {
    RefuseReserved(file);
    const QFileInfo source(file);
    if (!source.isFile()) Fail(file, folder, QStringLiteral("文件不存在"));
    const QString target = QDir(folder).filePath(source.fileName());
    RefuseReserved(target);
    const QFileInfo existing(target);
    // Canonical paths match when the folder is the source's own under another spelling or through
    // a link.
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath()) return;

    const QString part = target + ".part";
    RefuseReserved(part);
    // Clears a ".part" left by a broken-off copy, since CopyBytes opens its target as new only and
    // would fail on it.
    RemoveUnlessReserved(part);
    QString detail;
    const QString reason = CopyBytes(file, part, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &detail);
    if (!reason.isEmpty()) {
        RemoveUnlessReserved(part);
        Fail(file, folder, reason, detail);
    }
    try {
        // A failed rename is reported as the copy's failure, with the rename's system text as
        // detail.
        MoveOver(part, target);
    } catch (const FileError& e) {
        RemoveUnlessReserved(part);
        Fail(file, folder, QStringLiteral("无法改名"), e.detail());
    }
}

void MoveOver(const QString& from, const QString& to) {
    RefuseReserved(from);
    RefuseReserved(to);
    std::error_code ec;
    // The error-code form keeps rename from throwing std::filesystem_error, so every failure
    // becomes a FileError.
    std::filesystem::rename(NativePath(from), NativePath(to), ec);
    if (ec)
        throw FileError(QStringLiteral("无法将 %1 改名为 %2。")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)),
                        QString::fromLocal8Bit(ec.message().c_str()));
}

void WriteInPlace(const QString& path, const QByteArray& bytes) {
    FileInPlace file(path);
    file.Write(bytes);
    file.Commit();
}

// The temporary name sits in the target's own folder, so the rename at Commit stays on one file
// system.
FileInPlace::FileInPlace(const QString& path)
    : path_(path), part_(path + QStringLiteral(".XXXXXX")) {
    RefuseReserved(path_);
    if (!part_.open())
        throw FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)), part_.errorString());
}

void FileInPlace::Write(const QByteArray& bytes) {
    if (part_.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)), part_.errorString());
}

void FileInPlace::Commit() {
    if (!part_.flush())
        throw FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)), part_.errorString());
    part_.close();
    MoveOver(part_.fileName(), path_);
    // Auto-removal is turned off only after the move succeeded; if MoveOver throws, the destructor
    // still deletes the temporary file.
    part_.setAutoRemove(false);
}

}  // namespace files
