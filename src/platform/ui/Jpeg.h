#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace ui {

// Decodes a JPEG picture; a null image when the data is not a readable JPEG.
QImage DecodeJpeg(const QByteArray& data);
QImage LoadJpeg(const QString& path);  // a file or a ":/" resource

}  // namespace ui
