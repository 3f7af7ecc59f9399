#pragma once
// Students, ledger rows and bank files the withholding tests share.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "support/TestSupport.h"

namespace bankfixture {

// A student of the fixture: ID number, name, card.
struct Student {
    QString id, name, card;
};
// Students 1…3 have a register row and a ledger row of fee year 2026 in
// department 01 计算机系, class 0101 计算1班, level 大学本科 (student 3 in
// 大学专科, his ledger row of 2025 only); student 4 has a register row only.
// Card 6222000000000099 is held by student 5 in the register and by student
// 6 in the ledger (two ID numbers).
Student S(int n);
inline const QString kSharedCard = QStringLiteral("6222000000000099");
void AddStudents(testsupport::TestDb& t);

// A workbook of one sheet "Sheet1" holding the rows given: QString cells as
// text, numbers as numbers, QDate as a date cell, QTime as a time cell, an
// invalid QVariant as no cell.
void SaveBook(const QList<QVariantList>& rows, const QString& path);

// A batch result line: serial, card, name, amount, memo, result.
QVariantList BatchRow(int serial, const QString& card, const QString& name, const QVariant& amount,
                      const QString& memo, const QString& result = QStringLiteral("成功"));
QList<QVariantList> BatchHeading();  // one title row and the heading row
// The statement's title block (8 rows, A1 中国建设银行) and its headings.
QList<QVariantList> StatementHead();
// A statement line: date, time, credit (invalid: debit line), name, account.
QVariantList StatementRow(const QVariant& date, const QVariant& time, const QVariant& credit, const QString& name,
                          const QString& card);

}  // namespace bankfixture
