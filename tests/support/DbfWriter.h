#pragma once
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace testsupport {

struct DbfField {
    const char* name;
    int width;
};

// A dBASE III table of character fields written byte by byte as the
// admission office's program writes it: GBK texts padded with blanks.
// Rows flagged in `deleted` carry the deletion mark.
QByteArray MakeDbf(const QList<DbfField>& fields, const QList<QStringList>& rows, const QList<bool>& deleted = {});

// Writes MakeDbf's table to a file.
void WriteDbf(const QString& path, const QList<DbfField>& fields, const QList<QStringList>& rows);

}  // namespace testsupport
