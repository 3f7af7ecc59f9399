#include "reference/Stuclass.h"

Tstucls* stucls = nullptr;

Tstucls::Tstucls(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("学生类别设置"),
                       .size = {571, 389},
                       .table = "stuclass",
                       .columns = {{"sclassno", QStringLiteral("类别编号："), QStringLiteral("类别编号"), 10},
                                   {"sclassname", QStringLiteral("类别名称："), QStringLiteral("类别名称"), 30}},
                       .orderBy = "sclassno",
                       .keyField = "sclassno",
                       .emptyMessage = QStringLiteral("类别编号不允许空。")},
                      parent) {}
