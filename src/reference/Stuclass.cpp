/*
 * Sets up the student categories window as a code table over stuclass, listed and keyed by
 * sclassno, refusing an empty category number.
 */
#include "reference/Stuclass.h"

Tstucls* stucls = nullptr;

Tstucls::Tstucls(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("学生类别设置"),
                       .size = {571, 389},
                       .table = "stuclass",
                       .columns = {"sclassno", "sclassname"},
                       .orderBy = "sclassno",
                       .keyField = "sclassno",
                       .emptyMessage = QStringLiteral("类别编号不允许空。")},
                      parent) {}
