#include "schema/BackupCheck.h"

#include <algorithm>

#include "platform/db/Backup.h"
#include "platform/db/DbError.h"
#include "schema/Schema.h"

namespace schema {

QString CheckBackup(db::Backend backend, const QString& path) {
    try {
        const QStringList tables = db::BackupTables(backend, path);
        // marked as ours, or made by an earlier build before the mark
        const auto has = [&](const QString& t) { return tables.contains(t, Qt::CaseInsensitive); };
        const bool marked = has(kMarkTable) && db::BackupColumn(backend, path, kMarkTable, "mark").contains(kMarkRow);
        if (!has("schema_version") || !(marked || (!has(kMarkTable) && has("users"))))
            return QStringLiteral("文件中没有收费数据库的表。");
        int version = 0;
        for (const QVariant& v : db::BackupColumn(backend, path, "schema_version", "version"))
            version = std::max(version, v.toInt());
        int known = 0;
        for (const Step& step : AllSteps()) known = std::max(known, step.version);
        if (version > known)
            return QStringLiteral("备份由较新版本的程序建立（版本 %1，本程序只认识到版本 %2）。").arg(version).arg(known);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace schema
