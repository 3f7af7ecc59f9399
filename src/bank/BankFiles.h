#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/db/Money.h"

namespace xls {
class Workbook;
}

// The bank's files of the withholding cycle, read strictly: a value that is
// not what its column holds stops the reading with the row named, so that
// nothing of a file is imported unless all of it can be.
namespace bank {

// One successful line of the online bank's batch deduction result.
struct BatchLine {
    int line = 0;        // row of the file
    QString card;        // payer account, trimmed
    QString name;        // payer name, trimmed
    QString id;          // ID number: the first 18 characters of the memo, trimmed, upper case
    db::Money amount;
};

struct BatchResult {
    std::vector<BatchLine> lines;  // successful lines with an account other than "0"
    db::Money expected;            // their sum
};

// One line of the bank's account statement, debit lines included.
struct TransferLine {
    int line = 0;
    QDate date;     // trade date
    QString time;   // trade time, "HH:mm:ss"
    QString card;   // counterpart account, trimmed
    QString name;   // counterpart name, trimmed
    db::Money credit;  // 0 on a debit line
};

struct StatementLines {
    std::vector<TransferLine> lines;  // lines with an account other than "0"
    db::Money expected;               // sum of their credits
};

// The sheet an import reads, named as the bank import computes it from the
// provider's listing: the last listed name when it begins with "A", else
// "A", that name without its last five GBK bytes, and "$"; the first sheet
// is renamed to it (without the "$") when it differs. Returns the sheet's
// index.
int PrepareImportSheet(xls::Workbook& book, const std::function<void(xls::Workbook&)>& normalise);

// The batch result: up to four title rows above the heading row (its first
// cell "序号" or "付款账号") dropped, the headings B to F written, then
// B card, C name, D amount, E memo, F result. Throws xls::XlsError for a file
// that is no such workbook, or naming the row of a value that cannot be read.
BatchResult ReadBatchResult(const QString& path);
BatchResult ReadBatchResult(xls::Workbook book);

// The account statement: the bank's title block (rows 1 to 8, when A1 reads
// "中国建设银行") dropped, the headings written, then A trade date, B time,
// F credit, I name, J account. Throws as ReadBatchResult.
StatementLines ReadStatement(const QString& path);
StatementLines ReadStatement(xls::Workbook book);

// A date of a bank file: a date cell, or the text yyyy-MM-dd, yyyy/MM/dd or
// yyyyMMdd; invalid for anything else. Also the batch window's date box.
QDate BankDate(const QVariant& value);

}  // namespace bank
