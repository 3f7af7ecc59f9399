#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/ConnectionString.h"

namespace db {

// Many texts as one bound value: a statement looks rows up by thousands of
// keys it holds in memory without staging them in a table first.
//   "WHERE idnum IN (" + BoundTexts(backend) + ")", {TextsValue(ids)}
// A subquery of one column, the texts of the JSON array bound for its "?":
// SQLite's json_each, PostgreSQL's json_array_elements_text.
QString BoundTexts(Backend backend);

// The value bound for BoundTexts: the texts as a JSON array, in their order.
QString TextsValue(const std::vector<QString>& texts);

}  // namespace db
