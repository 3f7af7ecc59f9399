#include "aid/Accommodation.h"

#include <QSqlQuery>
#include <QVariantList>

#include "common/ImportRows.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Claim.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Planner.h"
#include "platform/ui/PickList.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "schema/Catalogue.h"

namespace aid {
namespace {

// A declaration of the same ID number, name and fee year as the ledger row
// costdata, not yet posted.
const char* const kSameStudent =
    "s.rmark = 0 AND s.idnum = costdata.idnum AND s.stuname = costdata.stuname AND s.schoolyear = costdata.schoolyear";

[[noreturn]] void RefuseRow(int line, const QString& why) {
    throw db::DbError(QStringLiteral("第%1行：%2，没有导入任何数据。").arg(line).arg(why));
}

db::Money Amount(const xls::Table& t, int row, int column, int line) {
    QString refusal;
    const std::optional<db::Money> m = common::CellAmount(t, row, column, QStringLiteral("申报住宿费标准"), refusal);
    if (!refusal.isEmpty()) RefuseRow(line, refusal);
    return m.value_or(db::Money());
}

// A condition on the import date as typed.
db::Statement DateIs(const QString& text) {
    const QDate date = ImportDate(text);
    if (!date.isValid()) return {" and 1 = 0"};
    return {" and paydate = ?", {date}};
}

}  // namespace

QDate ImportDate(const QString& text) { return QDate::fromString(ui::Trimmed(text), QStringLiteral("yyyy-MM-dd")); }

Declarations ReadDeclarations(const QString& path) {
    const xls::Workbook book = xls::ReadWorkbook(path);
    const xls::Table t = xls::ReadTable(book, QStringLiteral("sheet1$"));
    const std::vector<int> col = t.RequireColumns({"xm", "sfzh", "zsbz"});
    const schema::Table& table = schema::Catalogue("saccommodation");
    Declarations read;
    read.rows.reserve(size_t(t.RowCount()));
    for (int r = 0; r < t.RowCount(); ++r) {
        const int line = r + 2;  // the headings are row 1
        Declaration d;
        d.stuname = ui::Trimmed(t.Text(r, col[0]));
        const QString id = t.Text(r, col[1]);
        if (const QString lost = common::LostDigits(QStringLiteral("身份证号"), id, t.IsNumber(r, col[1]));
            !lost.isEmpty())
            RefuseRow(line, lost);
        d.idnum = common::IdNumber(id);
        if (const QString tooLong = table.TooLong("stuname", d.stuname); !tooLong.isEmpty())
            RefuseRow(line, tooLong.chopped(1));
        d.standard = Amount(t, r, col[2], line);
        if (const QString refused = common::IdNumberRefusal(d.idnum); !refused.isEmpty())
            read.leftOut.push_back({{d.stuname, d.idnum}, line, refused});
        else
            read.rows.push_back(d);
    }
    return read;
}

void ImportDeclarations(db::Connection& c, const std::vector<Declaration>& rows, const QString& year,
                        const QDate& date, const std::function<void()>& tick) {
    // by key first, as a posting takes them, though the delete meets them
    // in the order the server reads them
    db::LockInOrder(c, {{"saccommodation", {}}});
    c.Exec("DELETE FROM saccommodation");
    db::BulkLoad load(c, "saccommodation", {"idnum", "stuname", "accommodationstandard", "schoolyear", "paydate", "rmark"});
    for (const Declaration& d : rows) {
        load.Add({d.idnum, d.stuname, d.standard.ToBind(), year, date, 0});
        if (tick) tick();
    }
    load.Finish();
    // the posting that follows joins the new rows: the planner must know
    // how many there are
    db::Analyze(c, "saccommodation");
}

int PostDeclarations(db::Connection& c, const QString& year) {
    QVariantList keys;
    // the year's ledger rows may have been made a moment ago, unknown to the statistics
    db::JoinedByHash(c, [&] {
        QSqlQuery q = c.Exec(
            QStringLiteral("SELECT s.xid FROM saccommodation s, costdata WHERE %1 AND costdata.schoolyear = ? "
                           "ORDER BY s.xid")
                .arg(kSameStudent),
            {year});
        while (q.next()) keys << q.value(0);
        return int(keys.size());
    });
    if (keys.isEmpty()) return 0;
    // the declarations before the ledger rows they go to (db::LockInOrder),
    // though they are claimed after the ledger is written
    db::JoinedByHash(c, [&] {
        db::LockInOrder(c, {{"saccommodation", {"schoolyear = ? AND rmark = 0", {year}}},
                            {"costdata",
                             {QStringLiteral("costdata.schoolyear = ? AND EXISTS (SELECT 1 FROM saccommodation s "
                                             "WHERE %1)")
                                  .arg(kSameStudent),
                              {year}}}});
        return 0;
    });
    // the later declaration of a student decides
    const int written = c.ExecAffected(
        QStringLiteral("UPDATE costdata SET accommodationstandard = (SELECT s.accommodationstandard FROM "
                       "saccommodation s WHERE s.xid = (SELECT MAX(s.xid) FROM saccommodation s WHERE %1)) "
                       "WHERE costdata.schoolyear = ? AND EXISTS (SELECT 1 FROM saccommodation s WHERE %1)")
            .arg(kSameStudent),
        {year});
    db::Claim(c, {"saccommodation", "xid", {"rmark"}, QStringLiteral("其它工作站正在记账，请稍后再试。")}, keys);
    return written;
}

db::Statement DeclarationList(int posted, const QString& year, const QString& date) {
    db::Statement where;
    if (posted >= 0) where += db::Statement{" and rmark = ?", {posted}};
    if (!ui::Trimmed(year).isEmpty()) where += db::Statement{" and schoolyear = ?", {ui::Trimmed(year)}};
    if (!ui::Trimmed(date).isEmpty()) where += DateIs(date);
    if (!where.IsEmpty()) where.text = " where " + where.text.mid(5);
    return "select educationname \"学历层次\", admissiondate \"级次\", schoolyear \"收费年份\", paydate \"导入日期\", "
           "stutestno \"考生号\", idnum \"身份证号\", stuname \"姓名\", accommodationstandard \"申报住宿费标准\" "
           "from saccommodation" +
           where + db::Statement{" order by xid"};
}

int DeleteUnposted(db::Connection& c, const QString& year, const QString& date) {
    const db::Statement unposted = db::Statement{"rmark = 0 and schoolyear = ?", {ui::Trimmed(year)}} + DateIs(date);
    db::Transaction tx(&c);
    db::LockInOrder(c, {{"saccommodation", unposted}});  // by key first, as a posting takes them
    const int deleted = c.ExecAffected("delete from saccommodation where " + unposted);
    tx.Commit();
    return deleted;
}

}  // namespace aid
