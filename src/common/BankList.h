#pragma once
#include <QList>
#include <QString>

#include "platform/db/Money.h"
#include "platform/xls/Workbook.h"

class QWidget;

// The lists the bank takes (aid to pay, arrears to deduct): one sheet, no
// heading and no total row, one row per student: A the card as a text cell,
// B the name, C the amount as a number cell, D the ID number when asked
// for; every cell "MS Sans Serif" size 10, regular, general number format.
// The bank reads this layout: it must not change.
struct BankListRow {
    QString card;
    QString name;
    db::Money amount;
    QString id;
};

// The sheet's name: the file's base name, at most 31 characters, each
// character a sheet name may not hold ([ ] : * ? / \) replaced by "_".
QString BankListSheetName(const QString& path);

// Refuses (xls::XlsError) more rows than an Excel 97-2003 sheet holds.
xls::Workbook BankListWorkbook(const QString& sheetName, const QList<BankListRow>& rows, bool withId);

// Writes the list to the file as an Excel 97 and 5.0/95 workbook (the
// bank's format), under a temporary name in its folder, and puts it in
// place in one step, with a 14-step progress bar on the status bar
// while it works. Throws xls::XlsError: then the file under the name is as
// it was.
void WriteBankList(const QString& path, const QList<BankListRow>& rows, bool withId, QWidget* statusBar);

// "EXCEL文档输出完成。"
void TellBankListWritten();
