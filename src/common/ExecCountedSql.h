#pragma once
#include <QString>
#include <QVariantList>

// Runs one statement with bound values and returns the rows it affected
// (rows inserted, updated or deleted; for a SELECT, the rows it yields).
// Errors of the database pass through to the caller's handler.
int ExecCountedSql(const QString& sql, const QVariantList& binds = {});
