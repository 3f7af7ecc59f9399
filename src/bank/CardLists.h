#pragma once
#include <QString>
#include <vector>

#include "common/ImportRows.h"
#include "common/ImportRunner.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

namespace db {
class Connection;
}

namespace bank {

// The lists of bank card numbers that come in whole: the finance office's
// collective card list ("统一办理银行卡更新"), the bank's card return list
// of new students ("导入银行卡信息"), and the same return list as the older
// bank file window reads it (uncut names, the register `student` only).
enum class CardList { Collective, CardReturn, BankFile };

// A fee year or change year as typed: four digits.
bool IsYear(const QString& text);

// The register of the students of a level: "zstudent" for "中专", else
// "student".
QString RegisterOf(const QString& level);

// The card holder's name of a card return list: cut before the first blank
// when it stands at GBK byte 5 or later, otherwise before the first "?"
// when that does, then trimmed; so two Chinese characters are always kept.
QString CardHolderName(const QString& text);

// Reads a card list workbook in memory (the file stays as it is) into rows
// of name, ID number and card number, screened by the ID number. Only rows
// with an ID number are read. Left out, with why: a row without a card
// number (an empty card never wipes a student's card), a card number
// longer than the ledger holds, an ID number of another length than 15 or
// 18, and every row of an ID number the list gives twice with different
// values (rows alike count once).
//
// Collective list: the sheet "Sheet1", which must be the first; up to four
// title rows above the heading row (column A "序号" or "姓名"), then the
// name in column B, the ID number in D and the card number in H. Card
// return list: the sheet "Sheet1" with the headings "客户姓名", "身份证号"
// and "卡号" in row 1. A missing sheet or heading row, a damaged or empty
// file, and an ID or card number stored as a number of more than 15 digits
// (naming its row) throw xls::XlsError.
common::ScreenedRows ReadCardList(const QString& path, CardList kind);

// What an import changed.
struct CardListCounts {
    int ledger = 0;          // ledger rows changed (card return: matched)
    int registered = 0;      // register rows changed (card return: matched)
    bool registerRan = false;
};

// The import as steps of one transaction on `c`: the rows staged in the
// session's table `banks`, then the ledger rows of fee year `year` and the
// register `reg` (one of RegisterOf's) updated. The collective list and the
// bank file keep the ledger rows they change, with their numbers before, in
// the session's table `tempbanks` and change only rows whose number differs
// (a missing number differs from any); the card return list sets every
// ledger row it matches by ID number and name and marks its rows that
// matched. Neither writes the card change log.
std::vector<common::ImportStep> CardListSteps(db::Connection& c, CardList kind, const common::ScreenedRows& rows,
                                              const QString& year, const QString& reg, CardListCounts& counts);

// Whether the import changed anything, and its closing message.
bool CardListImported(CardList kind, const CardListCounts& counts);
QString CardListMessage(CardList kind, const CardListCounts& counts);

// The result list after an import: the ledger rows changed with their
// numbers before and after, or (card return) the list rows that found no
// ledger row of the fee year.
db::Statement CardListResult(db::Backend backend, CardList kind, const QString& year);

}  // namespace bank
