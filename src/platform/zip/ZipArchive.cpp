#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <stdexcept>
#include <zip.h>

namespace ziparchive {
namespace {

[[noreturn]] void Fail(const QString& archive, const QString& reason) {
    throw std::runtime_error(QStringLiteral("无法写入压缩文件 %1：%2").arg(archive, reason).toStdString());
}

QString OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An archive without entries: only the end-of-central-directory record.
const char kEmptyArchive[22] = {'P', 'K', 5, 6};

// libzip writes the new archive into a temporary file beside it
// ("<archive>.XXXXXX") with the permissions of the archive it replaces, so
// the archive is made owner-only before it is opened: an existing one is
// restricted, a missing one is created empty.
bool PrepareOwnerOnly(const QString& archive) {
    QFile f(archive);
    if (f.exists()) {
        QFile::setPermissions(archive, kOwnerOnly);
        return false;
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) Fail(archive, f.errorString());
    if (f.write(kEmptyArchive, sizeof kEmptyArchive) != qint64(sizeof kEmptyArchive)) {
        const QString reason = f.errorString();
        f.remove();
        Fail(archive, reason);
    }
    return true;
}

}  // namespace

void AddFile(const QString& archive, const QString& file, const QString& entryName, int level) {
    if (!QFile::exists(file)) Fail(archive, QStringLiteral("找不到文件 %1").arg(file));
    const bool created = PrepareOwnerOnly(archive);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    if (!za) {
        if (created) QFile::remove(archive);
        Fail(archive, OpenError(code));
    }

    auto discard = [&](const QString& reason) {
        const QString text = reason.isEmpty() ? QString::fromLocal8Bit(zip_strerror(za)) : reason;
        zip_discard(za);
        if (created) QFile::remove(archive);
        Fail(archive, text);
    };
    zip_source_t* source = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    if (!source) discard(QString());
    const zip_int64_t index =
        zip_file_add(za, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        discard(QString());
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) < 0 ||
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0) < 0)
        discard(QString());
    if (zip_close(za) < 0) discard(QString());
}

}  // namespace ziparchive
