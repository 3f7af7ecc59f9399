/*
 * Builds BIFF8 workbook bytes by hand and stores them as a compound file. Small encoders turn
 * numbers, cell positions and strings into little-endian bytes, and Rec wraps data in a record
 * header. Xfs and Biff8Stream assemble the globals and the sheets, working out the BOUNDSHEET
 * offsets in advance. WriteWorkbookFile then stores the finished stream through
 * xls::WriteCompoundFile, or through MiniStreamFile's fixed layout of header, three table sectors
 * and container.
 */
#include "HandMade.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "platform/xls/CompoundFile.h"

namespace xlstest {

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The double's bits are copied into an integer, which avoids reading the double through a pointer
// of another type; qToLittleEndian then orders those 8 bytes.
QByteArray LeF64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}

// The length is cut to 16 bits, so data must stay under 65,536 bytes for the header to match it.
QByteArray Rec(quint16 type, const QByteArray& data) { return Le16(type) + Le16(quint16(data.size())) + data; }

// Six bytes: row, column and XF, each as a 16-bit little-endian value.
QByteArray CellAt(int row, int column, int xf) { return Le16(quint16(row)) + Le16(quint16(column)) + Le16(quint16(xf)); }

// A zero flag byte marks 8-bit characters; the count is the QString's length, so the text must be
// Latin-1 for the count to equal the number of bytes written.
QByteArray Chars8(const QString& s) { return Le16(quint16(s.size())) + '\0' + s.toLatin1(); }

// Flag byte 1, then one 16-bit unit per QChar; the count is in UTF-16 units, so a character
// outside the BMP counts as 2.
QByteArray Chars16(const QString& s) {
    QByteArray b = Le16(quint16(s.size())) + '\1';
    for (QChar c : s) b += Le16(c.unicode());
    return b;
}

QByteArray Xfs(const QList<int>& formatIds) {
    auto xf = [](int format, quint16 flags) {
        // Each XF record carries 20 bytes of data: a zero word, the format id, the flags and 14
        // zero bytes.
        return Rec(0x00E0, Le16(0) + Le16(quint16(format)) + Le16(flags) + QByteArray(14, '\0'));
    };
    QByteArray out;
    for (int i = 0; i < 15; ++i) out += xf(0, 0xFFF5);
    for (int f : formatIds) out += xf(f, 0x0001);
    return out;
}

QByteArray Biff8Stream(const QByteArray& globals, const QList<QPair<QString, QByteArray>>& sheets) {
    const QByteArray globalsBof = Rec(0x0809, Le16(0x0600) + Le16(0x0005) + QByteArray(12, '\0'));
    const QByteArray sheetBof = Rec(0x0809, Le16(0x0600) + Le16(0x0010) + QByteArray(12, '\0'));
    const QByteArray eof = Rec(0x000A, {});
    // Sizes the BOUNDSHEET records before writing them: each takes 4 header bytes, 8 fixed bytes
    // and the name's bytes.
    qsizetype boundSheets = 0;
    for (const auto& s : sheets) boundSheets += 4 + 8 + s.first.toLatin1().size();
    // pos starts at the first sheet's BOF, just past the globals' EOF. For example, 100 bytes of
    // globals and one sheet named "Sheet1" give 20 + 100 + 18 + 4 = 142.
    qsizetype pos = globalsBof.size() + globals.size() + boundSheets + eof.size();
    QByteArray head = globalsBof + globals, body;
    for (const auto& s : sheets) {
        const QByteArray name = s.first.toLatin1();
        // The name's length is stored in one byte, so names must be Latin-1 and shorter than 256
        // characters.
        head += Rec(0x0085, Le32(quint32(pos)) + Le16(0) + char(name.size()) + '\0' + name);
        const QByteArray sheet = sheetBof + s.second + eof;
        body += sheet;
        pos += sheet.size();
    }
    return head + eof + body;
}

namespace {

// A compound file of 512-byte sectors: the FAT, the directory, the mini
// FAT, then the root's mini stream, which holds the workbook stream.
QByteArray MiniStreamFile(const QByteArray& stream) {
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD;
    // Rounds up to 64-byte mini sectors and then to 512-byte sectors. A 1,000-byte stream takes 16
    // mini sectors and 2 container sectors, and the file is 512 × 6 = 3,072 bytes.
    const int miniSectors = int((stream.size() + 63) / 64);
    const int containerSectors = (miniSectors * 64 + 511) / 512;
    // The first 512 bytes are the header, and sector n starts at (n + 1) × 512. So the FAT, the
    // directory and the mini FAT are sectors 0 to 2, and the container starts at sector 3.
    QByteArray file(512 * (4 + containerSectors), '\0');
    auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, file.data() + at); };
    const char signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    std::memcpy(file.data(), signature, 8);
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, 1);     // one FAT sector: sector 0
    put32(0x30, 1);     // directory: sector 1
    put32(0x38, 4096);
    put32(0x3C, 2);     // mini FAT: sector 2
    put32(0x40, 1);
    put32(0x44, kEnd);  // no DIFAT
    for (int i = 0; i < 109; ++i) put32(0x4C + 4 * i, i == 0 ? 0 : kFree);
    const qsizetype fat = 512, dir = 1024, miniFat = 1536, container = 2048;
    for (int i = 0; i < 128; ++i) put32(fat + 4 * i, kFree);
    // In the FAT, sector 0 is marked as FAT, sectors 1 and 2 are each a one-sector chain, and the
    // container sectors are chained 3 → 4 → … up to kEnd.
    put32(fat, kFat);
    put32(fat + 4, kEnd);
    put32(fat + 8, kEnd);
    for (int i = 0; i < containerSectors; ++i) put32(fat + 4 * (3 + i), i + 1 < containerSectors ? quint32(4 + i) : kEnd);
    // Chains mini sectors 0 to miniSectors − 1 in order; the mini FAT's one sector holds 128
    // entries, more than the 64 mini sectors that a stream under 4,096 bytes can need.
    for (int i = 0; i < 128; ++i) put32(miniFat + 4 * i, i < miniSectors ? (i + 1 < miniSectors ? quint32(i + 1) : kEnd) : kFree);
    auto entry = [&](int index, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const qsizetype at = dir + 128 * index;
        for (int i = 0; i < name.size(); ++i) put16(at + 2 * i, name[i].unicode());
        // The stored name length counts bytes including the terminating zero, which the
        // zero-filled buffer already supplies.
        put16(at + 64, quint16((name.size() + 1) * 2));
        file[at + 66] = char(type);
        // Both sibling links are unset, so the root's child link is the only link between entries.
        put32(at + 68, kFree);
        put32(at + 72, kFree);
        put32(at + 76, child);
        put32(at + 116, start);
        put32(at + 120, size);
    };
    // The root names entry 1 as its only child and sector 3 as the start of the mini stream, whose
    // size is the rounded-up total of the mini sectors.
    entry(0, QStringLiteral("Root Entry"), 5, 1, 3, quint32(miniSectors * 64));
    entry(1, QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size()));
    // The last two entries of the 512-byte directory sector get only unset links.
    for (int i = 2; i < 4; ++i) {
        put32(dir + 128 * i + 68, kFree);
        put32(dir + 128 * i + 72, kFree);
        put32(dir + 128 * i + 76, kFree);
    }
    // The stream is copied to the start of the container, and the rest of its last sector stays
    // zero.
    std::memcpy(file.data() + container, stream.constData(), size_t(stream.size()));
    return file;
}

}  // namespace

void WriteWorkbookFile(const QString& path, const QByteArray& stream, bool mini) {
    QByteArray bytes;
    if (mini) {
        // Q_ASSERT checks only in debug builds; larger streams must take the other path.
        Q_ASSERT(stream.size() < 4096);
        bytes = MiniStreamFile(stream);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        xls::WriteCompoundFile(buffer, {stream});
    }
    QFile f(path);
    // Failing to open the file or to write the whole buffer aborts the run.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace xlstest
