/*
 * Writes the workbook model as an Excel 97-2003 file: a BIFF8 "Workbook" stream, and optionally a
 * BIFF5 "Book" stream whose texts are GBK bytes, stored together in a compound file. Biff appends
 * little-endian records to a byte array. StyleTable turns the styles of all sheets into shared
 * fonts, number formats and XFs. StringTable collects each distinct cell text once for the SST.
 * The sheets are serialized before the globals, because the globals need the finished style and
 * string tables. The globals leave a zero in each BOUNDSHEET for its sheet's position, and
 * PlaceSheets fills these in once the length of the globals is final. Save writes the streams
 * through files::FileInPlace and turns every XlsError or FileError into one message that names the
 * file.
 */
#include "platform/xls/XlsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QtEndian>
#include <cmath>
#include <vector>

#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/Reserved.h"
#include "platform/xls/CompoundFile.h"

namespace xls {
namespace {

// The largest record body allowed. End asserts it, and WriteSst splits the SST into CONTINUE
// records at this size.
constexpr int kMaxRecord = 8224;
// The longest cell text WriteSheet accepts, counted in UTF-16 units.
constexpr int kMaxText = 32767;
constexpr int kFirstCellXf = 16;  // XF 0-15: the style XFs and the default cell XF
// Custom number formats are numbered from here in the order they are first met; the built-in ids
// lie below.
constexpr int kFirstCustomFormat = 164;

// Record types
enum : quint16 {
    BOF = 0x0809, EOF_ = 0x000A, INTERFACEHDR = 0x00E1, MMS = 0x00C1, INTERFACEEND = 0x00E2, CODEPAGE = 0x0042,
    DSF = 0x0161, TABID = 0x013D, WINDOW1 = 0x003D, BACKUP = 0x0040, HIDEOBJ = 0x008D, DATEMODE = 0x0022,
    PRECISION = 0x000E, BOOKBOOL = 0x00DA, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0, STYLE = 0x0293,
    BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, EXTSST = 0x00FF, DEFAULTROWHEIGHT = 0x0225,
    WSBOOL = 0x0081, DEFCOLWIDTH = 0x0055, COLINFO = 0x007D, DIMENSIONS = 0x0200, ROW = 0x0208,
    LABELSST = 0x00FD, NUMBER = 0x0203, RK = 0x027E, BLANK = 0x0201, BOOLERR = 0x0205, WINDOW2 = 0x023E,
    MERGEDCELLS = 0x00E5
};

// Appends records to a QByteArray owned by the caller, which must outlive the Biff. Begin writes
// the header with a zero length and End fills the length in. Only one record can be open at a
// time, because start_ holds a single start.
class Biff {
public:
    explicit Biff(QByteArray& data) : d_(data) {}
    int Pos() const { return int(d_.size()); }
    void Begin(quint16 type) {
        start_ = Pos();
        U16(type);
        U16(0);
    }
    // The length is the number of bytes after the 4-byte header. For example, Begin at 100
    // followed by three U16 calls leaves Pos at 110, so the length is 6. It is patched at start_ +
    // 2, and the limit is checked only by Q_ASSERT.
    void End() {
        const int len = Pos() - start_ - 4;
        Q_ASSERT(len <= kMaxRecord);
        qToLittleEndian(quint16(len), d_.data() + start_ + 2);
    }
    // An empty list gives a record with no body, such as EOF.
    void Record(quint16 type, std::initializer_list<quint16> words) {
        Begin(type);
        for (quint16 w : words) U16(w);
        End();
    }
    void U8(quint8 v) { d_.append(char(v)); }
    void U16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        d_.append(b, 2);
    }
    void U32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        d_.append(b, 4);
    }
    // Writes the double's own IEEE bytes in little-endian order; on a big-endian host the copied
    // bytes are reversed first.
    void F64(double v) {
        char b[8];
        memcpy(b, &v, 8);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) std::reverse(b, b + 8);
        d_.append(b, 8);
    }
    // Grows only the capacity and appends nothing.
    void Reserve(qsizetype more) { d_.reserve(d_.size() + more); }
    void Raw(const char* bytes, int n) { d_.append(bytes, n); }
    // Overwrites 4 bytes that are already written. It is used for the sheet positions in the
    // BOUNDSHEET records.
    void Patch32(int at, quint32 v) { qToLittleEndian(v, d_.data() + at); }
    // A string as 8-bit characters when all fit, else UTF-16.
    static bool Compressible(QStringView s) {
        for (QChar c : s)
            if (c.unicode() > 0xFF) return false;
        return true;
    }
    // The caller keeps from + count within the string. In compressed form only the low byte of
    // each unit is written, which is exact when Compressible holds.
    void Chars(QStringView s, int from, int count, bool compressed) {
        if (compressed) {
            for (int i = from; i < from + count; ++i) U8(quint8(s[i].unicode()));
        } else {
            for (int i = from; i < from + count; ++i) U16(s[i].unicode());
        }
    }
    // ShortXLUnicodeString: 8-bit length, flags, characters.
    void ShortString(const QString& s) {
        const bool c = Compressible(s);
        U8(quint8(s.size()));
        U8(c ? 0 : 1);
        Chars(s, 0, int(s.size()), c);
    }

private:
    QByteArray& d_;
    int start_ = 0;
};

// Width in Excel's character units to the stored 1/256 units, with the
// padding Excel adds to a width typed in characters (7-pixel digits).
quint16 ColumnUnits(double chars) { return quint16(std::min(65535.0, std::floor((chars * 7 + 5) / 7 * 256))); }
// Points to twentieths of a point: 11 points gives 220.
quint16 Twips(double points) { return quint16(std::lround(points * 20)); }
// The font size times 1.2 plus 1.5, rounded to a quarter point. 11 gives 14.7, stored as 14.75; 12
// gives 15.9, stored as 16.
double DefaultRowPoints(double fontSize) { return std::round((fontSize * 1.2 + 1.5) * 4) / 4; }

// Only an exact text match counts: "0.00" gives 2, and any other text gives -1.
int BuiltInFormat(const QString& f) {
    static const QHash<QString, int> ids = {{QStringLiteral("General"), 0}, {QStringLiteral("0"), 1},
                                            {QStringLiteral("0.00"), 2},    {QStringLiteral("#,##0"), 3},
                                            {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
                                            {QStringLiteral("0.00%"), 10},   {QStringLiteral("0.00E+00"), 11},
                                            {QStringLiteral("@"), 49}};
    return ids.value(f, -1);
}

// Fonts, number formats and XFs of every style used in the workbook.
struct StyleTable {
    // These get font indexes 5 and up, after the four default fonts 0-3.
    std::vector<Font> fonts;             // records after the four default ones
    QList<QString> formats;              // custom formats, ids from 164
    std::vector<Style> xfs;              // cell XFs from 16
    // Maps a style to its XF index, so that equal styles share one XF.
    QHash<Style, int> xfIndex;
    // Indexed first by sheet, then by that sheet's own style id.
    std::vector<std::vector<int>> sheetXf;  // per sheet: style id -> XF

    // The default font is index 0. Others are found by a linear search; a new font is appended, so
    // the first one gets 5 (size 1 + 4) because index 4 is skipped.
    int FontIndex(const Font& f) {
        if (f == Font{}) return 0;
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == f) return int(i) + 5;  // index 4 does not exist
        fonts.push_back(f);
        return int(fonts.size()) + 4;
    }
    // A repeated custom text returns its earlier id. The first distinct custom format gets 164,
    // the next 165.
    int FormatIndex(const QString& f) {
        const int b = BuiltInFormat(f);
        if (b >= 0) return b;
        int i = int(formats.indexOf(f));
        if (i < 0) {
            formats << f;
            i = int(formats.size()) - 1;
        }
        return kFirstCustomFormat + i;
    }
    // The default style maps to XF 15, the default cell XF. New styles get 16, 17 and so on, and
    // the call throws once the index reaches 4050.
    int Xf(const Style& s) {
        if (s == Style{}) return 15;
        const auto it = xfIndex.constFind(s);
        if (it != xfIndex.constEnd()) return *it;
        xfs.push_back(s);
        const int i = kFirstCellXf + int(xfs.size()) - 1;
        if (i >= 4050) throw XlsError(QStringLiteral("工作簿的单元格格式太多，无法保存。"));
        xfIndex.insert(s, i);
        return i;
    }
};

// The BIFF8 FONT record: height in twips, the option word with bold as bit 0, 0x7FFF, the weight
// (700 or 400), then zero fields up to the character set. The character set is 134 only when the
// name has a character above 0xFF. The name is cut to 255 characters.
void WriteFont(Biff& b, const Font& f) {
    b.Begin(FONT);
    b.U16(Twips(f.size));
    b.U16(f.bold ? 1 : 0);  // older readers take bold from here
    b.U16(0x7FFF);
    b.U16(f.bold ? 700 : 400);
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(Biff::Compressible(f.name) ? 0 : 134);  // GB2312 for Chinese font names
    b.U8(0);
    b.ShortString(f.name.left(255));
    b.End();
}

// Each edge present in the borders bit set adds line style 1 and colour 8 to its bit fields. For a
// left edge alone, d1 = 1 | 8 << 16 = 0x00080001; the colours of the top and bottom edges go into
// d2.
void WriteXf(Biff& b, int font, int format, quint16 flags, quint8 align, quint8 used, quint8 borders) {
    b.Begin(XF);
    b.U16(quint16(font));
    b.U16(quint16(format));
    b.U16(flags);
    b.U8(align);
    b.U8(0);
    b.U8(0);
    b.U8(used);
    const quint32 line = 1, black = 8;
    quint32 d1 = 0, d2 = 0;
    if (borders & LeftEdge) d1 |= line | (black << 16);
    if (borders & RightEdge) d1 |= (line << 4) | (black << 23);
    if (borders & TopEdge) d1 |= (line << 8), d2 |= black;
    if (borders & BottomEdge) d1 |= (line << 12), d2 |= (black << 7);
    b.U32(d1);
    b.U32(d2);
    b.U16(0x20C0);
    b.End();
}

// The horizontal alignment goes in the low 3 bits, wrap in 0x08, and bottom vertical alignment in
// 0x20. Center with wrap gives 2 | 8 | 0x20 = 0x2A.
quint8 AlignByte(const Style& s) {
    quint8 h = 0;
    switch (s.align) {
    case HAlign::General: h = 0; break;
    case HAlign::Left: h = 1; break;
    case HAlign::Center: h = 2; break;
    case HAlign::Right: h = 3; break;
    }
    return quint8(h | (s.wrap ? 0x08 : 0) | 0x20);  // vertical: bottom
}

// Shared strings: each distinct text once, cells refer to it by index. An
// open-addressing table over views of the sheets' texts (they outlive it).
struct StringTable {
    // The capacity is a power of two, at least 64 and at least twice the expected count; for
    // example, 100 gives 256. The mask in Add relies on the power of two. The expected count is
    // the number of text cells, which bounds the distinct texts, so the table never fills and
    // probing always ends.
    explicit StringTable(qsizetype expected) {
        size_t capacity = 64;
        while (capacity < size_t(expected) * 2) capacity *= 2;
        table.assign(capacity, 0);
        strings.reserve(size_t(expected));
    }
    // A slot holds an index into strings plus 1, so 0 can mark a free slot.
    std::vector<quint32> table;  // index + 1, 0 for free
    std::vector<QAnyStringView> strings;
    // Counts every Add, repeats included; WriteSst stores it as the SST's total count.
    quint32 total = 0;

    // Over the stored bytes: a sheet keeps a text in 8 bits whenever it
    // fits, so that equal texts are stored alike.
    static quint64 Hash(QAnyStringView s) {
        // FNV-1a over the raw bytes. The seed mixes in whether the view has more bytes than
        // characters, so 8-bit and wider storage hash apart. The final shift folds high bits into
        // the low bits that the mask keeps.
        quint64 h = 1469598103934665603ull ^ quint64(s.size_bytes() != s.size());
        const uchar* bytes = static_cast<const uchar*>(s.data());
        for (qsizetype i = 0; i < s.size_bytes(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    // Linear probing. Equal texts return the index already given; a new text is appended and gets
    // the next index. That index is what LABELSST refers to.
    quint32 Add(QAnyStringView s) {
        ++total;
        const size_t mask = table.size() - 1;
        for (size_t i = Hash(s) & mask;; i = (i + 1) & mask) {
            const quint32 slot = table[i];
            if (slot == 0) {
                strings.push_back(s);
                table[i] = quint32(strings.size());
                return quint32(strings.size() - 1);
            }
            if (strings[slot - 1] == s) return slot - 1;
        }
    }
};

// SST with CONTINUE records (a text that does not fit goes on in the next
// record after a new flags byte) and EXTSST with the position of every
// bucket's first string.
void WriteSst(Biff& b, const StringTable& st) {
    // At least 8 strings go in each EXTSST bucket, so there are never more than 128 buckets. For
    // example, 5000 strings gives 40 per bucket.
    const int n = int(st.strings.size());
    const int perBucket = std::max(8, (n + 127) / 128);
    struct Bucket { quint32 pos; quint16 offset; };
    std::vector<Bucket> buckets;

    b.Begin(SST);
    // The header position of the record being filled, whether SST or CONTINUE; room measures from
    // it.
    int recStart = b.Pos() - 4;
    b.U32(st.total);
    b.U32(quint32(n));
    auto room = [&] { return kMaxRecord - (b.Pos() - recStart - 4); };
    auto next = [&] {
        b.End();
        b.Begin(CONTINUE);
        recStart = b.Pos() - 4;
    };
    for (int i = 0; i < n; ++i) {
        const QAnyStringView text = st.strings[i];
        // a text the sheet keeps in 8 bits is written so; UTF-16 otherwise
        const Encoding encoding = EncodingOf(text);
        const bool compressed = encoding == Encoding::Latin1;
        const char* bytes = static_cast<const char*>(text.data());
        // Only UTF-8 views are decoded into a QString; it lives to the end of the iteration, so s
        // can point into it.
        const QString decoded = encoding == Encoding::Utf8 ? text.toString() : QString();
        const QStringView s = compressed                    ? QStringView()
                              : encoding == Encoding::Utf8 ? QStringView(decoded)
                                                           : QStringView(static_cast<const char16_t*>(text.data()), text.size());
        // The stored count is bytes for 8-bit texts and UTF-16 units otherwise, matching what
        // Chars and Raw write.
        const int size = compressed ? int(text.size()) : int(s.size());
        const int charSize = compressed ? 1 : 2;
        // The header and the first character (two UTF-16 units of a
        // character outside the basic plane) stay in one record.
        if (room() < 3 + 2 * charSize) next();
        // The position is taken from the start of the globals, which open the stream. The offset
        // counts from the current record's header.
        if (i % perBucket == 0) buckets.push_back({quint32(b.Pos()), quint16(b.Pos() - recStart)});
        b.U16(quint16(size));
        b.U8(compressed ? 0 : 1);
        int done = 0;
        for (;;) {
            // Writes as many characters as the room allows; the rest continue in the next record.
            int fit = std::min(size - done, room() / charSize);
            // A surrogate pair is never split between two records.
            if (!compressed && done + fit < size && fit > 0 && s[done + fit - 1].isHighSurrogate()) --fit;
            if (compressed) b.Raw(bytes + done, fit);
            else b.Chars(s, done, fit, false);
            done += fit;
            if (done >= size) break;
            next();
            // Each continuation starts again with a flags byte that repeats the text's form.
            b.U8(compressed ? 0 : 1);
        }
    }
    b.End();

    b.Begin(EXTSST);
    // The strings per bucket, then for each bucket its stream position, its offset in its record
    // and a reserved zero word.
    b.U16(quint16(perBucket));
    for (const Bucket& k : buckets) {
        b.U32(k.pos);
        b.U16(k.offset);
        b.U16(0);
    }
    b.End();
}

// Column infos count toward the column limit, alongside the columns that hold cells.
void CheckSize(const Sheet& s) {
    const int rows = s.RowCount();
    const int cols = std::max(s.ColumnCount(), s.ColumnInfoCount());
    if (rows > kMaxRows || cols > kMaxColumns)
        throw XlsError(QStringLiteral("工作表“%1”有%2行、%3列，超出Excel 97-2003文件的上限（%4行、%5列），不能保存。")
                           .arg(s.Name())
                           .arg(rows)
                           .arg(cols)
                           .arg(kMaxRows)
                           .arg(kMaxColumns));
}

// Writes one worksheet substream. xf maps this sheet's style ids to XF indexes, and first marks
// the sheet as selected in WINDOW2. The texts are added to st as they are met, so the order of the
// sheets decides the SST indexes.
void WriteSheet(Biff& b, const Sheet& s, const std::vector<int>& xf, StringTable& st, bool first) {
    b.Record(BOF, {0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0, 0x06, 0});
    const Style& sheetStyle = s.SheetStyle();
    const double defaultRow = DefaultRowPoints(sheetStyle.font.size);
    b.Record(DEFAULTROWHEIGHT, {0, Twips(defaultRow)});
    b.Record(WSBOOL, {0x04C1});
    b.Record(DEFCOLWIDTH, {8});

    // Column widths and styles, runs of equal columns in one record.
    const int sheetXf = xf[s.SheetStyleId()];
    auto colKey = [&](int c) {
        const double w = s.ColumnWidth(c);
        const int x = s.ColumnStyleId(c) >= 0 ? xf[s.ColumnStyleId(c)] : sheetXf;
        return std::pair<double, int>(w, x);
    };
    // Scans all kMaxColumns columns and merges runs with an equal width and XF. A run gets a
    // COLINFO only when it has a width or an XF other than 15. For example, columns 0-2 at width
    // 12 and everything else default give one COLINFO for 0..2.
    for (int c = 0; c < kMaxColumns;) {
        const auto key = colKey(c);
        int last = c;
        while (last + 1 < kMaxColumns && colKey(last + 1) == key) ++last;
        if (key.first > 0 || key.second != 15) {
            b.Begin(COLINFO);
            b.U16(quint16(c));
            b.U16(quint16(last));
            // A styled column with no width gets 8.43 characters, and the 0x0002 option only when
            // a width is set.
            b.U16(ColumnUnits(key.first > 0 ? key.first : 8.43));
            b.U16(quint16(key.second));
            b.U16(key.first > 0 ? 0x0002 : 0);
            b.U16(0);
            b.End();
        }
        c = last + 1;
    }

    // Which cells get a record: values, and empty cells formatted otherwise
    // than their row, column or sheet.
    std::vector<int> columnDefault(kMaxColumns);
    for (int c = 0; c < kMaxColumns; ++c)
        columnDefault[c] = s.ColumnStyleId(c) >= 0 ? s.ColumnStyleId(c) : s.SheetStyleId();
    // A row's style takes precedence over the column's or sheet's style.
    auto defaultId = [&](int r, int c) {
        const int rowStyle = s.RowStyleId(r);
        return rowStyle >= 0 ? rowStyle : columnDefault[size_t(c)];
    };
    // An empty cell gets a record only when its style differs from the one it inherits. For
    // example, an empty cell with its row's style is left out.
    auto written = [&](int r, int c, const Sheet::Cell& cell) {
        return cell.kind != CellKind::Empty || cell.style != defaultId(r, c);
    };
    int rowMin = -1, rowMax = -1, colMin = kMaxColumns, colMax = -1;
    // first and last column written of each row, and where in the row's
    // stored cells those begin and end
    std::vector<std::pair<int, int>> spans(size_t(s.RowCount()), {-1, -1});
    std::vector<std::pair<size_t, size_t>> stored(size_t(s.RowCount()), {0, 0});
    qsizetype cellCount = 0;
    for (int r = 0; r < s.RowCount(); ++r) {
        const std::span<const Sheet::Cell> cells = s.RowCells(r);
        int lo = -1, hi = -1;
        for (size_t i = 0; i < cells.size(); ++i)
            if (written(r, cells[i].column, cells[i])) {
                if (lo < 0) {
                    lo = cells[i].column;
                    // stored covers the row's stored cells from the first to the last that gets a
                    // record. Cells in between are checked again when written.
                    stored[r].first = i;
                }
                hi = cells[i].column;
                stored[r].second = i + 1;
            }
        spans[r] = {lo, hi};
        if (lo < 0) continue;
        cellCount += qsizetype(stored[r].second - stored[r].first);
        if (rowMin < 0) rowMin = r;
        rowMax = r;
        colMin = std::min(colMin, lo);
        colMax = std::max(colMax, hi);
    }
    // Reserves space ahead so the record loop does not reallocate repeatedly; this is only an
    // estimate.
    b.Reserve(cellCount * 16 + s.RowCount() * 20 + 4096);
    // First row, last row + 1, first column, last column + 1, all zero when nothing is written.
    // Cells at B2 and D5 give rows 1..5 and columns 1..4.
    b.Begin(DIMENSIONS);
    b.U32(rowMin < 0 ? 0 : quint32(rowMin));
    b.U32(rowMin < 0 ? 0 : quint32(rowMax + 1));
    b.U16(rowMin < 0 ? 0 : quint16(colMin));
    b.U16(rowMin < 0 ? 0 : quint16(colMax + 1));
    b.U16(0);
    b.End();

    auto rowHasRecord = [&](int r) { return spans[r].first >= 0 || s.RowHeight(r) > 0 || s.RowStyleId(r) >= 0; };
    // A scratch cell record: the 4-byte header, then row, column and XF at offsets 4-9, then at
    // most 8 value bytes.
    char rec[22];
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, rec + at); };
    // Rows go in blocks of 32: first the ROW records of the block, then the cells of those rows.
    for (int block = 0; block < s.RowCount(); block += 32) {
        const int end = std::min(s.RowCount(), block + 32);
        for (int r = block; r < end; ++r) {
            if (!rowHasRecord(r)) continue;
            const bool custom = s.RowHeight(r) > 0;
            // 0x40 marks a custom height. 0x80 marks a row style, whose XF goes in bits 16 and up.
            quint32 flags = 0x100 | (custom ? 0x40 : 0);
            if (s.RowStyleId(r) >= 0) flags |= 0x80 | (quint32(xf[s.RowStyleId(r)]) << 16);
            b.Begin(ROW);
            b.U16(quint16(r));
            b.U16(quint16(spans[r].first < 0 ? 0 : spans[r].first));
            b.U16(quint16(spans[r].first < 0 ? 0 : spans[r].second + 1));
            b.U16(Twips(custom ? s.RowHeight(r) : defaultRow));
            b.U16(0);
            b.U16(0);
            b.U32(flags);
            b.End();
        }
        for (int r = block; r < end; ++r) {
            if (spans[r].first < 0) continue;
            const std::span<const Sheet::Cell> cells = s.RowCells(r);
            put16(4, quint16(r));
            for (size_t k = stored[r].first; k < stored[r].second; ++k) {
                const Sheet::Cell& cell = cells[k];
                const int c = cell.column;
                put16(6, quint16(c));
                put16(8, quint16(xf[cell.style]));
                // 6 is the body of BLANK: row, column and XF only.
                int len = 6;
                if (cell.kind == CellKind::Text) {
                    const QAnyStringView text = s.CellString(cell);
                    if (Utf16Size(text) > kMaxText)
                        throw XlsError(QStringLiteral("工作表“%1”的单元格%2的文字超过%3个字符，不能保存。")
                                           .arg(s.Name(), Range::Cell(r, c).ToText())
                                           .arg(kMaxText));
                    put16(0, LABELSST);
                    // The SST index is written as 32 bits at offset 10.
                    qToLittleEndian(st.Add(text), rec + 10);
                    len = 10;
                } else if (cell.kind == CellKind::Number) {
                    const double v = s.CellNumber(cell);
                    // An RK keeps whole numbers below 2^29 as integer << 2 | 0x2, and values exact
                    // in hundredths as (v × 100) << 2 | 0x3. For example, 7 becomes 30. For 12.5,
                    // nearbyint rounds to 12, so it is not whole; h = 1250 equals v × 100, giving
                    // 5003. Anything else becomes an 8-byte NUMBER.
                    const double i = std::nearbyint(v), h = std::nearbyint(v * 100);
                    const bool whole = std::fabs(i) < (1 << 29) && i == v;
                    const bool cents = !whole && std::fabs(h) < (1 << 29) && h / 100 == v;
                    if (whole || cents) {
                        put16(0, RK);
                        qToLittleEndian((quint32(qint32(whole ? i : h)) << 2) | (whole ? 0x2 : 0x3), rec + 10);
                        len = 10;
                    } else {
                        put16(0, NUMBER);
                        qToLittleEndian(v, rec + 10);
                        len = 14;
                    }
                } else if (cell.kind == CellKind::Boolean) {
                    put16(0, BOOLERR);
                    // The second byte 0 marks a Boolean rather than an error value.
                    rec[10] = char(s.CellNumber(cell) != 0 ? 1 : 0);
                    rec[11] = 0;
                    len = 8;
                } else if (written(r, c, cell)) {
                    put16(0, BLANK);
                } else {
                    // Stored cells between the first and last written ones that need no record are
                    // skipped.
                    continue;
                }
                put16(2, quint16(len));
                b.Raw(rec, 4 + len);
            }
        }
    }

    b.Begin(WINDOW2);
    // Only the first sheet sets the bits 0x0600 in addition, the bits that mark it as selected.
    b.U16(first ? 0x06B6 : 0x00B6);
    b.U16(0);
    b.U16(0);
    b.U32(64);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    b.End();

    const QList<Range>& merges = s.Merges();
    // At most 1026 ranges go in one record: 2 + 1026 × 8 = 8210 bytes, within kMaxRecord. For
    // example, 2000 merges give records of 1026 and 974. The bounds are clamped to the sheet
    // limits.
    for (int i = 0; i < merges.size(); i += 1026) {
        const int n = std::min<int>(1026, int(merges.size()) - i);
        b.Begin(MERGEDCELLS);
        b.U16(quint16(n));
        for (int k = i; k < i + n; ++k) {
            const Range& m = merges[k];
            b.U16(quint16(std::min(m.firstRow, kMaxRows - 1)));
            b.U16(quint16(std::min(m.lastRow, kMaxRows - 1)));
            b.U16(quint16(std::min(m.firstColumn, kMaxColumns - 1)));
            b.U16(quint16(std::min(m.lastColumn, kMaxColumns - 1)));
        }
        b.End();
    }
    b.Record(EOF_, {});
}

}  // namespace

namespace {

// What the globals of BIFF8 and of BIFF5 write each their own way.
struct BiffDialect {
    void (*font)(Biff&, const Font&);
    void (*formatText)(Biff&, const QString&);  // a custom number format's text
    void (*xf)(Biff&, int font, int format, quint16 flags, quint8 align, quint8 used, quint8 borders);
    void (*sheetName)(Biff&, const QString&);
};

// A 16-bit length, a flags byte, then the characters, 8-bit when all of them fit.
void FormatText8(Biff& b, const QString& f) {
    const bool c = Biff::Compressible(f);
    b.U16(quint16(f.size()));
    b.U8(c ? 0 : 1);
    b.Chars(f, 0, int(f.size()), c);
}
void SheetName8(Biff& b, const QString& name) { b.ShortString(name); }
const BiffDialect kBiff8{WriteFont, FormatText8, WriteXf, SheetName8};

// The fonts, custom number formats, XFs and the normal style of the
// globals, then one BOUNDSHEET per sheet. Returns where each sheet's
// position goes (PlaceSheets).
std::vector<int> WriteStylesAndSheets(Biff& b, StyleTable& styles, const Workbook& book, const BiffDialect& d) {
    std::vector<std::pair<int, int>> xfFontFormat;  // computed before the fonts are written
    for (const Style& s : styles.xfs) xfFontFormat.push_back({styles.FontIndex(s.font), styles.FormatIndex(s.numberFormat)});
    for (int i = 0; i < 4; ++i) d.font(b, Font{});
    for (const Font& f : styles.fonts) d.font(b, f);
    for (int i = 0; i < styles.formats.size(); ++i) {
        b.Begin(FORMAT);
        b.U16(quint16(kFirstCustomFormat + i));
        d.formatText(b, styles.formats[i]);
        b.End();
    }
    // XF 0 and XFs 1-14 are the style XFs (1-4 use font 1), and XF 15 is the default cell XF. The
    // cell XFs written next therefore start at kFirstCellXf, matching StyleTable::Xf.
    d.xf(b, 0, 0, 0xFFF5, 0x20, 0x00, 0);
    for (int i = 1; i < 15; ++i) d.xf(b, i < 5 ? 1 : 0, 0, 0xFFF5, 0x20, 0xF4, 0);
    d.xf(b, 0, 0, 0x0001, 0x20, 0x00, 0);
    for (size_t i = 0; i < styles.xfs.size(); ++i)
        d.xf(b, xfFontFormat[i].first, xfFontFormat[i].second, 0x0001, AlignByte(styles.xfs[i]), 0xFC,
             styles.xfs[i].borders);
    // The built-in flag 0x8000 combined with XF 0, followed by built-in style id 0 and level 0xFF.
    b.Begin(STYLE);
    b.U16(0x8000);
    b.U8(0);
    b.U8(0xFF);
    b.End();

    // The position of each BOUNDSHEET's zero offset field in the globals, for PlaceSheets to
    // patch.
    std::vector<int> sheetPosAt;
    for (int i = 0; i < book.SheetCount(); ++i) {
        b.Begin(BOUNDSHEET);
        sheetPosAt.push_back(b.Pos());
        b.U32(0);
        b.U8(0);
        b.U8(0);
        d.sheetName(b, book.sheet(i).Name());
        b.End();
    }
    return sheetPosAt;
}

// The sheets follow the globals: each one's position into its BOUNDSHEET.
void PlaceSheets(Biff& b, const std::vector<int>& sheetPosAt, const std::vector<QByteArray>& sheets) {
    // This must run after the globals are complete, including EOF, since the first sheet starts at
    // their end. Globals of 3000 bytes and sheets of 500 and 800 give positions 3000 and 3500.
    quint32 pos = quint32(b.Pos());
    for (size_t i = 0; i < sheets.size(); ++i) {
        b.Patch32(sheetPosAt[i], pos);
        pos += quint32(sheets[i].size());
    }
}

// The stream in parts: the globals, then each sheet.
std::vector<QByteArray> StreamParts(const Workbook& book) {
    // Everything is checked before anything is written. DATEMODE covers the whole workbook, so all
    // sheets must share one date system.
    if (book.SheetCount() == 0) throw XlsError(QStringLiteral("工作簿中没有工作表，不能保存。"));
    const bool date1904 = book.sheet(0).Date1904();
    for (int i = 0; i < book.SheetCount(); ++i) {
        CheckSize(book.sheet(i));
        Workbook::CheckSheetName(book.sheet(i).Name());
        if (book.sheet(i).Date1904() != date1904)
            throw XlsError(QStringLiteral("工作簿的工作表使用不同的日期系统（1900年和1904年），不能保存。"));
    }

    StyleTable styles;
    // Every sheet's styles are mapped before any sheet is written, so the XF numbering is final.
    for (int i = 0; i < book.SheetCount(); ++i) {
        const Sheet& s = book.sheet(i);
        std::vector<int> map(size_t(s.StyleCount()));
        for (int id = 0; id < s.StyleCount(); ++id) map[id] = styles.Xf(s.StyleById(id));
        styles.sheetXf.push_back(std::move(map));
    }

    // Sheets first, so that the shared strings are known for the globals.
    qsizetype texts = 0;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const Sheet& s = book.sheet(i);
        for (int r = 0; r < s.RowCount(); ++r)
            for (const Sheet::Cell& c : s.RowCells(r)) texts += c.kind == CellKind::Text;
    }
    StringTable strings(texts);
    std::vector<QByteArray> sheets;
    for (int i = 0; i < book.SheetCount(); ++i) {
        QByteArray data;
        Biff b(data);
        WriteSheet(b, book.sheet(i), styles.sheetXf[i], strings, i == 0);
        sheets.push_back(std::move(data));
    }

    QByteArray globals;
    Biff b(globals);
    // Type 0x0005 marks the workbook globals; the sheets use 0x0010.
    b.Record(BOF, {0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0, 0x06, 0});
    b.Record(INTERFACEHDR, {0x04B0});
    b.Record(MMS, {0});
    b.Record(INTERFACEEND, {});
    b.Record(CODEPAGE, {0x04B0});
    b.Record(DSF, {0});
    b.Begin(TABID);
    // Tab ids 1..n, one per sheet.
    for (int i = 0; i < book.SheetCount(); ++i) b.U16(quint16(i + 1));
    b.End();
    b.Record(WINDOW1, {0x0000, 0x0000, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258});
    b.Record(BACKUP, {0});
    b.Record(HIDEOBJ, {0});
    b.Record(DATEMODE, {quint16(date1904 ? 1 : 0)});
    b.Record(PRECISION, {1});
    b.Record(BOOKBOOL, {0});

    const std::vector<int> sheetPosAt = WriteStylesAndSheets(b, styles, book, kBiff8);
    // The SST follows the BOUNDSHEETs; its EXTSST positions are stream positions because the
    // globals come first.
    WriteSst(b, strings);
    b.Record(EOF_, {});

    // Patches the globals before they are moved into the parts.
    PlaceSheets(b, sheetPosAt, sheets);
    std::vector<QByteArray> parts;
    parts.push_back(std::move(globals));
    for (QByteArray& s : sheets) parts.push_back(std::move(s));
    return parts;
}

}  // namespace

namespace {

// --- BIFF5 (Excel 5.0/95): texts as bytes of the code page GBK

enum : quint16 { LABEL5 = 0x0204, WINDOW2_5 = 0x023E, CODEPAGE_GBK = 936 };
// The BIFF5 limit for a cell text, in GBK bytes.
constexpr int kMaxLabel5 = 255;

// Throws naming where and the text itself when any character cannot be encoded.
QByteArray Gbk(QStringView text, const QString& where) {
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.encode(text);
    if (gbk.hasError())
        throw XlsError(QStringLiteral("%1的文字“%2”含有GBK编码不能表示的字符，不能保存为Excel 5.0/95格式。")
                           .arg(where, text.toString()));
    return bytes;
}

// A byte string with its length in 8 or 16 bits.
void Bytes8(Biff& b, const QByteArray& bytes) {
    // The length takes 8 bits; the callers cut the bytes to 255.
    b.U8(quint8(bytes.size()));
    b.Raw(bytes.constData(), int(bytes.size()));
}

void WriteFont5(Biff& b, const Font& f) {
    // The name is cut to 255 characters before encoding and to 255 bytes after it.
    const QByteArray name = Gbk(f.name.left(255), QStringLiteral("字体名")).left(255);
    b.Begin(FONT);
    b.U16(Twips(f.size));
    b.U16(f.bold ? 1 : 0);
    b.U16(0x7FFF);
    b.U16(f.bold ? 700 : 400);
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(Biff::Compressible(f.name) ? 0 : 134);
    b.U8(0);
    Bytes8(b, name);
    b.End();
}

// XF of BIFF5: font, format, type and parent, alignment, used attributes,
// the cell's pattern colours and borders.
void WriteXf5(Biff& b, int font, int format, quint16 flags, quint8 align, quint8 used, quint8 borders) {
    b.Begin(XF);
    b.U16(quint16(font));
    b.U16(quint16(format));
    b.U16(flags);
    b.U8(align);
    b.U8(used);
    const quint32 line = 1, black = 8;
    quint32 d1 = 0x20C0, d2 = 0;  // automatic pattern colours
    if (borders & BottomEdge) d1 |= (line << 22) | (black << 25);
    if (borders & TopEdge) d2 |= line | (black << 9);
    if (borders & LeftEdge) d2 |= (line << 3) | (black << 16);
    if (borders & RightEdge) d2 |= (line << 6) | (black << 23);
    b.U32(d1);
    b.U32(d2);
    b.End();
}

void FormatText5(Biff& b, const QString& f) { Bytes8(b, Gbk(f, QStringLiteral("数字格式")).left(255)); }
void SheetName5(Biff& b, const QString& name) { Bytes8(b, Gbk(name, QStringLiteral("工作表名"))); }
const BiffDialect kBiff5{WriteFont5, FormatText5, WriteXf5, SheetName5};

// Writes a BIFF5 sheet holding only text, number and Boolean cells, each as its own record. Texts
// go inline as GBK LABEL records of at most 255 bytes. It writes no ROW, COLINFO, blank or merge
// records.
QByteArray BookSheet(const Sheet& s, const std::vector<int>& xf, bool first) {
    QByteArray data;
    Biff b(data);
    b.Record(BOF, {0x0500, 0x0010, 0x0DBB, 0x07CC});
    const int rows = s.UsedRowCount(), columns = s.UsedColumnCount();
    // Rows and columns are written as 16-bit counts from the sheet's used size.
    b.Record(DIMENSIONS, {0, quint16(rows), 0, quint16(columns), 0});
    for (int r = 0; r < s.RowCount(); ++r) {
        for (const Sheet::Cell& cell : s.RowCells(r)) {
            if (cell.kind == CellKind::Text) {
                const QByteArray text =
                    Gbk(s.CellString(cell).toString(),
                        QStringLiteral("工作表“%1”的单元格%2").arg(s.Name(), Range::Cell(r, cell.column).ToText()));
                if (text.size() > kMaxLabel5)
                    throw XlsError(QStringLiteral("工作表“%1”的单元格%2的文字超过%3个字节，不能保存为Excel 5.0/95格式。")
                                       .arg(s.Name(), Range::Cell(r, cell.column).ToText())
                                       .arg(kMaxLabel5));
                b.Begin(LABEL5);
                b.U16(quint16(r));
                b.U16(quint16(cell.column));
                b.U16(quint16(xf[cell.style]));
                b.U16(quint16(text.size()));
                b.Raw(text.constData(), int(text.size()));
                b.End();
            } else if (cell.kind == CellKind::Number) {
                b.Begin(NUMBER);
                b.U16(quint16(r));
                b.U16(quint16(cell.column));
                b.U16(quint16(xf[cell.style]));
                // Numbers always take a full 8-byte NUMBER here; no RK.
                b.F64(s.CellNumber(cell));
                b.End();
            } else if (cell.kind == CellKind::Boolean) {
                b.Begin(BOOLERR);
                b.U16(quint16(r));
                b.U16(quint16(cell.column));
                b.U16(quint16(xf[cell.style]));
                b.U8(s.CellNumber(cell) != 0 ? 1 : 0);
                b.U8(0);
                b.End();
            }
        }
    }
    b.Begin(WINDOW2_5);
    b.U16(first ? 0x06B6 : 0x00B6);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    b.End();
    b.Record(EOF_, {});
    return data;
}

}  // namespace

// Builds one contiguous BIFF5 stream: the globals followed by every sheet. The sheets are built
// first, so the StyleTable is complete when the globals write it. DATEMODE follows the first
// sheet.
QByteArray BookStream(const Workbook& book) {
    if (book.SheetCount() == 0) throw XlsError(QStringLiteral("工作簿中没有工作表，不能保存。"));
    StyleTable styles;
    std::vector<QByteArray> sheets;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const Sheet& s = book.sheet(i);
        CheckSize(s);
        Workbook::CheckSheetName(s.Name());
        std::vector<int> map(size_t(s.StyleCount()));
        for (int id = 0; id < s.StyleCount(); ++id) map[id] = styles.Xf(s.StyleById(id));
        sheets.push_back(BookSheet(s, map, i == 0));
    }

    QByteArray globals;
    Biff b(globals);
    b.Record(BOF, {0x0500, 0x0005, 0x0DBB, 0x07CC});
    b.Record(CODEPAGE, {CODEPAGE_GBK});
    b.Record(WINDOW1, {0x0000, 0x0000, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258});
    b.Record(DATEMODE, {quint16(book.sheet(0).Date1904() ? 1 : 0)});
    b.Record(PRECISION, {1});
    const std::vector<int> sheetPosAt = WriteStylesAndSheets(b, styles, book, kBiff5);
    b.Record(EOF_, {});
    PlaceSheets(b, sheetPosAt, sheets);
    for (const QByteArray& s : sheets) globals += s;
    return globals;
}

namespace {
// Declared here, before SaveWorkbook and SaveDualWorkbook use it.
void Save(const std::vector<NamedStream>& streams, const QString& path);
}  // namespace

QByteArray WorkbookStream(const Workbook& book) {
    QByteArray stream;
    // The globals followed by the sheets, in the order StreamParts returns them.
    for (const QByteArray& part : StreamParts(book)) stream += part;
    return stream;
}

// A single stream named "Workbook", whose parts go to the compound file as they are.
void SaveWorkbook(const Workbook& book, const QString& path) { Save({{QStringLiteral("Workbook"), StreamParts(book)}}, path); }

void SaveDualWorkbook(const Workbook& book, const QString& path) {
    // Both streams go into one compound file. Building the "Book" stream can throw on text that
    // GBK cannot encode, before anything is saved.
    Save({{QStringLiteral("Workbook"), StreamParts(book)}, {QStringLiteral("Book"), {BookStream(book)}}}, path);
}

namespace {

// Every XlsError or FileError becomes a single XlsError naming the absolute native path. A
// FileError's detail is preferred over its message when present.
void Save(const std::vector<NamedStream>& streams, const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto fail = [&](const QString& why) {
        return XlsError(QStringLiteral("不能保存文件“%1”：%2。原有的文件没有改变。").arg(shown, why));
    };
    // Runs before any file is opened.
    files::RefuseReserved(path);
    // A workbook leaving the program holds ID and card numbers: it is written
    // into a new file beside the path, readable by its owner only, which then
    // takes the path's name, also where it replaces an older file: a link
    // at the path, also one changed since the check, is replaced, never
    // written through. A disk that keeps no permissions (a FAT memory stick)
    // takes it as it is.
    try {
        files::FileInPlace file(path);
        WriteCompoundStreams(file.Device(), streams);
        file.Commit();
    } catch (const XlsError& e) {
        throw fail(e.message());
    } catch (const files::FileError& e) {
        throw fail(e.detail().isEmpty() ? e.message() : e.detail());
    }
}

}  // namespace

// completeBaseName drops only the last suffix, so "a.b.xls" gives "a.b". The characters `:\/?*[]`
// are removed, along with leading and trailing apostrophes, and the result is cut to 31
// characters. The trailing apostrophes are stripped after the cut so that the cut cannot leave one
// at the end. For example, "'Q1/Q2'.xls" gives "Q1Q2". An empty result becomes "Sheet1".
QString SheetNameForFile(const QString& path) {
    QString name = QFileInfo(path).completeBaseName();
    for (QChar c : QStringLiteral(":\\/?*[]")) name.remove(c);
    while (name.startsWith('\'')) name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith('\'')) name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

}  // namespace xls
