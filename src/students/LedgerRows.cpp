#include "students/LedgerRows.h"

#include <QStringList>

namespace students {

QString NoMoneyRecorded(const QString& alias) {
    static const char* const columns[] = {
        // collected at the cash desk or by withholding
        "tuition", "accommodation", "bookfee", "Mitraining",
        // the student loan and its parts
        "loan", "tloan", "aloan", "bloan", "mloan", "cloan",
        // refunds
        "r_tuition", "r_accommodation", "r_bookfee", "r_Mitraining", "refund1", "refund"};
    const QString prefix = alias.isEmpty() ? QString() : alias + '.';
    QStringList parts;
    for (const char* column : columns) parts << prefix + QLatin1String(column) + " = 0";
    return '(' + parts.join(" AND ") + ')';
}

}  // namespace students
