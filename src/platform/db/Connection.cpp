#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "platform/db/PgApi.h"
#include "platform/db/PgTools.h"
#include "platform/db/SqliteApi.h"
#include "platform/db/SqliteHold.h"
#include "platform/db/TextMatch.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/Reserved.h"
#include "platform/files/System.h"

namespace db {
namespace {

Connection* g_main = nullptr;
QAtomicInt g_counter;

// libpq options of every PostgreSQL connection: keep-alives notice a server
// that stopped answering within about two minutes, and data the server does
// not acknowledge for two minutes ends the connection; a long statement is
// never cut off (no statement timeout).
const char* const kPgOptions =
    "connect_timeout=10;keepalives=1;keepalives_idle=60;keepalives_interval=10;keepalives_count=6;"
    "tcp_user_timeout=120000;application_name=veldor";

// The engine's own words for the box's detail, without the quoted line of
// SQL that PostgreSQL adds to some errors.
QString EngineText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    QStringList lines = t.split('\n');
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("LINE ")) || line.trimmed() == QLatin1String("^");
    });
    return lines.join('\n');
}

PGconn* PgHandle(const QSqlDatabase& d) {
    if (!d.driver() || d.driverName() != QLatin1String("QPSQL")) return nullptr;
    const QVariant v = d.driver()->handle();
    if (!v.isValid()) return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

// A statement that only reads, safe to run again after a reconnection.
bool IsRead(const QString& sql) {
    const QString s = sql.trimmed();
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive);
}

using SqliteStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Prepares one statement on the handle, binds its values and steps to its
// first row, with the checks of Qt's driver; returns the failure, if any.
QSqlError StartSqlite(sqlite3* db, const QString& sql, const QVariantList& binds, SqliteStatement& statement,
                      int& step) {
    if (!db) return QSqlError(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, &tail) != SQLITE_OK) return SqliteError(db);
    statement.reset(s);
    if (!s) return QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("No query"), QSqlError::ConnectionError);
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        return QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                         QSqlError::StatementError, QString::number(SQLITE_MISUSE));
    if (sqlite3_bind_parameter_count(s) != binds.size())
        return QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
    for (int i = 0; i < binds.size(); ++i)
        if (BindSqlite(s, i + 1, binds[i]) != SQLITE_OK) return SqliteError(db);
    step = sqlite3_step(s);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return SqliteError(db);
    return QSqlError();
}

// A SQLite database file that another program holds for the moment (or that
// a restore holds): the connection stays wanted and opens at the next action.
class FileHeld : public DbError {
public:
    using DbError::DbError;
};

QString RestoreRunningLine(const QString& where) {
    return QStringLiteral("无法打开数据库文件：%1。其他工作站正在恢复数据库，请等恢复完成后再试。").arg(where);
}

// The growth of the write-ahead log that stays once a checkpoint has
// written it back: a log that a long reader let grow is cut back to this.
constexpr int kWalKeptBytes = 8 << 20;

// SQLite: whether the file the handle opened can only be read, and no one
// has it open in write-ahead-log mode (no log or index beside it). Such a
// file is read as it lies: SQLite would otherwise make the log's index
// beside it with the file's own permissions, and once the file may be
// written again, that index, which may only be read, refuses every save.
bool ToReadAsItLies(sqlite3* handle) {
    if (!handle || sqlite3_db_readonly(handle, "main") != 1) return false;
    const QString file = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
    return !file.isEmpty() && !QFileInfo::exists(file + "-wal") && !QFileInfo::exists(file + "-shm");
}

// SQLite: the bytes of a write-ahead log's header; a longer log holds
// pages that an opening would read into the file.
constexpr qint64 kWalHeaderBytes = 32;
// SQLite: how long after a log's last write the checkpoint that follows it
// may still be writing the file: a log of the file's own is never older
// than the file's last change by more.
constexpr qint64 kCheckpointSeconds = 60;

// SQLite: the log beside a database file (found by its name), when it
// belongs to another file: it holds pages, no workstation holds the
// database, and it was last written more than a checkpoint's time before
// the file last changed, its contents or its name (moved, put back,
// replaced). A file's own log is written before each change to the file,
// which a checkpoint copies from it moments later: the change came from
// another file that took the name, or from this file changed under another
// name. An opening would read the log's pages into the file and damage it.
QString ForeignLog(const QString& database, const QString& where) {
    const QString key = sqlite::FileKey(database);
    const QFileInfo log(key + QStringLiteral("-wal"));
    const QFileInfo file(key);
    if (!file.exists() || !log.exists() || log.size() <= kWalHeaderBytes) return {};
    const QDateTime written = log.lastModified();
    const QDateTime changed = std::max(file.lastModified(), file.metadataChangeTime());
    if (written.addSecs(kCheckpointSeconds) >= changed) return {};
    if (!sqlite::Hold(database, sqlite::Hold::Kind::Alone).Taken()) return {};
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QStringLiteral("无法打开数据库文件：%1。它旁边的日志文件 %2 最后写入于 %3，早于数据库文件最后一次改动（%4），"
                          "也没有工作站在使用它：它是以前用这个名字的另一个文件的日志（数据库文件在工作站运行时被移动、"
                          "改名、替换或放回过），读入它会损坏数据库。程序没有改动这两个文件。请把这个日志文件移到别处"
                          "（不要删除），然后再打开数据库。")
        .arg(where, QDir::toNativeSeparators(log.absoluteFilePath()), written.toString(format),
             changed.toString(format));
}

// SQLite: whether a connection's close writes its log into the file (the
// last connection of the file's workstations does). An opening turns this
// off until the file has shown to be the database it takes: a refused
// opening leaves the file and its log as they were.
void CheckpointOnClose(sqlite3* handle, bool on) {
    if (handle) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

// Why a SQLite file whose header could not be read did not open, by the
// engine's code: only a file that is no database or a damaged one is said
// to be so.
QString SqliteOpenFailure(const QString& where, const QString& file, int code) {
    if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT)
        return QStringLiteral("无法打开数据库文件：%1。它不是数据库文件，或已损坏。").arg(where);
    if (code == SQLITE_READONLY_DIRECTORY)
        return QStringLiteral("无法打开数据库文件：%1。程序不能在它所在的文件夹 %2 中建立文件，而数据库要在那里建立它的日志"
                              "（文件名加 -wal 和 -shm）；数据库文件本身没有损坏。")
            .arg(where, QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    return QStringLiteral("无法打开数据库文件：%1。").arg(where);
}

}  // namespace

Connection::Connection() : name_(QStringLiteral("veldor-%1").arg(g_counter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    if (g_main == this) g_main = nullptr;
    for (const QPointer<DataSet>& ds : std::as_const(open_))
        if (ds && ds->registeredOn_ == this) ds->registeredOn_ = nullptr;
    Close();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::Open(const ConnectionSettings& settings, const std::function<void(Connection&)>& accept) {
    Close();
    fileLost_.clear();
    settings_ = settings;
    // from now on its files are SQLite's alone (files/Reserved.h)
    if (!IsPostgres()) {
        reserved_ = settings_.database;
        files::ReserveDatabase(reserved_);
    }
    try {
        OpenDatabase(accept);
    } catch (const FileHeld&) {
        wanted_ = true;
        throw;
    } catch (...) {
        Close();
        throw;
    }
    wanted_ = true;
}

void Connection::OpenDatabase(const std::function<void(Connection&)>& accept) {
    const bool pg = settings_.backend == Backend::PostgreSQL;
    const QString driver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    QSqlDatabase d = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(driver, name_);
    if (d.driverName() != driver) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        d = QSqlDatabase::addDatabase(driver, name_);
    }
    if (!d.isValid()) throw DbError(QStringLiteral("无法加载数据库驱动（%1）。").arg(driver));
    d.setDatabaseName(settings_.database);
    const QString where = pg ? Server() : QDir::toNativeSeparators(settings_.database);
    if (pg) {
        d.setHostName(settings_.host);
        if (settings_.port) d.setPort(settings_.port);
        d.setUserName(settings_.user);
        d.setPassword(settings_.password);
        d.setConnectOptions(QString::fromLatin1(kPgOptions));
    } else {
        d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        files::CreateOwnerOnly(settings_.database);  // a new database file is readable by its owner only
        // SQLite knows a database file by its name: each name of one file
        // would get its own log and lock file, and what workstations save
        // through different names would be lost
        const files::FileIdentity file = files::IdentityOf(settings_.database);
        opened_ = file;
        if (file.known && file.names > 1)
            throw DbError(QStringLiteral("无法打开数据库文件：%1。这个文件共有 %2 个名字（硬链接）：数据库按名字建立它的日志"
                                         "和锁文件，通过不同名字打开它的工作站保存的数据会丢失。请删除其他名字，只保留一个，"
                                         "然后再打开。")
                              .arg(where)
                              .arg(file.names));
        if (const QString refusal = ForeignLog(settings_.database, where); !refusal.isEmpty()) throw DbError(refusal);
    }
    d.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool opened = d.open();
    if (opened && !pg) CheckpointOnClose(SqliteHandle(d), false);
    if (opened && !pg && ToReadAsItLies(SqliteHandle(d))) {
        const QString file = QString::fromUtf8(sqlite3_db_filename(SqliteHandle(d), "main"));
        d.close();
        d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        d.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
        opened = d.open();
    }
    if (!opened) {
        const QString detail = EngineText(d.lastError());
        hold_.reset();
        throw DbError(pg ? QStringLiteral("无法连接数据库服务器：%1。").arg(where)
                         : QStringLiteral("无法打开数据库文件：%1。").arg(where),
                      detail);
    }
    depth_ = 0;
    failed_ = false;
    QSqlQuery q(d);
    const bool ok = pg ? q.exec("SET client_min_messages TO warning")
                       // Touching the catalogue makes SQLite read the header: a file
                       // that is not a database fails here, before anything is written.
                       : q.exec("SELECT count(*) FROM sqlite_master") && q.exec("PRAGMA foreign_keys = ON");
    // The just-in-time compiler of the server spends more on compiling the
    // statements of an import or a report than it saves in running them; a
    // server without it refuses the setting, which changes nothing.
    if (ok && pg) q.exec("SET jit = off");
    // the opening refused for the statement that failed on q: a SQLite file
    // that another program holds for the moment opens at the next action
    const auto refuse = [&] {
        const QString detail = EngineText(q.lastError());
        const QString code = q.lastError().nativeErrorCode();
        q = QSqlQuery();
        d.close();
        hold_.reset();
        if (!pg && IsBusy(Backend::SQLite, code))
            throw FileHeld(QStringLiteral("无法打开数据库文件：%1。它正被其他程序使用，请稍后重试。").arg(where), detail);
        throw DbError(pg ? QStringLiteral("无法连接数据库服务器：%1。").arg(where)
                         : SqliteOpenFailure(where, sqlite::FileKey(settings_.database), code.toInt()),
                      detail);
    };
    if (!ok) refuse();
    if (!pg) {
        // The work tables of an import or a posting (TEMP tables) stay in memory,
        // and the pages of a college's ledger and registers stay in the cache
        // between the statements that read them one after the other.
        q.exec("PRAGMA temp_store = MEMORY");
        q.exec("PRAGMA cache_size = -65536");
        RegisterFoldCase(SqliteHandle(d));
    }
    if (const QString refusal = pg ? CaseFoldingRefusal(q, where) : QString(); !refusal.isEmpty()) {
        q = QSqlQuery();
        d.close();
        throw DbError(refusal);
    }
    // what the caller must see of the database before anything is changed in
    // it or beside it
    if (accept) {
        wanted_ = true;
        try {
            accept(*this);
        } catch (...) {
            wanted_ = false;
            q = QSqlQuery();
            d.close();
            throw;
        }
    }
    if (!pg) {
        // the connection's share of the database, which a restore waits for,
        // taken once the file has shown to be a database
        hold_.reset();
        std::unique_ptr<sqlite::Hold> hold;
        try {
            hold = std::make_unique<sqlite::Hold>(settings_.database, sqlite::Hold::Kind::Shared);
        } catch (const DbError&) {
            q = QSqlQuery();
            d.close();
            throw;
        }
        if (!hold->Taken()) {
            q = QSqlQuery();
            d.close();
            throw FileHeld(RestoreRunningLine(where));
        }
        hold_ = std::move(hold);
        // Readers do not hold writers up, nor writers readers: a long report
        // beside a save on another workstation (write-ahead log; the
        // workstations of one machine share its index in memory). A log that
        // grew beside a long reader shrinks back after its next checkpoint.
        // A file that a broken-off restore left in the rollback-journal mode
        // is put back here, and the pragma names the mode it set: a
        // workstation writing in another mode would hold no share of the
        // file that a restore can see, so that the opening is refused unless
        // the switch took (a file opened to be read only stays as it lies, a
        // database in memory has no log).
        const bool wal = q.exec("PRAGMA journal_mode = WAL") && q.next() &&
                         q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        sqlite3* handle = SqliteHandle(d);
        const char* file = sqlite3_db_filename(handle, "main");
        if (!wal && file && *file && sqlite3_db_readonly(handle, "main") != 1) {
            if (q.lastError().isValid()) refuse();
            const QString mode = q.isValid() ? q.value(0).toString() : QString();
            q = QSqlQuery();
            d.close();
            hold_.reset();
            throw DbError(QStringLiteral("无法打开数据库文件：%1。程序没能把它转为预写日志模式（WAL），它现在是“%2”模式；"
                                         "各工作站只有在预写日志模式下才能一同使用它。")
                              .arg(where, mode));
        }
        q.exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kWalKeptBytes));
        // the database taken: the last workstation to close it writes the log into it
        CheckpointOnClose(handle, true);
    }
    // the program's share of the restore lock, held while it is connected
    if (pg) {
        const bool asked =
            q.exec(QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock_shared(%1)").arg(pg::kRestoreLock)) &&
            q.next();
        if (!asked || !q.value(0).toBool()) {
            const QString detail = EngineText(q.lastError());
            q = QSqlQuery();
            d.close();
            if (!asked) throw DbError(QStringLiteral("无法连接数据库服务器：%1。").arg(where), detail);
            throw DbError(QStringLiteral("%1 正在由另一个工作站恢复，请等恢复完成后再连接。").arg(Describe()));
        }
    }
}

QString Connection::Server() const {
    return QStringLiteral("%1%2 上的数据库 %3")
        .arg(settings_.host.isEmpty() ? QStringLiteral("localhost") : settings_.host,
             settings_.port ? ":" + QString::number(settings_.port) : QString(), settings_.database);
}

QString Connection::Describe() const {
    return IsPostgres() ? QStringLiteral("数据库服务器 ") + Server()
                        : QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(settings_.database);
}

void Connection::Close() {
    // a workstation that ends after its file was moved leaves no log of it
    // beside the old name
    if (!FileKept()) WriteLogIntoFile();
    wanted_ = false;

    depth_ = 0;
    failed_ = false;
    touched_.clear();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        if (d.isOpen()) d.close();
    }
    hold_.reset();
    opened_ = {};
    if (!reserved_.isEmpty()) files::ReleaseDatabase(std::exchange(reserved_, QString()));
}

bool Connection::IsOpen() const {
    return wanted_ && QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

bool Connection::ConnectionLost() const { return wanted_ && !Database().isOpen(); }

bool Connection::EnsureConnected() {
    if (!wanted_) throw DbError(fileLost_.isEmpty() ? QStringLiteral("数据库没有连接。") : fileLost_);
    if (depth_ > 0) return false;  // inside a transaction a lost connection fails the statement
    KeepFile();
    if (PGconn* c = PgHandle(Database())) {
        // Reads what the server sent meanwhile without waiting: a server that
        // ended the session has sent its last words and closed the socket.
        for (int i = 0; i < 2 && PQstatus(c) == CONNECTION_OK; ++i)
            if (!PQconsumeInput(c)) break;
    }
    if (Database().isOpen()) return false;
    Reconnect();
    return true;
}

void Connection::Reconnect() {
    QSqlDatabase d = Database();
    if (d.isOpen()) d.close();
    touched_.clear();
    OpenDatabase();
    // the rows of every open data set are read again on the new session
    const QList<QPointer<DataSet>> sets = open_;
    for (const QPointer<DataSet>& ds : sets) {
        if (!ds || !ds->Active()) continue;
        try {
            ds->Requery();
        } catch (const DbError&) {
            ds->Close();  // its query needs what the old session had (a temporary table)
        }
    }
}

void Connection::Fail(const QSqlError& error, const QString& what) {
    const bool lost = IsPostgres() && (ConnectionLost() || IsConnectionLoss(error.nativeErrorCode()));
    const bool inTransaction = depth_ > 0;
    if (inTransaction) failed_ = true;
    const bool busy = inTransaction && IsBusy(backend(), error.nativeErrorCode());
    QString line = lost   ? LostConnectionLine(inTransaction)
                   : busy ? BusyWriteLine()
                          : EngineFailureLine(backend(), error.nativeErrorCode());
    if (!what.isEmpty() && !lost && !busy) line = what + line;
    throw DbError(line, EngineText(error));
}

QSqlQuery Connection::Exec(const QString& sql, const QVariantList& binds) {
    EnsureConnected();
    // a write outside a transaction is checked as Begin checks one
    if (depth_ == 0 && !IsRead(sql)) KeepShare();
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(Database());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        bool ok;
        if (binds.isEmpty()) {
            // statements without values run directly: PostgreSQL prepares no DDL
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                static const int moneyType = qMetaTypeId<Money>();
                for (int i = 0; i < binds.size(); ++i) {
                    const QVariant& v = binds[i];
                    if (v.typeId() == moneyType) {
                        // SQLite keeps NUMERIC as a double: a number compares with
                        // computed amounts, where a text would never be equal
                        const Money m = v.value<Money>();
                        q.bindValue(i, IsPostgres() ? QVariant(m.ToFixed()) : QVariant(m.ToDouble()));
                    } else if (IsPostgres() && v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) {
                        q.bindValue(i, QString::fromLatin1(PgDateTime(v.toDateTime())));
                    } else {
                        q.bindValue(i, v);
                    }
                }
                ok = q.exec();
            }
        }
        if (ok) return q;
        if (attempt == 0 && depth_ == 0 && ConnectionLost() && IsRead(sql)) {
            q = QSqlQuery();
            Reconnect();
            continue;
        }
        Fail(q.lastError());
    }
}

void Connection::ReadSqlite(const QString& sql, const QVariantList& binds,
                            const std::function<void(sqlite3_stmt*, bool)>& columns,
                            const std::function<void(sqlite3_stmt*)>& row) {
    EnsureConnected();
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = SqliteHandle(Database());
        SqliteStatement statement(nullptr, &sqlite3_finalize);
        int step = SQLITE_DONE;
        const QSqlError error = StartSqlite(db, sql, binds, statement, step);
        if (!error.isValid()) {
            sqlite3_stmt* s = statement.get();
            columns(s, step == SQLITE_ROW);
            for (; step == SQLITE_ROW; step = sqlite3_step(s)) row(s);
            if (step != SQLITE_DONE) Fail(SqliteError(db));
            return;
        }
        if (attempt == 0 && depth_ == 0 && ConnectionLost() && IsRead(sql)) {
            statement.reset();
            Reconnect();
            continue;
        }
        Fail(error);
    }
}

bool Connection::ReadPostgres(const QString& sql, const QVariantList& binds,
                              const std::function<bool(const pg_result*)>& columns,
                              const std::function<void(const pg_result*)>& row) {
    if (!IsRead(sql)) return false;
    const auto texts = PgTexts(binds);
    if (!texts) return false;
    std::vector<const char*> values;
    for (const std::optional<QByteArray>& t : *texts) values.push_back(t ? t->constData() : nullptr);
    // a statement without values runs as written, as through the driver
    const QByteArray text = binds.isEmpty() ? sql.toUtf8() : PgNumbered(sql);
    EnsureConnected();
    for (int attempt = 0;; ++attempt) {
        PGconn* pg = PgHandle(Database());
        if (!pg || PQtransactionStatus(pg) == PQTRANS_ACTIVE) return false;
        // whatever happens, the handle is left with no rows still coming
        struct Drain {
            PGconn* pg;
            void operator()() {
                while (PGresult* r = pg ? PQgetResult(pg) : nullptr) PQclear(r);
                pg = nullptr;
            }
            ~Drain() { (*this)(); }
        } drain{pg};
        PgResult result;
        if (PQsendQueryParams(pg, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr,
                              0)) {
            PQsetSingleRowMode(pg);
            result.reset(PQgetResult(pg));
        }
        ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            if (!columns(result.get())) return false;
            for (; status == PGRES_SINGLE_TUPLE; status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR) {
                row(result.get());
                result.reset(PQgetResult(pg));
            }
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return true;
            // rows that stopped coming are a failure, not the end of the rows
            Fail(PgError(pg, result.get()));
        }
        const QSqlError error = PgError(pg, result.get());
        if (attempt == 0 && depth_ == 0 && ConnectionLost()) {
            result.reset();
            drain();
            Reconnect();
            continue;
        }
        Fail(error);
    }
}

int Connection::ExecAffected(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Exec(sql, binds);
    return q.numRowsAffected();
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

Money Connection::ScalarMoney(const QString& sql, const QVariantList& binds) {
    return Money::FromVariant(Scalar(sql, binds));
}

QStringList Connection::TableNames() {
    const QString sql =
        IsPostgres() ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema NOT IN "
                                      "('pg_catalog', 'information_schema') AND table_schema NOT LIKE 'pg_temp%' "
                                      "ORDER BY table_name")
                     : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT "
                                      "LIKE 'sqlite%' ORDER BY name");
    QStringList names;
    QSqlQuery q = Exec(sql);
    while (q.next()) names << q.value(0).toString();
    return names;
}

// SQLite: a transaction that writes the database takes the write lock at
// once (BEGIN IMMEDIATE), so that a second workstation writing meanwhile is
// waited for up to the busy timeout; one that read first and wanted the
// lock only later would be refused at once, whenever another held it. A
// connection that may only read takes no write lock: its transactions read,
// and a write in them is refused as on a read-only database.
bool Connection::StartTransaction(Writes writes, QSqlError& error) {
    if (sqlite3* handle = IsPostgres() ? nullptr : SqliteHandle(Database())) {
        const bool lock = writes == Writes::Database;
        int rc = sqlite3_exec(handle, lock ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        if (lock && (rc & 0xff) == SQLITE_READONLY) rc = sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        error = SqliteError(handle);
        return false;
    }
    if (Database().transaction()) return true;
    error = Database().lastError();
    return false;
}

// SQLite: a lock file deleted or replaced while the connection holds its
// share (SqliteHold.h) keeps no restore out any more: the connection takes
// its share of the file now in its place before it writes, or, while a
// restore holds that one, writes nothing.
void Connection::KeepShare() {
    if (!hold_ || !hold_->Replaced()) return;
    auto hold = std::make_unique<sqlite::Hold>(settings_.database, sqlite::Hold::Kind::Shared);
    if (!hold->Taken()) throw DbError(RestoreRunningLine(QDir::toNativeSeparators(settings_.database)));
    hold_ = std::move(hold);
}

// SQLite: the engine finds a database's log and its lock file by the
// database's name. A file moved or renamed while the connection has it open
// keeps what the connection saves in a log beside its old name, which no
// one opening it by its new name reads; another file moved in under the
// name, or this one put back there after another workstation changed it
// under another name, would be read through that log and damaged; and a
// second name (a hard link) gets a log of its own. So the path must still
// name the file the connection opened, and that file must have that name
// alone. One look at the path, no opening.
bool Connection::FileKept() const {
    if (!opened_.known) return true;
    const files::FileIdentity now = files::IdentityOf(settings_.database);
    return now == opened_ && now.names == 1;
}

// Before every action on the database: a connection whose file is no longer
// the one its path names writes its log into the file it has open (through
// its handle, wherever the file lies now) and closes, so that no log of it
// stays beside the old name; the action and every later one are refused.
void Connection::KeepFile() {
    if (FileKept()) return;
    const QString line =
        QStringLiteral("数据库文件 %1 在程序运行中被移动、改名、替换或增加了名字（硬链接）。程序已把它保存的数据写入"
                       "它打开的那个文件，并断开了与数据库的连接，这次没有读取或保存任何数据。请退出所有工作站，"
                       "确认数据库文件的位置和名字后重新启动程序。")
            .arg(QDir::toNativeSeparators(settings_.database));
    Close();
    fileLost_ = line;
    throw DbError(line);
}

// SQLite, its file moved: the whole log written into the file the
// connection has open and cut back to nothing (a checkpoint, TRUNCATE; what
// a workstation reading meanwhile still reads is waited for as long as the
// busy timeout lasts). Then, where no other workstation has the file open,
// the log and its index are closed and deleted, as leaving the
// write-ahead-log mode closes them: the engine, which closes the last
// connection to a moved file without a checkpoint, would leave them beside
// the old name. The mode stays as it was in a file moved away (the engine
// no longer changes it there); a file given a second name is left in the
// rollback-journal mode, which the next opening puts back.
void Connection::WriteLogIntoFile() {
    if (IsPostgres() || !QSqlDatabase::contains(name_) || !Database().isOpen()) return;
    sqlite3* handle = SqliteHandle(Database());
    if (!handle || depth_ > 0 || sqlite3_db_readonly(handle, "main") != 0) return;
    sqlite3_exec(handle, "PRAGMA main.wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(handle, 0);
    sqlite3_exec(handle, "PRAGMA main.journal_mode = DELETE", nullptr, nullptr, nullptr);
}

// A transaction that writes the database and had to connect again first
// writes nothing: the reconnection read every open data set again, and what
// the handler was about to write (the current row, a value read before) may
// no longer be what the operator saw.
void Connection::Begin(Writes writes) {
    if (depth_ == 0) {
        const bool reconnected = EnsureConnected();
        if (reconnected && writes == Writes::Database) throw DbError(ReconnectedLine());
        KeepShare();
        QSqlError error;
        bool ok = StartTransaction(writes, error);
        if (!ok && ConnectionLost()) {
            Reconnect();
            if (writes == Writes::Database) throw DbError(ReconnectedLine(), EngineText(error));
            ok = StartTransaction(writes, error);
        }
        if (!ok && IsBusy(backend(), error.nativeErrorCode())) throw DbError(BusyWriteLine(), EngineText(error));
        if (!ok) Fail(error, QStringLiteral("无法开始事务："));
        failed_ = false;
        touched_.clear();
    }
    ++depth_;
}

void Connection::Commit() {
    if (depth_ == 0) return;
    if (depth_ > 1) {
        --depth_;
        return;
    }
    if (failed_) {
        Rollback();
        throw DbError(QStringLiteral("事务中的语句失败，已全部撤销。"));
    }
    // Qt's SQLite driver drops the engine's code of a failed COMMIT, so the
    // layer commits there through the engine itself to read it
    sqlite3* handle = IsPostgres() ? nullptr : SqliteHandle(Database());
    const bool committed = handle ? sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                                  : Database().commit();
    if (!committed) {
        const QSqlError error = handle ? SqliteError(handle) : Database().lastError();
        const bool lost = ConnectionLost();
        if (!lost) Database().rollback();
        depth_ = 0;
        failed_ = false;
        RestoreTouched();
        const QString code = error.nativeErrorCode();
        throw DbError(lost                       ? LostConnectionLine(true)
                      : IsBusy(backend(), code) ? BusyWriteLine()
                                                : EngineFailureLine(backend(), code),
                      EngineText(error));
    }
    depth_ = 0;
    touched_.clear();
}

void Connection::Rollback() {
    if (depth_ == 0) return;
    depth_ = 0;
    failed_ = false;
    if (Database().isOpen()) Database().rollback();
    RestoreTouched();
}

void Connection::RestoreTouched() noexcept {
    const QList<QPointer<DataSet>> sets = std::exchange(touched_, {});
    for (const QPointer<DataSet>& ds : sets) {
        if (!ds || !ds->Active()) continue;
        try {
            ds->Requery();
        } catch (...) {
            // not readable now: better no rows than rows the database does not hold
            try {
                ds->Close();
            } catch (...) {
            }
        }
    }
}

void Connection::Register(DataSet* dataSet) {
    if (!open_.contains(dataSet)) open_ << dataSet;
}

void Connection::Unregister(DataSet* dataSet) {
    open_.removeAll(dataSet);
    touched_.removeAll(dataSet);
    open_.removeAll(nullptr);
}

void Connection::Touch(DataSet* dataSet) {
    if (depth_ > 0 && !touched_.contains(dataSet)) touched_ << dataSet;
}

Connection* Connection::Main() { return g_main; }
void Connection::SetMain(Connection* connection) { g_main = connection; }

Transaction::Transaction(Connection* connection, Writes writes)
    : connection_(connection ? connection : Connection::Main()) {
    if (!connection_) throw DbError(QStringLiteral("数据库没有连接。"));
    connection_->Begin(writes);
}

Transaction::~Transaction() {
    if (!done_) connection_->Rollback();
}

void Transaction::Commit() {
    done_ = true;
    // A nested scope that failed has rolled the whole transaction back.
    if (!connection_->InTransaction()) throw DbError(QStringLiteral("事务已被撤销，没有保存任何数据。"));
    connection_->Commit();
}

}  // namespace db
