// Reading admission tables: dBASE files written byte by byte here as the
// admission office's program writes them (dBASE III, GBK texts, blank-padded
// fields, a deleted record), and damaged files.
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dbf/DbfTable.h"
#include "support/DbfWriter.h"

using testsupport::DbfField;
using testsupport::MakeDbf;

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

class DbfTest : public QObject {
    Q_OBJECT
private slots:
    void readsFieldsAsTrimmedText() {
        QTemporaryDir dir;
        const QByteArray bytes = MakeDbf({{"SFZH", 20}, {"XM", 12}, {"XBDM", 3}, {"KSH", 14}},
                                         {{"11010119900307123X", "张三", " 1 ", "13150101"},
                                          {"110101199003071234", "李四  ", "2", ""},
                                          {"DELETED", "王五", "1", ""}},
                                         {false, false, true});
        const QString path = Write(dir, "T_TDD.DBF", bytes);
        QCOMPARE(dbf::TableFile(dir.path(), "t_tdd"), path);
        QVERIFY(dbf::TableFile(dir.path(), "T_QBJHK").isEmpty());
        // fields are found whatever their letter case, in the order asked
        const dbf::DbfTable t = dbf::ReadTable(path, {"xm", "sfzh", "xbdm", "ksh"});
        QCOMPARE(t.RowCount(), 2);
        QCOMPARE(t.rows[0], (QStringList{"张三", "11010119900307123X", "1", "13150101"}));
        QCOMPARE(t.rows[1], (QStringList{"李四", "110101199003071234", "2", ""}));
    }

    void refusesMissingFieldsAndDamagedFiles() {
        QTemporaryDir dir;
        const QByteArray good = MakeDbf({{"SFZH", 20}}, {{"1"}, {"2"}});
        const QString path = Write(dir, "a.dbf", good);
        try {
            dbf::ReadTable(path, {"sfzh", "pcdm"});
            QFAIL("a missing field was not refused");
        } catch (const dbf::DbfError& e) {
            QVERIFY(e.message().contains("pcdm"));
            QVERIFY(e.message().contains("a.dbf"));
        }
        const QList<QPair<const char*, QByteArray>> damaged = {
            {"empty", QByteArray()},
            {"text", QByteArray("sfzh,xm\n1,2\n")},
            {"truncated", good.left(good.size() - 12)},
            {"header only", good.left(20)},
        };
        for (const auto& [name, bytes] : damaged) {
            const QString p = Write(dir, QString("%1.dbf").arg(name), bytes);
            QVERIFY_THROWS_EXCEPTION(dbf::DbfError, dbf::ReadTable(p, {"sfzh"}));
        }
        QVERIFY_THROWS_EXCEPTION(dbf::DbfError, dbf::ReadTable(dir.filePath("none.dbf"), {"sfzh"}));

        // a field of no width, and records shorter than their fields: 3 MB of
        // 1-byte records would otherwise become millions of rows
        QByteArray noWidth = MakeDbf({{"SFZH", 20}, {"XM", 4}}, {{"1", "a"}});
        noWidth[32 + 32 + 16] = 0;
        QVERIFY_THROWS_EXCEPTION(dbf::DbfError, dbf::ReadTable(Write(dir, "nowidth.dbf", noWidth), {"sfzh"}));
        QByteArray shortRecords = MakeDbf({{"SFZH", 20}}, QList<QStringList>(1000, QStringList{"1"}));
        shortRecords[10] = 1;
        shortRecords[11] = 0;
        const quint32 records = 20 * 1000;
        for (int i = 0; i < 4; ++i) shortRecords[4 + i] = char((records >> (8 * i)) & 0xFF);
        QVERIFY_THROWS_EXCEPTION(dbf::DbfError, dbf::ReadTable(Write(dir, "short.dbf", shortRecords), {"sfzh"}));
    }

    // A table another program wrote (pyshp: its own header, numeric fields
    // right-aligned), as the admission import reads it.
    void readsATableAnotherProgramWrote() {
        const dbf::DbfTable t = dbf::ReadTable(QStringLiteral(VELDOR_DBF_DATA "/pyshp.dbf"), {"sfzh", "xm", "xbdm", "zf"});
        QCOMPARE(t.RowCount(), 3);
        QCOMPARE(t.rows[0], (QStringList{"11010119900307123X", "张三丰", "1", "512.5"}));
        QCOMPARE(t.rows[1], (QStringList{"110101199003071234", "欧阳娜娜", "2", "498.0"}));
        QCOMPARE(t.rows[2].value(1), QString("李四"));
    }

    // Each field is decoded on its own from GB18030: a name cut inside a
    // character loses that character only, the next field stays whole;
    // characters GBK lacks are read.
    void decodesFieldByField() {
        QTemporaryDir dir;
        QStringEncoder gb18030("GB18030");
        const QByteArray rare = gb18030.encode(QStringLiteral("䶮𠮷"));
        QByteArray bytes = MakeDbf({{"XM", 5}, {"PCDM", 2}, {"ZYMC", 12}},
                                   {{"张三", "11", QString(rare.size(), 'x')}});
        const int header = quint8(bytes[8]) | quint8(bytes[9]) << 8;
        bytes[header + 1 + 4] = char(0xB7);  // the first byte of 丰, cut off by the field's end
        bytes.replace(header + 1 + 5 + 2, rare.size(), rare);
        const dbf::DbfTable t = dbf::ReadTable(Write(dir, "cut.dbf", bytes), {"xm", "pcdm", "zymc"});
        QCOMPARE(t.rows.at(0), (QStringList{"张三", "11", "䶮𠮷"}));
    }

    // The file chosen is the file read, whatever the letter case of its
    // extension, also beside a file of the same name in another case.
    void readsTheFileChosen() {
        QTemporaryDir dir;
        const QString mixed = Write(dir, "T_TDD.Dbf", MakeDbf({{"XM", 4}}, {{"甲"}}));
        Write(dir, "T_TDD.dbf", MakeDbf({{"XM", 4}}, {{"乙"}}));
        QCOMPARE(dbf::ReadTable(mixed, {"xm"}).rows.at(0).at(0), QString("甲"));
        QCOMPARE(dbf::ReadTable(dir.filePath("T_TDD.dbf"), {"xm"}).rows.at(0).at(0), QString("乙"));
    }
};

QTEST_APPLESS_MAIN(DbfTest)
#include "dbf_test.moc"
