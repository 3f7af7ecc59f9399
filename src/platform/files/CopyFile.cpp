#include "platform/files/CopyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace files {
namespace {

[[noreturn]] void Fail(const QString& file, const QString& folder, const QString& reason) {
    throw std::runtime_error(QStringLiteral("无法将 %1 复制到 %2：%3")
                                 .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder), reason)
                                 .toStdString());
}

}  // namespace

void EnsureFolder(const QString& folder) {
    // the missing folders, innermost first
    QStringList missing;
    for (QString f = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo(f).isDir();) {
        missing.prepend(f);
        const QString parent = QFileInfo(f).path();
        if (parent == f) break;
        f = parent;
    }
    for (const QString& f : missing)
        if (!QDir().mkdir(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(f).isDir())
            throw std::runtime_error(
                QStringLiteral("无法建立文件夹 %1。").arg(QDir::toNativeSeparators(folder)).toStdString());
}

void CopyInto(const QString& file, const QString& folder) {
    const QFileInfo source(file);
    if (!source.isFile()) Fail(file, folder, QStringLiteral("文件不存在。"));
    const QString target = QDir(folder).filePath(source.fileName());
    const QFileInfo existing(target);
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath()) return;

    const QString part = target + ".part";
    QFile::remove(part);
    QString reason;
    {
        QFile in(file);
        QFile out(part);
        if (!in.open(QIODevice::ReadOnly)) {
            reason = in.errorString();
        } else if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            reason = out.errorString();
        } else {
            QByteArray chunk;
            while (reason.isEmpty() && !(chunk = in.read(1 << 20)).isEmpty())
                if (out.write(chunk) != chunk.size()) reason = out.errorString();
            if (reason.isEmpty() && in.error() != QFileDevice::NoError) reason = in.errorString();
            if (reason.isEmpty() && !out.flush()) reason = out.errorString();
        }
    }
    if (reason.isEmpty() && QFileInfo(part).size() != source.size()) reason = QStringLiteral("复制的文件不完整。");
    if (!reason.isEmpty()) {
        QFile::remove(part);
        Fail(file, folder, reason);
    }
    try {
        MoveOver(part, target);
    } catch (const std::runtime_error& e) {
        QFile::remove(part);
        Fail(file, folder, QString::fromUtf8(e.what()));
    }
}

void MoveOver(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()), std::filesystem::path(to.toStdWString()), ec);
    if (ec)
        throw std::runtime_error(QStringLiteral("无法将 %1 改名为 %2：%3")
                                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                          QString::fromLocal8Bit(ec.message().c_str()))
                                     .toStdString());
}

}  // namespace files
