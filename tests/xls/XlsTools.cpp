#include "XlsTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace xlstest {

QByteArray Python(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{program} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("python failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

QJsonArray Xlrd(const QStringList& files, bool valuesOnly) {
    QStringList args = files;
    if (valuesOnly) args << QStringLiteral("--values");
    const QByteArray out = Python(QStringLiteral(XLS_TEST_DIR "/xlsdump.py"), args);
    return QJsonDocument::fromJson(out).array();
}

QJsonObject XlrdSheet(const QString& file, int sheet) {
    return Xlrd({file})[0].toObject()["sheets"].toArray()[sheet].toObject();
}

QJsonObject XlrdCell(const QJsonObject& sheet, int row, int column) {
    return sheet["cells"].toObject()[QStringLiteral("%1,%2").arg(row).arg(column)].toObject();
}

void Soffice(const QStringList& files, const QString& filter, const QString& outDir) {
    static QTemporaryDir profile;  // a LibreOffice profile of this test run alone
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                   filter, QStringLiteral("--outdir"), outDir} +
                                           files);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) qFatal("soffice failed: %s", p.readAll().constData());
}

QList<QStringList> ReadCsv(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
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
    if (!field.isEmpty() || !row.isEmpty()) rows << (row << field);
    return rows;
}

GridFixture::GridFixture() {
    conn.Open(db::ConnectionSettings::Parse(QStringLiteral("Driver=SQLite;Database=:memory:")));
    ds = std::make_unique<db::DataSet>(nullptr, &conn);
    grid = std::make_unique<ui::Grid>();
}

GridFixture::~GridFixture() {
    grid.reset();
    ds.reset();
}

void GridFixture::Fill(const QStringList& captions, const QList<QVariantList>& rows, const QStringList& textColumns) {
    conn.Exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    QStringList defs, names, marks;
    for (int i = 0; i < captions.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i + 1);
        defs << name + (textColumns.contains(name) ? QStringLiteral(" TEXT") : QStringLiteral(""));
        names << name;
        marks << QStringLiteral("?");
    }
    conn.Exec(QStringLiteral("CREATE TABLE t (n INTEGER, %1)").arg(defs.join(',')));
    int n = 0;
    conn.Begin();
    for (const QVariantList& r : rows)
        conn.Exec(QStringLiteral("INSERT INTO t VALUES (?, %1)").arg(marks.join(',')), QVariantList{n++} + r);
    conn.Commit();
    ds->Open(QStringLiteral("SELECT %1 FROM t ORDER BY n").arg(names.join(',')));
    for (int i = 0; i < captions.size(); ++i) ds->SetDisplayLabel(names[i], captions[i]);
    grid->SetDataSet(ds.get());
}

void FillSample(GridFixture& f, int columns, int records) {
    QStringList captions;
    for (int c = 0; c < columns; ++c) captions << QStringLiteral("列%1").arg(c + 1);
    QList<QVariantList> rows;
    for (int r = 0; r < records; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c) {
            if (c == 0) row << QStringLiteral("学生%1").arg(r + 1);
            else if (c == 1) row << QStringLiteral("11010119900101%1").arg(1000 + r);
            else row << (r + 1) * 100.5 + c;
        }
        rows << row;
    }
    f.Fill(captions, rows, {QStringLiteral("c1"), QStringLiteral("c2")});
}

}  // namespace xlstest
