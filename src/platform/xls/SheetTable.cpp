/*
 * Gives table-style access to a read workbook's sheets: it names sheets as table names ending in a
 * dollar sign, finds a sheet from such a name, and turns cells into text or QVariant values
 * according to their number format. A format string is reduced to a NumberShape (number, date,
 * time, date-time or duration, plus fraction digits for seconds). Date-like numbers are split into
 * days and a time of day under the 1900 or 1904 system. ReadTable takes the sheet's first row as
 * column headings and parses one shape per style up front, so Table's accessors shift rows down by
 * one and look shapes up by style id.
 */
#include "platform/xls/SheetTable.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace xls {

// ---------------------------------------------------------------- sheet listing

QString JetTableName(const QString& sheetName) {
    // Used bare only when non-empty, not starting with a digit and made of letters, digits and
    // underscores: "Sheet1" gives "Sheet1$", "My Sheet" gives "'My Sheet$'", "Bob's" gives
    // "'Bob''s$'".
    bool plain = !sheetName.isEmpty() && !sheetName[0].isDigit();
    for (QChar c : sheetName)
        if (!c.isLetterOrNumber() && c != '_') plain = false;
    const QString name = sheetName + '$';
    if (plain) return name;
    return '\'' + QString(name).replace('\'', QStringLiteral("''")) + '\'';
}

QStringList JetTableNames(const Workbook& book) {
    QStringList names;
    for (const QString& n : book.SheetNames()) names << JetTableName(n);
    // The provider of a Chinese workstation sorts in the order of the GBK
    // code page (Chinese names by their pinyin), letter case ignored.
    QStringEncoder gbk("GBK");
    // Each name is keyed by its upper-cased GBK bytes; the stable sort keeps sheet order among
    // equal keys.
    std::vector<std::pair<QByteArray, QString>> keyed;
    for (const QString& n : names) keyed.emplace_back(gbk.encode(n.toUpper()), n);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (const auto& k : keyed) names << k.second;
    return names;
}

int FindJetTable(const Workbook& book, const QString& tableName) {
    // Accepts "Sheet1$", "[Sheet1$]" and "['My Sheet$']": brackets come off before quotes, doubled
    // quotes become one, and the trailing dollar is required and then dropped. The first sheet
    // matching ignoring case wins.
    QString t = tableName.trimmed();
    if (t.startsWith('[') && t.endsWith(']')) t = t.mid(1, t.size() - 2);
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\'')) t = t.mid(1, t.size() - 2).replace("''", "'");
    if (!t.endsWith('$')) return -1;
    t.chop(1);
    for (int i = 0; i < book.SheetCount(); ++i)
        if (book.sheet(i).Name().compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------- cell to text

NumberShape ShapeOfFormat(const QString& format) {
    // date is set by y or d and time by h or s. month marks a bare m, which decides Date only when
    // nothing else does, since beside h or s it means minutes.
    bool date = false, time = false, month = false, elapsed = false;
    int decimals = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = format[i];
        if (ch == ';') break;  // the first section is the one for dates
        // Quoted literals are skipped whole, so a d inside quotes does not make a date.
        if (ch == '"') {
            while (++i < n && format[i] != '"') {
            }
            continue;
        }
        if (ch == '\\' || ch == '_' || ch == '*') {  // an escaped, padding or fill character follows
            ++i;
            continue;
        }
        // Bracketed parts such as colours or locales are skipped; only one made of a single
        // repeated letter h, m or s, such as [h] or [mm], marks an elapsed duration.
        if (ch == '[') {
            const qsizetype close = format.indexOf(']', i);
            if (close < 0) break;
            const QString inner = format.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count('h') == inner.size() || inner.count('m') == inner.size() ||
                                     inner.count('s') == inner.size()))
                elapsed = time = true;
            i = close;
            continue;
        }
        const QChar c = ch.toLower();
        // AM/PM markers are stepped over so that their letters count for nothing.
        if (c == 'a') {
            if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) i += 4;
            else if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) i += 2;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h') {
            time = true;
        } else if (c == 'm') {
            month = true;
        } else if (c == 's') {
            // Seconds followed by a point and zeros set the fraction digits, at most three:
            // "ss.00" gives 2, "ss.0000" gives 3.
            time = true;
            qsizetype j = i;
            while (j < n && format[j].toLower() == 's') ++j;
            if (j < n && format[j] == '.') {
                int zeros = 0;
                while (j + 1 < n && format[j + 1] == '0') ++j, ++zeros;
                decimals = std::max(decimals, std::min(zeros, 3));
            }
            i = j;
        }
    }
    NumberShape shape;
    // Duration outranks the rest: "yyyy-mm-dd hh:mm" gives DateTime, "mm:ss" Time, "mmm" Date,
    // "0.00" stays Number.
    if (elapsed) shape.kind = NumberShape::Duration;
    else if (date && time) shape.kind = NumberShape::DateTime;
    else if (date) shape.kind = NumberShape::Date;
    else if (time) shape.kind = NumberShape::Time;
    else if (month) shape.kind = NumberShape::Date;
    shape.decimals = std::uint8_t(decimals);
    return shape;
}

bool IsDateFormat(const QString& format) { return ShapeOfFormat(format).kind != NumberShape::Number; }

// Infinity and NaN give an empty text, whole numbers their digits, two-decimal amounts a short
// fixed form, anything else 15 significant digits with no exponent.
QString NumberText(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == 0) return QStringLiteral("0");
    // a whole number of at most 15 digits is held exactly: its digits
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return QString::number(qint64(value));
    // an amount in cents of at most 15 digits is the double nearest to its
    // decimal, so those 15 digits are what the rule below gives
    const double cents = std::nearbyint(value * 100);
    // Example 12.5: cents 1250, giving "12." then 5 with the trailing 0 dropped, so "12.5"; -0.05
    // gives "-0.05".
    if (std::fabs(cents) < 1e15 && cents / 100 == value) {
        const qint64 c = qint64(std::fabs(cents));
        char text[24];
        char* end = text;
        if (value < 0) *end++ = '-';
        end = std::to_chars(end, text + 20, c / 100).ptr;
        *end++ = '.';
        *end++ = char('0' + c / 10 % 10);
        if (c % 10 != 0) *end++ = char('0' + c % 10);
        return QString::fromLatin1(text, end - text);
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde±x" (as
    // printf's "%.14e", without its cost)
    char buf[40] = {};
    // buf holds a digit, the point, 14 digits, 'e' at index 16 and the signed exponent from index
    // 17; the digits are gathered without the point, and trailing zeros are dropped.
    std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;
    const int point = std::atoi(buf + 17) + 1;  // digits before the decimal point
    // the text is built in place and becomes a string once: at most a sign,
    // "0.", 323 zeros and 15 digits
    char text[360];
    int n = 0;
    if (value < 0) text[n++] = '-';
    // Example 1/3: "3.33333333333333e-01" gives point 0, so "0." then the 15 digits; 1e20 gives
    // digits "1" and point 21, so a 1 and 20 zeros.
    if (point <= 0) {
        text[n++] = '0';
        text[n++] = '.';
        std::memset(text + n, '0', size_t(-point));
        n += -point;
        std::memcpy(text + n, digits, size_t(count));
        n += count;
    } else if (point >= count) {
        std::memcpy(text + n, digits, size_t(count));
        n += count;
        std::memset(text + n, '0', size_t(point - count));
        n += point - count;
    } else {
        std::memcpy(text + n, digits, size_t(point));
        n += point;
        text[n++] = '.';
        std::memcpy(text + n, digits + point, size_t(count - point));
        n += count - point;
    }
    return QString::fromLatin1(text, n);
}

namespace {

const QDate k1900Base(1899, 12, 30);
const QDate k1904Base(1904, 1, 1);
const QDate kLastDay(9999, 12, 31);

// The real day of a day number; invalid for the 1900 system's days 0 and
// 60, which have none.
QDate RealDay(qint64 days, bool date1904) {
    if (date1904) return k1904Base.addDays(days);
    if (days == 0 || days == 60) return {};
    // Days before 60 are shifted by one because day 60 has no real date: day 1 is 1900-01-01 and
    // day 61 is 1900-03-01.
    return k1900Base.addDays(days < 60 ? days + 1 : days);
}

QString DayText(qint64 days, bool date1904) {
    // The two 1900-system days with no real date are shown as the text a worksheet shows.
    if (!date1904 && days == 0) return QStringLiteral("1900-01-00");
    if (!date1904 && days == 60) return QStringLiteral("1900-02-29");
    return RealDay(days, date1904).toString(QStringLiteral("yyyy-MM-dd"));
}

// A date or time value rounded to the unit of its format and split into
// days and the time of day. False for values shown as "####".
struct Serial {
    qint64 perSecond = 1;  // units of the time per second
    qint64 total = 0;      // the whole value in units
    qint64 days = 0;
    qint64 time = 0;       // units since midnight
};
bool SplitSerial(double v, NumberShape shape, bool date1904, Serial& s) {
    // Rejects negatives, NaN and anything past 9999-12-31. Rounding is to the unit of the shown
    // seconds, milliseconds for Date formats. Example 1.5 with a Time format and no decimals:
    // 86400 units a day, total 129600, days 1, time 43200, shown as 12:00:00. Rounding that
    // carries past the last day also fails.
    const qint64 lastDay = (date1904 ? k1904Base : k1900Base).daysTo(kLastDay);
    if (!(v >= 0) || v >= double(lastDay + 1)) return false;
    const int decimals = shape.kind == NumberShape::Date ? 3 : shape.decimals;
    for (int i = 0; i < decimals; ++i) s.perSecond *= 10;
    const qint64 perDay = 86400 * s.perSecond;
    s.total = std::llround(v * double(perDay));
    s.days = s.total / perDay;
    s.time = s.total % perDay;
    return s.days <= lastDay;
}

QString TimeText(qint64 units, qint64 perSecond) {
    const qint64 seconds = units / perSecond;
    // Hours do not wrap at 24, so a duration of 36 hours shows as 36:00:00.
    QString t = QStringLiteral("%1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (perSecond > 1) {
        const int digits = perSecond == 10 ? 1 : perSecond == 100 ? 2 : 3;
        t += '.' + QStringLiteral("%1").arg(units % perSecond, digits, 10, QLatin1Char('0'));
    }
    return t;
}

// Units of a millisecond or coarser convert exactly to milliseconds since midnight.
QTime TimeOfDay(qint64 units, qint64 perSecond) { return QTime::fromMSecsSinceStartOfDay(int(units * 1000 / perSecond)); }

// Non-date formats, and date values outside the range, are shown as plain numbers.
QString NumberCellText(double v, NumberShape shape, bool date1904) {
    Serial s;
    if (shape.kind == NumberShape::Number || !SplitSerial(v, shape, date1904, s)) return NumberText(v);
    switch (shape.kind) {
    case NumberShape::Date: return DayText(s.days, date1904);
    case NumberShape::DateTime: return DayText(s.days, date1904) + ' ' + TimeText(s.time, s.perSecond);
    case NumberShape::Time: return TimeText(s.time, s.perSecond);
    case NumberShape::Duration: return TimeText(s.total, s.perSecond);
    case NumberShape::Number: break;
    }
    return NumberText(v);
}

// Same split as NumberCellText but yields QDate, QDateTime or QTime; 1900-system days 0 and 60,
// and durations of a day or more, stay doubles.
QVariant NumberCellValue(double v, NumberShape shape, bool date1904) {
    Serial s;
    if (shape.kind == NumberShape::Number || !SplitSerial(v, shape, date1904, s)) return v;
    const QDate day = RealDay(s.days, date1904);
    switch (shape.kind) {
    case NumberShape::Date:
        if (day.isValid()) return day;
        break;
    case NumberShape::DateTime:
        if (day.isValid()) return QDateTime(day, TimeOfDay(s.time, s.perSecond));
        break;
    case NumberShape::Time: return TimeOfDay(s.time, s.perSecond);
    case NumberShape::Duration:
        if (s.days == 0) return TimeOfDay(s.time, s.perSecond);
        break;
    case NumberShape::Number: break;
    }
    return v;
}

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

}  // namespace

// Numbers are shown through the format of the cell's style.
QString CellText(const Sheet& sheet, int row, int column) {
    switch (sheet.Kind(row, column)) {
    case CellKind::Empty: return QString();
    case CellKind::Text: return sheet.Text(row, column);
    case CellKind::Boolean: return sheet.Boolean(row, column) ? kTrue : kFalse;
    case CellKind::Number: break;
    }
    return NumberCellText(sheet.Number(row, column), ShapeOfFormat(sheet.StyleAt(row, column).numberFormat),
                          sheet.Date1904());
}

QVariant CellValue(const Sheet& sheet, int row, int column) {
    switch (sheet.Kind(row, column)) {
    case CellKind::Empty: return QVariant();
    case CellKind::Text: return sheet.Text(row, column);
    case CellKind::Boolean: return sheet.Boolean(row, column);
    case CellKind::Number: break;
    }
    return NumberCellValue(sheet.Number(row, column), ShapeOfFormat(sheet.StyleAt(row, column).numberFormat),
                           sheet.Date1904());
}

// Text for a value already converted, such as one from CellValue; other types use QVariant's own
// conversion.
QString CellText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return NumberText(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? kTrue : kFalse;
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return value.toString();
    }
}

// ---------------------------------------------------------------- tables

int Table::ColumnIndex(const QString& name) const {
    // The heading and the name are both trimmed and compared ignoring case; the first match wins.
    const QString n = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].trimmed().compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Throws for the first name missing from the headings; otherwise returns the indexes in the order
// asked.
std::vector<int> Table::RequireColumns(const QStringList& names) const {
    std::vector<int> result;
    for (const QString& n : names) {
        const int i = ColumnIndex(n);
        if (i < 0) throw XlsError(QStringLiteral("工作表的第一行中没有列“%1”。").arg(n));
        result.push_back(i);
    }
    return result;
}

QVariant Table::Value(int row, int column) const {
    // Data row `row` is sheet row row + 1, the first sheet row being the headings; number cells
    // use the shape cached for their style id.
    if (sheet_->Kind(row + 1, column) != CellKind::Number) return CellValue(*sheet_, row + 1, column);
    return NumberCellValue(sheet_->Number(row + 1, column), shapes_[size_t(sheet_->StyleIdAt(row + 1, column))],
                           sheet_->Date1904());
}

QString Table::Text(int row, int column) const {
    // one look-up of the cell; a text cell shares the sheet's string
    const Sheet::Cell* cell = sheet_->CellAt(row + 1, column);
    if (!cell) return QString();
    switch (cell->kind) {
    case CellKind::Empty: return QString();
    case CellKind::Text: {
        // a shared string is made into a text once, then shared by every
        // cell that holds it (a column of a few values repeated over many
        // rows costs a few texts)
        const int id = sheet_->SharedTextId(*cell);
        // A negative id means the text is not a shared string, so it is built on every call.
        if (id < 0) return sheet_->CellString(*cell).toString();
        // The cache is sized on first use; a null entry means its text is not yet built.
        if (sharedTexts_.empty()) sharedTexts_.resize(size_t(sheet_->SharedTextCount()));
        QString& text = sharedTexts_[size_t(id)];
        if (text.isNull()) text = sheet_->CellString(*cell).toString();
        return text;
    }
    // A Boolean cell keeps its value as a number.
    case CellKind::Boolean: return sheet_->CellNumber(*cell) != 0 ? kTrue : kFalse;
    case CellKind::Number: break;
    }
    return NumberCellText(sheet_->CellNumber(*cell), shapes_[cell->style], sheet_->Date1904());
}

QString Table::TrimmedText(int row, int column) const {
    QString text = Text(row, column);
    // Only texts with white space at either end are trimmed; the others are returned as they are.
    if (!text.isEmpty() && (text.at(0).isSpace() || text.at(text.size() - 1).isSpace())) return text.trimmed();
    return text;
}

// True for number cells whose format is not a date, time or duration.
bool Table::IsNumber(int row, int column) const {
    return sheet_->Kind(row + 1, column) == CellKind::Number &&
           shapes_[size_t(sheet_->StyleIdAt(row + 1, column))].kind == NumberShape::Number;
}

Table ReadTable(const Sheet& sheet) {
    Table t;
    t.sheet_ = &sheet;
    // Formats are parsed once per style so that cells look their shape up by style id.
    for (int id = 0; id < sheet.StyleCount(); ++id) t.shapes_.push_back(ShapeOfFormat(sheet.StyleById(id).numberFormat));
    const int columns = sheet.UsedColumnCount();
    // The heading row is not counted; a sheet with no used rows gives 0.
    t.rowCount_ = std::max(0, sheet.UsedRowCount() - 1);
    for (int c = 0; c < columns; ++c) {
        QString heading = CellText(sheet, 0, c);
        // An empty heading becomes F and its one-based column number: the third column gives F3.
        if (heading.isEmpty()) heading = QStringLiteral("F%1").arg(c + 1);
        t.columns << heading;
    }
    return t;
}

Table ReadTable(const Workbook& book, const QString& tableName) {
    // Throws when the name does not resolve to a sheet.
    const int i = FindJetTable(book, tableName);
    if (i < 0) throw XlsError(QStringLiteral("工作簿中没有工作表“%1”。").arg(tableName));
    return ReadTable(book.sheet(i));
}

}  // namespace xls
