// Damaged zip packages: a few valid ones (ours, and one that another program
// wrote) are each mutated many times, the way a damaged or hostile file may
// differ from a valid one, and read. Every mutant reads or is refused with
// its reason in words; none may crash, read out of bounds or leak (the test
// also runs built with AddressSanitizer, UndefinedBehaviorSanitizer and the
// leak checker). The mutations are seeded, so that every run repeats the
// same ones; a failure names the mutant and leaves it in a file, also when
// its read does not return within a minute.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <stdexcept>

#include "platform/zip/ZipArchive.h"
#include "support/Bytes.h"
#include "support/StepLimit.h"

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

constexpr int kMutantsPerSeed = 1500;

// Where the end-of-central-directory record starts (the last one, as a
// reader looks for it), or -1.
qsizetype EndRecord(const QByteArray& b) { return b.lastIndexOf(QByteArray("PK\x05\x06", 4)); }

void PutU32(QByteArray& b, qsizetype at, quint32 v) {
    if (at < 0 || at + 4 > b.size()) return;
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 32-bit offset or size past the end of the file: just past it, far past
// it, or at the top of the range.
quint32 PastEnd(const QByteArray& b, std::mt19937& random) {
    switch (random() % 3) {
    case 0: return quint32(b.size()) + quint32(random() % 64);
    case 1: return quint32(b.size()) * 2 + 1000;
    default: return 0xFFFFFFFFu - quint32(random() % 4);
    }
}

// A directory that points past the file's end: the directory's offset or
// size, an entry's local header offset; with `sizes`, also an entry's
// compressed size (which a reader may well read past, its entry whole).
QByteArray PointPastEnd(QByteArray b, std::mt19937& random, bool sizes = true) {
    const qsizetype end = EndRecord(b);
    const qsizetype central = b.indexOf(QByteArray("PK\x01\x02", 4));
    switch (random() % (sizes ? 4 : 3)) {
    case 0: PutU32(b, end + 16, PastEnd(b, random)); break;  // where the directory starts
    case 1: PutU32(b, end + 12, PastEnd(b, random)); break;  // how long it is
    case 2: PutU32(b, central + 42, PastEnd(b, random)); break;  // an entry's local header
    default: PutU32(b, central + 20, PastEnd(b, random)); break;  // an entry's compressed size
    }
    return b;
}

// One mutation: cut (read short), a byte anywhere changed, a byte of the
// directory changed, the file lengthened with noise, or the directory
// pointing past the end.
QByteArray Mutate(QByteArray b, std::mt19937& random) {
    auto pick = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    switch (random() % 5) {
    case 0: b.truncate(pick(b.size())); break;
    case 1:
        if (!b.isEmpty()) b[pick(b.size())] = char(random() % 256);
        break;
    case 2: {
        const qsizetype central = b.indexOf(QByteArray("PK\x01\x02", 4));
        if (central >= 0) b[central + pick(b.size() - central)] = char(random() % 256);
        break;
    }
    case 3:
        for (qsizetype i = pick(64); i > 0; --i) b.append(char(random() % 256));
        break;
    default: b = PointPastEnd(b, random); break;
    }
    return b;
}

const QStringList kReasons = {"文件不是压缩文件。", "压缩文件已损坏。", "压缩文件的压缩方式不受支持。",
                              "压缩文件已加密，不能读取。",
                              "解压后的内容超过压缩文件大小的 200 倍，已停止解压，压缩文件可能已损坏。"};

}  // namespace

class ZipFuzzTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    testsupport::StepLimit limit;

    // Reads the mutant as 解压 does; the reason it was refused with, or an
    // empty text when it read.
    QString Read(const QString& path) {
        try {
            limit.Run(path, [&] { ziparchive::ReadEntry(path, {"N.b64"}, [](const QByteArray&) {}); });
            return {};
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromStdString(e.what());
            const QString prefix = "无法读取压缩文件 " + path + "：";
            if (!text.startsWith(prefix)) return "unexpected: " + text;
            return text.mid(prefix.size());
        }
    }

    QList<QPair<QString, QByteArray>> Seeds() {
        const QString ours = dir.filePath("ours.zip");
        ziparchive::AddData(ours, QByteArray("<root>") + QByteArray(300, 'x') + "</root>", "N.b64", 6);
        ziparchive::AddData(ours, "second entry", "M.b64", 9);
        return {{"ours", ReadBytes(ours)}, {"python", ReadBytes(QStringLiteral(VELDOR_ZIP_DATA "/python.zip"))}};
    }

private slots:
    void mutantsAreReadOrRefused() {
        int read = 0, refused = 0;
        for (const auto& [name, bytes] : Seeds()) {
            const QString whole = dir.filePath(name + "-whole.zip");
            WriteBytes(whole, bytes);
            QVERIFY2(Read(whole).isEmpty(), qPrintable(name));
            std::mt19937 random(20261215u + unsigned(bytes.size()));
            for (int i = 0; i < kMutantsPerSeed; ++i) {
                const QByteArray mutant = Mutate(Mutate(bytes, random), random);
                const QString path = dir.filePath(QStringLiteral("%1-%2.zip").arg(name).arg(i));
                WriteBytes(path, mutant);
                const QString reason = Read(path);
                QVERIFY2(reason.isEmpty() || kReasons.contains(reason), qPrintable(path + ": " + reason));
                reason.isEmpty() ? ++read : ++refused;
                QFile::remove(path);
            }
        }
        qInfo("%d mutants read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }

    // A package whose directory points past its end, or that was cut short,
    // is damaged: never "not there".
    void pastTheEndIsDamaged() {
        for (const auto& [name, bytes] : Seeds()) {
            std::mt19937 random(7u + unsigned(bytes.size()));
            QSet<QString> seen;
            for (int i = 0; i < 200; ++i) {
                const QString path = dir.filePath(QStringLiteral("%1-past-%2.zip").arg(name).arg(i));
                WriteBytes(path, PointPastEnd(bytes, random, false));
                const QString reason = Read(path);
                QVERIFY2(reason == "压缩文件已损坏。" || reason == "文件不是压缩文件。",
                         qPrintable(path + ": " + reason));
                seen << reason;
                QFile::remove(path);
            }
            QVERIFY(seen.contains("压缩文件已损坏。"));
            QVERIFY(Read(dir.filePath("missing.zip")) == "文件不存在。");
            const qsizetype end = EndRecord(bytes);
            for (const qsizetype cut : {qsizetype(0), qsizetype(30), end, end + 10, bytes.size() - 1}) {
                const QString path = dir.filePath(QStringLiteral("%1-cut-%2.zip").arg(name).arg(cut));
                WriteBytes(path, bytes.left(cut));
                const QString reason = Read(path);
                QVERIFY2(reason == "压缩文件已损坏。" || reason == "文件不是压缩文件。",
                         qPrintable(path + ": " + reason));
                QFile::remove(path);
            }
        }
    }
};

QTEST_APPLESS_MAIN(ZipFuzzTest)
#include "zip_fuzz_test.moc"
