#include "platform/xls/CompoundFile.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>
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

constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniSector = 64;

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

// ---------------------------------------------------------------- reading

namespace {

[[noreturn]] void Damaged(const QString& what) {
    throw XlsError(QStringLiteral("文件已损坏（%1）").arg(what));
}

quint16 Get16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 Get32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint64 Get64(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint64>(b.constData() + at); }

}  // namespace

CompoundFileReader::CompoundFileReader(const QByteArray& file) : file_(file) {
    static const char signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    if (file.size() < kSector || std::memcmp(file.constData(), signature, 8) != 0)
        throw XlsError(QStringLiteral("文件不是Excel 97-2003工作簿"));
    shift_ = Get16(file, 0x1E);
    if ((shift_ != 9 && shift_ != 12) || Get16(file, 0x20) != 6) Damaged(QStringLiteral("复合文件头无效"));
    sectorSize_ = 1u << shift_;
    const qint64 body = file.size() - qint64(sectorSize_);
    sectorCount_ = body <= 0 ? 0 : quint32(std::min<qint64>((body + sectorSize_ - 1) / sectorSize_, kEndOfChain - 1));
    ReadFat();
    ReadDirectory();
}

quint32 CompoundFileReader::Next(const std::vector<quint32>& table, quint32 sector) const {
    if (sector >= table.size()) Damaged(QStringLiteral("扇区链超出分配表"));
    return table[sector];
}

void CompoundFileReader::ReadFat() {
    // The FAT's own sectors: up to 109 listed in the header, the rest in
    // the DIFAT chain. There cannot be more than the file has sectors.
    const quint32 fatCount = std::min(Get32(file_, 0x2C), sectorCount_);
    std::vector<quint32> fatSectors;
    for (int i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(file_, 0x4C + 4 * i));
    quint32 difat = Get32(file_, 0x44);
    std::vector<bool> seen(sectorCount_, false);
    while (fatSectors.size() < fatCount) {
        if (difat >= sectorCount_ || seen[difat]) Damaged(QStringLiteral("分配表的扇区列表不完整"));
        seen[difat] = true;
        const qint64 at = (qint64(difat) + 1) << shift_;
        if (at + sectorSize_ > file_.size()) Damaged(QStringLiteral("分配表的扇区列表超出文件末尾"));
        const quint32 ids = sectorSize_ / 4 - 1;
        for (quint32 i = 0; i < ids && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(file_, at + 4 * i));
        difat = Get32(file_, at + 4 * ids);
    }
    fat_.reserve(size_t(fatSectors.size()) * (sectorSize_ / 4));
    for (quint32 sector : fatSectors) {
        const qint64 at = (qint64(sector) + 1) << shift_;
        if (sector >= sectorCount_ || at + sectorSize_ > file_.size()) Damaged(QStringLiteral("分配表扇区超出文件末尾"));
        for (quint32 i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(Get32(file_, at + 4 * i));
    }
}

void CompoundFileReader::ReadDirectory() {
    std::vector<bool> seen(sectorCount_, false);
    const bool version3 = shift_ == 9;
    for (quint32 s = Get32(file_, 0x30); s != kEndOfChain; s = Next(fat_, s)) {
        if (s >= sectorCount_ || seen[s]) Damaged(QStringLiteral("目录的扇区链无效"));
        seen[s] = true;
        const qint64 sectorAt = (qint64(s) + 1) << shift_;
        if (sectorAt + sectorSize_ > file_.size()) Damaged(QStringLiteral("目录超出文件末尾"));
        for (qint64 at = sectorAt; at < sectorAt + sectorSize_; at += 128) {
            Entry e;
            const quint16 nameBytes = Get16(file_, at + 64);
            if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
                e.name.resize(nameBytes / 2 - 1);
                qFromLittleEndian<quint16>(file_.constData() + at, e.name.size(), e.name.data());
            }
            e.type = quint8(file_[at + 66]);
            e.left = Get32(file_, at + 68);
            e.right = Get32(file_, at + 72);
            e.child = Get32(file_, at + 76);
            e.start = Get32(file_, at + 116);
            e.size = version3 ? Get32(file_, at + 120) : Get64(file_, at + 120);
            entries_.push_back(std::move(e));
        }
    }
    if (entries_.empty() || entries_[0].type != 5) Damaged(QStringLiteral("没有根目录"));
    // The streams directly under the root: a tree of siblings below the
    // root's child, walked once per entry whatever links the file holds.
    std::vector<bool> visited(entries_.size(), false);
    std::vector<quint32> pending{entries_[0].child};
    while (!pending.empty()) {
        const quint32 i = pending.back();
        pending.pop_back();
        if (i == kNoStream || i >= entries_.size() || visited[i]) continue;
        visited[i] = true;
        pending.push_back(entries_[i].left);
        pending.push_back(entries_[i].right);
        if (entries_[i].type == 2) rootStreams_.push_back(int(i));
    }
}

int CompoundFileReader::Find(const QString& name) const {
    for (int i : rootStreams_)
        if (entries_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QByteArray CompoundFileReader::Chain(quint32 start, quint64 size) const {
    if (size == 0) return {};
    if (size > quint64(sectorCount_) * sectorSize_) Damaged(QStringLiteral("数据流比文件还长"));
    const quint32 count = quint32((size + sectorSize_ - 1) / sectorSize_);
    std::vector<quint32> sectors(count);
    bool contiguous = true;
    quint32 s = start;
    for (quint32 k = 0; k < count; ++k) {
        if (s >= sectorCount_) Damaged(QStringLiteral("数据流的扇区链无效"));
        sectors[k] = s;
        contiguous = contiguous && s == start + k;
        if (k + 1 < count) s = Next(fat_, s);
    }
    const qint64 first = (qint64(start) + 1) << shift_;
    if (contiguous && first + qint64(size) <= file_.size())
        return QByteArray::fromRawData(file_.constData() + first, qsizetype(size));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    for (quint32 k = 0; k < count; ++k) {
        const qint64 at = (qint64(sectors[k]) + 1) << shift_;
        const qint64 len = std::min<qint64>(sectorSize_, qint64(size) - qint64(k) * sectorSize_);
        if (at + len > file_.size()) Damaged(QStringLiteral("数据流超出文件末尾"));
        std::memcpy(out.data() + qint64(k) * sectorSize_, file_.constData() + at, size_t(len));
    }
    return out;
}

QByteArray CompoundFileReader::MiniChain(quint32 start, quint64 size) const {
    if (size == 0) return {};
    const QByteArray mini = Chain(entries_[0].start, entries_[0].size);
    // The mini FAT is a chain of ordinary sectors.
    std::vector<quint32> miniFat;
    const quint32 miniFatSectors = std::min(Get32(file_, 0x40), sectorCount_);
    std::vector<bool> seen(sectorCount_, false);
    quint32 s = Get32(file_, 0x3C);
    for (quint32 k = 0; k < miniFatSectors; ++k, s = Next(fat_, s)) {
        const qint64 at = (qint64(s) + 1) << shift_;
        if (s >= sectorCount_ || seen[s] || at + sectorSize_ > file_.size()) Damaged(QStringLiteral("小分配表无效"));
        seen[s] = true;
        for (quint32 i = 0; i < sectorSize_ / 4; ++i) miniFat.push_back(Get32(file_, at + 4 * i));
        if (k + 1 == miniFatSectors) break;
    }
    const quint64 miniCount = quint64(mini.size()) / kMiniSector;
    if (size > miniCount * kMiniSector) Damaged(QStringLiteral("小数据流比容器还长"));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    s = start;
    for (quint64 done = 0; done < size; done += kMiniSector) {
        if (s >= miniCount) Damaged(QStringLiteral("小数据流的扇区链无效"));
        const quint64 len = std::min<quint64>(kMiniSector, size - done);
        std::memcpy(out.data() + done, mini.constData() + quint64(s) * kMiniSector, size_t(len));
        if (done + len < size) s = Next(miniFat, s);
    }
    return out;
}

QByteArray CompoundFileReader::Stream(const QString& name) const {
    const int i = Find(name);
    if (i < 0) return {};
    const Entry& e = entries_[size_t(i)];
    return e.size < quint64(kMiniStreamCutoff) ? MiniChain(e.start, e.size) : Chain(e.start, e.size);
}

}  // namespace xls
