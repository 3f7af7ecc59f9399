#pragma once
#include <QString>
#include <string_view>
#include <unordered_map>

#include "platform/db/DataSet.h"

namespace db {

// The text of a cell made straight from the UTF-8 the set keeps, with no
// QVariant between: a reader of many rows takes its texts so. A NULL gives a
// null QString, a value that is not a text (SQLite may keep a number as
// one) its text, as Value(row, column).toString() does.
QString CellText(const DataSet& rows, int row, int column);

// The same, each value made once: a column of a few values repeated over
// many rows (a level, a bank's name).
class RepeatedTexts {
public:
    QString Of(const DataSet& rows, int row, int column);

private:
    std::unordered_map<std::string_view, QString> texts_;  // the cells outlive it
};

}  // namespace db
