#pragma once
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace schema {

struct Table;

// One fee item that money reaches through the bank, and every name that
// belongs to it: its withholding table and amount column, the staging tables
// of the two bank imports, its code and the ledger's columns of the item.
//
// In the withholding table, X (`amount`) is what the bank withheld, r_X what
// adjustments moved in, c_X what they moved out, s_X = X + r_X - c_X the
// amount after adjustment, anum what was refunded and aX = s_X - anum what
// was actually paid. In the ledger (costdata), X is the collected column of
// the item and r_X its refunds.
struct FeeItem {
    QString caption;           // the option of the import windows: "学费" … "军训费及其它"
    QString word;              // the item in headings and elsewhere: "学费" … "军训费"
    QString table;             // withholding table: ktuition, kaccommodation, kbookfee, kMitraining
    QString amount;            // X: tuition, accommodation, bookfee, Mitraining
    QString batchStaging;      // staging table of the batch result import: Tuition …
    QString statementStaging;  // staging table of the statement import: dTuition …
    QString code;              // fee code "1" … "4"
    bool exportBatch;          // the table has batno (the non-tax export's batch)
    bool importable;           // offered by the import windows (军训费 is not)

    QString MovedIn() const { return "r_" + amount; }      // r_X
    QString MovedOut() const { return "c_" + amount; }     // c_X
    QString Adjusted() const { return "s_" + amount; }     // s_X
    QString Paid() const { return "a" + amount; }          // aX
    QString Refunded() const { return QStringLiteral("anum"); }
    // The ledger's columns of the item.
    QString LedgerStandard() const { return amount + "standard"; }
    QString LedgerCollected() const { return amount; }
    QString LedgerRefund() const { return "r_" + amount; }
};

// The four items in their order: 学费, 住宿费, 教材费, 军训费.
const QList<FeeItem>& FeeItems();
// The item of a fee code ("1" … "4"); throws db::DbError for another.
const FeeItem& FeeItemByCode(const QString& code);
// The item of a withholding table, whatever its letter case (kbookFee);
// throws db::DbError for another name.
const FeeItem& FeeItemByTable(const QString& table);
// The item of a caption or fee word ("军训费及其它" and "军训费" alike);
// throws db::DbError for another text.
const FeeItem& FeeItemByName(const QString& name);

// The modes of a withholding row.
inline const QString kBatchMode = QStringLiteral("批量");
inline const QString kSingleMode = QStringLiteral("单笔");
// Department and class of a row whose student was not found.
inline const QString kUndecided = QStringLiteral("待定");

// The catalogue of the withholding table of an item (also in Catalogue()).
Table WithholdingTable(const FeeItem& item);
// The staging tables of the imports, as the session's TEMP tables make them:
// batch: xid (the order staged), f2 card, f3 name, f4 amount, f5 memo;
// statement: xid, f1 trade date, f2 card, f3 name, f4 credit, f5 trade time.
Table BatchStagingTable(const FeeItem& item);
Table StatementStagingTable(const FeeItem& item);
// Makes the staging table afresh as a TEMP table of this session.
void CreateStaging(db::Connection& c, const Table& staging);

// Schema step: the four withholding tables with their indexes.
void CreateWithholdingTables(db::Connection& c);

}  // namespace schema
