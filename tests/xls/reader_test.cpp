// The workbook reader: files our writer, xlwt and LibreOffice wrote, records
// no other writer produces, damaged and foreign files, the cell-to-text rule
// and the sheet listing the imports take their sheet names from.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <limits>

#include "ExternalTools.h"
#include "HandMade.h"
#include "common/WorkbookPreparation.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "support/TestSupport.h"

using namespace xls;
using namespace xlstest;

namespace {

// Every value cell of a sheet as "A1=text" (row by row), then its merges.
QStringList Cells(const Sheet& s) {
    // Each non-empty cell is turned into "A1=text" by CellText, the same rule the tables use. Two
    // sheets compare equal when they give the same texts at the same addresses in
    // RowCount/CellCount order, followed by the same merge ranges.
    QStringList out;
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < s.CellCount(r); ++c)
            if (s.Kind(r, c) != CellKind::Empty) out << Range::Cell(r, c).ToText() + '=' + CellText(s, r, c);
    for (const Range& m : s.Merges()) out << QStringLiteral("merge ") + m.ToText();
    return out;
}

// Gives each reported error as sheet index, "!", cell address and error text. For example, sheet
// 0, row index 1, column index 8 with #N/A gives "0!I2 #N/A".
QStringList Errors(const std::vector<ErrorCell>& errors) {
    QStringList out;
    for (const ErrorCell& e : errors)
        out << QStringLiteral("%1!%2 %3").arg(e.sheet).arg(Range::Cell(e.row, e.column).ToText(), e.error);
    return out;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed open or a short write stops the whole run, since every later check would read the
    // wrong file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // Gives an empty array when the file cannot be opened, and callers then use that array as the
    // file's content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records of the hand-made cases.
QByteArray Sst(const QByteArray& first, const QList<QByteArray>& continued, int count) {
    // The same count fills both count fields. `first` goes in the SST record and each element of
    // `continued` becomes one CONTINUE record, in order, so a case can split a string at any byte
    // it chooses.
    QByteArray out = Rec(0x00FC, Le32(quint32(count)) + Le32(quint32(count)) + first);
    for (const QByteArray& c : continued) out += Rec(0x003C, c);
    return out;
}
// Writes raw little-endian UTF-16 units with no length or flags byte, so the bytes can go on from
// a string begun in an earlier record. A character outside the basic plane gives its two surrogate
// units.
QByteArray Utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) b += Le16(c.unicode());
    return b;
}
// A cell that shows shared string number `index`, counted from 0.
QByteArray LabelSst(int row, int column, int index) { return Rec(0x00FD, CellAt(row, column) + Le32(quint32(index))); }
// A number stored as a full 8-byte double. `xf` picks the style, which is how the cases below make
// numbers read as dates.
QByteArray Number(int row, int column, double v, int xf = 0) { return Rec(0x0203, CellAt(row, column, xf) + LeF64(v)); }
// The number comes as ready-made 4-byte bits. By the expectations, (1234 << 2) | 3 reads as 12.34,
// quint32(-5) << 2 | 2 reads as -5, and 0x3FE00000 reads as 0.5.
QByteArray Rk(int row, int column, quint32 rk, int xf = 0) { return Rec(0x027E, CellAt(row, column, xf) + Le32(rk)); }
QByteArray Dimensions(quint32 rows, quint16 columns) {
    // First row 0, then `rows`, first column 0, then `columns`. The reader must not size the sheet
    // from this, since rows come only from the cells present.
    return Rec(0x0200, Le32(0) + Le32(rows) + Le16(0) + Le16(columns) + Le16(0));
}
// A formula with no tokens and the given 8-byte result.
QByteArray Formula(int row, int column, const QByteArray& result) {
    // The 8-byte result follows the cell address, and the token length at the end is 0. So only
    // the stored result can be read.
    return Rec(0x0006, CellAt(row, column) + result + Le16(0) + Le32(0) + Le16(0));
}
QByteArray Special(quint8 type, quint8 value) {
    // An 8-byte result that is not a number: type byte first, value in the third byte, 0xFFFF in
    // the last two. By the cases below, type 0 takes its text from the string record that follows,
    // 1 is true/false, 2 is an error code and 3 is an empty result.
    return QByteArray(1, char(type)) + '\0' + char(value) + QByteArray(3, '\0') + Le16(0xFFFF);
}

}  // namespace

// Every test writes into one temporary directory kept for the whole run. The two LibreOffice
// files, made once, feed several tests.
class ReaderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString libreOfficeXls, libreOfficeXlsx;

private slots:
    void initTestCase() {
        // The paths are taken in the order the two formats are asked for, the .xls first. The
        // check below stops the run early if either file was not made.
        const QStringList files = LibreOfficeWorkbooks(dir.path(), 10000, {"xls:MS Excel 97", "xlsx:Calc MS Excel 2007 XML"});
        libreOfficeXls = files[0];
        libreOfficeXlsx = files[1];
        QVERIFY(QFile::exists(libreOfficeXls) && QFile::exists(libreOfficeXlsx));
    }

    // What our writer wrote comes back: texts up to the 32,767 characters of
    // a cell, characters outside the basic plane (which the writer never
    // splits between records, so that xlrd reads the file too), amounts,
    // dates, true/false and the date system.
    void readsBackWhatTheWriterWrote() {
        // Each emoji is two UTF-16 units, so this text is 6,000 units long with surrogate pairs
        // throughout.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(3000);  // 😀
        // Each repeat is five UTF-16 units: two ideographs, a letter and a two-unit character.
        // 32767 / 5 = 6553 repeats give 32,765 units, just under the cell limit.
        const QString mixed = (QStringLiteral("学费a") + QString::fromUtf8("\xF0\xA0\x80\x80")).repeated(32767 / 5);
        Workbook book;
        Sheet& s = book.AddSheet("texts");
        s.SetText(0, 0, "ab");
        s.SetText(0, 1, emoji);
        // One 16-bit and one 8-bit text, each exactly 32,767 characters long.
        s.SetText(1, 0, QStringLiteral("长").repeated(32767));
        s.SetText(1, 1, QString(32767, 'x'));
        s.SetText(2, 0, mixed);
        // Two hundred more strings of 1 to 40 repeats each give a shared string table far larger
        // than one record.
        for (int i = 0; i < 200; ++i) s.SetText(3 + i, 0, QStringLiteral("第%1行").arg(i).repeated(1 + i % 40));
        Sheet& n = book.AddSheet(QStringLiteral("金额"));
        // Amounts whose doubles must come back through the file, including 0.1 + 0.2 (not exactly
        // 0.3 in binary) and a 16-digit card number.
        const QList<double> amounts = {1234.56, -0.1, 0.1 + 0.2, 1e20, 536870912, 6222021234567890.0, 4500, -7, 0.005};
        for (int i = 0; i < amounts.size(); ++i) n.SetNumber(i, 0, amounts[i]);
        // The 18-digit ID is stored as text, so it keeps all its digits, unlike the number-typed
        // IDs later that keep 15.
        n.SetText(0, 1, "110101199003071234");
        n.SetNumber(1, 1, 41518);
        n.SetNumberFormat(Range::Cell(1, 1), "yyyy-mm-dd");
        n.SetNumber(2, 1, 41518.354340277778);
        n.SetNumberFormat(Range::Cell(2, 1), "yyyy-mm-dd hh:mm:ss");
        n.SetBoolean(3, 1, true);
        n.SetBoolean(4, 1, false);
        n.Merge(Range::Parse("C1:D2"));
        const QString path = dir.filePath("ours.xls");
        SaveWorkbook(book, path);

        // The read book must give the same sheet names in tab order, and every cell text and merge
        // of the book as it was before saving.
        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.SheetNames(), (QStringList{"texts", "金额"}));
        for (int i = 0; i < 2; ++i) QCOMPARE(Cells(read.sheet(i)), Cells(book.sheet(i)));
        QCOMPARE(read.sheet(0).Text(0, 1), emoji);
        QCOMPARE(read.sheet(0).Text(2, 0), mixed);
        for (int i = 0; i < amounts.size(); ++i) QCOMPARE(read.sheet(1).Number(i, 0), amounts[i]);
        QCOMPARE(CellText(read.sheet(1), 2, 1), QString("2013-09-01 08:30:15"));
        QCOMPARE(read.sheet(1).Kind(3, 1), CellKind::Boolean);

        // The same file read by xlrd must give the emoji and mixed texts unchanged, and the
        // true/false type on the second sheet.
        const QJsonObject x = XlrdSheet(path);
        QCOMPARE(XlrdCell(x, 0, 1)["value"].toString(), emoji);
        QCOMPARE(XlrdCell(x, 2, 0)["value"].toString(), mixed);
        QCOMPARE(XlrdCell(XlrdSheet(path, 1), 3, 1)["type"].toInt(), 4);  // true/false

        // Switching every sheet to the 1904 system keeps the stored day numbers, so 41518 reads
        // 1,462 days later.
        for (int i = 0; i < book.SheetCount(); ++i) book.sheet(i).SetDate1904(true);
        SaveWorkbook(book, path);
        const Workbook read1904 = ReadWorkbook(path);
        QVERIFY(read1904.sheet(1).Date1904());
        QCOMPARE(CellText(read1904.sheet(1), 1, 1), QString("2017-09-02"));  // the same day number, four years on
        // With only the first sheet back on the 1900 system the sheets disagree, and saving must
        // throw XlsError.
        book.sheet(0).SetDate1904(false);
        QVERIFY_THROWS_EXCEPTION(XlsError, SaveWorkbook(book, path));
    }

    // LibreOffice's file: formulas give the results it stored (numbers,
    // texts up to a text longer than one record, true/false; an error is
    // an empty cell that is reported), long shared strings, an ID number
    // stored as a number reads with its 15 digits, dates and times.
    void readsWhatLibreOfficeWrote() {
        std::vector<ErrorCell> errors;
        // Error cells are appended to `errors` while reading. LibreOffice's #N/A formula at I2 of
        // the first sheet is the only one.
        const Workbook book = ReadWorkbook(libreOfficeXls, &errors);
        QCOMPARE(book.SheetNames(), (QStringList{"Zeta", "Alpha"}));
        // JetTableNames sorts by name with a "$" suffix, while SheetNames keeps the tabs' order
        // Zeta, Alpha.
        QCOMPARE(JetTableNames(book), (QStringList{"Alpha$", "Zeta$"}));
        QCOMPARE(GetExcelSheetName(book), QString("Zeta$"));
        QCOMPARE(GetLastSheetName(book), QString("eta"));
        QCOMPARE(Errors(errors), QStringList{"0!I2 #N/A"});

        // The first row holds the column names, so the single data row is record 0.
        const Table t = ReadTable(book, "Zeta$");
        QCOMPARE(t.RowCount(), 1);
        // The 18-digit ID stored as a number reads with 15 significant digits followed by zeros,
        // while the one stored as text keeps all 18. The #N/A column reads as empty text.
        const QStringList expected = {"2013001", "110101199003071000", "110101199003071234", "1234.56", "2469.42",
                                      QStringLiteral("长").repeated(10000), QStringLiteral("文").repeated(5000),
                                      "TRUE", "", "2013-09-01", "08:30:15", "2013-09-02 00:00:00", "36:00:00",
                                      "ab2013001"};
        // The column count is checked first, so a dropped or extra column fails before any text is
        // compared.
        QCOMPARE(t.columns.size(), expected.size());
        for (int c = 0; c < expected.size(); ++c) QCOMPARE(t.Text(0, c), expected[c]);
        // Value gives typed results: a date column yields a QDate, the formula column its stored
        // double, and the error cell a null QVariant.
        QCOMPARE(t.Value(0, t.ColumnIndex(QStringLiteral("日期"))).toDate(), QDate(2013, 9, 1));
        QCOMPARE(t.Value(0, t.ColumnIndex(QStringLiteral("计算金额"))).toDouble(), 1234.56 * 2 + 0.1 + 0.2);
        QVERIFY(t.Value(0, t.ColumnIndex(QStringLiteral("错误"))).isNull());
    }

    // xlwt's file in both date systems: the same dates, true/false, an error
    // constant, long shared strings, an ID number typed as a number.
    void readsWhatXlwtWroteInBothDateSystems() {
        // texts[0] holds the 1900-system file and texts[1] the 1904 one. Equal lists show that the
        // date system leaves no trace after reading.
        QStringList texts[2];
        for (int i = 0; i < 2; ++i) {
            const QString path = dir.filePath(QStringLiteral("xlwt%1.xls").arg(i));
            // The script writes the same workbook both times and switches the date system when
            // given --1904. The third sheet's flag is checked against that.
            Python(QStringLiteral(XLS_TEST_DIR "/make_xlwt.py"), i ? QStringList{path, "--1904"} : QStringList{path});
            std::vector<ErrorCell> errors;
            const Workbook book = ReadWorkbook(path, &errors);
            QCOMPARE(book.sheet(2).Date1904(), i == 1);
            // In both files, xlwt's error constant at E2 of the third sheet (index 2) is the one
            // error reported.
            QCOMPARE(Errors(errors), QStringList{"2!E2 #N/A"});
            // The name is quoted because it contains a space, the way the listing writes such
            // names.
            const Table t = ReadTable(book, "'学生 名单$'");
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.columns.size(); ++c) texts[i] << t.Text(r, c);
        }
        QCOMPARE(texts[1], texts[0]);
        // Texts run left to right, row by row. Empty strings are cells with no value, the error
        // cell included, and the number-typed ID shows 15 significant digits.
        const QStringList expected = {"张三", "2013-09-01 08:30:15", "17:05:00", "TRUE", "",
                                      QStringLiteral("备注").repeated(5000) + "end", "110101199003071000",
                                      "", "", "", "FALSE", "", QStringLiteral("note-").repeated(3000), ""};
        QCOMPARE(texts[0], expected);
    }

    // Records as other writers may put them: texts crossing any number of
    // records and changing between 8-bit and 16-bit characters there, a
    // formula's text result going on in a CONTINUE record, size records that
    // say too little or too much, every kind of number and cell record, the
    // 1904 date system, a stream in the mini stream.
    void handMadeRecords_data() {
        QTest::addColumn<QByteArray>("globals");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<bool>("mini");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("errors");

        // Shared strings: "ab"; one crossing two boundaries, 8-bit, then
        // 16-bit, then 8-bit; one with formatting runs and phonetic data
        // split between records; one starting a record (no flags byte).
        const QByteArray sst = Sst(Chars8("ab") + Le16(10) + '\0' + "abcde",
                                   {'\1' + Utf16(QStringLiteral("中文字")),
                                    '\0' + QByteArray("xy") + Le16(3) + '\x0C' + Le16(1) + Le32(6) + "xyz" + QByteArray("\1\0", 2),
                                    QByteArray("\0\0", 2) + QByteArray(6, '\7'),
                                    Chars16(QStringLiteral("末尾"))},
                                   4);
        // The second string declares 10 characters. It gives 5 8-bit ones in the SST record, then
        // 3 16-bit ones after a flags byte of 1, then 2 8-bit ones after a flags byte of 0, making
        // abcde中文字xy. The third declares 3 characters plus one formatting run and 6 phonetic
        // bytes; its run bytes straddle the next boundary, and both run and phonetic bytes must be
        // skipped.
        QTest::newRow("shared strings across records")
            << sst << (LabelSst(0, 0, 0) + LabelSst(1, 0, 1) + LabelSst(2, 0, 2) + LabelSst(3, 0, 3)) << false
            << QStringList{"A1=ab", "A2=abcde中文字xy", "A3=xyz", "A4=末尾"} << QStringList{};

        // 8,000 characters: 5,000 8-bit ones in the string record and 3,000 16-bit ones in the
        // CONTINUE record, so the text changes width at the record boundary.
        const QString longResult = QString(5000, 'a') + QStringLiteral("汉").repeated(3000);
        // The length counts all 8,000 characters although only 5,000 bytes follow, so the reader
        // must go on into the next record.
        const QByteArray resultText = Le16(quint16(longResult.size())) + '\0' + QByteArray(5000, 'a');
        // By the expected lists: D1's error is reported and kept out of the cells, while E1's
        // empty result still counts as a cell. F1 finds its text even with another record between
        // the formula and its string record. G1, whose string record never comes, gives no cell at
        // all.
        QTest::newRow("formula results")
            << QByteArray()
            << (Formula(0, 0, LeF64(6)) + Formula(0, 1, Special(0, 0)) + Rec(0x0207, resultText) +
                Rec(0x003C, '\1' + Utf16(QStringLiteral("汉").repeated(3000))) + Formula(0, 2, Special(1, 1)) +
                Formula(0, 3, Special(2, 0x07)) + Formula(0, 4, Special(3, 0)) + Formula(0, 5, Special(0, 0)) +
                Rec(0x04BC, QByteArray(10, '\0')) + Rec(0x0207, Chars16(QStringLiteral("共享"))) +
                Formula(0, 6, Special(0, 0)) + Number(0, 7, 1))
            << false << QStringList{"A1=6", "B1=" + longResult, "C1=TRUE", "E1=", "F1=共享", "H1=1"}
            << QStringList{"0!D1 #DIV/0!"};

        // The size record claims one row and one column, yet cells as far as IV65536, the last row
        // and column, must all be read.
        QTest::newRow("size record says too little")
            << QByteArray() << (Dimensions(1, 1) + Number(0, 0, 1) + Number(99, 9, 2) + Number(65535, 255, 3))
            << false << QStringList{"A1=1", "J100=2", "IV65536=3"} << QStringList{};
        // A size record only two bytes long does not stop the read; every cell still comes back.
        QTest::newRow("size record too short to say anything")
            << QByteArray() << (Rec(0x0200, Le16(0)) + Number(0, 0, 1) + Number(2, 1, 2)) << false
            << QStringList{"A1=1", "B3=2"} << QStringList{};
        // The third string's characters end with the records: the two
        // before it stand.
        QTest::newRow("shared strings cut short")
            << Sst(Chars8("ab") + Chars16(QStringLiteral("中文")) + Le16(5) + '\0' + "xy", {}, 3)
            << (LabelSst(0, 0, 0) + LabelSst(1, 0, 1)) << false << QStringList{"A1=ab", "A2=中文"} << QStringList{};
        // A size record naming the whole 65,536 × 256 grid must not make the sheet that large.
        // This case's stream also sits in the mini stream.
        QTest::newRow("size record says the whole sheet")
            << QByteArray() << (Dimensions(65536, 256) + Number(0, 0, 1) + Number(1, 1, 2)) << true
            << QStringList{"A1=1", "B2=2"} << QStringList{};

        // Row index 1 from column B: 2013001 at style 0, 41518 at style 15 (read as a date in C2),
        // and 1234 divided by 100 (D2=12.34). The final 3 is the last column, D.
        const QByteArray mulrk = Rec(0x00BD, Le16(1) + Le16(1) + Le16(0) + Le32((2013001u << 2) | 2) + Le16(15) +
                                                 Le32((41518u << 2) | 2) + Le16(0) + Le32((1234u << 2) | 3) + Le16(3));
        // Blanks at A3:C3 with style 15. Blank cells give no entry, so row 3 is missing from the
        // expected list.
        const QByteArray mulblank = Rec(0x00BE, Le16(2) + Le16(0) + Le16(15) + Le16(15) + Le16(15) + Le16(2));
        // Style 15 reads as a date here, as C2 and A5 show, and A5's half day is dropped by that
        // format. Row 4 holds a blank, a false value, an error code reported as #N/A, an inline
        // text and an infinity reported as #NUM!. Of the two merges, only A6:C7 is kept, not the
        // single cell D8.
        QTest::newRow("cell records")
            << Xfs({14})
            << (Number(0, 0, 1234.56) + Rk(0, 1, 0x3FE00000) + Rk(0, 2, (1234u << 2) | 3) + Rk(0, 3, quint32(-5) << 2 | 2) +
                mulrk + mulblank + Rec(0x0201, CellAt(3, 0, 15)) + Rec(0x0205, CellAt(3, 1) + '\0' + '\0') +
                Rec(0x0205, CellAt(3, 2) + '\x2A' + '\1') + Rec(0x0204, CellAt(3, 3) + Chars16(QStringLiteral("内联"))) +
                Number(3, 4, std::numeric_limits<double>::infinity()) + Number(4, 0, 41518.5, 15) +
                Rec(0x00E5, Le16(2) + Le16(5) + Le16(6) + Le16(0) + Le16(2) + Le16(7) + Le16(7) + Le16(3) + Le16(3)))
            << false
            << QStringList{"A1=1234.56", "B1=0.5", "C1=12.34", "D1=-5", "B2=2013001", "C2=2013-09-01", "D2=12.34",
                           "B4=FALSE", "D4=内联", "A5=2013-09-01", "merge A6:C7"}
            << QStringList{"0!C4 #N/A", "0!E4 #NUM!"};

        // The first record switches to the 1904 system, and style 16 gets format 164, [h]:mm:ss.
        // So 40056 + 1462 = 41518 gives 2013-09-01, 1.5 days gives 36 hours, and day 0 gives
        // 1904-01-01.
        QTest::newRow("1904 date system")
            << (Rec(0x0022, Le16(1)) + Rec(0x041E, Le16(164) + Chars8("[h]:mm:ss")) + Xfs({14, 164}))
            << (Number(0, 0, 40056, 15) + Number(0, 1, 1.5, 16) + Number(0, 2, 0, 15)) << true
            << QStringList{"A1=2013-09-01", "B1=36:00:00", "C1=1904-01-01"} << QStringList{};
    }
    void handMadeRecords() {
        QFETCH(QByteArray, globals);
        QFETCH(QByteArray, sheet);
        QFETCH(bool, mini);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, errors);
        const QString path = dir.filePath("hand.xls");
        // The globals and the one sheet, Sheet1, are wrapped into a stream and a compound file,
        // placed in the mini stream when `mini` is set.
        WriteWorkbookFile(path, Biff8Stream(globals, {{"Sheet1", sheet}}), mini);
        std::vector<ErrorCell> reported;
        const Workbook book = ReadWorkbook(path, &reported);
        QCOMPARE(Cells(book.sheet(0)), cells);
        QCOMPARE(Errors(reported), errors);
        // Rows come from the cells present, never from the size record.
        QCOMPARE(book.sheet(0).RowCount(), book.sheet(0).UsedRowCount());
    }

    // The cell-to-text rule (SheetTable.h).
    void cellToText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        auto row = [](const char* tag, double v, const char* format, const char* text, bool date1904 = false) {
            QTest::newRow(tag) << v << QString::fromUtf8(format) << date1904 << QString::fromUtf8(text);
        };
        // Numbers keep at most 15 significant digits and are then written out in full with zeros,
        // never in exponent form.
        row("ID number", 110101199003071234.0, "General", "110101199003071000");
        row("card number", 6222021234567890.0, "General", "6222021234567890");
        row("whole", 2013001, "General", "2013001");
        row("1e20", 1e20, "General", "100000000000000000000");
        row("24 digits", 123456789012345678901234.0, "General", "123456789012346000000000");
        row("amount", 1234.56, "0.00", "1234.56");
        row("0.1 + 0.2", 0.1 + 0.2, "General", "0.3");
        row("negative", -0.1, "General", "-0.1");
        row("negative zero", -0.0, "General", "0");
        row("small", 1e-7, "General", "0.0000001");
        row("16 digits of fraction", 0.12345678901234567, "General", "0.123456789012346");
        // Formats without date or time parts leave the plain number: 0.15 under 0% stays 0.15, and
        // the money format adds no symbol or grouping.
        row("percent", 0.15, "0%", "0.15");
        row("money format", 4500.5, "#,##0.00\"元\";[Red]-#,##0.00", "4500.5");
        row("text format", 12, "@", "12");
        // Any format with date parts, whatever its literals, locale prefix or month-only pattern,
        // gives yyyy-MM-dd, and a time part adds hh:mm:ss. Times round to whole seconds, so
        // 86399.5 seconds moves on to the next day.
        row("date", 41518, "yyyy-mm-dd", "2013-09-01");
        row("date drops the time", 41518.75, "yyyy/m/d", "2013-09-01");
        row("Chinese date", 41518, "yyyy\"年\"m\"月\"d\"日\"", "2013-09-01");
        row("date with locale", 41518, "[$-804]yyyy/m/d;@", "2013-09-01");
        row("month only", 41518, "mmm", "2013-09-01");
        row("date and time", 41518.354340277778, "yyyy-mm-dd hh:mm:ss", "2013-09-01 08:30:15");
        row("23:59:59.5 rounds up", 41518 + 86399.5 / 86400, "yyyy-mm-dd hh:mm:ss", "2013-09-02 00:00:00");
        row("23:59:59.4 stays", 41518 + 86399.4 / 86400, "yyyy-mm-dd hh:mm:ss", "2013-09-01 23:59:59");
        // Time-only formats give hh:mm:ss on a 24-hour clock whatever their own pattern, and keep
        // tenths when the format shows them (1.26 s reads 01.3). Durations count hours past 24.
        row("time", 0.5, "h:mm:ss", "12:00:00");
        row("time of a date-time", 41518.75, "hh:mm", "18:00:00");
        row("AM/PM", 0.75, "h:mm AM/PM", "18:00:00");
        row("tenths of a second", 1.26 / 86400, "mm:ss.0", "00:00:01.3");
        row("duration", 1.5, "[h]:mm:ss", "36:00:00");
        row("minutes duration", 2.0 / 24, "[mm]:ss", "02:00:00");
        // Serial 0 reads as the day before 1 January 1900, and day 60 as 29 February 1900, a day
        // the calendar never had, so day 61 is 1 March.
        row("serial 0", 0, "yyyy-mm-dd", "1900-01-00");
        row("serial 0 with time", 0.25, "yyyy-mm-dd hh:mm:ss", "1900-01-00 06:00:00");
        row("day 1", 1, "yyyy-mm-dd", "1900-01-01");
        row("day 59", 59, "yyyy-mm-dd", "1900-02-28");
        row("day 60", 60, "yyyy-mm-dd", "1900-02-29");
        row("day 61", 61, "yyyy-mm-dd", "1900-03-01");
        row("last day", 2958465, "yyyy-mm-dd", "9999-12-31");
        // Past 9999-12-31, or below 0, the date format is dropped and the plain number shows.
        row("past the last day", 2958466, "yyyy-mm-dd", "2958466");
        row("negative date", -1, "yyyy-mm-dd", "-1");
        // In the 1904 system day 0 is 1 January 1904, and 1904 was a real leap year: day 59 is 29
        // February, so day 60 is 1 March.
        row("1904 day 0", 0, "yyyy-mm-dd", "1904-01-01", true);
        row("1904 date", 40056, "yyyy-mm-dd", "2013-09-01", true);
        row("1904 day 60", 60, "yyyy-mm-dd", "1904-03-01", true);
    }
    void cellToText() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        Sheet s;
        // CellText takes the date system from the sheet, as the 1904 rows show.
        s.SetDate1904(date1904);
        s.SetNumber(0, 0, value);
        s.SetNumberFormat(Range::Cell(0, 0), format);
        s.SetText(1, 0, "x");
        QCOMPARE(CellText(s, 0, 0), text);
        s.InsertRows(0, 1);  // the same cell as a table's first record
        s.SetText(0, 0, "h");
        // With the header h now in row 0, ReadTable must give the same text as CellText, so both
        // follow one rule.
        QCOMPARE(ReadTable(s).Text(0, 0), text);
    }

    void trueFalseAndEmptyAsText() {
        Sheet s;
        s.SetBoolean(0, 0, true);
        s.SetBoolean(0, 1, false);
        s.SetText(0, 2, "");
        QCOMPARE(CellText(s, 0, 0), QString("TRUE"));
        QCOMPARE(CellText(s, 0, 1), QString("FALSE"));
        QCOMPARE(CellText(s, 0, 2), QString(""));
        // A cell outside the used range reads as an empty string, not an error.
        QCOMPARE(CellText(s, 5, 5), QString(""));
        QCOMPARE(CellValue(s, 0, 0), QVariant(true));
        // CellText also takes a bare QVariant, with the same TRUE/FALSE and 15-digit rules as
        // sheet cells.
        QCOMPARE(CellText(QVariant(false)), QString("FALSE"));
        QCOMPARE(CellText(QVariant(110101199003071234.0)), QString("110101199003071000"));
    }

    // Anything that is not a workbook, or a damaged one, gives one clear
    // error naming the file.
    void foreignAndDamagedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // good is LibreOffice's file and ours a one-cell file from our own writer; both are cut
        // short below to make damaged cases.
        const QByteArray good = ReadBytes(libreOfficeXls);
        QByteArray ours;
        {
            Workbook book;
            book.AddSheet("Sheet1").SetText(0, 0, "x");
            SaveWorkbook(book, dir.filePath("one.xls"));
            ours = ReadBytes(dir.filePath("one.xls"));
        }
        QByteArray garbage(3000, '\0');
        // The bytes come from a fixed formula, so the case is the same on every run.
        for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
        QByteArray noWorkbook = ours;
        // Renames the Workbook entry, stored as UTF-16 in the compound file's directory, so the
        // container opens but has no workbook stream.
        noWorkbook.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16));
        QByteArray encrypted;
        {
            const QString path = dir.filePath("password.xls");
            // The globals hold only a record that the "password" row expects to be refused with a
            // message about a password.
            WriteWorkbookFile(path, Biff8Stream(Rec(0x002F, Le16(1) + QByteArray(52, '\x5A')), {{"Sheet1", {}}}));
            encrypted = ReadBytes(path);
        }
        QByteArray biff4;
        {
            const QString path = dir.filePath("biff4.xls");
            // Only a beginning record of the older format and an end record, which must be named
            // as Excel 4.0.
            WriteWorkbookFile(path, Rec(0x0409, Le16(0) + Le16(0x0010) + Le16(0)) + Rec(0x000A, {}));
            biff4 = ReadBytes(path);
        }
        QByteArray overlapping;
        {
            // Many sheets listed at one place: refused, not read again and again.
            const int copies = 300;
            // One sheet with one number, so every copy below points at a real sheet stream.
            QByteArray stream = Biff8Stream({}, {{"Sheet1", Number(0, 0, 1)}});
            const QByteArray bound = stream.mid(20, 4 + 8 + 6);  // the one BOUNDSHEET record
            // The copies go right after the original, pushing the sheet's own records 300 × 18 =
            // 5,400 bytes further on.
            stream.insert(20 + bound.size(), bound.repeated(copies));
            // The sheet position stored at byte 4 of the record is moved by the inserted bytes. It
            // is then written into the original and all 300 copies, so all 301 point at the same
            // sheet.
            const quint32 sheetAt = qFromLittleEndian<quint32>(bound.constData() + 4) + copies * bound.size();
            for (int i = 0; i <= copies; ++i) qToLittleEndian(sheetAt, stream.data() + 20 + i * bound.size() + 4);
            const QString path = dir.filePath("overlapping.xls");
            WriteWorkbookFile(path, stream);
            overlapping = ReadBytes(path);
        }
        QByteArray cut;
        {
            // 400 number records, cut by 10 bytes so the last record ends inside its own body.
            const QByteArray stream = Biff8Stream({}, {{"Sheet1", Number(0, 0, 1).repeated(400)}});
            const QString path = dir.filePath("cut.xls");
            WriteWorkbookFile(path, stream.left(stream.size() - 10));
            cut = ReadBytes(path);
        }
        QByteArray missingString;
        {
            // a cell refers to the string the table lost at its end
            const QString path = dir.filePath("missing-string.xls");
            // Two strings are declared, but the second gives only 2 of its 5 characters and is
            // lost. Unlike "shared strings cut short" above, a cell here asks for that lost
            // string, which must fail the read.
            WriteWorkbookFile(path, Biff8Stream(Sst(Chars8("ab") + Le16(5) + '\0' + "xy", {}, 2),
                                                {{"Sheet1", LabelSst(0, 0, 0) + LabelSst(0, 1, 1)}}));
            missingString = ReadBytes(path);
        }
        // Each reason is a piece of the message the reader must give. Rows sharing a reason are
        // different kinds of damage that meet the same message.
        QTest::newRow("zero bytes") << QByteArray() << "文件是空的";
        QTest::newRow("csv renamed") << QByteArray("行政班代码,行政班名称\n1,2\n").repeated(40) << "不是Excel 97-2003工作簿";
        QTest::newRow("xlsx renamed") << ReadBytes(libreOfficeXlsx) << ".xlsx";
        QTest::newRow("password") << encrypted << "密码";
        QTest::newRow("Excel 4.0") << biff4 << "Excel 4.0";
        QTest::newRow("garbage") << garbage << "不是Excel 97-2003工作簿";
        QTest::newRow("no workbook stream") << noWorkbook << "没有Excel工作簿";
        // Only the first 512 bytes: the compound file header and nothing after it.
        QTest::newRow("header only") << good.left(512) << "损坏";
        QTest::newRow("truncated half") << good.left(good.size() / 2) << "损坏";
        QTest::newRow("truncated end") << ours.left(ours.size() - 100) << "损坏";
        QTest::newRow("stream cut in a record") << cut << "损坏";
        QTest::newRow("sheets at one place") << overlapping << "损坏";
        QTest::newRow("shared string missing") << missingString << "共享字符串不存在";
    }
    void foreignAndDamagedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // The file name comes from the data tag with spaces turned into underscores, so each
        // message can be checked for naming its own file.
        const QString path = dir.filePath(QStringLiteral("bad-%1.xls").arg(QTest::currentDataTag()).replace(' ', '_'));
        WriteBytes(path, content);
        // A read that does not throw fails the case. The message must start with the fixed prefix,
        // name the file and contain the case's reason.
        try {
            ReadWorkbook(path);
            QFAIL("read without error");
        } catch (const XlsError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("不能读取Excel文件“")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // A path with no file behind it also throws XlsError.
        QVERIFY_THROWS_EXCEPTION(XlsError, ReadWorkbook(dir.filePath("missing.xls")));
    }

    // The provider lists sheets by name, not in tab order; everything else
    // keeps the tabs' order.
    void sheetListingSortsByName() {
        Workbook book;
        // Each sheet holds its own name in A1, so a table read shows which sheet was picked.
        for (const char* name : {"Zeta", "Sheet2", "data", "x y", "A2013"}) book.AddSheet(name).SetText(0, 0, name);
        const QString path = dir.filePath("tabs.xls");
        SaveWorkbook(book, path);
        const Workbook read = ReadWorkbook(path);
        QCOMPARE(read.SheetNames(), (QStringList{"Zeta", "Sheet2", "data", "x y", "A2013"}));
        // The listing sorts without regard to case, and the quote it adds around "x y" sorts that
        // name first.
        QCOMPARE(JetTableNames(read), (QStringList{"'x y$'", "A2013$", "data$", "Sheet2$", "Zeta$"}));
        QCOMPARE(GetExcelSheetName(read), QString("Zeta$"));
        QCOMPARE(GetLastSheetName(read), QString("eta"));
        // The table read from that name has one column, Zeta, the text in A1 of that sheet.
        QCOMPARE(ReadTable(read, GetExcelSheetName(read)).columns, QStringList{"Zeta"});
        // Chinese names in the code page's (pinyin) order, not by their code points
        Workbook chinese;
        // The code page order puts 说明 (shuo) before 新生班级 (xin), while by code points 新 (U+65B0)
        // comes before 说 (U+8BF4).
        for (const char* name : {"新生班级", "说明"}) chinese.AddSheet(name);
        QCOMPARE(JetTableNames(chinese), (QStringList{"说明$", "新生班级$"}));
        QCOMPARE(GetExcelSheetName(chinese), QString("新生班级$"));
    }
};

VELDOR_TEST_MAIN(ReaderTest)
#include "reader_test.moc"
