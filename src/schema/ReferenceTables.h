#pragma once

namespace db {
class Connection;
}

namespace schema {

// The code tables: departments, education levels, institution settings,
// student categories and study states.
void CreateCodeTables(db::Connection& c);
// The fee items of each education level.
void CreateProjectName(db::Connection& c);
// The majors.
void CreateProfession(db::Connection& c);

}  // namespace schema
