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

// The streams of a compound file held in memory (versions 3 and 4, streams
// in the mini stream too). Every sector number, chain and size taken from
// the file is checked against the file: a damaged file throws XlsError with
// the reason (without the file name), never reads outside the bytes given,
// and costs no more memory than the file's size.
class CompoundFileReader {
public:
    // Keeps a reference to `file`: it must outlive the reader and the
    // streams read from it.
    explicit CompoundFileReader(const QByteArray& file);

    // Whether the root storage holds a stream of that name (letter case
    // ignored).
    bool HasStream(const QString& name) const { return Find(name) >= 0; }
    // The stream's bytes; they may share the file's memory.
    QByteArray Stream(const QString& name) const;

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    int Find(const QString& name) const;
    quint32 Next(const std::vector<quint32>& table, quint32 sector) const;
    QByteArray Chain(quint32 start, quint64 size) const;
    QByteArray MiniChain(quint32 start, quint64 size) const;
    void ReadFat();
    void ReadDirectory();

    const QByteArray& file_;
    int shift_ = 9;
    quint32 sectorSize_ = 512;
    quint32 sectorCount_ = 0;  // sectors that begin inside the file
    std::vector<quint32> fat_;
    std::vector<Entry> entries_;
    std::vector<int> rootStreams_;
};

}  // namespace xls
