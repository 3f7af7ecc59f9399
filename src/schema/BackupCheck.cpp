/*
 * Checks a backup before it replaces the fee database: CheckBackup turns a failed table read of
 * the file into a reason text, and TakeRestored refuses a restored database by its kind, its
 * version or its missing parts, then brings it to this build's schema through Ensure.
 */
#include "schema/BackupCheck.h"

#include <algorithm>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "schema/Schema.h"
#include "schema/StudentTables.h"

namespace schema {

// Any DbError from reading the file becomes its message; an empty result means the file was read.
QString CheckBackup(db::Backend backend, const QString& path) {
    try {
        db::BackupTables(backend, path);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QString();
}

void TakeRestored(db::Connection& restored) {
    const DatabaseKind kind = Recognise(restored);
    // A foreign database marked by another program gets its own message; both refusals list at
    // most its first 20 table names.
    if (kind == DatabaseKind::Foreign && MarkedByAnotherProgram(restored))
        throw NotFeeBackup(QStringLiteral("文件是其他程序的数据库，不是收费数据库。"),
                           QStringLiteral("文件中的表：%1").arg(restored.TableNames().mid(0, 20).join(", ")));
    if (kind != DatabaseKind::Ours && kind != DatabaseKind::Earlier)
        throw NotFeeBackup(QStringLiteral("文件中没有收费数据库的表。"),
                           QStringLiteral("文件中的表：%1").arg(restored.TableNames().mid(0, 20).join(", ")));
    const int version = CurrentVersion(restored);
    int known = 0;
    // known is the highest version of any step: with steps up to 8, a backup at version 9 is
    // refused.
    for (const Step& step : AllSteps()) known = std::max(known, step.version);
    if (version > known)
        throw NotFeeBackup(
            QStringLiteral("备份由较新版本的程序建立（版本 %1，本程序只认识到版本 %2）。").arg(version).arg(known));
    // Only a database of our own kind is checked for missing parts at its version.
    if (kind == DatabaseKind::Ours)
        if (const QString missing = MissingPart(restored, AllSteps(), version); !missing.isEmpty())
            throw NotFeeBackup(QStringLiteral("备份中的收费数据库不完整：%1。").arg(missing));
    try {
        Ensure(restored);
    } catch (const IdNumbersTwice& e) {
        // the rows are the backup's: the live database has none of them
        throw db::DbError(QStringLiteral("备份中的收费表有只差字母大小写的身份证号在同一收费年份"
                                         "各有一条记录（%1），程序不能恢复这个备份。")
                              .arg(e.clashes()));
    }
}

}  // namespace schema
