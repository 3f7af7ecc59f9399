#pragma once
#include <QMap>
#include <QString>

namespace db {

enum class Backend { SQLite, PostgreSQL };

// The connection text of "server.ini": key=value pairs separated by ";".
// Keys are matched without regard to case.
struct ConnectionSettings {
    Backend backend = Backend::SQLite;
    QString database;   // SQLite: file path (relative to baseDir); PostgreSQL: database name
    QString host;
    int port = 0;
    QString user;
    QString password;   // only if the text names one; never shown or logged

    // Throws DbError for a text that names no known driver or no database.
    static ConnectionSettings Parse(const QString& text, const QString& baseDir = QString());
    // The same settings as a connection text (without the password).
    QString ToText() const;
};

}  // namespace db
