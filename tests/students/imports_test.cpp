// Student imports: the admission files into the ledger, on each back end.
#include <QTemporaryDir>

#include "platform/db/DataSet.h"
#include "students/AdmissionImport.h"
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
};

VELDOR_TEST_MAIN(ImportsTest)
#include "imports_test.moc"
