#pragma once

namespace db {
class Connection;
}

namespace schema {

// The adjustment log Account, one row per move between two fee items.
void CreateAdjustmentLog(db::Connection& c);

}  // namespace schema
