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

// The same with each text's place in the list (0 for the first): a subquery
// of the columns n and value, for a statement that joins rows to the list
// and gives back the place of each row's text rather than the text, so that
// its reader finds the text's entry without comparing texts.
//   "FROM (" + NumberedTexts(backend) + ") j CROSS JOIN student s WHERE s.idnum = j.value", {TextsValue(ids)}
// SQLite walks the list and looks each text up (CROSS JOIN keeps that
// order); a list with a text twice gives its rows twice.
QString NumberedTexts(Backend backend);

// The value bound for BoundTexts: the texts as a JSON array, in their order.
QString TextsValue(const std::vector<QString>& texts);

}  // namespace db
