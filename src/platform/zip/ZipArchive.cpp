#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <zip.h>

#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/OpenUnreserved.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/Replacing.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace ziparchive {
namespace {

// libzip's reason in the office's words.
QString Reason(const zip_error_t* error) {
    // a write that the disk refuses shows as whatever libzip did when the
    // system said so: a seek or a tell also writes out what was held back
    if (zip_error_system_type(error) == ZIP_ET_SYS) {
        if (zip_error_code_system(error) == ENOSPC) return QStringLiteral("磁盘已满。");
        if (zip_error_code_system(error) == EFBIG) return QStringLiteral("文件超过了磁盘所允许的大小。");
    }
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return QStringLiteral("文件不是压缩文件。");
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("压缩文件已损坏。");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("压缩文件的压缩方式不受支持。");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("压缩文件已加密，不能读取。");
    case ZIP_ER_NOENT: return QStringLiteral("文件不存在。");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return QStringLiteral("无法读取文件。");
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_REMOVE: return QStringLiteral("无法写入文件。");
    case ZIP_ER_MEMORY: return QStringLiteral("内存不足。");
    default: break;
    }
    return QStringLiteral("压缩文件处理出错（代码 %1）。").arg(zip_error_code_zip(error));
}

// Reading an archive: a failure that is neither the system's nor of a kind
// named above lies in the archive's bytes. That includes "no such file",
// which libzip also gives for an entry whose directory record points past
// the file's end (the file itself is known to be there before it is opened).
QString ReadingReason(const zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_OPEN:
    case ZIP_ER_MEMORY: return Reason(error);
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        if (zip_error_code_system(error) != 0) return Reason(error);
        break;
    default: break;
    }
    return QStringLiteral("压缩文件已损坏。");
}

[[noreturn]] void Fail(const QString& archive, const QString& reason) {
    throw std::runtime_error(QStringLiteral("无法写入压缩文件 %1：%2").arg(archive, reason).toStdString());
}

[[noreturn]] void FailReading(const QString& archive, const QString& reason) {
    throw std::runtime_error(QStringLiteral("无法读取压缩文件 %1：%2").arg(archive, reason).toStdString());
}

QString OpenError(int code, QString (*reason)(const zip_error_t*) = Reason) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = reason(&error);
    zip_error_fini(&error);
    return text;
}

// An archive without entries: only the end-of-central-directory record.
const char kEmptyArchive[22] = {'P', 'K', 5, 6};

// A copy beside the archive that libzip updates in its place: the archive
// read through the handle that was compared with the database's files
// (files/OpenUnreserved.h), or an empty one where there is none; readable
// by its owner only, which libzip's own temporary file then takes over.
QString WorkingCopy(const QString& archive) {
    QString work;
    try {
        work = files::FreeNameBeside(archive);
        if (QFileInfo::exists(archive)) {
            files::CopyFileTo(archive, work);
            if (!files::MakeOwnerOnly(work)) throw files::FileError(QStringLiteral("无法设置文件的权限。"));
        } else {
            QFile f(work);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                f.write(kEmptyArchive, sizeof kEmptyArchive) != qint64(sizeof kEmptyArchive) || !f.flush())
                throw files::FileError(f.errorString());
        }
    } catch (const files::FileError& e) {
        if (!work.isEmpty()) files::RemoveUnlessReserved(work);
        Fail(archive, e.message());
    }
    return work;
}

// Adds one entry made by `make` (a libzip source) under `name` with the
// name's flags, replacing an entry of that name. The archive is never
// written, nor opened by its path: its working copy is, which then takes
// the archive's name (a link there replaced, never written through).
void Add(const QString& archive, const std::function<zip_source_t*(zip_t*)>& make, const QByteArray& name,
         zip_flags_t nameFlags, int level) {
    files::RefuseReserved(archive);
    const QString work = WorkingCopy(archive);
    const auto removeWork = qScopeGuard([&] { files::RemoveUnlessReserved(work); });
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(work).constData(), 0, &code);
    if (!za) Fail(archive, OpenError(code));

    auto discard = [&](const QString& reason) {
        const QString text = reason.isEmpty() ? Reason(zip_get_error(za)) : reason;
        zip_discard(za);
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
    try {
        files::MoveOver(work, archive);
    } catch (const files::FileError& e) {
        Fail(archive, e.message());
    }
}

void AddFromFile(const QString& archive, const QString& file, const QByteArray& name, zip_flags_t nameFlags, int level) {
    files::RefuseReserved(file);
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

namespace {

struct Discard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct Close {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

bool ReadEntry(const QString& archive, const QList<QByteArray>& names,
               const std::function<void(const QByteArray& piece)>& piece) {
    const QString tooLarge =
        QStringLiteral("解压后的内容超过压缩文件大小的 %1 倍，已停止解压，压缩文件可能已损坏。").arg(kMostInflation);
    const zip_uint64_t most = zip_uint64_t(QFileInfo(archive).size()) * zip_uint64_t(kMostInflation);
    files::RefuseReserved(archive);
    if (!QFileInfo::exists(archive)) FailReading(archive, QStringLiteral("文件不存在。"));
    int code = 0;
    // the archive opened first and compared with the database's files
    // (files/OpenUnreserved.h); libzip then owns the handle
    const int handle = files::OpenUnreservedHandle(archive, false, nullptr);
    if (handle < 0) FailReading(archive, OpenError(ZIP_ER_OPEN, ReadingReason));
    // the archive and the entry are closed on every path, the entry first
    const std::unique_ptr<zip_t, Discard> za(zip_fdopen(handle, ZIP_RDONLY, &code));
    if (!za) {
        files::CloseHandleOf(handle);
        FailReading(archive, OpenError(code, ReadingReason));
    }
    for (const QByteArray& name : names) {
        const zip_int64_t index = zip_name_locate(za.get(), name.constData(), ZIP_FL_ENC_RAW | ZIP_FL_NODIR);
        if (index < 0) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(index), 0, &st) < 0)
            FailReading(archive, ReadingReason(zip_get_error(za.get())));
        const bool sized = st.valid & ZIP_STAT_SIZE;
        if (sized && st.size > most) FailReading(archive, tooLarge);
        std::unique_ptr<zip_file_t, Close> f(zip_fopen_index(za.get(), zip_uint64_t(index), 0));
        if (!f) FailReading(archive, ReadingReason(zip_get_error(za.get())));
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0) FailReading(archive, ReadingReason(zip_file_get_error(f.get())));
            if (read == 0) break;
            total += zip_uint64_t(read);
            if (total > most) FailReading(archive, tooLarge);
            piece(buffer.left(qsizetype(read)));
        }
        if ((sized && total != st.size) || zip_fclose(f.release()) != 0)
            FailReading(archive, QStringLiteral("压缩文件已损坏。"));
        return true;
    }
    return false;
}

std::optional<QByteArray> ReadEntry(const QString& archive, const QList<QByteArray>& names) {
    QByteArray bytes;
    if (!ReadEntry(archive, names, [&](const QByteArray& piece) { bytes += piece; })) return std::nullopt;
    return bytes;
}

}  // namespace ziparchive
