#pragma once

namespace db {
class Connection;
}

namespace schema {

// The student-loan transfers of every loan year, with their index by year
// and ID number.
void CreateLoanTable(db::Connection& c);

}  // namespace schema
