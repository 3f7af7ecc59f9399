// Student imports: the admission files into the ledger and the student
// workbooks into the registers, on each back end.
#include <QTemporaryDir>

#include "StudentFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "students/AdmissionImport.h"
#include "students/StudentWorkbooks.h"
#include "support/DbfWriter.h"

using namespace studentfiles;
using testsupport::TestDb;

namespace {

void Codes(TestDb& t) {
    t.conn().Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
    t.conn().Exec("INSERT INTO profession (professionno, professionname, educationname) VALUES "
                  "('M01', '计算机应用', '大学专科'), ('M02', '计算机应用（蒙授）', '大学专科')");
}

QStringList Lines(const QString& sql, const QVariantList& binds) {
    db::DataSet result;
    result.Open(sql, binds);
    QStringList lines{result.FieldNames().join('|')};
    for (int r = 0; r < result.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < result.FieldCount(); ++c) cells << result.DisplayText(r, c);
        lines << cells.join('|');
    }
    return lines;
}

// The registration import's result list as its statement reads it, after
// checking that the list the import worked out in memory is the same.
QStringList RegistrationList(TestDb& t, const students::ImportCounts& counts, xls::Workbook book) {
    const auto kind = students::StudentWorkbook::Registration;
    students::CleanStudentSheet(book);
    const common::ScreenedRows rows = students::ScreenStudents(students::ReadStudentSheet(book, kind), kind, "2013");
    const QStringList read = Lines(students::StudentResultSql(kind, t.conn().backend()),
                                   students::StudentResultBinds(kind, "2013", rows));
    QStringList listed{students::StudentResultFields().join('|')};
    if (counts.listed)
        for (const QStringList& row : *counts.listed) listed << row.join('|');
    if (listed != read) qWarning() << "worked out:" << listed << "read:" << read;
    return listed == read ? read : QStringList{};
}

// The admission import's result list as its statement reads it, after
// checking that a list the import worked out in memory is the same.
QStringList AdmissionList(const students::ImportCounts& counts) {
    const QStringList read = Lines(students::AdmissionResultSql(), students::AdmissionResultBinds("2013"));
    if (!counts.listed) return read;
    QStringList listed{students::AdmissionResultFields().join('|')};
    for (const QStringList& row : *counts.listed) listed << row.join('|');
    if (listed != read) qWarning() << "worked out:" << listed << "read:" << read;
    return listed == read ? read : QStringList{};
}

students::ImportCounts Import(TestDb& t, students::StudentWorkbook kind, xls::Workbook book) {
    students::CleanStudentSheet(book);
    return students::ImportStudentWorkbook(t.conn(), kind, students::ReadStudentSheet(book, kind), "2013");
}

}  // namespace

class ImportsTest : public QObject {
    Q_OBJECT
private slots:
    void admissionFilesMakeLedgerRows() {
        TestDb t;
        Codes(t);
        const QString a = Id(1).left(17) + "X", b = Id(2), old = Id(3), other = Id(4), card15 = "110101900101123";
        // a student already in the ledger of 2012, his row of fee year 2013 made by the fee-year run;
        // another student's rows whose level is still a one-character code
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, professionname) VALUES "
                      "(?, '2012', '2012', '大学本科', '01'), (?, '2013', '2012', '大学本科', '01'), "
                      "(?, '2013', '2013', '1', '01'), (?, '2010', '2010', '2 ', '01'), (?, '2011', '2010', '9', '01')",
                      {old, old, other, other, other});
        QTemporaryDir dir;
        // a's second row is the first as stored (upper case, sex code without blanks): counted once;
        // the two rows of e differ, so neither is taken; a 17-character number is no ID number, nor is
        // a 20-character one, which is not cut to b's
        const QString e = Id(5), short17 = Id(6).left(17), long20 = b + "01";
        WriteAdmissionFiles(dir.path(), {{a.toLower(), "13150101", "张三", "1", "01", "T1", "5", " 1 "},
                                         {long20, "13150102", "李四", "1", "01", "T1", "5", "2"},
                                         {a, "13150101", "张三", "1", "01", "T1", "5", "1"},
                                         {"", "13150103", "无证", "1", "01", "T1", "5", "1"},
                                         {card15, "13150106", "旧证", "1", "01", "T1", "5", "2"},
                                         {old, "13150104", "老生", "1", "01", "T1", "5", "1"},
                                         {e, "13150107", "王五", "1", "01", "T1", "5", "1"},
                                         {e, "13150108", "王五又", "1", "01", "T1", "5", "1"},
                                         {short17, "13150109", "短号", "1", "01", "T1", "5", "1"}});
        const students::AdmissionFiles files = students::ReadAdmissionFiles(dir.filePath("T_TDD.DBF"));
        QCOMPARE(files.students.RowCount(), 9);
        int steps = 0;
        const students::ImportCounts counts =
            students::ImportAdmissions(t.conn(), files, "2013", false, [&] { ++steps; });
        QCOMPARE(counts.made, 2);
        QCOMPARE(counts.skipped, 5);
        // level and major of the two new rows (2 each), of the old student's two rows (2 each), and the
        // level codes of the other student's rows of 2013 and 2010
        QCOMPARE(counts.changed, 10);
        QCOMPARE(steps, 8 + 2 + 1 + 4);
        QCOMPARE(t.Count("costdata", "idnum IN (?, ?, ?, ?)", {e, short17, b, long20}), 0);
        QCOMPARE(t.Count("costdata", "idnum = ?", {a}), 1);
        QCOMPARE(Row(t, "costdata", "gender, Educationname, professionno, professionname, state, sclassname, "
                                    "schoolyear, admissiondate, stutestno, stuname",
                     a),
                 QString("男|大学专科|P01|计算机应用|在读|普通全日制|2013|2013|13150101|张三"));
        QCOMPARE(t.Count("costdata", "idnum = '' OR idnum IS NULL"), 0);
        // an older ID card of 15 digits is taken as it is
        QCOMPARE(Row(t, "costdata", "Educationname, stuname, gender", card15), QString("大学专科|旧证|女"));
        // the old student's rows of every fee year follow the files
        QCOMPARE(Row(t, "costdata", "Educationname, professionno, professionname", old, " AND schoolyear = '2013'"),
                 QString("大学专科|P01|计算机应用"));
        QCOMPARE(Row(t, "costdata", "Educationname, professionno, professionname", old, " AND schoolyear = '2012'"),
                 QString("大学专科|P01|计算机应用"));
        // another student's rows: a one-character level gets its name in any fee year, his major stays
        QCOMPARE(Row(t, "costdata", "Educationname, professionname", other, " AND schoolyear = '2013'"),
                 QString("大学本科|01"));
        QCOMPARE(Row(t, "costdata", "Educationname", other, " AND schoolyear = '2010'"), QString("大学专科"));
        QCOMPARE(Row(t, "costdata", "Educationname", other, " AND schoolyear = '2011'"), QString("9"));

        // staged students without a row of grade and fee year 2013, then the rows left out
        QCOMPARE(Lines(students::AdmissionResultSql(), students::AdmissionResultBinds("2013")),
                 (QStringList{"身份证号|考生号|学生姓名|说明", old + "|13150104|老生|",
                              long20 + "|13150102|李四|身份证号应是15位或18位", "|13150103|无证|没有身份证号",
                              e + "|13150107|王五|身份证号在文件中重复", e + "|13150108|王五又|身份证号在文件中重复",
                              short17 + "|13150109|短号|身份证号应是15位或18位"}));

        // a second run writes nothing
        const students::ImportCounts again = students::ImportAdmissions(t.conn(), files, "2013", false);
        QCOMPARE(again.made, 0);
        QCOMPARE(again.changed, 0);
        QCOMPARE(t.Count("costdata"), 7);
    }

    // Students none of whom has a ledger row yet: a one-character level of
    // another student's row still gets its name, and of two plan rows of
    // the same batch, major code, category and unit the first gives the
    // major.
    void admissionOfNewStudentsOnly() {
        TestDb t;
        Codes(t);
        const QString other = Id(4);
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, professionname) VALUES "
                      "(?, '2012', '2012', '1 ', '01')",
                      {other});
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), {{Id(1), "13150101", "张三", "1", "01", "T1", "5", "1"},
                                         {Id(2), "13150102", "李四", "1", "02", "T1", "5", "2"}});
        testsupport::WriteDbf(dir.filePath("t_qbjhk.dbf"),
                              {{"ZYDH", 4}, {"ZYDM", 6}, {"ZYMC", 20}, {"TDDW", 4}, {"PCDM", 2}, {"KLDM", 2}},
                              {{"02", "P02", "网络技术", "T1", "1", "5"},
                               {"02", "P03", "别的专业", "T1", "1", "5"},
                               {"01", "P01", "计算机应用", "T1", "1", "5"}});
        const students::ImportCounts counts =
            students::ImportAdmissions(t.conn(), students::ReadAdmissionFiles(dir.filePath("T_TDD.DBF")), "2013", false);
        QCOMPARE(counts.made, 2);
        // level and major of each new row, and the other student's level code
        QCOMPARE(counts.changed, 5);
        QCOMPARE(Row(t, "costdata", "Educationname, professionno, professionname", Id(1)),
                 QString("大学专科|P01|计算机应用"));
        QCOMPARE(Row(t, "costdata", "Educationname, professionno, professionname", Id(2)),
                 QString("大学专科|P02|网络技术"));
        QCOMPARE(Row(t, "costdata", "Educationname, professionname", other), QString("大学本科|01"));
    }

    // The result list, whether the import works it out or reads it: the
    // staged students without a row of grade and fee year 2013 (a student
    // with rows of other years only among them), then the rows left out.
    void admissionResultList() {
        const QString known = Id(1), fresh = Id(2), twice = Id(3), long20 = Id(4) + "01";
        const QStringList leftOut = {long20 + "|13150104|李四|身份证号应是15位或18位", "|13150105|无证|没有身份证号",
                                     twice + "|13150106|王五|身份证号在文件中重复",
                                     twice + "|13150107|王五又|身份证号在文件中重复"};
        struct Case {
            const char* name;
            QString ledger;  // fee year and grade of a row already held for `known`, or none
            QStringList listed;  // before the rows left out
        };
        const QList<Case> cases = {
            {"all new", "", {}},
            {"one with a row of another year", "2012", {known + "|13150101|张三|"}},
            {"one with his row of the year", "2013", {}},
        };
        for (const Case& c : cases) {
            TestDb t;
            Codes(t);
            if (!c.ledger.isEmpty())
                t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname) VALUES "
                              "(?, ?, ?, '大学专科')",
                              {known, c.ledger, c.ledger});
            QTemporaryDir dir;
            WriteAdmissionFiles(dir.path(), {{known, "13150101", "张三", "1", "01", "T1", "5", "1"},
                                             {fresh, "13150102", "赵六", "1", "01", "T1", "5", "2"},
                                             {long20, "13150104", "李四", "1", "01", "T1", "5", "2"},
                                             {"", "13150105", "无证", "1", "01", "T1", "5", "1"},
                                             {twice, "13150106", "王五", "1", "01", "T1", "5", "1"},
                                             {twice, "13150107", "王五又", "1", "01", "T1", "5", "1"}});
            const students::ImportCounts counts = students::ImportAdmissions(
                t.conn(), students::ReadAdmissionFiles(dir.filePath("T_TDD.DBF")), "2013", false);
            QCOMPARE(counts.skipped, 4);
            QVERIFY2(AdmissionList(counts) == QStringList{"身份证号|考生号|学生姓名|说明"} + c.listed + leftOut, c.name);
        }
    }

    void mongolianMajorsAndTableNames() {
        TestDb t;
        Codes(t);
        QTemporaryDir dir;
        // a chosen file with two dots names the table before the first dot
        WriteAdmissionFiles(dir.path(), {{Id(1), "13150101", "张三", "1", "01", "T1", "5", "1"}}, "t_tdd.dbf");
        const students::AdmissionFiles files = students::ReadAdmissionFiles(dir.filePath("T_TDD.2013.DBF"));
        QCOMPARE(students::ImportAdmissions(t.conn(), files, "2013", true).made, 1);
        QCOMPARE(Row(t, "costdata", "professionno, professionname", Id(1)), QString("M02|计算机应用（蒙授）"));
        // a missing plan table is refused before anything is staged
        QFile::remove(dir.filePath("t_qbjhk.dbf"));
        QVERIFY_THROWS_EXCEPTION(dbf::DbfError, students::ReadAdmissionFiles(dir.filePath("t_tdd.dbf")));
    }

    void registrationWorkbook() {
        TestDb t;
        const QString n1 = Id(1).left(17) + "X", n4 = Id(4), n5 = Id(5), e1 = Id(11), e2 = Id(12), o1 = Id(13), o2 = Id(14);
        t.conn().Exec("INSERT INTO profession (professionno, professionname) VALUES ('M01', '计算机应用')");
        t.conn().Exec("INSERT INTO class (classno, classname) VALUES ('C1', '2013计算机1班')");
        t.conn().Exec("INSERT INTO department (departno, departname) VALUES ('D1', '信息学院')");
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname, admissiondate, bankno, sclassname, "
                      "classname) VALUES (?, '旧名', '大学专科', '2013', '5555', '普通全日制', ''), "
                      "(?, '旧名', '', '2013', '', '普通全日制', ''), (?, '别人', '', '2013', '', '', '2013计算机1班'), "
                      "(?, '往届', '', '2012', '', '', '')",
                      {e1, e2, o1, o2});
        // the admission import's ledger rows give the level and, when they have one, the card number
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "(?, '2013', '2013', '大学专科', '6222'), (?, '2013', '2013', '大学本科', NULL), "
                      "(?, '2013', '2013', '大学本科', '8888'), (?, '2012', '2012', '大学专科', '7777')",
                      {n1, e1, o1, o2});
        const xls::Workbook book = Book({
            {"学生基本信息表"},
            {"2013级"},
            {"▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院", "专业代码",
             "专业名称", "入学日期"},
            {"S1", "新生", "男", "K1", "2013计算机1班", "2013", n1.toLower(), "", "本科", "信息学院", "", "计算机应用",
             "2013-09-01"},
            {"S2", "新名", "女", "K2", "", "2013", e1, "普通全日制", "专科", "", "M09", "", ""},
            {"S3", "新名", "女", "K3", "", "2013", e2, "普通全日制", "专科", "", "", "", ""},
            {"S4", "本科生", "女", "K4", "", "2013", n4, "三二分段", "大学本科", "", "", "", ""},
            {},
            {"S5", "无证", "女", "K5", "", "2013", "", "", "", "", "", "", ""},
            {"S4", "本科生", "女", "K4", "", "2013", n4, "三二分段", "大学本科", "", "", "", ""},
            {"S6", "又一个", "女", "K6", "", "2013", n5, "", "", "", "", "", ""},
            {"S7", "又一个", "女", "K7", "", "2013", n5, "", "", "", "", "", ""},
        });
        const students::ImportCounts counts = Import(t, students::StudentWorkbook::Registration, book);
        QCOMPARE(counts.made, 2);  // n1, n4 (its second row alike)
        QCOMPARE(counts.skipped, 3);
        // level and card from the ledger, major, class and department numbers by name, empty category filled
        QCOMPARE(Row(t, "student", "Educationname, bankno, professionno, classno, departno, sclassname, stuno, gender",
                     n1),
                 QString("大学专科|6222|M01|C1|D1|普通全日制|S1|男"));
        QCOMPARE(Row(t, "student", "Educationname, stuname", n4), QString("大学本科|本科生"));
        // a registered 专科 or 本科 student is refreshed, others are not; a ledger row without a card keeps his
        QCOMPARE(Row(t, "student", "stuname, stuno, professionno, Educationname, bankno", e1),
                 QString("新名|S2|M09|大学本科|5555"));
        QCOMPARE(Row(t, "student", "stuname", e2), QString("旧名"));
        // a student of grade 2013 not in the workbook: category, level, card and class number filled too;
        // one of another grade keeps his empty category and level
        QCOMPARE(Row(t, "student", "sclassname, Educationname, bankno, classno, stuname", o1),
                 QString("普通全日制|大学本科|8888|C1|别人"));
        QCOMPARE(Row(t, "student", "sclassname, Educationname, bankno", o2), QString("||"));

        QCOMPARE(RegistrationList(t, counts, book),
                 (QStringList{"身份证号|考生号|学号|学生姓名|专业编号|级次|说明", e2 + "|||旧名||2013|",
                              n4 + "|K4|S4|本科生||2013|", n1 + "|K1|S1|新生|M01|2013|", e1 + "|K2|S2|新名|M09|2013|",
                              "|K5|S5|无证||2013|没有身份证号", n5 + "|K6|S6|又一个||2013|身份证号在文件中重复",
                              n5 + "|K7|S7|又一个||2013|身份证号在文件中重复"}));
        // all students registered already: nothing made, and nothing changed (a blank category of the
        // grade is staged as the category the import fills in)
        const students::ImportCounts again = Import(t, students::StudentWorkbook::Registration, book);
        QCOMPARE(again.made, 0);
        QCOMPARE(again.changed, 0);
        QCOMPARE(RegistrationList(t, again, book).size(), 8);
        QCOMPARE(Row(t, "student", "sclassname", n1), QString("普通全日制"));
    }

    // A new student's blank level and category are filled as for the
    // registered students of the grade: a 三二分段 student of the grade
    // without a level is 大学专科, one of another grade keeps both blank;
    // a class or department name no code-table row has leaves its number
    // empty.
    void registrationWorkbookNewRowsFilled() {
        TestDb t;
        const QString a = Id(21), b = Id(22), c = Id(23);
        t.conn().Exec("INSERT INTO class (classno, classname) VALUES ('C1', '1班'), ('C0', '1班')");
        const xls::Workbook book = Book({
            {"▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院", "专业代码",
             "专业名称", "入学日期"},
            {"S1", "转段生", "男", "K1", "1班", "2013", a, "三二分段", "", "无此学院", "", "", ""},
            {"S2", "往届生", "女", "K2", "无此班", "2012", b, "", "", "", "", "", ""},
            {"S3", "本级生", "女", "K3", "", "2013", c, "", "", "", "", "", ""},
        });
        const students::ImportCounts counts = Import(t, students::StudentWorkbook::Registration, book);
        QCOMPARE(counts.made, 3);
        QCOMPARE(RegistrationList(t, counts, book).size(), 3);  // the heading, a and c
        QCOMPARE(Row(t, "student", "sclassname, Educationname, classno, departno, bankno", a),
                 QString("三二分段|大学专科|C0||"));
        QCOMPARE(Row(t, "student", "sclassname, Educationname, classno, departno", b), QString("|||"));
        QCOMPARE(Row(t, "student", "sclassname, Educationname", c), QString("普通全日制|"));
    }

    // The ledger's level and card reach the registered students of the grade
    // outside the workbook too, where either is all that differs; a register
    // row that agrees with its ledger row, or whose ledger row is of another
    // grade, is left alone.
    void registrationTakesTheLedgersLevelOrCardAlone() {
        TestDb t;
        const QString same = Id(41), card = Id(42), level = Id(43), other = Id(44), fresh = Id(45);
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname, admissiondate, bankno, sclassname, classno, "
                      "departno) VALUES (?, '同', '大学本科', '2013', '1111', '普通全日制', 'C', 'D'), "
                      "(?, '卡', '大学本科', '2013', '2222', '普通全日制', 'C', 'D'), "
                      "(?, '层', '大学本科', '2013', '3333', '普通全日制', 'C', 'D'), "
                      "(?, '别级', '大学专科', '2012', NULL, '普通全日制', 'C', 'D')",
                      {same, card, level, other});
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "(?, '2013', '2013', '大学本科', '1111'), (?, '2013', '2013', '大学本科', '9999'), "
                      "(?, '2013', '2013', '大学专科', ''), (?, '2013', '2012', '大学本科', '8888')",
                      {same, card, level, other});
        const xls::Workbook book = Book({{"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别",
                                          "层次", "学院", "专业代码", "专业名称", "入学日期"},
                                         {"S1", "新生", "男", "K1", "", "2013", fresh, "普通全日制", "", "", "", "", ""}});
        struct Case {
            const char* name;
            QString cardBank, levelLevel;  // of the register before the import
            QString cardRow, levelRow;     // level and card after it
            int changed;
        };
        const Case cases[] = {
            {"card alone", "2222", "大学专科", "大学本科|9999", "大学专科|3333", 1},
            {"level alone", "9999", "大学本科", "大学本科|9999", "大学专科|3333", 1},
            {"nothing", "9999", "大学专科", "大学本科|9999", "大学专科|3333", 0},
        };
        for (const Case& c : cases) {
            t.conn().Exec("UPDATE student SET bankno = ? WHERE idnum = ?", {c.cardBank, card});
            t.conn().Exec("UPDATE student SET Educationname = ? WHERE idnum = ?", {c.levelLevel, level});
            const students::ImportCounts counts = Import(t, students::StudentWorkbook::Registration, book);
            QVERIFY2(counts.changed == c.changed, c.name);
            QVERIFY2(Row(t, "student", "Educationname, bankno", card) == c.cardRow, c.name);
            QVERIFY2(Row(t, "student", "Educationname, bankno", level) == c.levelRow, c.name);
            QCOMPARE(Row(t, "student", "Educationname, bankno", same), QString("大学本科|1111"));
            QCOMPARE(Row(t, "student", "Educationname, bankno", other), QString("大学专科|"));
            t.conn().Exec("DELETE FROM student WHERE idnum = ?", {fresh});
        }
    }

    // A new student's ledger row is found by an ID number of any characters
    // (more than one byte of UTF-8, a character beyond U+FFFF) and gives him
    // its level and card; a registered one of the same kind is refreshed,
    // not made again.
    void registrationFindsIdNumbersOfAnyCharacters() {
        TestDb t;
        const QString cjk = QStringLiteral("京") + Id(51).mid(1), beyond = Id(52).left(16) + QStringLiteral("𠀀"),
                      known = QStringLiteral("沪") + Id(53).mid(1);
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname, admissiondate) VALUES "
                      "(?, '旧名', '大学本科', '2013')",
                      {known});
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "(?, '2013', '2013', '大学本科', '6222'), (?, '2013', '2013', '大学专科', '6333'), "
                      "(?, '2013', '2013', '大学本科', NULL)",
                      {cjk, beyond, known});
        const xls::Workbook book = Book({{"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别",
                                          "层次", "学院", "专业代码", "专业名称", "入学日期"},
                                         {"S1", "甲", "男", "K1", "", "2013", cjk, "普通全日制", "", "", "", "", ""},
                                         {"S2", "乙", "男", "K2", "", "2013", beyond, "普通全日制", "", "", "", "", ""},
                                         {"S3", "丙", "男", "K3", "", "2013", known, "普通全日制", "", "", "", "", ""}});
        const students::ImportCounts counts = Import(t, students::StudentWorkbook::Registration, book);
        QCOMPARE(counts.made, 2);
        QCOMPARE(Row(t, "student", "Educationname, bankno", cjk), QString("大学本科|6222"));
        QCOMPARE(Row(t, "student", "Educationname, bankno", beyond), QString("大学专科|6333"));
        QCOMPARE(Row(t, "student", "stuname, stuno", known), QString("丙|S3"));
    }

    // The result list sorts major and class numbers by their code points as
    // the list's statement does, also where the order of UTF-16 units is
    // another (a character beyond U+FFFF against a full-width one) and where
    // letter case differs; rows alike keep their keys' order.
    void registrationListInCodePointOrder() {
        TestDb t;
        t.conn().Exec("INSERT INTO class (classno, classname) VALUES ('C', '甲'), ('ｃ', '乙'), ('𠀁', '丙')");
        // major number and class name of each row, in file order
        const QList<std::pair<QString, QString>> rows = {{"𠀀", "甲"}, {"b", "乙"}, {"Ａ", ""}, {"b", "甲"},
                                                          {"B", "丙"}, {"b", "丙"}, {"", "乙"}, {"b", "乙"}};
        QList<QStringList> sheet = {{"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次",
                                     "学院", "专业代码", "专业名称", "入学日期"}};
        for (int i = 0; i < rows.size(); ++i)
            sheet << QStringList{QStringLiteral("S%1").arg(i + 1), "生", "男", QStringLiteral("K%1").arg(i + 1),
                                 rows[i].second, "2013", Id(31 + i), "", "", "", rows[i].first, "", ""};
        const xls::Workbook book = Book(sheet);
        const students::ImportCounts counts = Import(t, students::StudentWorkbook::Registration, book);
        QCOMPARE(counts.made, 8);
        QStringList expected{"身份证号|考生号|学号|学生姓名|专业编号|级次|说明"};
        for (const int i : {7, 5, 4, 2, 8, 6, 3, 1})
            expected << QStringLiteral("%1|K%2|S%2|生|%3|2013|").arg(Id(30 + i)).arg(i).arg(rows[i - 1].first);
        QCOMPARE(RegistrationList(t, counts, book), expected);
    }

    // The register is held from the registration import's look-ups on:
    // another workstation cannot register a student the import has found
    // new before his row is in, and is free again afterwards.
    void registrationHoldsTheRegister() {
        TestDb t;
        if (testsupport::Backend() != db::Backend::PostgreSQL) QSKIP("one writer at a time on SQLite");
        db::Connection other;
        other.Open(t.settings());
        other.Exec("SET lock_timeout = '200ms'");
        const xls::Workbook book = Book({
            {"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院", "专业代码",
             "专业名称", "入学日期"},
            {"S1", "新生", "男", "K1", "", "2013", Id(1), "", "专科", "", "", "", ""},
        });
        const QString meanwhile = "INSERT INTO student (idnum, stuname) VALUES (?, '别人')";
        bool refused = false;
        const students::ImportCounts counts = students::ImportStudentWorkbook(
            t.conn(), students::StudentWorkbook::Registration,
            students::ReadStudentSheet(book, students::StudentWorkbook::Registration), "2013", [&] {
                if (refused) return;
                try {
                    other.Exec(meanwhile, {Id(1)});
                } catch (const db::DbError&) {
                    refused = true;
                }
            });
        QVERIFY(refused);
        QCOMPARE(counts.made, 1);
        QCOMPARE(Row(t, "student", "stuname", Id(1)), QString("新生"));
        other.Exec(meanwhile, {Id(2)});
        QCOMPARE(t.Count("student"), 2);
    }

    // Rows of a sheet as every import checks them before anything is
    // written: ID and card numbers that a number cell holds with more than
    // 15 digits have lost their last digits; an ID number is 15 or 18
    // characters long.
    void rowChecks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("card");  // secondary-school sheets only
        QTest::addColumn<QString>("reason"); // empty: taken
        const int reg = int(students::StudentWorkbook::Registration), sec = int(students::StudentWorkbook::Secondary);
        QTest::newRow("18-digit ID as a number") << reg << QVariant(110101199501010000.0) << QVariant()
                                                 << "身份证号是数值格式，末几位已丢失，请将该列设为文本后重新导入";
        QTest::newRow("15-digit ID as a number") << reg << QVariant(110101900101123.0) << QVariant() << "";
        QTest::newRow("18-digit ID as text") << reg << QVariant(Id(1)) << QVariant() << "";
        QTest::newRow("17 characters") << reg << QVariant(Id(1).left(17)) << QVariant() << "身份证号应是15位或18位";
        QTest::newRow("16 characters") << sec << QVariant(Id(1).left(16)) << QVariant("6217") << "身份证号应是15位或18位";
        QTest::newRow("19-digit card as a number") << sec << QVariant(Id(2)) << QVariant(6217001234567890123.0)
                                                   << "银行卡号是数值格式，末几位已丢失，请将该列设为文本后重新导入";
        QTest::newRow("19-digit card as text") << sec << QVariant(Id(2)) << QVariant("6217001234567890123") << "";
    }
    void rowChecks() {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QVariant, card);
        QFETCH(QString, reason);
        const auto k = students::StudentWorkbook(kind);
        const bool secondary = k == students::StudentWorkbook::Secondary;
        xls::Workbook book = Book({secondary ? QStringList{"xh", "xm", "yhkh", "bjmc", "jc", "sfzh", "xslb", "xlcc", "bxmc"}
                                             : QStringList{"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号",
                                                           "学生类别", "层次", "学院", "专业代码", "专业名称", "入学日期"},
                                   {"S1", "学生"}});
        xls::Sheet& sheet = book.sheet(0);
        auto put = [&](int column, const QVariant& v) {
            if (v.typeId() == QMetaType::Double) sheet.SetNumber(1, column, v.toDouble());
            else if (v.isValid()) sheet.SetText(1, column, v.toString());
        };
        put(secondary ? 5 : 6, id);
        if (secondary) put(2, card);
        const common::ScreenedRows rows = students::ScreenStudents(students::ReadStudentSheet(book, k), k, "2013");
        if (reason.isEmpty()) {
            QCOMPARE(int(rows.taken.size()), 1);
            QVERIFY(rows.leftOut.empty());
        } else {
            QVERIFY(rows.taken.empty());
            QCOMPARE(int(rows.leftOut.size()), 1);
            QCOMPARE(rows.leftOut[0].Line(), "第2行：" + reason);
        }
    }

    void transferAndSecondaryWorkbooks() {
        TestDb t;
        const QString t1 = Id(1), t2 = Id(2), u1 = Id(3), q1 = Id(21), q2 = Id(22), z0 = Id(23);
        // u1: registered, not in the workbook, with a ledger row of grade and fee year 2013
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname, bankno) VALUES (?, '转段生', '中专', ''), "
                      "(?, '别人', '大学本科', '')",
                      {t1, u1});
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, stuno, bankno) VALUES "
                      "(?, '2011', '2011', 'old', ''), (?, '2012', '2011', 'old', ''), (?, '2013', '2011', 'old', '7777'), "
                      "(?, '2013', '2013', 'U1', '3333')",
                      {t1, t1, t1, u1});
        const xls::Workbook transfer = Book({
            {"xh", "xm", "sfzh", "xb", "xzb", "dqszj", "xslb", "cc", "xy", "zydm", "zymc"},
            {"X1", "转段生", t1, "男", "班1", "2013", "三二分段", "", "学院", "Z1", "专业"},
            {"X2", "新转段", t2, "女", "班1", "2013", "三二分段", "", "学院", "Z1", "专业"},
        });
        QCOMPARE(Import(t, students::StudentWorkbook::Transfer, transfer).made, 1);
        // the transferred student's row of the fee year follows; his rows of earlier fee years keep what
        // those years charged per class and grade; no new row for him
        QCOMPARE(t.Count("costdata", "idnum = ?", {t1}), 3);
        QCOMPARE(t.Count("costdata", "idnum = ? AND stuno = 'X1' AND admissiondate = '2013' AND classname = '班1' "
                                     "AND professionno = 'Z1' AND stuname = '转段生' AND gender = '男'",
                         {t1}),
                 1);
        QCOMPARE(Row(t, "costdata", "schoolyear", t1, " AND stuno = 'X1'"), QString("2013"));
        QCOMPARE(t.Count("costdata", "idnum = ? AND stuno = 'old' AND admissiondate = '2011' AND schoolyear < '2013'",
                         {t1}),
                 2);
        QCOMPARE(Row(t, "student", "Educationname, admissiondate, bankno", t1), QString("大学专科|2013|7777"));
        // a student not in the workbook keeps his level and card number
        QCOMPARE(Row(t, "student", "Educationname, bankno", u1), QString("大学本科|"));
        // a student without any ledger row gets one for the fee year
        QCOMPARE(Row(t, "costdata", "schoolyear, Educationname, stutestno", t2), QString("2013|大学专科|"));
        QCOMPARE(t.Count("costdata", "idnum = ? AND tuition = 0 AND tuitionstandard = 0", {t2}), 1);

        t.conn().Exec("INSERT INTO class (classno, classname, Educationname) VALUES ('K9', '中专1班', '大学专科'), "
                      "('K1', '中专1班', '中专')");
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "(?, '2013', '2013', '中专', '9999'), (?, '2013', '2013', '中专', NULL), "
                      "(?, '2013', '2013', '中专', '5151')",
                      {q2, q1, z0});
        t.conn().Exec("INSERT INTO zstudent (idnum, admissiondate, sclassname, Educationname, classname) VALUES "
                      "(?, '2013', '', '', '中专1班')",
                      {z0});
        const xls::Workbook secondary = Book({
            {"xh", "xm", "yhkh", "bjmc", "jc", "sfzh", "xslb", "xlcc", "bxmc"},
            {"Y1", "中专生", "6217", "中专1班", "2013", q1, "", "", "中专部"},
            {"Y2", "中专生二", "6218", "中专1班", "2013", q2, "普通全日制", "中专", "中专部"},
        });
        QCOMPARE(Import(t, students::StudentWorkbook::Secondary, secondary).made, 2);
        // the card number stays unless the ledger row of the grade holds one
        QCOMPARE(Row(t, "zstudent", "bankno, classno, Educationname, sclassname", q1),
                 QString("6217|K1|中专|普通全日制"));
        QCOMPARE(Row(t, "zstudent", "bankno", q2), QString("9999"));
        // a registered student of grade 2013 not in the workbook is filled in as well
        QCOMPARE(Row(t, "zstudent", "sclassname, Educationname, bankno, classno", z0),
                 QString("普通全日制|中专|5151|K1"));
    }
};

VELDOR_TEST_MAIN(ImportsTest)
#include "imports_test.moc"
