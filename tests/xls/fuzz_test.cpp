// Damaged workbooks: a few small valid ones (our writer's, a hand-made one
// kept in the mini stream, xlwt's, LibreOffice's and an Excel 5.0/95 one)
// are each mutated many times, the way a damaged or hostile file may differ
// from a valid one, and read. Every mutant is read or refused with one
// XlsError naming the file; none may crash, read out of bounds (the test
// also runs built with AddressSanitizer and UndefinedBehaviorSanitizer),
// hang, or give a model out of proportion to the file's size. The
// mutations are seeded, so that every run repeats the same ones; a failure
// names the mutant and leaves it in a file, also when its read does not
// return within a minute.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <random>
#include <vector>

#include "ExternalTools.h"
#include "HandMade.h"
#include "support/Bytes.h"
#include "support/StepLimit.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"

using namespace xls;
using namespace xlstest;

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

constexpr int kMutantsPerSeed = 700;

struct Seed {
    QString name;
    QByteArray bytes;
    std::vector<qsizetype> records;    // headers of the workbook stream's records
    std::vector<qsizetype> container;  // 32-bit fields of the compound file
};

quint32 Get32(const QByteArray& b, qsizetype at) {
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0xFFFFFFFF;
}

// Where mutations do the most: the header fields of the compound file, its
// directory entries and first FAT entries, and the record headers of the
// workbook stream (found from its directory entry in the first directory
// sector, then record by record).
void FindTargets(Seed& s) {
    const QByteArray& b = s.bytes;
    for (qsizetype at : {0x2C, 0x30, 0x3C, 0x40, 0x44, 0x48, 0x4C}) s.container.push_back(at);
    const qsizetype dir = (qsizetype(Get32(b, 0x30)) + 1) * 512;
    const qsizetype fat = (qsizetype(Get32(b, 0x4C)) + 1) * 512;
    for (int i = 0; i < 16; ++i) s.container.push_back(fat + 4 * i);
    qsizetype streamAt = -1;
    for (int e = 0; e < 4 && dir + 128 * (e + 1) <= b.size(); ++e) {
        const qsizetype at = dir + 128 * e;
        for (qsizetype f : {64, 68, 72, 76, 116, 120}) s.container.push_back(at + f);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at), 4);
        if (name == QLatin1String("Work") || name == QLatin1String("Book")) {
            const quint32 start = Get32(b, at + 116), size = Get32(b, at + 120);
            streamAt = size >= 4096 ? (qsizetype(start) + 1) * 512
                                    : (qsizetype(Get32(b, dir + 116)) + 1) * 512 + qsizetype(start) * 64;
        }
    }
    // The loop reads only inside the bytes. GCC 12 with the sanitizers sees
    // that b might be QByteArray's one-byte empty array, where the loop never
    // runs: a false -Warray-bounds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
    for (qsizetype pos = streamAt; pos >= 0 && pos + 4 <= b.size();) {
        const quint16 type = qFromLittleEndian<quint16>(b.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(b.constData() + pos + 2);
        if (type == 0 && len == 0) break;  // the padding after the last sheet
        s.records.push_back(pos);
        pos += 4 + len;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

const quint16 kTypes[] = {0x0809, 0x000A, 0x00FC, 0x003C, 0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E,
                          0x00BD, 0x00BE, 0x0201, 0x0205, 0x0006, 0x0207, 0x00E5, 0x0085, 0x041E,
                          0x00E0, 0x0042, 0x0022, 0x002F, 0x0200, 0x04BC};
const quint16 k16[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 0x7F, 0x80, 0xFF, 0x100, 255, 256, 8224, 8225,
                       0x0500, 0x0600, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
const quint32 k32[] = {0, 1, 2, 3, 0x7F, 0x80, 0xFF, 0x100, 0x1000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                       0x80000000, 0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};

class Mutator {
public:
    Mutator(const Seed& seed, quint32 number) : seed_(seed), rng_(number) {}

    QByteArray Mutant() {
        QByteArray b = seed_.bytes;
        const int count = 1 + int(Below(3));
        for (int i = 0; i < count && !b.isEmpty(); ++i) Mutate(b);
        return b;
    }

private:
    quint32 Below(quint64 n) { return n ? quint32(rng_() % n) : 0; }
    template <typename T, size_t N>
    T Pick(const T (&values)[N]) {
        return values[Below(N)];
    }
    qsizetype Record() { return seed_.records.empty() ? 0 : seed_.records[Below(seed_.records.size())]; }
    static void Put16(QByteArray& b, qsizetype at, quint16 v) {
        if (at >= 0 && at + 2 <= b.size()) qToLittleEndian(v, b.data() + at);
    }
    static void Put32(QByteArray& b, qsizetype at, quint32 v) {
        if (at >= 0 && at + 4 <= b.size()) qToLittleEndian(v, b.data() + at);
    }
    quint16 Any16() { return Below(4) ? Pick(k16) : quint16(rng_()); }
    quint32 Any32() { return Below(4) ? Pick(k32) : Below(2) ? Below(64) : quint32(rng_()); }

    // Mostly changes in place, which leave the container whole and reach
    // the records; now and then a cut, gap or insertion that shifts
    // everything after it.
    void Mutate(QByteArray& b) {
        const qsizetype n = b.size();
        switch (Below(16)) {
        case 0:
        case 1: {
            const qsizetype at = Below(n);
            b[at] = char(b[at] ^ (1 << Below(8)));
            break;
        }
        case 2: b[Below(n)] = char(rng_()); break;
        case 3:
        case 4: Put16(b, Record() + 2, Any16()); break;                         // a record's length
        case 5: Put16(b, Record(), Pick(kTypes)); break;                         // a record's type
        case 6:
        case 7: Put16(b, Record() + 4 + 2 * Below(5), Any16()); break;          // row, column, XF, counts
        case 8: Put32(b, Record() + 4 + 2 * Below(7), Any32()); break;          // positions, indexes, sizes
        case 9:
        case 10:
            if (!seed_.container.empty()) Put32(b, seed_.container[Below(seed_.container.size())], Any32());
            break;
        case 11: {  // a record written over another one
            const qsizetype from = Record(), to = Record();
            if (from + 4 > n) break;
            const QByteArray rec = b.mid(from, 4 + qFromLittleEndian<quint16>(b.constData() + from + 2));
            if (to + rec.size() <= n) b.replace(to, rec.size(), rec);
            break;
        }
        case 12: {  // bytes copied over others
            const QByteArray chunk = b.mid(Below(n), 1 + Below(64));
            const qsizetype to = Below(n);
            if (to + chunk.size() <= n) b.replace(to, chunk.size(), chunk);
            break;
        }
        case 13: b.truncate(Below(n)); break;
        case 14: b.remove(Below(n), 1 + Below(64)); break;
        case 15: b.insert(Below(n), b.mid(Below(n), 1 + Below(64))); break;
        }
    }

    const Seed& seed_;
    std::mt19937 rng_;
};

}  // namespace

class FuzzTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::vector<Seed> seeds;

    void AddSeed(const QString& name, const QString& path) {
        Seed s{name, ReadBytes(path), {}, {}};
        FindTargets(s);
        QVERIFY2(s.records.size() > 10, qPrintable(name));
        ReadWorkbook(path);  // each seed itself reads
        seeds.push_back(std::move(s));
    }

private slots:
    void initTestCase() {
        Workbook book;
        Sheet& s = book.AddSheet(QStringLiteral("学生名单"));
        s.SetText(0, 0, QStringLiteral("长").repeated(4200));  // crosses a record boundary
        s.SetText(0, 1, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(50));
        for (int r = 1; r < 40; ++r) {
            s.SetText(r, 0, QStringLiteral("学生%1").arg(r));
            s.SetNumber(r, 1, r * 100.25);
            s.SetNumber(r, 2, 41518 + r + 0.5);
            s.SetBoolean(r, 3, r % 2);
        }
        s.SetNumberFormat(Range::Parse("C2:C40"), "yyyy-mm-dd hh:mm:ss");
        s.Merge(Range::Parse("E1:F2"));
        book.AddSheet("Sheet2").SetNumber(3, 3, 1e20);
        SaveWorkbook(book, dir.filePath("ours.xls"));
        AddSeed("ours", dir.filePath("ours.xls"));

        const QByteArray sst = Rec(0x00FC, Le32(2) + Le32(2) + Chars8("ab") + Le16(6) + '\0' + "abc") +
                               Rec(0x003C, '\1' + QByteArray("\x2D\x4E\x87\x65\x57\x5B", 6));
        const QByteArray cells =
            Rec(0x0200, Le32(0) + Le32(1) + Le16(0) + Le16(1) + Le16(0)) + Rec(0x00FD, CellAt(0, 0) + Le32(0)) +
            Rec(0x00FD, CellAt(0, 1) + Le32(1)) + Rec(0x0203, CellAt(1, 0, 15) + LeF64(41518.75)) +
            Rec(0x027E, CellAt(1, 1) + Le32((1234u << 2) | 3)) +
            Rec(0x00BD, Le16(2) + Le16(0) + Le16(0) + Le32(6) + Le16(15) + Le32(7) + Le16(1)) +
            Rec(0x0205, CellAt(3, 0) + '\1' + '\0') + Rec(0x0205, CellAt(3, 1) + '\x2A' + '\1') +
            Rec(0x0006, CellAt(4, 0) + QByteArray(6, '\0') + Le16(0xFFFF) + QByteArray(8, '\0')) +
            Rec(0x0207, Le16(4) + '\0' + "ab") + Rec(0x003C, '\1' + QByteArray("c\0d\0", 4)) +
            Rec(0x00E5, Le16(1) + Le16(5) + Le16(6) + Le16(0) + Le16(1));
        WriteWorkbookFile(dir.filePath("hand.xls"),
                          Biff8Stream(Rec(0x0022, Le16(1)) + Rec(0x041E, Le16(164) + Chars8("yyyy-mm-dd hh:mm")) +
                                          Xfs({164}) + sst,
                                      {{"Sheet1", cells}, {"Sheet2", Rec(0x0203, CellAt(0, 0) + LeF64(1))}}),
                          true);
        AddSeed("hand-made, mini stream", dir.filePath("hand.xls"));

        Python(QStringLiteral(XLS_TEST_DIR "/make_xlwt.py"), {dir.filePath("xlwt.xls"), "--short"});
        AddSeed("xlwt", dir.filePath("xlwt.xls"));
        Python(QStringLiteral(XLS_TEST_DIR "/make_biff5.py"), {dir.filePath("biff5.xls")});
        AddSeed("Excel 5.0", dir.filePath("biff5.xls"));
        AddSeed("LibreOffice", LibreOfficeWorkbooks(dir.path(), 300, {"xls:MS Excel 97"})[0]);
    }

    void mutantsReadOrGiveOneClearError() {
        const QString path = dir.filePath("mutant.xls");
        qInfo("each mutant is written to %s; after a crash the last one is still there", qPrintable(path));
        int read = 0, refused = 0;
        qint64 slowest = 0;
        testsupport::StepLimit limit;
        QElapsedTimer all;
        all.start();
        for (size_t k = 0; k < seeds.size(); ++k) {
            const Seed& seed = seeds[k];
            for (int i = 0; i < kMutantsPerSeed; ++i) {
                const quint32 number = quint32(k * 100000 + i);
                const QByteArray bytes = Mutator(seed, number).Mutant();
                WriteBytes(path, bytes);
                const QString which = QStringLiteral("mutant %1 of %2 (left in %3)").arg(number).arg(seed.name, path);
                QElapsedTimer t;
                t.start();
                try {
                    // The workbook read, and what a caller does with it.
                    qint64 rows = 0, cells = 0;
                    limit.Run(which, [&] {
                        std::vector<ErrorCell> errors;
                        const Workbook book = ReadWorkbook(path, &errors);
                        for (int n = 0; n < book.SheetCount(); ++n) {
                            const Sheet& s = book.sheet(n);
                            rows += s.RowCount();
                            for (int r = 0; r < s.RowCount(); ++r) {
                                cells += s.CellCount(r);
                                for (int c = 0; c < s.CellCount(r); ++c) {
                                    CellText(s, r, c);
                                    CellValue(s, r, c);
                                }
                            }
                            const Table table = ReadTable(s);
                            for (int c = 0; c < table.columns.size() && table.RowCount() > 0; ++c) table.Text(0, c);
                        }
                        JetTableNames(book);
                    });
                    QVERIFY2(cells <= 32 * bytes.size(), qPrintable(QStringLiteral("%1: %2 cells").arg(which).arg(cells)));
                    QVERIFY2(rows <= 8 * 65536 + 8 * bytes.size(),
                             qPrintable(QStringLiteral("%1: %2 rows").arg(which).arg(rows)));
                    ++read;
                } catch (const XlsError& e) {
                    QVERIFY2(e.message().startsWith(QStringLiteral("不能读取Excel文件“")) &&
                                 e.message().contains(QStringLiteral("mutant.xls")) &&
                                 !e.message().contains(QStringLiteral("内存不足")),
                             qPrintable(which + ": " + e.message()));
                    ++refused;
                } catch (const std::exception& e) {
                    QFAIL(qPrintable(which + ": " + QString::fromLocal8Bit(e.what())));
                }
                slowest = std::max(slowest, t.elapsed());
            }
        }
        qInfo("%d mutants read, %d refused; slowest read %lld ms, all %lld ms", read, refused,
              static_cast<long long>(slowest), static_cast<long long>(all.elapsed()));
        // Both outcomes are common, or the mutations miss what they aim at.
        QVERIFY(read > int(seeds.size()) * kMutantsPerSeed / 10);
        QVERIFY(refused > int(seeds.size()) * kMutantsPerSeed / 10);
    }
};

QTEST_GUILESS_MAIN(FuzzTest)
#include "fuzz_test.moc"
