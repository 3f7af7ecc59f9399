#pragma once

namespace db {
class Connection;
}

namespace schema {

// The operators and their rights.
void CreateUserTables(db::Connection& connection);

}  // namespace schema
