#include "platform/xls/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/files/OpenUnreserved.h"
#include "platform/files/Reserved.h"
#include "platform/xls/CompoundFile.h"

namespace xls {
namespace {

// Record types
enum : quint16 {
    BOF = 0x0809, EOF_ = 0x000A, FILEPASS = 0x002F, CODEPAGE = 0x0042, DATEMODE = 0x0022, FORMAT = 0x041E,
    XF = 0x00E0, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, NUMBER = 0x0203, RK = 0x027E,
    MULRK = 0x00BD, LABELSST = 0x00FD, LABEL = 0x0204, RSTRING = 0x00D6, BOOLERR = 0x0205, FORMULA = 0x0006,
    STRING = 0x0207, MERGEDCELLS = 0x00E5, DIMENSIONS = 0x0200, BOF_BIFF2 = 0x0009, BOF_BIFF3 = 0x0209, BOF_BIFF4 = 0x0409
};
constexpr quint16 kWorkbookGlobals = 0x0005;
constexpr quint16 kWorksheet = 0x0010;

[[noreturn]] void Damaged(const QString& what) { throw XlsError(QStringLiteral("文件已损坏（%1）").arg(what)); }

QString Hex(quint16 type) { return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0')); }

// One record: its type and data. Every read is checked against its length.
struct Record {
    quint16 type = 0;
    const uchar* data = nullptr;
    int size = 0;

    void Need(qint64 at, qint64 n) const {
        if (at < 0 || n < 0 || at + n > size) Damaged(QStringLiteral("%1记录的长度不足").arg(Hex(type)));
    }
    quint8 U8(int at) const {
        Need(at, 1);
        return data[at];
    }
    quint16 U16(int at) const {
        Need(at, 2);
        return qFromLittleEndian<quint16>(data + at);
    }
    quint32 U32(int at) const {
        Need(at, 4);
        return qFromLittleEndian<quint32>(data + at);
    }
    double F64(int at) const {
        Need(at, 8);
        const quint64 bits = qFromLittleEndian<quint64>(data + at);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

// The records of a workbook stream, read through a window of the stream
// that moves along, so that a large stream is never held whole.
class Records {
public:
    explicit Records(const CompoundStream& stream) : stream_(stream), size_(stream.Size()) {}
    qsizetype Size() const { return size_; }
    // The record whose header is at `pos`; false when the stream ends there.
    // Its data stays valid until the next call.
    bool At(qsizetype pos, Record& r) {
        if (pos < 0 || pos > size_ - 4) return false;
        if (pos < start_ || pos + 4 > start_ + length_) Move(pos);
        const uchar* header = bytes_ + (pos - start_);
        r.type = qFromLittleEndian<quint16>(header);
        r.size = qFromLittleEndian<quint16>(header + 2);
        if (pos + 4 + r.size > start_ + length_) {
            if (r.size > size_ - pos - 4) Damaged(QStringLiteral("%1记录超出了工作簿的末尾").arg(Hex(r.type)));
            Move(pos);
            header = bytes_;
        }
        r.data = header + 4;
        return true;
    }

private:
    static constexpr qsizetype kWindow = 256 * 1024;  // more than the largest record

    // Moves the window to begin at `pos`.
    void Move(qsizetype pos) {
        if (window_.isEmpty()) window_.resize(qsizetype(std::min<qint64>(kWindow, size_)));
        start_ = pos;
        length_ = std::min<qsizetype>(window_.size(), size_ - pos);
        stream_.Read(pos, window_.data(), length_);
        bytes_ = reinterpret_cast<const uchar*>(window_.constData());
    }

    const CompoundStream& stream_;
    qsizetype size_;
    QByteArray window_;
    const uchar* bytes_ = nullptr;  // the window's bytes
    qsizetype start_ = 0, length_ = 0;
};

// A text that may go on from one record into the CONTINUE records after
// it (the shared strings, a formula's text result), taken record by record
// as it is read. Plain reads simply go on in the next record; a run of
// characters that does so starts the next record with a flags byte saying
// whether the characters go on as 8-bit or 16-bit ones.
class Pieces {
public:
    struct OutOfData {};

    // The record `first`, whose header is at `pos`, and the CONTINUE
    // records after it.
    Pieces(Records& records, qsizetype pos, const Record& first)
        : records_(records), data_(first.data), size_(first.size), next_(pos + 4 + first.size) {}
    // Where the records not yet taken begin.
    qsizetype End() const { return next_; }

    quint8 U8() {
        while (pos_ >= size_) Next();
        return data_[pos_++];
    }
    quint16 U16() {
        if (pos_ + 2 <= size_) {
            pos_ += 2;
            return qFromLittleEndian<quint16>(data_ + pos_ - 2);
        }
        const quint16 lo = U8();
        return quint16(lo | (U8() << 8));
    }
    quint32 U32() {
        const quint32 lo = U16();
        return lo | (quint32(U16()) << 16);
    }
    void Skip(qint64 n) {
        while (n > 0) {
            if (pos_ >= size_) Next();
            const qint64 step = std::min<qint64>(n, size_ - pos_);
            n -= step;
            pos_ += int(step);
        }
    }
    QString Chars(int count, bool wide) {
        QString s(count, Qt::Uninitialized);
        Chars(reinterpret_cast<char16_t*>(s.data()), count, wide);
        return s;
    }
    // Whether the next `count` 8-bit characters lie in the record at hand.
    bool Holds8(int count) const { return pos_ < size_ && pos_ + qint64(count) <= size_; }
    // Those characters as they are.
    void Bytes8(char* out, int count) {
        std::copy_n(data_ + pos_, count, out);
        pos_ += count;
    }
    // The characters into `out`, which has room for them.
    void Chars(char16_t* out, int count, bool wide) {
        if (count == 0) return;
        // Most texts lie in one record.
        if (pos_ < size_ && pos_ + qint64(count) * (wide ? 2 : 1) <= size_) {
            const uchar* from = data_ + pos_;
            if (wide) {
                qFromLittleEndian<quint16>(from, count, out);
                pos_ += 2 * count;
            } else {
                std::copy_n(from, count, out);
                pos_ += count;
            }
            return;
        }
        int done = 0;
        while (done < count) {
            if (pos_ >= size_) {
                Next();
                if (size_ == 0) continue;
                wide = data_[0] & 1;
                pos_ = 1;
                continue;
            }
            const int take = std::min((size_ - pos_) / (wide ? 2 : 1), count - done);
            if (take == 0) {  // an odd byte left over: the characters go on in the next record
                pos_ = size_;
                continue;
            }
            const uchar* from = data_ + pos_;
            if (wide) {
                qFromLittleEndian<quint16>(from, take, out + done);
            } else {
                for (int i = 0; i < take; ++i) out[done + i] = from[i];
            }
            done += take;
            pos_ += take * (wide ? 2 : 1);
        }
    }

private:
    // Moves to the next CONTINUE record.
    void Next() {
        Record r;
        if (!records_.At(next_, r) || r.type != CONTINUE) throw OutOfData{};
        data_ = r.data;
        size_ = r.size;
        pos_ = 0;
        next_ += 4 + r.size;
    }

    Records& records_;
    const uchar* data_;
    int size_;
    int pos_ = 0;
    qsizetype next_;
};

// Number formats Excel does not write into the file. Ids 27 to 36 and 50 to
// 58 depend on the language of Excel; these are the Chinese (PRC) ones.
QString BuiltInFormat(int id) {
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0_);(#,##0)");
    case 38: return QStringLiteral("#,##0_);[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00_);(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00_);[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

QString ErrorText(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QStringLiteral("#ERROR(%1)").arg(code);
    }
}

// A number kept in 30 bits: an integer or the high bits of a double, either
// possibly divided by 100.
double RkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 1 ? v / 100 : v;
}

// 8-bit texts: Latin-1 in BIFF8 (the low bytes of UTF-16), the workbook's
// code page in BIFF5. The converter is made when a text is first decoded:
// a BIFF8 file needs none, and one costs the process more than a megabyte.
class CodePage {
public:
    void Set(quint16 codePage) {
        codePage_ = codePage;
        decoder_.reset();
    }
    void Check() {
        if (!Decoder().isValid())
            throw XlsError(QStringLiteral("文件的字符编码无法识别（代码页%1）").arg(codePage_));
    }
    QString Decode(const uchar* p, int n) {
        QStringDecoder& decoder = Decoder();
        decoder.resetState();
        return decoder.decode(QByteArrayView(p, n));
    }

private:
    QStringDecoder& Decoder() {
        if (!decoder_) {
            const char* name = Name(codePage_);
            decoder_.emplace(name ? QStringDecoder(name) : QStringDecoder());
        }
        return *decoder_;
    }
    static const char* Name(quint16 codePage) {
        switch (codePage) {
        case 367: case 1252: case 32769: return "windows-1252";
        case 437: return "IBM437";
        case 850: return "IBM850";
        case 874: return "windows-874";
        case 932: return "Shift_JIS";
        case 936: return "GBK";
        case 949: return "windows-949";
        case 950: return "Big5";
        case 1250: return "windows-1250";
        case 1251: return "windows-1251";
        case 1253: return "windows-1253";
        case 1254: return "windows-1254";
        case 1255: return "windows-1255";
        case 1256: return "windows-1256";
        case 1257: return "windows-1257";
        case 1258: return "windows-1258";
        case 10000: case 32768: return "macintosh";
        default: return nullptr;
        }
    }

    quint16 codePage_ = 1252;
    std::optional<QStringDecoder> decoder_;
};

struct BoundSheet {
    quint32 pos = 0;
    QString name;
};

// What the workbook globals say for the sheets.
struct Globals {
    bool biff8 = true;
    bool date1904 = false;
    CodePage codePage;
    std::shared_ptr<TextStore> strings = std::make_shared<TextStore>();  // shared strings
    std::vector<quint16> xfFormat;     // number format of each XF
    QHash<int, QString> formats;       // formats the file defines
    std::vector<BoundSheet> sheets;    // worksheets in tab order
    qsizetype end = 0;                 // stream position after the globals

    QString FormatOf(quint16 xf) const {
        if (xf >= xfFormat.size()) return QStringLiteral("General");
        const int id = xfFormat[xf];
        const auto it = formats.constFind(id);
        return it != formats.constEnd() ? *it : BuiltInFormat(id);
    }
    // A text of 8-bit or 16-bit characters inside one record: count at
    // `at`, then (BIFF8) a flags byte, then the characters.
    QString Text(const Record& r, int at, bool shortCount) {
        const int count = shortCount ? r.U8(at) : r.U16(at);
        at += shortCount ? 1 : 2;
        bool wide = false;
        if (biff8) wide = r.U8(at++) & 1;
        r.Need(at, qint64(count) * (wide ? 2 : 1));
        if (!biff8) return codePage.Decode(r.data + at, count);
        if (!wide) return QString::fromLatin1(reinterpret_cast<const char*>(r.data + at), count);
        QString s(count, Qt::Uninitialized);
        qFromLittleEndian<quint16>(r.data + at, count, s.data());
        return s;
    }
};

// The shared strings: the SST record at `pos` and the CONTINUE records
// after it, their characters written straight into the store. Where the
// records after them begin.
qsizetype ReadSharedStrings(Records& records, qsizetype pos, const Record& sst, Globals& g) {
    const quint32 count = sst.U32(4);
    TextStore& strings = *g.strings;
    Pieces pieces(records, pos, sst);
    try {
        pieces.Skip(8);
        for (quint32 i = 0; i < count; ++i) {
            const int chars = pieces.U16();
            const quint8 flags = pieces.U8();
            const int runs = flags & 0x08 ? pieces.U16() : 0;
            const quint32 phonetic = flags & 0x04 ? pieces.U32() : 0;
            const bool wide = flags & 0x01;
            if (!wide && pieces.Holds8(chars)) {
                pieces.Bytes8(strings.AppendLatin1(chars), chars);  // the most common case, copied as it is
            } else {
                char16_t* to = strings.AppendUtf16(chars);
                try {
                    pieces.Chars(to, chars, wide);
                } catch (const Pieces::OutOfData&) {
                    strings.RemoveLast();
                    throw;
                }
                strings.Narrow();
            }
            pieces.Skip(4 * qint64(runs) + phonetic);
        }
    } catch (const Pieces::OutOfData&) {
        // A table cut short: the strings read so far stand; a cell that
        // refers to a missing one is refused.
    }
    return pieces.End();
}

Globals ReadGlobals(Records& records) {
    Globals g;
    Record r;
    if (!records.At(0, r)) Damaged(QStringLiteral("工作簿是空的"));
    if (r.type == BOF_BIFF2 || r.type == BOF_BIFF3 || r.type == BOF_BIFF4)
        throw XlsError(QStringLiteral("文件是Excel 4.0或更早版本的格式，不能读取"));
    if (r.type != BOF || r.U16(2) != kWorkbookGlobals) Damaged(QStringLiteral("工作簿的开头无效"));
    const quint16 version = r.U16(0);
    if (version != 0x0600 && version != 0x0500) Damaged(QStringLiteral("工作簿的版本无效"));
    g.biff8 = version == 0x0600;
    std::vector<std::pair<quint32, QByteArray>> rawNames;  // BIFF5: decoded once the code page is known
    std::vector<std::pair<int, QByteArray>> rawFormats;
    qsizetype pos = 4 + r.size;
    for (qsizetype next;; pos = next) {
        if (!records.At(pos, r)) Damaged(QStringLiteral("工作簿的全局部分没有结束"));
        next = pos + 4 + r.size;
        if (r.type == EOF_) break;
        switch (r.type) {
        case FILEPASS: throw XlsError(QStringLiteral("工作簿设有密码"));
        case CODEPAGE: g.codePage.Set(r.U16(0)); break;
        case DATEMODE: g.date1904 = r.U16(0) != 0; break;
        case XF: g.xfFormat.push_back(r.U16(2)); break;
        case FORMAT:
            if (g.biff8) {
                g.formats.insert(r.U16(0), g.Text(r, 2, false));
            } else {
                const int n = r.U8(2);
                r.Need(3, n);
                rawFormats.push_back({r.U16(0), QByteArray(reinterpret_cast<const char*>(r.data + 3), n)});
            }
            break;
        case BOUNDSHEET: {
            if (r.U8(5) != 0) break;  // a chart, macro or module sheet
            if (g.biff8) {
                g.sheets.push_back({r.U32(0), g.Text(r, 6, true)});
            } else {
                const int n = r.U8(6);
                r.Need(7, n);
                g.sheets.push_back({r.U32(0), QString()});
                rawNames.push_back({quint32(g.sheets.size() - 1), QByteArray(reinterpret_cast<const char*>(r.data + 7), n)});
            }
            break;
        }
        case SST:
            if (g.biff8) next = ReadSharedStrings(records, pos, r, g);
            break;
        default: break;
        }
    }
    g.end = pos + 4 + r.size;
    if (!g.biff8) {
        g.codePage.Check();
        for (const auto& [i, raw] : rawNames)
            g.sheets[i].name = g.codePage.Decode(reinterpret_cast<const uchar*>(raw.constData()), int(raw.size()));
        for (const auto& [id, raw] : rawFormats)
            g.formats.insert(id, g.codePage.Decode(reinterpret_cast<const uchar*>(raw.constData()), int(raw.size())));
    }
    return g;
}

// What is left for the sheets still to read. Sheets do not share records,
// so together they cannot read more than the stream holds. The model keeps
// the cells present and an entry for every row up to a sheet's last one: a
// file may not ask for more cells and rows than a few whole columns plus a
// few per byte, however many sheets it lists.
struct Budget {
    qsizetype bytes = 0;
    qint64 room = 0;  // cells and rows
};

// The model style of each XF, worked out once per sheet that uses it.
struct StyleCache {
    explicit StyleCache(size_t xfs) : style(xfs, 0), sheet(xfs, -1) {}
    std::vector<std::uint16_t> style;
    std::vector<int> sheet;  // the sheet `style` is for
};

// Puts one worksheet's cells into the model.
class SheetReader {
public:
    SheetReader(Globals& g, Sheet& sheet, int index, std::vector<ErrorCell>* errors, StyleCache& styles)
        : g_(g), sheet_(sheet), index_(index), errors_(errors), styles_(styles) {}

    // Reads from the sheet's BOF to its EOF.
    void Read(Records& records, qsizetype pos, Budget& budget) {
        Record r;
        int depth = 0;
        QList<Range> merges;
        for (qsizetype next;; pos = next) {
            if (!records.At(pos, r)) Damaged(QStringLiteral("工作表“%1”没有结束").arg(sheet_.Name()));
            next = pos + 4 + r.size;
            budget.bytes -= 4 + r.size;
            if (budget.bytes < 0) Damaged(QStringLiteral("工作表的位置互相重叠"));
            if (sheet_.RowCount() > rows_ || cells_ > 0) {
                budget.room -= sheet_.RowCount() - rows_ + cells_;
                rows_ = sheet_.RowCount();
                cells_ = 0;
                if (budget.room < 0) Damaged(QStringLiteral("工作表的行数与文件的大小不符"));
            }
            if (r.type == BOF) {
                ++depth;  // the sheet's own, or that of a chart inside it
                continue;
            }
            if (r.type == EOF_ && --depth == 0) break;
            if (depth != 1) continue;
            switch (r.type) {
            case NUMBER: Number(r.U16(0), r.U16(2), r.U16(4), r.F64(6)); break;
            case RK: Number(r.U16(0), r.U16(2), r.U16(4), RkValue(r.U32(6))); break;
            case MULRK: {
                if (r.size < 12 || (r.size - 6) % 6 != 0) Damaged(QStringLiteral("MULRK记录的长度无效"));
                const int row = r.U16(0), first = r.U16(2);
                for (int i = 0; i < (r.size - 6) / 6; ++i) Number(row, first + i, r.U16(4 + 6 * i), RkValue(r.U32(6 + 6 * i)));
                break;
            }
            case LABELSST: {
                const quint32 i = r.U32(6);
                if (i >= quint32(g_.strings->Count())) Damaged(QStringLiteral("单元格引用的共享字符串不存在"));
                const int column = r.U16(2);
                Cell(column);
                sheet_.SetSharedText(r.U16(0), column, int(i), Style(r.U16(4)));
                ++cells_;
                break;
            }
            case LABEL:
            case RSTRING: Text(r.U16(0), r.U16(2), r.U16(4), g_.Text(r, 6, false)); break;
            case BOOLERR:
                if (r.U8(7)) Error(r.U16(0), r.U16(2), r.U8(6));
                else Boolean(r.U16(0), r.U16(2), r.U16(4), r.U8(6) != 0);
                break;
            case FORMULA: Formula(r); break;
            case STRING:
                if (pending_) next = FormulaText(records, pos, r);
                break;
            case DIMENSIONS:
                // room for the rows the file states, before the first cell;
                // only as far as the budget allows, as a file may state more
                // (a record too short to state them is left alone)
                if (sheet_.RowCount() == 0 && r.size >= (g_.biff8 ? 8 : 4)) {
                    const qint64 rows = g_.biff8 ? r.U32(4) : r.U16(2);
                    sheet_.Reserve(int(std::min({rows, qint64(kMaxRows), budget.room})));
                }
                break;
            case MERGEDCELLS:
                for (int i = 0, n = r.U16(0); i < n; ++i) {
                    const int at = 2 + 8 * i;
                    const Range m{r.U16(at), r.U16(at + 4), r.U16(at + 2), r.U16(at + 6)};
                    if (m.firstRow <= m.lastRow && m.firstColumn <= m.lastColumn && m.lastColumn < kMaxColumns &&
                        !(m.firstRow == m.lastRow && m.firstColumn == m.lastColumn))
                        merges << m;
                }
                break;
            default: break;
            }
        }
        sheet_.AppendMerges(merges);
    }

private:
    // Where the text of a formula's result goes, when its STRING record
    // comes.
    struct Pending {
        int row, column;
        quint16 xf;
    };

    void Cell(int column) {
        pending_.reset();
        if (column >= kMaxColumns) Damaged(QStringLiteral("单元格的列号超出256列"));
    }
    std::uint16_t Style(quint16 xf) {
        if (xf >= styles_.style.size()) return 0;
        if (styles_.sheet[xf] != index_) {
            xls::Style s;
            s.numberFormat = g_.FormatOf(xf);
            styles_.style[xf] = sheet_.AddStyle(s);
            styles_.sheet[xf] = index_;
        }
        return styles_.style[xf];
    }
    void Number(int row, int column, quint16 xf, double v) {
        Cell(column);
        if (!std::isfinite(v)) return Error(row, column, 0x24);
        sheet_.SetNumber(row, column, v, Style(xf));
        ++cells_;
    }
    void Text(int row, int column, quint16 xf, const QString& text) {
        Cell(column);
        sheet_.SetText(row, column, text, Style(xf));
        ++cells_;
    }
    void Boolean(int row, int column, quint16 xf, bool v) {
        Cell(column);
        sheet_.SetBoolean(row, column, v, Style(xf));
        ++cells_;
    }
    void Error(int row, int column, quint8 code) {
        Cell(column);
        sheet_.Clear(row, column);
        if (errors_) errors_->push_back({index_, row, column, ErrorText(code)});
    }
    // The result the file keeps for a formula: a number, or a marker in
    // the top bytes for a text (in the STRING record that follows), a
    // true/false, an error or an empty text.
    void Formula(const Record& r) {
        const int row = r.U16(0), column = r.U16(2);
        const quint16 xf = r.U16(4);
        if (r.U16(12) != 0xFFFF) return Number(row, column, xf, r.F64(6));
        switch (r.U8(6)) {
        case 0:
            Cell(column);
            sheet_.Clear(row, column);
            pending_ = Pending{row, column, xf};
            break;
        case 1: Boolean(row, column, xf, r.U8(8) != 0); break;
        case 2: Error(row, column, r.U8(8)); break;
        case 3: Text(row, column, xf, QString()); break;
        default: Damaged(QStringLiteral("公式结果的类型无效"));
        }
    }
    // The text of a formula's result: the STRING record at `pos` and (BIFF8)
    // the CONTINUE records after it. Where the records after them begin.
    qsizetype FormulaText(Records& records, qsizetype pos, const Record& r) {
        const Pending p = *pending_;
        QString text;
        qsizetype next = pos + 4 + r.size;
        if (g_.biff8) {
            Pieces pieces(records, pos, r);
            try {
                const int chars = pieces.U16();
                text = pieces.Chars(chars, pieces.U8() & 1);
            } catch (const Pieces::OutOfData&) {
                Damaged(QStringLiteral("公式的文字结果不完整"));
            }
            next = pieces.End();
        } else {
            const int n = r.U16(0);
            r.Need(2, n);
            text = g_.codePage.Decode(r.data + 2, n);
        }
        Text(p.row, p.column, p.xf, text);
        return next;
    }

    Globals& g_;
    Sheet& sheet_;
    int index_;
    std::vector<ErrorCell>* errors_;
    StyleCache& styles_;
    std::optional<Pending> pending_;
    int rows_ = 0;    // rows of the sheet counted against the budget
    qint64 cells_ = 0;  // cells written since the budget last counted them
};

Workbook ReadStream(const CompoundStream& stream, std::vector<ErrorCell>* errors) {
    Records records(stream);
    Globals g = ReadGlobals(records);
    Workbook book;
    Budget budget{records.Size() - g.end, 8 * qint64(kMaxRows) + 8 * qint64(records.Size())};
    StyleCache styles(g.xfFormat.size());
    for (const BoundSheet& b : g.sheets) {
        Record r;
        if (!records.At(qsizetype(b.pos), r) || r.type != BOF)
            Damaged(QStringLiteral("工作表“%1”的位置无效").arg(b.name));
        if (r.U16(2) != kWorksheet) continue;  // a dialog or chart sheet after all
        Sheet& sheet = book.AppendSheet(b.name);
        sheet.SetDate1904(g.date1904);
        sheet.ShareTexts(g.strings);
        SheetReader(g, sheet, book.SheetCount() - 1, errors, styles).Read(records, qsizetype(b.pos), budget);
    }
    if (book.SheetCount() == 0) throw XlsError(QStringLiteral("文件中没有工作表"));
    return book;
}

}  // namespace

Workbook ReadWorkbook(const QString& path, std::vector<ErrorCell>* errors) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto fail = [&](const QString& why) { return XlsError(QStringLiteral("不能读取Excel文件“%1”：%2。").arg(shown, why)); };
    if (errors) errors->clear();
    files::RefuseReserved(path);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw fail(QStringLiteral("文件不存在"));
    QFile f(path);
    if (QString reason; !files::OpenUnreserved(f, QIODevice::ReadOnly | QIODevice::Unbuffered, &reason))
        throw fail(QStringLiteral("文件不能打开（%1）").arg(reason));
    try {
        if (f.size() == 0) throw XlsError(QStringLiteral("文件是空的"));
        if (f.peek(4) == QByteArray("PK\x03\x04"))
            throw XlsError(QStringLiteral("文件是Excel 2007及以后版本的工作簿（.xlsx），不是Excel 97-2003工作簿"));
        const CompoundFileReader container(f);
        CompoundStream stream;
        if (container.HasStream(QStringLiteral("Workbook"))) stream = container.Open(QStringLiteral("Workbook"));
        else if (container.HasStream(QStringLiteral("Book"))) stream = container.Open(QStringLiteral("Book"));
        else if (container.HasStream(QStringLiteral("EncryptedPackage"))) throw XlsError(QStringLiteral("工作簿设有密码"));
        else throw XlsError(QStringLiteral("文件中没有Excel工作簿"));
        return ReadStream(stream, errors);
    } catch (const XlsError& e) {
        if (errors) errors->clear();
        throw fail(e.message());
    } catch (const std::bad_alloc&) {
        if (errors) errors->clear();
        throw fail(QStringLiteral("内存不足"));
    }
}

}  // namespace xls
