// The deduction list: its plain, per-student and accumulated forms with
// their owed amounts and conditions, the majors listed on entering their
// box, and the bank's file it writes, on each back end.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <tuple>

#include "bank/Kfxx.h"
#include "bank/KfxxFile.h"
#include "platform/db/Money.h"
#include "platform/xls/CompoundFile.h"
#include "platform/xls/XlsReader.h"
#include "shell/Windows.h"
#include "support/Python.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// A ledger row; amounts as "column=value" pairs.
struct Row {
    QString id = {};
    QString name = {};
    QString year = QStringLiteral("2013");
    // The card is a QVariant, not a string, so that a row can carry a SQL null card (QVariant())
    // as well as an empty one; SeedPlain uses both, for 李二 and 李二乙.
    QVariant card = QStringLiteral("6222");
    // Comma-separated "column=value" pairs that Add writes after the insert, each into the column
    // it names. An empty text writes nothing more.
    QString amounts = {};
    QString department = QStringLiteral("01");
    QString klass = QStringLiteral("班01");
    QString state = QStringLiteral("在读");
    int graduated = 0;
    int loan = 0;
};

// Inserts the fixed part of a ledger row, then one UPDATE per amount pair, keyed on ID and fee
// year. The student number is "S" plus the ID's last three characters, so Id(9) gives "S009". The
// admission year, major M1 and class number C1 are the same for every row.
void Add(Program& p, const Row& r) {
    // Only code "01" maps to 计算机系; any other code gets 财会系.
    const QString departname = r.department == "01" ? QStringLiteral("计算机系") : QStringLiteral("财会系");
    p.Exec("INSERT INTO costdata (idnum, stuname, stuno, bankno, schoolyear, admissiondate, departno, departname, "
           "professionno, professionname, classno, classname, Educationname, state, gradmark, loanbz) "
           "VALUES (?, ?, ?, ?, ?, '2012', ?, ?, 'M1', '软件技术', 'C1', ?, '大学专科', ?, ?, ?)",
           {r.id, r.name, "S" + r.id.right(3), r.card, r.year, r.department, departname, r.klass, r.state,
            r.graduated, r.loan});
    // Empty parts are skipped, so a row with no amounts is left with its column defaults. Each
    // pair must hold an "=", since kv[1] is read unchecked.
    for (const QString& pair : r.amounts.split(',', Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split('=');
        // The column name is formatted into the text because a placeholder cannot name a column;
        // the value is bound. The WHERE clause matches ID and year exactly, so a student's rows of
        // other years are untouched, and a full-width year such as "２０１２" is a different year from
        // "2012".
        p.Exec(QStringLiteral("UPDATE costdata SET %1 = ? WHERE idnum = ? AND schoolyear = ?").arg(kv[0]),
               {kv[1], r.id, r.year});
    }
}

// A ten-character prefix and n padded with zeros to eight digits, 18 characters in all: Id(12) is
// "150102199500000012".
QString Id(int n) { return QStringLiteral("1501021995%1").arg(n, 8, 10, QChar('0')); }

// The list as "card|name|owed", in the grid's order.
QStringList Listed() {
    // Reads grid columns 4, 5 and 7, which the heading row checked in plainAndPerStudentForms
    // names 银行卡号, 姓名 and 欠交学费. The owed amount is formatted by Money to two places, so 3000
    // becomes "3000.00".
    QStringList rows;
    const db::DataSet* ds = kfxx->ADOQuery1;
    for (int r = 0; r < ds->RecordCount(); ++r)
        rows << ds->Value(r, 4).toString() + "|" + ds->Value(r, 5).toString() + "|" +
                    db::Money::FromVariant(ds->Value(r, 7)).ToFixed();
    return rows;
}
// A sorted copy, for comparisons where order does not matter; studentsOfAClassInIdOrder uses
// Listed itself because there the order is what is checked.
QStringList ListedSorted() {
    QStringList rows = Listed();
    rows.sort();
    return rows;
}

// The query runs by clicking the button, the same path an operator takes.
void Query() { Click(kfxx, "ToolButton1"); }

// Brings the boxes to the state every case starts from. CheckBox8 and CheckBox9 are cleared by
// hand because, as plainAndPerStudentForms checks, they keep their state when the form is shown
// again. The fee year is set to 2013, the year of the seeded rows, since showing the form puts in
// the current year.
void Reset() {
    kfxx->FormActivate();
    kfxx->CheckBox8->setChecked(false);
    kfxx->CheckBox9->setChecked(false);
    kfxx->ComboBox1->setEditText(QStringLiteral("2013"));
    for (QComboBox* box : {kfxx->ComboBox2, kfxx->ComboBox3, kfxx->ComboBox4, kfxx->ComboBox5, kfxx->ComboBox6})
        box->setEditText(QString());
}

// A query from the boxes' resting state: the form, then what the case sets;
// the list it gives, in any order, and no box.
struct Case {
    // Label used in the failure message.
    const char* what;
    // Runs after RunCases' form step, so it can add to or override what that step set.
    std::function<void()> set;
    // Expected "card|name|owed" rows; RunCases sorts them, so they may be written in any order.
    QStringList listed;
};
// For each case: Reset, the form step, the case's own settings, then a query. It requires both the
// sorted list and an empty set of message boxes. The form step defaults to doing nothing;
// accumulatedForm passes one that sets fee year 2014 and CheckBox1.
void RunCases(const QList<Case>& cases, const std::function<void()>& form = [] {}) {
    for (const Case& c : cases) {
        Reset();
        form();
        c.set();
        Query();
        QStringList expected = c.listed;
        expected.sort();
        // On failure the message shows the list actually produced.
        QVERIFY2(ListedSorted() == expected, qPrintable(QString(c.what) + ": " + ListedSorted().join(", ")));
        // A case that raised any box fails even when its list matches.
        QVERIFY2(MessageTexts().isEmpty(), c.what);
    }
}

// Counts ledger rows whose bz4 is nonzero; the tests expect 0 after every query, including a
// failing one.
int Marked(Program& p) { return p.t.Count("costdata", "bz4 <> 0"); }

// Students of the plain form, fee year 2013 unless said.
void SeedPlain(Program& p) {
    // 张一 owes 4000 - 1000 = 3000, listed as "6222|张一|3000.00".
    Add(p, {.id = Id(1), .name = "张一", .amounts = "tuitionstandard=4000,tuition=1000"});
    // 李二 (null card) and 李二乙 (empty card) each owe 3000, yet no case lists either: rows without a
    // card are left out.
    Add(p, {.id = Id(2), .name = "李二", .card = QVariant(), .amounts = "tuitionstandard=4000,tuition=1000"});
    Add(p, {.id = Id(12), .name = "李二乙", .card = "", .amounts = "tuitionstandard=4000,tuition=1000"});
    // Paid in full, so never listed.
    Add(p, {.id = Id(3), .name = "王三", .amounts = "tuitionstandard=4000,tuition=4000"});
    // Owes 4000 - 1000 paid - 1000 of loan = 2000; listed only when CheckBox3 or CheckBox7 is set.
    Add(p, {.id = Id(4), .name = "赵四", .amounts = "tuitionstandard=4000,tuition=1000,tloan=1000", .loan = 1});
    // 1500.38 due, 1500.30 paid and 0.08 of loan: nothing owed
    Add(p, {.id = Id(5), .name = "钱五", .amounts = "tuitionstandard=1500.38,tuition=1500.30,tloan=0.08"});
    // In department 02, owing 1000: the row that the department conditions keep or drop.
    Add(p, {.id = Id(6), .name = "孙六", .amounts = "tuitionstandard=4000,tuition=3000", .department = "02"});
    // On leave and owing 500; listed only with CheckBox4.
    Add(p, {.id = Id(7), .name = "周七", .amounts = "tuitionstandard=4000,tuition=3500", .state = "休学"});
    // Graduated and owing 200; listed only with CheckBox6.
    Add(p, {.id = Id(8), .name = "吴八", .amounts = "tuitionstandard=4000,tuition=3800", .graduated = 1});
    // a grant student of 2013 owing in 2012 and 2013; one whose grant row
    // says he owes nothing
    Add(p, {.id = Id(9), .name = "郑九", .year = "2012", .amounts = "tuitionstandard=4000,tuition=3900"});
    // The plain list shows this 2013 row alone, owing 200. With CheckBox5 the list gives 300,
    // which is 100 from 2012 plus 200 from 2013. The full-width-year row added by
    // plainAndPerStudentForms would make it 800 if it counted.
    Add(p, {.id = Id(9), .name = "郑九", .amounts = "tuitionstandard=4000,tuition=3800"});
    // Owes 100 in 2012, but his grant row below has qfmark 0, so the grants case leaves him out;
    // the plain list of 2013 never sees his 2012 row.
    Add(p, {.id = Id(10), .name = "冯十", .year = "2012", .amounts = "tuitionstandard=4000,tuition=3900,refund=0"});
    p.Exec("INSERT INTO AwardHelp (idnum, stuname, schoolyear, qfmark) VALUES (?, '郑九', '2013', 1), "
           "(?, '冯十', '2013', 0)",
           {Id(9), Id(10)});
    // a textbook row: textbooks and military training together
    Add(p, {.id = Id(11), .name = "陈书", .amounts = "bookfeestandard=300,Mitrainingstandard=100,bookfee=50,mloan=20,r_bookfee=10"});
}

// What xlrd reads of the first sheet (kfxx_xlrd.py).
QStringList Xlrd(const QString& path) {
    // Runs the helper script under a Python that has xlrd. A timeout (60 s) or a nonzero exit
    // yields a single line carrying stderr, so the comparison fails and shows the reason.
    QProcess py;
    py.start(PythonWith({"xlrd"}), {BANK_TEST_DIR "/kfxx_xlrd.py", path});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) return {"xlrd failed: " + QString::fromUtf8(py.readAllStandardError())};
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// An unopenable file reads as empty, so a missing reference compares as empty bytes.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's "Book" stream alone in a file of its own, so that the readers
// that prefer "Workbook" read the Excel 5.0/95 copy.
QString BookOnly(const QString& path, const QString& to) {
    // Returns an empty path if either file cannot be opened.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    xls::CompoundFileReader reader(in);
    // The whole "Book" stream is read into a buffer of its own size.
    const xls::CompoundStream book = reader.Open("Book");
    QByteArray bytes(book.Size(), '\0');
    book.Read(0, bytes.data(), book.Size());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return QString();
    // The output holds that stream only, with no "Workbook" stream beside it.
    xls::WriteCompoundStreams(out, {{"Book", {bytes}}});
    return to;
}

// The sheet as our reader reads it: "row,col|text or number", then its name.
QStringList Ours(const QString& path) {
    // Emits only text and number cells, each as "row,col|value". Numbers use 17 significant
    // digits, so two doubles that differ never print alike.
    const xls::Workbook book = xls::ReadWorkbook(path);
    QStringList lines;
    const xls::Sheet& s = book.sheet(0);
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < s.CellCount(r); ++c) {
            if (s.Kind(r, c) == xls::CellKind::Text) lines << QStringLiteral("%1,%2|%3").arg(r).arg(c).arg(s.Text(r, c));
            else if (s.Kind(r, c) == xls::CellKind::Number)
                lines << QStringLiteral("%1,%2|%3").arg(r).arg(c).arg(s.Number(r, c), 0, 'g', 17);
        }
    // The last line carries the first sheet's name and the workbook's sheet count, e.g.
    // "sheet|list|1".
    lines << "sheet|" + s.Name() + "|" + QString::number(book.SheetCount());
    return lines;
}

}  // namespace

class KfxxTest : public QObject {
    Q_OBJECT
private slots:
    // Each slot builds its own Program, so the seeded rows of one test never reach another.
    void plainAndPerStudentForms() {
        Program p;
        SeedPlain(p);
        // a fee year in full-width digits is not up to 2013, on any server
        Add(p, {.id = Id(9), .name = "郑九", .year = "２０１２", .amounts = "tuitionstandard=500"});
        // The form is found by its window name and is the same widget the tests drive.
        QCOMPARE(shell::FindWindow("kfxx"), static_cast<QWidget*>(kfxx));
        kfxx->show();
        QCOMPARE(kfxx->windowTitle(), QString("导出上传银行扣费信息"));
        QVERIFY(kfxx->RadioButton1->isChecked());
        // Before any query there is no footer row.
        QCOMPARE(kfxx->DBGridEh1->FooterRowCount(), 0);

        // 张一 owes 4000 - 1000 = 3000, 孙六 4000 - 3000 = 1000, and 郑九's 2013 row 4000 - 3800 = 200.
        const QString one = "6222|张一|3000.00", six = "6222|孙六|1000.00", nine = "6222|郑九|200.00";
        const QList<Case> cases = {
            {"plain", [] {}, {six, one, nine}},
            {"包含贷款学生", [] { kfxx->CheckBox3->setChecked(true); }, {six, one, "6222|赵四|2000.00", nine}},
            {"贷款学生", [] { kfxx->CheckBox7->setChecked(true); }, {"6222|赵四|2000.00"}},
            {"grants", [] { kfxx->CheckBox5->setChecked(true); }, {"6222|郑九|300.00"}},
            {"部系", [] { kfxx->ComboBox4->setEditText("01 计算机系"); }, {one, nine}},
            {"部系非",
             [] {
                 // CheckBox8 inverts the department condition, so only the 02 student remains.
                 kfxx->ComboBox4->setEditText("01 计算机系");
                 kfxx->CheckBox8->setChecked(true);
             },
             {six}},
            {"专业非",
             [] {
                 // CheckBox9 inverts the major condition; every seeded row has major M1, so
                 // nothing is listed.
                 kfxx->ComboBox5->setEditText("M1 软件技术");
                 kfxx->CheckBox9->setChecked(true);
             },
             {}},
            {"包含退休学学生", [] { kfxx->CheckBox4->setChecked(true); }, {six, "6222|周七|500.00", one, nine}},
            {"包含已毕业学生", [] { kfxx->CheckBox6->setChecked(true); }, {six, "6222|吴八|200.00", one, nine}},
            {"教材费", [] { kfxx->RadioButton3->setChecked(true); }, {"6222|陈书|340.00"}},
            {"住宿费", [] { kfxx->RadioButton2->setChecked(true); }, {}},
            // a department without a blank has no code: no condition
            {"typed department", [] { kfxx->ComboBox4->setEditText("01"); }, {six, one, nine}},
            // quotes, "%" and long texts are characters
            {"quoted department", [] { kfxx->ComboBox4->setEditText("01' or '1'='1 x"); }, {}},
            {"quoted grade", [] { kfxx->ComboBox2->setEditText("2012' --"); }, {}},
            {"percent category", [] { kfxx->ComboBox6->setEditText("1 %"); }, {}},
            {"long level", [] { kfxx->ComboBox3->setEditText("1 " + QString(300, QChar(u'专'))); }, {}},
            {"grade", [] { kfxx->ComboBox2->setEditText("2012"); }, {six, one, nine}},
        };
        RunCases(cases);

        // the nine headings and the footer: "合计", the count, the sum owed
        Reset();
        // Department 01 keeps 张一 and 郑九. The footer counts 2 and sums 3000 + 200 = 3200, and the
        // grid holds the heading, two rows and the footer, four in all.
        kfxx->ComboBox4->setEditText("01 计算机系");
        Query();
        const QStringList rows = GridRows(kfxx->DBGridEh1);
        QCOMPARE(rows.value(0), QString("级次|部系名称|专业名称|班级名称|银行卡号|姓名|应交学费|欠交学费|身份证号"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last(), QString("|合计|2|||||3200|"));
        QCOMPARE(kfxx->DBGridEh1->View()->columnWidth(2), 140);
        QCOMPARE(kfxx->DBGridEh1->View()->columnWidth(1), 100);
        // the fee year must be four digits; nothing is read
        for (const QString year : {"", "13", "2013'", "abcd"}) {
            kfxx->ComboBox1->setEditText(year);
            Reply();
            Query();
            QCOMPARE(Boxes(), QStringList{"错误信息|error|收费年份不正确。"});
        }
        // Neither the cases nor the rejected years marked any ledger row.
        QCOMPARE(Marked(p), 0);

        // a showing starts over; "部系非" and "专业非" keep their state
        kfxx->CheckBox1->setChecked(true);
        kfxx->CheckBox8->setChecked(true);
        kfxx->RadioButton2->setChecked(true);
        kfxx->close();
        kfxx->show();
        QVERIFY(kfxx->RadioButton1->isChecked());
        QVERIFY(!kfxx->CheckBox1->isChecked());
        QVERIFY(kfxx->CheckBox8->isChecked());
        // Showing puts in the current year, not 2013, and leaves the query inactive.
        QCOMPARE(kfxx->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(kfxx->ComboBox2->currentText(), QString());
        QVERIFY(!kfxx->ADOQuery1->Active());
        QCOMPARE(kfxx->DBGridEh1->FooterRowCount(), 0);
    }

    void accumulatedForm() {
        Program p;
        // 甲 owes 500 of tuition from 2013 but overpaid 600 of accommodation
        // in 2014: a balance of -100
        Add(p, {.id = Id(1), .name = "甲", .card = "A13", .amounts = "tuitionstandard=1000,tuition=500"});
        // The balance nets across fee items and years: 500 owed less 600 overpaid is -100, so 甲 is
        // listed in no case.
        Add(p, {.id = Id(1), .name = "甲", .year = "2014", .card = "A14", .amounts = "accommodation=600"});
        // 乙 owes 500 from 2013; his 2014 row has another card
        Add(p, {.id = Id(2), .name = "乙", .card = "B13", .amounts = "tuitionstandard=1000,tuition=500"});
        // This row has no amounts, yet the list shows 乙 under B14: the card comes from the fee
        // year's row, and the owed sum from the earlier years.
        Add(p, {.id = Id(2), .name = "乙", .year = "2014", .card = "B14"});
        // 丙 of department 02 owes 300 from 2013 and 100 of 2014
        Add(p, {.id = Id(3), .name = "丙", .card = "C13", .amounts = "tuitionstandard=1000,tuition=700",
                .department = "02"});
        // 300 from 2013 plus 100 from 2014 gives the 400 listed under C14.
        Add(p, {.id = Id(3), .name = "丙", .year = "2014", .card = "C14", .amounts = "tuitionstandard=1000,tuition=900",
                .department = "02"});
        // nor is a fee year in full-width digits up to 2014, on any server
        Add(p, {.id = Id(2), .name = "乙", .year = "２０１３", .card = "B13", .amounts = "tuitionstandard=700"});
        // 丁 has no row of 2014; 戊 is on leave in 2014
        Add(p, {.id = Id(4), .name = "丁", .card = "D13", .amounts = "tuitionstandard=1000"});
        Add(p, {.id = Id(5), .name = "戊", .card = "E13", .amounts = "tuitionstandard=1000", .state = "休学"});
        // 戊 owes 1000 but is listed, under E14, only with CheckBox4. 丁 above has no 2014 row, so 丁
        // never appears.
        Add(p, {.id = Id(5), .name = "戊", .year = "2014", .card = "E14", .state = "休学"});
        kfxx->show();

        const QList<Case> cases = {
            {"accumulated", [] {}, {"B14|乙|500.00", "C14|丙|400.00"}},
            {"部系", [] { kfxx->ComboBox4->setEditText("01 计算机系"); }, {"B14|乙|500.00"}},
            {"部系非",
             [] {
                 kfxx->ComboBox4->setEditText("01 计算机系");
                 kfxx->CheckBox8->setChecked(true);
             },
             {"C14|丙|400.00"}},
            {"专业非",
             [] {
                 kfxx->ComboBox5->setEditText("M1 软件技术");
                 kfxx->CheckBox9->setChecked(true);
             },
             {}},
            {"包含退休学学生", [] { kfxx->CheckBox4->setChecked(true); },
             {"B14|乙|500.00", "C14|丙|400.00", "E14|戊|1000.00"}},
        };
        // Every case here runs as the accumulated form for fee year 2014.
        RunCases(cases, [] {
            kfxx->ComboBox1->setEditText("2014");
            kfxx->CheckBox1->setChecked(true);
        });
        QCOMPARE(Marked(p), 0);
        // with VELDOR_SHOTS naming a folder, a picture of the accumulated list
        if (const QString shots = qEnvironmentVariable("VELDOR_SHOTS"); !shots.isEmpty()) {
            Reset();
            kfxx->ComboBox1->setEditText("2014");
            kfxx->CheckBox1->setChecked(true);
            Query();
            kfxx->grab().save(shots + "/kfxx_accumulated_" + BackendName() + ".png");
        }

        // a failing query leaves no mark either
        p.Exec("ALTER TABLE costdata DROP COLUMN refund");
        Reset();
        kfxx->ComboBox1->setEditText("2014");
        kfxx->CheckBox1->setChecked(true);
        Reply();
        Query();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith("错误信息|error|"));
        QCOMPARE(Marked(p), 0);
    }

    // Within a class the students come in the order of their ID numbers, in
    // each form, whatever order their rows were written in; a student
    // without an ID number (only the form per ledger row lists him) comes
    // first on either back end, in the list and so in the bank's file.
    void studentsOfAClassInIdOrder() {
        Program p;
        // Rows are written in the order 3, 1, 4, 2, so a list in write order would fail. Each
        // student has a grant row with qfmark 1, so the per-student form lists all four.
        for (const int n : {3, 1, 4, 2}) {
            Add(p, {.id = Id(n), .name = QStringLiteral("生%1").arg(n), .card = QStringLiteral("C%1").arg(n),
                    .amounts = "tuitionstandard=1000,tuition=500"});
            p.Exec("INSERT INTO AwardHelp (idnum, stuname, schoolyear, qfmark) VALUES (?, ?, '2013', 1)",
                   {Id(n), QStringLiteral("生%1").arg(n)});
        }
        // Written with a NULL ID. It heads the per-ledger-row list, and the per-student and
        // accumulated forms leave it out.
        p.Exec("INSERT INTO costdata (idnum, stuname, bankno, schoolyear, admissiondate, departno, departname, "
               "professionno, professionname, classno, classname, Educationname, state, gradmark, loanbz, "
               "tuitionstandard, tuition) VALUES (NULL, '生0', 'C0', '2013', '2012', '01', '计算机系', 'M1', "
               "'软件技术', 'C1', '班01', '大学专科', '在读', 0, 0, 1000, 500)");
        kfxx->show();
        const QStringList withId = {"C1|生1|500.00", "C2|生2|500.00", "C3|生3|500.00", "C4|生4|500.00"};
        const QList<std::tuple<QString, std::function<void()>, QStringList>> forms = {
            {"per ledger row", [] {}, QStringList{"C0|生0|500.00"} + withId},
            {"per student", [] { kfxx->CheckBox5->setChecked(true); }, withId},
            {"accumulated", [] { kfxx->CheckBox1->setChecked(true); }, withId},
        };
        for (const auto& [form, set, listed] : forms) {
            Reset();
            set();
            Query();
            // Listed, not ListedSorted, because the order itself is checked.
            QVERIFY2(Listed() == listed, qPrintable(form + ": " + Listed().join(", ")));
        }
        // None of the three forms raised a box.
        QCOMPARE(Boxes(), QStringList());
    }

    void majorsOnEnteringTheirBox() {
        Program p;
        p.Exec("INSERT INTO department (departno, departname) VALUES ('01', '计算机系'), ('02', '财会系')");
        p.Exec("INSERT INTO profession (professionno, professionname, departno, educationname) VALUES "
               "('M1', '软件技术', '01', '大学专科'), ('M2', '会计', '01', '中专'), ('M9', '会计电算化', '02', '中专')");
        kfxx->show();
        auto items = [] {
            QStringList l;
            for (int i = 0; i < kfxx->ComboBox5->count(); ++i) l << kfxx->ComboBox5->itemText(i);
            return l;
        };
        // Before the box gets focus, it lists every major.
        QCOMPARE(items(), (QStringList{"M1 软件技术", "M2 会计", "M9 会计电算化"}));
        QCOMPARE(kfxx->ComboBox4->count(), 2);
        const QList<QPair<QString, QStringList>> cases = {
            {"02 财会系", {"M9 会计电算化"}},
            {"01 计算机系", {"M1 软件技术", "M2 会计"}},
            {"", {"M1 软件技术", "M2 会计", "M9 会计电算化"}},
            {"01", {}},  // no code
            {"01' or '1'='1 x", {}},
        };
        // The major box is set to M1 first so that each case can see it emptied. On focus the box
        // lists the majors of the department typed, all of them when the department is empty, and
        // none for a text without a code.
        for (const auto& [department, majors] : cases) {
            kfxx->ComboBox5->setEditText("M1 软件技术");
            kfxx->ComboBox4->setEditText(department);
            // the operator tabs into the major box
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(kfxx->ComboBox5, &in);
            QCOMPARE(items(), majors);
            QCOMPARE(kfxx->ComboBox5->currentText(), QString());
        }
    }

    void bankDeductionFile() {
        Program p;
        // Cards of 19 digits, an ID ending in X and a card with leading zeros must all reach the
        // file as text, unchanged. The owed amounts are 3000, 1234.56 and 4000 - 3999.99 = 0.01.
        Add(p, {.id = Id(1), .name = "张一", .card = "6222020000000000001", .amounts = "tuitionstandard=4000,tuition=1000",
                .klass = "班01"});
        Add(p, {.id = Id(2).left(17) + "X", .name = "李二", .card = "6222020000000000002",
                .amounts = "tuitionstandard=4000,tuition=2765.44", .klass = "班02"});
        Add(p, {.id = Id(3), .name = "王三", .card = "0062220200000000003",
                .amounts = "tuitionstandard=4000,tuition=3999.99", .klass = "班03"});
        QTemporaryDir dir;
        kfxx->show();

        // nothing queried yet: nothing written
        Reply();
        // Before any query the export only tells the operator to query first.
        Click(kfxx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"提示信息|information|没有可输出的数据，请先查询。"});

        kfxx->ComboBox1->setEditText("2013");
        Query();
        // Listed in class order, 班01 to 班03, which here is also the write order.
        QCOMPARE(Listed(), (QStringList{"6222020000000000001|张一|3000.00", "6222020000000000002|李二|1234.56",
                                        "0062220200000000003|王三|0.01"}));
        const QString done = "输出EXCEL文档|information|EXCEL文档输出完成。";
        // Cards and IDs are text cells and amounts are numbers; the trailing fields are the font,
        // size and format the script prints for each cell.
        const QStringList rows = {"0,0|text|6222020000000000001|MS Sans Serif|10|0|General",
                                  "0,1|text|张一|MS Sans Serif|10|0|General",
                                  "0,2|number|3000.0|MS Sans Serif|10|0|General",
                                  "0,3|text|" + Id(1) + "|MS Sans Serif|10|0|General",
                                  "1,0|text|6222020000000000002|MS Sans Serif|10|0|General",
                                  "1,1|text|李二|MS Sans Serif|10|0|General",
                                  "1,2|number|1234.56|MS Sans Serif|10|0|General",
                                  "1,3|text|" + Id(2).left(17) + "X|MS Sans Serif|10|0|General",
                                  "2,0|text|0062220200000000003|MS Sans Serif|10|0|General",
                                  "2,1|text|王三|MS Sans Serif|10|0|General",
                                  "2,2|number|0.01|MS Sans Serif|10|0|General",
                                  "2,3|text|" + Id(3) + "|MS Sans Serif|10|0|General"};
        // Run once with the ID column and once with CheckBox2 set, which drops column 3.
        for (const bool withIds : {true, false}) {
            const QString name = withIds ? "kfxx_three" : "kfxx_three_noid";
            const QString path = dir.filePath(name + ".xls");
            kfxx->CheckBox2->setChecked(!withIds);
            QueuePath(path);
            Reply();
            Click(kfxx, "ToolButton2");
            QCOMPARE(Boxes(), QStringList{done});
            // The footer is back after the export.
            QCOMPARE(kfxx->DBGridEh1->FooterRowCount(), 1);
            QStringList expected;
            for (const QString& row : rows)
                if (withIds || !row.contains(",3|")) expected << row;
            // BIFF8 as xlrd reads it, and the same of the Excel 5.0/95 copy
            QCOMPARE(Xlrd(path), expected + QStringList{"sheet|" + name + "|80"});
            // The last field of the sheet line differs from the full file's: 80 there, 70 here.
            const QString book = BookOnly(path, dir.filePath(name + "_book.xls"));
            QCOMPARE(Xlrd(book), expected + QStringList{"sheet|" + name + "|70"});
            QCOMPARE(Ours(path), Ours(book));
            // Twelve or nine cells plus the sheet line.
            QCOMPARE(Ours(path).size(), withIds ? 13 : 10);
            const QString reference = QStringLiteral(KFXX_DATA_DIR "/%1.xls").arg(name);
            // With VELDOR_WRITE_REFERENCE set, the stored reference is replaced by this output
            // first, so the byte comparison then passes by construction.
            if (qEnvironmentVariableIsSet("VELDOR_WRITE_REFERENCE")) {
                QFile::remove(reference);
                QFile::copy(path, reference);
            }
            // The written file must match the stored reference byte for byte.
            QCOMPARE(FileBytes(path), FileBytes(reference));
        }

        // a folder with a point in its name; the file is replaced in place
        QDir(dir.path()).mkdir("old.lists");
        const QString inFolder = dir.filePath("old.lists/list.xls");
        for (int twice = 0; twice < 2; ++twice) {
            QueuePath(inFolder);
            Reply();
            Click(kfxx, "ToolButton2");
            QCOMPARE(Boxes(), QStringList{done});
        }
        // After two exports to one path, only list.xls is in the folder.
        QCOMPARE(QDir(dir.filePath("old.lists")).entryList(QDir::Files), QStringList{"list.xls"});
        // No oldtemp.xls is left beside the folder.
        QVERIFY(!QFile::exists(dir.filePath("oldtemp.xls")));
        QCOMPARE(Ours(inFolder).last(), QString("sheet|list|1"));
        // a name of characters no sheet name may hold
        const QString odd = dir.filePath("a[b]c*d?e:f.xls");
        QueuePath(odd);
        Reply();
        Click(kfxx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{done});
        QCOMPARE(Ours(odd).last(), QString("sheet|a_b_c_d_e_f|1"));

        // no name: nothing written; the footer shows again
        QueuePath("");
        Reply();
        Click(kfxx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        QCOMPARE(kfxx->DBGridEh1->FooterRowCount(), 1);

        // a folder that does not exist: the reason, no completion
        QueuePath(dir.filePath("missing/list.xls"));
        Reply();
        Click(kfxx, "ToolButton2");
        const QStringList failed = Boxes();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith("错误信息|error|"), qPrintable(failed.first()));
        QCOMPARE(kfxx->DBGridEh1->FooterRowCount(), 1);

        // an empty list writes an empty sheet
        kfxx->ComboBox2->setEditText("1999");
        Query();
        QCOMPARE(kfxx->ADOQuery1->RecordCount(), 0);
        const QString empty = dir.filePath("empty.xls");
        QueuePath(empty);
        Reply();
        Click(kfxx, "ToolButton2");
        QCOMPARE(Boxes(), QStringList{done});
        QCOMPARE(Ours(empty), QStringList{"sheet|empty|1"});
        QCOMPARE(Xlrd(empty), QStringList{"sheet|empty|80"});
    }
};

VELDOR_TEST_MAIN(KfxxTest)
#include "kfxx_test.moc"
