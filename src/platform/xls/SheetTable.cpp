#include "platform/xls/SheetTable.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace xls {

QString JetTableName(const QString& sheetName) {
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
    return names;
}

int FindJetTable(const Workbook& book, const QString& tableName) {
    QString t = tableName.trimmed();
    if (t.startsWith('[') && t.endsWith(']')) t = t.mid(1, t.size() - 2);
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\'')) t = t.mid(1, t.size() - 2).replace("''", "'");
    if (!t.endsWith('$')) return -1;
    t.chop(1);
    for (int i = 0; i < book.SheetCount(); ++i)
        if (book.sheet(i).Name().compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IsDateFormat(const QString& format) {
    bool quoted = false, bracket = false;
    for (QChar ch : format) {
        if (ch == '"') quoted = !quoted;
        else if (!quoted && ch == '[') bracket = true;
        else if (!quoted && ch == ']') bracket = false;
        else if (!quoted && !bracket && QStringLiteral("ymdhsYMDHS").contains(ch)) return true;
    }
    return false;
}

QString CellText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e19) return QString::number(d, 'f', 0);
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return value.toString();
    }
}

int Table::ColumnIndex(const QString& name) const {
    const QString n = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].trimmed().compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

std::vector<int> Table::RequireColumns(const QStringList& names) const {
    std::vector<int> result;
    for (const QString& n : names) {
        const int i = ColumnIndex(n);
        if (i < 0) throw XlsError(QStringLiteral("工作表的第一行中没有列“%1”。").arg(n));
        result.push_back(i);
    }
    return result;
}

QString Table::Text(int row, int column) const { return CellText(Value(row, column)); }

namespace {

QVariant CellValue(const Sheet& s, int r, int c) {
    switch (s.Kind(r, c)) {
    case CellKind::Empty: return QVariant();
    case CellKind::Text: return s.Text(r, c);
    case CellKind::Number: break;
    }
    const double v = s.Number(r, c);
    const QString& f = s.StyleAt(r, c).numberFormat;
    if (!IsDateFormat(f)) return v;
    const QDate base(1899, 12, 30);
    const double days = std::floor(v);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround((v - days) * 86400000.0)) % 86400000);
    const bool hasDate = f.contains('y', Qt::CaseInsensitive) || f.contains('d', Qt::CaseInsensitive);
    const bool hasTime = f.contains('h', Qt::CaseInsensitive) || f.contains('s', Qt::CaseInsensitive);
    if (hasDate && hasTime) return QDateTime(base.addDays(qint64(days)), time);
    if (!hasDate && hasTime) return time;
    return base.addDays(qint64(days));
}

}  // namespace

Table ReadTable(const Sheet& sheet) {
    Table t;
    const int columns = sheet.UsedColumnCount();
    const int rows = sheet.UsedRowCount();
    for (int c = 0; c < columns; ++c) {
        QString heading = CellText(CellValue(sheet, 0, c));
        if (heading.isEmpty()) heading = QStringLiteral("F%1").arg(c + 1);
        t.columns << heading;
    }
    t.rows.reserve(size_t(std::max(0, rows - 1)));
    for (int r = 1; r < rows; ++r) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row[size_t(c)] = CellValue(sheet, r, c);
        t.rows.push_back(std::move(row));
    }
    return t;
}

Table ReadTable(const Workbook& book, const QString& tableName) {
    const int i = FindJetTable(book, tableName);
    if (i < 0) throw XlsError(QStringLiteral("工作簿中没有工作表“%1”。").arg(tableName));
    return ReadTable(book.sheet(i));
}

}  // namespace xls
