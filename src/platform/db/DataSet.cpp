/*
 * A Qt table model over the rows of one SELECT, held in a CellStore and read either straight
 * through SQLite's or libpq's interface on the connection's handle or through Qt's driver; Result
 * gathers each read and turns NUMERIC amounts into Money as it goes. Open and Requery read through
 * Load and hand the result to Take, which resets the model but keeps each field's display
 * settings; StartOn registers the data set on its connection. A cursor (current_, bof_, eof_)
 * moves over the rows, and Edit, Append, Post and Delete write the current row back to the base
 * table named by SetBaseTable, each UPDATE and DELETE guarded by the values read. The OpenIn…Of
 * methods share another data set's CellStore through rows_ until a change calls OwnCells to copy
 * it.
 */
#include "platform/db/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"
#include "platform/db/PgApi.h"
#include "platform/db/SqliteApi.h"
#include "platform/db/TextMatch.h"

namespace db {

namespace {
// Compared against typeId() throughout to tell an amount from any other number.
const int kMoneyType = qMetaTypeId<Money>();
}  // namespace

QString DefaultText(const QVariant& value) {
    // An invalid or null value shows as the empty text, so a null cell and an empty text look
    // alike.
    if (!value.isValid() || value.isNull()) return QString();
    if (value.typeId() == kMoneyType) return value.value<Money>().ToGeneral();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Fifteen significant digits hide the last bits of a sum: 0.1 + 0.2 shows as "0.3", not
        // "0.30000000000000004".
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString("yyyy-MM-dd");
    case QMetaType::QDateTime: {
        // a day without a time of day shows as the day alone
        const QDateTime at = value.toDateTime();
        if (at.time() == QTime(0, 0)) return at.date().toString("yyyy-MM-dd");
        return at.toString("yyyy-MM-dd HH:mm:ss");
    }
    default:
        return value.toString();
    }
}

namespace {

// Money counts as a number here, Bool and texts do not; this decides right alignment and whether
// two values compare as numbers.
bool IsNumericType(int typeId) {
    switch (typeId) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return typeId == kMoneyType;
    }
}

// The value as an amount when it is one: a Money, a number, or a decimal text.
std::optional<Money> AmountOf(const QVariant& v) {
    // A text goes through FromDecimal, a number through FromVariant; a DbError from either, as for
    // a text that is no decimal, gives no amount instead of leaving the function. A date or bytes
    // give none too.
    try {
        if (v.typeId() == QMetaType::QString) return Money::FromDecimal(v.toString());
        if (IsNumericType(v.typeId())) return Money::FromVariant(v);
    } catch (const DbError&) {
    }
    return std::nullopt;
}

// A number of a column of decimal numbers that is an amount: a whole number
// of fen, give or take the last bits of a double that SQL added up.
std::optional<Money> AmountOfDouble(double d) {
    // Example: 12.34 * 100 is 1233.9999999999998, which lies within 1e-6 of 1234, so it is 1234
    // fen; 0.125 * 100 is 12.5, half a fen off, so it stays a double. The 9e15 bound keeps the
    // value among doubles that are exact whole numbers and within int64.
    const double fen = d * 100.0;
    if (!std::isfinite(fen) || std::abs(fen) > 9e15) return std::nullopt;
    const double whole = std::round(fen);
    // The allowed distance grows with the size: for 1e12 fen it is 10 fen's worth of 1e-11, i.e.
    // 0.01, so large sums keep their amount despite rounding.
    if (std::abs(fen - whole) > std::max(1e-6, std::abs(fen) * 1e-11)) return std::nullopt;
    return Money::FromFen(std::int64_t(whole));
}

std::optional<Money> AmountOfWhole(qlonglong y) {
    // The bound keeps y * 100 far from int64's limit; example: 7 becomes 700 fen.
    if (std::abs(y) > 9'000'000'000'000LL) return std::nullopt;
    return Money::FromFen(y * 100);
}

// A value of a column of decimal numbers as a cell keeps it: an amount as
// Money, any other number as a double.
QVariant DecimalCell(const QVariant& v) {
    // A text that FromExactDecimal accepts becomes Money, another number text a double; a double
    // or a whole number becomes Money when it is a whole number of fen or yuan; anything else is
    // kept as it came.
    std::optional<Money> m;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        if ((m = Money::FromExactDecimal(text))) break;
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : v;  // SQLite keeps a text that is no number as it is
    }
    case QMetaType::Double:
        m = AmountOfDouble(v.toDouble());
        break;
    case QMetaType::Int: case QMetaType::LongLong:
        m = AmountOfWhole(v.toLongLong());
        break;
    default:
        break;
    }
    return m ? QVariant::fromValue(*m) : v;
}

// The type Qt's SQLite driver gives a column: by its declared type, else by
// the kind of its first value (none for no rows).
int SqliteColumnType(sqlite3_stmt* s, int column, bool hasRow) {
    // The declared type is compared lower-cased: "numeric(10,2)" starts with numeric and gives
    // Double; a declared type not listed, such as "varchar(20)" or "date", gives QString. A
    // computed column has no declared type and takes the storage class of its value on the first
    // row.
    const QString declared = QString::fromUtf8(sqlite3_column_decltype(s, column)).toLower();
    if (!declared.isEmpty()) {
        if (declared == QLatin1String("integer") || declared == QLatin1String("int")) return QMetaType::Int;
        if (declared == QLatin1String("double") || declared == QLatin1String("float") ||
            declared == QLatin1String("real") || declared.startsWith(QLatin1String("numeric")))
            return QMetaType::Double;
        if (declared == QLatin1String("blob")) return QMetaType::QByteArray;
        if (declared == QLatin1String("boolean") || declared == QLatin1String("bool")) return QMetaType::Bool;
        return QMetaType::QString;
    }
    switch (hasRow ? sqlite3_column_type(s, column) : SQLITE_NULL) {
    case SQLITE_INTEGER: return QMetaType::Int;
    case SQLITE_FLOAT: return QMetaType::Double;
    case SQLITE_BLOB: return QMetaType::QByteArray;
    case SQLITE_TEXT: return QMetaType::QString;
    default: return QMetaType::UnknownType;
    }
}

// Whether a column holds amounts, by its declared type: NUMERIC with two
// decimals does, another declared number does not, a computed column is
// decided by its values (see DataSet::Result::Finish).
enum class AmountColumn : char { Unknown, Yes, No };

AmountColumn SqliteAmountColumn(sqlite3_stmt* s, int column) {
    // Blanks are removed so that "NUMERIC(10, 2)" matches as "numeric(10,2)" (Yes);
    // "decimal(12,4)" gives No, a bare "numeric" or no declared type gives Unknown.
    QString declared = QString::fromUtf8(sqlite3_column_decltype(s, column)).toLower();
    declared.remove(QLatin1Char(' '));
    if (declared.startsWith(QLatin1String("numeric(")) || declared.startsWith(QLatin1String("decimal(")))
        return declared.endsWith(QLatin1String(",2)")) ? AmountColumn::Yes : AmountColumn::No;
    if (declared == QLatin1String("real") || declared == QLatin1String("double") || declared == QLatin1String("float"))
        return AmountColumn::No;
    return AmountColumn::Unknown;
}

// A value of an amount column as the amount it stands for, when it is one.
std::optional<Money> DeclaredAmount(const QVariant& v) {
    // Used only for columns declared with two decimals; a value neither parse accepts comes back
    // as none and Decimal keeps the raw value.
    try {
        if (v.typeId() == QMetaType::QString) return Money::FromDecimal(v.toString());
        return Money::FromVariant(v);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// A declared amount that SQLite holds as a double, as DeclaredAmount gives
// it (the shortest text of the double rounded half up to the fen). Below a
// trillion yuan a double within a thousandth of a fen of a whole fen is that
// fen: its shortest text lies far closer to it than half a fen, so the text
// need not be made.
std::optional<Money> DeclaredAmountOfDouble(double d) {
    // Example: 19.99 * 100 is 1998.9999999999998, within a thousandth of 1999, so the amount is
    // 1999 fen without building any text. Beyond 1e14 fen, or further off, DeclaredAmount makes
    // the text and rounds it.
    const double fen = d * 100.0;
    if (std::isfinite(fen) && std::abs(fen) <= 1e14) {
        const double whole = std::round(fen);
        if (std::abs(fen - whole) <= 1e-3) return Money::FromFen(std::int64_t(whole));
    }
    return DeclaredAmount(QVariant(d));
}

// The number of decimals is the count of characters after the dot: "0" gives 0, "0.0" gives 1,
// "#,##0.00" gives 2.
QString FormatNumber(const QVariant& value, const QString& format) {
    // Only the fixed-decimals pictures ("0", "0.0", "0.00", "#,##0.00") occur.
    const int dot = format.indexOf('.');
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    if (decimals == 2) {
        // an amount: exact to the fen
        const auto m = AmountOf(value);
        // A value that is no amount, such as a text that is no decimal, shows as its plain text,
        // unformatted.
        if (!m) return DefaultText(value);
        return format.contains(',') ? m->ToGrouped() : m->ToFixed();
    }
    bool ok = value.typeId() == kMoneyType;
    const double v = ok ? value.value<Money>().ToDouble() : value.toDouble(&ok);
    if (!ok) return DefaultText(value);
    const double scale = std::pow(10.0, decimals);
    // Rounds half away from zero on the magnitude: 2.25 with "0.0" gives round(22.5) = 23, so
    // "2.3", and -2.25 gives "-2.3".
    double rounded = std::round(std::abs(v) * scale) / scale;
    if (v < 0) rounded = -rounded;
    QString text = QString::number(rounded, 'f', decimals);
    if (format.contains(',')) {
        // The sign is taken off first so that no comma lands after it; then a comma goes before
        // each group of three digits left of the dot, right to left: "1234567.5" becomes
        // "1,234,567.5".
        const bool neg = text.startsWith('-');
        if (neg) text.remove(0, 1);
        int intEnd = text.indexOf('.');
        if (intEnd < 0) intEnd = text.size();
        for (int i = intEnd - 3; i > 0; i -= 3) text.insert(i, ',');
        if (neg) text.prepend('-');
    }
    return text;
}

bool SameValue(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    // A null equals only another null.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // When either side is Money both are compared as amounts, as long as both convert; otherwise
    // the checks below decide.
    if (a.typeId() == kMoneyType || b.typeId() == kMoneyType) {
        const auto ma = AmountOf(a), mb = AmountOf(b);
        if (ma && mb) return *ma == *mb;
    }
    // Two plain numbers compare by value, so an Int 5 equals a Double 5.0.
    if (IsNumericType(a.typeId()) && IsNumericType(b.typeId()) && a.typeId() != kMoneyType && b.typeId() != kMoneyType)
        return a.toDouble() == b.toDouble();
    // Anything else compares by its shown text, so a QDate equals the text "2024-09-04"; the case
    // is ignored only on request.
    const QString sa = DefaultText(a), sb = DefaultText(b);
    return sa.compare(sb, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

}  // namespace

// Without a connection of its own the data set uses Connection::Main() at each use.
DataSet::DataSet(QObject* parent, Connection* connection) : QAbstractTableModel(parent), connection_(connection) {}

DataSet::~DataSet() { Unregister(); }

void DataSet::Unregister() {
    // registeredOn_ is the connection StartOn registered on, which may differ from what
    // connection() returns now that Main() may have changed.
    if (registeredOn_) registeredOn_->Unregister(this);
    registeredOn_ = nullptr;
}

Connection* DataSet::connection() const {
    // Resolved at every call, so a data set with no connection of its own follows the latest
    // SetMain; with neither, every action throws DbError.
    Connection* c = connection_ ? connection_ : Connection::Main();
    if (!c) throw DbError(QStringLiteral("数据库没有连接。"));
    return c;
}

void DataSet::SetSql(const QString& sql, const QVariantList& binds) {
    // Only stored: the text and binds take effect at the next Open or Requery.
    sql_ = sql;
    binds_ = binds;
}

void DataSet::SetBaseTable(const QString& table, const QStringList& keyFields, const QString& generatedKey) {
    // Identifier runs on every name before any member changes, so should it throw, the previous
    // table, keys and generated key stay.
    Identifier(table);
    for (const QString& k : keyFields) Identifier(k);
    if (!generatedKey.isEmpty()) Identifier(generatedKey);
    table_ = table;
    keys_ = keyFields;
    generatedKey_ = generatedKey;
}

void DataSet::Open(const QString& sql, const QVariantList& binds) {
    SetSql(sql, binds);
    Open();
}

void DataSet::Open() {
    // the rows read before, when no other data set shares them, leave their
    // memory to the new ones
    std::shared_ptr<CellStore> spare = cells_.use_count() == 1 ? cells_ : nullptr;
    Close();
    Connection* c = connection();
    // Registered only after a read that succeeded; when Load throws, the data set stays closed and
    // on no connection.
    Load(c, std::move(spare));
    StartOn(c);
}

void DataSet::StartOn(Connection* c) {
    registeredOn_ = c;
    // Registration lets the connection make this data set read its rows again after a lost
    // connection or a failed transaction.
    c->Register(this);
    // A new read starts on the first row, bof_ set, and eof_ set only for no rows.
    SetCurrent(0);
    eof_ = rowCount_ == 0;
    bof_ = true;
    emit Opened();
}

void DataSet::Requery() {
    // A closed data set has no SQL to run again, so nothing happens.
    if (state_ == State::Inactive) return;
    // the current row, to come back to it: by its key, or, without one, by
    // every value it held
    const bool hadRow = HasCurrentRow() && state_ != State::Insert;
    const bool hadRows = rowCount_ > 0;
    QList<int> columns;
    QVariantList held;
    if (hadRow) {
        // All key fields must be among the columns to match by key; with one missing, or no keys,
        // every column is matched instead.
        for (const QString& k : keys_) {
            const int c = FieldIndex(k);
            if (c < 0) {
                columns.clear();
                break;
            }
            columns << c;
        }
        if (columns.isEmpty())
            for (int c = 0; c < fields_.size(); ++c) columns << c;
        for (int c : std::as_const(columns))
            held << (state_ == State::Edit && !original_.empty() ? original_[c] : Cell(current_, c));
    }
    const QStringList heldFields = fields_;
    Load(connection());
    // a row that is gone leaves none current: a write that follows refuses
    // instead of falling onto a neighbour
    int row = hadRows ? -1 : 0;
    // A read that brought other columns finds no old row, since the held values belong to other
    // column positions.
    if (hadRow && fields_ == heldFields) {
        for (int r = 0; r < rowCount_ && row < 0; ++r) {
            bool all = true;
            // Cells are compared with SameValue and case kept; the first row matching every held
            // value becomes current.
            for (int i = 0; i < columns.size() && all; ++i) all = SameValue(Cell(r, columns[i]), held[i], false);
            if (all) row = r;
        }
    }
    // Example: with the current row's key 42 gone from the new rows, row stays -1 and LoseCurrent
    // leaves no current row; with no rows before, row is 0 and the first row is current.
    if (row >= 0 || rowCount_ == 0) {
        SetCurrent(row);
        eof_ = rowCount_ == 0;
        bof_ = rowCount_ == 0 || current_ == 0;
    } else {
        LoseCurrent();
    }
    // Slots of Opened can read rereading_ to tell a reread from a new open.
    rereading_ = true;
    emit Opened();
    rereading_ = false;
}

void DataSet::RequeryAfterDelete() {
    const int row = current_;
    Requery();
    // After a delete the same position is taken again, moved up when it is past the end: row 5 of
    // 6 deleted leaves 5 rows, so row 4 becomes current. A current row already lost before (row
    // -1) is not replaced.
    if (!HasCurrentRow() && rowCount_ > 0 && row >= 0) MoveTo(std::min(row, rowCount_ - 1));
}

void DataSet::LoseCurrent() {
    // current_ -1 makes RequireCurrentRow throw, and bof_ and eof_ are both false while no row is
    // current.
    current_ = -1;
    eof_ = bof_ = false;
    emit CurrentChanged(current_);
}

void DataSet::RequireCurrentRow(const QString& message) const {
    // Only with rows: an empty data set always passes, with current_ 0.
    if (rowCount_ > 0 && current_ < 0) throw DbError(message);
}

// The columns and rows of one read.
struct DataSet::Result {
    QStringList fields;
    std::vector<char> numeric;  // a number type, or numbers met in it
    std::vector<char> decimal;  // decimal numbers: amounts are kept as Money
    std::vector<AmountColumn> amount;
    std::vector<char> moneys, doubles;  // what a computed column met
    CellStore cells;
    int rows = 0;
    // or the cells of another data set, its rows in this order
    std::shared_ptr<CellStore> shared;
    std::vector<int> sharedRows;
    // the store of the rows read before, to take these in its memory
    std::shared_ptr<CellStore> spare;

    void StartCells(int columns) {
        // The previous store is reused at most once: it is moved out and the pointer dropped.
        if (!spare) {
            cells = CellStore(columns);
            return;
        }
        spare->Reuse(columns);
        cells = std::move(*spare);
        spare.reset();
    }

    void AddField(const QString& name, int type, AmountColumn kind = AmountColumn::Unknown) {
        fields << name;
        numeric.push_back(IsNumericType(type));
        // NUMERIC (its exact text on PostgreSQL, a double or a whole number
        // on SQLite), floating point, computed numbers; a declared number
        // that is no amount stays a number
        decimal.push_back(type == QMetaType::Double && kind != AmountColumn::No);
        amount.push_back(kind);
        moneys.push_back(false);
        doubles.push_back(false);
    }
    void Add(int column, QVariant v) {
        // A null goes in as it is; any numeric value met sets the column numeric, so a text column
        // holding numbers still aligns right.
        if (!v.isNull()) {
            if (decimal[column]) v = Decimal(column, v);
            if (IsNumericType(v.typeId())) numeric[column] = true;
        }
        cells.AddValue(v);
    }
    QVariant Decimal(int column, const QVariant& v) {
        // A declared amount column keeps each value that converts as Money and any other as it
        // came.
        if (amount[column] == AmountColumn::Yes) {
            if (const auto m = DeclaredAmount(v)) return QVariant::fromValue(*m);
            return v;
        }
        QVariant cell = DecimalCell(v);
        (cell.typeId() == kMoneyType ? moneys : doubles)[column] |= IsNumericType(cell.typeId());
        return cell;
    }
    void AddSqliteNumber(int column, std::optional<Money> m, const QVariant& plain) {
        numeric[column] = true;
        // The caller's guess m is replaced for a declared amount column by the declared rules,
        // which round half up to the fen instead of demanding a whole fen.
        if (decimal[column] && amount[column] == AmountColumn::Yes)
            m = plain.typeId() == QMetaType::Double ? DeclaredAmountOfDouble(plain.toDouble()) : DeclaredAmount(plain);
        if (m) {
            // An amount goes into the store as its fen. moneys is marked for declared columns too,
            // but Finish skips those.
            moneys[column] = true;
            return cells.AddMoneyFen(m->Fen());
        }
        // A number of a decimal column that is no amount marks the column as having met doubles.
        if (decimal[column]) doubles[column] = true;
        cells.AddValue(plain);
    }
    // The columns of a result of libpq; false, taking nothing, when one is
    // of a type only Qt's driver reads.
    std::vector<int> pgTypes;
    std::vector<unsigned> pgOids;
    std::vector<std::pair<QByteArray, QVariant>> timestamps;  // of each column, the last read and its value
    bool PostgresColumns(const PGresult* result) {
        const int n = PQnfields(result);
        // Every column is checked before any is added, so a refusal leaves the Result empty and
        // Load reads through Exec instead.
        for (int i = 0; i < n; ++i)
            if (!PgReadsDirectly(PQftype(result, i))) return false;
        for (int i = 0; i < n; ++i) {
            pgOids.push_back(PQftype(result, i));
            pgTypes.push_back(PgColumnType(pgOids[i]));
            // NUMERIC(p,s) keeps s in the low half of its modifier, past its
            // 4-byte header; a computed number has none
            const int modifier = PQfmod(result, i);
            // Example: NUMERIC(12,2) has modifier ((12 << 16) | 2) + 4 = 786438; minus 4 is
            // 786434, whose low half is 2, so the column holds amounts. A bare NUMERIC has -1 and
            // is Unknown.
            const int scale = pgOids[i] == kPgNumeric && modifier != -1 ? ((modifier - 4) & 0xffff) : -1;
            AddField(QString::fromUtf8(PQfname(result, i)), pgTypes[i],
                     scale == 2 ? AmountColumn::Yes : scale >= 0 ? AmountColumn::No : AmountColumn::Unknown);
        }
        StartCells(n);
        return true;
    }
    void PostgresRow(const PGresult* result) {
        // Each call reads row 0 of the result it is handed, as ReadPostgres hands the rows one by
        // one.
        for (int i = 0; i < int(pgTypes.size()); ++i) AddPostgres(result, 0, i, pgTypes[i], pgOids[i]);
        ++rows;
    }
    // One value of PostgreSQL's text result as Qt's driver reads it (a
    // column of the type PgColumnType gives for oid), a text straight into
    // the arena.
    void AddPostgres(const PGresult* result, int row, int column, int type, unsigned oid) {
        // A null keeps the column's type.
        if (PQgetisnull(result, row, column)) return cells.AddNull(type);
        const char* text = PQgetvalue(result, row, column);
        const int size = PQgetlength(result, row, column);
        const QByteArray bytes = QByteArray::fromRawData(text, size);
        switch (type) {
        // PostgreSQL's text form of a boolean is "t" or "f".
        case QMetaType::Bool: return Add(column, QVariant(text[0] == 't'));
        case QMetaType::Int: return Add(column, QVariant(std::atoi(text)));
        case QMetaType::LongLong:  // a number that is not negative as qulonglong
            return Add(column, text[0] == '-' ? QVariant(bytes.toLongLong()) : QVariant(bytes.toULongLong()));
        case QMetaType::QDate:
            return Add(column, QVariant(QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate)));
        case QMetaType::QDateTime: return AddPgTimestamp(column, bytes);
        case QMetaType::Double:
            // NUMERIC goes through AddPgNumeric; the other floating-point types through PgDouble.
            if (oid == kPgNumeric) return AddPgNumeric(column, text, size);
            return Add(column, PgDouble(bytes));
        default:
            return cells.AddText(text, std::size_t(size));
        }
    }
    // A timestamp without zone as the driver gives it; a run of equal ones,
    // as a list of one bill date holds, made once.
    void AddPgTimestamp(int column, const QByteArray& text) {
        // The cache grows as columns are met; value.isNull() makes the first value of each column
        // parse even when its text equals the empty one held.
        if (timestamps.size() <= std::size_t(column)) timestamps.resize(std::size_t(column) + 1);
        auto& [last, value] = timestamps[std::size_t(column)];
        if (last != text || value.isNull()) {
            // A copy of the bytes, since text only points into the result's memory.
            last = QByteArray(text.constData(), text.size());
            // Example: five hundred rows of one bill date parse the timestamp once.
            value = QVariant(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
        }
        Add(column, value);
    }
    // NUMERIC as the driver gives it, its exact text; a whole number of fen
    // becomes the amount without making the text.
    void AddPgNumeric(int column, const char* text, int size) {
        // A column that is no decimal, such as NUMERIC(12,4), keeps the exact text the server
        // sent.
        if (!decimal[column]) return cells.AddText(text, std::size_t(size));
        // Up to 48 characters are widened on the stack, so no QString is made; a longer text goes
        // through Add.
        char16_t digits[48];
        if (size <= int(std::size(digits))) {
            // NUMERIC text is plain ASCII, so each byte is one UTF-16 unit.
            for (int i = 0; i < size; ++i) digits[i] = char16_t(static_cast<unsigned char>(text[i]));
            if (const auto m = Money::FromExactDecimal(QStringView(digits, size))) {
                numeric[column] = true;
                // moneys only matters to Finish for computed columns; a declared amount column is
                // never turned back into doubles.
                if (amount[column] != AmountColumn::Yes) moneys[column] = true;
                return cells.AddMoneyFen(m->Fen());
            }
        }
        // A text that is no exact amount of fen goes through Decimal: a declared amount rounds it
        // to the fen, another column takes a double.
        Add(column, QString::fromLatin1(text, size));
    }
    // A floating-point value as the driver reads it.
    static QVariant PgDouble(const QByteArray& text) {
        // PostgreSQL spells these special values in words; a text that parses as no number gives
        // an invalid QVariant.
        if (text.compare("NaN", Qt::CaseInsensitive) == 0) return qQNaN();
        if (text.compare("Infinity", Qt::CaseInsensitive) == 0) return qInf();
        if (text.compare("-Infinity", Qt::CaseInsensitive) == 0) return -qInf();
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // One value of SQLite as Qt's driver reads it (a whole number as
    // qlonglong, NULL as a null text), a text straight into the arena.
    void AddSqlite(sqlite3_stmt* s, int column) {
        // The storage class of this row's value decides, not the column's, so one SQLite column
        // may hold numbers in some rows and texts in others.
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER: {
            const qlonglong y = sqlite3_column_int64(s, column);
            // A number of a column that is no decimal goes straight into the store without a
            // QVariant.
            if (!decimal[column]) {
                numeric[column] = true;
                return cells.AddLongLong(y);
            }
            return AddSqliteNumber(column, AmountOfWhole(y), QVariant(y));
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(s, column);
            if (!decimal[column]) {
                numeric[column] = true;
                return cells.AddDouble(d);
            }
            return AddSqliteNumber(column, AmountOfDouble(d), QVariant(d));
        }
        case SQLITE_NULL:
            return cells.AddNull(QMetaType::QString);
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
            return cells.AddValue(QByteArray(bytes, sqlite3_column_bytes(s, column)));
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            const int size = sqlite3_column_bytes(s, column);
            // A decimal column that holds a text converts it: an exact decimal to Money, a number
            // text to a double, any other text kept.
            if (decimal[column]) return Add(column, QString::fromUtf8(text, size));
            return cells.AddText(text, std::size_t(size));
        }
        }
    }
    // A computed column is amounts when every number in it is a whole
    // number of fen; otherwise all of its numbers are numbers (a rate, an
    // average), never an amount in one row and a double in the next.
    void Finish() {
        for (int c = 0; c < int(fields.size()); ++c) {
            // Only computed columns that met both kinds are changed; a column of only amounts or
            // only doubles stays as read.
            if (!moneys[c] || !doubles[c] || amount[c] == AmountColumn::Yes) continue;
            for (int r = 0; r < rows; ++r) {
                const QVariant v = cells.Value(r, c);
                // Example: an average column that read 2.5 (250 fen, so Money) and 3.3333 (a
                // double) has its 2.5 turned back into the double 2.5.
                if (v.typeId() == kMoneyType) cells.SetValue(r, c, v.value<Money>().ToDouble());
            }
        }
    }
};

std::optional<std::vector<std::pair<qlonglong, int>>> DataSet::RowsByKey(const DataSet& rows,
                                                                          const QString& keyField) const {
    // The rows must come from another data set that is open.
    if (&rows == this || !rows.Active()) throw DbError(QStringLiteral("数据集没有打开。"));
    const int keyColumn = rows.FieldIndex(keyField);
    rows.RequireField(keyColumn, keyField);
    std::vector<std::pair<qlonglong, int>> keyed;
    keyed.reserve(std::size_t(rows.rowCount_));
    for (int r = 0; r < rows.rowCount_; ++r) {
        const QVariant key = rows.Cell(r, keyColumn);
        // A null key gives none, and the caller runs the SELECT instead.
        if (key.isNull()) return std::nullopt;
        // Keys are read as whole numbers; a text that is no number becomes 0, so two such rows
        // meet as a duplicate below.
        keyed.emplace_back(key.toLongLong(), r);
    }
    std::sort(keyed.begin(), keyed.end());
    const auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
    // Two rows with one key give none, as a key must name exactly one row.
    if (std::adjacent_find(keyed.begin(), keyed.end(), sameKey) != keyed.end()) return std::nullopt;
    return keyed;
}

std::vector<qlonglong> DataSet::ReadKeys(Connection& c, const Statement& keys) {
    std::vector<qlonglong> read;
    if (!c.IsPostgres()) {
        // On SQLite the read always goes through the engine's interface; the column callback needs
        // nothing, as only the first column is read.
        c.ReadSqlite(keys.text, keys.binds, [](sqlite3_stmt*, bool) {},
                     [&](sqlite3_stmt* s) { read.push_back(sqlite3_column_int64(s, 0)); });
        return read;
    }
    // On PostgreSQL a result without columns is refused, and a refused read goes through Exec
    // below.
    const bool direct = c.ReadPostgres(
        keys.text, keys.binds, [](const PGresult* result) { return PQnfields(result) > 0; },
        [&](const PGresult* result) {
            read.push_back(QByteArray::fromRawData(PQgetvalue(result, 0, 0), PQgetlength(result, 0, 0)).toLongLong());
        });
    if (direct) return read;
    read.clear();
    QSqlQuery q = c.Exec(keys.text, keys.binds);
    while (q.next()) read.push_back(q.value(0).toLongLong());
    return read;
}

// Reads the keys of `keys` in the order the statement returns them and takes rows' cells in that
// order, without reading the table again.
void DataSet::OpenInOrderOf(const Statement& select, const DataSet& rows, const QString& keyField,
                            const Statement& keys) {
    const auto keyed = RowsByKey(rows, keyField);
    if (!keyed) {
        Open(select);
        return;
    }
    const std::vector<qlonglong> read = ReadKeys(*rows.connection(), keys);
    std::vector<int> order;
    order.reserve(keyed->size());
    std::vector<bool> taken(keyed->size());
    for (const qlonglong key : read) {
        // Row -1 sorts before any row with that key, so lower_bound finds the key's only entry.
        const auto it = std::lower_bound(keyed->begin(), keyed->end(), std::pair<qlonglong, int>(key, -1));
        const std::size_t at = std::size_t(it - keyed->begin());
        // Example: rows with keys {3, 7, 9} and keys reading 9, 3, 7 give the rows of 9, 3, 7;
        // reading 9, 9, 7 stops at the second 9, and 4 stops at once.
        if (it == keyed->end() || it->first != key || taken[at]) break;
        taken[at] = true;
        order.push_back(it->second);
    }
    // Any key missing, extra or repeated means the two reads disagree, and the SELECT is run
    // instead.
    if (order.size() != keyed->size() || read.size() != keyed->size()) {
        Open(select);
        return;
    }
    TakeRowsOf(select, rows, order);
}

// Takes rows' cells in ascending key order; equal keys cannot occur, as RowsByKey refused them.
void DataSet::OpenInKeyOrderOf(const Statement& select, const DataSet& rows, const QString& keyField) {
    const auto keyed = RowsByKey(rows, keyField);
    if (!keyed) {
        Open(select);
        return;
    }
    std::vector<int> order;
    order.reserve(keyed->size());
    for (const auto& k : *keyed) order.push_back(k.second);
    TakeRowsOf(select, rows, order);
}

// Gives the view rows of rows in the order of the fields; none when a sort cell is of a kind
// CellStore does not order (Ordered::Other), or is a number while only texts are wanted.
std::optional<std::vector<int>> DataSet::SortedRows(const DataSet& rows, const QList<SortField>& fields,
                                                    bool textsOnly, NoValue noValue) const {
    if (&rows == this || !rows.Active()) throw DbError(QStringLiteral("数据集没有打开。"));
    const CellStore& cells = *rows.cells_;
    struct Key {
        int column;
        bool descending;
    };
    std::vector<Key> keys;
    for (const SortField& f : fields) {
        const int column = rows.FieldIndex(f.field);
        rows.RequireField(column, f.field);
        keys.push_back({column, f.descending});
    }
    std::vector<int> order(std::size_t(rows.rowCount_));
    for (int r = 0; r < rows.rowCount_; ++r) {
        order[std::size_t(r)] = r;
        for (const Key& k : keys) {
            const CellStore::Ordered kind = cells.OrderedAs(rows.StoreRow(r), k.column);
            if (kind == CellStore::Ordered::Other || (textsOnly && kind == CellStore::Ordered::Number))
                return std::nullopt;
        }
    }
    const bool noValueLast = noValue == NoValue::Last;
    // A stable sort keeps rows that are equal in every field in the order rows showed them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int x = rows.StoreRow(a), y = rows.StoreRow(b);
        for (const Key& k : keys) {
            int c = cells.Compare(x, y, k.column);
            if (c == 0) continue;
            // When either cell has no value the comparison is reversed, moving the cells without a
            // value to the other end from where Compare orders them; descending is applied after
            // that.
            if (noValueLast && (cells.OrderedAs(x, k.column) == CellStore::Ordered::None ||
                                cells.OrderedAs(y, k.column) == CellStore::Ordered::None))
                c = -c;
            return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

void DataSet::OpenInTextOrderOf(const Statement& select, const DataSet& rows, const QString& textField,
                                NoValue noValue) {
    // One text field, ascending.
    const auto order = SortedRows(rows, {{textField, false}}, true, noValue);
    if (!order) return Open(select);
    TakeRowsOf(select, rows, *order);
}

void DataSet::OpenInFieldOrderOf(const Statement& select, const DataSet& rows, const QList<SortField>& fields) {
    const auto order = SortedRows(rows, fields, false, NoValue::First);
    if (!order) return Open(select);
    TakeRowsOf(select, rows, *order);
}

// Builds the rows from given texts without running select; select is stored only for a later
// Requery. A null QString becomes a NULL cell.
void DataSet::OpenWithRows(const Statement& select, const QStringList& fields, const std::vector<QStringList>& rows) {
    Close();
    SetSql(select.text, select.binds);
    Connection* c = connection();
    Result r;
    for (const QString& field : fields) r.AddField(field, QMetaType::QString);
    r.cells = CellStore(int(fields.size()));
    for (const QStringList& row : rows) {
        // A row of the wrong width throws after Close, so the data set stays closed.
        if (row.size() != fields.size()) throw DbError(QStringLiteral("数据行的列数不对。"));
        for (const QString& text : row) {
            if (text.isNull()) {
                r.cells.AddNull(QMetaType::QString);
                continue;
            }
            r.cells.AddText(QStringView(text));
        }
    }
    r.rows = int(rows.size());
    Take(r);
    StartOn(c);
}

// An amount column takes only Money or null, any other column only a QString or null; any other
// value throws DbError and leaves the data set closed.
void DataSet::OpenWithRows(const Statement& select, const QStringList& fields, const QStringList& amounts,
                           const std::vector<QVariantList>& rows) {
    Close();
    SetSql(select.text, select.binds);
    Connection* c = connection();
    Result r;
    // SQLite reads every NULL as a null text; PostgreSQL as a null of its column's type
    std::vector<int> nullType;
    for (const QString& field : fields) {
        const bool amount = amounts.contains(field);
        r.AddField(field, amount ? QMetaType::Double : QMetaType::QString,
                   amount ? AmountColumn::Yes : AmountColumn::Unknown);
        // A null in an amount column gets the type PostgreSQL's driver gives it, Double; on
        // SQLite, as everywhere, a null text.
        nullType.push_back(amount && c && c->IsPostgres() ? QMetaType::Double : QMetaType::QString);
    }
    r.cells = CellStore(int(fields.size()));
    for (const QVariantList& row : rows) {
        if (row.size() != fields.size()) throw DbError(QStringLiteral("数据行的列数不对。"));
        for (int i = 0; i < int(row.size()); ++i) {
            const QVariant& v = row[i];
            if (IsNullValue(v)) r.cells.AddNull(nullType[std::size_t(i)]);
            else if (r.decimal[std::size_t(i)] && v.typeId() == kMoneyType) r.cells.AddMoneyFen(v.value<Money>().Fen());
            else if (!r.decimal[std::size_t(i)] && v.typeId() == QMetaType::QString)
                r.cells.AddText(QStringView(*static_cast<const QString*>(v.constData())));
            else throw DbError(QStringLiteral("数据行的值类型不对。"));
        }
    }
    r.rows = int(rows.size());
    Take(r);
    StartOn(c);
}

// Copies the column names and their numeric flags and shares rows' CellStore; rows that are a view
// of another store map through StoreRow. Example: rows showing store rows [4, 2, 0] with order [2,
// 0] give sharedRows [0, 4].
void DataSet::TakeRowsOf(const Statement& select, const DataSet& rows, const std::vector<int>& order) {
    Close();
    SetSql(select.text, select.binds);
    Connection* c = connection();
    Result r;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        // UnknownType marks nothing numeric or decimal; the flags come from rows just below.
        r.AddField(rows.fields_[i], QMetaType::UnknownType);
        r.numeric[std::size_t(i)] = rows.info_[std::size_t(i)].numeric;
    }
    // the rows stay where they are, shared
    r.shared = rows.cells_;
    r.sharedRows.reserve(order.size());
    for (const int row : order) r.sharedRows.push_back(rows.StoreRow(row));
    r.rows = int(order.size());
    Take(r);
    StartOn(c);
}

void DataSet::Load(Connection* c, std::shared_ptr<CellStore> spare) {
    Result r;
    r.spare = std::move(spare);
    if (c->IsPostgres()) {
        // PostgreSQL is read through libpq first; a refused read falls back to Qt's driver.
        const bool read = c->ReadPostgres(
            sql_, binds_, [&](const PGresult* result) { return r.PostgresColumns(result); },
            [&](const PGresult* result) { r.PostgresRow(result); });
        // else a statement of values or columns only Qt's driver reads
        if (!read) {
            QSqlQuery q = c->Exec(sql_, binds_);
            const QSqlRecord rec = q.record();
            const int n = rec.count();
            for (int i = 0; i < n; ++i) {
                // NUMERIC(p,s): the driver gives s as the precision, -1 for a
                // computed number
                const QSqlField f = rec.field(i);
                const int scale = f.precision();
                r.AddField(f.name(), f.metaType().id(),
                           scale == 2 ? AmountColumn::Yes : scale >= 0 ? AmountColumn::No : AmountColumn::Unknown);
            }
            r.StartCells(n);
            // rows is counted by the loop itself, once per row the query gives.
            for (; q.next(); ++r.rows)
                for (int i = 0; i < n; ++i) r.Add(i, q.value(i));
            // rows that stopped coming are a failure, not the end of the rows
            if (q.lastError().isValid()) c->Fail(q.lastError());
        }
    } else {
        int n = 0;
        c->ReadSqlite(
            sql_, binds_,
            [&](sqlite3_stmt* s, bool hasRow) {
                // The column callback runs once before any row, so n is set before the row
                // callback reads it.
                n = sqlite3_column_count(s);
                for (int i = 0; i < n; ++i)
                    r.AddField(QString::fromUtf8(sqlite3_column_name(s, i)).remove(QLatin1Char('"')),
                               SqliteColumnType(s, i, hasRow), SqliteAmountColumn(s, i));
                r.StartCells(n);
            },
            [&](sqlite3_stmt* s) {
                for (int i = 0; i < n; ++i) r.AddSqlite(s, i);
                ++r.rows;
            });
    }
    // Finish runs after the last row, once every value of a computed column is known.
    r.Finish();
    Take(r);
}

void DataSet::Take(Result& r) {
    // Any edit or insert in progress is dropped without being written.
    const bool wasEditing = Editing();
    beginResetModel();
    state_ = State::Browse;
    original_.clear();
    modified_.clear();
    appended_.clear();
    const int n = int(r.fields.size());
    std::vector<FieldInfo> oldInfo;
    oldInfo.swap(info_);
    const QStringList oldFields = fields_;
    fields_ = r.fields;
    index_.clear();
    info_.resize(n);
    for (int i = 0; i < n; ++i) {
        const QString& name = fields_[i];
        // Lower-cased for FieldIndex; when two columns share a name in any case, the first one is
        // found.
        if (!index_.contains(name.toLower())) index_.insert(name.toLower(), i);
        info_[i].numeric = r.numeric[i];
        // keep display settings a window made for a field of the same name
        const int old = oldFields.indexOf(name);
        if (old >= 0) {
            info_[i].label = oldInfo[old].label;
            info_[i].format = oldInfo[old].format;
            info_[i].visible = oldInfo[old].visible;
        }
    }
    // With rows_ empty the store rows are the view rows; with it filled, rows_ maps each view row
    // to a store row.
    if (r.shared) {
        cells_ = std::move(r.shared);
        rows_ = std::move(r.sharedRows);
    } else {
        cells_ = std::make_shared<CellStore>(std::move(r.cells));
        rows_.clear();
    }
    rowCount_ = r.rows;
    // Current row 0 for now; each caller sets the current row, bof_ and eof_ afterwards.
    current_ = 0;
    endResetModel();
    TellEditing(wasEditing);
}

void DataSet::TellEditing(bool wasEditing) {
    if (wasEditing != Editing()) emit EditingChanged(Editing());
}

void DataSet::Close() {
    // Unregisters even when already closed, so no registration outlives a close.
    Unregister();
    if (state_ == State::Inactive) return;
    const bool wasEditing = Editing();
    beginResetModel();
    // A new empty store instead of clearing the old one, which another data set may still share.
    cells_ = std::make_shared<CellStore>();
    rows_.clear();
    appended_.clear();
    rowCount_ = 0;
    current_ = 0;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    endResetModel();
    TellEditing(wasEditing);
    emit Closed();
}

// Matched without regard to case; -1 for a name that is no column.
int DataSet::FieldIndex(const QString& name) const { return index_.value(name.toLower(), -1); }

void DataSet::RequireField(int index, const QString& name) const {
    if (index < 0) throw DbError(QStringLiteral("数据集中没有字段 %1。").arg(name));
}

void DataSet::SetCurrent(int row) {
    // Example: SetCurrent(-1) with 5 rows gives row 0, SetCurrent(9) gives row 4; no rows gives
    // row 0.
    if (rowCount_ == 0) row = 0;
    else row = std::clamp(row, 0, rowCount_ - 1);
    current_ = row;
    // told also when the row stays the same number: the rows may have been
    // read again or one of them removed, and what shows the row shows it anew
    emit CurrentChanged(current_);
}

void DataSet::LeaveEdit() {
    // Moving drops an unsaved edit or insert; nothing is posted.
    if (state_ == State::Edit || state_ == State::Insert) Cancel();
}

void DataSet::First() {
    LeaveEdit();
    SetCurrent(0);
    bof_ = true;
    eof_ = rowCount_ == 0;
}

void DataSet::Last() {
    LeaveEdit();
    SetCurrent(rowCount_ - 1);
    eof_ = rowCount_ == 0;
    // bof_ is set only for no rows, even when the last row is also the first.
    bof_ = rowCount_ == 0;
}

void DataSet::Next() {
    LeaveEdit();
    // At the last row eof_ is set and the row stays, so a loop until eof_ visits the last row once
    // and then ends.
    if (current_ + 1 >= rowCount_) {
        eof_ = true;
        return;
    }
    SetCurrent(current_ + 1);
    bof_ = false;
}

void DataSet::Prior() {
    LeaveEdit();
    // At the first row bof_ is set and the row stays.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    SetCurrent(current_ - 1);
    eof_ = false;
}

void DataSet::MoveTo(int row) {
    LeaveEdit();
    SetCurrent(row);
    eof_ = rowCount_ == 0;
    bof_ = rowCount_ == 0 || current_ == 0;
}

bool DataSet::Locate(const QString& field, const QVariant& value, bool caseInsensitive) {
    return Locate(QStringList{field}, QVariantList{value}, caseInsensitive);
}

bool DataSet::Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive) {
    LeaveEdit();
    std::vector<int> cols;
    // Every field must be a column, even with no rows, or DbError.
    for (const QString& f : fields) {
        const int c = FieldIndex(f);
        RequireField(c, f);
        cols.push_back(c);
    }
    for (int r = 0; r < rowCount_; ++r) {
        bool all = true;
        for (size_t i = 0; i < cols.size() && all; ++i)
            all = SameValue(Cell(r, cols[i]), values.value(int(i)), caseInsensitive);
        if (all) {
            MoveTo(r);
            return true;
        }
    }
    return false;
}

bool DataSet::LocateKey(const QString& field, const QString& key) {
    LeaveEdit();
    const int c = FieldIndex(field);
    RequireField(c, field);
    // Example: "ab01" finds a cell "AB01"; only ASCII letters are folded, and null cells never
    // match.
    const QString folded = UpperAscii(key);
    for (int r = 0; r < rowCount_; ++r) {
        const QVariant cell = Cell(r, c);
        if (!cell.isNull() && UpperAscii(DefaultText(cell)) == folded) {
            MoveTo(r);
            return true;
        }
    }
    return false;
}

QVariant DataSet::Value(int row, int column) const {
    // Out of range gives an invalid QVariant instead of throwing.
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fields_.size()) return QVariant();
    return Cell(row, column);
}

CellStore::TextCell DataSet::Utf8(int row, int column, std::string_view& utf8) const {
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fields_.size()) return CellStore::TextCell::Null;
    // Goes through StoreRow so that a view over a shared store reads the right row.
    return cells_->Utf8(StoreRow(row), column, utf8);
}

QVariant DataSet::Value(const QString& field) const {
    const int c = FieldIndex(field);
    RequireField(c, field);
    // An unknown field throws even without rows; with no rows the value is invalid, and with the
    // current row lost DbError is thrown.
    if (rowCount_ == 0) return QVariant();
    RequireCurrentRow(NoCurrentRow());
    return Cell(current_, c);
}

QString DataSet::AsString(const QString& field) const { return DefaultText(Value(field)); }
Money DataSet::AsMoney(const QString& field) const { return Money::FromVariant(Value(field)); }
QVariant DataSet::Number(const QString& field) const {
    QVariant v = Value(field);
    // An amount is refused here so that it is never read as a double; AsMoney reads it.
    if (v.typeId() == kMoneyType)
        throw DbError(QStringLiteral("字段 %1 是金额，只能按金额读取。").arg(field));
    return v;
}
double DataSet::AsFloat(const QString& field) const { return Number(field).toDouble(); }
int DataSet::AsInteger(const QString& field) const { return Number(field).toInt(); }

QVariantList DataSet::Values(const QString& field) const {
    const int c = FieldIndex(field);
    RequireField(c, field);
    QVariantList values;
    values.reserve(rowCount_);
    for (int r = 0; r < rowCount_; ++r) values << Cell(r, c);
    return values;
}

void DataSet::SetValue(const QString& field, const QVariant& value) {
    const int c = FieldIndex(field);
    RequireField(c, field);
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("数据集不在编辑状态。"));
    // Only cells marked modified_ are written by Post.
    SetCell(current_, c, value);
    modified_[c] = true;
    emit dataChanged(index(current_, c), index(current_, c));
}

void DataSet::SetDisplayLabel(const QString& field, const QString& label) {
    const int c = FieldIndex(field);
    // An unknown field is ignored without error.
    if (c < 0) return;
    info_[c].label = label;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

QString DataSet::DisplayLabel(int column) const {
    if (column < 0 || column >= int(info_.size())) return QString();
    return info_[column].label.isEmpty() ? fields_[column] : info_[column].label;
}

void DataSet::SetFieldVisible(const QString& field, bool visible) {
    const int c = FieldIndex(field);
    if (c < 0) return;
    info_[c].visible = visible;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

bool DataSet::FieldVisible(int column) const {
    return column >= 0 && column < int(info_.size()) && info_[column].visible;
}

void DataSet::SetDisplayFormat(const QString& field, const QString& format) {
    const int c = FieldIndex(field);
    if (c < 0) return;
    info_[c].format = format;
    // The whole column is repainted, as each of its cells shows anew.
    if (rowCount_) emit dataChanged(index(0, c), index(rowCount_ - 1, c));
}

namespace {

// A date and time as SQLite holds it, ISO text with a "T" or a blank
// between day and time ("2024-09-04T10:15:30.000", "2024-09-30 00:00:00");
// none for any other text.
QDateTime StoredDateTime(const QString& text) {
    // Only the two exact lengths with T or a blank at position 10 are tried, so an ordinary text
    // is never parsed as a date.
    if ((text.size() != 19 && text.size() != 23) || (text[10] != u'T' && text[10] != u' ')) return {};
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

}  // namespace

QString DataSet::DisplayText(int row, int column) const {
    const QVariant v = Value(row, column);
    if (v.isNull()) return QString();
    const QString& format = info_[column].format;
    // A text with a format goes through FormatNumber, which shows a text that is no number
    // unchanged.
    if (!format.isEmpty() && (IsNumericType(v.typeId()) || v.typeId() == QMetaType::QString)) return FormatNumber(v, format);
    // a date and time read from SQLite shows as one read from PostgreSQL
    if (v.typeId() == QMetaType::QString)
        if (const QDateTime at = StoredDateTime(v.toString()); at.isValid()) return DefaultText(at);
    return DefaultText(v);
}

void DataSet::RequireBaseTable() const {
    if (table_.isEmpty()) throw DbError(QStringLiteral("数据集没有可写回的表。"));
}

void DataSet::Append() {
    if (state_ == State::Inactive) throw DbError(QStringLiteral("数据集没有打开。"));
    LeaveEdit();
    RequireBaseTable();
    // Touch makes a failed transaction read these rows again, so the unsaved row does not stay.
    connection()->Touch(this);
    beginInsertRows(QModelIndex(), rowCount_, rowCount_);
    // The store is copied first when it is shared or a view, so the new row changes no other data
    // set.
    OwnCells();
    cells_->AddEmptyRow();
    ++rowCount_;
    endInsertRows();
    original_.clear();
    // original_ is empty for an insert: there is no row read to restore or to hold against.
    modified_.assign(fields_.size(), false);
    state_ = State::Insert;
    SetCurrent(rowCount_ - 1);
    eof_ = bof_ = false;
    emit EditingChanged(true);
}

void DataSet::Edit() {
    if (state_ == State::Inactive) throw DbError(QStringLiteral("数据集没有打开。"));
    if (state_ == State::Edit || state_ == State::Insert) return;
    if (rowCount_ == 0) throw DbError(QStringLiteral("没有可修改的记录。"));
    RequireCurrentRow(NotSaved());
    RequireBaseTable();
    connection()->Touch(this);
    original_.clear();
    // Every cell as read: Cancel restores them, KeyWhere finds the row by its old key, and Post
    // checks nobody changed it meanwhile.
    for (int i = 0; i < fields_.size(); ++i) original_.push_back(Cell(current_, i));
    modified_.assign(fields_.size(), false);
    state_ = State::Edit;
    emit EditingChanged(true);
}

QString DataSet::KeyWhere(int row, QVariantList& binds) const {
    QStringList parts;
    for (const QString& k : keys_) {
        const int c = FieldIndex(k);
        RequireField(c, k);
        // While editing the key as read is used, so a key changed in the edit still finds the row.
        const QVariant v = (state_ == State::Edit && !original_.empty()) ? original_[c] : Cell(row, c);
        if (v.isNull()) {
            // Example: keys {id, line} with id 42 and line NULL give "id = ? AND line IS NULL"
            // with binds [42].
            parts << fields_[c] + " IS NULL";
        } else {
            parts << fields_[c] + " = ?";
            binds << v;
        }
    }
    if (parts.isEmpty()) throw DbError(QStringLiteral("表 %1 没有指定关键字段。").arg(table_));
    return parts.join(" AND ");
}

void DataSet::Post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    RequireCurrentRow(NotSaved());
    Connection* c = connection();
    c->Touch(this);
    QStringList cols;
    QVariantList binds;
    std::vector<int> changed;
    for (int i = 0; i < fields_.size(); ++i) {
        if (!modified_[i]) continue;
        // A generated key still null on insert is left out, so the database assigns it.
        if (!generatedKey_.isEmpty() && fields_[i].compare(generatedKey_, Qt::CaseInsensitive) == 0 &&
            state_ == State::Insert && Cell(current_, i).isNull())
            continue;
        cols << Identifier(fields_[i]);
        binds << Cell(current_, i);
        changed.push_back(i);
    }
    if (state_ == State::Insert) {
        QString sql;
        // With no column set, the row is inserted with the table's defaults.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << "?";
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, cols.join(", "), marks.join(", "));
        }
        const int keyCol = generatedKey_.isEmpty() ? -1 : FieldIndex(generatedKey_);
        // On PostgreSQL the generated key comes back through RETURNING; otherwise from
        // lastInsertId().
        if (keyCol >= 0 && c->IsPostgres()) {
            QSqlQuery q = c->Exec(sql + " RETURNING " + fields_[keyCol], binds);
            if (q.next()) SetCell(current_, keyCol, q.value(0));
        } else {
            QSqlQuery q = c->Exec(sql, binds);
            if (keyCol >= 0) SetCell(current_, keyCol, q.lastInsertId());
        }
        // The appended row's key is remembered so that DeleteRow skips its empty columns, which
        // may hold database defaults.
        appended_.insert(KeyText(current_));
    } else if (!cols.isEmpty()) {
        QStringList sets;
        for (const QString& col : cols) sets << col + " = ?";
        QVariantList all = binds;
        QString where = KeyWhere(current_, all);
        // the changed fields still hold what this data set read: nobody
        // changed the row meanwhile; with nothing to hold, nothing is written
        bool held = false;
        // Example: price changed from 5.00 to 6.00 on id 42 gives "SET price = ? WHERE id = ? AND"
        // the amount condition on price, with binds [6.00, 42, 5.00].
        for (int i : changed) held |= HoldAsRead(i, original_[i], where, all);
        // When every changed column is a date and time, none could be checked and nothing is
        // written.
        if (!held) throw DbError(NothingToHold(QStringLiteral("保存")));
        const int n = c->ExecAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(", "), where), all);
        // No row matched: it was deleted or changed since it was read.
        if (n == 0) Conflict(c, NotSaved());
    }
    state_ = State::Browse;
    original_.clear();
    modified_.clear();
    emit dataChanged(index(current_, 0), index(current_, std::max(0, int(fields_.size()) - 1)));
    emit EditingChanged(false);
}

// Adds to where a condition that the column still holds old and binds its value; a date and time
// adds none and gives false.
bool DataSet::HoldAsRead(int column, const QVariant& old, QString& where, QVariantList& binds) const {
    if (old.isNull()) {
        where += " AND " + fields_[column] + " IS NULL";
    } else if (old.typeId() == kMoneyType) {
        // SQLite may hold an amount a few bits off the fen
        where += " AND " + MoneySql(fields_[column]) + " = ?";
        binds << old;
    } else if (old.typeId() != QMetaType::QDateTime) {  // read back to the millisecond only
        where += " AND " + fields_[column] + " = ?";
        binds << old;
    } else {
        return false;
    }
    return true;
}

QString DataSet::NothingToHold(const QString& what) const {
    return QStringLiteral("无法核对表 %1 的这条记录是否已被其他用户修改，没有%2。").arg(table_, what);
}

QString DataSet::KeyText(int row) const {
    QStringList parts;
    for (const QString& k : keys_) parts << DefaultText(Cell(row, FieldIndex(k)));
    // The parts are joined by the unit separator 0x1f, so keys (12, 3) and (1, 23) give different
    // texts.
    return parts.join(QChar(0x1f));
}

const QStringList& DataSet::TableColumns(Connection& c) {
    // Read once per table name and kept until the base table changes; WHERE 1 = 0 returns the
    // columns and no row.
    if (columnsOf_ != table_) {
        // as the statements that write name the table, so that the engine
        // finds it as they do (PostgreSQL folds the name to lower case)
        tableColumns_.clear();
        const QSqlRecord record = c.Exec("SELECT * FROM " + table_ + " WHERE 1 = 0").record();
        for (int i = 0; i < record.count(); ++i) tableColumns_ << record.fieldName(i);
        columnsOf_ = table_;
    }
    return tableColumns_;
}

void DataSet::Conflict(Connection* c, const QString& message) {
    // Outside a transaction the rows are read again here; inside one the
    // rollback that follows reads them again.
    if (!c->InTransaction()) Requery();
    // Always throws, after any reread.
    throw DbError(message);
}

void DataSet::Cancel() {
    // back in browse state first: a grid that follows the current row moves
    // it while the row goes, and a move in insert state would post the row
    const State was = state_;
    if (was != State::Insert && was != State::Edit) return;
    state_ = State::Browse;
    if (was == State::Insert) {
        // An inserted row never reached the database, so it is only removed from the model.
        RemoveRow(current_);
        eof_ = bof_ = rowCount_ == 0;
    } else {
        // An edited row gets back every cell it held when Edit began.
        for (int i = 0; i < int(original_.size()); ++i) SetCell(current_, i, original_[i]);
        emit dataChanged(index(current_, 0), index(current_, std::max(0, int(fields_.size()) - 1)));
    }
    original_.clear();
    modified_.clear();
    emit EditingChanged(false);
}

void DataSet::Delete() {
    if (state_ == State::Insert) {
        // Deleting a row not yet inserted only drops it.
        Cancel();
        return;
    }
    if (state_ == State::Inactive || rowCount_ == 0) throw DbError(QStringLiteral("没有可删除的记录。"));
    RequireCurrentRow(NotDeleted());
    // An edit is cancelled first so that the row's cells are those read, which the delete checks
    // against.
    if (state_ == State::Edit) Cancel();
    if (!DeleteRow(current_)) Conflict(connection(), NotDeleted());
}

// Deletes by the key plus every other column of the table that the data set holds, as read; false
// when no row matched.
bool DataSet::DeleteRow(int row, const Statement& condition) {
    if (state_ == State::Inactive || row < 0 || row >= rowCount_) throw DbError(QStringLiteral("没有可删除的记录。"));
    if (Editing()) Cancel();
    RequireBaseTable();
    Connection* c = connection();
    c->Touch(this);
    QVariantList binds;
    QString where = KeyWhere(row, binds);
    // the row still holds what this data set read (or wrote, when it
    // appended the row: there a column it left empty may hold the
    // database's default)
    const bool appended = appended_.contains(KeyText(row));
    bool held = false;
    for (const QString& column : TableColumns(*c)) {
        const int i = FieldIndex(column);
        // Table columns absent from the data set, and key columns already in where, are skipped.
        if (i < 0 || keys_.contains(fields_[i], Qt::CaseInsensitive)) continue;
        const QVariant value = Cell(row, i);
        if (appended && value.isNull()) continue;
        held |= HoldAsRead(i, value, where, binds);
    }
    // never by the key alone
    if (!held) throw DbError(NothingToHold(QStringLiteral("删除")));
    if (!condition.IsEmpty()) {
        where += " AND (" + condition.text + ")";
        binds += condition.binds;
    }
    if (c->ExecAffected(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where), binds) == 0) return false;
    RemoveRow(row);
    eof_ = bof_ = rowCount_ == 0;
    return true;
}

bool DataSet::FieldHoldsText(int column) const {
    // Numeric columns never count as text.
    if (column < 0 || column >= FieldCount() || info_[std::size_t(column)].numeric) return false;
    bool text = false;
    for (int r = 0; r < rowCount_; ++r) {
        std::string_view utf8;
        switch (cells_->Utf8(StoreRow(r), column, utf8)) {
        case CellStore::TextCell::Text: text = true; break;
        case CellStore::TextCell::Null: break;
        case CellStore::TextCell::Other: return false;
        }
    }
    // True only with at least one text and no other kind; a column of only nulls is not text.
    return text;
}

int DataSet::DistinctCount(const QString& field) const {
    const int column = FieldIndex(field);
    RequireField(column, field);
    // texts of whole UTF-8 are the same texts when their bytes are
    std::unordered_set<std::string_view> texts;
    texts.reserve(std::size_t(rowCount_));
    bool bytes = true;
    for (int r = 0; r < rowCount_ && bytes; ++r) {
        std::string_view utf8;
        switch (cells_->Utf8(StoreRow(r), column, utf8)) {
        case CellStore::TextCell::Text:
            // Bytes that are not valid UTF-8 end this loop, and the values are counted as strings
            // below.
            bytes = QByteArrayView(utf8.data(), qsizetype(utf8.size())).isValidUtf8();
            texts.insert(utf8);
            break;
        case CellStore::TextCell::Null:
            break;
        case CellStore::TextCell::Other:
            bytes = false;
            break;
        }
    }
    if (bytes) return int(texts.size());
    QSet<QString> values;
    for (int r = 0; r < rowCount_; ++r) {
        const QVariant v = Cell(r, column);
        // Nulls are not counted.
        if (!v.isNull()) values.insert(v.toString());
    }
    return int(values.size());
}

void DataSet::OwnCells() {
    // Nothing to do when the store belongs to this data set alone and is not a view.
    if (rows_.empty() && cells_.use_count() == 1) return;
    std::vector<int> order = rows_;
    if (order.empty())
        for (int row = 0; row < rowCount_; ++row) order.push_back(row);
    // Copied in view order, so that afterwards store row and view row are the same: rows_ [4, 2]
    // gives a store of old rows 4 and 2.
    cells_ = std::make_shared<CellStore>(cells_->Reordered(order));
    rows_.clear();
}

void DataSet::RemoveRow(int row) {
    // a grid that follows the current row moves it while the row goes: erase
    // the row given, not whatever is current by then
    beginRemoveRows(QModelIndex(), row, row);
    // An own store loses the row (copied first when shared); a view only drops its index, leaving
    // the shared store untouched.
    if (rows_.empty()) {
        OwnCells();
        cells_->RemoveRow(row);
    } else {
        rows_.erase(rows_.begin() + row);
    }
    --rowCount_;
    endRemoveRows();
    // The same position stays current, moved up past the end: removing the last of 3 rows leaves
    // row 1 current.
    SetCurrent(row);
}

// A flat table: only the invalid root has rows.
int DataSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }
int DataSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant DataSet::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid()) return QVariant();
    if (role == Qt::DisplayRole) return DisplayText(idx.row(), idx.column());
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = Value(idx.row(), idx.column());
        // A numeric column, or a number in any column, aligns right.
        if (info_[idx.column()].numeric || IsNumericType(v.typeId()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

Qt::ItemFlags DataSet::flags(const QModelIndex& index) const {
    // Every cell is marked editable.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return DisplayLabel(section);
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

}  // namespace db
