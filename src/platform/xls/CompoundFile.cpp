/*
 * Writes and reads compound files whose streams hold workbook data. WriteCompoundStreams puts each
 * stream, padded to at least the mini-stream cut-off, in whole 512-byte sectors from sector 0,
 * followed by one directory sector, the FAT and any DIFAT sectors. It writes them after the header
 * in that same order, so position in the file matches sector number. CompoundFileReader parses the
 * header, follows the DIFAT to load the whole FAT, reads the directory chain and collects the
 * stream entries directly under the root. Open then returns a CompoundStream that either holds a
 * small stream's bytes or lists a large one's sectors, which Read fetches on demand through the
 * reader. Sector numbers, chains and sizes taken from the file are range- and loop-checked before
 * use, and failures throw XlsError.
 */
#include "platform/xls/CompoundFile.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/xls/Workbook.h"

namespace xls {
namespace {

// Special values a FAT slot holds instead of a next-sector number: unused, last sector of a chain,
// a sector of the FAT itself, a sector of the DIFAT.
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
// Each FAT or DIFAT sector holds 128 four-byte sector numbers.
constexpr int kIdsPerSector = kSector / 4;
// The header itself lists the first 109 FAT sectors; a larger FAT needs DIFAT sectors.
constexpr int kHeaderDifat = 109;
// Streams smaller than this belong in the mini stream; the writer pads every stream to at least
// this size so the file needs none.
constexpr int kMiniStreamCutoff = 4096;

// Marks a missing left, right or child link in a directory entry.
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniSector = 64;

// Little-endian stores at a byte offset; the array must already be long enough.
void Put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// Fills the 128-byte entry at `index` of a zero-filled directory sector: the UTF-16 name at 0, its
// byte length including the terminator at 64 ("Workbook" gives (8 + 1) * 2 = 18, the terminator
// already zero), type at 66, colour at 67, no left or right sibling, then child, start sector and
// size. An empty name leaves the length 0.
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

// Throws when the device accepts fewer bytes than given, so a full disk or a size limit stops the
// whole write.
void Write(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw XlsError(QStringLiteral("写入没有完成，可能是磁盘已满或文件超出了允许的大小"));
}

}  // namespace

// Single-stream form of WriteCompoundStreams.
void WriteCompoundFile(QIODevice& out, const std::vector<QByteArray>& workbookStream) {
    WriteCompoundStreams(out, {{QStringLiteral("Workbook"), workbookStream}});
}

void WriteCompoundStreams(QIODevice& out, const std::vector<NamedStream>& streams) {
    // The directory: the root and up to three streams in one sector, the
    // streams one after the other, each padded to the mini-stream cut-off
    // and to whole sectors.
    if (streams.empty() || streams.size() > 3) throw XlsError(QStringLiteral("复合文件须有一到三个流"));
    // Per stream: the bytes actually supplied, the size recorded in the directory (at least the
    // cut-off), and its first sector.
    std::vector<qint64> written, sizes;
    std::vector<quint32> starts;
    quint32 streamSectors = 0;
    for (const NamedStream& s : streams) {
        qint64 n = 0;
        for (const QByteArray& part : s.parts) n += part.size();
        // A 100-byte stream is recorded as 4096 bytes in 8 sectors, so the reader opens it from
        // ordinary sectors; the bytes beyond 100 are zero padding.
        const qint64 size = std::max<qint64>(n, kMiniStreamCutoff);
        if (size > 0x7FFFFFFF) throw XlsError(QStringLiteral("工作簿太大，无法保存为Excel 97-2003文件。"));
        written.push_back(n);
        sizes.push_back(size);
        starts.push_back(streamSectors);
        streamSectors += quint32((size + kSector - 1) / kSector);
    }
    // Each stream passing its own check is not enough; the stream area as a whole must also stay
    // below 2^31 bytes.
    if (qint64(streamSectors) * kSector > 0x7FFFFFFF)
        throw XlsError(QStringLiteral("工作簿太大，无法保存为Excel 97-2003文件。"));

    // Sectors: the streams, one directory sector, the FAT, the DIFAT.
    quint32 fatSectors = 1, difatSectors = 0;
    // The FAT must cover its own sectors and the DIFAT's, and each count depends on the others, so
    // both grow until stable. One 4096-byte stream: 8 + 1 + 1 = 10 sectors need one FAT sector and
    // no DIFAT. A DIFAT sector lists 127 FAT sectors and keeps its last slot for the next DIFAT
    // sector, hence the division by kIdsPerSector - 1.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const quint32 needDifat =
            needFat > kHeaderDifat ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Sector numbers follow the write order: streams from 0, then the directory, the FAT, the
    // DIFAT.
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // fatSectors * 128 slots always cover the sector total; slots past the last sector stay free.
    std::vector<quint32> fat(size_t(fatSectors) * kIdsPerSector, kFree);
    for (size_t k = 0; k < streams.size(); ++k) {
        // Each stream's chain runs through its consecutive sectors, each pointing to the next and
        // the last ending the chain.
        const quint32 end = k + 1 < streams.size() ? starts[k + 1] : streamSectors;
        for (quint32 i = starts[k]; i < end; ++i) fat[i] = i + 1 < end ? i + 1 : kEndOfChain;
    }
    fat[dirSector] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i) fat[firstDifat + i] = kDifatSector;

    QByteArray header(kSector, '\0');
    const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, 8);
    // The values at 0x1E and 0x20 are the sector shift 9 (512-byte sectors) and the 6 the reader
    // requires; 0x2C holds the FAT sector count, 0x30 the directory sector, 0x38 the cut-off, 0x3C
    // end-of-chain for no mini FAT, 0x44 and 0x48 the first DIFAT sector and the DIFAT count, and
    // from 0x4C the first 109 FAT sector numbers.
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

    // Each stream is written straight from its parts and then zero-padded to the end of its last
    // sector: a 100-byte stream gets 8 * 512 - 100 = 3996 zero bytes.
    for (size_t k = 0; k < streams.size(); ++k) {
        for (const QByteArray& part : streams[k].parts) Write(out, part);
        const quint32 end = k + 1 < streams.size() ? starts[k + 1] : streamSectors;
        const qint64 padding = qint64(end - starts[k]) * kSector - written[k];
        if (padding > 0) Write(out, QByteArray(int(padding), '\0'));
    }

    // The streams under the root as a tree ordered by the length of their
    // names, then the names: the first stream black at the top, the others
    // red beside it.
    QByteArray dir(kSector, '\0');
    // Entry 0 is the root storage (type 5) with entry 1 as its child; start end-of-chain and size
    // 0 mean no mini stream.
    DirectoryEntry(dir, 0, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // Directory order: shorter names first, equal lengths compared upper-cased, so "Book" sorts
    // before "Workbook".
    auto less = [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a.toUpper() < b.toUpper();
    };
    // Stream k becomes entry k + 1, of type 2, with no child.
    for (size_t k = 0; k < streams.size(); ++k)
        DirectoryEntry(dir, int(k) + 1, streams[k].name, 2, kFree, starts[k], quint32(sizes[k]));
    // Later streams hang beside entry 1 on the side the ordering gives; with three streams they
    // must fall on opposite sides, otherwise the slot is already taken and the write stops.
    for (size_t k = 1; k < streams.size(); ++k) {
        const int at = 128 * (int(k) + 1);
        dir[at + 67] = 0;  // red
        const bool left = less(streams[k].name, streams[0].name);
        // Entry 1 starts at byte 128; its left link is at 68 within it and its right link at 72.
        const int side = 128 + (left ? 68 : 72);
        if (qFromLittleEndian<quint32>(dir.constData() + side) != kFree)
            throw XlsError(QStringLiteral("复合文件的流名排列无效"));
        Put32(dir, side, quint32(k) + 1);
    }
    // The sector holds four entries; unused ones get an empty name, type 0, no links and colour 0.
    for (size_t k = streams.size() + 1; k < 4; ++k) {
        DirectoryEntry(dir, int(k), QString(), 0, kFree, 0, 0);
        dir[int(k) * 128 + 67] = 0;
    }
    Write(out, dir);

    // The FAT goes out as one block right after the directory sector, at firstFat.
    QByteArray fatBytes(int(fat.size() * 4), '\0');
    for (size_t i = 0; i < fat.size(); ++i) Put32(fatBytes, int(i * 4), fat[i]);
    Write(out, fatBytes);

    // Each DIFAT sector lists the next 127 FAT sectors beyond the header's 109, free where none
    // remain, and ends with the next DIFAT sector or end-of-chain.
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

// Throws XlsError for a damaged file, naming what was wrong.
[[noreturn]] void Damaged(const QString& what) {
    throw XlsError(QStringLiteral("文件已损坏（%1）").arg(what));
}

// Callers read only inside the bytes they hold. GCC 12 inlines these into
// loops over a sector and then sees that the sector might be QByteArray's
// one-byte empty array, where the loop never runs: a false -Warray-bounds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
quint16 Get16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 Get32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint64 Get64(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint64>(b.constData() + at); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

CompoundFileReader::CompoundFileReader(QIODevice& file) : file_(file), fileSize_(file.size()) {
    static const char signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    // A file shorter than one header cannot be a compound file.
    if (fileSize_ < kSector) throw XlsError(QStringLiteral("文件不是Excel 97-2003工作簿"));
    header_ = Bytes(0, kSector, QStringLiteral("文件头不完整"));
    if (std::memcmp(header_.constData(), signature, 8) != 0) throw XlsError(QStringLiteral("文件不是Excel 97-2003工作簿"));
    shift_ = Get16(header_, 0x1E);
    // Only shifts 9 and 12 (512- or 4096-byte sectors) are accepted, and 0x20 must hold 6,
    // matching the 64-byte mini sectors MiniChain reads.
    if ((shift_ != 9 && shift_ != 12) || Get16(header_, 0x20) != 6) Damaged(QStringLiteral("复合文件头无效"));
    sectorSize_ = 1u << shift_;
    const qint64 body = fileSize_ - qint64(sectorSize_);
    // Counts the sectors that start after the header, the last possibly partial: a 1536-byte file
    // with 512-byte sectors has (1024 + 511) / 512 = 2. The cap keeps every valid number below the
    // special FAT values.
    sectorCount_ = body <= 0 ? 0 : quint32(std::min<qint64>((body + sectorSize_ - 1) / sectorSize_, kEndOfChain - 1));
    // The FAT must be loaded first, because the directory chain is followed through it.
    ReadFat();
    ReadDirectory();
}

// The range is checked against the file size in a form that cannot overflow, so a partial last
// sector or a short read throws instead of leaving bytes unfilled.
void CompoundFileReader::ReadInto(qint64 at, char* to, qint64 n, const QString& what) const {
    if (at < 0 || n < 0 || at > fileSize_ - n || !file_.seek(at) || file_.read(to, n) != n) Damaged(what);
}

QByteArray CompoundFileReader::Bytes(qint64 at, qint64 n, const QString& what) const {
    QByteArray b(qsizetype(n), Qt::Uninitialized);
    ReadInto(at, b.data(), n, what);
    return b;
}

// The header takes the first sectorSize_ bytes, so sector k starts at (k + 1) << shift_.
QByteArray CompoundFileReader::Sector(quint32 sector, const QString& what) const {
    if (sector >= sectorCount_) Damaged(what);
    return Bytes((qint64(sector) + 1) << shift_, sectorSize_, what);
}

// Follows one link in a FAT or mini FAT, throwing when the number lies beyond the table.
quint32 CompoundFileReader::Next(const std::vector<quint32>& table, quint32 sector) const {
    if (sector >= table.size()) Damaged(QStringLiteral("扇区链超出分配表"));
    return table[sector];
}

void CompoundFileReader::ReadFat() {
    // The FAT's own sectors: up to 109 listed in the header, the rest in
    // the DIFAT chain. There cannot be more than the file has sectors.
    const quint32 fatCount = std::min(Get32(header_, 0x2C), sectorCount_);
    std::vector<quint32> fatSectors;
    for (int i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(header_, 0x4C + 4 * i));
    quint32 difat = Get32(header_, 0x44);
    // seen stops a DIFAT chain that loops back on itself.
    std::vector<bool> seen(sectorCount_, false);
    while (fatSectors.size() < fatCount) {
        if (difat >= sectorCount_ || seen[difat]) Damaged(QStringLiteral("分配表的扇区列表不完整"));
        seen[difat] = true;
        const QByteArray sector = Sector(difat, QStringLiteral("分配表的扇区列表超出文件末尾"));
        // The last slot of a DIFAT sector holds the number of the next DIFAT sector.
        const quint32 ids = sectorSize_ / 4 - 1;
        for (quint32 i = 0; i < ids && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(sector, 4 * i));
        difat = Get32(sector, 4 * ids);
    }
    fat_.resize(size_t(fatSectors.size()) * (sectorSize_ / 4));
    for (size_t i = 0; i < fatSectors.size(); ++i) {
        if (fatSectors[i] >= sectorCount_) Damaged(QStringLiteral("分配表扇区超出文件末尾"));
        quint32* to = fat_.data() + i * (sectorSize_ / 4);
        // Each FAT sector is read straight into its slice of fat_ and converted from little-endian
        // in place.
        ReadInto((qint64(fatSectors[i]) + 1) << shift_, reinterpret_cast<char*>(to), sectorSize_,
                 QStringLiteral("分配表扇区超出文件末尾"));
        qFromLittleEndian<quint32>(to, sectorSize_ / 4, to);
    }
}

void CompoundFileReader::ReadDirectory() {
    // seen stops a directory chain that revisits a sector.
    std::vector<bool> seen(sectorCount_, false);
    // Version 3 entries keep a 32-bit size; the upper half of the 64-bit field is ignored for
    // them.
    const bool version3 = shift_ == 9;
    for (quint32 s = Get32(header_, 0x30); s != kEndOfChain; s = Next(fat_, s)) {
        if (s >= sectorCount_ || seen[s]) Damaged(QStringLiteral("目录的扇区链无效"));
        seen[s] = true;
        const QByteArray sector = Sector(s, QStringLiteral("目录超出文件末尾"));
        // Every 128-byte slot becomes an entry, used or not, so an entry's index matches the
        // numbers the links use.
        for (qsizetype at = 0; at < sector.size(); at += 128) {
            Entry e;
            const quint16 nameBytes = Get16(sector, at + 64);
            // The name is taken only when its byte length is even and from 2 to 64; the length
            // counts the terminator, so 18 bytes give 8 characters.
            if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
                e.name.resize(nameBytes / 2 - 1);
                qFromLittleEndian<quint16>(sector.constData() + at, e.name.size(), e.name.data());
            }
            e.type = quint8(sector[at + 66]);
            e.left = Get32(sector, at + 68);
            e.right = Get32(sector, at + 72);
            e.child = Get32(sector, at + 76);
            e.start = Get32(sector, at + 116);
            e.size = version3 ? Get32(sector, at + 120) : Get64(sector, at + 120);
            entries_.push_back(std::move(e));
        }
    }
    // Entry 0 must be the root storage; its start and size describe the mini-stream container.
    if (entries_.empty() || entries_[0].type != 5) Damaged(QStringLiteral("没有根目录"));
    // The streams directly under the root: a tree of siblings below the
    // root's child, walked once per entry whatever links the file holds.
    std::vector<bool> visited(entries_.size(), false);
    // An explicit stack with a visited mark copes with trees of any depth and with links that loop
    // or point out of range. Only type-2 entries are collected, and the children of nested
    // storages are not walked.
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

// The first stream in traversal order whose name matches ignoring case; -1 when none does.
int CompoundFileReader::Find(const QString& name) const {
    for (int i : rootStreams_)
        if (entries_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The size is checked against the file first, so the vector is never longer than the file's sector
// count allows. The chain is followed only as many links as needed, so the last sector's FAT slot
// is never read; size 0 gives an empty list without checking start.
std::vector<quint32> CompoundFileReader::Sectors(quint32 start, quint64 size) const {
    if (size > quint64(sectorCount_) * sectorSize_) Damaged(QStringLiteral("数据流比文件还长"));
    std::vector<quint32> sectors(size_t((size + sectorSize_ - 1) / sectorSize_));
    quint32 s = start;
    for (size_t k = 0; k < sectors.size(); ++k) {
        if (s >= sectorCount_) Damaged(QStringLiteral("数据流的扇区链无效"));
        sectors[k] = s;
        if (k + 1 < sectors.size()) s = Next(fat_, s);
    }
    return sectors;
}

// Reads a whole chain through CompoundStream::Read, so it gets the same range checks and run
// merging.
QByteArray CompoundFileReader::Chain(quint32 start, quint64 size) const {
    CompoundStream stream;
    stream.file_ = this;
    stream.sectors_ = Sectors(start, size);
    stream.size_ = qint64(size);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    stream.Read(0, out.data(), qint64(size));
    return out;
}

void CompoundStream::Read(qint64 pos, char* to, qint64 n) const {
    // Written as pos > size_ - n so the check cannot overflow.
    if (pos < 0 || n < 0 || pos > size_ - n) throw XlsError(QStringLiteral("文件已损坏（读取超出了数据流的末尾）"));
    // Without a reader the bytes are held whole: a stream from the mini stream, or an empty one.
    if (!file_) {
        std::memcpy(to, bytes_.constData() + pos, size_t(n));
        return;
    }
    // Runs of consecutive sectors are read in one go.
    const qint64 sector = file_->sectorSize_;
    // A run grows while the next listed sector directly follows in the file and the run has not
    // yet reached the end of the request. With 512-byte sectors, pos 700 and n 1000, k is 1 and
    // the offset is 188; three consecutive sectors cover 1188 bytes and are fetched as one
    // 1000-byte read.
    while (n > 0) {
        const size_t k = size_t(pos / sector);
        size_t run = 1;
        while (k + run < sectors_.size() && sectors_[k + run] == sectors_[k] + run && qint64(run) * sector < n + pos % sector)
            ++run;
        const qint64 len = std::min<qint64>(n, qint64(run) * sector - pos % sector);
        file_->ReadInto(((qint64(sectors_[k]) + 1) << file_->shift_) + pos % sector, to, len,
                        QStringLiteral("数据流超出文件末尾"));
        pos += len;
        to += len;
        n -= len;
    }
}

// Loads the whole mini-stream container (the root entry's chain), then the mini FAT, then copies
// the stream's 64-byte mini sectors in chain order; each call reloads both.
QByteArray CompoundFileReader::MiniChain(quint32 start, quint64 size) const {
    if (size == 0) return {};
    const QByteArray mini = Chain(entries_[0].start, entries_[0].size);
    // The mini FAT is a chain of ordinary sectors.
    std::vector<quint32> miniFat;
    // The mini FAT sector count is capped by the file's sectors, and seen stops a looping chain.
    const quint32 miniFatSectors = std::min(Get32(header_, 0x40), sectorCount_);
    std::vector<bool> seen(sectorCount_, false);
    quint32 s = Get32(header_, 0x3C);
    for (quint32 k = 0; k < miniFatSectors; ++k) {
        if (s >= sectorCount_ || seen[s]) Damaged(QStringLiteral("小分配表无效"));
        seen[s] = true;
        const QByteArray sector = Sector(s, QStringLiteral("小分配表无效"));
        for (quint32 i = 0; i < sectorSize_ / 4; ++i) miniFat.push_back(Get32(sector, 4 * i));
        if (k + 1 < miniFatSectors) s = Next(fat_, s);
    }
    // Only whole 64-byte mini sectors of the container can be addressed; a trailing partial one is
    // ignored.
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

// A name that is not found gives a default stream of size 0. Streams under the cut-off are read
// whole from the mini stream here; larger ones only have their sector list checked, and Read
// fetches the bytes later.
CompoundStream CompoundFileReader::Open(const QString& name) const {
    CompoundStream stream;
    const int i = Find(name);
    if (i < 0) return stream;
    const Entry& e = entries_[size_t(i)];
    if (e.size < quint64(kMiniStreamCutoff)) {
        stream.bytes_ = MiniChain(e.start, e.size);
    } else {
        stream.file_ = this;
        stream.sectors_ = Sectors(e.start, e.size);
    }
    stream.size_ = qint64(e.size);
    return stream;
}

}  // namespace xls
