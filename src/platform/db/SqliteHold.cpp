#include "platform/db/SqliteHold.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "platform/db/DbError.h"
#include "platform/files/OwnerOnly.h"

namespace db::sqlite {

Hold::Hold(const QString& database, Kind kind) {
    if (database.isEmpty() || database.startsWith(':')) {
        taken_ = true;
        return;
    }
    const QString companion = database + QStringLiteral(".lock");
    const auto refuse = [&](const QString& reason) {
        sqlite3_close(handle_);
        handle_ = nullptr;
        return DbError(QStringLiteral("无法打开数据库文件：%1。").arg(QDir::toNativeSeparators(database)), reason);
    };
    QString reason;
    if (!files::CreateOwnerOnly(companion, &reason)) throw refuse(reason);
    const int rc =
        sqlite3_open_v2(QFile::encodeName(companion).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw refuse(handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString::fromUtf8(sqlite3_errstr(rc)));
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
        throw refuse(QString::fromUtf8(sqlite3_errmsg(handle_)));
    }
}

Hold::~Hold() { sqlite3_close(handle_); }

}  // namespace db::sqlite
