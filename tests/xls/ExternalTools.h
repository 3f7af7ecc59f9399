#pragma once
// The independent readers and writers the workbook tests compare with:
// xlrd and xlwt through Debian's Python, LibreOffice headless.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace xlstest {

// What xlrd reads: one object per file (see xlsdump.py).
QJsonArray Xlrd(const QStringList& files, bool valuesOnly = false);
QJsonObject XlrdSheet(const QString& file, int sheet = 0);
// The cell object at a row and column counted from 0 (empty when absent).
QJsonObject XlrdCell(const QJsonObject& sheet, int row, int column);
// Runs a Python program under the first Python 3 with xlrd and xlwt; its stdout.
QByteArray Python(const QString& program, const QStringList& args = {});

// LibreOffice headless: converts the files into outDir with the filter
// ("csv", "xls:MS Excel 95", "pdf"), on a profile of this test run.
void Soffice(const QStringList& files, const QString& filter, const QString& outDir);
// A workbook LibreOffice wrote: a flat ODF document with formulas (number,
// text, true/false and error results), a text of `longText` characters and
// a formula's text of half as many, ID numbers as numbers and as texts,
// dates, times and durations, in two sheets whose tab order is not their
// name order; saved by LibreOffice into `dir` with each filter ("xls:MS
// Excel 97"). The files' paths, in the order of the filters.
QStringList LibreOfficeWorkbooks(const QString& dir, int longText, const QStringList& filters);
// A CSV file as rows of fields (UTF-8, "," and '"').
QList<QStringList> ReadCsv(const QString& path);

}  // namespace xlstest
