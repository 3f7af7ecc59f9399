// Damaged dBASE tables: a few valid ones (ours, and one that another
// program wrote) are each mutated many times, the way a damaged or hostile file may
// differ from a valid one, and read. Every mutant is read or refused with
// one DbfError; none may crash, read out of bounds (the test also runs built
// with AddressSanitizer and UndefinedBehaviorSanitizer) or give more rows
// than its file holds. The mutations are seeded, so that every run repeats
// the same ones; a failure names the mutant and leaves it in a file, also
// when its read does not return within a minute.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "support/Bytes.h"
#include "support/StepLimit.h"
#include "platform/dbf/DbfTable.h"
#include "support/DbfWriter.h"

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

constexpr int kMutantsPerSeed = 1500;

// One mutation: bytes of the header (counts, lengths, field descriptors)
// changed, a byte anywhere changed, the file cut or lengthened.
QByteArray Mutate(QByteArray b, std::mt19937& random) {
    auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    const int header = std::min<int>(int(b.size()), 32 + 32 * 4 + 1);
    switch (pick(5)) {
    case 0:  // a header byte
        if (header > 0) b[pick(header)] = char(pick(256));
        break;
    case 1:  // a field width, a record length or a header length pushed to an edge
        if (b.size() > 48) {
            const int at = std::vector<int>{4, 5, 8, 9, 10, 11, 32 + 16, 64 + 16}[size_t(pick(8))];
            if (at < b.size()) b[at] = char(std::vector<int>{0, 1, 0x7F, 0xFF}[size_t(pick(4))]);
        }
        break;
    case 2:  // a byte anywhere
        if (!b.isEmpty()) b[pick(int(b.size()))] = char(pick(256));
        break;
    case 3:  // cut
        b.truncate(pick(int(b.size())));
        break;
    default:  // lengthened with noise
        for (int i = pick(64); i > 0; --i) b.append(char(pick(256)));
        break;
    }
    return b;
}

}  // namespace

class DbfFuzzTest : public QObject {
    Q_OBJECT
private slots:
    void mutantsAreReadOrRefused() {
        QList<QPair<QString, QByteArray>> seeds = {
            {"ours", testsupport::MakeDbf({{"SFZH", 20}, {"XM", 8}, {"XBDM", 1}},
                                          {{"11010119900307123X", "张三丰", "1"}, {"110101199003071234", "李四", "2"}},
                                          {false, true})},
            {"one field", testsupport::MakeDbf({{"XM", 1}}, {{"a"}, {"b"}, {"c"}})},
        };
        seeds.append({"pyshp", ReadBytes(QStringLiteral(VELDOR_DBF_DATA "/pyshp.dbf"))});
        QTemporaryDir dir;
        testsupport::StepLimit limit;
        int read = 0, refused = 0;
        for (const auto& [name, bytes] : seeds) {
            std::mt19937 random(20261212u + unsigned(bytes.size()));
            for (int i = 0; i < kMutantsPerSeed; ++i) {
                const QByteArray mutant = Mutate(Mutate(bytes, random), random);
                const QString path = dir.filePath(QStringLiteral("%1-%2.dbf").arg(name).arg(i));
                WriteBytes(path, mutant);
                try {
                    const dbf::DbfTable t = limit.Run(QStringLiteral("mutant %1 of %2 (in %3)").arg(i).arg(name, path),
                                                      [&] { return dbf::ReadTable(path, {"xm"}); });
                    // a row holds one byte at least
                    QVERIFY2(t.RowCount() <= mutant.size(), qPrintable(path));
                    ++read;
                } catch (const dbf::DbfError&) {
                    ++refused;
                }
                QFile::remove(path);
            }
        }
        qInfo("%d mutants read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }
};

QTEST_APPLESS_MAIN(DbfFuzzTest)
#include "dbf_fuzz_test.moc"
