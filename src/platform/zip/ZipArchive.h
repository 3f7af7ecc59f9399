#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ziparchive {

// Puts a file into a zip archive under the given entry name, compressed with
// deflate at the given level (0-9). The archive is created when missing; an
// existing archive is updated and an entry of the same name replaced. No file
// attributes are stored. The archive, new or updated, is readable and
// writable by its owner only; an interrupted update leaves a temporary file
// "<archive>.XXXXXX" beside it. Throws std::runtime_error with the reason.
void AddFile(const QString& archive, const QString& file, const QString& entryName, int level);

// As AddFile, for bytes held in memory; the entry's name is stored as the
// given bytes (in the office's code page, say) without the flag that marks
// a name as UTF-8.
void AddData(const QString& archive, const QByteArray& data, const QByteArray& entryName, int level);

// As AddFile, the entry's name stored as the given bytes, as AddData stores
// it; the archive is the one AddData makes of the file's bytes.
void AddFileAs(const QString& archive, const QString& file, const QByteArray& entryName, int level);

// The bytes of the first entry that one of the names finds (each compared
// byte for byte with the stored name, any folder of the stored name
// ignored); nullopt when the archive has none of them. Throws
// std::runtime_error when the archive cannot be read or is damaged.
std::optional<QByteArray> ReadEntry(const QString& archive, const QList<QByteArray>& names);

}  // namespace ziparchive
