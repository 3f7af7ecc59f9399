#pragma once
// Code tables, registers and ledger rows for the tests of the bank card
// window, and reading them back.
#include <QComboBox>
#include <QString>

#include "support/TestSupport.h"

namespace cardfixture {

// This year, the change year the window shows, and the year before.
QString ThisYear();
QString LastYear();

// Department 01 计算机系; levels 1 大学专科 and 3 中专; majors M1 软件技术
// (大学专科) and M2 会计 (中专) and M9 中专别系 (department 02); classes C1
// 2013软件1班 (M1), C2 2013会计1班 (M2) and C3 2012会计2班 (M2).
void SeedCodes(testsupport::Program& p);

// A register row and a ledger row (fee year given); a null card is NULL.
void Register(testsupport::Program& p, const QString& table, const QString& idnum, const QString& name,
              const QVariant& card, const QString& level = QStringLiteral("大学专科"));
void Ledger(testsupport::Program& p, const QString& idnum, const QString& name, const QString& year,
            const QVariant& card, const QString& level = QStringLiteral("大学专科"));

// The card number of a register row or of a ledger row of a year; "NULL"
// for none.
QString RegisterCard(testsupport::Program& p, const QString& table, const QString& idnum);
QString LedgerCard(testsupport::Program& p, const QString& idnum, const QString& year);

// Chooses the item of a list whose text is given, or types it.
void Choose(QComboBox* box, const QString& text);

// An 18-character ID number, different for each n.
QString Id(int n);

}  // namespace cardfixture

namespace cardfixture {
// With VELDOR_SHOTS naming a folder, saves a picture of the window there.
void Shot(QWidget* window, const QString& name);
}  // namespace cardfixture
