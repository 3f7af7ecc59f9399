#include "platform/db/SqliteBackup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QSqlDriver>
#include <sqlite3.h>
#include <optional>
#include <stdexcept>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/SqliteHold.h"
#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/OpenUnreserved.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Reserved.h"

namespace db::sqlite {
namespace {

// A database file opened through the SQLite library itself, closed on scope exit.
class File {
public:
    File(const QString& path, int flags, int busyWaitMs = 10000) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString reason = handle_ ? Error(handle_) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(handle_);
            handle_ = nullptr;
            throw DbError(QStringLiteral("无法打开数据库文件 %1：%2").arg(path, EngineFailureLine(Backend::SQLite, QString::number(rc))),
                          reason);
        }
        sqlite3_busy_timeout(handle_, busyWaitMs);
    }
    ~File() { sqlite3_close(handle_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    sqlite3* handle() const { return handle_; }
    static QString Error(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

private:
    sqlite3* handle_ = nullptr;
};

sqlite3* HandleOf(Connection& connection) {
    const QVariant v = connection.Database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库连接不是 SQLite 连接。"));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle) throw DbError(QStringLiteral("数据库没有连接。"));
    return handle;
}

bool Busy(int rc) { return rc == SQLITE_BUSY || rc == SQLITE_LOCKED; }

// Copies every page of the source's main database into the destination's in
// one step; a database that another connection holds is tried again up to
// `retries` times, a tenth of a second apart, after the connections' own busy
// waits. Returns SQLITE_DONE or the code that ended the copy, which then left
// the destination as it was.
int Copy(sqlite3* from, sqlite3* to, int retries) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return sqlite3_errcode(to);
    int rc;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (Busy(rc) && ++waits <= retries) sqlite3_sleep(100);
        else if (Busy(rc)) break;
    } while (rc == SQLITE_OK || Busy(rc));
    sqlite3_backup_finish(backup);
    return rc;
}

DbError CopyFailed(const QString& what, int rc, sqlite3* to) {
    return DbError(QStringLiteral("%1：%2").arg(what, EngineFailureLine(Backend::SQLite, QString::number(rc))),
                   QStringLiteral("%1（%2）").arg(QString::fromUtf8(sqlite3_errstr(rc)), File::Error(to)));
}

// Replaces the content of the database file `to` by that of the database
// file `from` in one transaction, waiting at most busyWaitMs for `to`.
void CopyInto(const QString& to, const QString& from, int busyWaitMs) {
    File source(from, SQLITE_OPEN_READONLY);
    File destination(to, SQLITE_OPEN_READWRITE, busyWaitMs);
    const int rc = Copy(source.handle(), destination.handle(), 0);
    if (Busy(rc)) throw DatabaseInUse(InUseText({}));
    if (rc != SQLITE_DONE) throw CopyFailed(QStringLiteral("恢复数据库失败"), rc, destination.handle());
}

// Makes sure that no connection has the database file open, whatever
// became of its lock file: every connection to a database in the
// write-ahead-log mode, busy or idle, holds a share of the file for as long
// as it is open, and the file leaves that mode only when none does. The
// file is taken out of that mode (its log written back into it); where
// that is refused, another connection has it open. A connection opened
// later puts it back into the mode.
void TakeOutOfWal(const QString& database) {
    File live(database, SQLITE_OPEN_READWRITE, 2000);
    QByteArray mode;
    const int rc = sqlite3_exec(
        live.handle(), "PRAGMA journal_mode = DELETE",
        [](void* into, int, char** values, char**) {
            *static_cast<QByteArray*>(into) = values[0] ? QByteArray(values[0]) : QByteArray();
            return 0;
        },
        &mode, nullptr);
    if (Busy(rc & 0xff) || (rc == SQLITE_OK && mode.toLower() != "delete")) throw DatabaseInUse(InUseText({}));
    if (rc != SQLITE_OK) throw CopyFailed(QStringLiteral("恢复数据库失败"), rc, live.handle());
}

// The files of a restore in the temporary folder, readable by their owner
// only: the copy of the backup and what SQLite keeps beside it (its journal,
// its write-ahead log and index, its companion). Their names begin with a
// mark of the database (of the file, whatever name it was reached by), so
// that what a broken-off restore of the same database left is removed when
// the next one starts; all of them go when the restore ends, however it ends.
class Scratch {
public:
    explicit Scratch(const QString& database)
        : folder_(QDir::tempPath()),
          prefix_(QStringLiteral("veldor-restore-%1-")
                      .arg(QString::fromLatin1(
                          QCryptographicHash::hash(FileKey(database).toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex()
                              .left(16)))) {
        RemoveAll();
        QTemporaryFile file(folder_.filePath(prefix_ + "XXXXXX.db"));
        file.setAutoRemove(false);
        if (!file.open()) throw DbError(QStringLiteral("无法建立临时文件。"), file.errorString());
        path_ = file.fileName();
    }
    ~Scratch() { RemoveAll(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const QString& Path() const { return path_; }

private:
    void RemoveAll() const {
        for (const QString& name : folder_.entryList({prefix_ + "*"}, QDir::Files | QDir::Hidden | QDir::System))
            files::RemoveUnlessReserved(folder_.filePath(name));
    }
    QDir folder_;
    QString prefix_;
    QString path_;
};

QString Quoted(const QString& identifier) {
    QString q = identifier;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

}  // namespace

void BackupTo(Connection& source, const QString& path) {
    sqlite3* from = HandleOf(source);
    const QString part = path + ".part";
    files::RefuseReserved(path);
    files::RefuseReserved(part);
    try {
        files::CreateEmptyOwnerOnly(part);
        {
            File to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            const int rc = Copy(from, to.handle(), 100);
            if (rc != SQLITE_DONE) throw CopyFailed(QStringLiteral("备份数据库失败"), rc, to.handle());
            // the copy of a database in write-ahead-log mode says so in its
            // header: a backup file is a database file of its own, in the
            // rollback-journal mode
            if (sqlite3_exec(to.handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw CopyFailed(QStringLiteral("备份数据库失败"), sqlite3_errcode(to.handle()), to.handle());
        }
        files::MoveOver(part, path);
    } catch (...) {
        files::RemoveUnlessReserved(part);
        throw;
    }
}

void Restore(Connection& connection, const QString& backupFile, const std::function<void(Connection&)>& check) {
    const ConnectionSettings settings = connection.Settings();
    files::RefuseReserved(backupFile);
    // the program lets go of its own share of the database and then holds it
    // alone for the whole restore, or the restore is refused at once
    connection.Close();
    std::optional<Hold> alone;
    try {
        alone.emplace(settings.database, Hold::Kind::Alone);
        if (!alone->Taken()) throw DatabaseInUse(InUseText({}));
        TakeOutOfWal(settings.database);
        // a copy of the backup is what the check sees and what it brings up
        // to date
        const Scratch scratch(settings.database);
        CopyInto(scratch.Path(), backupFile, 10000);
        {
            ConnectionSettings copy = settings;
            copy.database = scratch.Path();
            Connection restored;
            restored.Open(copy);
            check(restored);
        }
        // a database that another program holds gives way within moments, or
        // the restore is refused: it does not wait behind a program that
        // keeps it
        CopyInto(settings.database, scratch.Path(), 2000);
    } catch (...) {
        alone.reset();
        try {
            connection.Open(settings);
        } catch (const DbError&) {
            // what the operator reads is why the restore failed; a file that
            // another program holds is opened at the next action
        }
        throw;
    }
    alone.reset();
    try {
        connection.Open(settings);
    } catch (const DbError& e) {
        throw RestoredNotReopened(
            QStringLiteral("数据库已经恢复，但没能重新打开：%1请退出程序后重新启动。").arg(e.message()), e.detail());
    }
}

QStringList Tables(const QString& file) {
    files::RefuseReserved(file);
    QFile f(file);
    if (QString reason; !files::OpenUnreserved(f, QIODevice::ReadOnly, &reason))
        throw DbError(QStringLiteral("无法读取文件：%1。").arg(files::Reason(QFileDevice::OpenError)), reason);
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw DbError(QStringLiteral("文件不是 SQLite 数据库。"));
    f.close();

    File db(file, SQLITE_OPEN_READONLY);
    auto rows = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("数据库文件已损坏。"), File::Error(db.handle()));
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw DbError(QStringLiteral("数据库文件已损坏。"), File::Error(db.handle()));
        return out;
    };
    const QStringList check = rows("PRAGMA quick_check");
    if (check != QStringList{"ok"})
        throw DbError(QStringLiteral("数据库文件已损坏。"), check.mid(0, 5).join("; "));
    return rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

QVariantList Column(const QString& file, const QString& table, const QString& column) {
    files::RefuseReserved(file);
    File db(file, SQLITE_OPEN_READONLY);
    const QByteArray sql = ("SELECT " + Quoted(column) + " FROM " + Quoted(table)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("无法读取 %1。").arg(table), File::Error(db.handle()));
    QVariantList values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
            values << QVariant();
        else
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw DbError(QStringLiteral("无法读取 %1。").arg(table), File::Error(db.handle()));
    return values;
}

}  // namespace db::sqlite
