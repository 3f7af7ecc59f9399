#pragma once
// Workbook streams put together record by record, for what the other
// writers never produce: texts switching between 8-bit and 16-bit
// characters at a record boundary, a formula's text going on in a CONTINUE
// record, a size record that understates or overstates the sheet, a stream
// kept in the compound file's mini stream, a password.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace xlstest {

QByteArray Le16(quint16 v);
QByteArray Le32(quint32 v);
QByteArray LeF64(double v);
// One record: type, length and data.
QByteArray Rec(quint16 type, const QByteArray& data);
// Row, column and XF of a cell record.
QByteArray CellAt(int row, int column, int xf = 0);
// A BIFF8 XLUnicodeString of 8-bit (Latin-1) or 16-bit characters with a
// 16-bit count.
QByteArray Chars8(const QString& s);
QByteArray Chars16(const QString& s);
// XF records: 15 style XFs and then one cell XF per format id, so that
// cell XF 15 + i has the i-th format.
QByteArray Xfs(const QList<int>& formatIds);

// A BIFF8 workbook stream: BOF, the globals' own records, one BOUNDSHEET
// per sheet, EOF; then each sheet: BOF, its records, EOF.
QByteArray Biff8Stream(const QByteArray& globals, const QList<QPair<QString, QByteArray>>& sheets);
// The stream as the "Workbook" stream of a compound file; with `mini` a
// stream under 4,096 bytes stays that short and lives in the mini stream.
void WriteWorkbookFile(const QString& path, const QByteArray& stream, bool mini = false);

}  // namespace xlstest
