/*
 * Builds the ledger rows that both query tests join against. Fill writes a window's condition
 * boxes as text. Headings, Footer and Column read a grid's captions, footer texts and one field
 * through its dataset. CheckExport drives the export and reads the written workbook back. Test
 * seeds call SeedLedger before writing their own rows, because those rows reuse its ID numbers,
 * classes and fee codes. The tests run Fill, then the query button, then the readers in that
 * order. CheckExport needs a query already shown, since it asserts a footer row and compares the
 * sheet with the grid's current rows.
 */
#include "xjsf_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include "cashdesk/XjsfTfcxWindow.h"
#include "common/FormatExcelReport.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/xls/XlsReader.h"
#include "xls/ExternalTools.h"

using namespace testsupport;

namespace cashq {

const QString kA = QStringLiteral("11010119900101123X");
const QString kB = QStringLiteral("310101199202020022");

// Each of kA and kB gets a ledger row for 2024 and for 2023 (the loop below), so a join on the ID
// number finds a ledger row whichever of those two years is asked.
void SeedLedger(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into profession (professionno, professionname, departno) values ('M1', '软件技术', '01'), "
           "('M2', '英语', '02')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
           "('C1', '2012软件1班', '01', 'M1', '2012'), ('C2', '2013英语1班', '02', 'M2', '2013')");
    // The codes 01 and 09 are what the level box shows ahead of the names, as in "01 大学专科" and "09
    // 其它".
    p.Exec("insert into education (ecode, educationname) values ('01', '大学专科'), ('09', '其它')");
    // 大学专科 gets five fee items (P01 to P05) and 其它 gets two (Q01, Q02); these are the item counts
    // the level box is expected to list.
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学专科', '学费', 'P01'), "
           "('大学专科', '住宿费', 'P02'), ('大学专科', '教材费', 'P03'), ('大学专科', '军训费', 'P04'), "
           "('大学专科', '体检费', 'P05'), ('其它', '培训费', 'Q01'), ('其它', '考试费', 'Q02')");
    const char* ledger =
        "insert into costdata (idnum, schoolyear, stuname, stutestno, stuno, admissiondate, departno, departname, "
        "professionno, professionname, classno, classname) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (const char* year : {"2024", "2023"}) {
        p.Exec(ledger, {kA, year, "张三", "T1", "S1", "2012", "01", "计算机系", "M1", "软件技术", "C1", "2012软件1班"});
        p.Exec(ledger, {kB, year, "王'五%", "T2", "S2", "2013", "02", "外语系", "M2", "英语", "C2", "2013英语1班"});
    }
}

void Fill(CashQueryWindow* window, const Texts& texts) {
    Texts t = texts;
    // Only a missing key gets 2024. A key given as "" keeps the year box empty, and the empty-year
    // rows in both tests rely on that.
    if (!t.contains("ComboBox1")) t["ComboBox1"] = "2024";
    // Every box in this list is written, and a name absent from texts gets "" through value(). So
    // a query never inherits a condition left by an earlier one.
    for (const char* name : {"ComboBox3", "ComboBox4", "ComboBox5", "ComboBox6", "Edit1", "Edit2", "Edit3", "Edit4",
                             "ComboBox1", "ComboBox2", "ComboBox7"}) {
        QWidget* box = window->findChild<QWidget*>(name);
        // A combo box gets its edit text, as if typed; every other control in the list is cast to
        // a line edit.
        if (auto* list = qobject_cast<QComboBox*>(box)) list->setEditText(t.value(name));
        else static_cast<QLineEdit*>(box)->setText(t.value(name));
    }
    // Without "from" and "to" the range is the whole of September 2024, which covers every seeded
    // day.
    window->DateTimePicker1->setDate(QDate::fromString(t.value("from", "2024-09-01"), "yyyy-MM-dd"));
    window->DateTimePicker2->setDate(QDate::fromString(t.value("to", "2024-09-30"), "yyyy-MM-dd"));
}

QStringList Headings(const ui::Grid* grid) {
    QStringList headings;
    // One caption per dataset field, in field order.
    for (int c = 0; c < grid->DataSet()->FieldCount(); ++c) headings << grid->ColumnCaption(c);
    return headings;
}

Texts Footer(const ui::Grid* grid) {
    Texts footer;
    // Columns whose footer is empty are left out, so the map holds only the cells that show text,
    // keyed by caption.
    for (int c = 0; c < grid->DataSet()->FieldCount(); ++c)
        if (!grid->FooterText(c).isEmpty()) footer[grid->ColumnCaption(c)] = grid->FooterText(c);
    return footer;
}

QStringList Column(const ui::Grid* grid, const QString& field, bool sorted) {
    QStringList cells;
    const db::DataSet* ds = grid->DataSet();
    const int c = ds->FieldIndex(field);
    // Cells come from the dataset's display text in record order, not from the painted grid.
    for (int r = 0; r < ds->RecordCount(); ++r) cells << ds->DisplayText(r, c);
    // This is a plain string sort, so "10" comes before "1500.5" and "600" before "99.99".
    if (sorted) cells.sort();
    return cells;
}

void CheckExport(QWidget* window, const char* button, const ui::Grid* grid, const QString& folder,
                 const QString& title) {
    // VELDOR_SHOTS names a folder for a picture of the window as exported
    if (const QString shots = qEnvironmentVariable("VELDOR_SHOTS"); !shots.isEmpty())
        window->grab().save(shots + '/' + window->objectName() + QStringLiteral(".png"));
    // The queued path has no extension, and the workbook is read back from report.xls.
    QueuePath(folder + QStringLiteral("/report"));
    Reply();
    Click(window, QString::fromLatin1(button));
    QCOMPARE(Boxes(), QStringList{"输出EXCEL文档|information|EXCEL文档输出完成。"});
    const xls::Workbook book = xls::ReadWorkbook(folder + QStringLiteral("/report.xls"));
    const xls::Sheet& sheet = book.sheet(0);
    const QStringList lines = GridRows(grid);
    const int columns = int(grid->VisibleColumns().size());
    QCOMPARE(sheet.Text(0, 0), title);
    QVERIFY(sheet.Merges().contains(xls::Range::Parse(TitleRange(columns, 34))));
    for (int i = 0; i < lines.size(); ++i) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (sheet.Kind(2 + i, c) == xls::CellKind::Number ? QString::number(sheet.Number(2 + i, c), 'g', 15)
                                                                    : sheet.Text(2 + i, c));
        // Sheet rows from index 2 onward are matched one by one with GridRows' lines, each row's
        // cells joined with "|".
        QCOMPARE(cells.join("|"), lines[i]);
    }
    // the borders as xlrd reads them: the footer row inside, the row under
    // it outside (with fewer than two rows they take in two all the same)
    const int footer = 2 + int(lines.size()) - 1;
    QVERIFY(grid->FooterRowCount() > 0);
    const QJsonObject borders = xlstest::XlrdSheet(folder + QStringLiteral("/report.xls"));
    // Only the first and last columns of the footer row are checked for all four borders.
    for (int c : {0, columns - 1})
        QCOMPARE(xlstest::XlrdCell(borders, footer, c)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
    if (lines.size() >= 4) QVERIFY(xlstest::XlrdCell(borders, footer + 1, 0)["borders"].toArray() != (QJsonArray{1, 1, 1, 1}));
}

}  // namespace cashq
