/*
 * Turns a connection text of ";"-separated key=value pairs into ConnectionSettings and back. Parse
 * lower-cases the keys, picks the back end from Driver, requires a Database, and resolves a
 * relative SQLite path against baseDir. ToText writes back only the fields that are set and never
 * the password.
 */
#include "platform/db/ConnectionString.h"

#include <QDir>

#include "platform/db/DbError.h"

namespace db {

ConnectionSettings ConnectionSettings::Parse(const QString& text, const QString& baseDir) {
    QMap<QString, QString> pairs;
    for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        // A part with no "=", or with "=" first so that its key is empty, is skipped; a key given
        // twice keeps its last value, since QMap::insert replaces. Example:
        // "Driver=SQLite;;=x;Database=a.db" gives two pairs.
        if (eq <= 0) continue;
        pairs.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    const QString driver = pairs.value("driver").toLower();
    ConnectionSettings s;
    if (driver == "sqlite") {
        s.backend = Backend::SQLite;
    } else if (driver == "postgresql" || driver == "postgres" || driver == "pgsql") {
        s.backend = Backend::PostgreSQL;
    } else {
        throw DbError(QStringLiteral("连接字符串无效：\"%1\"。需要 Driver=SQLite 或 Driver=PostgreSQL。")
                          .arg(text));
    }
    s.database = pairs.value("database");
    if (s.database.isEmpty())
        throw DbError(QStringLiteral("连接字符串无效：没有指定数据库（Database=…）。"));
    s.host = pairs.value("host");
    // A missing or non-numeric port becomes 0, which ToText then leaves out.
    s.port = pairs.value("port").toInt();
    // "User" wins when both "User" and "Username" are given.
    s.user = pairs.value("user", pairs.value("username"));
    s.password = pairs.value("password");
    // Example: baseDir "/srv/app" and Database=data/a.db give "/srv/app/data/a.db"; ":memory:" and
    // absolute paths stay as written.
    if (s.backend == Backend::SQLite && !baseDir.isEmpty() && QDir::isRelativePath(s.database) &&
        s.database != ":memory:")
        s.database = QDir(baseDir).absoluteFilePath(s.database);
    return s;
}

QString ConnectionSettings::ToText() const {
    if (backend == Backend::SQLite) return QStringLiteral("Driver=SQLite;Database=%1").arg(database);
    QString t = QStringLiteral("Driver=PostgreSQL;Database=%1").arg(database);
    if (!host.isEmpty()) t += ";Host=" + host;
    if (port) t += ";Port=" + QString::number(port);
    if (!user.isEmpty()) t += ";User=" + user;
    return t;
}

}  // namespace db
