#include "platform/xls/CompoundFile.h"

#include <QIODevice>
#include <QtEndian>
#include <vector>

#include "platform/xls/Workbook.h"

namespace xls {
namespace {

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr int kMiniStreamCutoff = 4096;

void Put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

void DirectoryEntry(QByteArray& dir, int index, const QString& name, quint8 type, quint32 child, quint32 start,
                    quint32 size) {
    const int at = index * 128;
    for (int i = 0; i < name.size(); ++i) Put16(dir, at + 2 * i, name[i].unicode());
    Put16(dir, at + 64, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    dir[at + 66] = char(type);
    dir[at + 67] = char(1);  // black
    Put32(dir, at + 68, kFree);
    Put32(dir, at + 72, kFree);
    Put32(dir, at + 76, child);
    Put32(dir, at + 116, start);
    Put32(dir, at + 120, size);
}

void Write(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw XlsError(QStringLiteral("写入没有完成，可能是磁盘已满或文件超出了允许的大小"));
}

}  // namespace

void WriteCompoundFile(QIODevice& out, const std::vector<QByteArray>& workbookStream) {
    qint64 written = 0;
    for (const QByteArray& part : workbookStream) written += part.size();
    const qint64 streamSize = std::max<qint64>(written, kMiniStreamCutoff);
    if (streamSize > 0x7FFFFFFF) throw XlsError(QStringLiteral("工作簿太大，无法保存为Excel 97-2003文件。"));
    const quint32 streamSectors = quint32((streamSize + kSector - 1) / kSector);

    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const quint32 needDifat =
            needFat > kHeaderDifat ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kIdsPerSector, kFree);
    for (quint32 i = 0; i < streamSectors; ++i) fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirSector] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i) fat[firstDifat + i] = kDifatSector;

    QByteArray header(kSector, '\0');
    const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, 8);
    Put16(header, 0x18, 0x003E);
    Put16(header, 0x1A, 0x0003);
    Put16(header, 0x1C, 0xFFFE);
    Put16(header, 0x1E, 9);
    Put16(header, 0x20, 6);
    Put32(header, 0x2C, fatSectors);
    Put32(header, 0x30, dirSector);
    Put32(header, 0x38, kMiniStreamCutoff);
    Put32(header, 0x3C, kEndOfChain);
    Put32(header, 0x44, difatSectors ? firstDifat : kEndOfChain);
    Put32(header, 0x48, difatSectors);
    for (int i = 0; i < kHeaderDifat; ++i)
        Put32(header, 0x4C + 4 * i, quint32(i) < fatSectors ? firstFat + quint32(i) : kFree);
    Write(out, header);

    for (const QByteArray& part : workbookStream) Write(out, part);
    const qint64 padding = qint64(streamSectors) * kSector - written;
    if (padding > 0) Write(out, QByteArray(int(padding), '\0'));

    QByteArray dir(kSector, '\0');
    DirectoryEntry(dir, 0, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    DirectoryEntry(dir, 1, QStringLiteral("Workbook"), 2, kFree, 0, quint32(streamSize));
    DirectoryEntry(dir, 2, QString(), 0, kFree, 0, 0);
    DirectoryEntry(dir, 3, QString(), 0, kFree, 0, 0);
    dir[2 * 128 + 67] = dir[3 * 128 + 67] = 0;
    Write(out, dir);

    QByteArray fatBytes(int(fat.size() * 4), '\0');
    for (size_t i = 0; i < fat.size(); ++i) Put32(fatBytes, int(i * 4), fat[i]);
    Write(out, fatBytes);

    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSector, '\0');
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            const quint32 fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + quint32(i);
            Put32(sector, 4 * i, fatIndex < fatSectors ? firstFat + fatIndex : kFree);
        }
        Put32(sector, kSector - 4, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
        Write(out, sector);
    }
}

}  // namespace xls
