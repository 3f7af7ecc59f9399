// Reading admission tables: dBASE files written byte by byte here as the
// admission office's program writes them (dBASE III, GBK texts, blank-padded
// fields, a deleted record), and damaged files.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
    }
};

QTEST_APPLESS_MAIN(DbfTest)
#include "dbf_test.moc"
