#pragma once
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui {

// Decodes a JPEG picture; a null image when the data is not a readable JPEG.
QImage DecodeJpeg(const QByteArray& data);
QImage LoadJpeg(const QString& path);  // a file or a ":/" resource

// A JPEG of the program's resources as a pixmap, decoded once and kept in the
// pixmap cache for the windows made later; a null pixmap when unreadable.
QPixmap JpegPixmap(const QString& resource);

}  // namespace ui
