/*
 * Shared timing and baseline support for the benchmarks: Runs collects per-run milliseconds and
 * reports min, median and max, while Ratio and PrintParts compare them against a baseline. Client
 * talks to libpq or sqlite3 directly, so the program's own database layer can be measured against
 * a raw read or load of the same rows. A benchmark usually enters through Main or
 * MainOnEachBackend, which set up an offscreen application with recorded message boxes and pass
 * each backend's settings to a callback through InOwnDatabase or OnEachBackend, inside Guarded.
 * Within the callback, OpenMain makes the connection the main one, and Click and ExpectPosted
 * drive and check window handlers through queued answers and recorded messages.
 */
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

#include "common/Jd.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/ui/Application.h"
#include "platform/db/DbError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "schema/Schema.h"

namespace bench {
namespace {

// Takes the list by value so the caller's run order, which At relies on, is left untouched.
QList<double> Sorted(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The "?" marks of a statement as PostgreSQL's "$1", "$2", … (none inside quotes).
QByteArray Numbered(const QString& sql) {
    QString out;
    int n = 0;
    QChar quote;
    // Quote tracking only toggles on a matching quote character, so a doubled quote such as
    // 'it''s' closes and reopens the literal and leaves its "?" unnumbered; for example "a = ? AND
    // b = '?'" becomes "a = $1 AND b = '?'".
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?') {
            out += '$' + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

}  // namespace

// Each call sorts a fresh copy; an empty Runs reports 0 rather than failing.
double Runs::Min() const { return ms_.isEmpty() ? 0 : Sorted(ms_).first(); }
double Runs::Max() const { return ms_.isEmpty() ? 0 : Sorted(ms_).last(); }
double Runs::Median() const {
    if (ms_.isEmpty()) return 0;
    const QList<double> s = Sorted(ms_);
    // For an odd count the middle element is taken, for example [1,2,3] gives 2; for an even count
    // the two middle values are averaged, for example [1,2,3,4] gives (2+3)/2 = 2.5.
    const qsizetype m = s.size() / 2;
    return s.size() % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

QString Runs::Text() const {
    return QStringLiteral("min %1 / median %2 / max %3 ms")
        .arg(Min(), 0, 'f', 1)
        .arg(Median(), 0, 'f', 1)
        .arg(Max(), 0, 'f', 1);
}

QString Ratio(const Runs& a, const Runs& b) {
    // A zero or negative denominator yields 0 instead of dividing; medians of 30 and 10 print as
    // "3.00x".
    auto r = [](double x, double y) { return y > 0 ? x / y : 0.0; };
    return QStringLiteral("%1x (median to median; min to min %2x)")
        .arg(r(a.Median(), b.Median()), 0, 'f', 2)
        .arg(r(a.Min(), b.Min()), 0, 'f', 2);
}

QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("load average unknown");
    // The first three space-separated fields of /proc/loadavg are the 1, 5 and 15 minute averages;
    // the remaining fields are dropped.
    const QStringList parts = QString::fromLatin1(f.readLine()).split(' ');
    return QStringLiteral("load average %1").arg(parts.mid(0, 3).join(' '));
}

void Clean(db::Connection& c, const QString& table) {
    // PostgreSQL can vacuum one table, while SQLite's VACUUM always rebuilds the whole database
    // file.
    c.Exec(c.IsPostgres() ? QStringLiteral("VACUUM %1").arg(table) : QStringLiteral("VACUUM"));
}

Client::Client(const db::ConnectionSettings& s) {
    if (s.backend == db::Backend::PostgreSQL) {
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), name = s.database.toUtf8(),
                         user = s.user.toUtf8();
        std::vector<const char*> keys, values;
        auto add = [&](const char* key, const QByteArray& value) {
            // Empty strings and a port of 0 are left out, so libpq falls back to its own defaults
            // for those keys.
            if (value.isEmpty() || value == "0") return;
            keys.push_back(key);
            values.push_back(value.constData());
        };
        add("host", host);
        add("port", port);
        add("dbname", name);
        add("user", user);
        // libpq reads the key and value arrays up to a null entry, so both arrays need this
        // terminator.
        keys.push_back(nullptr);
        values.push_back(nullptr);
        pg_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(pg_) != CONNECTION_OK) throw db::DbError("libpq: " + QString::fromUtf8(PQerrorMessage(pg_)));
    } else if (sqlite3_open_v2(QFile::encodeName(s.database).constData(), &lite_, SQLITE_OPEN_READWRITE, nullptr) !=
               SQLITE_OK) {
        throw db::DbError("sqlite3: cannot open " + s.database);
    }
}

Client::~Client() {
    if (pg_) PQfinish(pg_);
    if (lite_) sqlite3_close(lite_);
}

int Client::Read(const QString& sql, const QVariantList& binds, double* ms) {
    std::vector<QByteArray> texts;
    // Binds become UTF-8 texts before the timer starts, so conversion is not counted; these
    // buffers must outlive the query, since both backends read them by pointer.
    for (const QVariant& v : binds) texts.push_back(v.toString().toUtf8());
    // Each value adds its byte length plus one if its first byte is non-zero, so the fetch loops
    // cannot be skipped as having no effect.
    size_t touched = 0;  // every value is looked at, as a reader would
    int rows = 0;
    QElapsedTimer t;
    t.start();
    if (pg_) {
        std::vector<const char*> params;
        for (const QByteArray& b : texts) params.push_back(b.constData());
        // Numbered rewrites the "?" marks into PostgreSQL's $n form; the null type, length and
        // format arrays send every parameter as text, and the final 0 asks for text results.
        PGresult* r = PQexecParams(pg_, Numbered(sql).constData(), int(params.size()), nullptr, params.data(), nullptr,
                                   nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const QString e = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw db::DbError("libpq: " + e);
        }
        rows = PQntuples(r);
        const int cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) touched += size_t(PQgetlength(r, i, j)) + (PQgetvalue(r, i, j)[0] != 0);
        PQclear(r);
    } else {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(lite_, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw db::DbError("sqlite3: " + QString::fromUtf8(sqlite3_errmsg(lite_)));
        for (size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        const int cols = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++rows;
            for (int j = 0; j < cols; ++j) {
                const unsigned char* v = sqlite3_column_text(st, j);
                touched += size_t(sqlite3_column_bytes(st, j)) + (v && v[0]);
            }
        }
        sqlite3_finalize(st);
        // Finalizing before the error check releases the statement on every path; the error text
        // still comes from the connection.
        if (rc != SQLITE_DONE) throw db::DbError("sqlite3: " + QString::fromUtf8(sqlite3_errmsg(lite_)));
    }
    *ms = double(t.nsecsElapsed()) / 1e6;
    // size_t(-1) is never reached in practice, but the compiler cannot prove that, so touched
    // counts as used.
    if (touched == size_t(-1)) rows = -1;  // keeps the reads from being optimised away
    return rows;
}

// Only the PostgreSQL connection is used, so this must not be called on a SQLite Client. The timer
// covers BEGIN through COMMIT.
double Client::Copy(const QString& table, const QByteArray& rows, const QStringList& columns) {
    QElapsedTimer t;
    t.start();
    auto run = [&](const QByteArray& sql, ExecStatusType want) {
        PGresult* r = PQexec(pg_, sql.constData());
        const bool ok = PQresultStatus(r) == want;
        PQclear(r);
        if (!ok) throw db::DbError("libpq: " + QString::fromUtf8(PQerrorMessage(pg_)));
    };
    run("BEGIN", PGRES_COMMAND_OK);
    // With no columns named, each row must hold every column of the table in table order.
    const QString named = columns.isEmpty() ? QString() : " (" + columns.join(", ") + ")";
    run("COPY " + (table + named).toUtf8() + " FROM STDIN", PGRES_COPY_IN);
    // Data goes out in chunks of 1 MiB (1,048,576 bytes); a 2.5 MiB buffer is sent as 1,048,576,
    // then 1,048,576, then 524,288 bytes. PQputCopyData reports success with 1.
    const qsizetype chunk = 1 << 20;
    for (qsizetype at = 0; at < rows.size(); at += chunk)
        if (PQputCopyData(pg_, rows.constData() + at, int(std::min(chunk, rows.size() - at))) != 1)
            throw db::DbError("libpq: " + QString::fromUtf8(PQerrorMessage(pg_)));
    PQputCopyEnd(pg_, nullptr);
    // After the end of COPY, libpq hands back results until it returns null; each must be drained
    // before COMMIT can be sent on the same connection.
    while (PGresult* r = PQgetResult(pg_)) {
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) throw db::DbError("libpq: " + QString::fromUtf8(PQerrorMessage(pg_)));
    }
    run("COMMIT", PGRES_COMMAND_OK);
    return double(t.nsecsElapsed()) / 1e6;
}

namespace {

// A text in COPY's text form: backslash, tab and line ends escaped.
QByteArray CopyField(const QVariant& v) {
    if (v.isNull()) return QByteArrayLiteral("\\N");
    QByteArray text = v.toString().toUtf8();
    // The backslash is escaped first, so the backslashes added for tab and line ends are not
    // doubled again; a value a<tab>b becomes a\tb.
    text.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return text;
}

}  // namespace

double Client::Load(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
    if (pg_) {
        // The COPY text is built before Copy starts its timer, so on PostgreSQL only the transfer
        // and commit are timed.
        QByteArray text;
        for (const QVariantList& row : rows) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i) text += '\t';
                text += CopyField(row[i]);
            }
            text += '\n';
        }
        return Copy(table, text, columns);
    }
    QStringList marks;
    // One "?" per column, for example three columns give "VALUES (?, ?, ?)"; each row is expected
    // to hold one value per column in that order.
    for (qsizetype i = 0; i < columns.size(); ++i) marks << "?";
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks.join(", ")).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_exec(lite_, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(lite_, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        throw db::DbError("sqlite3: " + QString::fromUtf8(sqlite3_errmsg(lite_)));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < int(row.size()); ++i) {
            const QVariant& v = row[i];
            if (v.isNull()) {
                sqlite3_bind_null(s, i + 1);
            } else if (v.typeId() == QMetaType::QString) {
                // The string is bound in place as UTF-16 with its byte length (two bytes per code
                // unit); it stays valid until sqlite3_step, because rows outlives the loop.
                const QString* text = static_cast<const QString*>(v.constData());
                sqlite3_bind_text16(s, i + 1, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(s, i + 1, v.toDouble());
            } else {
                sqlite3_bind_int64(s, i + 1, v.toLongLong());
            }
        }
        if (sqlite3_step(s) != SQLITE_DONE) {
            const QString e = QString::fromUtf8(sqlite3_errmsg(lite_));
            sqlite3_finalize(s);
            // On a failing row the statement is finalized and the transaction rolled back, so no
            // partial load is committed.
            sqlite3_exec(lite_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw db::DbError("sqlite3: " + e);
        }
        // sqlite3_reset keeps the previous bindings, so every column of the next row must be bound
        // again, which the loop above does.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(lite_, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

double LoadAgain(db::Connection& c, Client& client, const QString& table, const QString& key, qint64 before,
                 int* count) {
    // %1 is the table and %2 the key, so arg(table, key) fills both occurrences of the key.
    QSqlQuery q = c.Exec(QStringLiteral("SELECT * FROM %1 WHERE %2 > ? ORDER BY %2").arg(table, key), {before});
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i) columns << q.record().fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) row << q.value(i);
        rows << row;
    }
    // Dropping the query releases its result set before the DELETE and the vacuum run on the same
    // table; SQLite's VACUUM does not run while a statement is still active.
    q = QSqlQuery();
    *count = int(rows.size());
    c.Exec(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(table, key), {before});
    Clean(c, table);
    // Only client.Load is timed; the read, delete and Clean above are not part of the returned
    // milliseconds.
    return client.Load(table, columns, rows);
}

qint64 LastKey(db::Connection& c, const QString& table, const QString& key) {
    // COALESCE turns the NULL maximum of an empty table into 0.
    return c.Scalar(QStringLiteral("SELECT COALESCE(MAX(%2), 0) FROM %1").arg(table, key)).toLongLong();
}

void PrintParts(const char* backend, const QList<std::pair<QString, const Runs*>>& parts, const Runs& baseline,
                const QString& baselineName) {
    Runs sum;
    // The number of runs comes from the first part, so every part needs at least that many runs,
    // or At throws. Parts with runs [10,12] and [5,6] sum to [15,18].
    const int runs = parts.isEmpty() ? 0 : parts.first().second->Count();
    for (int i = 0; i < runs; ++i) {
        double total = 0;
        for (const auto& part : parts) total += part.second->At(i);
        sum.Add(total);
    }
    const QByteArray named = baselineName.toUtf8();
    std::printf("%s:   its parts timed alone, together %s (%s %s):\n", backend, qPrintable(sum.Text()),
                qPrintable(Ratio(sum, baseline)), named.constData());
    for (const auto& [name, part] : parts)
        std::printf("%s:     %s: %s, %.0f%% of the parts, %.2fx %s\n", backend, qPrintable(name),
                    qPrintable(part->Text()), sum.Median() > 0 ? 100 * part->Median() / sum.Median() : 0.0,
                    baseline.Median() > 0 ? part->Median() / baseline.Median() : 0.0, named.constData());
    std::fflush(stdout);
}

double Click(const std::function<void()>& handler, const QString& path, const QList<ui::Answer>& answers,
             const QString& done) {
    // Clearing the recorded messages first means the "last message" checked below can only come
    // from this handler.
    ui::testing::ClearMessages();
    if (!path.isEmpty()) ui::testing::QueuePath(path);
    for (const ui::Answer a : answers) ui::testing::QueueAnswer(a);
    QElapsedTimer t;
    t.start();
    handler();
    // Only the handler is timed; the queueing before it and the check after it are not.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
    // The handler must end with the done message as its last one; otherwise the last text and its
    // detail go into the DbError.
    if (said.isEmpty() || said.last().text != done)
        throw db::DbError(done + QStringLiteral(" was not said: ") + (said.isEmpty() ? QString() : said.last().text),
                          said.isEmpty() ? QString() : said.last().detail);
    return ms;
}

void ExpectPosted(db::Connection& c, const QString& table, const QString& done, int rows) {
    // Takes every message recorded since the last take, so it belongs right after the handler it
    // checks.
    const QList<ui::RecordedMessage> said = ui::testing::TakeMessages();
    if (said.isEmpty() || said.last().text != done ||
        c.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rmark = 1").arg(table)).toInt() != rows)
        throw db::DbError(QStringLiteral("记账没有完成：") + (said.isEmpty() ? QString() : said.last().text));
}

namespace {

// Runs `body`; a failure is printed. Returns the exit code.
int Guarded(const std::function<void()>& body) {
    // Other exception types are not caught and leave the function.
    ui::KeepFreedMemory();  // as the program does
    try {
        body();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.message()), qPrintable(e.detail()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// A fresh PostgreSQL database `database` on the server of `server`.
db::ConnectionSettings FreshPgDatabase(const db::ConnectionSettings& server, const QString& database) {
    db::Connection admin;
    admin.Open(server);
    // The database name is joined into the statement as it is, so it must be a plain identifier;
    // an existing database of that name is dropped first.
    admin.Exec("DROP DATABASE IF EXISTS " + database);
    admin.Exec("CREATE DATABASE " + database);
    db::ConnectionSettings s = server;
    s.database = database;
    return s;
}

}  // namespace

int OnEachBackend(const QString& name, const QString& dir, const std::function<void()>& prepare,
                  const std::function<void(const QString& backend, const db::ConnectionSettings&)>& bench) {
    return Guarded([&] {
        prepare();
        // The SQLite file lives in dir, which the caller owns; the PostgreSQL database made below
        // is left in place after the bench.
        bench("sqlite", db::ConnectionSettings::Parse("Driver=SQLite;Database=" + name + ".db", dir));
        const QString pg = qEnvironmentVariable("VELDOR_TEST_PG");
        if (!pg.isEmpty()) bench("postgresql", FreshPgDatabase(db::ConnectionSettings::Parse(pg), "veldor_bench_" + name));
    });
}

int InOwnDatabase(const QString& connection, const QString& dir, const QString& name,
                  const std::function<void(const QString& backend, const db::ConnectionSettings&)>& bench) {
    return Guarded([&] {
        const db::ConnectionSettings given = db::ConnectionSettings::Parse(connection, dir);
        // For anything other than PostgreSQL only the backend of the given text is used; the bench
        // gets its own SQLite file name.db in dir.
        if (given.backend != db::Backend::PostgreSQL) {
            bench("sqlite", db::ConnectionSettings::Parse("Driver=SQLite;Database=" + name + ".db", dir));
            return;
        }
        const QString database = "veldor_bench_" + name;
        bench("postgresql", FreshPgDatabase(given, database));
        // A second admin connection on the given settings drops the bench database after bench
        // returns; if bench throws, Guarded catches it before this point, so the database is left
        // behind.
        db::Connection admin;
        admin.Open(given);
        admin.Exec("DROP DATABASE " + database);
    });
}

void PostingVsBare(const char* backend, const PostingRun& run) {
    Runs posting, bare;
    for (int i = 0; i < run.runs; ++i) {
        // Both measurements start from rows set back by reset; check and prepare are optional and
        // untimed, while reset, post and bare are always called.
        run.reset();
        QElapsedTimer t;
        t.start();
        run.post();
        posting.Add(t.nsecsElapsed() / 1e6);
        if (run.check) run.check();
        run.reset();
        if (run.prepare) run.prepare();
        t.restart();
        run.bare();
        bare.Add(t.nsecsElapsed() / 1e6);
    }
    Print(backend, "记账", posting.Text());
    Print(backend, "bare set-based UPDATE", bare.Text());
    Print(backend, "记账 / bare", Ratio(posting, bare) + "; " + LoadAverage());
}

void Repaints::Start() {
    clock.start();
    // last starts at 0, so the first gap is measured from Start.
    last = longest = 0;
    count = 0;
}

bool Repaints::eventFilter(QObject* watched, QEvent* event) {
    // Only paints of a progress bar or, when jd is set, of jd's Label1 count. Paints at 40 and 150
    // ms after Start give a longest gap of 110 ms.
    if (event->type() == QEvent::Paint && (qobject_cast<QProgressBar*>(watched) || (jd && watched == jd->Label1))) {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++count;
    }
    // Returning false lets every event reach its widget as usual.
    return false;
}

void Print(const char* backend, const char* what, const QString& text) {
    std::printf("%s: %s: %s\n", backend, what, qPrintable(text));
    std::fflush(stdout);
}

int Main(int argc, char** argv, const char* program, const QString& name, int size,
         const std::function<void(const char* backend, const db::ConnectionSettings&, int size)>& bench) {
    // The platform is set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <connection text> [size]\n", program);
        return 2;
    }
    // A size that is not a number parses as 0.
    if (argc > 2) size = QByteArray(argv[2]).toInt();
    ui::testing::EnableRecording();
    // The temporary directory holds the SQLite file and is removed when Main returns, after the
    // bench has run.
    QTemporaryDir dir;
    return InOwnDatabase(QString::fromLocal8Bit(argv[1]), dir.path(), name,
                         [&](const QString& backend, const db::ConnectionSettings& s) {
                             // The text from qPrintable lives only for this call, so bench must
                             // not keep the backend pointer.
                             bench(qPrintable(backend), s, size);
                         });
}

int MainOnEachBackend(int argc, char** argv, const QString& name, int size,
                      const std::function<void(const char* backend, const db::ConnectionSettings&, int size)>& bench) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Here argv[1] is the size, since the backends come from OnEachBackend rather than the command
    // line.
    if (argc > 1) size = QByteArray(argv[1]).toInt();
    ui::testing::EnableRecording();
    QTemporaryDir dir;
    return OnEachBackend(name, dir.path(), [] {}, [&](const QString& backend, const db::ConnectionSettings& s) {
        bench(qPrintable(backend), s, size);
    });
}

void LogInWithFullRights() {
    // These fields go on the current Session, where the measured windows read them.
    Session& session = Session::Current();
    session.RightsLevel = "0";
    session.EducationSql = {"select * from education order by ecode"};
    session.DepartmentSql = {"select * from department order by departno"};
    session.ProfessionSql = {"select * from profession order by departno,professionno"};
    session.ClassSql = {"select * from class order by admissiondate,departno,professionno,classno"};
}

void OpenMain(db::Connection& c, const db::ConnectionSettings& s) {
    // The connection is opened and made the main one before schema::Ensure creates the tables on
    // it.
    c.Open(s);
    db::Connection::SetMain(&c);
    schema::Ensure(c);
}

}  // namespace bench
