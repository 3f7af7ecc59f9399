/*
 * Lays out a report's bands on A4 pages and sends them to a PDF file, the default printer or the
 * print preview. Paint walks the bands from top to bottom and keeps the current y in millimetres
 * within the printable area. Canvas turns millimetres into device pixels, measures how much a
 * wrapping text grows, and draws elements. A band that no longer fits starts a new page, and the
 * last heading band seen is redrawn on that page first. While the path set by PrintIntoFile is not
 * empty, Print and Preview write that PDF instead.
 */
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/files/FileError.h"

namespace report {
namespace {

// A function-local static shared by every Report; while it is empty, Print and Preview use the
// printer and the preview window.
QString& PrintFile() {
    static QString path;
    return path;
}

QFont FontOf(const Element& e) {
    QFont font(kFontFamily);
    font.setPointSizeF(e.points);
    font.setBold(e.bold);
    return font;
}

// Draws onto one device, in millimetres from the printable area's corner.
class Canvas {
public:
    // mm_ is device pixels per millimetre, taken from the horizontal resolution and used for both
    // axes. At 600 dpi it is about 23.6.
    explicit Canvas(QPagedPaintDevice* device) : device_(device), mm_(device->logicalDpiX() / 25.4) {}
    double Px(double mm) const { return mm * mm_; }

    // The millimetres a wrapping text needs beyond the height it was given.
    double Growth(const Element& e) const {
        if (e.kind != Element::Kind::Text || !e.wrap || e.text.isEmpty()) return 0;
        const QFontMetricsF metrics(FontOf(e), device_);
        // The text is measured in a box of its own width and practically unbounded height, so
        // every wrapped line counts. The result in pixels is turned back into millimetres, less
        // the given height: 14 mm needed for a height of 10 gives a growth of 4, and the growth is
        // never negative.
        const QRectF needed =
            metrics.boundingRect(QRectF(0, 0, Px(e.width), 1e9), Qt::TextWordWrap | int(e.align), e.text);
        return std::max(0.0, needed.height() / mm_ - e.height);
    }

    void Draw(QPainter& p, const Element& e, double bandTop) const {
        const double top = Px(bandTop + e.top), left = Px(e.left);
        if (e.kind == Element::Kind::Box) {
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            // A box with no width or no height is drawn as a single line from its corner, which
            // gives a rule. A pen width of 0 is one device pixel.
            if (e.width == 0 || e.height == 0)
                p.drawLine(QPointF(left, top), QPointF(left + Px(e.width), top + Px(e.height)));
            else
                p.drawRect(QRectF(left, top, Px(e.width), Px(e.height)));
            return;
        }
        const QFont font = FontOf(e);
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetricsF metrics(font, device_);
        // A text of width 0 is as wide as its measured advance plus one pixel, and one of height 0
        // is one line high.
        const double width = e.width > 0 ? Px(e.width) : metrics.horizontalAdvance(e.text) + 1;
        const double height = e.height > 0 ? Px(e.height) : metrics.height();
        const int flags = int(e.align) | Qt::AlignTop | (e.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // A wrapping text is drawn without a height limit, so all its lines show. The band's
        // growth has already made room for them.
        p.drawText(QRectF(left, top, width, e.wrap ? 1e9 : height), flags, e.text);
    }

private:
    QPagedPaintDevice* device_;
    double mm_;
};

}  // namespace

Element Element::Text(double left, double top, const QString& text, double width, Qt::Alignment align) {
    Element e;
    e.kind = Kind::Text;
    e.left = left;
    e.top = top;
    e.text = text;
    e.width = width;
    e.align = align;
    return e;
}

Element Element::Box(double left, double top, double width, double height) {
    Element e;
    e.kind = Kind::Box;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return e;
}

Report::Report(const QMarginsF& marginsMm) : margins_(marginsMm) {}

void Report::Paint(QPagedPaintDevice* device) const {
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins_, QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device)) throw files::OperatorError(QStringLiteral("不能开始打印。"));
    const Canvas canvas(device);
    // 297 mm is the A4 height. With the default top and bottom margins of 10 mm, 277 mm remain.
    const double pageHeight = 297.0 - margins_.top() - margins_.bottom();
    double y = 0;
    const Band* heading = nullptr;  // the heading band repeated on each new page
    for (const Band& band : bands_) {
        // The heading is noted before the page-break test, so a heading band that itself starts a
        // new page is not drawn twice there.
        if (band.everyPage) heading = &band;
        // the first wrapping text that needs more room makes the band grow
        qsizetype grown = -1;
        double extra = 0;
        // Only the text needing the most room grows the band. Because the comparison is strict,
        // the first one wins a tie.
        for (qsizetype i = 0; i < band.elements.size(); ++i)
            if (const double g = canvas.Growth(band.elements[i]); g > extra) {
                extra = g;
                grown = i;
            }
        // y > 0 lets a band that is taller than a page be drawn at the top of the current page
        // instead of starting page after page.
        if (y > 0 && y + band.height + extra > pageHeight) {
            device->newPage();
            y = 0;
            // A repeated heading is drawn at its fixed height, without any growth of its own.
            if (heading && heading != &band) {
                for (const Element& e : heading->elements) canvas.Draw(p, e, y);
                y += heading->height;
            }
        }
        for (qsizetype i = 0; i < band.elements.size(); ++i) {
            Element e = band.elements[i];
            // With a text at top 2, height 6 and growth 4, an element at top 9 moves to 13. A box
            // from 0 with height 10 encloses the text and becomes 14 high. An element beside the
            // text stays where it is.
            if (grown >= 0 && i != grown) {
                const Element& text = band.elements[grown];
                const double below = text.top + text.height;
                if (e.top >= below) e.top += extra;
                else if (e.top <= text.top && e.top + e.height >= below) e.height += extra;
            }
            canvas.Draw(p, e, y);
        }
        y += band.height + extra;
    }
    p.end();
}

void Report::PrintPdf(const QString& path) const {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("veldor"));
    try {
        Paint(&writer);
    } catch (const files::OperatorError&) {
        throw files::FileError(QStringLiteral("无法写入文件 %1。").arg(path));
    }
}

void PrintIntoFile(const QString& pdfPath) { PrintFile() = pdfPath; }

void Report::Print() const {
    if (!PrintFile().isEmpty()) return PrintPdf(PrintFile());
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw files::OperatorError(QStringLiteral("没有默认打印机，不能打印。"));
    QPrinter printer(info, QPrinter::HighResolution);
    Paint(&printer);
}

void Report::Preview(QWidget* parent) const {
    if (!PrintFile().isEmpty()) return PrintPdf(PrintFile());
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    // The dialog calls Paint again each time it redraws. exec returns before this method does, so
    // the captured this outlives the dialog.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* target) { Paint(target); });
    dialog.exec();
}

}  // namespace report
