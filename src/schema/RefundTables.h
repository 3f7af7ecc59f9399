#pragma once

namespace db {
class Connection;
}

namespace schema {

// The refund voucher lines: one row per line, a voucher's lines share its
// number; (snum, srows) is unique.
void CreateRefundVouchers(db::Connection& c);

}  // namespace schema
