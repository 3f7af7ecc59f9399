#pragma once

namespace db {
class Connection;
}

namespace schema {

// The accommodation fee declarations, from their import to their posting.
void CreateAccommodationDeclarations(db::Connection& c);
void IndexAccommodationDeclarationsByStudent(db::Connection& c);

}  // namespace schema
