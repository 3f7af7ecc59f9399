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

// Every step known to this build, in version order.
const QList<Step>& AllSteps();

// The version stored in the database; 0 for an empty one.
int CurrentVersion(db::Connection& connection);

// Applies, in one transaction, every step above the database's version.
// A database written by a newer build is refused.
void Migrate(db::Connection& connection, const QList<Step>& steps);

// Brings the database up to this build's schema.
void Ensure(db::Connection& connection);

// Runs DDL written once for both back ends; "{ID}" stands for an integer key
// filled by the database.
void ExecDdl(db::Connection& connection, const QString& ddl);

}  // namespace schema
