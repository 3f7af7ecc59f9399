#include "platform/files/Reserved.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include "platform/files/FileError.h"

namespace files {
namespace {

QMutex g_mutex;
QHash<QString, int> g_databases;  // absolute path -> connections that have it open

// The files of a database beside it, by the ending of their names, and what
// they are to the operator.
struct Companion {
    const char* ending;
    const char* what;
};
constexpr Companion kCompanions[] = {{"", "数据库文件"},
                                     {"-wal", "数据库的日志文件"},
                                     {"-shm", "数据库日志的索引文件"},
                                     {"-journal", "数据库的回滚日志文件"},
                                     {".lock", "数据库的锁文件"}};

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr Qt::CaseSensitivity kNames = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNames = Qt::CaseSensitive;
#endif

// The forms of a path's name: as given (made absolute), with symbolic links
// resolved (the file's, or, for a missing file, its folder's and the link's
// target), so that any spelling of one place compares equal.
QStringList Names(const QString& path, int links = 0) {
    const QFileInfo info(path);
    QStringList names{QDir::cleanPath(info.absoluteFilePath())};
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty()) names << canonical;
    if (info.isSymLink() && links < 8) names << Names(info.symLinkTarget(), links + 1);
    if (const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath(); !folder.isEmpty())
        names << QDir(folder).filePath(info.fileName());
    names.removeDuplicates();
    return names;
}

// Where a name lies: its folder, as the system knows it (so that every path
// of the folder, a bind mount or a link among them, is one), and the name in
// it. A file that does not exist yet is known by its place alone.
struct Place {
    FileIdentity folder;
    QString name;
    bool operator==(const Place& other) const {
        return folder == other.folder && name.compare(other.name, kNames) == 0;
    }
};

Place PlaceOf(const QString& path) {
    const QFileInfo info(path);
    return {IdentityOf(info.absolutePath()), info.fileName()};
}

// One file of a database that is reserved: its spellings, its place and,
// when it exists, its identity.
struct ReservedFile {
    QString database;
    const Companion* companion;
    QStringList names;
    QList<Place> places;
    FileIdentity identity;
};

QList<ReservedFile> ReservedFiles() {
    QStringList databases;
    {
        const QMutexLocker lock(&g_mutex);
        databases = g_databases.keys();
    }
    QList<ReservedFile> files;
    for (const QString& database : std::as_const(databases)) {
        const QStringList bases = Names(database);
        for (const Companion& companion : kCompanions) {
            ReservedFile file{database, &companion, {}, {}, {}};
            for (const QString& base : bases) {
                const QString name = base + QLatin1String(companion.ending);
                file.names << name;
                file.places << PlaceOf(name);
                if (!file.identity.known) file.identity = IdentityOf(name);
            }
            files << file;
        }
    }
    return files;
}

QString Refusal(const QString& path, const ReservedFile& file) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString what = QString::fromUtf8(file.companion->what);
    const QString of = *file.companion->ending
                           ? QStringLiteral("（数据库文件 %1）").arg(QDir::toNativeSeparators(file.database))
                           : QString();
    return QStringLiteral("文件 %1 是收费系统正在使用的%2%3。程序不能打开、写入或替换它，请另选一个文件。")
        .arg(shown, what, of);
}

}  // namespace

void ReserveDatabase(const QString& database) {
    if (database.isEmpty() || database.startsWith(':')) return;
    const QMutexLocker lock(&g_mutex);
    ++g_databases[QFileInfo(database).absoluteFilePath()];
}

void ReleaseDatabase(const QString& database) {
    if (database.isEmpty() || database.startsWith(':')) return;
    const QMutexLocker lock(&g_mutex);
    const QString key = QFileInfo(database).absoluteFilePath();
    if (auto it = g_databases.find(key); it != g_databases.end() && --it.value() <= 0) g_databases.erase(it);
}

QString ReservedRefusal(const QString& path) {
    if (path.isEmpty()) return QString();
    const QList<ReservedFile> reserved = ReservedFiles();
    if (reserved.isEmpty()) return QString();
    const QStringList names = Names(path);
    QList<Place> places;
    for (const QString& name : names) places << PlaceOf(name);
    const FileIdentity identity = IdentityOf(path);
    for (const ReservedFile& file : reserved) {
        bool same = identity.known && identity == file.identity;
        for (const QString& name : names)
            for (const QString& reservedName : file.names) same = same || name.compare(reservedName, kNames) == 0;
        for (const Place& place : std::as_const(places)) same = same || file.places.contains(place);
        if (same) return Refusal(path, file);
    }
    return QString();
}

QString ReservedRefusal(const FileIdentity& opened, const QString& path) {
    if (!opened.known) return QString();
    for (const ReservedFile& file : ReservedFiles())
        if (opened == file.identity) return Refusal(path, file);
    return QString();
}

void RefuseReserved(const QString& path) {
    if (const QString refusal = ReservedRefusal(path); !refusal.isEmpty()) throw FileError(refusal);
}

}  // namespace files
