#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The files one backup leaves on disk, for a file name F chosen in the save
// dialog: the backup file B = F without its extension + the date +
// ".dat", its zip copy Z = B with ".zip", and copies of both in the
// workstation folder.
namespace backupset {

// The date as it appears in the names: yyyy-MM-dd.
QString DateText(const QDate& day);
// F without its extension (the text from the last "." of the file name on).
QString Stem(const QString& chosen);
// B for the day.
QString BackupFile(const QString& chosen, const QDate& day);
// Z for a backup file.
QString ZipFile(const QString& backupFile);
// Both clean-ups below leave alone a file that is one of the fee
// database's own (files/Reserved.h: an office may keep its database under
// such a name) and return the paths they left so, for the closing message.

// Removes the sets of F's stem dated 7 to 26 days before today: where the
// backup file of such a day exists, it and its zip copy are deleted.
QStringList Prune(const QString& chosen, const QDate& today);

// Removes what broken backups left half-written: in the folder of F, the
// ".part" files of F's stem and date (with SQLite's journal of one) and the
// temporary files of its zip copies ("<zip>.XXXXXX", "<zip>.XXXXXX.XXXXXX");
// in the workstation folder, the ".part" files of copies.
QStringList RemoveLeftovers(const QString& chosen, const QString& workstationFolder);

// The closing line of a backup whose clean-up left such files; empty when
// it left none.
QString LeftLine(const QStringList& left);

// The workstation folder that keeps copies of every backup: section
// "backup", key "workstationfolder" of "server.ini" (a relative path is
// taken from the program's folder), by default "sfbaks" in the user's home
// folder.
QString WorkstationFolder(const QString& programDir);

}  // namespace backupset
