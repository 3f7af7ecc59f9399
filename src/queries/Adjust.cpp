#include "queries/Adjust.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "schema/Withholding.h"

namespace adjust {

namespace {

const QString kLedgerItem = QStringLiteral("军训费");
const QString kMovedMode = QStringLiteral("调账");

[[noreturn]] void Refuse(const QString& message) { throw db::DbError(message); }

// The conditions of the student, each box that is not empty.
db::Statement StudentFilter(const Student& who, const QString& levelColumn) {
    db::Statement f;
    auto add = [&f](const QString& column, const QString& value) {
        if (value.isEmpty()) return;
        f.text += " and " + column + " = ?";
        f.binds << value;
    };
    add("idnum", who.idnum);
    add("bankno", who.bankno);
    add("stuname", who.name);
    add(levelColumn, who.level);
    return f;
}

// X + r_X - c_X - anum: what a withholding row still holds.
QString Held(const schema::FeeItem& item) {
    return db::MoneySql(item.amount + " + " + item.MovedIn() + " - " + item.MovedOut() + " - anum");
}

db::Statement Where(const schema::FeeItem& item, const Student& who, const QString& year, const QDate& from,
                    const QDate& to) {
    if (OnLedger(item)) return db::Statement{" from costdata where schoolyear = ?", {year}} + StudentFilter(who, "Educationname");
    return db::Statement{" from " + item.table + " where schoolyear = ? and ", {year}} +
           db::DayRange("paydate", from, to) + StudentFilter(who, "Educationname");
}

// The row a move gives from or takes into, as the database holds it now.
struct Row {
    QString idnum, stuname, bankno, level, year, mode;
    QVariant paydate;
    int posted = 0, exported = 0;
    db::Money held;
};

Row ReadRow(db::Connection& c, const schema::FeeItem& item, const QVariant& key) {
    const bool ledger = OnLedger(item);
    const QString sql =
        ledger ? "select idnum, stuname, bankno, Educationname, schoolyear, '' as mode, null as paydate, 0 as rmark, "
                 "0 as dcmark, " + db::MoneySql("Mitraining") + " from costdata where idno = ?"
               : "select idnum, stuname, bankno, Educationname, schoolyear, mode, paydate, rmark, dcmark, " +
                     Held(item) + " from " + item.table + " where xid = ?";
    QSqlQuery q = c.Exec(sql, {key});
    if (!key.isValid() || !q.next()) Refuse(kChangedMeanwhile);
    Row r;
    r.idnum = q.value(0).toString();
    r.stuname = q.value(1).toString();
    r.bankno = q.value(2).toString();
    r.level = q.value(3).toString();
    r.year = q.value(4).toString();
    r.mode = q.value(5).toString();
    r.paydate = q.value(6);
    r.posted = q.value(7).toInt();
    r.exported = q.value(8).toInt();
    r.held = db::Money::FromVariant(q.value(9));
    return r;
}

void ExpectOne(int changed) {
    if (changed != 1) Refuse(kChangedMeanwhile);
}

// s_X and aX of every row of the student in the item's table, of all years.
void Recalculate(db::Connection& c, const schema::FeeItem& item, const Row& who) {
    const QString sum = item.amount + " + " + item.MovedIn() + " - " + item.MovedOut();
    c.Exec("update " + item.table + " set " + item.Adjusted() + " = " + db::MoneySql(sum) + ", " + item.Paid() +
               " = " + db::MoneySql(sum + " - anum") + " where idnum = ? and stuname = ?",
           {who.idnum, who.stuname});
}

// The organisation of the student's rows of the year that lack it, from his
// ledger row of that year.
void FillOrganisation(db::Connection& c, const schema::FeeItem& item, const Row& who, const QVariant& ledgerKey) {
    QStringList sets;
    QVariantList binds;
    for (const char* column : {"departno", "departname", "professionno", "professionname", "classno", "classname"}) {
        sets << QStringLiteral("%1 = (select %1 from costdata where idno = ?)").arg(QLatin1String(column));
        binds << ledgerKey;
    }
    binds << who.idnum << who.stuname << who.year;
    c.Exec("update " + item.table + " set " + sets.join(", ") +
               " where idnum = ? and stuname = ? and departno is null and schoolyear = ?",
           binds);
}

// Every row the move writes, before its first write and in the one order of
// writers (db::LockInOrder): the student's rows of the out and in tables
// (their sums are recalculated over all his years) and the out and in rows
// themselves, then his ledger row of the year (and the "军训费" rows moved
// from or to).
void LockRows(db::Connection& c, const Move& move, const Row& who) {
    QList<db::RowsToLock> rows;
    QVariantList ledgerKeys;
    for (const auto& [item, key] : {std::pair{move.out, move.outKey}, std::pair{move.in, move.inKey}}) {
        if (OnLedger(*item)) {
            if (key.isValid()) ledgerKeys << key;
            continue;
        }
        db::Statement mine{"(idnum = ? and stuname = ?)", {who.idnum, who.stuname}};
        if (key.isValid()) mine += db::Statement{" or xid = ?", {key}};
        rows << db::RowsToLock{item->table, mine};
    }
    for (const QVariant& key : ledgerKeys) rows << db::RowsToLock{"costdata", {"idno = ?", {key}}};
    rows << db::RowsToLock{"costdata", {"idnum = ? and schoolyear = ?", {who.idnum, who.year}}};
    db::LockInOrder(c, rows);
}

}  // namespace

QString ItemName(const QString& entry) {
    const QString text = entry.trimmed();
    const qsizetype blank = text.indexOf(' ');
    return blank < 0 ? text : text.mid(blank + 1).trimmed();
}

const schema::FeeItem* ItemOf(const QString& entry) {
    const QString name = ItemName(entry);
    for (const schema::FeeItem& item : schema::FeeItems())
        if (item.word == name) return &item;
    return nullptr;
}

bool OnLedger(const schema::FeeItem& item) { return item.word == kLedgerItem; }

bool AsksWhenExported(const schema::FeeItem& item) { return item.code == "1" || item.code == "2"; }

db::Statement RowSet(const schema::FeeItem& item, bool outSide, const Student& who, const QString& year,
                     const QDate& from, const QDate& to) {
    if (OnLedger(item))
        return db::Statement{"select idno as rowkey, Educationname, schoolyear, idnum, bankno, stuname, Mitraining, "
                             "admissiondate, departname, professionname, classname, " +
                                 db::MoneySql("Mitraining") + " as held",
                             {}} +
               Where(item, who, year, from, to) + db::Statement{" order by idno", {}};
    const QString moved = outSide ? item.MovedOut() : item.MovedIn();
    return db::Statement{"select xid as rowkey, paydate, mode, idnum, bankno, stuname, " + item.amount + ", " + moved +
                             ", Educationname, schoolyear, rmark, dcmark, " + Held(item) + " as held",
                         {}} +
           Where(item, who, year, from, to) + db::Statement{" order by paydate, xid", {}};
}

db::Statement Balance(const schema::FeeItem& item, const Student& who, const QString& year, const QDate& from,
                      const QDate& to) {
    const QString sum = OnLedger(item)
                            ? QStringLiteral("SUM(Mitraining)")
                            : "SUM(" + item.amount + " + " + item.MovedIn() + " - " + item.MovedOut() + ")";
    return db::Statement{"select " + db::MoneySql(sum), {}} + Where(item, who, year, from, to);
}

db::Money Apply(db::Connection& c, const Move& move) {
    if (!move.out || !move.in) Refuse(kOnlyFourItems);
    const schema::FeeItem& out = *move.out;
    const schema::FeeItem& in = *move.in;

    // --- every check before the first write, on the rows as they are once
    // they are held: a move another workstation made meanwhile is waited for
    const Row seen = ReadRow(c, out, move.outKey);
    LockRows(c, move, seen);
    const Row from = ReadRow(c, out, move.outKey);
    if (from.idnum != seen.idnum || from.stuname != seen.stuname || from.year != seen.year)
        Refuse(kChangedMeanwhile);
    if (from.held != move.outHeld) Refuse(kChangedMeanwhile);
    // bills made from the row since the question was (or was not) asked
    const bool unexportedOnly = AsksWhenExported(out) && !move.exportedAsked;
    if (unexportedOnly && from.exported != 0) Refuse(kExportedMeanwhile);
    const db::Money m = move.amount.value_or(from.held);
    if (m <= db::Money()) Refuse(QStringLiteral("调出金额必须大于0。"));
    if (m > from.held) Refuse(QStringLiteral("调出金额不能超过该行可调金额%1元。").arg(from.held.ToGeneral()));

    const bool newRow = !OnLedger(in) && !move.inKey.isValid();
    if (OnLedger(in) && !move.inKey.isValid()) Refuse(QStringLiteral("未选择调入项目。"));
    if (!newRow) {
        const Row to = ReadRow(c, in, move.inKey);
        if (to.idnum != from.idnum || to.year != from.year)
            Refuse(QStringLiteral("调入记录与调出记录不是同一学生，不能调账。"));
    }
    // the ledger row of the student and year, whose grade, department, major
    // and class the log row takes
    QSqlQuery ledger = c.Exec("select idno, admissiondate, departname, professionname, classname from costdata "
                              "where idnum = ? and schoolyear = ?",
                              {from.idnum, from.year});
    if (!ledger.next()) Refuse(QStringLiteral("收费表中没有该学生本年度的收费记录，不能调账。"));
    const QVariant ledgerKey = ledger.value(0);
    const QVariantList organisation = {ledger.value(1), ledger.value(2), ledger.value(3), ledger.value(4)};
    ledger.finish();

    // --- the out row gives m, if it still holds what was read (and is
    // still not exported where the operator was not asked)
    if (OnLedger(out))
        ExpectOne(c.ExecAffected("update costdata set Mitraining = " + db::MoneySql("Mitraining - ?") +
                                     " where idno = ? and " + db::MoneySql("Mitraining") + " = ?",
                                 {m.ToBind(), move.outKey, from.held.ToBind()}));
    else
        ExpectOne(c.ExecAffected("update " + out.table + " set " + out.MovedOut() + " = " +
                                     db::MoneySql(out.MovedOut() + " + ?") + " where xid = ? and " + Held(out) +
                                     " = ?" + (unexportedOnly ? " and dcmark = 0" : ""),
                                 {m.ToBind(), move.outKey, from.held.ToBind()}));

    // --- the in row takes it
    if (OnLedger(in)) {
        ExpectOne(c.ExecAffected("update costdata set Mitraining = " + db::MoneySql("Mitraining + ?") + " where idno = ?",
                                 {m.ToBind(), move.inKey}));
    } else if (newRow) {
        // out of "军训费" the money is in the ledger already: posted, not
        // exported, without mode or import date
        const bool fromLedger = OnLedger(out);
        c.Exec("insert into " + in.table + " (schoolyear, paydate, idnum, bankno, stuname, mode, " + in.MovedIn() +
                   ", rmark, dcmark, Educationname) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {from.year, fromLedger ? QVariant(QMetaType(QMetaType::QDate)) : from.paydate, from.idnum, from.bankno,
                from.stuname, fromLedger ? QVariant(QMetaType(QMetaType::QString)) : QVariant(from.mode), m.ToBind(),
                fromLedger ? 1 : from.posted, fromLedger ? 0 : from.exported, from.level});
    } else {
        ExpectOne(c.ExecAffected("update " + in.table + " set " + in.MovedIn() + " = " +
                                     db::MoneySql(in.MovedIn() + " + ?") + " where xid = ?",
                                 {m.ToBind(), move.inKey}));
    }

    // --- the ledger row of the student and year follows the withholding rows
    if (!OnLedger(in))
        ExpectOne(c.ExecAffected("update costdata set " + in.LedgerCollected() + " = " +
                                     db::MoneySql(in.LedgerCollected() + " + ?") + " where idno = ?",
                                 {m.ToBind(), ledgerKey}));
    if (!OnLedger(out))
        ExpectOne(c.ExecAffected("update costdata set " + out.LedgerCollected() + " = " +
                                     db::MoneySql(out.LedgerCollected() + " - ?") + " where idno = ?",
                                 {m.ToBind(), ledgerKey}));

    // --- the log
    c.Exec("insert into Account (adate, admissiondate, educationname, mode, schoolyear, paydate, idnum, bankno, "
           "stuname, departname, professionname, classname, VAdjust, Vmoney, TAdjust, Tmoney) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {move.date, organisation[0], from.level, OnLedger(out) ? kMovedMode : from.mode, from.year,
            OnLedger(out) ? QVariant(move.date) : from.paydate, from.idnum, from.bankno, from.stuname,
            organisation[1], organisation[2], organisation[3], out.word, m.ToBind(), in.word, m.ToBind()});

    // --- the withholding rows' own sums
    if (!OnLedger(in)) {
        FillOrganisation(c, in, from, ledgerKey);
        Recalculate(c, in, from);
    }
    if (!OnLedger(out)) Recalculate(c, out, from);
    return m;
}

}  // namespace adjust
