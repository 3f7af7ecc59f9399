/*
 * Fills the summary template table nnissin with the thirty numbered rows of SummaryRowNames. When
 * the database lacks the table, it is first created from its catalogue entry. After each run the
 * table holds exactly those rows, whatever it held before, so the step can run again.
 */
#include "schema/SummaryTemplate.h"

#include "platform/db/Connection.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

const QList<SummaryRowName>& SummaryRowNames() {
    // A function-local static is built on the first call, so every caller gets a reference to the
    // same list, in number order.
    static const QList<SummaryRowName> rows = {
        {"01", "全部收费合计"},       {"02", "银行代扣合计"},       {"03", "批量代扣合计"},
        {"04", "批量代扣学费"},       {"05", "批量代扣住宿费"},     {"06", "批量代扣教材费"},
        {"07", "批量代扣军训费及其它"}, {"08", "批量代扣军训费"},     {"09", "单笔转账合计"},
        {"10", "单笔转账学费"},       {"11", "单笔转账住宿费"},     {"12", "单笔转账教材费"},
        {"13", "单笔转账军训费及其它"}, {"14", "单笔转账军训费"},     {"15", "银行收学费"},
        {"16", "银行收住宿费"},       {"17", "银行收教材费"},       {"18", "银行收军训费及其它"},
        {"19", "银行收军训费"},       {"20", "现金收费合计"},       {"21", "现金收学费"},
        {"22", "现金收住宿费"},       {"23", "现金收教材费"},       {"24", "现金收军训费及其它"},
        {"25", "现金收军训费"},       {"26", "学费合计"},           {"27", "住宿费合计"},
        {"28", "教材费合计"},         {"29", "军训费及其它合计"},   {"30", "军训费合计"},
    };
    return rows;
}

void CreateSummaryTemplate(db::Connection& c) {
    // The table name is compared without letter case, so a table reported as NNISSIN still counts
    // as present and is not created a second time.
    if (!c.TableNames().contains(QStringLiteral("nnissin"), Qt::CaseInsensitive))
        ExecDdl(c, Catalogue("nnissin").CreateSql());
    // The table is emptied before the inserts, so a second run replaces the rows instead of
    // doubling them.
    c.Exec("DELETE FROM nnissin");
    for (const SummaryRowName& row : SummaryRowNames())
        c.Exec("INSERT INTO nnissin (tpnum, tproname) VALUES (?, ?)",
               {QString::fromLatin1(row.number), QString::fromUtf8(row.name)});
}

}  // namespace schema
