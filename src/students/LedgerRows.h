#pragma once
#include <QString>

namespace students {

// The condition of a ledger row on which no money was ever recorded: nothing
// collected on any fee item, no loan part and no refund. With an alias
// ("b") its columns are written "b.tuition" and so on. Only such rows are
// ever deleted by the student records.
QString NoMoneyRecorded(const QString& alias = QString());

}  // namespace students
