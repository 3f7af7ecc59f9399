/*
 * Holds the tables of aid kinds and arrears items, and three routines over the aid list AwardHelp.
 * SelectAidRows copies the key, ID, card and name of each selected aid row into the session's
 * temporary table kAwardHelp with zero deductions. DeductArrearsFromAid then fills those
 * deductions from the stored arrears and the chosen kind's amount, using the same where clause, so
 * SelectAidRows must have made the table in this session first. RecomputeArrears refreshes the
 * stored arrears and owing flag from the ledger costdata, and the deductions read whatever arrears
 * were last stored there.
 */
#include "aid/AwardDeduction.h"

#include "platform/db/Connection.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "schema/Catalogue.h"

namespace aid {

const AidKind kAidKinds[kAidKindCount] = {
    {"国家奖学金", "GAward", "dcmark1"},   {"国家励志奖学金", "GLAward", "dcmark2"}, {"国家助学金", "GHelp", "dcmark3"},
    {"临时生活补贴", "TempSub", "dcmark4"}, {"勤工助学", "QHelp", "dcmark5"},         {"社会捐助", "Donor", "dcmark6"},
    {"其它", "Other", "dcmark7"},
};

const ArrearsItem kArrearsItems[kArrearsItemCount] = {
    {"qtuition", "欠学费", "dtuition", "扣学费"},
    {"qaccommodation", "欠住宿费", "daccommodation", "扣住宿费"},
    {"qbookfee", "欠教材费", "dbookfee", "扣教材费"},
    {"qmitraining", "欠军训费", "dmitraining", "扣军训费"},
};

db::Statement AndOf(const db::Statement& where) {
    if (where.IsEmpty()) return {};
    QString text = where.text.trimmed();
    // One leading "where " of any case is dropped after trimming, so " WHERE x = ?" becomes " and
    // x = ?" with its binds unchanged.
    if (text.startsWith(QLatin1String("where "), Qt::CaseInsensitive)) text = text.mid(6);
    return {" and " + text, where.binds};
}

void SelectAidRows(db::Connection& c, const db::Statement& where) {
    const schema::Table& aidList = schema::Catalogue("AwardHelp");
    QStringList columns = {QStringLiteral("xid INTEGER NOT NULL")};
    // These three column definitions come from AwardHelp's catalogue entry, so the copied values
    // keep their source types.
    for (const char* column : {"idnum", "bankno", "stuname"}) columns << aidList.At(column).Definition();
    for (const ArrearsItem& item : kArrearsItems)
        columns << schema::Field{item.deduction, schema::Kind::Amount, 0, item.deductionTitle, {},
                                 QStringLiteral("NOT NULL DEFAULT 0")}
                       .Definition();
    // The table outlives the call for the session. The DELETE clears the previous selection, so
    // only the rows of this `where` remain.
    c.Exec("CREATE TEMP TABLE IF NOT EXISTS kAwardHelp (" + columns.join(", ") + ")");
    c.Exec("DELETE FROM kAwardHelp");
    // Only four columns are filled; the deductions take their default 0, so a row that no
    // deduction step matches shows nothing deducted.
    c.Exec(db::Statement{"INSERT INTO kAwardHelp (xid, idnum, bankno, stuname) "
                         "SELECT AwardHelp.xid, AwardHelp.idnum, AwardHelp.bankno, AwardHelp.stuname FROM AwardHelp",
                         {}} +
           where);
}

void DeductArrearsFromAid(db::Connection& c, const db::Statement& where, int kind) {
    // `kind` indexes kAidKinds, so it must lie between 0 and kAidKindCount - 1.
    const QString k = QStringLiteral("AwardHelp.") + QLatin1String(kAidKinds[kind].column);
    auto a = [](const char* column) { return QStringLiteral("AwardHelp.") + QLatin1String(column); };
    const QString qt = a("qtuition"), qa = a("qaccommodation"), qb = a("qbookfee"), qm = a("qmitraining");
    const QString all = db::MoneySql(qt + "+" + qa + "+" + qb + "+" + qm);
    const QString twoFirst = db::MoneySql(qt + "+" + qa);
    const QString threeFirst = db::MoneySql(qt + "+" + qa + "+" + qb);
    // each step: what it sets, and its own conditions
    const struct {
        QString set;
        QString when;
    } steps[] = {
        {"dtuition = " + qt + ", daccommodation = " + qa + ", dbookfee = " + qb + ", dmitraining = " + qm,
         all + " > 0 and " + all + " <= " + k},
        {"dtuition = " + k, qt + " > " + k},
        {"dtuition = " + qt + ", daccommodation = " + db::MoneySql(k + "-" + qt),
         all + " > " + k + " and " + all + " > 0 and " + qt + " <= " + k},
        {"dtuition = " + qt + ", daccommodation = " + qa + ", dbookfee = " + db::MoneySql(k + "-" + qt + "-" + qa),
         all + " > 0 and " + all + " > " + k + " and " + twoFirst + " <= " + k},
        {"dtuition = " + qt + ", daccommodation = " + qa + ", dbookfee = " + qb +
             ", dmitraining = " + db::MoneySql(k + "-" + qt + "-" + qa + "-" + qb),
         all + " > " + k + " and " + all + " > 0 and " + threeFirst + " <= " + k},
    };
    // The caller's where comes back as " and …" so that each update joins only the AwardHelp rows
    // the selection took.
    const db::Statement limits = AndOf(where);
    // The steps run in this order, and a later step overwrites what an earlier one set on the same
    // row. With k = 1000 and arrears 300, 400, 200, 500 (sum 1400), step three sets 300 and 700,
    // step four sets 300, 400, 300, and step five sets 300, 400, 200, 100, which adds up to k. A
    // row whose arrears sum to 0 or less keeps its zeros.
    for (const auto& step : steps)
        c.Exec(db::Statement{"UPDATE kAwardHelp SET " + step.set +
                                 " FROM AwardHelp WHERE AwardHelp.xid = kAwardHelp.xid and " + step.when,
                             {}} +
               limits);
}

void RecomputeArrears(db::Connection& c, const db::Statement& which) {
    const char* const owed[][2] = {
        {"qtuition", "tuitionstandard - tuition - tloan + r_tuition + refund"},
        {"qaccommodation", "accommodationstandard - accommodation - aloan + r_accommodation"},
        {"qbookfee", "bookfeestandard - bookfee - bloan + r_bookfee"},
        {"qmitraining", "Mitrainingstandard - Mitraining - mloan + r_Mitraining"},
    };
    QStringList sets, owing;
    for (const auto& [column, expression] : owed) {
        // The subquery runs once per aid row. COALESCE turns the NULL of a SUM over no rows into
        // 0.
        sets << QLatin1String(column) + " = COALESCE((SELECT " + db::MoneySql("SUM(" + QLatin1String(expression) + ")") +
                    " FROM costdata WHERE costdata.idnum = AwardHelp.idnum AND costdata.stuname = AwardHelp.stuname), 0)";
        owing << QLatin1String(column) + " > 0";
    }
    db::Transaction tx(&c);
    // two updates of the same rows, the first taking them in the order the
    // server reads them: by key first, as the other writers of the list
    db::LockInOrder(c, {{"AwardHelp", db::Statement{"1 = 1"} + AndOf(which)}});
    c.Exec(db::Statement{"UPDATE AwardHelp SET " + sets.join(", "), {}} + which);
    // This update reads the arrears the first one just wrote, so it must come after it; both
    // commit together or not at all.
    c.Exec(db::Statement{"UPDATE AwardHelp SET qfmark = CASE WHEN " + owing.join(" OR ") + " THEN 1 ELSE 0 END", {}} +
           which);
    tx.Commit();
}

}  // namespace aid
