// Student imports: the admission files into the ledger, on each back end.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "platform/db/DataSet.h"
#include "platform/xls/Workbook.h"
#include "students/AdmissionImport.h"
#include "students/StudentWorkbooks.h"
#include "support/DbfWriter.h"
#include "support/TestSupport.h"

using testsupport::TestDb;
using testsupport::WriteDbf;

namespace {

// An admission file set in a folder: two admitted students (one listed
// twice), one without an ID number, one already in the ledger.
void WriteAdmissionFiles(const QString& folder, const QString& studentsFile = "T_TDD.DBF") {
    WriteDbf(folder + "/" + studentsFile,
             {{"SFZH", 20}, {"KSH", 14}, {"XM", 10}, {"PCDM", 2}, {"LQZY", 4}, {"TDDW", 4}, {"KLDM", 2}, {"XBDM", 3}},
             {{"11010119900307123x", "13150101", "张三", "1", "01", "T1", "5", " 1 "},
              {"110101199103071234", "13150102", "李四", "1", "01", "T1", "5", "2"},
              {"11010119900307123X", "13150101", "张三", "1", "01", "T1", "5", "1"},
              {"", "13150103", "无证", "1", "01", "T1", "5", "1"},
              {"220101199003071111", "13150104", "老生", "1", "01", "T1", "5", "1"}});
    WriteDbf(folder + "/t_qbjhk.dbf", {{"ZYDH", 4}, {"ZYDM", 6}, {"ZYMC", 20}, {"TDDW", 4}, {"PCDM", 2}, {"KLDM", 2}},
             {{"01", "P01", "计算机应用", "T1", "1", "5"}, {"01", "P99", "别的专业", "T2", "1", "5"}});
    WriteDbf(folder + "/TD_PCDM.dbf", {{"PCDM", 2}, {"PCMC", 10}, {"GBPCDM", 4}, {"GBCCDM", 1}},
             {{"1", "专科批", "41", "2"}});
}

void Codes(TestDb& t) {
    t.conn().Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
    t.conn().Exec("INSERT INTO profession (professionno, professionname, educationname) VALUES "
                  "('M01', '计算机应用', '大学专科'), ('M02', '计算机应用（蒙授）', '大学专科')");
    t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname) VALUES "
                  "('220101199003071111', '2012', '2012', '大学专科'), ('OLD', '2010', '2010', '1')");
}

QString Ledger(TestDb& t, const QString& column, const QString& idnum) {
    return t.conn().Scalar(QStringLiteral("SELECT %1 FROM costdata WHERE idnum = ?").arg(column), {idnum}).toString();
}

// A workbook of one sheet: the rows given, texts only.
xls::Workbook Book(const QList<QStringList>& rows) {
    xls::Workbook book;
    xls::Sheet& sheet = book.AddSheet("Sheet1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) sheet.SetText(r, c, rows[r][c]);
    return book;
}

QString Row(TestDb& t, const QString& table, const QString& columns, const QString& idnum) {
    QSqlQuery q = t.conn().Exec(QStringLiteral("SELECT %1 FROM %2 WHERE idnum = ?").arg(columns, table), {idnum});
    QStringList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
    return out.join('|');
}

int Import(TestDb& t, students::StudentWorkbook kind, xls::Workbook book) {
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
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path());
        const students::AdmissionFiles files = students::ReadAdmissionFiles(dir.filePath("T_TDD.DBF"));
        QCOMPARE(files.students.RowCount(), 5);
        int steps = 0;
        QCOMPARE(students::ImportAdmissions(t.conn(), files, "2013", false, [&] { ++steps; }), 2);
        QCOMPARE(steps, 5 + 2 + 1 + 4);
        const QString a = "11010119900307123X", b = "110101199103071234";
        QCOMPARE(t.Count("costdata", "idnum = ?", {a}), 1);
        QCOMPARE(Ledger(t, "gender", a), QString("男"));
        QCOMPARE(Ledger(t, "gender", b), QString("女"));
        QCOMPARE(Ledger(t, "Educationname", a), QString("大学专科"));
        QCOMPARE(Ledger(t, "professionno", a), QString("P01"));
        QCOMPARE(Ledger(t, "professionname", a), QString("计算机应用"));
        QCOMPARE(Ledger(t, "state", a) + Ledger(t, "sclassname", a) + Ledger(t, "schoolyear", a) +
                     Ledger(t, "admissiondate", a),
                 QString("在读普通全日制20132013"));
        QCOMPARE(t.Count("costdata", "idnum = '' OR idnum IS NULL"), 0);
        // an older row still holding a one-character level code gets the level's name
        QCOMPARE(Ledger(t, "Educationname", "OLD"), QString("大学本科"));

        // the result list: staged students without a row of grade and fee year 2013
        db::DataSet result;
        result.Open(students::AdmissionResultSql(), students::AdmissionResultBinds("2013"));
        QCOMPARE(result.RecordCount(), 2);  // the one without an ID number and the old student
        QCOMPARE(result.FieldName(0), QString("身份证号"));

        // a second run makes nothing
        QCOMPARE(students::ImportAdmissions(t.conn(), files, "2013", false), 0);
        QCOMPARE(t.Count("costdata"), 4);
    }

    void mongolianMajorsAndTableNames() {
        TestDb t;
        Codes(t);
        QTemporaryDir dir;
        // a chosen file with two dots names the table before the first dot
        WriteAdmissionFiles(dir.path(), "t_tdd.dbf");
        const students::AdmissionFiles files = students::ReadAdmissionFiles(dir.filePath("T_TDD.2013.DBF"));
        QCOMPARE(students::ImportAdmissions(t.conn(), files, "2013", true), 2);
        QCOMPARE(Ledger(t, "professionno", "110101199103071234"), QString("M02"));
        QCOMPARE(Ledger(t, "professionname", "110101199103071234"), QString("计算机应用（蒙授）"));
        // a missing plan table is refused before anything is staged
        QFile::remove(dir.filePath("t_qbjhk.dbf"));
        QVERIFY_THROWS_EXCEPTION(dbf::DbfError, students::ReadAdmissionFiles(dir.filePath("t_tdd.dbf")));
    }

    void registrationWorkbook() {
        TestDb t;
        t.conn().Exec("INSERT INTO profession (professionno, professionname) VALUES ('M01', '计算机应用')");
        t.conn().Exec("INSERT INTO class (classno, classname) VALUES ('C1', '2013计算机1班')");
        t.conn().Exec("INSERT INTO department (departno, departname) VALUES ('D1', '信息学院')");
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname, admissiondate) VALUES "
                      "('E1', '旧名', '大学专科', '2013'), ('E2', '旧名', '', '2013'), ('O1', '别人', '', '2013')");
        // the admission import's ledger row gives the level and the card number
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "('N1', '2013', '2013', '大学专科', '6222')");
        const xls::Workbook book = Book({
            {"学生基本信息表"},
            {"2013级"},
            {"▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院", "专业代码",
             "专业名称", "入学日期"},
            {"S1", "新生", "男", "K1", "2013计算机1班", "2013", "n1", "", "本科", "信息学院", "", "计算机应用", "2013-09-01"},
            {"S2", "新名", "女", "K2", "", "2013", "E1", "普通全日制", "专科", "", "M09", "", ""},
            {"S3", "新名", "女", "K3", "", "2013", "E2", "普通全日制", "专科", "", "", "", ""},
            {"S4", "本科生", "女", "K4", "", "2013", "N4", "三二分段", "大学本科", "", "", "", ""},
        });
        QCOMPARE(Import(t, students::StudentWorkbook::Registration, book), 2);  // N1, N4
        // level and card from the ledger, major, class and department numbers by name, empty category filled
        QCOMPARE(Row(t, "student", "Educationname, bankno, professionno, classno, departno, sclassname, stuno, gender",
                     "N1"),
                 QString("大学专科|6222|M01|C1|D1|普通全日制|S1|男"));
        QCOMPARE(Row(t, "student", "Educationname", "N4"), QString("大学本科"));
        // a registered 专科 or 本科 student is refreshed, others are not
        QCOMPARE(Row(t, "student", "stuname, stuno, professionno", "E1"), QString("新名|S2|M09"));
        QCOMPARE(Row(t, "student", "stuname", "E2"), QString("旧名"));
        // empty categories of the grade are filled for students not in the workbook too
        QCOMPARE(Row(t, "student", "sclassname", "O1"), QString("普通全日制"));

        db::DataSet result;
        result.Open(students::StudentResultSql(students::StudentWorkbook::Registration),
                    students::StudentResultBinds(students::StudentWorkbook::Registration, "2013"));
        QCOMPARE(result.RecordCount(), 4);
        // all students already registered: nothing made
        QCOMPARE(Import(t, students::StudentWorkbook::Registration, book), 0);
    }

    void transferAndSecondaryWorkbooks() {
        TestDb t;
        t.conn().Exec("INSERT INTO student (idnum, stuname, Educationname) VALUES ('T1', '转段生', '中专')");
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, stuno) VALUES "
                      "('T1', '2011', '2011', 'old'), ('T1', '2012', '2011', 'old')");
        const xls::Workbook transfer = Book({
            {"xh", "xm", "sfzh", "xb", "xzb", "dqszj", "xslb", "cc", "xy", "zydm", "zymc"},
            {"X1", "转段生", "T1", "男", "班1", "2013", "三二分段", "", "学院", "Z1", "专业"},
            {"X2", "新转段", "T2", "女", "班1", "2013", "三二分段", "", "学院", "Z1", "专业"},
        });
        QCOMPARE(Import(t, students::StudentWorkbook::Transfer, transfer), 1);
        // every ledger row of a transferred student follows; no new row for him
        QCOMPARE(t.Count("costdata", "idnum = 'T1' AND stuno = 'X1' AND admissiondate = '2013'"), 2);
        QCOMPARE(Row(t, "student", "Educationname, admissiondate", "T1"), QString("大学专科|2013"));
        // a student without any ledger row gets one for the fee year
        QCOMPARE(Row(t, "costdata", "schoolyear, Educationname, stutestno", "T2"), QString("2013|大学专科|"));
        QCOMPARE(Row(t, "costdata", "tuition", "T2").toDouble(), 0.0);

        t.conn().Exec("INSERT INTO class (classno, classname, Educationname) VALUES ('K9', '中专1班', '大学专科'), "
                      "('K1', '中专1班', '中专')");
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
                      "('Q2', '2013', '2013', '中专', '9999')");
        const xls::Workbook secondary = Book({
            {"xh", "xm", "yhkh", "bjmc", "jc", "sfzh", "xslb", "xlcc", "bxmc"},
            {"Y1", "中专生", "6217", "中专1班", "2013", "Q1", "", "", "中专部"},
            {"Y2", "中专生二", "6218", "中专1班", "2013", "Q2", "普通全日制", "中专", "中专部"},
        });
        QCOMPARE(Import(t, students::StudentWorkbook::Secondary, secondary), 2);
        QCOMPARE(Row(t, "zstudent", "bankno, classno, Educationname, sclassname", "Q1"), QString("6217|K1|中专|普通全日制"));
        QCOMPARE(Row(t, "zstudent", "bankno", "Q2"), QString("9999"));
    }
};

VELDOR_TEST_MAIN(ImportsTest)
#include "imports_test.moc"
