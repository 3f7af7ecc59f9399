#pragma once
#include <QString>
#include <QStringList>

namespace db {

// The one check of a table, column or ORDER BY name before it is put into SQL
// text (values are always bound; names cannot be). A name passes when it is
// a plain identifier, [A-Za-z_][A-Za-z0-9_]*, two of them joined by a dot (a
// column of a named table, "s.idnum"), or a double-quoted heading
// ("身份证号") that the calling window itself declared in `headings` (without
// the quotes). Anything else throws DbError "名称“…”不能用于数据库语句。".
// Returns the name as given, so that it reads inline:
//   "SELECT * FROM " + db::Identifier(table) + " ORDER BY " + db::Identifier(column)
const QString& Identifier(const QString& name, const QStringList& headings = {});
// True when Identifier(name, headings) would pass.
bool IsIdentifier(const QString& name, const QStringList& headings = {});

}  // namespace db
