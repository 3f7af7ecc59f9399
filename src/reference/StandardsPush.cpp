#include "reference/StandardsPush.h"

#include <QStringList>
#include <QVariantList>

#include "platform/db/Connection.h"
#include "platform/db/LockOrder.h"

namespace reference {

int PushStandards(db::Connection& c, const QString& year, const QString& grade, const QString& level) {
    // one standard per level, major and grade is expected; should there be
    // more, the first one entered counts
    const QString match = QStringLiteral(
        "FROM coststandard s WHERE s.Educationname = costdata.Educationname AND s.professionno = costdata.professionno "
        "AND s.admissiondate = costdata.admissiondate");
    const bool firstYear = year.trimmed() == grade.trimmed();
    QStringList columns = {"tuitionstandard", "accommodationstandard"};
    QStringList values = {"s.tuitionstandard", "s.accommodationstandard"};
    if (firstYear) {
        columns << "bookfeestandard" << "Mitrainingstandard";
        values << "s.bookfeestandard" << "s.Mitrainingstandard";
    }
    QString set = QStringLiteral("(%1) = (SELECT %2 %3 ORDER BY s.xid LIMIT 1)").arg(columns.join(", "), values.join(", "), match);
    if (!firstYear) set += ", bookfeestandard = 0, Mitrainingstandard = 0";
    const db::Statement rows{QStringLiteral("schoolyear = ? AND admissiondate = ? AND Educationname = ? AND EXISTS "
                                            "(SELECT 1 %1)")
                                 .arg(match),
                             {year, grade, level}};
    db::Transaction tx(&c);
    // by key first, as the other writers of the ledger take its rows
    db::LockInOrder(c, {{"costdata", rows}});
    const int changed = c.ExecAffected("UPDATE costdata SET " + set + " WHERE " + rows);
    tx.Commit();
    return changed;
}

}  // namespace reference
