#pragma once

namespace db {
class Connection;
}

namespace schema {

// The aid list: per student, aid year and term, seven kinds of aid and what
// the student owes.
void CreateAwardHelp(db::Connection& connection);

}  // namespace schema
