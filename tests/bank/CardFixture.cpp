/*
 * Fills a test database with code tables and with register and ledger rows through Program::Exec,
 * and reads card numbers back through the test connection's Scalar. Register and Ledger fix the
 * admission year, department, major and class, so every such row falls under class C1 of major M1.
 * Both derive the student number from the ID.
 */
#include "CardFixture.h"

#include <QDate>
#include <QPixmap>
#include <QWidget>

namespace cardfixture {

QString ThisYear() { return QString::number(QDate::currentDate().year()); }
QString LastYear() { return QString::number(QDate::currentDate().year() - 1); }

void SeedCodes(testsupport::Program& p) {
    p.Exec("INSERT INTO department (departno, departname) VALUES ('01', '计算机系'), ('02', '财会系')");
    p.Exec("INSERT INTO education (ecode, educationname) VALUES ('1', '大学专科'), ('3', '中专')");
    p.Exec("INSERT INTO profession (professionno, professionname, departno, educationname) VALUES "
           "('M1', '软件技术', '01', '大学专科'), ('M2', '会计', '01', '中专'), ('M9', '中专别系', '02', '中专')");
    p.Exec("INSERT INTO class (classno, classname, departno, professionno, admissiondate, Educationname) VALUES "
           "('C1', '2013软件1班', '01', 'M1', '2013', '大学专科'), ('C2', '2013会计1班', '01', 'M2', '2013', '中专'), "
           "('C3', '2012会计2班', '01', 'M2', '2012', '中专')");
}

void Register(testsupport::Program& p, const QString& table, const QString& idnum, const QString& name,
              const QVariant& card, const QString& level) {
    // The table name is spliced into the SQL text because a placeholder cannot stand for a table;
    // the values are bound. Example: Id(7) ends in "007", giving student number "S007".
    p.Exec(QStringLiteral("INSERT INTO %1 (idnum, stuname, stuno, bankno, admissiondate, departno, professionno, "
                          "classno, Educationname) VALUES (?, ?, ?, ?, '2013', '01', 'M1', 'C1', ?)")
               .arg(table),
           {idnum, name, "S" + idnum.right(3), card, level});
}

void Ledger(testsupport::Program& p, const QString& idnum, const QString& name, const QString& year,
            const QVariant& card, const QString& level) {
    p.Exec("INSERT INTO costdata (idnum, stuname, stuno, bankno, schoolyear, admissiondate, departno, professionno, "
           "classno, Educationname) VALUES (?, ?, ?, ?, ?, '2013', '01', 'M1', 'C1', ?)",
           {idnum, name, "S" + idnum.right(3), card, year, level});
}

// A null QVariant's toString is empty, like an empty card number; "NULL" keeps the two apart in
// comparisons.
static QString CardText(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

QString RegisterCard(testsupport::Program& p, const QString& table, const QString& idnum) {
    return CardText(p.t.conn().Scalar(QStringLiteral("SELECT bankno FROM %1 WHERE idnum = ?").arg(table), {idnum}));
}

QString LedgerCard(testsupport::Program& p, const QString& idnum, const QString& year) {
    return CardText(p.t.conn().Scalar("SELECT bankno FROM costdata WHERE idnum = ? AND schoolyear = ?", {idnum, year}));
}

void Choose(QComboBox* box, const QString& text) {
    // findText matches the whole text exactly by default; without a match the text goes to the
    // edit field, which only an editable box shows.
    const int i = box->findText(text);
    if (i >= 0) box->setCurrentIndex(i);
    else box->setEditText(text);
}

// The number is padded to eight digits: Id(5) is "1501021995" followed by "00000005". It stays 18
// characters only while n fits in eight digits.
QString Id(int n) { return QStringLiteral("1501021995%1").arg(n, 8, 10, QChar('0')); }

}  // namespace cardfixture

namespace cardfixture {
void Shot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELDOR_SHOTS");
    // The file name joins the given name and the back end's name, so each back end's run keeps its
    // own picture; without the variable nothing is grabbed.
    if (!folder.isEmpty()) window->grab().save(folder + "/" + name + "_" + testsupport::BackendName() + ".png");
}
}  // namespace cardfixture
