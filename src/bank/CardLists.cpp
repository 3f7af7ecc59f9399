/*
 * Reads the bank's card lists into screened rows and builds the two import steps that copy their
 * card numbers into the fee ledger (costdata) and the student register. A collective list is read
 * by column position below up to four title rows, and a card-return file by its headings.
 * CardListSteps resets the counts and returns a step that loads the rows into the temporary table
 * banks and a step that updates costdata and the register; the update step fills the counts that
 * CardListImported and CardListMessage read. The CardListResult query reads the temporary tables
 * that these steps leave behind.
 */
#include "bank/CardLists.h"

#include <QStringEncoder>

#include "platform/db/BulkLoad.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "schema/Schema.h"

namespace bank {
namespace {

// The ledger's and the registers' width of a card number.
constexpr int kCardWidth = 40;

const QString kNoCard = QStringLiteral("没有银行卡号");
const QString kLongCard = QStringLiteral("银行卡号超过%1位").arg(kCardWidth);

// Bytes of a text in the GBK code page.
int GbkBytes(const QString& text) {
    // GBK counts a Chinese character as two bytes and an ASCII character as one.
    QStringEncoder gbk("GBK");
    return int(QByteArray(gbk.encode(text)).size());
}

// The 1-based GBK byte position of the first `c`, 0 when there is none.
int GbkPosition(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    // Example: in "张三 X" the space is at index 2, "张三" is 4 bytes, so its position is 5.
    return at < 0 ? 0 : GbkBytes(text.left(at)) + 1;
}

// The sheet named "Sheet1" of the workbook.
int Sheet1(const xls::Workbook& book) {
    // The sheet is looked up by its "$"-suffixed table name.
    const int sheet = xls::FindJetTable(book, QStringLiteral("Sheet1$"));
    if (sheet < 0) throw xls::XlsError(QStringLiteral("工作簿中没有工作表“Sheet1”。"));
    return sheet;
}

// One row of a list: the refusals of the whole file first (digits lost),
// then the row's own (no card, card too long).
void AddRow(common::FileRows& rows, const xls::Table& table, int r, int line, const QString& name,
            const std::vector<int>& columns) {
    const QString id = table.Text(r, columns[1]);
    const QString card = ui::Trimmed(table.Text(r, columns[2]));
    auto whole = [&](const QString& what, int column, const QString& text) {
        const QString lost = common::LostDigits(what, text, table.IsNumber(r, column));
        // A lost-digits refusal stops the whole file with the line named, whereas a missing or
        // long card goes to rows.Add as that row's refusal.
        if (!lost.isEmpty()) throw xls::XlsError(QStringLiteral("第%1行：%2").arg(line).arg(lost));
    };
    whole(QStringLiteral("身份证号"), columns[1], id);
    whole(QStringLiteral("银行卡号"), columns[2], card);
    QString refusal;
    if (card.isEmpty()) refusal = kNoCard;
    else if (card.size() > kCardWidth) refusal = kLongCard;
    rows.Add({name, id, card}, line, refusal);
}

common::FileRows ReadCollective(xls::Workbook& book) {
    const int sheet = Sheet1(book);
    // Title rows are deleted from sheet 0, so Sheet1 must be that sheet.
    if (sheet != 0) throw xls::XlsError(QStringLiteral("工作表“Sheet1”应是工作簿的第一张工作表。"));
    xls::Sheet& s = book.sheet(0);
    // up to four title rows above the heading row
    auto heading = [&] {
        const QString a1 = ui::Trimmed(xls::CellText(s, 0, 0));
        return a1 == QStringLiteral("序号") || a1 == QStringLiteral("姓名");
    };
    int removed = 0;
    for (; removed < 4 && !heading(); ++removed) s.DeleteRows(0, 1);
    // After four deletions A1 is tested again, and a file without a heading in its first five rows
    // is refused.
    if (!heading())
        throw xls::XlsError(QStringLiteral("工作表“Sheet1”的前五行中没有标题行（A列为“序号”或“姓名”），没有导入。"));
    // name B, ID number D, card number H, by position
    const xls::Table table = xls::ReadTable(s);
    const std::vector<int> columns = {1, 3, 7};
    common::FileRows rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        // Rows with an empty ID number are skipped without a refusal; the line adds the removed
        // title rows to row + 2.
        if (ui::Trimmed(table.Text(r, columns[1])).isEmpty()) continue;
        AddRow(rows, table, r, r + 2 + removed, ui::Trimmed(table.Text(r, columns[0])), columns);
    }
    return rows;
}

common::FileRows ReadCardReturn(const xls::Workbook& book, bool cutNames) {
    // Sheet1 is read wherever it lies, and nothing is removed above its heading, so the line is
    // row + 2.
    const xls::Sheet& s = book.sheet(Sheet1(book));
    if (s.UsedRowCount() == 0) throw xls::XlsError(QStringLiteral("工作表“Sheet1”是空的，没有可导入的数据。"));
    const xls::Table table = xls::ReadTable(s);
    const std::vector<int> columns =
        table.RequireColumns({QStringLiteral("客户姓名"), QStringLiteral("身份证号"), QStringLiteral("卡号")});
    common::FileRows rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (ui::Trimmed(table.Text(r, columns[1])).isEmpty()) continue;
        const QString name = table.Text(r, columns[0]);
        AddRow(rows, table, r, r + 2, cutNames ? CardHolderName(name) : ui::Trimmed(name), columns);
    }
    return rows;
}

}  // namespace

bool IsYear(const QString& text) {
    // Exactly four ASCII digits; Unicode digits of other scripts fail.
    if (text.size() != 4) return false;
    for (const QChar c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

QString RegisterOf(const QString& level) {
    return level == QStringLiteral("中专") ? QStringLiteral("zstudent") : QStringLiteral("student");
}

QString CardHolderName(const QString& text) {
    QString name = text;
    // The name is cut at the first space, or else at the first '?', only when that character's GBK
    // position is 5 or more. Example: "张三 123" cuts to "张三", while "李 A" has the space at position
    // 3 and stays whole apart from trimming.
    if (GbkPosition(text, ' ') >= 5) name = text.left(text.indexOf(' '));
    else if (GbkPosition(text, '?') >= 5) name = text.left(text.indexOf('?'));
    return ui::Trimmed(name);
}

common::ScreenedRows ReadCardList(const QString& path, CardList kind) {
    xls::Workbook book = xls::ReadWorkbook(path);
    const common::FileRows rows =
        kind == CardList::Collective ? ReadCollective(book) : ReadCardReturn(book, kind == CardList::CardReturn);
    // Rows are screened by column 1, the ID number.
    return common::ScreenById(rows, 1);
}

std::vector<common::ImportStep> CardListSteps(db::Connection& c, CardList kind, const common::ScreenedRows& rows,
                                              const QString& year, const QString& reg, CardListCounts& counts) {
    // Counts are reset, so a run that fails early leaves no numbers from an earlier run.
    counts = CardListCounts{};
    auto stage = [&c, &rows](const std::function<void()>& tick) {
        c.Exec("DROP TABLE IF EXISTS banks");
        schema::ExecDdl(c, "CREATE TEMP TABLE banks (xid {ID}, stuname TEXT, idnum TEXT, bankno TEXT, "
                           "rmark INTEGER NOT NULL DEFAULT 0)");
        db::BulkLoad load(c, "banks", {"stuname", "idnum", "bankno"});
        for (const QStringList& row : rows.taken) {
            load.Add({row[0], row[1], row[2]});
            tick();
        }
        load.Finish();
        c.Exec("CREATE INDEX banks_idnum ON banks (idnum)");
    };
    // a register row takes its ledger row's number, never an empty one, where
    // the list names the student (%3)
    const QString registerUpdate =
        QStringLiteral("UPDATE %1 SET bankno = c.bankno FROM costdata c WHERE c.idnum = %1.idnum "
                       "AND c.stuname = %1.stuname AND c.admissiondate = %1.admissiondate "
                       "AND COALESCE(c.bankno, '') <> ''%2 AND c.schoolyear = ? AND %3")
            .arg(reg);
    auto update = [&c, kind, year, reg, registerUpdate, &counts](const std::function<void()>&) {
        // the listed students' register rows before their ledger rows, as
        // every writer takes them, though the ledger is written first here
        const db::Statement listed{"idnum IN (SELECT idnum FROM banks)"};
        // The lock covers the register rows and the ledger rows of the year of every listed ID
        // number.
        db::LockInOrder(c, {{reg, listed}, {"costdata", db::Statement{"schoolyear = ? AND ", {year}} + listed}});
        if (kind == CardList::CardReturn) {
            // every ledger row of the year that a list row matches by ID
            // number and name, and the register rows of those students
            counts.ledger = c.ExecAffected(
                "UPDATE costdata SET bankno = b.bankno FROM banks b WHERE b.idnum = costdata.idnum "
                "AND b.stuname = costdata.stuname AND costdata.schoolyear = ?",
                {year});
            // Marking the matched list rows leaves rmark 0 on exactly those rows that
            // CardListResult reports.
            c.Exec("UPDATE banks SET rmark = 1 WHERE EXISTS (SELECT 1 FROM costdata c WHERE c.idnum = banks.idnum "
                   "AND c.stuname = banks.stuname AND c.schoolyear = ?)",
                   {year});
            // The register is updated only when some list row matches a register row by ID number
            // and name.
            counts.registerRan = c.Scalar(QStringLiteral("SELECT 1 FROM banks b, %1 r WHERE b.idnum = r.idnum "
                                                         "AND b.stuname = r.stuname LIMIT 1")
                                              .arg(reg))
                                     .isValid();
            // by ID number and name, as the ledger: a student whose list
            // row found no ledger row is neither rewritten nor counted
            if (counts.registerRan)
                counts.registered = c.ExecAffected(
                    registerUpdate.arg(QString(), QStringLiteral("EXISTS (SELECT 1 FROM banks b WHERE b.idnum = c.idnum "
                                                                 "AND b.stuname = c.stuname)")),
                    {year});
            return;
        }
        // the ledger rows whose number changes, with their number before
        c.Exec("DROP TABLE IF EXISTS tempbanks");
        c.Exec("CREATE TEMP TABLE tempbanks AS SELECT idno, idnum, stuname, bankno, admissiondate FROM costdata "
               "WHERE 1 = 0");
        // The old numbers must be saved before the ledger update, since afterwards those rows no
        // longer differ from the list.
        c.Exec("INSERT INTO tempbanks (idno, idnum, stuname, bankno, admissiondate) SELECT c.idno, c.idnum, "
               "c.stuname, c.bankno, c.admissiondate FROM costdata c, banks b WHERE c.idnum = b.idnum "
               "AND c.stuname = b.stuname AND COALESCE(c.bankno, '') <> b.bankno AND c.schoolyear = ?",
               {year});
        counts.ledger = c.ExecAffected("UPDATE costdata SET bankno = t.bankno FROM banks t WHERE t.idnum = costdata.idnum "
                                       "AND t.stuname = costdata.stuname AND COALESCE(costdata.bankno, '') <> t.bankno "
                                       "AND costdata.schoolyear = ?",
                                       {year});
        // the bank file touches the register only when it holds a listed ID number
        counts.registerRan =
            kind == CardList::Collective ||
            c.Scalar(QStringLiteral("SELECT 1 FROM banks b, %1 r WHERE b.idnum = r.idnum LIMIT 1").arg(reg)).isValid();
        if (counts.registerRan)
            counts.registered =
                c.ExecAffected(registerUpdate.arg(QStringLiteral(" AND COALESCE(%1.bankno, '') <> c.bankno").arg(reg),
                                                  QStringLiteral("c.idnum IN (SELECT idnum FROM banks)")),
                               {year});
    };
    return {{.text = QStringLiteral("开始导入数据到原始表。"),
             .count = int(rows.taken.size()),
             .tickText = QStringLiteral("导入第%1条记录"),
             .run = stage},
            {.text = QStringLiteral("正在更新学生银行卡信息..."), .run = update}};
}

bool CardListImported(CardList kind, const CardListCounts& counts) {
    // Card return counts ledger rows alone; the other kinds also accept register-only changes.
    if (kind == CardList::CardReturn) return counts.ledger != 0;
    return counts.ledger + counts.registered != 0;
}

QString CardListMessage(CardList kind, const CardListCounts& counts) {
    if (kind == CardList::CardReturn)
        return QStringLiteral("学生收费表导入%1行数据，学生信息表导入%2行数据，导入成功。")
            .arg(counts.ledger)
            .arg(counts.registered);
    // Only the ledger count is shown for the other kinds, even when register rows changed.
    return QStringLiteral("共导入%1行数据，导入成功。").arg(counts.ledger);
}

db::Statement CardListResult(db::Backend backend, CardList kind, const QString& year) {
    // Card return lists the list rows that no ledger row matched, in file order; the other kinds
    // list the changed ledger rows of the year with their number before and after, ordered by ID
    // number with CodePointOrder(backend) appended to the ORDER BY.
    if (kind == CardList::CardReturn)
        return {QStringLiteral("SELECT idnum AS \"身份证号\", stuname AS \"姓名\", bankno AS \"变动后卡号\" FROM banks "
                               "WHERE rmark = 0 ORDER BY xid"),
                {}};
    return {QStringLiteral("SELECT c.idnum AS \"身份证号\", c.stuname AS \"姓名\", t.bankno AS \"变动前卡号\", "
                           "c.bankno AS \"变动后卡号\" FROM tempbanks t, costdata c WHERE c.idno = t.idno "
                           "AND c.schoolyear = ? ORDER BY c.idnum") +
                db::CodePointOrder(backend),
            {year}};
}

}  // namespace bank
