#include "platform/db/PgTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/files/CopyFile.h"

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

QProcessEnvironment Environment(const ConnectionSettings* settings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!settings) return env;
    if (!settings->host.isEmpty()) env.insert("PGHOST", settings->host);
    if (settings->port) env.insert("PGPORT", QString::number(settings->port));
    if (!settings->user.isEmpty()) env.insert("PGUSER", settings->user);
    env.insert("PGDATABASE", settings->database);
    if (!settings->password.isEmpty()) env.insert("PGPASSWORD", settings->password);
    env.insert("PGCONNECT_TIMEOUT", "10");
    // a restore waits at most a minute for tables that another workstation holds
    const QString options = env.value("PGOPTIONS");
    env.insert("PGOPTIONS", (options + " -c lock_timeout=60000 -c client_min_messages=warning").trimmed());
    return env;
}

// Runs a program and waits for it; throws DbError with its own error text
// when it cannot start or does not end with exit code 0.
Output Run(const QString& program, const QStringList& args, const ConnectionSettings* settings,
           bool keepOutput = true) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(Environment(settings));
    p.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput) p.setStandardOutputFile(QProcess::nullDevice());
    const QString name = QFileInfo(program).fileName();
    p.start();
    if (!p.waitForStarted(-1))
        throw DbError(QStringLiteral("无法运行 %1：%2").arg(name, p.errorString()));
    p.waitForFinished(-1);
    Output result;
    if (keepOutput) result.out = p.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString reason = result.err.isEmpty() ? p.errorString() : result.err;
        if (reason.size() > 2000) reason = reason.left(2000) + "…";
        throw DbError(QStringLiteral("%1 失败（退出码 %2）：%3").arg(name).arg(p.exitCode()).arg(reason));
    }
    return result;
}

int ServerMajor(Connection& connection) {
    return connection.Scalar("SHOW server_version_num").toInt() / 10000;
}

}  // namespace

QString FindTool(const QString& name, int serverMajor) {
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
    const QString tool = FindTool("pg_dump", ServerMajor(connection));
    const QString part = path + ".part";
    QFile::remove(part);
    try {
        Run(tool, {"--format=custom", "--no-password", "--file=" + part}, &connection.Settings());
        if (!QFileInfo(part).isFile()) throw DbError(QStringLiteral("pg_dump 没有写出备份文件。"));
        files::MoveOver(part, path);
    } catch (...) {
        QFile::remove(part);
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

void Restore(Connection& connection, const QString& path) {
    const int major = ServerMajor(connection);
    // the dump is turned into one script first: a damaged dump fails here,
    // before the database is touched
    QTemporaryFile script(QDir(QDir::tempPath()).filePath("veldor-restore-XXXXXX.sql"));
    if (!script.open()) throw DbError(QStringLiteral("无法建立临时文件：%1").arg(script.errorString()));
    script.close();
    Run(FindTool("pg_restore", major), {"--no-owner", "--no-privileges", "--file=" + script.fileName(), path},
        nullptr, false);

    const ConnectionSettings settings = connection.Settings();
    connection.Close();
    try {
        Run(FindTool("psql", major),
            {"--no-psqlrc", "--no-password", "--quiet", "--single-transaction", "--set=ON_ERROR_STOP=1",
             "--command=" + QString::fromUtf8(kEmptyPublic), "--file=" + script.fileName()},
            &settings, false);
    } catch (...) {
        connection.Open(settings);
        throw;
    }
    connection.Open(settings);
}

}  // namespace db::pg
