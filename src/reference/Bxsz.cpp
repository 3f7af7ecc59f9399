/*
 * Sets up the departments window as a code table over department: number and name, listed and
 * keyed by departno, with the window centred on the main window.
 */
#include "reference/Bxsz.h"

Tbm* bm = nullptr;

Tbm::Tbm(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("学院部系设置"),
                       .size = {590, 418},
                       .placement = ui::Placement::CentreOnMain,
                       .table = "department",
                       .columns = {"departno", "departname"},
                       .orderBy = "departno",
                       .keyField = "departno",
                       .emptyMessage = QStringLiteral("部系编号不允许空。")},
                      parent) {}
