#include "students/Staging.h"

#include <QVariantList>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "schema/Schema.h"

namespace students {

void CreateWorkTable(db::Connection& c, const QString& table, const QStringList& columns) {
    c.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    QStringList defs;
    for (const QString& col : columns) defs << col + " TEXT";
    // the key is filled in staging order by the database
    schema::ExecDdl(c, QStringLiteral("CREATE TEMP TABLE %1 (xid {ID}, %2)").arg(table, defs.join(", ")));
}

void StageRows(db::Connection& c, const QString& table, const QStringList& columns,
               const std::vector<QStringList>& rows) {
    db::BulkLoad load(c, table, columns);
    for (const QStringList& row : rows) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) values << row.value(i);
        load.Add(values);
    }
    load.Finish();
}

QString IdNumber(const QString& text) { return text.trimmed().toUpper().left(18); }

}  // namespace students
