#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace schema {
struct Table;
}
namespace ui {
class Grid;
}

// Shows the open data set of a grid with the titles and the default widths
// its columns have in the catalogue (the first of the tables that holds a
// column); integer keys filled by the database are not shown. A window
// states a width only where it differs (column → pixels).
void ShowCatalogueColumns(ui::Grid& grid, const QList<const schema::Table*>& tables,
                          const QHash<QString, int>& widths = {});
