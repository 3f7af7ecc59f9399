#pragma once
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace report {

// The font of every printed report: one that holds the Chinese characters.
inline const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// One thing drawn on a band, placed in millimetres from the band's top left
// corner: a text or a ruled rectangle (black, one device pixel).
struct Element {
    enum class Kind { Text, Box };
    Kind kind = Kind::Text;
    double left = 0, top = 0;
    double width = 0;   // a text of width 0 is as wide as it is
    double height = 0;  // a text of height 0 is one line high
    QString text = {};
    double points = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    // A text that wraps within its width; when it needs more lines than its
    // height holds, the band grows by the difference: what lies below the
    // text moves down, and a box around it grows.
    bool wrap = false;

    static Element Text(double left, double top, const QString& text, double width = 0,
                        Qt::Alignment align = Qt::AlignLeft);
    static Element Box(double left, double top, double width, double height);
    // A vertical rule is a box of no width, a horizontal one of no height.
    static Element VRule(double left, double top, double height) { return Box(left, top, 0, height); }
    static Element HRule(double left, double top, double width) { return Box(left, top, width, 0); }
    Element& Points(double p) { points = p; return *this; }
    Element& Bold() { bold = true; return *this; }
    Element& Wrap(double h) { wrap = true; height = h; return *this; }
};

// A band: a strip of the page of a fixed height and what is drawn on it.
struct Band {
    double height = 0;
    QList<Element> elements = {};
    // A heading band: printed where it stands and again at the top of every
    // page that follows.
    bool everyPage = false;
};

// A report of bands stacked from the top of the page down; a band that no
// longer fits goes onto a new page. Sizes in millimetres, A4 portrait.
//
//   report::Report r({20, 10, 10, 10});  // left, top, right, bottom
//   r.Add({24.1, {Element::Text(59, 6.4, "title").Points(16).Bold()}});
//   r.PrintPdf("voucher.pdf");  r.Preview(window);  r.Print();
class Report {
public:
    explicit Report(const QMarginsF& marginsMm = {20, 10, 10, 10});
    void Add(const Band& band) { bands_ << band; }
    const QList<Band>& Bands() const { return bands_; }

    // Draws every band onto the device (a printer, a PDF writer).
    void Paint(QPagedPaintDevice* device) const;
    // Writes the report into a PDF file; throws files::FileError when it cannot.
    void PrintPdf(const QString& path) const;
    // Prints at once on the default printer (or into the file PrintIntoFile
    // names); throws files::OperatorError when there is no printer.
    void Print() const;
    // The standard preview, modal, with its own printing.
    void Preview(QWidget* parent) const;

private:
    QMarginsF margins_;
    QList<Band> bands_;
};

// Print() and Preview() write into this PDF file instead of the printer and
// the preview window while it is set (tests; "" sets them back).
void PrintIntoFile(const QString& pdfPath);

}  // namespace report
