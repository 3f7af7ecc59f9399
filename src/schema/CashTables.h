#pragma once

namespace db {
class Connection;
}

namespace schema {

// The cash vouchers of the cash desk, one row per voucher.
void CreateReceipt(db::Connection& c);
// The posted lines of payers who are not students.
void CreateQtReceipt(db::Connection& c);
// A voucher's date keeps its time of day, as the office's earlier program
// wrote it; the non-tax bill carries it.
void KeepVoucherTimes(db::Connection& c);

}  // namespace schema
