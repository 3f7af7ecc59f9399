/*
 * Screens imported rows before anything is written. CellAmount turns one cell into an amount or a
 * refusal text, and IdNumber and MemoIdNumber normalise ID numbers. IdNumberRefusal and LostDigits
 * give the reasons a number cannot be taken. ScreenById combines the rows' own refusals with the
 * ID checks and with the handling of repeated numbers. FileRows keeps three parallel vectors (row,
 * line, refusal) that Add grows together, so one index addresses all three.
 */
#include "common/ImportRows.h"

#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>

#include "platform/ui/PickList.h"
#include "platform/xls/SheetTable.h"

namespace common {

std::optional<db::Money> CellAmount(const xls::Table& table, int row, int column, const QString& heading,
                                    QString& refusal) {
    // The refusal is cleared first, so a caller that reuses one string never sees a refusal left
    // from an earlier cell.
    refusal.clear();
    const QString text = ui::Trimmed(table.Text(row, column));
    std::optional<db::Money> amount;
    bool tooLarge = false;
    if (table.IsNumber(row, column)) {
        // the number as the sheet shows it, to fifteen significant digits,
        // when that is a whole number of fen: a sum of 0.1 and 0.2 shows
        // 0.3, while 1.005 and 12345.678 keep their third decimal at any size
        const double value = table.Value(row, column).toDouble();
        if (std::isfinite(value)) {
            char shown[32];
            // The 32-byte buffer holds any 15-digit general form, including its sign, point and
            // exponent. No terminator is needed because the length comes from ptr. A non-finite
            // value leaves the amount empty.
            const auto end = std::to_chars(shown, shown + sizeof shown, value, std::chars_format::general, 15).ptr;
            amount = db::Money::FromExactDecimal(QString::fromLatin1(shown, end - shown));
        }
        // The range check is made on the double even when FromExactDecimal succeeded, so a number
        // beyond Money::Largest is refused as too large rather than taken.
        tooLarge = std::fabs(value) > db::Money::Largest().ToDouble();
        if (tooLarge) amount.reset();
    } else if (text.isEmpty()) {
        return std::nullopt;
    } else {
        amount = db::Money::Parse(text);
        // A text that fails to parse is refused as too large only when Money::TooLarge says so;
        // otherwise it gets the general wrong-amount refusal below.
        tooLarge = !amount && db::Money::TooLarge(text);
    }
    if (tooLarge) refusal = QStringLiteral("%1“%2”%3").arg(heading, text, db::Money::TooLargeLine());
    else if (!amount) refusal = QStringLiteral("%1“%2”不是正确的金额（数字，最多两位小数）").arg(heading, text);
    return amount;
}

const QString kNoIdNumber = QStringLiteral("没有身份证号");
const QString kIdLength = QStringLiteral("身份证号应是15位或18位");
const QString kIdRepeated = QStringLiteral("身份证号在文件中重复");
const QString kIdBlank = QStringLiteral("身份证号中间有空格");

QString IdNumber(const QString& text) { return text.trimmed().toUpper(); }

QString MemoIdNumber(const QString& text) { return IdNumber(text).left(18); }

QString IdNumberRefusal(const QString& id) {
    // The checks run in the order empty, blank, length. An 18-character number with an inner space
    // is therefore reported as holding a blank, not as the wrong length.
    if (id.isEmpty()) return kNoIdNumber;
    for (const QChar c : id)
        if (c.isSpace()) return kIdBlank;
    if (id.size() != 15 && id.size() != 18) return kIdLength;
    return QString();
}

QString LostDigits(const QString& what, const QString& text, bool numberCell) {
    if (!numberCell) return QString();
    int digits = 0;
    for (QChar c : text)
        if (c.isDigit()) ++digits;
    // Only digits count, so separators and signs do not. A 16-digit text from a number cell gives
    // the refusal; the same text from a text cell gives none.
    if (digits <= 15) return QString();
    return QStringLiteral("%1是数值格式，末几位已丢失，请将该列设为文本后重新导入").arg(what);
}

void FileRows::Add(QStringList row, int line, const QString& refusal) {
    rows.push_back(std::move(row));
    lines.push_back(line);
    refused.push_back(refusal);
}

QString LeftOutRow::Line() const { return QStringLiteral("第%1行：%2").arg(line).arg(reason); }

// Works in two passes. The first normalises each ID, carries over the read refusal or an ID
// refusal, and finds repeats. The second decides, for each row in file order, whether it is taken,
// left out with a reason, or dropped as an identical copy.
ScreenedRows ScreenById(FileRows rows, int idColumn) {
    const int n = rows.Count();
    std::vector<QStringList> stored(static_cast<size_t>(n));
    std::vector<QString> why(static_cast<size_t>(n));
    // the first row of each number, and whether a later one differs from
    // it; a number is looked up by the text its row holds, which stays in
    // place while the rows are moved about
    QHash<QStringView, int> first;
    first.reserve(n);
    QSet<QStringView> differs;
    for (int i = 0; i < n; ++i) {
        QStringList& row = stored[size_t(i)];
        row = std::move(rows.rows[size_t(i)]);
        // The ID is normalised in place before any comparison, so "44x" and "44X" count as the
        // same number and the stored row holds the upper-case form.
        row[idColumn] = IdNumber(row.value(idColumn));
        const QString& id = row.at(idColumn);
        QString& reason = why[size_t(i)];
        reason = std::move(rows.refused[size_t(i)]);
        // A refusal from reading wins over an ID refusal. Only rows with no refusal take part in
        // the repeat detection.
        if (reason.isEmpty()) reason = IdNumberRefusal(id);
        // The first unrefused row of a number is recorded. A later row that differs in any column
        // marks the number as differing. An identical later row gets the marker "=" so that the
        // second pass can drop it.
        if (reason.isEmpty()) {
            const auto earlier = first.constFind(id);
            if (earlier == first.constEnd()) first.insert(id, i);
            else if (stored[size_t(*earlier)] != row) differs.insert(id);
            else reason = QStringLiteral("=");  // alike: counted once
        }
    }
    ScreenedRows out;
    out.read = n;
    out.taken.reserve(size_t(n));
    out.lines.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QString& reason = why[size_t(i)];
        // A number with differing rows loses all its unrefused rows to kIdRepeated, the first row
        // and its identical copies included. Identical copies of a number without differences are
        // skipped silently: of three identical rows, only the first is taken.
        const bool alike = reason == QStringLiteral("=");
        if ((reason.isEmpty() || alike) && differs.contains(stored[size_t(i)].at(idColumn))) reason = kIdRepeated;
        else if (alike) continue;
        if (reason.isEmpty()) {
            out.taken.push_back(std::move(stored[size_t(i)]));
            out.lines.push_back(rows.lines[size_t(i)]);
        } else {
            out.leftOut.push_back({std::move(stored[size_t(i)]), rows.lines[size_t(i)], std::move(reason)});
        }
    }
    return out;
}

}  // namespace common
