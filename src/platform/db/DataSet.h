#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/CellStore.h"
#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace db {

class Connection;

// The rows of one SELECT, kept in memory, with a current row, fields read and
// written by name, and write-back of appended, edited and deleted rows to one
// base table by key. It is also the model behind the grids.
//
// Writes happen only in Post and Delete, which a handler calls inside its
// transaction. Moving to another row never writes: First, Last, Next, Prior,
// MoveTo, Locate and Append first cancel a row being edited or appended (an
// appended row goes away) and then move. A window that must keep an edit
// refuses the move before it reaches the data set.
//
// Post of an edited row finds the row by its key and by the values the
// changed fields had when they were read; when another workstation changed
// or deleted the row meanwhile, nothing is written and Post throws
// "该记录已被其他用户修改或删除，没有保存。". Delete finds the row by its key
// and by every column of the base table it holds as read; a row changed or
// deleted meanwhile stays, and Delete throws
// "该记录已被其他用户修改或删除，没有删除。". Neither writes by the key
// alone: when the row holds no column of the base table besides its key to
// compare, both throw and write nothing.
// When the transaction a data set wrote in fails, or the connection was
// lost and opened again, the data set reads its rows again (Requery).
//
// A re-read keeps the current row or leaves none: Requery finds the row
// again by its key (without a key, by every value it held); when it is gone
// no row is current (Row() is -1 while rows are there), and Value, Edit,
// Post and Delete refuse with "该记录已被其他用户修改或删除…" until a move
// makes a row current again.
//
// Amounts: NUMERIC values are read exactly; read them with AsMoney, set them
// with SetValue(field, money.ToBind()). A column of amounts (declared
// NUMERIC with two decimals, or computed with every value a whole number of
// fen) holds a Money in every row; any other number stays a number.
class DataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject* parent = nullptr, Connection* connection = nullptr);
    ~DataSet() override;

    // --- the query
    void SetSql(const QString& sql, const QVariantList& binds = {});
    const QString& Sql() const { return sql_; }
    const QVariantList& Binds() const { return binds_; }
    void Open();
    void Open(const QString& sql, const QVariantList& binds = {});
    void Open(const Statement& select) { Open(select.text, select.binds); }
    Statement Select() const { return {sql_, binds_}; }
    // Opens on the statement with the rows another open data set of the same
    // columns already holds, in the order of their integer key field that
    // `keys` (a narrow SELECT of that field alone) gives: the order is read,
    // the rows are not. When the keys do not match those rows one to one,
    // reads the statement. Requery reads the statement.
    void OpenInOrderOf(const Statement& select, const DataSet& rows, const QString& keyField, const Statement& keys);
    // The same in the ascending order of that key field, which `select`
    // gives by ordering on it: nothing is read. When a key is missing or
    // repeats, reads the statement.
    void OpenInKeyOrderOf(const Statement& select, const DataSet& rows, const QString& keyField);
    // The same stably sorted by one of their text fields in the byte order
    // of its UTF-8, no value first: SQLite's order of texts (its BINARY
    // collation); with NoValue::Last as PostgreSQL sorts ascending in a
    // database that orders texts by code point. A `select` that orders by
    // that field and then as `rows` are ordered holds the same rows in the
    // same order: nothing is read. When the field holds a value that is no
    // text, reads the statement.
    enum class NoValue { First, Last };
    void OpenInTextOrderOf(const Statement& select, const DataSet& rows, const QString& textField,
                           NoValue noValue = NoValue::First);
    // The same stably sorted by several fields, each as SQLite orders
    // values (no value first, then numbers by value, then texts by the bytes
    // of their UTF-8), a descending one the other way round: a `select`
    // ordered so holds the same rows in the same order, and nothing is read.
    // When a field holds a value of another kind (a date, a flag), reads the
    // statement.
    struct SortField {
        QString field;
        bool descending = false;
    };
    void OpenInFieldOrderOf(const Statement& select, const DataSet& rows, const QList<SortField>& fields);
    // Opens on the statement with rows of texts its caller already knows it
    // would read now (a null text a null value), in its order: nothing is
    // read. Requery reads the statement.
    void OpenWithRows(const Statement& select, const QStringList& fields, const std::vector<QStringList>& rows);
    // The same with rows of values: texts, and in the fields named in
    // `amounts` amounts (Money); a null value is what a read gives for a
    // NULL of such a column. Any other value throws DbError.
    void OpenWithRows(const Statement& select, const QStringList& fields, const QStringList& amounts,
                      const std::vector<QVariantList>& rows);
    void Close();
    // Reads the rows again with the same statement and values and stays on
    // the same row, found by its key (without one, by every value it held);
    // when it is gone, or none was current, no row is current. A row being
    // edited or appended is dropped.
    void Requery();
    // Reads the rows again after the caller deleted the current row by a
    // statement of its own: the row that took its place is current, as after
    // Delete.
    void RequeryAfterDelete();
    bool Active() const { return state_ != State::Inactive; }
    // Opened() comes from Requery: the same statement read again.
    bool Rereading() const { return rereading_; }
    State state() const { return state_; }
    // A row is being edited or appended (changes not yet posted).
    bool Editing() const { return state_ == State::Edit || state_ == State::Insert; }
    Connection* connection() const;

    // Where Post and Delete write: the table and the fields that find a row.
    // A generated key is filled by the database on insert and read back.
    void SetBaseTable(const QString& table, const QStringList& keyFields,
                      const QString& generatedKey = QString());

    // --- navigation (rows count from 0; RecNo from 1)
    int RecordCount() const { return rowCount_; }
    bool IsEmpty() const { return rowCount_ == 0; }
    // The current row; -1 when a re-read found it gone (see Requery).
    int Row() const { return current_; }
    // Open, with rows, and one of them current.
    bool HasCurrentRow() const { return state_ != State::Inactive && current_ >= 0 && current_ < rowCount_; }
    int RecNo() const { return rowCount_ ? current_ + 1 : 0; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int row);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // Finds the first row whose fields equal the values; text compares
    // without regard to letter case when asked. Moves there and returns true.
    bool Locate(const QString& field, const QVariant& value, bool caseInsensitive = true);
    bool Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = true);
    // Finds the first row whose field holds the key, the letters a to z
    // alike in either case and every other character as it is: a code as
    // its table's unique index on UpperAscii (TextMatch.h) tells it from
    // the others. Moves there and returns true.
    bool LocateKey(const QString& field, const QString& key);

    // --- fields
    int FieldCount() const { return fields_.size(); }
    const QStringList& FieldNames() const { return fields_; }
    QString FieldName(int column) const { return fields_.value(column); }
    int FieldIndex(const QString& name) const;  // -1 when unknown
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    QVariant Value(const QString& field) const;
    QVariant Value(int row, int column) const;
    // A cell as its UTF-8 when it holds a text (`utf8` valid while the rows
    // are), without making a QString of it: to match many rows' texts.
    CellStore::TextCell Utf8(int row, int column, std::string_view& utf8) const;
    QString AsString(const QString& field) const;
    // An amount, exact to the fen; NULL is 0. Throws DbError for a value that
    // is not a number.
    Money AsMoney(const QString& field) const;
    // Numbers that are not amounts only (a count, a rate). An amount cell
    // throws DbError: amounts leave only as Money.
    double AsFloat(const QString& field) const;
    int AsInteger(const QString& field) const;
    // The field's values in every row, in order (the keys of the rows shown).
    QVariantList Values(const QString& field) const;
    // How many different values the field holds in its rows, a missing
    // value not counted; values are compared as their texts.
    int DistinctCount(const QString& field) const;
    // Whether the column holds texts: no number type, and texts in its rows
    // and nothing else beside missing values.
    bool FieldHoldsText(int column) const;
    void SetValue(const QString& field, const QVariant& value);  // in Edit or Insert state

    // Per-field display settings used by the grid.
    void SetDisplayLabel(const QString& field, const QString& label);
    QString DisplayLabel(int column) const;
    void SetFieldVisible(const QString& field, bool visible);
    bool FieldVisible(int column) const;
    // "0.00", "#,##0.00" (amounts, through Money), "0", "0.0".
    void SetDisplayFormat(const QString& field, const QString& format);
    // A cell as the grid shows it: in its display format, else as
    // DefaultText gives it; a date and time alike on both back ends
    // ("2024-09-04 10:15:30", a day at midnight alone).
    QString DisplayText(int row, int column) const;

    // --- editing
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Deletes a row when it still holds what was read and meets the
    // condition too (a WHERE part over the base table): true. False when
    // another workstation changed or deleted it meanwhile, or it no longer
    // meets the condition: nothing is deleted and the row stays here.
    bool DeleteRow(int row, const Statement& condition = {});
    // What Delete says of a row changed or deleted meanwhile.
    static QString NotDeleted() { return QStringLiteral("该记录已被其他用户修改或删除，没有删除。"); }
    // What Post and Edit say of it.
    static QString NotSaved() { return QStringLiteral("该记录已被其他用户修改或删除，没有保存。"); }
    // What Value says when a re-read found the current row gone.
    static QString NoCurrentRow() { return QStringLiteral("该记录已被其他用户修改或删除，请重新选择。"); }

    // --- model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells are editable as far as the model goes; a grid decides which
    // columns it lets the operator change.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void CurrentChanged(int row);
    // Editing() changed: a row began to be edited or appended, or its
    // changes were posted, cancelled or dropped by reading the rows again.
    void EditingChanged(bool editing);
    void Opened();
    void Closed();

private:
    friend class Connection;
    struct FieldInfo {
        QString label;
        QString format;
        bool visible = true;
        bool numeric = false;
    };
    struct Result;
    int StoreRow(int row) const { return rows_.empty() ? row : rows_[std::size_t(row)]; }
    QVariant Cell(int row, int column) const { return cells_->Value(StoreRow(row), column); }
    QVariant Number(const QString& field) const;
    void SetCell(int row, int column, const QVariant& value) {
        OwnCells();
        cells_->SetValue(row, column, value);
    }
    // Makes the cells this data set's own, in its order, before they change.
    void OwnCells();
    void SetCurrent(int row);
    // No row is current: a re-read found the current one gone.
    void LoseCurrent();
    void RequireCurrentRow(const QString& message) const;
    void LeaveEdit();
    void TellEditing(bool wasEditing);
    // Reads the rows of the statement; the data set takes them only when the
    // whole read succeeded.
    void Load(Connection* connection, std::shared_ptr<CellStore> spare = {});
    // The rows just taken: registered on the connection, on the first row.
    void StartOn(Connection* connection);
    // Opens on the statement with the given rows of another data set of the
    // same columns, in that order.
    void TakeRowsOf(const Statement& select, const DataSet& rows, const std::vector<int>& order);
    // The rows of another open data set in the order of the fields, each
    // sorted as SQLite orders values (a field of texts only when textsOnly);
    // none when a field holds a value of another kind.
    std::optional<std::vector<int>> SortedRows(const DataSet& rows, const QList<SortField>& fields, bool textsOnly,
                                               NoValue noValue) const;
    // The rows of another open data set by their integer key field,
    // ascending, each with its row; none when a key is missing or repeats.
    std::optional<std::vector<std::pair<qlonglong, int>>> RowsByKey(const DataSet& rows,
                                                                    const QString& keyField) const;
    // The integer keys a SELECT of one column gives, in its order, read
    // straight from the back end where it allows.
    static std::vector<qlonglong> ReadKeys(Connection& connection, const Statement& keys);
    void Take(Result& result);
    void Unregister();
    void RemoveRow(int row);
    void RequireBaseTable() const;
    void RequireField(int index, const QString& name) const;
    QString KeyWhere(int row, QVariantList& binds) const;
    // Adds to a WHERE that the field still holds the value read: true; false
    // for a value it cannot compare (a date-time).
    bool HoldAsRead(int column, const QVariant& old, QString& where, QVariantList& binds) const;
    // The refusal of a write that finds no column to hold ("保存", "删除").
    QString NothingToHold(const QString& what) const;
    // The key of a row as one text.
    QString KeyText(int row) const;
    // The columns of the base table (read once per table).
    const QStringList& TableColumns(Connection& c);
    [[noreturn]] void Conflict(Connection* connection, const QString& message);

    Connection* connection_;
    Connection* registeredOn_ = nullptr;  // the connection it was opened on
    QString sql_;
    QVariantList binds_;
    QString table_;
    QStringList keys_;
    QString generatedKey_;
    State state_ = State::Inactive;

    QStringList fields_;
    QHash<QString, int> index_;  // lower-case name -> column
    std::vector<FieldInfo> info_;
    // The cells of the rows: this data set's own, or shared with another
    // data set of the same rows in another order, rows_ then giving the row
    // of the store for each row here (none: the same order).
    std::shared_ptr<CellStore> cells_ = std::make_shared<CellStore>();
    std::vector<int> rows_;
    int rowCount_ = 0;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;

    // rows appended here since the rows were read, by KeyText
    QSet<QString> appended_;
    bool rereading_ = false;
    QString columnsOf_;
    QStringList tableColumns_;

    // the row being edited or appended
    std::vector<QVariant> original_;
    std::vector<bool> modified_;
};

// Text of a value as the grids and messages show it: no value is "", dates
// are yyyy-MM-dd, numbers in their shortest exact form, amounts as
// Money::ToGeneral.
QString DefaultText(const QVariant& value);

}  // namespace db
