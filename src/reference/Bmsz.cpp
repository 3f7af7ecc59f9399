#include "reference/Bmsz.h"

Tdwbhsz* dwbhsz = nullptr;

// The settings are keyed by their name and listed by their code; the
// database numbers the rows.
Tdwbhsz::Tdwbhsz(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("单位编码和区划编码设置"),
                       .size = {609, 424},
                       .table = "ucode",
                       .columns = {"xmname", "xmcode"},
                       .labels = {{"xmcode", QStringLiteral("设置项目编码：")}},
                       .orderBy = "xmcode",
                       .keyField = "xmname",
                       .generatedKey = "xid",
                       .emptyMessage = QStringLiteral("设置项目名称不允许空。")},
                      parent) {}
