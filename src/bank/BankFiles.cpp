/*
 * Reads the bank's two withholding files, the batch deduction result and the account statement,
 * into lists of lines with their totals. Each reader passes the workbook to PrepareImportSheet,
 * whose normalise callback drops title rows from the first sheet and writes fixed headings, so
 * RequireColumns then finds the columns by position rather than by the file's own headings. The
 * sheet index it returns is read as a table, and every cell is checked as it is taken through
 * TextOf, AmountOf, BankDate and TimeOf. A bad value throws xls::XlsError naming the file row, so
 * a caller gets all lines or none.
 */
#include "bank/BankFiles.h"

#include <QRegularExpression>
#include <QTime>

#include "common/Base64Text.h"
#include "common/ImportRows.h"
#include "common/WorkbookPreparation.h"
#include "platform/ui/PickList.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"

namespace bank {
namespace {

const QString kSuccess = QStringLiteral("成功");

// Every refusal of a row goes through here; the message carries the file row and always ends by
// saying that the file was not imported.
[[noreturn]] void Refuse(int line, const QString& reason) {
    throw xls::XlsError(QStringLiteral("第%1行：%2。文件没有导入。").arg(line).arg(reason));
}

// A text column that must not come as a long number (its last digits are lost).
QString TextOf(const xls::Table& t, int row, int column, const QString& what, int line) {
    // LostDigits is told whether the cell is stored as a number, so a long account or memo typed
    // as a number is refused instead of being read with its last digits cut.
    const QString text = t.Text(row, column);
    const QString lost = common::LostDigits(what, text, t.IsNumber(row, column));
    if (!lost.isEmpty()) Refuse(line, lost);
    return text;
}

// An amount of the import layer's rule; empty is none.
std::optional<db::Money> AmountOf(const xls::Table& t, int row, int column, const QString& what, int line) {
    // CellAmount fills the refusal for a cell that is not an amount; an empty cell gives no value
    // and no refusal, which the batch reader refuses and the statement reader takes as zero.
    QString refusal;
    const std::optional<db::Money> m = common::CellAmount(t, row, column, what, refusal);
    if (!refusal.isEmpty()) Refuse(line, refusal);
    return m;
}

QString TimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QTime) return value.toTime().toString("HH:mm:ss");
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().time().toString("HH:mm:ss");
    QString text = ui::Trimmed(xls::CellText(value));
    // Five or six bare digits are an HHmmss time whose leading zero was dropped: "93005" becomes
    // "093005" and parses to 09:30:05.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{5,6}$"));
    if (digits.match(text).hasMatch()) text = text.rightJustified(6, '0');
    for (const char* format : {"H:mm:ss", "HHmmss"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid()) return t.toString("HH:mm:ss");
    }
    // Text that neither format reads gives "", which ReadStatement refuses on a credit line.
    return QString();
}

// The rows of the first sheet dropped above a heading row found in its
// first `tries` + 1 rows.
int DropTitleRows(xls::Sheet& sheet, int tries, const QStringList& headings) {
    int dropped = 0;
    // The loop ends at a heading in A1 or after `tries` deletions, so with tries 4 the heading may
    // stand on rows 1 to 5; it also ends when tries run out, so the caller checks A1 again. The
    // count returned maps table rows back to file rows.
    while (!headings.contains(ui::Trimmed(xls::CellText(sheet, 0, 0))) && dropped < tries) {
        sheet.DeleteRows(0, 1);
        ++dropped;
    }
    return dropped;
}

void WriteHeadings(xls::Sheet& sheet, const QList<QPair<int, QString>>& headings) {
    // Cells of row 1 are overwritten by column index, so whatever heading the file had in those
    // columns is replaced and only the position of a column counts.
    for (const auto& [column, text] : headings) sheet.SetText(0, column, text);
}

const xls::Sheet& CheckedSheet(const xls::Workbook& book, int index) {
    const xls::Sheet& s = book.sheet(index);
    if (s.UsedRowCount() == 0 || s.UsedColumnCount() == 0)
        throw xls::XlsError(QStringLiteral("工作表“%1”是空的，没有可导入的数据。").arg(s.Name()));
    return s;
}

}  // namespace

// Date cells are taken as they are; text is tried against the three formats in order, and the
// whole text must match one of them, otherwise the date is invalid.
QDate BankDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    const QString text = ui::Trimmed(xls::CellText(value));
    for (const char* format : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return QDate();
}

int PrepareImportSheet(xls::Workbook& book, const std::function<void(xls::Workbook&)>& normalise) {
    if (book.SheetCount() == 0) throw xls::XlsError(QStringLiteral("工作簿是空的，没有可导入的数据。"));
    // The target name comes from the last listed sheet name before normalise runs. Example:
    // "Sheet1" is 6 GBK bytes, so 6 - 5 = 1 byte is kept and the name becomes "AS$"; a name of 5
    // bytes or fewer gives "A$".
    const QString n = GetLastSheetName(book);
    QString m = n;
    if (!n.startsWith('A')) {
        const int bytes = int(ToGbk(n).size());
        m = "A" + ui::GbkLeft(n, bytes > 5 ? bytes - 5 : 0) + "$";
    }
    normalise(book);
    // The rename drops the trailing "$"; a name that already began with "A" is left unchanged and
    // the first sheet is not renamed.
    if (m != n) RenameFirstSheet(book, m.chopped(1));
    // The index found can be a sheet other than the first one, which is why the readers add the
    // dropped rows only when it is 0.
    const int index = xls::FindJetTable(book, m);
    if (index < 0) throw xls::XlsError(QStringLiteral("工作簿中没有工作表“%1”。").arg(m));
    return index;
}

BatchResult ReadBatchResult(const QString& path) { return ReadBatchResult(xls::ReadWorkbook(path)); }

BatchResult ReadBatchResult(xls::Workbook book) {
    int dropped = 0;
    const int index = PrepareImportSheet(book, [&](xls::Workbook& b) {
        xls::Sheet& first = b.sheet(0);
        dropped = DropTitleRows(first, 4, {QStringLiteral("序号"), QStringLiteral("付款账号")});
        if (first.UsedRowCount() == 0)
            throw xls::XlsError(QStringLiteral("工作表“%1”是空的，没有可导入的数据。").arg(first.Name()));
        const QString a1 = ui::Trimmed(xls::CellText(first, 0, 0));
        if (a1 != QStringLiteral("序号") && a1 != QStringLiteral("付款账号"))
            throw xls::XlsError(QStringLiteral("这不是网银批量代扣的结果文件：前五行中没有第一格为“序号”或“付款账号”的标题行。"));
        WriteHeadings(first, {{1, "付款账号"}, {2, "付款人姓名"}, {3, "金额"}, {4, "摘要"}, {5, "交易结果"}});
    });
    const xls::Table t = xls::ReadTable(CheckedSheet(book, index));
    const std::vector<int> c = t.RequireColumns({"摘要", "付款账号", "付款人姓名", "金额", "交易结果"});
    BatchResult result;
    for (int row = 0; row < t.RowCount(); ++row) {
        // Only lines whose result reads the success text are kept, and failed lines are skipped
        // before any of their cells is checked, so a bad value on a failed line never refuses the
        // file.
        if (ui::Trimmed(t.Text(row, c[4])) != kSuccess) continue;
        const int line = row + 2 + (index == 0 ? dropped : 0);
        BatchLine l;
        l.line = line;
        l.card = ui::Trimmed(TextOf(t, row, c[1], QStringLiteral("付款账号"), line));
        // An empty or "0" account skips the line, but only after its digits were checked.
        if (l.card.isEmpty() || l.card == QLatin1String("0")) continue;
        l.name = ui::Trimmed(t.Text(row, c[2]));
        l.id = common::MemoIdNumber(TextOf(t, row, c[0], QStringLiteral("摘要"), line));
        const std::optional<db::Money> amount = AmountOf(t, row, c[3], QStringLiteral("金额"), line);
        if (!amount) Refuse(line, QStringLiteral("没有金额"));
        // a line the bank collected takes money, never gives it back
        if (amount->IsNegative())
            Refuse(line, QStringLiteral("金额“%1”不是正确的金额（不能是负数）").arg(ui::Trimmed(t.Text(row, c[3]))));
        l.amount = *amount;
        // Only the kept lines are summed, so expected matches the list.
        result.expected += l.amount;
        result.lines.push_back(std::move(l));
    }
    return result;
}

StatementLines ReadStatement(const QString& path) { return ReadStatement(xls::ReadWorkbook(path)); }

StatementLines ReadStatement(xls::Workbook book) {
    int dropped = 0;
    const int index = PrepareImportSheet(book, [&](xls::Workbook& b) {
        xls::Sheet& first = b.sheet(0);
        // When A1 holds the bank's title, exactly eight rows are deleted without looking for a
        // heading; otherwise row 1 is taken as the heading row as it stands.
        if (ui::Trimmed(xls::CellText(first, 0, 0)) == QStringLiteral("中国建设银行")) {
            first.DeleteRows(0, 8);
            dropped = 8;
        }
        WriteHeadings(first, {{0, "交易日期"}, {1, "交易时间"}, {8, "对方户名"}, {9, "对方账号"}, {5, "贷方"}});
    });
    const xls::Table t = xls::ReadTable(CheckedSheet(book, index));
    const std::vector<int> c = t.RequireColumns({"交易日期", "交易时间", "对方账号", "对方户名", "贷方"});
    StatementLines result;
    for (int row = 0; row < t.RowCount(); ++row) {
        const int line = row + 2 + (index == 0 ? dropped : 0);
        TransferLine l;
        l.line = line;
        l.card = ui::Trimmed(TextOf(t, row, c[2], QStringLiteral("对方账号"), line));
        if (l.card.isEmpty() || l.card == QLatin1String("0")) continue;
        l.name = ui::Trimmed(t.Text(row, c[3]));
        // An empty credit becomes zero, so a debit line stays in the list with a zero credit.
        l.credit = AmountOf(t, row, c[4], QStringLiteral("贷方金额"), line).value_or(db::Money());
        // Date and time are required only on lines that bring money; a debit line keeps an invalid
        // date and an empty time.
        if (!l.credit.IsZero()) {
            // a line that brings money is stored: its date and time must be ones
            l.date = BankDate(t.Value(row, c[0]));
            if (!l.date.isValid())
                Refuse(line, QStringLiteral("交易日期“%1”不是正确的日期").arg(t.Text(row, c[0])));
            l.time = TimeOf(t.Value(row, c[1]));
            if (l.time.isEmpty())
                Refuse(line, QStringLiteral("交易时间“%1”不是正确的时间").arg(t.Text(row, c[1])));
        }
        result.expected += l.credit;
        result.lines.push_back(std::move(l));
    }
    return result;
}

}  // namespace bank
