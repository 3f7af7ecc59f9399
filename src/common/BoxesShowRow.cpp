/*
 * Compares the boxes in order and returns the first differing caption, upper-casing both sides
 * only for boxes marked upper.
 */
#include "common/BoxesShowRow.h"

#include <QLineEdit>

#include "platform/db/DataSet.h"
#include "platform/ui/PickList.h"

QString BoxNotShowingRow(const db::DataSet& rows, const QList<RowBox>& boxes) {
    for (const RowBox& b : boxes) {
        QString shown = ui::Trimmed(b.box->text()), held = ui::Trimmed(rows.AsString(b.field));
        if (b.upper) {
            shown = shown.toUpper();
            held = held.toUpper();
        }
        if (shown != held) return b.caption;
    }
    return {};
}
