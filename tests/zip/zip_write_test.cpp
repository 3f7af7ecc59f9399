// Writing zip archives: a write that the disk refuses is named as such,
// whatever libzip was doing when the system refused it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

#include "platform/zip/ZipArchive.h"
#include "support/Bytes.h"

namespace {

// Files may grow to this size in the program that writes the archives.
constexpr qint64 kLimit = 1 << 20;

// Bytes that deflate cannot make smaller, the same at every run.
QByteArray Incompressible(qsizetype size) {
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x & 0xff);
    }
    return bytes;
}

}  // namespace

class ZipWriteTest : public QObject {
    Q_OBJECT
private slots:
    // A file a little smaller to a little larger than the disk takes: the
    // archive is written, or the reason says that the disk refused it. The
    // refusal comes at libzip's write of the data or at its seek back to the
    // entry's header, which writes out the data's end.
    void fullDiskIsNamed() {
        QTemporaryDir dir;
        QStringList reasons;
        for (qint64 size = kLimit - 4096; size <= kLimit + 8192; size += 512) {
            const QString file = dir.filePath("backup.dat");
            const QString archive = dir.filePath(QStringLiteral("%1.zip").arg(size));
            testsupport::WriteBytes(file, Incompressible(size));
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {"--add-limited", file, archive});
            QVERIFY(writer.waitForFinished(60000));
            const QString reason = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
            QVERIFY2(reason.isEmpty() || reason.endsWith("：文件超过了磁盘所允许的大小。"),
                     qPrintable(QStringLiteral("%1 bytes: %2").arg(size).arg(reason)));
            reasons << reason;
        }
        QVERIFY(reasons.first().isEmpty() && !reasons.last().isEmpty());
    }
};

// With "--add-limited FILE ARCHIVE" the test program puts FILE into ARCHIVE
// while files may grow to kLimit bytes at most, and prints the reason of a
// failure.
int AddLimited(const QString& file, const QString& archive) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails, not the program
    const rlimit limit{rlim_t(kLimit), rlim_t(kLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        ziparchive::AddFile(archive, file, "backup.dat", 6);
    } catch (const std::runtime_error& e) {
        fputs(e.what(), stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--add-limited") == 0)
        return AddLimited(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    ZipWriteTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "zip_write_test.moc"
