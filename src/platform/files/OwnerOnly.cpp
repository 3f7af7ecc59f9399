/*
 * Creates files and sets permissions so that fee data is readable and writable by its owner alone.
 * CreateOwnerOnly makes a file only where none exists, with owner-only permissions set at
 * creation. CreateEmptyOwnerOnly removes an existing file first and then calls it.
 */
#include "platform/files/OwnerOnly.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "platform/files/FileError.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace files {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool CreateOwnerOnly(const QString& path, QString* error) {
    if (path.isEmpty() || path.startsWith(':') || QFileInfo::exists(path)) return true;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) return true;
    if (QFileInfo::exists(path)) return true;  // made meanwhile by someone else
    if (error) *error = f.errorString();
    return false;
}

void CreateEmptyOwnerOnly(const QString& path) {
    RefuseReserved(path);
    // The old file goes first because CreateOwnerOnly leaves an existing file as it is.
    RemoveUnlessReserved(path);
    QString reason;
    if (!CreateOwnerOnly(path, &reason))
        throw FileError(QStringLiteral("无法建立文件 %1。").arg(QDir::toNativeSeparators(path)), reason);
}

// Both overloads set exactly ReadOwner | WriteOwner, clearing every group and other bit.
bool MakeOwnerOnly(const QString& path) { return QFile::setPermissions(path, kOwnerOnly); }

bool MakeOwnerOnly(QFileDevice& file) { return file.setPermissions(kOwnerOnly); }

}  // namespace files
