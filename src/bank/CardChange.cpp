/*
 * Applies one student's bank-card change within the caller's transaction. It locks rows,
 * conditionally updates the table the old number was listed from, writes the other table
 * unconditionally, then logs the change in adminbank.
 */
#include "bank/CardChange.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/ui/PickList.h"

namespace bank {

void ChangeCard(db::Connection& c, const CardChange& change) {
    // Any register other than "zstudent" is taken as "student", so only those two names reach the
    // SQL text.
    const QString reg = change.reg == QLatin1String("zstudent") ? QStringLiteral("zstudent") : QStringLiteral("student");
    const db::Statement student{"idnum = ? AND stuname = ?", {change.idnum, change.name}};
    const db::Statement ledgerRow = student + db::Statement{" AND schoolyear = ?", {change.year}};
    // the register rows before the ledger row, whichever the list showed
    db::LockInOrder(c, {{reg, student}, {"costdata", ledgerRow}});
    const QString unchanged = QStringLiteral(" AND COALESCE(bankno, '') = ?");
    const QString setRegister = "UPDATE " + reg + " SET bankno = ? WHERE " + student.text;
    const QString setLedger = "UPDATE costdata SET bankno = ? WHERE " + ledgerRow.text;
    const QVariantList registerBinds{change.newNumber, change.idnum, change.name};
    const QVariantList ledgerBinds = registerBinds + QVariantList{change.year};
    // COALESCE lets a listed "" match a NULL number. For a register listing, a row of that ID
    // number still holding the number also counts when no row matched by name.
    const bool held =
        change.registered
            ? c.ExecAffected(setRegister + unchanged, registerBinds + QVariantList{change.listed}) > 0 ||
                  c.Scalar("SELECT 1 FROM " + reg + " WHERE idnum = ?" + unchanged, {change.idnum, change.listed})
                      .isValid()
            : c.ExecAffected(setLedger + unchanged, ledgerBinds + QVariantList{change.listed}) > 0;
    // When held is false the conditional update has changed no row, so nothing has been written
    // yet.
    if (!held) throw db::DbError(kCardChangedMeanwhile);
    if (change.registered)
        c.Exec(setLedger, ledgerBinds);
    else
        c.Exec(setRegister, registerBinds);
    // The old number is logged trimmed; both newbankno and usebankno take the new number.
    c.Exec("INSERT INTO adminbank (bdate, bnum, idnum, stuname, oldbankno, newbankno, usebankno, Reason) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {change.date, change.year, change.idnum, change.name, ui::Trimmed(change.listed), change.newNumber,
            change.newNumber, change.reason});
}

}  // namespace bank
