#include "schema/UserTables.h"

#include "schema/Schema.h"

namespace schema {

void CreateUserTables(db::Connection& c) {
    // userno is the operator's key; password holds a salted hash (older
    // databases may still hold Base64 text, replaced at the next login).
    ExecDdl(c,
            "CREATE TABLE users ("
            " userid {ID},"
            " userno VARCHAR(50) NOT NULL UNIQUE,"
            " username VARCHAR(50),"
            " password VARCHAR(255),"
            " j1 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j2 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j3 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j4 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j5 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j6 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j7 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j8 BOOLEAN NOT NULL DEFAULT FALSE,"
            " j9 BOOLEAN NOT NULL DEFAULT FALSE)");
}

}  // namespace schema
