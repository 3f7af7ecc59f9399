#include "platform/db/TextMatch.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"

namespace db {

QString LikeIgnoringCase(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("ilike") : QStringLiteral("like");
}

QString CodePointOrder(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral(" COLLATE \"C\"") : QString();
}

bool OrdersTextByCodePoint(Connection& c) {
    if (!c.IsPostgres()) return true;
    // the provider is named from version 15 on; before, every database's is
    // the C library's
    QSqlQuery q = c.Exec(QStringLiteral(
        "SELECT datcollate, to_jsonb(d) ->> 'datlocprovider' FROM pg_database d WHERE datname = current_database()"));
    if (!q.next()) return false;
    const QString collation = q.value(0).toString().toLower();
    const QString provider = q.value(1).toString();
    if (!provider.isEmpty() && provider != QStringLiteral("c")) return false;
    return collation == QStringLiteral("c") || collation == QStringLiteral("posix") ||
           collation == QStringLiteral("c.utf8") || collation == QStringLiteral("c.utf-8");
}

}  // namespace db
