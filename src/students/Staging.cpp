#include "students/Staging.h"

#include <QSet>
#include <QVariantList>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "schema/Schema.h"

namespace students {
namespace {

// Rows staged between two reports of progress.
constexpr size_t kPiece = 1000;

void StageInPieces(db::Connection& c, const QString& table, const QStringList& columns,
                   const std::vector<QStringList>& rows, const std::function<void()>& step) {
    for (size_t from = 0; from < rows.size(); from += kPiece) {
        const size_t to = std::min(rows.size(), from + kPiece);
        StageRows(c, table, columns, std::vector<QStringList>(rows.begin() + long(from), rows.begin() + long(to)));
        if (step)
            for (size_t i = from; i < to; ++i) step();
    }
}

}  // namespace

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

void IndexWorkTable(db::Connection& c, const QString& table, const QString& column) {
    c.Exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(table, column));
    c.Exec(QStringLiteral("ANALYZE %1").arg(table));
}

const QStringList& SkippedColumns() {
    static const QStringList columns = {"sfzh", "ksh", "xh", "xm", "zydm", "nj", "reason"};
    return columns;
}

int StageScreened(db::Connection& c, const QString& table, const QStringList& columns,
                  const std::vector<QStringList>& rows, int idColumn,
                  const std::function<QStringList(const QStringList&)>& shown, const std::function<void()>& step) {
    CreateWorkTable(c, table, columns);
    CreateWorkTable(c, "skipped", SkippedColumns());
    std::vector<QStringList> taken, skipped;
    taken.reserve(rows.size());
    QSet<QString> seen;
    for (QStringList row : rows) {
        row[idColumn] = IdNumber(row.value(idColumn));
        const QString& id = row[idColumn];
        QString why;
        if (id.isEmpty()) why = QStringLiteral("没有身份证号");
        else if (seen.contains(id)) why = QStringLiteral("身份证号在文件中重复");
        if (why.isEmpty()) {
            seen.insert(id);
            taken.push_back(std::move(row));
        } else {
            skipped.push_back(shown(row).mid(0, 6) << why);
        }
    }
    StageInPieces(c, table, columns, taken, step);
    StageInPieces(c, "skipped", SkippedColumns(), skipped, step);
    IndexWorkTable(c, table, columns[idColumn]);
    return int(skipped.size());
}

int UpdateChanged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                  const QString& source, const QString& order, const QString& where, const QVariantList& sourceBinds,
                  const QVariantList& whereBinds) {
    const QString first = (order.isEmpty() ? QString() : " ORDER BY " + order) + " LIMIT 1";
    QStringList now, next;
    for (int i = 0; i < columns.size(); ++i) {
        now << QStringLiteral("COALESCE(%1.%2, '')").arg(table, columns[i]);
        next << QStringLiteral("COALESCE(%1, '')").arg(values[i]);
    }
    const bool one = columns.size() == 1;
    auto list = [one](const QStringList& items) { return one ? items[0] : "(" + items.join(", ") + ")"; };
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = (SELECT %3 %4%5) WHERE %6%7 <> (SELECT %8 %4%5)")
                            .arg(table, list(columns), values.join(", "), source, first,
                                 where.isEmpty() ? QString() : "(" + where + ") AND ", list(now), next.join(", "));
    return c.ExecAffected(sql, sourceBinds + whereBinds + sourceBinds);
}

}  // namespace students
