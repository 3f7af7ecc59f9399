#pragma once
#include <QList>
#include <QString>

class QLineEdit;
namespace db {
class DataSet;
}

// Boxes that show facts of a data set's current row (filled by a pick or
// when a dialog opened) and that an action on that row must still show.
struct RowBox {
    QString caption;    // what the box is called: "身份证号"
    const QLineEdit* box;
    QString field;      // the row's field it shows
    bool upper = false;  // compared in capitals (ID numbers)
};

// The caption of the first box whose text (trimmed) is not the current
// row's value (trimmed); empty when every box shows the row.
QString BoxNotShowingRow(const db::DataSet& rows, const QList<RowBox>& boxes);
