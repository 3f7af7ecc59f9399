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
// The codes of the code tables and of the majors are unique whatever their
// letter case, so that no workstation stores "AB" beside "ab". Refuses a
// database that already holds such a pair, naming it.
void MakeCodeKeysCaseInsensitive(db::Connection& c);
// Class numbers unique whatever their letter case.
void MakeClassNumbersCaseInsensitive(db::Connection& c);
// Letter case there is that of a to z alone, on both back ends
// (db::UpperAscii): the indexes that PostgreSQL made on upper(), which
// turns every letter on an ICU or libc server, are made again so.
void FoldCodeKeysAsciiOnly(db::Connection& c);

}  // namespace schema
