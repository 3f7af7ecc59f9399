#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace xls {

// Writes a compound file (version 3, 512-byte sectors) holding one stream
// named "Workbook", as Excel 97-2003 files are. Streams under the mini-stream
// cut-off are padded to it, so the file needs no mini stream.
// The stream comes in parts, written one after the other.
void WriteCompoundFile(QIODevice& out, const std::vector<QByteArray>& workbookStream);

// A stream of a compound file to write: its name and its bytes in parts.
struct NamedStream {
    QString name;
    std::vector<QByteArray> parts;
};
// The same with one to three streams (an Excel 97 and 5.0/95 file holds
// "Workbook" and "Book"), the first of them black at the top of the
// directory's tree.
void WriteCompoundStreams(QIODevice& out, const std::vector<NamedStream>& streams);

class CompoundFileReader;

// A stream of a compound file, read part by part (a stream in the mini
// stream is held whole).
class CompoundStream {
public:
    qint64 Size() const { return size_; }
    // Copies `n` bytes from `pos` of the stream to `to`. Throws XlsError
    // for a range outside the stream or a stream that leads outside the
    // file.
    void Read(qint64 pos, char* to, qint64 n) const;

private:
    friend class CompoundFileReader;
    const CompoundFileReader* file_ = nullptr;
    std::vector<quint32> sectors_;
    QByteArray bytes_;  // the whole stream, when it lies in the mini stream
    qint64 size_ = 0;
};

// The streams of a compound file (versions 3 and 4, streams in the mini
// stream too), read from an open file. Every sector number, chain and size
// taken from the file is checked against the file: a damaged file throws
// XlsError with the reason (without the file name), is never read outside
// its size, and costs no more memory than its size.
class CompoundFileReader {
public:
    // Reads the header, the allocation table and the directory of `file`,
    // which must stay open, as the reader must, while its streams are read.
    explicit CompoundFileReader(QIODevice& file);

    // Whether the root storage holds a stream of that name (letter case
    // ignored).
    bool HasStream(const QString& name) const { return Find(name) >= 0; }
    // The stream of that name (empty when there is none); its sectors are
    // checked here, its bytes when they are read.
    CompoundStream Open(const QString& name) const;

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    void ReadInto(qint64 at, char* to, qint64 n, const QString& what) const;
    QByteArray Bytes(qint64 at, qint64 n, const QString& what) const;
    QByteArray Sector(quint32 sector, const QString& what) const;
    int Find(const QString& name) const;
    quint32 Next(const std::vector<quint32>& table, quint32 sector) const;
    friend class CompoundStream;
    std::vector<quint32> Sectors(quint32 start, quint64 size) const;
    QByteArray Chain(quint32 start, quint64 size) const;
    QByteArray MiniChain(quint32 start, quint64 size) const;
    void ReadFat();
    void ReadDirectory();

    QIODevice& file_;
    qint64 fileSize_;
    QByteArray header_;
    int shift_ = 9;
    quint32 sectorSize_ = 512;
    quint32 sectorCount_ = 0;  // sectors that begin inside the file
    std::vector<quint32> fat_;
    std::vector<Entry> entries_;
    std::vector<int> rootStreams_;
};

}  // namespace xls
