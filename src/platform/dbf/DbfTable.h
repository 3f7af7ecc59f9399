#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace dbf {

// A dBASE file that cannot be read; the message names the file.
class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Rows of a dBASE table read as text: each field decoded on its own from
// GB18030 (which reads every GBK text alike), with blanks at both ends
// removed; a character cut at the end of a field is dropped; deleted
// records are left out.
struct DbfTable {
    QStringList fields;               // as asked for
    std::vector<QStringList> rows;    // one value per field
    int RowCount() const { return int(rows.size()); }
};

// The file of the table `table` in `folder`: "<table>.dbf", the letter case
// of the name and the extension ignored. Empty when there is none.
QString TableFile(const QString& folder, const QString& table);

// Reads the named fields (letter case ignored) of every row of the table
// file, the very file named, whatever the letter case of its extension. A
// missing file or field, or a damaged file (fields of no width, records
// shorter than their fields or than the file says), throws DbfError.
DbfTable ReadTable(const QString& path, const QStringList& fields);

}  // namespace dbf
