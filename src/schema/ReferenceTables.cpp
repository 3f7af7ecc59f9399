/*
 * Creates the code tables, the fee items and the majors from their catalogue entries, and makes
 * the codes of those tables, and the class numbers, unique regardless of letter case.
 * UniqueIgnoringCase first lists every stored code whose folded form repeats and refuses the step
 * with all of them named. Only then does it build a unique index on the folded expression.
 * FoldCodeKeysAsciiOnly drops each such index and builds it again through the same check.
 */
#include "schema/ReferenceTables.h"

#include "schema/Catalogue.h"
#include "schema/Schema.h"

#include <QSqlQuery>
#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"

namespace schema {

void CreateCodeTables(db::Connection& c) {
    for (const char* table : {"department", "education", "ucode", "stuclass", "stustate"})
        ExecDdl(c, Catalogue(table).CreateSql());
}

void CreateProjectName(db::Connection& c) { ExecDdl(c, Catalogue("projectname").CreateSql()); }

void CreateProfession(db::Connection& c) { ExecDdl(c, Catalogue("profession").CreateSql()); }

namespace {

// A unique index on the key with a to z in capitals; repeats already
// stored refuse the upgrade, named, and leave the database as it was.
void UniqueIgnoringCase(db::Connection& c, const QString& table, const QString& column) {
    // The same folded expression feeds both the clash query and the index, so the values the query
    // names are exactly those the index would refuse.
    const QString folded = db::UpperAscii(c.backend(), column);
    // Every stored value whose folded form occurs more than once is listed, so "AB" and "ab" both
    // appear; the code-point order from db::CodePointOrder keeps the named list the same on both
    // back ends.
    QSqlQuery q = c.Exec("SELECT " + column + " FROM " + table + " WHERE " + folded + " IN (SELECT " + folded +
                         " FROM " + table + " GROUP BY " + folded + " HAVING COUNT(*) > 1) ORDER BY " + column +
                         db::CodePointOrder(c.backend()));
    QStringList clashes;
    while (q.next()) clashes << q.value(0).toString();
    if (!clashes.isEmpty())
        throw db::DbError(QStringLiteral("表 %1 中有重复的编号（只差字母大小写的也算重复）：%2，请先改正后再启动程序。")
                              .arg(table, clashes.join(QStringLiteral("、"))));
    // The name ux_table_column is what FoldCodeKeysAsciiOnly drops by.
    c.Exec("CREATE UNIQUE INDEX ux_" + table + "_" + column + " ON " + table + " (" + folded + ")");
}

const QList<QPair<QString, QString>>& CodeKeys() {
    static const QList<QPair<QString, QString>> keys = {
        {"department", "departno"}, {"education", "ecode"}, {"ucode", "xmname"},
        {"stuclass", "sclassno"},   {"stustate", "lno"},    {"profession", "professionno"}};
    return keys;
}

}  // namespace

void MakeCodeKeysCaseInsensitive(db::Connection& c) {
    for (const auto& [table, column] : CodeKeys()) UniqueIgnoringCase(c, table, column);
}

void MakeClassNumbersCaseInsensitive(db::Connection& c) { UniqueIgnoringCase(c, "class", "classno"); }

void FoldCodeKeysAsciiOnly(db::Connection& c) {
    for (const auto& [table, column] : CodeKeys() + QList<QPair<QString, QString>>{{"class", "classno"}}) {
        // Drops the index that step 23 or 52 made, then remakes it on the a-to-z-only fold,
        // running the duplicate check again first.
        c.Exec("DROP INDEX ux_" + table + "_" + column);
        UniqueIgnoringCase(c, table, column);
    }
}

}  // namespace schema
