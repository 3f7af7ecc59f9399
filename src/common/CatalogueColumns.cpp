/*
 * Titles, widths and hides the columns of a grid's open data set from the catalogue of the given
 * tables.
 */
#include "common/CatalogueColumns.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "schema/Catalogue.h"

void ShowCatalogueColumns(ui::Grid& grid, const QList<const schema::Table*>& tables, const QHash<QString, int>& widths) {
    db::DataSet& dataSet = *grid.DataSet();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const QString name = dataSet.FieldName(i);
        const schema::Field* field = nullptr;
        // The first listed table that knows the name decides; a name none of them knows keeps its
        // label and width.
        for (const schema::Table* t : tables)
            if ((field = t->Find(name))) break;
        if (!field) continue;
        if (field->kind == schema::Kind::Key) {
            dataSet.SetFieldVisible(name, false);
            continue;
        }
        dataSet.SetDisplayLabel(name, field->Title());
        int width = field->GridWidth();
        // A window's width overrides the catalogue's, its name matched without regard to letter
        // case.
        for (auto it = widths.begin(); it != widths.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) width = it.value();
        grid.View()->setColumnWidth(i, width);
    }
}
