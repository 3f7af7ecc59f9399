// The workbook model, its Excel 97-2003 writer and reader, reading a sheet as
// a table, and the sheet names the imports work with.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "XlsTools.h"
#include "common/WorkbookPreparation.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "support/TestSupport.h"

using namespace xls;
using namespace xlstest;

namespace {

// Texts that fill several SST records, so that strings cross CONTINUE
// records in both encodings.
QString Filler(int i) {
    return (i % 2 ? QStringLiteral("学生姓名%1").arg(i) : QStringLiteral("name-%1").arg(i)).repeated(1 + i % 7);
}

// Two sheets with every feature of the model. The long text crosses SST
// records on its own.
Workbook Sample(int longText = 4000) {
    Workbook book;
    Sheet& s = book.AddSheet(QStringLiteral("学生名单"));
    s.SetText(0, 0, QStringLiteral("身份证号"));
    s.SetText(0, 1, QStringLiteral("姓名"));
    s.SetText(0, 2, QStringLiteral("学费"));
    s.SetText(0, 3, QStringLiteral("银行卡号"));
    s.SetText(1, 0, QStringLiteral("11010119900101123X"));
    s.SetText(1, 1, QStringLiteral("张三"));
    s.SetNumber(1, 2, 1234.56);
    s.SetNumber(1, 3, 6222021234567890.0);
    s.SetText(2, 0, QStringLiteral("110101199001011234"));
    s.SetText(2, 1, QStringLiteral("O'Brien, \"Jr\""));
    s.SetNumber(2, 2, -0.1);
    s.SetNumber(2, 3, 0.1 + 0.2);
    s.SetNumber(3, 2, 1e20);
    s.SetNumber(3, 3, 536870912);  // one past the 30-bit integers
    s.SetFont(Range::Cell(0, 0), Font{QStringLiteral("宋体"), 16, true});
    s.SetFont(Range::Parse("B2:B3"), Font{QStringLiteral("Arial"), 9, false});
    s.SetNumberFormat(Range::Parse("C2:C4"), QStringLiteral("0.00"));
    s.SetNumber(3, 1, 41518);
    s.SetNumberFormat(Range::Cell(3, 1), QStringLiteral("yyyy-mm-dd"));
    s.SetAlignment(Range::Rows(0, 0), HAlign::Center);
    s.SetWrap(Range::Cell(0, 1), true);
    s.SetBorders(Range::Parse("A5:B6"), AllEdges);
    s.SetBorders(Range::Cell(6, 3), TopEdge | LeftEdge);
    s.Merge(Range::Parse("A8:D8"));
    s.SetText(7, 0, QStringLiteral("合并"));
    s.SetRowHeight(0, 30);
    s.SetRowHeight(4, 40);
    s.SetColumnWidth(0, 17);
    s.SetColumnWidth(2, 22);
    for (int i = 0; i < 3000; ++i) s.SetText(10 + i, 0, Filler(i));
    s.SetText(10, 1, QStringLiteral("长").repeated(longText));
    Sheet& t = book.AddSheet(QStringLiteral("x y"));
    t.SetText(0, 0, QStringLiteral("第二页"));
    t.SetNumber(0, 1, 42);
    return book;
}

}  // namespace

class WorkbookTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void rangesAndColumnLetters_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        QTest::newRow("A") << 0 << "A";
        QTest::newRow("E") << 4 << "E";
        QTest::newRow("Z") << 25 << "Z";
        QTest::newRow("AA") << 26 << "AA";
        QTest::newRow("AH") << 33 << "AH";
        QTest::newRow("AP") << 41 << "AP";
        QTest::newRow("IV") << 255 << "IV";
    }
    void rangesAndColumnLetters() {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(ColumnLetters(column), letters);
        QCOMPARE(ColumnFromLetters(letters), column);
        QCOMPARE(Range::Parse(letters + "3").firstColumn, column);
    }

    void reversedRangeIsNormalised() {
        const Range r = Range::Parse("E3:D9");
        QCOMPARE(r.ToText(), QString("D3:E9"));
        QVERIFY_THROWS_EXCEPTION(XlsError, Range::Parse("A1:"));
        QVERIFY_THROWS_EXCEPTION(XlsError, Range::Parse("1A"));
    }

    // Inserting and deleting rows and columns moves cells, formats, heights,
    // widths and merges along.
    void structureChangesMoveEverything() {
        Sheet s;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c) s.SetText(r, c, QStringLiteral("%1%2").arg(ColumnLetters(c)).arg(r + 1));
        s.SetRowHeight(0, 25);
        s.SetColumnWidth(5, 12);
        s.SetBorders(Range::Cell(0, 5), AllEdges);
        s.Merge(Range::Parse("B1:E1"));
        s.Merge(Range::Parse("A2:A3"));
        s.InsertRows(0, 2);
        QCOMPARE(s.Text(2, 0), QString("A1"));
        QCOMPARE(s.RowHeight(2), 25.0);
        QCOMPARE(s.Kind(0, 0), CellKind::Empty);
        QCOMPARE(s.Merges(), (QList<Range>{Range::Parse("B3:E3"), Range::Parse("A4:A5")}));
        s.DeleteColumns(1, 2);  // B and C: the merge keeps D and E, now B and C
        QCOMPARE(s.Text(2, 1), QString("D1"));
        QCOMPARE(s.Text(2, 3), QString("F1"));
        QCOMPARE(s.ColumnWidth(3), 12.0);
        QCOMPARE(s.StyleAt(2, 3).borders, quint8(AllEdges));
        QCOMPARE(s.Merges(), (QList<Range>{Range::Parse("B3:C3"), Range::Parse("A4:A5")}));
        s.DeleteColumns(1, 1);  // the merge shrinks to one cell and goes
        QCOMPARE(s.Merges(), (QList<Range>{Range::Parse("A4:A5")}));
        s.InsertColumns(0, 1);
        QCOMPARE(s.Text(2, 1), QString("A1"));
        QCOMPARE(s.Merges(), (QList<Range>{Range::Parse("B4:B5")}));
        s.DeleteRows(3, 1);
        QCOMPARE(s.Merges(), QList<Range>{});
        QCOMPARE(s.Text(3, 1), QString("A3"));
        QCOMPARE(s.UsedRowCount(), 4);
        QCOMPARE(s.UsedColumnCount(), 4);
    }

    // Whole-sheet and whole-row formats reach the cells there and the cells
    // written later.
    void wholeRangesFormatLaterCells() {
        Sheet s;
        s.SetText(0, 0, "a");
        s.SetFont(Range::All(), Font{"Tahoma", 10, false});
        s.SetWrap(Range::Rows(2, 2), true);
        s.SetText(2, 4, "later");
        s.SetText(5, 5, "elsewhere");
        QCOMPARE(s.StyleAt(0, 0).font.name, QString("Tahoma"));
        QVERIFY(s.StyleAt(2, 4).wrap);
        QCOMPARE(s.StyleAt(2, 4).font.size, 10.0);
        QVERIFY(!s.StyleAt(5, 5).wrap);
        QCOMPARE(s.StyleAt(5, 5).font.name, QString("Tahoma"));
    }

    void sheetNamesExcelRefuses_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("32 characters") << QString(32, 'x');
        QTest::newRow("slash") << "a/b";
        QTest::newRow("bracket") << "a[1]";
        QTest::newRow("quote first") << "'a";
        QTest::newRow("other sheet") << "SHEET2";
    }
    void sheetNamesExcelRefuses() {
        QFETCH(QString, name);
        Workbook book;
        book.AddSheet("Sheet1");
        book.AddSheet("Sheet2");
        QVERIFY_THROWS_EXCEPTION(XlsError, book.RenameSheet(0, name));
        QCOMPARE(book.SheetNames(), (QStringList{"Sheet1", "Sheet2"}));
        book.RenameSheet(0, QString(31, 'x'));
        QCOMPARE(book.sheet(0).Name(), QString(31, 'x'));
    }

    // The written file as xlrd reads it, formatting included.
    void writtenFileAsXlrdReadsIt() {
        const QString path = dir.filePath("sample.xls");
        SaveWorkbook(Sample(12000), path);
        const QJsonArray files = Xlrd({path});
        const QJsonArray sheets = files[0].toObject()["sheets"].toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject s = sheets[0].toObject();
        QCOMPARE(s["name"].toString(), QString("学生名单"));
        QCOMPARE(sheets[1].toObject()["name"].toString(), QString("x y"));
        QCOMPARE(s["nrows"].toInt(), 3010);

        auto cell = [&](int r, int c) { return XlrdCell(s, r, c); };
        QCOMPARE(cell(1, 0)["value"].toString(), QString("11010119900101123X"));
        QCOMPARE(cell(2, 0)["value"].toString(), QString("110101199001011234"));
        QCOMPARE(cell(2, 0)["type"].toInt(), 1);  // text
        QCOMPARE(cell(2, 1)["value"].toString(), QString("O'Brien, \"Jr\""));
        QCOMPARE(cell(1, 2)["value"].toDouble(), 1234.56);
        QCOMPARE(cell(2, 2)["value"].toDouble(), -0.1);
        QCOMPARE(cell(2, 3)["value"].toDouble(), 0.1 + 0.2);
        QCOMPARE(cell(3, 2)["value"].toDouble(), 1e20);
        QCOMPARE(cell(3, 3)["value"].toDouble(), 536870912.0);
        QCOMPARE(cell(1, 3)["value"].toDouble(), 6222021234567890.0);
        QCOMPARE(cell(1, 3)["type"].toInt(), 2);
        QCOMPARE(cell(3, 1)["type"].toInt(), 3);  // a date by its format
        QCOMPARE(cell(3, 1)["format"].toString(), QString("yyyy-mm-dd"));
        QCOMPARE(cell(1, 2)["format"].toString(), QString("0.00"));
        QCOMPARE(cell(1, 1)["format"].toString(), QString("General"));
        for (int i = 0; i < 3000; i += 97) QCOMPARE(cell(10 + i, 0)["value"].toString(), Filler(i));
        QCOMPARE(cell(3009, 0)["value"].toString(), Filler(2999));
        QCOMPARE(cell(10, 1)["value"].toString(), QStringLiteral("长").repeated(12000));

        QCOMPARE(cell(0, 0)["font"].toString(), QString("宋体"));
        QCOMPARE(cell(0, 0)["size"].toDouble(), 16.0);
        QVERIFY(cell(0, 0)["bold"].toBool());
        QCOMPARE(cell(0, 0)["align"].toInt(), 2);  // centred
        QCOMPARE(cell(0, 3)["align"].toInt(), 2);
        QCOMPARE(cell(1, 0)["align"].toInt(), 0);
        QCOMPARE(cell(1, 1)["font"].toString(), QString("Arial"));
        QCOMPARE(cell(1, 1)["size"].toDouble(), 9.0);
        QVERIFY(!cell(1, 1)["bold"].toBool());
        QCOMPARE(cell(0, 1)["wrap"].toInt(), 1);
        QCOMPARE(cell(0, 2)["wrap"].toInt(), 0);
        QCOMPARE(cell(4, 0)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
        QCOMPARE(cell(5, 1)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
        QCOMPARE(cell(6, 3)["borders"].toArray(), (QJsonArray{1, 0, 1, 0}));
        QCOMPARE(cell(4, 2)["borders"].toArray(), (QJsonArray{0, 0, 0, 0}));
        QCOMPARE(s["merges"].toArray(), (QJsonArray{QJsonArray{7, 8, 0, 4}}));
        QCOMPARE(s["rows"].toObject()["0"].toArray()[0].toDouble(), 30.0);
        QCOMPARE(s["rows"].toObject()["4"].toArray()[0].toDouble(), 40.0);
        const double a = s["cols"].toObject()["0"].toDouble(), c = s["cols"].toObject()["2"].toDouble();
        QVERIFY2(a >= 17 && a < 18, qPrintable(QString::number(a)));
        QVERIFY2(c >= 22 && c < 23, qPrintable(QString::number(c)));
    }

    // LibreOffice reads the same texts and numbers; our reader gives back
    // what was written.
    void writtenFileAsLibreOfficeAndOurReaderReadIt() {
        QTemporaryDir out;
        const QString path = out.filePath("sample.xls");
        const Workbook written = Sample();
        SaveWorkbook(written, path);
        Soffice({path}, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", out.path());
        const QList<QStringList> first = ReadCsv(out.filePath("sample-学生名单.csv"));
        const QList<QStringList> second = ReadCsv(out.filePath("sample-x y.csv"));
        QVERIFY2(first.size() >= 3010, qPrintable(QString::number(first.size())));
        QCOMPARE(first[0].mid(0, 4), (QStringList{"身份证号", "姓名", "学费", "银行卡号"}));
        QCOMPARE(first[1][0], QString("11010119900101123X"));
        QCOMPARE(first[2].mid(0, 2), (QStringList{"110101199001011234", "O'Brien, \"Jr\""}));
        QCOMPARE(first[1][2], QString("1234.56"));
        QCOMPARE(first[2][2], QString("-0.10"));
        QCOMPARE(first[7][0], QString("合并"));
        QCOMPARE(first[10][1], QStringLiteral("长").repeated(4000));
        for (int i = 0; i < 3000; i += 89) QCOMPARE(first[10 + i][0], Filler(i));
        QCOMPARE(second.value(0).mid(0, 2), (QStringList{"第二页", "42"}));

        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.SheetNames(), (QStringList{"学生名单", "x y"}));
        const Sheet& s = read.sheet(0);
        for (int r = 0; r < written.sheet(0).UsedRowCount(); ++r)
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(s.Kind(r, c), written.sheet(0).Kind(r, c));
                QCOMPARE(s.Text(r, c), written.sheet(0).Text(r, c));
                QCOMPARE(s.Number(r, c), written.sheet(0).Number(r, c));
            }
        QCOMPARE(ReadTable(s).Value(2, 1).toDate(), QDate(2013, 9, 1));
        QCOMPARE(read.sheet(1).Number(0, 1), 42.0);
    }

    // The limits of the format are refused before anything is written.
    void beyondTheFormatIsRefused_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("refused");
        QTest::newRow("65536 rows") << 65536 << 1 << false;
        QTest::newRow("65537 rows") << 65537 << 1 << true;
        QTest::newRow("256 columns") << 1 << 256 << false;
        QTest::newRow("257 columns") << 1 << 257 << true;
    }
    void beyondTheFormatIsRefused() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, refused);
        Workbook book;
        Sheet& s = book.AddSheet("Sheet1");
        s.SetNumber(rows - 1, columns - 1, 7);
        const QString path = dir.filePath(QStringLiteral("limit-%1-%2.xls").arg(rows).arg(columns));
        QFile::remove(path);
        try {
            SaveWorkbook(book, path);
            QVERIFY(!refused);
            const Workbook read = ReadWorkbook(path);
            QCOMPARE(read.sheet(0).Number(rows - 1, columns - 1), 7.0);
        } catch (const XlsError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QString::number(rows > 65536 ? 65536 : 256)), qPrintable(e.message()));
            QVERIFY(!QFile::exists(path));
        }
    }

    // A saved workbook holds ID and card numbers: readable by its owner
    // only, also where it replaces a file others could read.
    void savedFileIsOwnerOnly() {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        Workbook book;
        book.AddSheet("Sheet1").SetText(0, 0, "11010119900101001X");
        for (const bool dual : {false, true}) {
            const QString path = dir.filePath(dual ? "owner-dual.xls" : "owner.xls");
            QFile::remove(path);
            for (int time = 0; time < 2; ++time) {
                if (dual) SaveDualWorkbook(book, path);
                else SaveWorkbook(book, path);
                const QFileDevice::Permissions mode = QFile::permissions(path);
                QVERIFY(mode & QFileDevice::ReadOwner && mode & QFileDevice::WriteOwner);
#ifndef Q_OS_WIN
                QVERIFY2(!(mode & others), qPrintable(QString::number(int(mode), 16)));
#endif
                QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
            }
        }
    }

    // A stream over 7 MB needs FAT sectors beyond the header's 109.
    void largeFileNeedsTheDifat() {
        Workbook book;
        Sheet& s = book.AddSheet("big");
        for (int r = 0; r < 60000; ++r)
            for (int c = 0; c < 8; ++c) s.SetNumber(r, c, r + c / 1000.0 + 0.0001);
        const QString path = dir.filePath("big.xls");
        SaveWorkbook(book, path);
        QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.sheet(0).Number(59999, 7), 59999 + 0.007 + 0.0001);
        const QByteArray out = Python(QStringLiteral(XLS_TEST_DIR "/xlsdump.py").replace("xlsdump.py", "xlslast.py"),
                                      {path});
        QCOMPARE(out.trimmed(), QByteArray("60000 8 59999.0071"));
    }

    // A cell keeps exactly the number set, whether the cell holds it
    // itself (whole numbers and hundredths within 29 bits and a sign) or the
    // sheet keeps it aside: set anew, over a text, over another number, in a
    // copy of the sheet, and (what the file can hold) saved and read again.
    void cellsKeepTheNumberSet_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("minus zero") << -0.0;
        QTest::newRow("whole") << 4500.0;
        QTest::newRow("negative whole") << -7.0;
        QTest::newRow("largest held whole") << 536870911.0;
        QTest::newRow("one past it") << 536870912.0;
        QTest::newRow("smallest held whole") << -536870911.0;
        QTest::newRow("one below it") << -536870912.0;
        QTest::newRow("amount") << 1234.56;
        QTest::newRow("negative amount") << -0.1;
        QTest::newRow("largest held amount") << 5368709.11;
        QTest::newRow("one fen past it") << 5368709.12;
        QTest::newRow("three decimals") << 0.005;
        QTest::newRow("a sum's rounding") << 0.1 + 0.2;
        QTest::newRow("smallest double") << 4.9e-324;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("ID number") << 110101199003071234.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void cellsKeepTheNumberSet() {
        QFETCH(double, value);
        auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        Workbook book;
        Sheet& s = book.AddSheet("Sheet1");
        s.SetNumber(0, 0, value);
        s.SetText(0, 1, "text first");
        s.SetNumber(0, 1, value);
        s.SetNumber(0, 2, 1.5e300);  // kept aside, then replaced
        s.SetNumber(0, 2, value);
        s.SetNumber(0, 3, 0.25);  // held, then replaced
        s.SetNumber(0, 3, value);
        s.SetBoolean(1, 0, true);
        const Sheet copy = s;
        s.SetNumber(0, 2, 7);  // the copy keeps its own
        for (int c = 0; c < 4; ++c) {
            QVERIFY2(same(copy.Number(0, c), value), qPrintable(QString::number(c)));
            if (c != 2) QVERIFY2(same(s.Number(0, c), value), qPrintable(QString::number(c)));
        }
        QCOMPARE(s.Number(0, 2), 7.0);
        QVERIFY(copy.Boolean(1, 0));
        if (!std::isfinite(value)) return;
        const QString path = dir.filePath("numbers.xls");
        SaveWorkbook(book, path);
        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.sheet(0).Number(0, 0), value);
        QCOMPARE(read.sheet(0).Number(0, 3), value);
        QCOMPARE(CellText(read.sheet(0), 0, 0), NumberText(value));
    }

    // Texts of cells: a text changed to a shorter one, a longer one, an
    // empty one, a number and a text again leaves the other cells alone. A
    // sheet read from a file shares the file's strings with the other sheets
    // and with its copies; each of them changes its cells on its own.
    void textsOfCellsAndSharedStrings() {
        Sheet s;
        s.SetText(0, 0, "abcdef");
        s.SetText(0, 1, QStringLiteral("旁边"));
        s.SetText(0, 0, "ab");
        QCOMPARE(s.Text(0, 0), QString("ab"));
        s.SetText(0, 0, QStringLiteral("longer than before 更长"));
        QCOMPARE(s.Text(0, 0), QStringLiteral("longer than before 更长"));
        s.SetText(0, 0, QString());
        QCOMPARE(s.Kind(0, 0), CellKind::Text);
        QCOMPARE(s.Text(0, 0), QString());
        s.SetNumber(0, 0, 3);
        s.SetText(0, 0, "again");
        QCOMPARE(s.Text(0, 0), QString("again"));
        QCOMPARE(s.Text(0, 1), QStringLiteral("旁边"));
        // more text than one block of the sheet's texts holds
        for (int r = 1; r <= 3000; ++r) s.SetText(r, 0, Filler(r));
        s.SetText(3001, 0, QStringLiteral("长").repeated(70000));
        s.SetText(3002, 0, "after the long one");
        for (int r = 1; r <= 3000; r += 499) QCOMPARE(s.Text(r, 0), Filler(r));
        QCOMPARE(s.Text(3001, 0).size(), 70000);
        QCOMPARE(s.Text(3002, 0), QString("after the long one"));

        Workbook book;
        for (const char* name : {"one", "two"}) {
            Sheet& t = book.AddSheet(name);
            t.SetText(0, 0, QStringLiteral("共享"));
            t.SetText(0, 1, "shared");
            t.SetText(1, 0, name);
        }
        const QString path = dir.filePath("shared.xls");
        SaveWorkbook(book, path);
        Workbook read = ReadWorkbook(path);
        Sheet copy = read.sheet(1);
        read.sheet(0).SetText(0, 0, QStringLiteral("改了"));
        read.sheet(0).SetText(0, 1, "x");  // shorter than the shared string it replaces
        copy.SetText(0, 1, "changed in the copy");
        QCOMPARE(read.sheet(0).Text(0, 0), QStringLiteral("改了"));
        QCOMPARE(read.sheet(0).Text(0, 1), QString("x"));
        QCOMPARE(read.sheet(1).Text(0, 0), QStringLiteral("共享"));
        QCOMPARE(read.sheet(1).Text(0, 1), QString("shared"));
        QCOMPARE(copy.Text(0, 0), QStringLiteral("共享"));
        QCOMPARE(copy.Text(0, 1), QString("changed in the copy"));
        QCOMPARE(ReadTable(read.sheet(1)).Text(0, 0), QString("two"));
        // and they are written again as they now read
        SaveWorkbook(read, path);
        const Workbook again = ReadWorkbook(path);
        QCOMPARE(again.sheet(0).Text(0, 1), QString("x"));
        QCOMPARE(again.sheet(1).Text(0, 1), QString("shared"));

        // a table's texts without their outer blanks; the shared string a
        // trimmed text came from still reads as it is
        Workbook blanks;
        Sheet& b = blanks.AddSheet("blanks");
        const QStringList cells = {" 共享 ", "\tx", "y", "", QStringLiteral("\u3000全角\u3000"), " 共享 "};
        b.SetText(0, 0, "heading");
        for (int r = 0; r < cells.size(); ++r) b.SetText(r + 1, 0, cells[r]);
        b.SetNumber(cells.size() + 1, 0, 12);
        SaveWorkbook(blanks, path);
        const Workbook readBlanks = ReadWorkbook(path);
        const Table t = ReadTable(readBlanks.sheet(0));
        const QStringList trimmed = {QStringLiteral("共享"), "x", "y", "", QStringLiteral("全角"), QStringLiteral("共享"), "12"};
        for (int r = 0; r < trimmed.size(); ++r) QCOMPARE(t.TrimmedText(r, 0), trimmed[r]);
        QCOMPARE(t.Text(5, 0), QStringLiteral(" 共享 "));
    }

    // Texts of every kind of character, set, replaced by one another in
    // place and saved, read back as they were set, also as shared strings
    // of a file; the longest text a cell may hold is saved whatever the
    // characters, and one longer is refused.
    void textsOfAnyCharactersReadBackAsSet_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("8-bit") << QStringLiteral("café S2013000001");
        QTest::newRow("Chinese") << QStringLiteral("王伟芳");
        QTest::newRow("Chinese among Latin") << QStringLiteral("第12345号 remark 86415, paid at desk 6");
        QTest::newRow("Cyrillic and Greek") << QStringLiteral("Привет world αβγ");
        QTest::newRow("outside the basic plane") << QStringLiteral("receipt 😀 for 𠀋 fees, 2013级");
        QString lone = QStringLiteral("a lone half of a pair: x y, and more ordinary text 学费");
        lone[23] = QChar(0xD800);
        QTest::newRow("lone surrogate") << lone;
        QTest::newRow("empty") << QString();
    }
    void textsOfAnyCharactersReadBackAsSet() {
        QFETCH(QString, text);
        Workbook book;
        Sheet& s = book.AddSheet("Sheet1");
        const QStringList others = {QStringLiteral("x"), QStringLiteral("第1号 ab"), QStringLiteral("长长长"),
                                    QStringLiteral("a much longer text than any other one, 收费 ok")};
        for (int c = 0; c < others.size(); ++c) {
            s.SetText(0, c, others[c]);
            s.SetText(0, c, text);  // in place when it fits, else anew
            s.SetText(1, c, text);
            s.SetText(1, c, others[c]);
            QCOMPARE(s.Text(0, c), text);
            QCOMPARE(s.Text(1, c), others[c]);
        }
        const QString path = dir.filePath(QStringLiteral("texts.xls"));
        SaveWorkbook(book, path);
        const Workbook read = ReadWorkbook(path);
        for (int c = 0; c < others.size(); ++c) {
            QCOMPARE(read.sheet(0).Text(0, c), text);
            QCOMPARE(read.sheet(0).Text(1, c), others[c]);
        }

        const QString longest = text.isEmpty() ? QString(32767, QChar('z'))
                                               : text.repeated(32767 / text.size() + 1).left(32767);
        Workbook full;
        full.AddSheet("Sheet1").SetText(0, 0, longest.at(32766).isHighSurrogate() ? longest.left(32766) + 'z' : longest);
        SaveWorkbook(full, path);
        QCOMPARE(ReadWorkbook(path).sheet(0).Text(0, 0).size(), 32767);
        full.sheet(0).SetText(0, 0, longest + 'z');
        QVERIFY_THROWS_EXCEPTION(XlsError, SaveWorkbook(full, path));
    }

    // Thousands of texts and numbers kept aside, more than a block of the
    // sheet's stores holds: each cell keeps its own, also a text made longer
    // when the last block of texts is just full (its new copy starts a block
    // that is given up again), and a copy made before keeps what it had.
    void textsAndNumbersOverManyBlocks() {
        Sheet s;
        constexpr int kTexts = 8192;
        for (int r = 0; r < kTexts; ++r) s.SetText(r, 0, Filler(r));
        for (int r = 0; r < 5000; ++r) s.SetNumber(r, 1, 1e300 + r * 1e285);
        const Sheet before = s;
        s.SetText(0, 0, Filler(0) + QStringLiteral("，更长"));
        s.SetText(kTexts, 0, "next");
        s.SetNumber(4999, 1, 2.5e300);
        QCOMPARE(s.Text(0, 0), Filler(0) + QStringLiteral("，更长"));
        QCOMPARE(s.Text(kTexts, 0), QString("next"));
        for (int r = 1; r < kTexts; r += 97) QCOMPARE(s.Text(r, 0), Filler(r));
        QCOMPARE(s.Text(kTexts - 1, 0), Filler(kTexts - 1));
        for (int r = 0; r < 4999; r += 101) QCOMPARE(s.Number(r, 1), 1e300 + r * 1e285);
        QCOMPARE(s.Number(4999, 1), 2.5e300);
        QCOMPARE(before.Text(0, 0), Filler(0));
        QCOMPARE(before.Number(4999, 1), 1e300 + 4999 * 1e285);
        QCOMPARE(before.Kind(kTexts, 0), CellKind::Empty);
    }

    // A row given more cells after later rows were written keeps all of
    // them, in order, whether it grows in place or moves; a copy made before
    // keeps what it had.
    void rowsGrowAfterLaterRows() {
        Sheet s;
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 3; ++c) s.SetNumber(r, c * 2, r * 10 + c);
        const Sheet before = s;
        s.SetText(5, 1, "between");
        s.SetText(5, 200, "far");
        for (int c = 7; c < 60; ++c) s.SetNumber(5, c, c);
        s.SetNumber(99, 100, 1);  // the last row, grown in place
        QCOMPARE(s.Text(5, 1), QString("between"));
        QCOMPARE(s.Number(5, 2), 51.0);
        QCOMPARE(s.Number(5, 59), 59.0);
        QCOMPARE(s.Text(5, 200), QString("far"));
        QCOMPARE(s.CellCount(5), 201);
        QCOMPARE(s.Number(6, 4), 62.0);
        QCOMPARE(s.Number(99, 100), 1.0);
        QCOMPARE(s.Number(99, 4), 992.0);
        QCOMPARE(before.CellCount(5), 5);
        QCOMPARE(before.Kind(5, 1), CellKind::Empty);
        s.DeleteColumns(1, 1);
        QCOMPARE(s.Number(5, 1), 51.0);
        QCOMPARE(s.Text(5, 199), QString("far"));
    }

    // The model's memory follows the cells present: 65,536 rows of one
    // number each and one cell in the last column (column IV) hold room
    // for about as many cells as the file has, not for 65,536 full rows.
    void memoryFollowsTheCellsPresent() {
        Workbook book;
        Sheet& s = book.AddSheet("Sheet1");
        s.SetText(0, 255, "IV");
        for (int r = 0; r < 65536; ++r) s.SetNumber(r, 0, r);
        const QString path = dir.filePath("sparse.xls");
        SaveWorkbook(book, path);
        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.sheet(0).Text(0, 255), QString("IV"));
        QCOMPARE(read.sheet(0).Number(65535, 0), 65535.0);
        QVERIFY2(read.sheet(0).CellRoom() <= 65536 + 256, qPrintable(QString::number(read.sheet(0).CellRoom())));
        // as text, the way an import reads it: whole numbers as their digits
        const Table t = ReadTable(read.sheet(0));
        QCOMPARE(t.Text(65534, 0), QString("65535"));
        QCOMPARE(NumberText(-123456789012345.0), QString("-123456789012345"));
        QCOMPARE(NumberText(1234567890123456.0), QString("1234567890123460"));
    }

    // Numbers turn into the texts printf's "%.14e" gives them (15
    // significant digits, trailing zeros dropped, no exponent), from the
    // smallest to the largest doubles.
    void numberTextsMatchPrintf() {
        auto printed = [](double v) {
            if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(qint64(v));
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
            QString digits = QString(QChar(buf[0])) + QString::fromLatin1(buf + 2, 14);
            while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
            const int point = std::atoi(buf + 17) + 1;
            QString text = point <= 0                ? "0." + QString(-point, '0') + digits
                           : point >= digits.size() ? digits + QString(point - digits.size(), '0')
                                                    : digits.left(point) + '.' + digits.mid(point);
            return v < 0 ? '-' + text : text;
        };
        QList<double> values = {1234.56, -0.1, 0.1 + 0.2, 1e20, -1e15, 1e15 + 2, 0.005, 4.9e-324, -2.2250738585072014e-308,
                                1.7976931348623157e308, 123456789.123456789, 1e-5, 9.999999999999999e22};
        std::uint64_t seed = 12345;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            double v;
            std::memcpy(&v, &seed, sizeof v);
            if (std::isfinite(v)) values << v;
            values << double(qint64(seed >> 20)) / 100 << double(qint64(seed >> 40)) / 1000;
        }
        for (double v : values) QCOMPARE(NumberText(v), printed(v));
    }

    // Sparse rows cost what they hold: four sheets of 65,536 rows, each row
    // a number in column A and one in column IV, read into room for about
    // the cells present (a dense row would hold 256), and formatting,
    // inserting and deleting columns keep each cell at its column.
    void sparseRowsCostWhatTheyHold() {
        Workbook book;
        for (int n = 0; n < 4; ++n) {
            Sheet& s = book.AddSheet(QStringLiteral("S%1").arg(n));
            for (int r = 0; r < 65536; ++r) {
                s.SetNumber(r, 0, r);
                s.SetNumber(r, 255, n * 100000 + r);
            }
        }
        const QString path = dir.filePath("sparse4.xls");
        SaveWorkbook(book, path);
        const qint64 cells = 4 * 65536 * 2;
        QVERIFY(QFileInfo(path).size() > cells * 6);  // a cell costs a file at least six bytes
        const Workbook read = ReadWorkbook(path);
        qint64 room = 0;
        for (int n = 0; n < 4; ++n) {
            const Sheet& s = read.sheet(n);
            room += s.CellRoom();
            QCOMPARE(s.RowCount(), 65536);
            QCOMPARE(s.ColumnCount(), 256);
            QCOMPARE(s.CellCount(65535), 256);
            QCOMPARE(s.Number(65535, 255), n * 100000 + 65535.0);
            QCOMPARE(s.Kind(65535, 254), CellKind::Empty);
        }
        QVERIFY2(room <= cells + 256, qPrintable(QString::number(room)));

        Sheet s("Edit");
        s.SetText(0, 0, "a");
        s.SetText(0, 200, "b");
        s.SetBorders(Range::Parse("C1:D1"), AllEdges);
        QVERIFY(s.CellRoom() <= 4);
        QCOMPARE(s.StyleAt(0, 3).borders, std::uint8_t(AllEdges));
        QCOMPARE(s.StyleAt(0, 4).borders, std::uint8_t(0));
        s.InsertColumns(1, 10);
        QCOMPARE(s.Text(0, 210), QString("b"));
        QCOMPARE(s.StyleAt(0, 13).borders, std::uint8_t(AllEdges));
        s.InsertColumns(100, kAllColumns);  // pushes "b" off the sheet's edge
        QCOMPARE(s.CellCount(0), 14);
        s.DeleteColumns(0, 12);
        QCOMPARE(s.Kind(0, 0), CellKind::Empty);
        QCOMPARE(s.StyleAt(0, 1).borders, std::uint8_t(AllEdges));
        QCOMPARE(s.UsedColumnCount(), 0);
        QCOMPARE(s.ColumnCount(), 2);
        s.SetText(0, 0, "c");
        QCOMPARE(s.Text(0, 0), QString("c"));
        QCOMPARE(s.Text(0, 1), QString());
    }

    // A workbook another program wrote: sheets in file order, texts, ID
    // numbers, dates, empty cells.
    void readsWhatXlwtWrote() {
        const QString path = dir.filePath("xlwt.xls");
        Python(QStringLiteral(XLS_TEST_DIR "/make_xlwt.py"), {path});
        const Workbook book = ReadWorkbook(path);
        QCOMPARE(book.SheetNames(), (QStringList{"Zeta", "Sheet1", "学生 名单"}));
        QCOMPARE(JetTableNames(book), (QStringList{"'学生 名单$'", "Sheet1$", "Zeta$"}));
        QCOMPARE(GetExcelSheetName(book), QString("Sheet1$"));
        const Table t = ReadTable(book, "[Sheet1$]");
        QCOMPARE(t.columns, (QStringList{"行政班代码", "行政班名称", "身份证号", "银行卡号", "入学日期", "F6", "金额"}));
        QCOMPARE(t.RowCount(), 3);
        const std::vector<int> cols = t.RequireColumns({"身份证号", "行政班名称", "银行卡号", "金额", "入学日期"});
        QCOMPARE(t.Value(0, cols[0]).typeId(), int(QMetaType::QString));
        QCOMPARE(t.Text(0, cols[0]), QString("110101199001011234"));
        QCOMPARE(t.Text(1, cols[0]), QString("11010119900101123X"));
        QCOMPARE(t.Text(0, cols[2]), QString("6222021234567890"));
        QCOMPARE(t.Value(0, cols[2]).typeId(), int(QMetaType::Double));
        QCOMPARE(t.Text(0, t.ColumnIndex("行政班代码")), QString("2013001"));
        QCOMPARE(t.Value(0, cols[3]).toDouble(), 4500.5);
        QCOMPARE(t.Value(0, cols[4]).toDate(), QDate(2013, 9, 1));
        QCOMPARE(t.Text(0, cols[4]), QString("2013-09-01"));
        QVERIFY(t.Value(1, cols[4]).isNull());
        QCOMPARE(t.Text(1, cols[1]), QString("会计 1301"));
        QVERIFY(t.Value(2, cols[1]).isNull());  // an empty row inside the used range
        QVERIFY(t.Value(1, t.ColumnIndex("f6")).isNull());
        QCOMPARE(t.Text(2, cols[0]), QString("最后一行"));
        QVERIFY_THROWS_EXCEPTION(XlsError, t.RequireColumns({"学号"}));
        QVERIFY_THROWS_EXCEPTION(XlsError, ReadTable(book, "Sheet2$"));
        const Table times = ReadTable(book, "'学生 名单$'");
        QCOMPARE(times.columns.mid(0, 3), (QStringList{"姓名", "时间", "钟点"}));
        QCOMPARE(times.Value(0, 1).toDateTime(), QDateTime(QDate(2013, 9, 1), QTime(8, 30, 15)));
        QCOMPARE(times.Value(0, 2).toTime(), QTime(17, 5, 0));
        QCOMPARE(times.Text(0, 1), QString("2013-09-01 08:30:15"));
    }

    // A CSV file LibreOffice saved as an Excel 97-2003 workbook.
    void readsWhatLibreOfficeWrote() {
        QTemporaryDir out;
        const QString csv = out.filePath("班级.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("行政班代码,行政班名称,年级\n2013001,会计1301班,2013\n2013002,\"财务 管理\",2013\n");
        f.close();
        Soffice({"--infilter=CSV:44,34,76,1", csv}, "xls:MS Excel 97", out.path());
        const Workbook book = ReadWorkbook(out.filePath("班级.xls"));
        QCOMPARE(book.SheetCount(), 1);
        const Table t = ReadTable(book.sheet(0));
        QCOMPARE(t.columns, (QStringList{"行政班代码", "行政班名称", "年级"}));
        QCOMPARE(t.RowCount(), 2);
        QCOMPARE(t.Text(0, 0), QString("2013001"));
        QCOMPARE(t.Text(0, 1), QString("会计1301班"));
        QCOMPARE(t.Text(1, 1), QString("财务 管理"));
        QCOMPARE(t.Value(1, 2).toDouble(), 2013.0);
    }

    // Excel 5.0/95 (BIFF5) with its texts in code page 936.
    void readsBiff5() {
        const QString path = dir.filePath("biff5.xls");
        Python(QStringLiteral(XLS_TEST_DIR "/make_biff5.py"), {path});
        const Workbook book = ReadWorkbook(path);
        QCOMPARE(book.SheetNames(), (QStringList{"班级", "Sheet2"}));
        QCOMPARE(GetExcelSheetName(book), QStringLiteral("班级$"));  // listed after "Sheet2$"
        const Table t = ReadTable(book, "班级$");
        QCOMPARE(t.columns, (QStringList{"行政班代码", "行政班名称", "年级"}));
        QCOMPARE(t.Text(0, 0), QString("2013001"));
        QCOMPARE(t.Value(0, 0).typeId(), int(QMetaType::Double));
        QCOMPARE(t.Text(1, 0), QString("2013002"));
        QCOMPARE(t.Value(1, 0).typeId(), int(QMetaType::QString));
        QCOMPARE(t.Text(0, 1), QString("会计1301班"));
        QCOMPARE(t.Text(1, 1), QString("财务 管理"));
    }

    // The sheet the imports read, from the names as the provider lists them.
    void sheetToRead_data() {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("excelSheetName");
        QTest::addColumn<QString>("lastSheetName");
        QTest::newRow("Sheet1 and Sheet2") << QStringList{"Sheet1", "Sheet2"} << "Sheet1$" << "heet2";
        QTest::newRow("data and list") << QStringList{"data", "list"} << "list$" << "ist";
        QTest::newRow("small s") << QStringList{"sheet1", "x"} << "x$" << "";
        QTest::newRow("only sheet1") << QStringList{"sheet1"} << "sheet1$" << "heet1";
        QTest::newRow("Sheet1 last") << QStringList{"gxdzmx", "Sheet1"} << "Sheet1$" << "heet1";
        QTest::newRow("A2013") << QStringList{"A2013", "2012"} << "A2013$" << "A2013$";
        QTest::newRow("quoted") << QStringList{"x y"} << "'x y$'" << "x y$";
        QTest::newRow("final _") << QStringList{"data_"} << "data_$" << "ata";
        QTest::newRow("tabs not in name order") << QStringList{"list", "data"} << "list$" << "ist";
        QTest::newRow("Sheet1 first tab") << QStringList{"Sheet1", "A1"} << "Sheet1$" << "heet1";
        QTest::newRow("quoted digits") << QStringList{"2013"} << "'2013$'" << "2013$";
        QTest::newRow("none") << QStringList{} << "" << "";
    }
    void sheetToRead() {
        QFETCH(QStringList, sheets);
        QFETCH(QString, excelSheetName);
        QFETCH(QString, lastSheetName);
        Workbook book;
        for (const QString& s : sheets) book.AddSheet(s);
        QCOMPARE(GetExcelSheetName(book), excelSheetName);
        QCOMPARE(GetLastSheetName(book), lastSheetName);
    }

    // Renaming and re-saving work on the workbook in memory: the file stays
    // as it was.
    void preparationLeavesTheFileAlone() {
        Workbook book;
        book.AddSheet("银行代扣").SetText(0, 0, "a");
        book.AddSheet("Sheet2").SetText(0, 0, "b");
        book.AddSheet("Sheet3").SetText(0, 0, "c");
        const QString path = dir.filePath("prep.xls");
        SaveWorkbook(book, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Workbook read = ReadWorkbook(path);
        ResaveExcelWorkbook(read);
        RenameFirstSheet(read, "gxdzmx");
        QCOMPARE(read.SheetNames(), (QStringList{"gxdzmx", "Sheet2", "Sheet3"}));
        QCOMPARE(ReadTable(read, "gxdzmx$").columns, QStringList{"a"});
        QVERIFY_THROWS_EXCEPTION(XlsError, RenameFirstSheet(read, "sheet2"));
        QVERIFY_THROWS_EXCEPTION(XlsError, RenameFirstSheet(read, "a:b"));
        QCOMPARE(read.sheet(0).Name(), QString("gxdzmx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
};

VELDOR_TEST_MAIN(WorkbookTest)
#include "workbook_test.moc"
