#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "nontax/BillPackage.h"
#include "nontax/ExportList.h"
#include "platform/db/CellText.h"
#include "platform/db/DataSet.h"

namespace db {
class Connection;
}

// "导出" of the non-tax export list: the package written and the rows behind
// it marked in one transaction.
namespace nontax {

// The settings the bills take from the settings table: the agency and
// region codes and the namespace (each trimmed, empty when missing).
struct BillCodes {
    QString agencyCode;
    QString regionCode;
    QString namespaceUri;
};
BillCodes ReadBillCodes(db::Connection& c);

// The session's export list in the order of the bills, read row by row.
class BillRowReader {
public:
    BillRowReader(db::Connection& c, ExportSource source, ExportKind kind);
    // The next row; false after the last.
    bool Next(BillRow& row);

private:
    db::DataSet rows_;
    db::RepeatedTexts repeated_;  // after rows_, whose cells it points into
    int next_ = 0;
    std::vector<int> columns_;  // of the row's fields, in their order; -1 when the list has none
};

// The next batch number of the year, read under a lock of the log that
// holds until the caller's transaction ends.
QString TakeBatchNo(db::Connection& c, const QString& year);

// The export, in the caller's transaction: the bills formed from the list
// (nothing written when one cannot be), the rows behind the list marked
// while they hold what the list was made from (bank: under a new batch
// number of batchYear, and logged), the package
// written and put in place through file. Returns the number of bills; tick
// runs once per row.
int ExportBills(db::Connection& c, const BillSettings& settings, const QString& batchYear, PackageFile& file,
                const std::function<void()>& tick = {});

}  // namespace nontax
