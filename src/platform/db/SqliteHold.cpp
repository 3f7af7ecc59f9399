/*
 * Finds the key and the companion lock-file name of a SQLite database file, and keeps a whole-file
 * lock on that companion, shared or alone, for as long as a Hold lives. FileKey feeds LockFile.
 * The constructor opens that companion and locks it through files::LockWhole, keeping the QFile in
 * file_. Replaced checks that kept handle against whatever the companion's name now reaches.
 */
#include "platform/db/SqliteHold.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/db/DbError.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/System.h"

namespace db::sqlite {

QString FileKey(const QString& database) {
    const QFileInfo file(database);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

QString LockFile(const QString& database) { return FileKey(database) + QStringLiteral(".lock"); }

Hold::Hold(const QString& database, Kind kind) {
    // An empty name or one starting with ':' gets no companion and counts as taken at once.
    if (database.isEmpty() || database.startsWith(':')) {
        taken_ = true;
        return;
    }
    companion_ = LockFile(database);
    const auto refuse = [&](const QString& line, const QString& reason) {
        file_.reset();
        return DbError(line.arg(QDir::toNativeSeparators(companion_), QDir::toNativeSeparators(database)), reason);
    };
    const QString cannotOpen = QStringLiteral("无法打开数据库文件 %2 的锁文件 %1。");
    if (QFileInfo(companion_).isDir())
        throw refuse(QStringLiteral("数据库文件 %2 的锁文件 %1 的位置上是一个文件夹，请移走它。"),
                     QString());
    QString reason;
    if (!files::CreateOwnerOnly(companion_, &reason)) throw refuse(cannotOpen, reason);
    file_ = std::make_unique<QFile>(companion_);
    // a shared lock needs the file open for reading, one held alone for writing
    if (!file_->open(QIODevice::ReadWrite)) {
        // The first open's error is kept, so that it is the reason given when the read-only retry
        // also fails.
        const QString why = file_->errorString();
        if (!file_->open(QIODevice::ReadOnly)) throw refuse(cannotOpen, why);
        if (kind == Kind::Alone)
            throw refuse(QStringLiteral("数据库文件 %2 的锁文件 %1 只能读取，不能确认其他工作站都已退出。"
                                        "请让程序能够写入锁文件后再试。"),
                         QString());
    }
    const bool alone = kind == Kind::Alone;
    // A shared hold retries every 20 ms for up to 2000 ms while the lock is held elsewhere. A hold
    // alone has a zero deadline and tries once.
    QDeadlineTimer wait(alone ? 0 : 2000);
    files::Locking locking;
    while ((locking = files::LockWhole(*file_, alone, &reason)) == files::Locking::Held && !wait.hasExpired())
        QThread::msleep(20);
    taken_ = locking == files::Locking::Taken;
    if (locking == files::Locking::Failed) throw refuse(cannotOpen, reason);
    if (!taken_) file_.reset();
}

Hold::~Hold() = default;

bool Hold::Replaced() const {
    if (!file_) return false;
    const files::FileIdentity held = files::IdentityOf(*file_);
    // An unknown identity counts as not replaced. Otherwise it is replaced when the held file has
    // no names left or the path now names another file.
    return held.known && (held.names == 0 || !(files::IdentityOf(companion_) == held));
}

}  // namespace db::sqlite
