#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ziparchive {

// Puts a file into a zip archive under the given entry name, compressed with
// deflate at the given level (0-9). The archive is created when missing; an
// existing archive is updated and an entry of the same name replaced. No file
// attributes are stored. The archive, new or updated, is readable and
// writable by its owner only. It is written beside the archive and then
// takes its name, so that a link at the name is replaced, never written
// through; an interrupted update leaves temporary files "<archive>.XXXXXX"
// (and "<archive>.XXXXXX.XXXXXX") beside it. Throws std::runtime_error with
// the reason.
void AddFile(const QString& archive, const QString& file, const QString& entryName, int level);

// As AddFile, for bytes held in memory; the entry's name is stored as the
// given bytes (in the office's code page, say) without the flag that marks
// a name as UTF-8.
void AddData(const QString& archive, const QByteArray& data, const QByteArray& entryName, int level);

// As AddFile, the entry's name stored as the given bytes, as AddData stores
// it; the archive is the one AddData makes of the file's bytes.
void AddFileAs(const QString& archive, const QString& file, const QByteArray& entryName, int level);

// How many times its archive's size an entry may inflate to: far above what
// deflate makes of any real file of ours (a bill package inflates some 30
// times), far below what a crafted archive inflates to (up to some 1,000
// times).
constexpr qint64 kMostInflation = 200;

// Reads the first entry that one of the names finds (each compared byte for
// byte with the stored name, any folder of the stored name ignored) and
// hands its bytes to `piece` as they inflate, in pieces of at most 1 MB.
// Returns false when the archive has none of the names. Throws
// std::runtime_error with the reason in words when the archive cannot be
// read, is damaged, or its entry would inflate past kMostInflation times
// the archive's size (checked before and while inflating).
bool ReadEntry(const QString& archive, const QList<QByteArray>& names,
               const std::function<void(const QByteArray& piece)>& piece);

// The same, the entry's bytes at once; nullopt when the archive has none of
// the names.
std::optional<QByteArray> ReadEntry(const QString& archive, const QList<QByteArray>& names);

}  // namespace ziparchive
