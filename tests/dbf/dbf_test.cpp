// Reading admission tables: dBASE files written byte by byte here as the
// admission office's program writes them (dBASE III, GBK texts, blank-padded
// fields, a deleted record), and damaged files.
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/dbf/DbfTable.h"

namespace {

struct Field {
    const char* name;
    int width;
};

// A dBASE III table of character fields; a row starting with '*' is deleted.
QByteArray MakeDbf(const QList<Field>& fields, const QList<QStringList>& rows, const QList<bool>& deleted = {}) {
    QStringEncoder gbk("GBK");
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.width;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = char(113);
    out[2] = 9;
    out[3] = 1;
    const quint32 n = quint32(rows.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = char((n >> (8 * i)) & 0xff);
    out[8] = char(headerLength & 0xff);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xff);
    out[11] = char(recordLength >> 8);
    out[29] = 0x4D;  // GBK
    for (const Field& f : fields) {
        QByteArray d(32, '\0');
        const QByteArray name(f.name);
        for (int i = 0; i < name.size() && i < 10; ++i) d[i] = name[i];
        d[11] = 'C';
        d[16] = char(f.width);
        out += d;
    }
    out += char(0x0D);
    for (int r = 0; r < rows.size(); ++r) {
        out += deleted.value(r) ? '*' : ' ';
        for (int i = 0; i < fields.size(); ++i) {
            QByteArray v = gbk.encode(rows[r].value(i));
            v = v.left(fields[i].width);
            out += v + QByteArray(fields[i].width - v.size(), ' ');
        }
    }
    out += char(0x1A);
    return out;
}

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
    }
};

QTEST_APPLESS_MAIN(DbfTest)
#include "dbf_test.moc"
