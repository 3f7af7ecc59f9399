#pragma once
#include <QString>

#include "platform/db/Statement.h"

namespace students {

// An ID-card number as the registers hold it: trimmed and upper case.
QString IdNumberText(const QString& text);

// The register of an education level: zstudent for "中专", else student.
QString RegisterOf(const QString& levelName);

// The conditions of a WHERE clause (" where …", as the query panel makes it)
// as pieces beginning " and ", for statements that add them to conditions
// of their own.
db::Statement ConditionsOf(const db::Statement& where);

}  // namespace students
