#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace schema {

// One change of the schema. Versions only grow; a database remembers the
// highest version applied to it in the table schema_version.
struct Step {
    int version;
    QString name;
    std::function<void(db::Connection&)> apply;
};

// The mark of our databases: a table of this name holding one row, its
// column mark this text.
inline const QString kMarkTable = QStringLiteral("veldor_database");
inline const QString kMarkRow = QStringLiteral("veldor fee database");

// Every step known to this build, in version order.
const QList<Step>& AllSteps();

// What a database is to this build: empty; ours, marked by the table
// veldor_database with its one row (and on SQLite the file's application
// id); made by an earlier build before the mark (the tables that build's
// steps had made by the version it holds, its operators' table as step 10
// made it); or another program's. The one test of a fee database, made when
// the program opens a database and on a backup before it is restored.
enum class DatabaseKind { Empty, Ours, Earlier, Foreign };
DatabaseKind Recognise(db::Connection& connection);

// On SQLite: the file carries another program's application id.
bool MarkedByAnotherProgram(db::Connection& connection);

// What the database lacks of the tables and columns that the steps up to
// version make ("没有表 costdata", "表 costdata 没有列 remark"); "" when it
// holds them all. Tables and columns of its own besides do not count.
QString MissingPart(db::Connection& connection, const QList<Step>& steps, int version);

// The version stored in the database; 0 for an empty one.
int CurrentVersion(db::Connection& connection);

// Applies, in one transaction, every step above the database's version.
// A database written by a newer build is refused, and so is one of ours
// that lacks a table or column of its version (MissingPart). The database
// must be empty, ours, or made by an earlier build, which gets the mark now
// (Recognise). Any other database, also one with tables schema_version and
// users of its own, is refused untouched.
void Migrate(db::Connection& connection, const QList<Step>& steps);

// Brings the database up to this build's schema.
void Ensure(db::Connection& connection);

// Refuses, as Migrate and Ensure do, a database they would refuse, reading
// only: the program runs it when it opens the database, before the
// connection changes anything in the file or beside it.
void CheckTakeable(db::Connection& connection);

// Runs DDL written once for both back ends; "{ID}" stands for an integer key
// filled by the database.
void ExecDdl(db::Connection& connection, const QString& ddl);

}  // namespace schema
