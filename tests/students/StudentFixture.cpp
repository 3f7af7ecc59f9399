/*
 * Seeds the code tables and the register and ledger rows that the student window tests start from,
 * and drives the window stuinto through its query button and its grid. Register fills a register
 * table from a Student and looks up department, major and class names in fixed maps that mirror
 * the rows SeedCodes inserts. LedgerFromRegister copies an existing register row into costdata, so
 * Register must have run for that ID first. StoredStudents reads all three tables back, so a test
 * can compare them before and after a save.
 */
#include "StudentFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

using namespace testsupport;

namespace studentfixture {

void SeedCodes(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into education (ecode, educationname) values ('1', '大学本科'), ('2', '大学专科'), ('3', '中专')");
    p.Exec("insert into stuclass (sclassno, sclassname) values ('1', '普通全日制'), ('2', '三二分段'), "
           "('3', '2+3未转段')");
    p.Exec("insert into stustate (lno, state) values ('1', '在读'), ('2', '复读'), ('3', '休学'), ('4', '退学')");
    p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
           "('M1', '软件技术', '01', '大学专科'), ('M2', '英语', '02', '大学本科')");
    p.Exec("insert into class (classno, classname, departno, professionno, admissiondate, Educationname) values "
           "('C1', '2013软件1班', '01', 'M1', '2013', '大学专科'), ('C2', '2012英语1班', '02', 'M2', '2012', '大学本科')");
}

void Register(Program& p, const QString& table, const Student& s) {
    // A code missing from these maps gives an empty name, because QHash::value returns a
    // default-constructed QString.
    static const QHash<QString, QString> departments = {{"01", "计算机系"}, {"02", "外语系"}};
    static const QHash<QString, QString> majors = {{"M1", "软件技术"}, {"M2", "英语"}};
    static const QHash<QString, QString> classes = {{"C1", "2013软件1班"}, {"C2", "2012英语1班"}};
    // The table name is concatenated into the statement. Every row gets gender 男 and bank number
    // 6222; only the remaining columns come from the Student.
    p.Exec("insert into " + table +
               " (idnum, stuname, admissiondate, Educationname, sclassname, state, departno, departname, "
               "professionno, professionname, classno, classname, stutestno, stuno, gender, bankno, gradmark) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '男', '6222', ?)",
           {s.idnum, s.name, s.grade, s.level, s.category, s.state, s.department, departments.value(s.department),
            s.major, majors.value(s.major), s.klass, classes.value(s.klass), s.examineeNo, s.studentNo, s.graduated});
}

void LedgerFromRegister(Program& p, const QString& table, const QString& idnum, const QString& year,
                        const QString& columns, const QVariantList& values) {
    // One extra placeholder per extra value. `columns` follows schoolyear directly, so it must
    // begin with a comma: ", tuitionstandard" with one value produces ", ?".
    QString marks;
    for (int i = 0; i < values.size(); ++i) marks += ", ?";
    p.Exec("insert into costdata (idnum, stuname, admissiondate, Educationname, sclassname, state, departno, "
           "departname, professionno, professionname, classno, classname, stutestno, stuno, gender, bankno, "
           "gradmark, schoolyear" +
               columns + ") select idnum, stuname, admissiondate, Educationname, sclassname, state, departno, "
                         "departname, professionno, professionname, classno, classname, stutestno, stuno, gender, "
                         "bankno, gradmark, ?" +
               marks + " from " + table + " where idnum = ?",
           QVariantList{year} + values + QVariantList{idnum});
}

void Choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    if (i >= 0) {
        box->setCurrentIndex(i);
        return;
    }
    // An exact item wins. Otherwise only an editable list may take the typed text, and a list that
    // is not editable fails the current test.
    if (!box->isEditable())
        QTest::qFail(qPrintable(box->objectName() + " offers no item " + text), __FILE__, __LINE__);
    box->setEditText(text);
}

void Query() { Click(stuinto, "ToolButton1"); }

QStringList GridIds() {
    QStringList ids;
    const QStringList rows = GridRows(stuinto->DBGridEh1);
    // Row 0 of GridRows is the heading, so data rows start at 1. The ID number is the fourth
    // '|'-separated cell; a row with fewer cells gives an empty string.
    for (int i = 1; i < rows.size(); ++i) ids << rows[i].split('|').value(3);
    return ids;
}

void ClickStudent(const QString& idnum) { ClickRow(stuinto->DBGridEh1, "idnum", idnum); }

QStringList StoredStudents(Program& p) {
    const QString facts = QStringLiteral(
        "idnum, stuname, stutestno, stuno, bankno, admissiondate, Educationname, sclassname, state, departno, "
        "departname, professionno, professionname, classno, classname, gender");
    QStringList rows;
    // The ledger's key column is idno and the registers' is xid; within each table, rows are
    // ordered by that key.
    for (const auto& [table, key] : {std::pair{"student", "xid"}, {"zstudent", "xid"}, {"costdata", "idno"}}) {
        QSqlQuery q = p.t.conn().Exec(QStringLiteral("select %1, %2 from %3 order by %1")
                                          .arg(QLatin1String(key), facts, QLatin1String(table)));
        while (q.next()) {
            QStringList cells;
            // Column 0 is the key, which is printed before the colon, so the cells start at column
            // 1.
            for (int c = 1; c < q.record().count(); ++c) cells << q.value(c).toString();
            rows << QLatin1String(table) + " " + q.value(0).toString() + ": " + cells.join('|');
        }
    }
    return rows;
}

}  // namespace studentfixture
