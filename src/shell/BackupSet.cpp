/*
 * Derives the names of a backup's files from the chosen file name and the day, and deletes old or
 * half-written ones. Both clean-ups collect the paths that RemoveUnlessReserved kept, and LeftLine
 * turns that list into the closing message. WorkstationFolder reads from server.ini where the
 * copies are kept.
 */
#include "shell/BackupSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/config/IniFile.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/System.h"

namespace backupset {
namespace {

QString WithoutExtension(const QString& path) {
    // The extension is cut only when the last dot comes after the last separator of either kind,
    // so "d:/bak.v2/set" stays whole while "d:/bak/set.dat" gives "d:/bak/set".
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    const int dot = path.lastIndexOf('.');
    return dot > slash ? path.left(dot) : path;
}

}  // namespace

QString DateText(const QDate& day) { return day.toString("yyyy-MM-dd"); }

QString Stem(const QString& chosen) { return WithoutExtension(chosen); }

// The date follows the stem directly, with no separator: "fee.dat" gives "fee" + yyyy-MM-dd +
// ".dat".
QString BackupFile(const QString& chosen, const QDate& day) { return Stem(chosen) + DateText(day) + ".dat"; }

// Only the final ".dat" of the backup file gives way to ".zip".
QString ZipFile(const QString& backupFile) { return WithoutExtension(backupFile) + ".zip"; }

QStringList Prune(const QString& chosen, const QDate& today) {
    QStringList left;
    // Only days 7 to 26 back are checked, so today's set and those of the six days before stay,
    // and older sets are not touched by this call.
    for (int n = 7; n <= 26; ++n) {
        const QString stem = Stem(chosen) + DateText(today.addDays(-n));
        // The zip copy is removed only when the backup file of the same day exists; a zip found
        // alone is left.
        if (QFileInfo(stem + ".dat").isFile()) {
            for (const QString& file : {stem + ".dat", stem + ".zip"})
                if (!files::RemoveUnlessReserved(file)) left << file;
        }
    }
    return left;
}

QStringList RemoveLeftovers(const QString& chosen, const QString& workstationFolder) {
    QStringList left;
    auto remove = [&](const QString& folder, const QRegularExpression& name) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden))
            if (name.match(file).hasMatch() && !files::RemoveUnlessReserved(dir.filePath(file)))
                left << dir.filePath(file);
    };
    const QFileInfo stem(Stem(chosen));
    // The stem's file name is escaped so that dots or brackets in it match literally; a yyyy-MM-dd
    // pattern follows it.
    const QString dated = QRegularExpression::escape(stem.fileName()) + R"(\d{4}-\d{2}-\d{2})";
    // Matches B.part, B.part-journal, and Z followed by one or two suffixes of a dot and six
    // letters or digits.
    remove(stem.path(), QRegularExpression("^" + dated + R"(\.(dat\.part(-journal)?|zip(\.[A-Za-z0-9]{6}){1,2})$)"));
    // In the workstation folder, any .dat.part or .zip.part file is removed, whatever its stem.
    remove(workstationFolder, QRegularExpression(R"(^.+\.(dat|zip)\.part$)"));
    // a file met in both folders (the workstation folder is the chosen one,
    // or another path of it) is named once
    QStringList once;
    QList<files::FileIdentity> named;
    for (const QString& file : std::as_const(left)) {
        const files::FileIdentity identity = files::IdentityOf(file);
        // A file whose identity is not known is never treated as a duplicate, so it is always
        // listed.
        if (identity.known && named.contains(identity)) continue;
        named << identity;
        once << file;
    }
    return once;
}

QString LeftLine(const QStringList& left) {
    if (left.isEmpty()) return QString();
    QStringList shown;
    for (const QString& file : left) shown << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    return QStringLiteral("以下文件是收费系统正在使用的数据库的文件，清理旧备份时没有删除它们：\n%1")
        .arg(shown.join('\n'));
}

QString WorkstationFolder(const QString& programDir) {
    const QString value = ReadIniString(QDir(programDir).filePath("server.ini"), "backup", "workstationfolder");
    // A missing or empty key gives sfbaks in the home folder. An absolute value comes back from
    // absoluteFilePath as it is.
    if (value.isEmpty()) return QDir::home().filePath("sfbaks");
    return QDir(programDir).absoluteFilePath(value);
}

}  // namespace backupset
