#pragma once
#include <QByteArray>

class QIODevice;

namespace xls {

// Writes a compound file (version 3, 512-byte sectors) holding one stream
// named "Workbook", as Excel 97-2003 files are. Streams under the mini-stream
// cut-off are padded to it, so the file needs no mini stream.
void WriteCompoundFile(QIODevice& out, const QByteArray& workbookStream);

}  // namespace xls
