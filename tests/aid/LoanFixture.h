#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include "support/TestSupport.h"

namespace loantest {

// A ledger row of a student: what is due for tuition, what he paid of it,
// and any other columns as "column=value" pairs (values as SQL numbers or
// quoted texts).
void AddLedger(testsupport::Program& p, const QString& idnum, const QString& year, const QString& due,
               const QString& paid = "0", const QStringList& more = {});

// A transfer workbook written by our writer: the first sheet named `sheet`
// with the seven headings and one line per row {name, amount, 转账备注}
// (an amount or remark given as a double goes in as a number cell, a
// text as a text cell, an invalid QVariant stays empty).
QString WriteTransfers(const QTemporaryDir& dir, const QList<QVariantList>& rows, const QString& file = "loans.xls",
                       const QString& sheet = "Sheet1");

// From now on the database refuses every update of a ledger row that meets
// `condition` (on NEW and OLD), as a failing statement in the middle of a
// handler.
void RefuseLedgerUpdates(testsupport::Program& p, const QString& condition);

// Rows of a SELECT, each joined by "|": NULL as "null", the columns in
// `amounts` (by position) as amounts in general form.
QStringList Rows(testsupport::Program& p, const QString& sql, const QList<int>& amounts, const QVariantList& binds = {});

}  // namespace loantest
