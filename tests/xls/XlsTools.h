#pragma once
// Tools of the workbook tests: the independent readers (xlrd through
// Debian's Python, LibreOffice headless) and grids filled from a database
// in memory.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"

namespace xlstest {

// What xlrd reads: one object per file (see xlsdump.py).
QJsonArray Xlrd(const QStringList& files, bool valuesOnly = false);
QJsonObject XlrdSheet(const QString& file, int sheet = 0);
// The cell object at a row and column counted from 0 (empty when absent).
QJsonObject XlrdCell(const QJsonObject& sheet, int row, int column);
// Runs a Python program under /usr/bin/python3 (Debian's modules); its stdout.
QByteArray Python(const QString& program, const QStringList& args = {});

// LibreOffice headless: converts the files into outDir with the filter
// ("csv", "xls:MS Excel 95", "pdf"), on a profile of this test run.
void Soffice(const QStringList& files, const QString& filter, const QString& outDir);
// A CSV file as rows of fields (UTF-8, "," and '"').
QList<QStringList> ReadCsv(const QString& path);

// A grid over a table in an in-memory SQLite database.
struct GridFixture {
    GridFixture();
    ~GridFixture();
    // Columns named c1…cN with captions; rows of values (QVariant types kept).
    void Fill(const QStringList& captions, const QList<QVariantList>& rows, const QStringList& textColumns = {});
    db::Connection conn;
    std::unique_ptr<db::DataSet> ds;
    std::unique_ptr<ui::Grid> grid;
};

// A grid of `columns` columns and `records` rows: column 1 text, column 2
// ID numbers as text, the rest amounts.
void FillSample(GridFixture& f, int columns, int records);

}  // namespace xlstest
