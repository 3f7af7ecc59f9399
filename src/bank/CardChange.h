#pragma once
#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace bank {

inline const QString kCardChangedMeanwhile =
    QStringLiteral("该学生的银行卡号已被其他用户变更，没有执行变更操作，请重新查询。");

// One student's change of bank card (银行卡号变更), as the list showed him.
struct CardChange {
    QString reg;              // his register: student or zstudent
    bool registered = true;   // the old number was listed from the register, else from his ledger row of the year
    QString year;             // the change year
    QString idnum, name;
    QString listed;           // the old number as listed ("" for none)
    QString newNumber;
    QString reason;
    QDate date;
};

// Writes the new number into his register rows and his ledger row of the
// year and logs the change (adminbank), inside the caller's transaction.
// The table the old number was listed from is changed only where it still
// holds that number; the other follows. A register row listed under the
// ledger's other spelling of the name is left as it is, as before, once it
// is known to hold the number. When the number changed meanwhile it throws
// DbError(kCardChangedMeanwhile) before any write.
void ChangeCard(db::Connection& c, const CardChange& change);

}  // namespace bank
