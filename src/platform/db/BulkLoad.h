#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <string>
#include <vector>

struct sqlite3;

namespace db {

class Connection;

// Inserts many rows into one table at once: the staging of an import, the
// creation of a fee-year ledger, the rows of a bank file. On SQLite one
// prepared statement runs for every row; on PostgreSQL the rows go in by
// COPY, a megabyte at a time (other statements may run between two rows;
// a row's error shows when its part is sent, at the latest in Finish). The
// load runs inside the caller's transaction (when there is none,
// in one of its own that Finish commits), so a failure leaves nothing of
// it behind:
//
//   db::Transaction tx;
//   db::BulkLoad load(*connection, "lsxx", {"idnum", "stuname", "tuition"});
//   for (const Row& r : rows) load.Add({r.id, r.name, r.tuition.ToBind()});
//   load.Finish();
//   tx.Commit();
//
// The table and column names come from fixed lists in the code. Values are
// data, never SQL: texts, whole numbers, amounts (Money::ToBind), dates
// (QDate), bool, bytes, NULL (an invalid or null QVariant), and doubles only
// for numbers that are not amounts. Errors are DbError, as for statements.
class BulkLoad {
public:
    // Names pass db::Identifier; a column may be a double-quoted heading
    // ("\"学号\"") that the caller lists in headings (without the quotes).
    BulkLoad(Connection& connection, const QString& table, const QStringList& columns,
             const QStringList& headings = {});
    // A load not finished is abandoned: nothing of it stays once the
    // transaction rolls back (which it must: the transaction has failed).
    ~BulkLoad();
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    // PostgreSQL: the rows go to the server as one COPY that stays open
    // until Finish, in parts of 64 kB, so that the server stores a part
    // while the next is written: no other statement may run on the
    // connection meanwhile.
    // SQLite: nothing changes. Called before the first row.
    void Stream();

    // One row, its values in the order of the columns.
    void Add(const QVariantList& row);
    // The same of a row of texts, none made a value first: a null view (of
    // a null QString) is NULL. The texts need live only during the call.
    void AddTexts(const std::vector<QStringView>& row);
    // Ends the load; returns the number of rows loaded.
    int Finish();

private:
    template <typename Row>
    void Put(const Row& row);
    [[noreturn]] void Fail(const QString& line, const QString& detail);
    [[noreturn]] void FailSqlite(sqlite3* db);
    void FlushCopy();
    // Ends the open COPY (`abandon`: with an error, so that it stores
    // nothing); false when the server refused it, with its state and detail.
    bool EndCopy(const char* abandon, QString& state, QString& detail);

    Connection& connection_;
    int columns_;
    bool ownTransaction_ = false;
    bool done_ = false;
    bool stream_ = false;   // PostgreSQL: one COPY until Finish
    bool copying_ = false;  // PostgreSQL: a COPY is open
    int rows_ = 0;
    void* statement_ = nullptr;  // SQLite: the prepared INSERT
    QByteArray copy_;            // PostgreSQL: the COPY statement
    QByteArray buffer_;          // PostgreSQL: rows not sent yet
    std::string utf8_;           // SQLite: the texts of the row being bound
};

// The same in one call, for rows already in memory.
int BulkInsert(Connection& connection, const QString& table, const QStringList& columns,
               const QList<QVariantList>& rows);

}  // namespace db
