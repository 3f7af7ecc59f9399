/*
 * Counts a statement's rows on the main connection: those a query yields, stepped through one by
 * one, or those a change affected.
 */
#include "common/ExecCountedSql.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

int ExecCountedSql(const QString& sql, const QVariantList& binds) {
    db::Connection* c = db::Connection::Main();
    if (!c) throw db::DbError(QStringLiteral("数据库没有连接。"));
    // A leading parenthesis still counts as a query, as in "(select ...) union".
    static const QRegularExpression leadingSelect(QStringLiteral("^\\s*(\\(\\s*)*(select|with)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (leadingSelect.match(sql).hasMatch()) {
        QSqlQuery q = c->Exec(sql, binds);
        int n = 0;
        while (q.next()) ++n;
        return n;
    }
    QSqlQuery q = c->Exec(sql, binds);
    const int n = q.numRowsAffected();
    // An unknown count (-1) is returned as 0.
    return n < 0 ? 0 : n;
}
