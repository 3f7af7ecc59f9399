#pragma once
#include <QString>

namespace ziparchive {

// Puts a file into a zip archive under the given entry name, compressed with
// deflate at the given level (0-9). The archive is created when missing; an
// existing archive is updated and an entry of the same name replaced. No file
// attributes are stored. The archive, new or updated, is readable and
// writable by its owner only; an interrupted update leaves a temporary file
// "<archive>.XXXXXX" beside it. Throws std::runtime_error with the reason.
void AddFile(const QString& archive, const QString& file, const QString& entryName, int level);

}  // namespace ziparchive
