#include "platform/db/SqliteHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "platform/db/DbError.h"
#include "platform/files/OwnerOnly.h"

namespace db::sqlite {

QString FileKey(const QString& database) {
    const QFileInfo file(database);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

QString LockFile(const QString& database) { return FileKey(database) + QStringLiteral(".lock"); }

Hold::Hold(const QString& database, Kind kind) {
    if (database.isEmpty() || database.startsWith(':')) {
        taken_ = true;
        return;
    }
    const QString companion = LockFile(database);
    const auto refuse = [&](const QString& line, const QString& reason) {
        sqlite3_close(handle_);
        handle_ = nullptr;
        return DbError(line.arg(QDir::toNativeSeparators(companion), QDir::toNativeSeparators(database)), reason);
    };
    const QString cannotOpen = QStringLiteral("无法打开数据库文件 %2 的锁文件 %1。");
    if (QFileInfo(companion).isDir())
        throw refuse(QStringLiteral("数据库文件 %2 的锁文件 %1 的位置上是一个文件夹，请移走它。"),
                     QString());
    QString reason;
    if (!files::CreateOwnerOnly(companion, &reason)) throw refuse(cannotOpen, reason);
    const int rc =
        sqlite3_open_v2(QFile::encodeName(companion).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw refuse(cannotOpen, handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString::fromUtf8(sqlite3_errstr(rc)));
    // SQLite opens a file it may not write for reading only, and there an
    // exclusive transaction is a read: it would go through beside every
    // workstation's share
    if (kind == Kind::Alone && sqlite3_db_readonly(handle_, "main") == 1)
        throw refuse(QStringLiteral("数据库文件 %2 的锁文件 %1 只能读取，不能确认其他工作站都已退出。请让程序能够写入锁文件后再试。"),
                     QString());
    sqlite3_busy_timeout(handle_, kind == Kind::Shared ? 2000 : 0);
    // the read holds its shared lock until the transaction ends, which it
    // does when the handle is closed
    const char* take = kind == Kind::Shared ? "BEGIN; SELECT COUNT(*) FROM sqlite_master" : "BEGIN EXCLUSIVE";
    const int taken = sqlite3_exec(handle_, take, nullptr, nullptr, nullptr);
    taken_ = taken == SQLITE_OK;
    if ((taken & 0xff) == SQLITE_BUSY) {
        sqlite3_close(handle_);
        handle_ = nullptr;
    } else if (!taken_) {
        throw refuse(cannotOpen, QString::fromUtf8(sqlite3_errmsg(handle_)));
    }
}

Hold::~Hold() { sqlite3_close(handle_); }

bool Hold::Replaced() const {
    int moved = 0;
    if (handle_ && sqlite3_file_control(handle_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

}  // namespace db::sqlite
