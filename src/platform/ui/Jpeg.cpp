/*
 * Decodes JPEG data with libjpeg into an RGB888 QImage. A setjmp/longjmp error handler turns every
 * libjpeg error into a null image. LoadJpeg reads a whole file first, and JpegPixmap keeps decoded
 * pictures in QPixmapCache under their path.
 */
#include "platform/ui/Jpeg.h"

#include <QFile>
#include <QPixmapCache>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace ui {
namespace {

// `pub` must come first: libjpeg holds a pointer to it, and OnError casts that pointer back to the
// whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's error exit, which ends the process, with a jump back to the setjmp in
// DecodeJpeg.
void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    longjmp(err->jump, 1);
}

// Warnings are dropped rather than printed.
void OnMessage(j_common_ptr) {}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
    // Empty data gives a null image without starting libjpeg.
    if (data.isEmpty()) return QImage();
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    QImage image;
    // setjmp returns nonzero only when OnError jumps here, and the decoder is then destroyed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return QImage();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    jpeg_read_header(&info, TRUE);
    // RGB output gives 3 bytes a pixel, which matches Format_RGB888 also for a grey source.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // Each line is decoded straight into the image's own scan line.
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

QImage LoadJpeg(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QImage();
    return DecodeJpeg(f.readAll());
}

QPixmap JpegPixmap(const QString& resource) {
    QPixmap pixmap;
    // A cache hit skips decoding; if the cache has dropped the pixmap, the picture is decoded
    // again.
    if (QPixmapCache::find(resource, &pixmap)) return pixmap;
    const QImage image = LoadJpeg(resource);
    // A null result is never cached, so an unreadable resource is read again at each call.
    if (image.isNull()) return pixmap;
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(resource, pixmap);
    return pixmap;
}

}  // namespace ui
