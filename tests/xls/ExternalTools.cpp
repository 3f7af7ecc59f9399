#include "ExternalTools.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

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

}  // namespace xlstest
