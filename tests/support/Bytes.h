#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// A whole file's bytes; ends the test run when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Writes the bytes as the whole file; ends the test run when it cannot.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace testsupport
