#pragma once
// Tools of the workbook tests: the independent readers and writers
// (ExternalTools.h) and grids filled from a database in memory.
#include <QString>
#include <QStringList>
#include <memory>

#include "ExternalTools.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"

namespace xlstest {

// A grid over a table in an in-memory SQLite database.
struct GridFixture {
    GridFixture();
    ~GridFixture();
    // Columns named c1…cN with captions; rows of values (QVariant types kept).
    void Fill(const QStringList& captions, const QList<QVariantList>& rows, const QStringList& textColumns = {});
    db::Connection conn;
    std::unique_ptr<db::DataSet> ds;
    std::unique_ptr<ui::Grid> grid;
};

// A grid of `columns` columns and `records` rows: column 1 text, column 2
// ID numbers as text, the rest amounts.
void FillSample(GridFixture& f, int columns, int records);

}  // namespace xlstest
