#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include "platform/db/DbError.h"
#include "platform/files/OwnerOnly.h"

namespace db {
namespace {

Connection* g_main = nullptr;
QAtomicInt g_counter;

QString ErrorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

}  // namespace

Connection::Connection() : name_(QStringLiteral("veldor-%1").arg(g_counter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    if (g_main == this) g_main = nullptr;
    Close();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::Open(const ConnectionSettings& settings) {
    Close();
    settings_ = settings;
    const bool pg = settings.backend == Backend::PostgreSQL;
    QSqlDatabase d = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(pg ? "QPSQL" : "QSQLITE", name_);
    if (d.driverName() != (pg ? "QPSQL" : "QSQLITE")) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        d = QSqlDatabase::addDatabase(pg ? "QPSQL" : "QSQLITE", name_);
    }
    if (!d.isValid())
        throw DbError(QStringLiteral("无法加载数据库驱动（%1）。").arg(pg ? "QPSQL" : "QSQLITE"));
    d.setDatabaseName(settings.database);
    if (pg) {
        d.setHostName(settings.host);
        if (settings.port) d.setPort(settings.port);
        d.setUserName(settings.user);
        d.setPassword(settings.password);
        d.setConnectOptions("connect_timeout=10");
    } else {
        d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        files::CreateOwnerOnly(settings.database);  // a new database file is readable by its owner only
    }
    d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d.open())
        throw DbError(QStringLiteral("无法连接数据库：%1").arg(ErrorText(d.lastError())));
    try {
        if (pg) {
            Exec("SET client_min_messages TO warning");
        } else {
            // Touching the catalogue makes SQLite read the header: a file that
            // is not a database fails here, before anything is written.
            Exec("SELECT count(*) FROM sqlite_master");
            Exec("PRAGMA foreign_keys = ON");
        }
    } catch (const DbError& e) {
        Close();
        throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(settings.database, e.message()));
    }
}

void Connection::Close() {
    if (!QSqlDatabase::contains(name_)) return;
    QSqlDatabase d = QSqlDatabase::database(name_, false);
    if (d.isOpen()) d.close();
    depth_ = 0;
    failed_ = false;
}

bool Connection::IsOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

QSqlQuery Connection::Exec(const QString& sql, const QVariantList& binds) {
    if (!IsOpen()) throw DbError(QStringLiteral("数据库没有连接。"));
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok;
    if (binds.isEmpty()) {
        // statements without values run directly: PostgreSQL prepares no DDL
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql)) {
            if (depth_ > 0) failed_ = true;
            throw DbError(QStringLiteral("%1\n%2").arg(ErrorText(q.lastError()), sql));
        }
        for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
        ok = q.exec();
    }
    if (!ok) {
        if (depth_ > 0) failed_ = true;
        throw DbError(QStringLiteral("%1\n%2").arg(ErrorText(q.lastError()), sql));
    }
    return q;
}

int Connection::ExecAffected(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Exec(sql, binds);
    return q.numRowsAffected();
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Connection::Begin() {
    if (depth_ == 0) {
        if (!Database().transaction())
            throw DbError(QStringLiteral("无法开始事务：%1").arg(ErrorText(Database().lastError())));
        failed_ = false;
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
    depth_ = 0;
    if (!Database().commit()) {
        const QString err = ErrorText(Database().lastError());
        Database().rollback();
        throw DbError(QStringLiteral("无法提交事务：%1").arg(err));
    }
}

void Connection::Rollback() {
    if (depth_ == 0) return;
    depth_ = 0;
    failed_ = false;
    Database().rollback();
}

Connection* Connection::Main() { return g_main; }
void Connection::SetMain(Connection* connection) { g_main = connection; }

Transaction::Transaction(Connection* connection) : connection_(connection ? connection : Connection::Main()) {
    if (!connection_) throw DbError(QStringLiteral("数据库没有连接。"));
    connection_->Begin();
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
