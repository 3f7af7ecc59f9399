#pragma once
// Files and rows the student import tests share: admission file sets,
// workbooks made in memory, and rows read back.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/xls/Workbook.h"
#include "support/TestSupport.h"

namespace studentfiles {

// An 18-character ID number, different for each n.
QString Id(int n);

// An admission file set in a folder: the admitted students (sfzh, ksh, xm,
// pcdm, lqzy, tddw, kldm, xbdm) in `studentsFile`, the plan t_qbjhk.dbf
// (plan code "01" of unit T1 is the major P01 计算机应用) and TD_PCDM.dbf
// (batch "1" of level code "2").
void WriteAdmissionFiles(const QString& folder, const QList<QStringList>& students,
                         const QString& studentsFile = QStringLiteral("T_TDD.DBF"));

// A workbook of one sheet "Sheet1": the rows given, texts only.
xls::Workbook Book(const QList<QStringList>& rows);

// The columns of the first row of the table with that ID number, joined by "|".
QString Row(testsupport::TestDb& t, const QString& table, const QString& columns, const QString& idnum,
            const QString& where = QString());

}  // namespace studentfiles
