#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/db/Money.h"

namespace xls {
class Table;
}

namespace common {

// The checks every import makes on the rows of its file before anything is
// written.

// The ID-card number of an ID column as stored: trimmed, upper case (a final
// "x" becomes "X"). Never cut: a mistyped number too long for an ID is left
// out by IdNumberRefusal, not taken as someone else's.
QString IdNumber(const QString& text);

// The ID-card number a memo begins with (the bank result's 摘要, the loan
// list's 转账备注: the ID number followed by other text): its first 18
// characters, trimmed and upper case as IdNumber stores them.
QString MemoIdNumber(const QString& text);

// Why an ID number as stored cannot be taken: it is empty, holds a blank,
// or is neither 15 nor 18 characters long. Empty when it can.
QString IdNumberRefusal(const QString& id);

// Why the text of a number cell cannot stand for a number of `what`
// ("身份证号", "银行卡号"): a spreadsheet keeps 15 significant digits of a
// number, so a longer one has lost its last digits. Empty when the text
// came from a text cell or has at most 15 digits.
QString LostDigits(const QString& what, const QString& text, bool numberCell);

// An amount from a cell of an imported workbook: a number cell whose number
// as the spreadsheet shows it (fifteen significant digits) is a whole number
// of fen, or a decimal text of at most two decimals; an empty cell is none.
// Anything else is none with `refusal` set, naming the column and the text
// ("金额“12,50”不是正确的金额（数字，最多两位小数）"), and so is an amount no
// amount column holds ("金额“1000000000000”超出范围，不能超过999999999999.99");
// the import names the row.
std::optional<db::Money> CellAmount(const xls::Table& table, int row, int column, const QString& heading,
                                    QString& refusal);

// The rows of a file, one text per column, as read.
struct FileRows {
    std::vector<QStringList> rows;
    std::vector<int> lines;        // each row's number as the file shows it
    std::vector<QString> refused;  // why a row cannot be taken as read; empty: it can

    void Add(QStringList row, int line, const QString& refusal = QString());
    int Count() const { return int(rows.size()); }
};

// A row left out, with why.
struct LeftOutRow {
    QStringList row;
    int line = 0;
    QString reason;
    QString Line() const;  // "第N行：reason"
};

// The rows an import takes and the rows it leaves out, in the file's order.
struct ScreenedRows {
    std::vector<QStringList> taken;
    std::vector<int> lines;  // of the rows taken
    std::vector<LeftOutRow> leftOut;
    int read = 0;            // rows read
};

// Screens the rows by the ID number in column `idColumn`, which becomes the
// number as stored: rows refused as read and rows whose number
// IdNumberRefusal refuses are left out. Rows
// of one number that are alike count once; rows of one number that differ
// are all left out, since the file does not say which of them holds. The
// rows are taken over (a caller done with them passes them with std::move).
ScreenedRows ScreenById(FileRows rows, int idColumn);

// The reasons used.
extern const QString kNoIdNumber;       // "没有身份证号"
extern const QString kIdLength;         // "身份证号应是15位或18位"
extern const QString kIdBlank;          // "身份证号中间有空格"
extern const QString kIdRepeated;       // "身份证号在文件中重复"

}  // namespace common
