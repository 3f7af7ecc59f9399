/*
 * Runs the independent tools that the workbook tests check against, and reads back what they
 * produce. Python starts a script under the interpreter that testsupport::PythonWith returns and
 * gives back the script's standard output. Xlrd runs xlsdump.py that way and parses the output as
 * JSON, which XlrdSheet and XlrdCell then index. Soffice drives LibreOffice conversions,
 * LibreOfficeWorkbooks writes a flat ODF spreadsheet and converts it through Soffice, and ReadCsv
 * parses the CSV that such a conversion gives. When a tool fails, the test process ends through
 * qFatal instead of getting an error back.
 */
#include "ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "support/Python.h"

namespace xlstest {

QByteArray Python(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(testsupport::PythonWith({QStringLiteral("xlrd"), QStringLiteral("xlwt")}), QStringList{program} + args);
    // The script gets 120 s; a timeout or a non-zero exit status aborts the whole run with the
    // script's standard error, so callers only see the output of a run that succeeded.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("python failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

QJsonArray Xlrd(const QStringList& files, bool valuesOnly) {
    QStringList args = files;
    if (valuesOnly) args << QStringLiteral("--values");
    // XLS_TEST_DIR is pasted in as a string literal, so the script path is fixed when the test is
    // built; with valuesOnly the command line ends in --values, after the files.
    const QByteArray out = Python(QStringLiteral(XLS_TEST_DIR "/xlsdump.py"), args);
    // Output that is not a JSON array gives an empty array here, because QJsonDocument::fromJson
    // returns a null document when parsing fails.
    return QJsonDocument::fromJson(out).array();
}

QJsonObject XlrdSheet(const QString& file, int sheet) {
    // Reads one file, takes its single result object and picks the sheet by its position in the
    // "sheets" array; each call runs the Python script again.
    return Xlrd({file})[0].toObject()["sheets"].toArray()[sheet].toObject();
}

QJsonObject XlrdCell(const QJsonObject& sheet, int row, int column) {
    // Cells are keyed as "row,column", so row 3, column 0 is looked up as "3,0"; a missing key
    // gives an undefined value, which toObject turns into an empty object.
    return sheet["cells"].toObject()[QStringLiteral("%1,%2").arg(row).arg(column)].toObject();
}

void Soffice(const QStringList& files, const QString& filter, const QString& outDir) {
    // Because it is static, the profile directory is made on the first call, shared by every later
    // conversion in the process and deleted when the process exits.
    static QTemporaryDir profile;  // a LibreOffice profile of this test run alone
    QProcess p;
    // Merging the channels lets readAll below report LibreOffice's messages from both output
    // streams when a conversion fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The input files come last, after --outdir, so one call can convert several files with the
    // same filter.
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                   filter, QStringLiteral("--outdir"), outDir} +
                                           files);
    // A conversion gets 180 s before the run is aborted.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) qFatal("soffice failed: %s", p.readAll().constData());
}

// Splits on commas and line feeds outside quotes; inside quotes both are kept, and a doubled quote
// stands for one quote. For example, a,"b""c" followed by CR LF gives the row [a, b"c].
QList<QStringList> ReadCsv(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives no rows instead of failing.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Looks one character ahead; ++i then skips the second quote of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            // A quote outside quotes opens a quoted run even in the middle of a field, and what
            // came before it in the field is kept.
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    // Adds a last line that has no line feed after it; a file that ends in a line feed adds no
    // empty row here.
    if (!field.isEmpty() || !row.isEmpty()) rows << (row << field);
    return rows;
}

QStringList LibreOfficeWorkbooks(const QString& dir, int longText, const QStringList& filters) {
    // The template has four placeholders: %1 is the heading row, %2 the long text, %3 the
    // formula's stored result and %4 the formula's repeat count.
    const QString doc = QString::fromUtf8(R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="Nd"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:time-style style:name="Nt"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:date-style style:name="Ndt"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
 <number:time-style style:name="Ndur" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
 <style:style style:name="cd" style:family="table-cell" style:data-style-name="Nd"/>
 <style:style style:name="ct" style:family="table-cell" style:data-style-name="Nt"/>
 <style:style style:name="cdt" style:family="table-cell" style:data-style-name="Ndt"/>
 <style:style style:name="cdur" style:family="table-cell" style:data-style-name="Ndur"/>
 <style:style style:name="c2" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Zeta">
 <table:table-row>%1</table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="float" office:value="2013001"><text:p>2013001</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="110101199003071234"><text:p>110101199003071234</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>110101199003071234</text:p></table:table-cell>
  <table:table-cell table:style-name="c2" office:value-type="float" office:value="1234.56"><text:p>1234.56</text:p></table:table-cell>
  <table:table-cell table:formula="of:=[.D2]*2+0.1+0.2" office:value-type="float" office:value="2469.42"><text:p>2469.42</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>%2</text:p></table:table-cell>
  <table:table-cell table:formula="of:=REPT(&quot;文&quot;;%4)" office:value-type="string"><text:p>%3</text:p></table:table-cell>
  <table:table-cell table:formula="of:=[.A2]&gt;0" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
  <table:table-cell table:formula="of:=NA()"><text:p>#N/A</text:p></table:table-cell>
  <table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2013-09-01"><text:p>2013-09-01</text:p></table:table-cell>
  <table:table-cell table:style-name="ct" office:value-type="time" office:time-value="PT08H30M15S"><text:p>08:30:15</text:p></table:table-cell>
  <table:table-cell table:style-name="cdt" office:value-type="date" office:date-value="2013-09-01T23:59:59.5"><text:p>2013-09-01 23:59:59</text:p></table:table-cell>
  <table:table-cell table:style-name="cdur" office:value-type="time" office:time-value="PT36H00M00S"><text:p>36:00:00</text:p></table:table-cell>
  <table:table-cell table:formula="of:=CONCATENATE(&quot;ab&quot;;[.A2])" office:value-type="string"><text:p>ab2013001</text:p></table:table-cell>
 </table:table-row>
</table:table>
<table:table table:name="Alpha"><table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)FODS");
    // Fourteen heading cells, one above each cell of the data row.
    QString headings;
    for (const char* h : {"编号", "身份证号数字", "身份证号文字", "金额", "计算金额", "长文字", "公式文字", "是否", "错误",
                          "日期", "时间", "日期时间", "时长", "拼接"})
        headings += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                        .arg(QString::fromUtf8(h));
    const QString fods = QDir(dir).filePath("libre.fods");
    QFile f(fods);
    // The three-argument arg fills %1 to %3 in one pass, so text inside the arguments is never
    // substituted again; the second arg then fills %4, the lowest number left. With longText 300
    // this gives 300 long-text characters, a stored result of 150 characters and REPT(…;150), so
    // the stored result matches the formula.
    const QByteArray bytes =
        doc.arg(headings, QStringLiteral("长").repeated(longText), QStringLiteral("文").repeated(longText / 2))
            .arg(longText / 2)
            .toUtf8();
    // A failed open or a short write aborts the run.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(fods));
    // Closing flushes the bytes to disk before LibreOffice opens the file.
    f.close();
    QStringList files;
    for (const QString& filter : filters) {
        Soffice({fods}, filter, dir);
        // The output name uses the part of the filter before the first colon, so "xls:MS Excel 97"
        // gives libre.xls in dir; a filter without a colon is used whole.
        files << QDir(dir).filePath("libre." + filter.section(':', 0, 0));
    }
    return files;
}

}  // namespace xlstest
