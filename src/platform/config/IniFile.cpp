/*
 * Finds one key's value in an INI file by reading the whole file, decoding it as UTF-8 or, when
 * that decoding reports an error, as GBK, and then scanning its lines in order while remembering
 * the last section header seen. The first matching key inside a matching section is returned, so a
 * later duplicate is never read.
 */
#include "platform/config/IniFile.h"

#include <QFile>
#include <QStringDecoder>

QString ReadIniString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return defaultValue;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // GBK is tried only after the UTF-8 decoder reported an error; without a GBK codec the UTF-8
    // text, replacement characters included, is kept.
    if (utf8.hasError()) {  // files written on older workstations are in GBK
        QStringDecoder gbk("GBK");
        if (gbk.isValid()) text = gbk(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QString current;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf('=');
        // A line without "=" or starting with "=" has no key and is skipped.
        if (eq <= 0) continue;
        if (current.compare(section, Qt::CaseInsensitive) == 0 &&
            line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return defaultValue;
}
