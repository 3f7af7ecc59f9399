/*
 * Builds a dBASE table in memory as bytes: a 32-byte header, one 32-byte descriptor per character
 * field, a terminator byte, then one fixed-width record per row and a closing byte. WriteDbf
 * writes that result to a file with no deletion marks.
 */
#include "support/DbfWriter.h"

#include <QFile>
#include <QStringEncoder>

namespace testsupport {

QByteArray MakeDbf(const QList<DbfField>& fields, const QList<QStringList>& rows, const QList<bool>& deleted) {
    QStringEncoder gbk("GBK");
    int recordLength = 1;
    for (const DbfField& f : fields) recordLength += f.width;
    // The header takes 32 bytes, plus 32 per field, plus one terminator byte; a record takes one
    // mark byte plus each field's width. For example, fields of widths 10 and 20 give records of
    // 31 bytes and a 97-byte header.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = char(113);
    out[2] = 9;
    out[3] = 1;
    const quint32 n = quint32(rows.size());
    // The row count is stored little-endian, low byte first, as are both lengths below.
    for (int i = 0; i < 4; ++i) out[4 + i] = char((n >> (8 * i)) & 0xff);
    out[8] = char(headerLength & 0xff);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xff);
    out[11] = char(recordLength >> 8);
    out[29] = 0x4D;  // GBK
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        const QByteArray name(f.name);
        for (int i = 0; i < name.size() && i < 10; ++i) d[i] = name[i];
        d[11] = 'C';
        d[16] = char(f.width);
        out += d;
    }
    out += char(0x0D);
    for (int r = 0; r < rows.size(); ++r) {
        // A row with no entry in `deleted` is taken as not deleted.
        out += deleted.value(r) ? '*' : ' ';
        for (int i = 0; i < fields.size(); ++i) {
            QByteArray v = gbk.encode(rows[r].value(i));
            v = v.left(fields[i].width);
            // Each value is encoded, cut to the field's width in bytes, then padded with blanks to
            // exactly that width.
            out += v + QByteArray(fields[i].width - v.size(), ' ');
        }
    }
    out += char(0x1A);
    return out;
}

void WriteDbf(const QString& path, const QList<DbfField>& fields, const QList<QStringList>& rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(MakeDbf(fields, rows));
}

}  // namespace testsupport
