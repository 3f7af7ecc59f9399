#include "shell/BackupSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/config/IniFile.h"

namespace backupset {
namespace {

QString WithoutExtension(const QString& path) {
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    const int dot = path.lastIndexOf('.');
    return dot > slash ? path.left(dot) : path;
}

}  // namespace

QString DateText(const QDate& day) { return day.toString("yyyy-MM-dd"); }

QString Stem(const QString& chosen) { return WithoutExtension(chosen); }

QString BackupFile(const QString& chosen, const QDate& day) { return Stem(chosen) + DateText(day) + ".dat"; }

QString ZipFile(const QString& backupFile) { return WithoutExtension(backupFile) + ".zip"; }

void Prune(const QString& chosen, const QDate& today) {
    for (int n = 7; n <= 26; ++n) {
        const QString stem = Stem(chosen) + DateText(today.addDays(-n));
        if (QFileInfo(stem + ".dat").isFile()) {
            QFile::remove(stem + ".dat");
            QFile::remove(stem + ".zip");
        }
    }
}

QString WorkstationFolder(const QString& programDir) {
    const QString value = ReadIniString(QDir(programDir).filePath("server.ini"), "backup", "workstationfolder");
    if (value.isEmpty()) return QDir::home().filePath("sfbaks");
    return QDir(programDir).absoluteFilePath(value);
}

}  // namespace backupset
