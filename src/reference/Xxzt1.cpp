/*
 * Sets up the study states window as a code table over stustate, ordered and keyed by lno,
 * refusing a row without a state number.
 */
#include "reference/Xxzt1.h"

Txxzt* xxzt = nullptr;

Txxzt::Txxzt(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("学习状态设置"),
                       .size = {506, 385},
                       .table = "stustate",
                       .columns = {"lno", "state"},
                       .orderBy = "lno",
                       .keyField = "lno",
                       .emptyMessage = QStringLiteral("状态编号不允许空。")},
                      parent) {}
