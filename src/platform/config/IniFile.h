#pragma once
#include <QString>

// Reads one value of an INI file: [section] then key=value lines. Section and
// key match without regard to case; the value is everything after the first
// "=", trimmed. Returns the default when the file, section or key is missing.
QString ReadIniString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue = QString());
