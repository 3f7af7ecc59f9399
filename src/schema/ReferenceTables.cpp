#include "schema/ReferenceTables.h"

#include "schema/Schema.h"

namespace schema {

void CreateCodeTables(db::Connection& c) {
    ExecDdl(c,
            "CREATE TABLE department (departno VARCHAR(10) NOT NULL UNIQUE, departname VARCHAR(50))");
    ExecDdl(c,
            "CREATE TABLE education (ecode VARCHAR(10) NOT NULL UNIQUE, educationname VARCHAR(20))");
    ExecDdl(c, "CREATE TABLE ucode (xid {ID}, xmname VARCHAR(50), xmcode VARCHAR(100))");
    ExecDdl(c,
            "CREATE TABLE stuclass (sclassno VARCHAR(10) NOT NULL UNIQUE, sclassname VARCHAR(30))");
    ExecDdl(c, "CREATE TABLE stustate (lno VARCHAR(10) NOT NULL UNIQUE, state VARCHAR(20))");
}

void CreateProjectName(db::Connection& c) {
    ExecDdl(c,
            "CREATE TABLE projectname (eid {ID}, educationname VARCHAR(20), proname VARCHAR(50), "
            "pcode VARCHAR(30), prounit VARCHAR(20))");
}

void CreateProfession(db::Connection& c) {
    ExecDdl(c,
            "CREATE TABLE profession (professionno VARCHAR(20) NOT NULL UNIQUE, professionname VARCHAR(60), "
            "departno VARCHAR(10), educationname VARCHAR(20), countrycode VARCHAR(20), countryname VARCHAR(60))");
}

}  // namespace schema
