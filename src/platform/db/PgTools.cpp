#include "platform/db/PgTools.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <utility>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/PgScript.h"
#include "platform/files/CopyFile.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/RemoveUnlessReserved.h"
#include "platform/files/ScratchFile.h"
#include "platform/files/System.h"

namespace db::pg {
namespace {

// Emptied before a restore, inside the restore's transaction: every table,
// view and sequence of schema public, so the database holds exactly what the
// dump holds.
const char* kEmptyPublic = R"(DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT c.relname AS name,
                  CASE c.relkind WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'v' THEN 'VIEW'
                                 WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS kind
           FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
           WHERE s.nspname = 'public' AND c.relkind IN ('m', 'v', 'r', 'p', 'S')
           ORDER BY CASE c.relkind WHEN 'm' THEN 0 WHEN 'v' THEN 1 WHEN 'S' THEN 3 ELSE 2 END LOOP
    EXECUTE format('DROP %s IF EXISTS public.%I CASCADE', r.kind, r.name);
  END LOOP;
END $$;)";

struct Output {
    QByteArray out;
    QString err;
};

int g_timeLimitMs = 30 * 60 * 1000;
QString g_toolFolder;

// libpq's settings for a tool; serverMajor 0 when it does not reach the server.
QProcessEnvironment Environment(const ConnectionSettings* settings, int serverMajor) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!settings) return env;
    if (!settings->host.isEmpty()) env.insert("PGHOST", settings->host);
    if (settings->port) env.insert("PGPORT", QString::number(settings->port));
    if (!settings->user.isEmpty()) env.insert("PGUSER", settings->user);
    env.insert("PGDATABASE", settings->database);
    if (!settings->password.isEmpty()) env.insert("PGPASSWORD", settings->password);
    env.insert("PGCONNECT_TIMEOUT", "10");
    // the server ends the session of a tool that was stopped even while it
    // waits for a lock (PostgreSQL 14 on)
    QString options = env.value("PGOPTIONS") + " -c client_min_messages=warning";
    if (serverMajor >= 14) options += " -c client_connection_check_interval=2000";
    env.insert("PGOPTIONS", options.trimmed());
    return env;
}

QString DurationText(int ms) {
    if (ms >= 60000 && ms % 60000 == 0) return QStringLiteral("%1 分钟").arg(ms / 60000);
    return QStringLiteral("%1 秒").arg(ms / 1000.0);
}

// Runs a program and waits for it, at most the time limit; throws DbError
// with its own error text when it cannot start, does not end with exit code
// 0, or is stopped at the limit. The program ends with this one.
Output Run(const QString& program, const QStringList& args, const ConnectionSettings* settings, int serverMajor = 0,
           bool keepOutput = true) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(Environment(settings, serverMajor));
    p.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput) p.setStandardOutputFile(QProcess::nullDevice());
    files::EndWithThisProgram(p);
    const QString name = QFileInfo(program).fileName();
    p.start();
    if (!p.waitForStarted(-1))
        throw DbError(QStringLiteral("无法运行 %1：%2").arg(name, p.errorString()));
    if (!p.waitForFinished(g_timeLimitMs) && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
        throw DbError(QStringLiteral("%1 运行超过 %2 仍未结束，已停止。").arg(name, DurationText(g_timeLimitMs)));
    }
    Output result;
    if (keepOutput) result.out = p.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QStringList lines = result.err.split('\n');
        lines.removeIf([](const QString& line) { return line.startsWith("LOCATION:"); });
        QString reason = result.err.isEmpty() ? p.errorString() : lines.join('\n');
        if (reason.size() > 2000) reason = reason.left(2000) + "…";
        throw DbError(QStringLiteral("%1 失败（退出码 %2）：%3").arg(name).arg(p.exitCode()).arg(reason));
    }
    return result;
}

// The settings of the session that its statements may change.
QMap<QString, QString> SessionSettings(Connection& connection) {
    QSqlQuery q = connection.Exec(
        "SELECT name, setting FROM pg_catalog.pg_settings WHERE context IN ('user', 'superuser')");
    QMap<QString, QString> settings;
    while (q.next()) settings.insert(q.value(0).toString(), q.value(1).toString());
    return settings;
}

// Sets again each of the settings that has changed since.
void PutBack(Connection& connection, const QMap<QString, QString>& settings) {
    const QMap<QString, QString> now = SessionSettings(connection);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (now.value(it.key()) != it.value())
            connection.Exec("SELECT pg_catalog.set_config(?, ?, false)", {it.key(), it.value()});
}

int ServerMajor(Connection& connection) {
    return connection.Scalar("SHOW server_version_num").toInt() / 10000;
}

// The other sessions on the connection's database, named by where they come
// from as far as the server tells, and the program they say they are.
QStringList OtherSessions(Connection& connection) {
    QSqlQuery q = connection.Exec(
        "SELECT client_hostname, host(client_addr), client_port, application_name, usename "
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend' ORDER BY backend_start");
    QStringList names;
    while (q.next()) {
        QString where = q.value(0).toString().trimmed();
        if (where.isEmpty()) where = q.value(1).toString();
        if (where.isEmpty() && !q.value(2).isNull() && q.value(2).toInt() == -1) where = QStringLiteral("本机");
        if (where.isEmpty()) where = QStringLiteral("用户 %1").arg(q.value(4).toString());
        const QString program = q.value(3).toString().trimmed();
        const QString name = program.isEmpty() ? where : QStringLiteral("%1（%2）").arg(where, program);
        if (!names.contains(name)) names << name;
    }
    return names;
}

// For the whole of a restore its session holds the restore lock alone (see
// kRestoreLock): refused while another program is connected, and a program
// that connects meanwhile is kept out. Its own share is given back afterwards.
class HeldAlone {
public:
    explicit HeldAlone(Connection& connection) : connection_(connection) {
        bool held = TryAlone();
        // a session closed a moment ago still holds its share a little while
        for (int wait = 0; wait < 20 && !held; ++wait) {
            QThread::msleep(100);
            held = TryAlone();
        }
        if (!held) throw DatabaseInUse(InUseText(OtherSessions(connection)));
    }
    ~HeldAlone() {
        try {
            connection_.Exec(QStringLiteral("SELECT pg_catalog.pg_advisory_unlock(%1)").arg(kRestoreLock));
        } catch (const DbError&) {
            // a session that is gone holds nothing any more
        }
    }
    HeldAlone(const HeldAlone&) = delete;
    HeldAlone& operator=(const HeldAlone&) = delete;

private:
    // the session keeps its own share meanwhile: a lock of its own never
    // stands in its way, and it has it still once the restore lets go
    bool TryAlone() {
        return connection_.Scalar(QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock(%1)").arg(kRestoreLock))
            .toBool();
    }
    Connection& connection_;
};

}  // namespace

int SetTimeLimit(int milliseconds) { return std::exchange(g_timeLimitMs, milliseconds); }

namespace testing {
void SetToolFolder(const QString& folder) { g_toolFolder = folder; }
}  // namespace testing

QString FindTool(const QString& name, int serverMajor) {
    if (!g_toolFolder.isEmpty() && QFileInfo(QDir(g_toolFolder).filePath(name)).isExecutable())
        return QDir(g_toolFolder).filePath(name);
    QList<std::pair<double, QString>> found;
    const QDir root("/usr/lib/postgresql");
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const double v = version.toDouble(&ok);
        const QString path = root.filePath(version + "/bin/" + name);
        if (ok && QFileInfo(path).isExecutable()) found.append({v, path});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [v, path] : found)
        if (serverMajor > 0 && int(v) == serverMajor) return path;
    if (!found.isEmpty()) return found.first().second;
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) return onPath;
    throw DbError(QStringLiteral("找不到 PostgreSQL 的程序 %1，请安装 PostgreSQL 客户端程序。").arg(name));
}

void Dump(Connection& connection, const QString& path) {
    const int major = ServerMajor(connection);
    const QString tool = FindTool("pg_dump", major);
    const QString part = path + ".part";
    try {
        files::CreateEmptyOwnerOnly(part);  // pg_dump writes into it and keeps its permissions
        Run(tool, {"--format=custom", "--no-password", "--file=" + part}, &connection.Settings(), major);
        if (QFileInfo(part).size() == 0) throw DbError(QStringLiteral("pg_dump 没有写出备份文件。"));
        files::MoveOver(part, path);
    } catch (...) {
        files::RemoveUnlessReserved(part);
        throw;
    }
}

QStringList ArchiveTables(const QString& path) {
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("找不到文件 %1。").arg(path));
    const Output list = Run(FindTool("pg_restore"), {"--list", "--file=-", path}, nullptr);
    // "215; 1259 16386 TABLE public schema_version owner"
    static const QRegularExpression entry(R"(^\d+;\s+\d+\s+\d+\s+TABLE\s+public\s+(\S+)\s)");
    QStringList tables;
    for (const QByteArray& line : list.out.split('\n')) {
        const QRegularExpressionMatch m = entry.match(QString::fromUtf8(line));
        if (m.hasMatch()) tables << m.captured(1);
    }
    return tables;
}

QVariantList ArchiveColumn(const QString& path, const QString& table, const QString& column) {
    const Output data =
        Run(FindTool("pg_restore"), {"--data-only", "--schema=public", "--table=" + table, "--file=-", path}, nullptr);
    // COPY public.t (a, b) FROM stdin;  rows of tab-separated text  \.
    QVariantList values;
    int index = -1;
    bool inCopy = false;
    for (const QByteArray& raw : data.out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!inCopy) {
            if (!line.startsWith("COPY ")) continue;
            const int open = line.indexOf('('), close = line.indexOf(')');
            const QStringList columns = line.mid(open + 1, close - open - 1).split(',');
            for (int i = 0; i < columns.size(); ++i) {
                QString c = columns[i].trimmed();
                if (c.startsWith('"')) c = c.mid(1, c.size() - 2).replace("\"\"", "\"");
                if (c.compare(column, Qt::CaseInsensitive) == 0) index = i;
            }
            if (index < 0) throw DbError(QStringLiteral("备份文件的表 %1 中没有列 %2。").arg(table, column));
            inCopy = true;
            continue;
        }
        if (line == "\\.") break;
        const QString field = line.split('\t').value(index);
        values << (field == "\\N" ? QVariant() : QVariant(field));
    }
    return values;
}

void Restore(Connection& connection, const QString& path, const std::function<void(Connection&)>& check) {
    const int major = ServerMajor(connection);
    // a session closed a moment ago (the backup window's own among them)
    // takes a little while to end on the server
    QStringList others = OtherSessions(connection);
    for (int wait = 0; wait < 20 && !others.isEmpty(); ++wait) {
        QThread::msleep(100);
        others = OtherSessions(connection);
    }
    if (!others.isEmpty()) throw DatabaseInUse(InUseText(others));
    const HeldAlone alone(connection);
    // the dump is turned into one script first: a damaged dump fails here,
    // before the database is touched
    const files::ScratchFile script(QStringLiteral("veldor-restore-"), QStringLiteral(".sql"));
    Run(FindTool("pg_restore", major), {"--no-owner", "--no-privileges", "--file=" + script.path(), path}, nullptr,
        0, false);

    // Emptying, the script and the check run in one transaction: whatever
    // fails, nothing of it stays. Statements of the script change the
    // session's settings (its search path among them); they are set back
    // before the check, so that the check and the program afterwards run
    // under those the session had.
    QString state;
    try {
        Transaction tx(&connection);
        const QMap<QString, QString> settings = SessionSettings(connection);
        // a program other than ours that came in meanwhile and holds tables
        // is waited for a few seconds at most
        connection.Exec("SET LOCAL lock_timeout = 5000");
        RunSql(connection, kEmptyPublic, &state);
        RunScript(connection, script.path());
        PutBack(connection, settings);
        check(connection);
        tx.Commit();
    } catch (const DbError&) {
        // lock_not_available: a session that came in meanwhile holds tables
        if (state == "55P03") throw DatabaseInUse(InUseText(OtherSessions(connection)));
        throw;
    }
}

}  // namespace db::pg
