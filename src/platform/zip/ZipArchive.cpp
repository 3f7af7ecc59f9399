#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <functional>
#include <limits>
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

// Adds one entry made by `make` (a libzip source) under `name` with the
// name's flags, replacing an entry of that name.
void Add(const QString& archive, const std::function<zip_source_t*(zip_t*)>& make, const QByteArray& name,
         zip_flags_t nameFlags, int level) {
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
    zip_source_t* source = make(za);
    if (!source) discard(QString());
    const zip_int64_t index = zip_file_add(za, name.constData(), source, ZIP_FL_OVERWRITE | nameFlags);
    if (index < 0) {
        zip_source_free(source);
        discard(QString());
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) < 0 ||
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0) < 0)
        discard(QString());
    if (zip_close(za) < 0) discard(QString());
}

void AddFromFile(const QString& archive, const QString& file, const QByteArray& name, zip_flags_t nameFlags, int level) {
    if (!QFile::exists(file)) Fail(archive, QStringLiteral("找不到文件 %1").arg(file));
    const QByteArray path = QFile::encodeName(file);
    Add(
        archive, [&](zip_t* za) { return zip_source_file(za, path.constData(), 0, 0); }, name, nameFlags, level);
}

}  // namespace

void AddFile(const QString& archive, const QString& file, const QString& entryName, int level) {
    AddFromFile(archive, file, entryName.toUtf8(), ZIP_FL_ENC_UTF_8, level);
}

void AddFileAs(const QString& archive, const QString& file, const QByteArray& entryName, int level) {
    AddFromFile(archive, file, entryName, ZIP_FL_ENC_CP437, level);
}

void AddData(const QString& archive, const QByteArray& data, const QByteArray& entryName, int level) {
    Add(
        archive, [&](zip_t* za) { return zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0); },
        entryName, ZIP_FL_ENC_CP437, level);
}

std::optional<QByteArray> ReadEntry(const QString& archive, const QList<QByteArray>& names) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za)
        throw std::runtime_error(
            QStringLiteral("无法读取压缩文件 %1：%2").arg(archive, OpenError(code)).toStdString());
    auto fail = [&](const QString& reason) {
        const QString text = reason.isEmpty() ? QString::fromLocal8Bit(zip_strerror(za)) : reason;
        zip_discard(za);
        throw std::runtime_error(QStringLiteral("无法读取压缩文件 %1：%2").arg(archive, text).toStdString());
    };
    for (const QByteArray& name : names) {
        const zip_int64_t index = zip_name_locate(za, name.constData(), ZIP_FL_ENC_RAW | ZIP_FL_NODIR);
        if (index < 0) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(index), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) fail(QString());
        if (st.size > zip_uint64_t(std::numeric_limits<int>::max() / 2)) fail(QStringLiteral("文件太大。"));
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(index), 0);
        if (!f) fail(QString());
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(f, bytes.data(), st.size);
        const bool whole = read == zip_int64_t(st.size) && zip_fclose(f) == 0;
        if (!whole) fail(QStringLiteral("压缩文件已损坏。"));
        zip_discard(za);
        return bytes;
    }
    zip_discard(za);
    return std::nullopt;
}

}  // namespace ziparchive
