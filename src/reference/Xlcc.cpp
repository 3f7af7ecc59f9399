/*
 * Sets up the fee categories window as a code table over education's ecode and educationname,
 * ordered and keyed by ecode, refusing an empty number.
 */
#include "reference/Xlcc.h"

Txjcc* xjcc = nullptr;

Txjcc::Txjcc(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("收费类别设置"),
                       .size = {573, 420},
                       .table = "education",
                       .columns = {"ecode", "educationname"},
                       .orderBy = "ecode",
                       .keyField = "ecode",
                       .emptyMessage = QStringLiteral("层次编号不允许空。")},
                      parent) {}
