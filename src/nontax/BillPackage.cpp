/*
 * Turns export rows into non-tax bill XML and packs it, base64-encoded, into a zip archive.
 * WriteBillXml pulls rows through a callback, groups up to three adjacent rows of one payer into a
 * bill, writes lines straight into a buffer through Line, and hands the buffer to drain in pieces.
 * PackageFile then needs Append for each piece, then Pack, then Place, in that order; Undo, also
 * run by the destructor, removes what is left.
 */
#include "nontax/BillPackage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string_view>

#include "common/Base64Text.h"
#include "platform/db/DbError.h"
#include "platform/db/Utf8.h"
#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/Replacing.h"
#include "platform/ui/PickList.h"
#include "platform/zip/ZipArchive.h"

namespace nontax {
namespace {

// Compared with a non-student row's trimmed payment mode to decide whether its account lines are
// written.
const QString kTransfer = QStringLiteral("转账缴款");

// Writes an ASCII character at `out`, one of the five of markup as its
// entity; returns the end of what it wrote.
char* EscapedAscii(char* out, char16_t c) {
    const char* escape = nullptr;
    switch (c) {
    case '&': escape = "&amp;"; break;
    case '<': escape = "&lt;"; break;
    case '>': escape = "&gt;"; break;
    case '\'': escape = "&apos;"; break;
    case '"': escape = "&quot;"; break;
    // Any other unit is copied as one byte, so callers pass only ASCII.
    default: *out++ = char(c); return out;
    }
    while (*escape) *out++ = *escape++;
    return out;
}

// The longest a unit of a value grows to: "&apos;" (a unit outside ASCII
// takes at most three bytes).
constexpr qsizetype kLongest = 6;

// Writes the value's UTF-8 at `out`, which has room for kLongest bytes a
// unit, with the five characters of markup escaped; a surrogate without
// its pair takes QString's own encoding. Returns the end of what it wrote.
char* WriteEscaped(char* out, const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    // The fast writer returns null when a lone surrogate stops it; out is unchanged here, so the
    // fallback rewrites from the same start.
    if (char* end = db::WriteUtf8<db::LoneSurrogate::Stop>(units, units + text.size(), out, EscapedAscii)) return end;
    // toUtf8 keeps every byte of a multibyte sequence at 0x80 or above, so only real ASCII reaches
    // the escaper.
    for (const char c : text.toUtf8()) {
        if (static_cast<unsigned char>(c) < 0x80) out = EscapedAscii(out, char16_t(c));
        else *out++ = c;
    }
    return out;
}

char* Write(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

QByteArray Escaped(const QString& text) {
    // Sized for six bytes a unit, then cut to what was written: "a&b" reserves 18 bytes and keeps
    // 7.
    QByteArray out(text.size() * kLongest, Qt::Uninitialized);
    out.truncate(WriteEscaped(out.data(), text) - out.constData());
    return out;
}

// The rows of one bill.
struct Rows {
    const BillRow* first;
    const BillRow* last;
    const BillRow* begin() const { return first; }
    const BillRow* end() const { return last; }
};

bool IsAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F) return false;
    return true;
}

// Lines of a bill, each written straight into the document: its indent
// (two spaces a level), a tag and, for an element, its value.
class Line {
public:
    // The caller's room must bound the tag and escaped value; the indent is filled at once and
    // out_ continues after it.
    Line(QByteArray& xml, int depth, qsizetype room) : xml_(xml), at_(xml.size()) {
        xml.resize(at_ + depth * 2 + room);
        out_ = std::fill_n(xml.data() + at_, depth * 2, ' ');
    }
    // A temporary Line dies at the end of its full expression, after every <<, and cuts the unused
    // room there.
    ~Line() { xml_.truncate(out_ - xml_.constData()); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    Line& operator<<(std::string_view text) {
        out_ = Write(out_, text);
        return *this;
    }
    template <std::size_t N>
    Line& operator<<(const char (&text)[N]) {
        return *this << std::string_view(text, N - 1);
    }
    Line& operator<<(const QString& value) {
        out_ = WriteEscaped(out_, value);
        return *this;
    }

private:
    QByteArray& xml_;
    qsizetype at_;
    char* out_;
};

// An element with a text value on a line of its own.
void Element(QByteArray& xml, int depth, std::string_view tag, const QString& value) {
    // The angle brackets, the slash and CRLF take 7 bytes besides two copies of the tag: a tag of
    // 6 and a value of 10 reserve 19 + 60 = 79.
    Line(xml, depth, 2 * qsizetype(tag.size()) + 7 + value.size() * kLongest)
        << "<" << tag << ">" << value << "</" << tag << ">\r\n";
}

void Open(QByteArray& xml, int depth, std::string_view tag) {
    Line(xml, depth, qsizetype(tag.size()) + 4) << "<" << tag << ">\r\n";
}
void Close(QByteArray& xml, int depth, std::string_view tag) {
    Line(xml, depth, qsizetype(tag.size()) + 5) << "</" << tag << ">\r\n";
}

// One bill from its rows (one to three).
void Bill(QByteArray& xml, Rows items, const BillSettings& s, const QString& inputDate) {
    const BillRow& first = *items.begin();
    const bool students = s.kind == ExportKind::Students;
    const QString billNo = ui::Trimmed(first.billNo);
    // Only student bills from cash that have a number carry it, and isprint follows the same flag.
    const bool numbered = students && s.source == ExportSource::Cash && !billNo.isEmpty();
    const QString payMode = s.paymentMode == QStringLiteral("1") ? QStringLiteral("现金缴款") : ui::Trimmed(first.payMode);
    bool account = false;
    // Account lines need setting "2": for students any source but cash, for other payers only the
    // transfer mode.
    if (s.paymentMode == QStringLiteral("2")) {
        if (!students) account = payMode == kTransfer;
        else account = s.source != ExportSource::Cash;
    }
    // A non-ASCII bill number or item code throws, naming the row's payer, before anything of the
    // bill is written.
    for (const BillRow& r : items)
        if ((numbered && !IsAscii(billNo)) || !IsAscii(ui::Trimmed(r.itemCode)))
            throw db::DbError(QStringLiteral("缴款人%1的票号或项目编号含有非ASCII字符，不能导出。").arg(ui::Trimmed(r.name)));
    db::Money amount;
    for (const BillRow& r : items) amount += r.amount;

    Open(xml, 1, "nontaxbill");
    if (numbered) Element(xml, 2, "nontaxbillid", billNo);
    Element(xml, 2, "agencycode", s.agencyCode);
    Element(xml, 2, "admdivcode", s.regionCode);
    // The trailing space is written for non-students too.
    Element(xml, 2, "payacctname", ui::Trimmed(first.name) + ' ' + (students ? ui::Trimmed(first.className) : QString()));
    if (account) {
        Element(xml, 2, "payacctno", ui::Trimmed(first.account));
        Element(xml, 2, "payacctbank", students ? ui::Trimmed(s.bankBox) : ui::Trimmed(first.bank));
    }
    Element(xml, 2, "paymodename", payMode);
    Element(xml, 2, "payinmetname", ui::Trimmed(first.payInMethod));
    Element(xml, 2, "inputdate", inputDate);
    Element(xml, 2, "amount", BillAmount(amount));
    Element(xml, 2, "isprint", numbered ? QStringLiteral("true") : QStringLiteral("false"));
    for (const BillRow& r : items) {
        Open(xml, 2, "item");
        Element(xml, 3, "nontaxcode", ui::Trimmed(r.itemCode));
        Element(xml, 3, "numbers", BillQuantity(r.quantity));
        Element(xml, 3, "amount", BillAmount(r.amount));
        Close(xml, 2, "item");
    }
    Close(xml, 1, "nontaxbill");
}

// Rounds whole hundredths to a multiple of step, half away from zero.
std::int64_t RoundTo(std::int64_t hundredths, std::int64_t step) {
    // -125 with step 10: (125 + 5) / 10 * 10 = 130, returned as -130.
    const std::int64_t a = hundredths < 0 ? -hundredths : hundredths;
    const std::int64_t r = (a + step / 2) / step * step;
    return hundredths < 0 ? -r : r;
}

}  // namespace

QByteArray BillXml(const QList<BillRow>& rows, const BillSettings& s, int* bills, const std::function<void()>& tick) {
    qsizetype at = 0;
    QByteArray xml;
    WriteBillXml(
        [&](BillRow& row) {
            if (at == rows.size()) return false;
            row = rows[at++];
            return true;
        },
        s, [&](const QByteArray& part) { xml += part; }, bills, tick);
    return xml;
}

void WriteBillXml(const NextBillRow& next, const BillSettings& s, const std::function<void(const QByteArray&)>& drain,
                  int* bills, const std::function<void()>& tick) {
    // Pieces go to drain once the buffer reaches 64 KiB; 4096 more bytes are reserved for the bill
    // that crosses that size.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray xml;
    xml.reserve(kPiece + 4096);
    xml += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const QByteArray uri = Escaped(s.namespaceUri);
    xml += "<root xmlns=\"" + uri + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
           uri + " importNontaxBillInfos.xsd\">\r\n";
    const bool byId = s.kind == ExportKind::Students;
    int count = 0;
    // the bills of a list mostly share their date: the form of a text or a
    // day is made once for a run of equal ones
    QVariant lastDate;
    QString lastForm;
    // items[0] holds a bill's first row; later rows fill items[1..3], and the row that opens the
    // next bill waits in items[size].
    BillRow items[4];  // a bill's rows and the row after them
    bool more = next(items[0]);
    while (more) {
        const QVariant& date = items[0].date;
        // Only text and QDate values are cached; a date-time is formatted again for every bill.
        const bool plain = date.typeId() == QMetaType::QString || date.typeId() == QMetaType::QDate;
        if (count == 0 || !plain || date.typeId() != lastDate.typeId() || date.isNull() != lastDate.isNull() ||
            date != lastDate) {
            lastForm = BillDate(date);
            lastDate = date;
        }
        // Only adjacent rows with an equal key join: A, A, A, A, B give bills AAA, A and B.
        const QString key = ui::Trimmed(byId ? items[0].idnum : items[0].name);
        int size = 1;
        more = false;
        while (next(items[size])) {
            // a fourth row of the payer opens the next bill
            more = size == 3 || ui::Trimmed(byId ? items[size].idnum : items[size].name) != key;
            if (more) break;
            ++size;
        }
        Bill(xml, {items, items + size}, s, lastForm);
        ++count;
        if (tick)
            for (int n = 0; n < size; ++n) tick();
        // The waiting row becomes the next bill's first.
        if (more) std::swap(items[0], items[size]);
        if (xml.size() >= kPiece) {
            drain(xml);
            xml.resize(0);
        }
    }
    // The closing tag goes in the last piece, so drain runs at least once, even with no bills.
    xml += "</root>\r\n";
    drain(xml);
    if (bills) *bills = count;
}

QString BillAmount(db::Money amount) { return amount.ToFixed(); }

QString BillQuantity(db::Money quantity) {
    // 123.45 is 12345 hundredths, in the 100-to-999 range, and rounds to 12300; 1.27 is 127 and
    // rounds to 130; the chop then drops the zero second decimal.
    const std::int64_t h = quantity.Fen();
    const std::int64_t a = h < 0 ? -h : h;
    // three significant digits leave no decimal from 100 to 999
    const bool whole = a >= 10000 && a < 100000;
    // a whole number of tenths: the second decimal is 0
    return db::Money::FromFen(RoundTo(h, whole ? 100 : 10)).ToFixed().chopped(1);
}

QString BillDate(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QStringLiteral("1899-12-30");
    QDateTime at;
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime) at = value.toDateTime();
    else {
        // a day, or a day and its time ("2024-09-04 10:15:30", "2024-09-04T10:15:30.000")
        QString text = value.toString().trimmed();
        if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
        // Ten characters or fewer are read as a day at midnight; text that will not parse leaves
        // an invalid date-time and throws below.
        if (text.size() <= 10) at = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        else at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!at.isValid()) throw db::DbError(QStringLiteral("票据日期不正确：%1").arg(value.toString().trimmed()));
    }
    // Midnight gives the day alone; 2024-09-04 10:15:30 gives 2024-09-04T10:15:30.000Z.
    if (at.time() == QTime(0, 0)) return at.date().toString(QStringLiteral("yyyy-MM-dd"));
    return at.date().toString(QStringLiteral("yyyy-MM-dd")) + 'T' + at.time().toString(QStringLiteral("hh:mm:ss.zzz")) +
           'Z';
}

QString WithExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the part of the file name after its last dot is replaced: C:/out/bills.zip with .b64
    // gives C:/out/bills.b64.
    const qsizetype dot = name.lastIndexOf('.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = path.left(path.size() - name.size());
    return folder + base + extension;
}

QByteArray PackageBase64(const QByteArray& xml) { return EncodeBase64Bytes(xml); }

QList<QByteArray> PackageEntryNames(const QString& zipPath) {
    const QString name = QFileInfo(WithExtension(zipPath, QStringLiteral(".b64"))).fileName();
    QList<QByteArray> names{ToGbk(name)};
    // The GBK name comes first and is the one Pack uses; the UTF-8 name is added only when its
    // bytes differ.
    if (name.toUtf8() != names.first()) names << name.toUtf8();
    return names;
}

PackageFile::~PackageFile() {
    // Undo may throw; swallowing the exception keeps the destructor from throwing.
    try {
        Undo();
    } catch (...) {
    }
}

void PackageFile::Write(const QByteArray& xml) {
    Append(xml);
    Pack();
    Place();
}

// A free name beside the archive.
QString PackageFile::Spare() const { return files::FreeNameBeside(path_); }

void PackageFile::WriteBase64(const QByteArray& text) {
    if (base64_->write(text) != text.size())
        throw files::FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)),
                               base64_->errorString());
}

void PackageFile::Append(const QByteArray& xml) {
    if (!base64_) {
        // Opened on first use; NewOnly fails rather than reuse an existing file, and a failure
        // resets base64_ so a later call starts again.
        base64_ = std::make_unique<QFile>(Spare());
        // the bills name students and their cards: the owner's only
        if (!base64_->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QString reason = base64_->errorString();
            base64_.reset();
            throw files::FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)), reason);
        }
    }
    carry_ += xml;
    // Only whole 3-byte groups are encoded, so no padding appears mid-stream: appending 10 bytes
    // writes 12 characters and carries 1.
    const qsizetype whole = carry_.size() / 3 * 3;
    const QByteArray text = EncodeBase64Bytes(carry_.first(whole));
    carry_.remove(0, whole);
    WriteBase64(text);
}

void PackageFile::Pack() {
    // With nothing appended, this still opens the file, so an empty entry is packed.
    if (!base64_) Append(QByteArray());
    WriteBase64(EncodeBase64Bytes(carry_));
    carry_.clear();
    base64_->close();
    if (base64_->error() != QFileDevice::NoError)
        throw files::FileError(QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path_)),
                               base64_->errorString());
    const QString fresh = Spare();
    try {
        earlier_.KeepEarlier();
        // The new archive starts as a copy of the old one, keeping its other entries; the target
        // stays untouched until Place.
        if (QFileInfo::exists(path_)) files::CopyFileTo(path_, fresh);
        ziparchive::AddFileAs(fresh, base64_->fileName(), PackageEntryNames(path_).first(), 6);
        packed_ = fresh;
    } catch (...) {
        // On failure the copy is removed and earlier_ undone before the exception goes on.
        files::RemoveUnlessReserved(fresh);
        earlier_.Undo();  // not placed: the archive is left alone
        throw;
    }
}

void PackageFile::DropBase64() {
    if (base64_) base64_->remove();
    base64_.reset();
    carry_.clear();
}

void PackageFile::Place() {
    // The temporary base64 file is removed before the move, whatever its outcome.
    DropBase64();
    try {
        // packed_ is cleared only after the move succeeds, so a failed move still drops the copy.
        files::MoveOver(packed_, path_);
        packed_.clear();
        earlier_.Placed();
    } catch (...) {
        Drop(packed_);
        earlier_.Undo();  // not placed: the archive is left alone
        throw;
    }
}

void PackageFile::Undo() {
    DropBase64();
    Drop(packed_);
    earlier_.Undo();
}

void PackageFile::Keep() {
    DropBase64();
    Drop(packed_);
    earlier_.Keep();
}

void PackageFile::Drop(QString& file) {
    // Cleared even when empty, so a second Drop does nothing.
    if (!file.isEmpty()) files::RemoveUnlessReserved(file);
    file.clear();
}

QString NextBatchNo(const QString& largest, const QString& year) {
    qlonglong serial = 1;
    // A largest number from another year, or none, restarts at 1: for 2026, 202600000041 gives
    // 202600000042 and none gives 202600000001.
    if (!largest.isEmpty() && largest.left(4) == year) {
        bool number = false;
        const qlonglong last = largest.mid(4, 8).toLongLong(&number);
        if (!number) throw db::DbError(QStringLiteral("导出批次号%1不正确。").arg(largest));
        serial = last + 1 > 0 ? last + 1 : 1;
    }
    // Eight digits end at 99999999; going past that throws.
    if (serial > 99999999) throw db::DbError(QStringLiteral("本年度导出批次号已用完。"));
    return year + QStringLiteral("%1").arg(serial, 8, 10, QChar('0'));
}

QByteArray DecodeBase64Groups(const QByteArray& text) {
    const qsizetype groups = text.size() / 4;
    QByteArray out(groups * 3, Qt::Uninitialized);
    const char* in = text.constData();
    char* to = out.data();
    for (qsizetype g = 0; g < groups; ++g, in += 4) {
        // a group with "=" yields what its characters before the first "=" make
        const qsizetype chars = in[0] == '=' ? 0 : in[1] == '=' ? 1 : in[2] == '=' ? 2 : in[3] == '=' ? 3 : 4;
        const quint32 bits = quint32(Base64CharToSixBits(in[0])) << 18 | quint32(Base64CharToSixBits(in[1])) << 12 |
                             quint32(Base64CharToSixBits(in[2])) << 6 | Base64CharToSixBits(in[3]);
        // The characters before the first = give one byte fewer than their count, so QQ== yields
        // one byte; characters past the last whole group of four are ignored.
        if (chars >= 2) *to++ = char(bits >> 16);
        if (chars >= 3) *to++ = char(bits >> 8);
        if (chars == 4) *to++ = char(bits);
    }
    out.truncate(to - out.constData());
    return out;
}

}  // namespace nontax
