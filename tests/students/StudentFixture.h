#pragma once
// Code tables, registers and ledger rows for the tests of the student
// window, and the operator's moves on it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "students/Stucx.h"
#include "support/TestSupport.h"

namespace studentfixture {

// One register row.
struct Student {
    QString idnum;
    QString name;
    QString grade;
    QString level = QStringLiteral("大学专科");
    QString category = QStringLiteral("普通全日制");
    QString state = QStringLiteral("在读");
    QString department = QStringLiteral("01");
    QString major = QStringLiteral("M1");
    QString klass = QStringLiteral("C1");
    QString examineeNo = {};
    QString studentNo = {};
    int graduated = 0;
};

// Departments 01 计算机系 and 02 外语系; levels 1 大学本科, 2 大学专科,
// 3 中专; categories 1 普通全日制, 2 三二分段, 3 2+3未转段; states 1 在读,
// 2 复读, 3 休学, 4 退学; majors M1 软件技术 (01) and M2 英语 (02); classes
// C1 2013软件1班 and C2 2012英语1班.
void SeedCodes(testsupport::Program& p);
void Register(testsupport::Program& p, const QString& table, const Student& s);
// A ledger row of the fee year copied from the register row of the ID
// number, with further columns and values.
void LedgerFromRegister(testsupport::Program& p, const QString& table, const QString& idnum, const QString& year,
                        const QString& columns = {}, const QVariantList& values = {});

// Chooses the item of a list whose text is given (it must be there), or
// types it into an editable list.
void Choose(QComboBox* box, const QString& text);
// "查询" with the boxes as they are.
void Query();
// The ID numbers the grid shows, in its order.
QStringList GridIds();
// Clicks the grid's row of the ID number.
void ClickStudent(const QString& idnum);

// The facts the student window writes, of every row of the registers and the
// ledger, one line per row by table and key ("student 3: 11010119900101001X|张三|…"):
// what a save changed, and where.
QStringList StoredStudents(testsupport::Program& p);

}  // namespace studentfixture
