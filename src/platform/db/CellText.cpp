/*
 * Builds a QString from a cell's stored UTF-8 when the cell is a text, and otherwise falls back to
 * Value(row, column).toString(). RepeatedTexts caches each distinct byte sequence, keyed by its
 * view into the set, so each QString is built once.
 */
#include "platform/db/CellText.h"

namespace db {
namespace {

QString FromUtf8(std::string_view utf8) {
    return utf8.empty() ? QString(QLatin1String("")) : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

QString CellText(const DataSet& rows, int row, int column) {
    std::string_view utf8;
    if (rows.Utf8(row, column, utf8) != CellStore::TextCell::Text) return rows.Value(row, column).toString();
    return FromUtf8(utf8);
}

QString RepeatedTexts::Of(const DataSet& rows, int row, int column) {
    std::string_view utf8;
    if (rows.Utf8(row, column, utf8) != CellStore::TextCell::Text) return rows.Value(row, column).toString();
    // Equal bytes in different cells find the same entry.
    auto found = texts_.find(utf8);
    if (found == texts_.end()) found = texts_.emplace(utf8, FromUtf8(utf8)).first;
    return found->second;
}

}  // namespace db
