#pragma once
#include <QByteArray>
#include <vector>

class QIODevice;

namespace xls {

// Writes a compound file (version 3, 512-byte sectors) holding one stream
// named "Workbook", as Excel 97-2003 files are. Streams under the mini-stream
// cut-off are padded to it, so the file needs no mini stream.
// The stream comes in parts, written one after the other.
void WriteCompoundFile(QIODevice& out, const std::vector<QByteArray>& workbookStream);

}  // namespace xls
