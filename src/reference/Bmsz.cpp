#include "reference/Bmsz.h"

Tdwbhsz* dwbhsz = nullptr;

// The settings are keyed by their name; the database numbers the rows.
Tdwbhsz::Tdwbhsz(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("单位编码和区划编码设置"),
                       .size = {609, 424},
                       .table = "ucode",
                       .columns = {{"xmname", QStringLiteral("设置项目名称："), QStringLiteral("设置项目名称"), 50},
                                   {"xmcode", QStringLiteral("设置项目编码："), QStringLiteral("设置项目编号"), 100}},
                       .keyField = "xmname",
                       .generatedKey = "xid",
                       .emptyMessage = QStringLiteral("设置项目名称不允许空。")},
                      parent) {}
