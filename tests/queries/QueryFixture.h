#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "support/TestSupport.h"

namespace db {
class DataSet;
}

namespace queries_test {

// A ledger row written past the windows: its columns and values (amounts as
// decimal texts); a column not named takes its default.
void Ledger(testsupport::Program& p, const QMap<QString, QVariant>& values);
// A register row of student (or of zstudent).
void Register(testsupport::Program& p, const QMap<QString, QVariant>& values,
              const QString& table = QStringLiteral("student"));
// Fails the test on PostgreSQL and on SQLite alike when an UPDATE of costdata
// touches a row matching the condition (a failure in the middle of a write).
void RefuseUpdates(testsupport::Program& p, const QString& condition);

// Another workstation writes the statement in a transaction of its own and
// holds it open while `meanwhile` runs. On PostgreSQL it commits once a write
// of `meanwhile` on the same rows waits for it, or `meanwhile` ended without
// one; on SQLite, where a waiting session does not show, a moment after
// `meanwhile` began.
void WhileAnotherWrites(testsupport::Program& p, const QString& sql, const QVariantList& binds,
                        const std::function<void()>& meanwhile);

// Conditions of the fee records query by control name: a box takes its
// text, a check box or a scope is ticked by "1".
using Settings = QList<QPair<QString, QString>>;
// Empties every condition, picks "全部信息", then sets the controls named.
void SetConditions(const Settings& settings);
// The same, then "查询".
void Query(const Settings& settings = {});

// The rows a data set holds as "stuname schoolyear", sorted.
QStringList NamesAndYears(const db::DataSet* rows);

}  // namespace queries_test
Q_DECLARE_METATYPE(queries_test::Settings)
