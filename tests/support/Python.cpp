/*
 * Finds, and remembers per module list, a python3 that can import the given modules. It tries each
 * candidate by running "import a, b" and takes the first that exits normally with code 0 within 60
 * s.
 */
#include "support/Python.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

namespace testsupport {

QString PythonWith(const QStringList& modules) {
    static QHash<QString, QString> found;
    const QString key = modules.join(',');
    // The cache key is the module list joined in its given order, so {"xlrd","xlwt"} and
    // {"xlwt","xlrd"} are probed and stored separately.
    if (const auto f = found.constFind(key); f != found.constEnd()) return *f;
    QStringList candidates;
    for (const QString& dir : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        candidates << QDir(dir).filePath(QStringLiteral("python3"));
    candidates << QStringLiteral("/usr/bin/python3") << QStringLiteral("/usr/local/bin/python3");
    for (const QString& python : candidates) {
        if (!QFileInfo(python).isExecutable()) continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + modules.join(QStringLiteral(", "))});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            found.insert(key, python);
            return python;
        }
    }
    qFatal("no python3 imports %s", qPrintable(modules.join(' ')));
}

}  // namespace testsupport
