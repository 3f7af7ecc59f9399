#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/db/ConnectionString.h"

namespace db {

// One database connection. The main window owns the program's connection;
// every data set and statement runs on it unless given another.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; throws DbError with the server's own message.
    // A SQLite file that is not a database is refused here.
    void Open(const ConnectionSettings& settings);
    void Close();
    bool IsOpen() const;
    const ConnectionSettings& Settings() const { return settings_; }
    Backend backend() const { return settings_.backend; }
    bool IsPostgres() const { return settings_.backend == Backend::PostgreSQL; }
    QSqlDatabase Database() const;

    // Runs one statement with bound values; throws DbError on failure.
    // The returned query is positioned before its first row.
    QSqlQuery Exec(const QString& sql, const QVariantList& binds = {});
    // Runs a statement and returns the rows it changed.
    int ExecAffected(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when no row.
    QVariant Scalar(const QString& sql, const QVariantList& binds = {});

    // Transactions nest: only the outermost Begin/Commit reach the server; a
    // Rollback at any depth rolls the whole transaction back.
    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return depth_ > 0; }

    // The program's connection (the main window's), used by default.
    static Connection* Main();
    static void SetMain(Connection* connection);

private:
    QString name_;
    ConnectionSettings settings_;
    int depth_ = 0;
    bool failed_ = false;
};

// Runs its scope in one transaction: Commit() at the end, or everything is
// rolled back when the scope is left by an exception.
class Transaction {
public:
    explicit Transaction(Connection* connection = nullptr);
    ~Transaction();
    void Commit();

private:
    Connection* connection_;
    bool done_ = false;
};

}  // namespace db
