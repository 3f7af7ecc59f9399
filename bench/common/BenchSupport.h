#pragma once
// What every benchmark prints: the spread of its runs and the machine's
// load, and the baselines it measures against.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <utility>

#include "platform/ui/Messages.h"

struct pg_conn;
struct sqlite3;

namespace db {
class Connection;
struct ConnectionSettings;
}  // namespace db

namespace bench {

// How many times each figure is measured.
constexpr int kRuns = 5;

// The times of the runs of one figure, in ms.
class Runs {
public:
    void Add(double ms) { ms_ << ms; }
    // The time of run i, in the order added.
    double At(int i) const { return ms_.at(i); }
    int Count() const { return int(ms_.size()); }
    double Min() const;
    double Median() const;
    double Max() const;
    // "min 12.0 / median 14.0 / max 20.0 ms"
    QString Text() const;

private:
    QList<double> ms_;
};

// Median of a to median of b ("3.21x"), and min to min.
QString Ratio(const Runs& a, const Runs& b);

// "load average 1.20 0.80 0.50" (the system's 1, 5 and 15 minute figures).
QString LoadAverage();

// Makes the deleted rows of a table count for nothing in a baseline that
// follows: VACUUM of the table on PostgreSQL, the file rebuilt on SQLite.
void Clean(db::Connection& c, const QString& table);

// A client of the database's own C interface (libpq, sqlite3) with its
// connection open to the same database as `settings`: what any program
// reading the rows itself would pay, without starting a process.
class Client {
public:
    explicit Client(const db::ConnectionSettings& settings);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Runs a SELECT ("?" marks, values bound as text) and fetches every
    // value of every row; returns the rows and sets *ms to the time taken.
    int Read(const QString& sql, const QVariantList& binds, double* ms);
    // PostgreSQL: COPY of rows already in COPY's text form into a table (its
    // columns, or those named), in one transaction; returns the time taken
    // in ms.
    double Copy(const QString& table, const QByteArray& rows, const QStringList& columns = {});
    // The database's own fastest load of rows into a table on this open
    // connection, in one transaction: libpq's COPY of the rows in COPY's
    // text form (made beforehand, untimed), or one prepared sqlite3 insert
    // run for each row. Values are texts, whole numbers, doubles or NULL.
    // Returns the time taken in ms.
    double Load(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

    pg_conn* Pg() const { return pg_; }
    sqlite3* Lite() const { return lite_; }

private:
    pg_conn* pg_ = nullptr;
    sqlite3* lite_ = nullptr;
};

// The rows an import made in `table` (keys above `before`) taken out and,
// on the table cleaned of them (Clean), loaded back by client.Load, indexes
// and all: the time of the load and its commit. *count is set to the rows.
double LoadAgain(db::Connection& c, Client& client, const QString& table, const QString& key, qint64 before,
                 int* count);

// The highest key of a table, 0 when it is empty.
qint64 LastKey(db::Connection& c, const QString& table, const QString& key);

// The parts of a piece of work, each timed alone over the same runs, and
// the baseline the work is measured against ("the raw load"): prints their
// sum next to the baseline, then each part with its share of the sum and its
// ratio to the baseline (by medians), under "  its parts timed alone".
void PrintParts(const char* backend, const QList<std::pair<QString, const Runs*>>& parts, const Runs& baseline,
                const QString& baselineName);

// A window's handler as the operator's click runs it: the file dialog
// answers `path` (when not empty), the message boxes take `answers` in
// order. Throws db::DbError unless the last box says `done`. Returns the
// time of the handler in ms.
double Click(const std::function<void()>& handler, const QString& path, const QList<ui::Answer>& answers,
             const QString& done);

// After a posting's handler: throws db::DbError unless the last message box
// said `done` and `rows` rows of `table` are marked posted (rmark = 1).
void ExpectPosted(db::Connection& c, const QString& table, const QString& done, int rows);

// Runs `prepare` once, then `bench` on SQLite (the file `name`.db in `dir`)
// and, when VELDOR_TEST_PG names a server, on a fresh PostgreSQL database
// veldor_bench_`name`. A failure is printed; returns the exit code.
int OnEachBackend(const QString& name, const QString& dir, const std::function<void()>& prepare,
                  const std::function<void(const QString& backend, const db::ConnectionSettings&)>& bench);

// The login of an operator of full rights with the usual list SELECTs, as
// the windows measured expect it.
void LogInWithFullRights();

// Runs `bench` on a database of its own beside the one `connection` names:
// on PostgreSQL a fresh database veldor_bench_`name`, dropped afterwards; on
// SQLite the file `name`.db in `dir`. A failure is printed; returns the exit
// code.
int InOwnDatabase(const QString& connection, const QString& dir, const QString& name,
                  const std::function<void(const QString& backend, const db::ConnectionSettings&)>& bench);

// A posting next to the bare set-based statements it stands for, `runs`
// times each, printed as "记账", "bare set-based UPDATE" and their ratio
// with the load average. Before each run `reset` sets the rows back; `post`
// runs the window's "记账" (timed) and then checks what it did (untimed,
// `check`); `prepare` readies the bare statements (untimed) and `bare` runs
// them (timed).
struct PostingRun {
    std::function<void()> reset, post, check, prepare, bare;
    int runs = kRuns;
};
void PostingVsBare(const char* backend, const PostingRun& run);

// Repaints of the progress displays (a progress bar, the progress window's
// text) since Start, to find the longest time without one; counted while
// installed as the application's event filter.
class Repaints : public QObject {
public:
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int count = 0;
    void Start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Opens `c` on `s`, makes it the program's main connection and makes the
// tables of an empty database.
void OpenMain(db::Connection& c, const db::ConnectionSettings& s);

// "backend: what: text", flushed at once.
void Print(const char* backend, const char* what, const QString& text);

// The main of a benchmark of one window on a database of its own:
// offscreen, message boxes recorded, the connection text from argv[1], the
// size from argv[2] (else `size`); runs `bench` through InOwnDatabase.
//   int main(int argc, char** argv) {
//       return bench::Main(argc, argv, "bench_refund", "refund", 20000, Bench);
//   }
int Main(int argc, char** argv, const char* program, const QString& name, int size,
         const std::function<void(const char* backend, const db::ConnectionSettings&, int size)>& bench);

// The main of a benchmark run on each back end in one run (OnEachBackend):
// offscreen, message boxes recorded, the size from argv[1] (else `size`).
int MainOnEachBackend(int argc, char** argv, const QString& name, int size,
                      const std::function<void(const char* backend, const db::ConnectionSettings&, int size)>& bench);

}  // namespace bench
