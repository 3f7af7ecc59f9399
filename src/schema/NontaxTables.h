#pragma once

namespace db {
class Connection;
}

namespace schema {

// The log of the bank mode's non-tax exports, found by batch and fee year.
void CreateNontaxExportLog(db::Connection &c);

} // namespace schema
