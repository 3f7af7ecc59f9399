#pragma once
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "platform/db/ConnectionString.h"
#include "platform/db/Money.h"
#include "platform/db/Statement.h"
#include "platform/files/System.h"

struct sqlite3_stmt;
struct pg_result;

namespace db {

class DataSet;
namespace sqlite {
class Hold;
}

// What a transaction writes: the database, or only its session's scratch
// (TEMP) tables, as a report that computes its lines does. On SQLite a
// transaction that writes the database takes the write lock when it
// begins, so that another workstation's write is waited for (as long as
// the busy timeout lasts) instead of refusing the write at once; one that
// writes only scratch tables takes none, and workstations computing at once
// do not wait for each other.
enum class Writes { Database, ScratchOnly };

// One database connection. The main window owns the program's connection;
// every data set and statement runs on it unless given another.
//
// Errors: every failure is a DbError whose message is one Chinese line
// saying what failed and whose detail is the engine's own text; the SQL text
// is never part of it.
//
// Lost connections: when the server dropped the connection (a restart, a
// terminated session), the next action opens it again by itself with the
// same settings, and every data set open on it reads its rows again. A read
// outside a transaction that meets the dropped connection is run again on
// the new one. Begin() of a transaction that writes the database refuses
// with ReconnectedLine once it had to connect again (the rows shown were read
// again meanwhile); one that writes only scratch tables goes on. A
// statement inside a transaction that
// meets it fails with "与数据库服务器的连接中断…", the handler's wrapper rolls
// back, and the next action reconnects. Keep-alives on the connection notice
// a server that stopped answering; no statement is ever cut off for being
// long.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection. A SQLite file that is not a database is refused
    // here; the error names the file or the server. A SQLite file that
    // another program holds, or that a restore holds, is refused as in use,
    // and the connection then opens by itself at the next action. accept
    // runs on the connection once the database has shown to be one, before
    // the connection changes anything in it or beside it (on SQLite its
    // journal mode and its lock file): a DbError it throws refuses the
    // database, which is closed as it was. A SQLite file that the program
    // may only read, and no one has open, is read as it lies, leaving
    // nothing beside it. A SQLite file beside which lies a log of another
    // file (older than the file's last change, held by no workstation) is
    // refused, and a refused opening leaves the file and its log untouched.
    // A SQLite file found moved, renamed, replaced or given a second name
    // before an action has the connection's log written into it, and the
    // connection closes (KeepFile).
    void Open(const ConnectionSettings& settings, const std::function<void(Connection&)>& accept = {});
    // Closes it for good: the next statement says "数据库没有连接。".
    void Close();
    bool IsOpen() const;
    const ConnectionSettings& Settings() const { return settings_; }
    Backend backend() const { return settings_.backend; }
    bool IsPostgres() const { return settings_.backend == Backend::PostgreSQL; }
    QSqlDatabase Database() const;
    // The database for messages: "数据库文件 <path>" or "数据库服务器 <host>
    // 上的数据库 <name>".
    QString Describe() const;

    // Runs one statement with bound values; throws DbError on failure.
    // The returned query is positioned before its first row. A bound Money
    // (Money::ToBind) goes to the server as a number of that back end.
    // NUMERIC values come back exactly: read them with Money::FromVariant.
    QSqlQuery Exec(const QString& sql, const QVariantList& binds = {});
    QSqlQuery Exec(const Statement& s) { return Exec(s.text, s.binds); }
    // Runs a statement and returns the rows it changed.
    int ExecAffected(const QString& sql, const QVariantList& binds = {});
    int ExecAffected(const Statement& s) { return ExecAffected(s.text, s.binds); }
    // First column of the first row, or an invalid QVariant when no row.
    QVariant Scalar(const QString& sql, const QVariantList& binds = {});
    QVariant Scalar(const Statement& s) { return Scalar(s.text, s.binds); }
    // First column of the first row as an amount; 0 for no row or NULL.
    // Compute amounts in SQL through MoneySql: ScalarMoney("SELECT " +
    // MoneySql("SUM(paid)") + " FROM …").
    Money ScalarMoney(const QString& sql, const QVariantList& binds = {});
    Money ScalarMoney(const Statement& s) { return ScalarMoney(s.text, s.binds); }

    // Tables and views of the database, without the engine's own.
    QStringList TableNames();

    // Transactions nest: only the outermost Begin/Commit reach the server; a
    // Rollback at any depth rolls the whole transaction back. When the
    // transaction fails (a statement, the commit, a lost connection), every
    // data set that edited, appended, wrote or deleted in it reads its rows
    // again, so that it shows what the database holds and no unsaved row
    // stays behind. The outermost Begin says what the transaction writes;
    // a wait for another workstation's write that runs out fails with
    // BusyWriteLine.
    void Begin(Writes writes = Writes::Database);
    void Commit();
    void Rollback();
    bool InTransaction() const { return depth_ > 0; }

    // The program's connection (the main window's), used by default.
    static Connection* Main();
    static void SetMain(Connection* connection);

private:
    friend class DataSet;
    friend class BulkLoad;
    void Register(DataSet* dataSet);
    void Unregister(DataSet* dataSet);
    void Touch(DataSet* dataSet);  // it changes rows inside the open transaction
    // SQLite: runs a SELECT through the engine's own interface on this
    // connection's handle, under the rules of Exec (values bound alike, the
    // same errors). columns() gets the statement on its first row (hasRow)
    // or, for no rows, before any; row() gets it on each row in turn.
    void ReadSqlite(const QString& sql, const QVariantList& binds,
                    const std::function<void(sqlite3_stmt*, bool hasRow)>& columns,
                    const std::function<void(sqlite3_stmt*)>& row);
    // PostgreSQL: runs a SELECT through libpq on this connection's handle,
    // row by row, under the rules of Exec (values bound alike, the same
    // errors, a read run again after a lost connection). columns() gets the
    // first result (a row, or none with the columns alone) and says whether
    // it reads them; row() gets each row in turn. False when nothing was
    // read: the statement is no SELECT, a value is of a kind only Qt's
    // driver binds, the driver is still reading rows on the handle, or
    // columns() refused; the caller reads through Exec then.
    bool ReadPostgres(const QString& sql, const QVariantList& binds,
                      const std::function<bool(const pg_result*)>& columns,
                      const std::function<void(const pg_result*)>& row);

    void OpenDatabase(const std::function<void(Connection&)>& accept = {});
    void KeepShare();
    bool FileKept() const;
    void KeepFile();
    void WriteLogIntoFile();
    bool StartTransaction(Writes writes, QSqlError& error);
    QString Server() const;
    bool ConnectionLost() const;
    // Opens the connection again when the server dropped it: true when it did.
    bool EnsureConnected();
    void Reconnect();
    void RestoreTouched() noexcept;
    [[noreturn]] void Fail(const QSqlError& error, const QString& what = QString());

    QString name_;
    ConnectionSettings settings_;
    bool wanted_ = false;  // opened and not closed since
    int depth_ = 0;
    bool failed_ = false;
    QList<QPointer<DataSet>> open_;
    QList<QPointer<DataSet>> touched_;
    std::unique_ptr<sqlite::Hold> hold_;  // SQLite: its share of the database file (SqliteHold.h)
    QString reserved_;                    // SQLite: the database file reserved to it (files/Reserved.h)
    files::FileIdentity opened_;          // SQLite: the file its path named when it was opened
    QString fileLost_;                    // SQLite: why it closed, its file moved (KeepFile)
};

// Runs its scope in one transaction: Commit() at the end, or everything is
// rolled back when the scope is left by an exception.
class Transaction {
public:
    explicit Transaction(Connection* connection = nullptr, Writes writes = Writes::Database);
    ~Transaction();
    void Commit();

private:
    Connection* connection_;
    bool done_ = false;
};

}  // namespace db
