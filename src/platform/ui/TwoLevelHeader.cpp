/*
 * Draws a horizontal grid heading whose titles may hold "|". Title reads each title from the
 * model, and Upper and Lower split it. paintSection draws the upper part once across the run of
 * adjacent visible columns that share it, with the lower part beneath. sizeHint doubles the height
 * only while some visible title holds "|", and sectionSizeFromContents sizes such columns by their
 * lower title. setModel keeps its connections to the model so that changed titles or a reset lay
 * the heading out again through Relayout.
 */
#include "platform/ui/TwoLevelHeader.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

TwoLevelHeader::TwoLevelHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
}

void TwoLevelHeader::setModel(QAbstractItemModel* model) {
    // The previous model's connections go first, so that after each setModel only the current
    // model's two connections remain.
    for (const QMetaObject::Connection& c : watching_) disconnect(c);
    watching_.clear();
    QHeaderView::setModel(model);
    if (!model) return;
    // the view lays its heading out again when the titles change
    watching_ << connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { Relayout(); })
              << connect(model, &QAbstractItemModel::modelReset, this, [this] { Relayout(); });
}

QString TwoLevelHeader::Upper(const QString& title) {
    // Example: "学费 | 应收学费" gives upper "学费" and lower "应收学费"; a title without "|" has an empty
    // upper part and is its whole lower part, untrimmed.
    const qsizetype bar = title.indexOf('|');
    return bar < 0 ? QString() : title.left(bar).trimmed();
}

QString TwoLevelHeader::Lower(const QString& title) {
    const qsizetype bar = title.indexOf('|');
    return bar < 0 ? title : title.mid(bar + 1).trimmed();
}

QString TwoLevelHeader::Title(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

bool TwoLevelHeader::TwoLevels() const {
    if (!model()) return false;
    for (int c = 0; c < count(); ++c)
        if (!isSectionHidden(c) && Title(c).contains('|')) return true;
    return false;
}

void TwoLevelHeader::Relayout() {
    if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries", Qt::QueuedConnection);
    viewport()->update();
}

QSize TwoLevelHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // Two lines of text, each with 6 pixels of padding: a font 14 pixels high gives 2 × (14 + 6) =
    // 40.
    if (TwoLevels()) size.setHeight(2 * (fontMetrics().height() + 6));
    return size;
}

QSize TwoLevelHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString title = Title(logicalIndex);
    if (title.contains('|')) {
        // as wide as the lower title needs
        const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        size.setWidth(fontMetrics().horizontalAdvance(Lower(title)) + margin + 4);
    }
    return size;
}

void TwoLevelHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    const QString title = Title(section);
    // A title without "|" keeps the base drawing over the full height.
    if (!title.contains('|')) return QHeaderView::paintSection(painter, rect, section);
    auto draw = [&](const QRect& cell, const QString& text) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = cell;
        option.section = section;
        option.text = text;
        option.textAlignment = defaultAlignment();
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    };
    const int half = rect.height() / 2;
    // the upper cell spans the neighbours that share its upper title
    const QString upper = Upper(title);
    // Neighbours are found in visual order, so that moved columns group by where they show; a
    // hidden column ends a run.
    int first = visualIndex(section), last = first;
    auto same = [&](int visual) {
        const int logical = logicalIndex(visual);
        return logical >= 0 && !isSectionHidden(logical) && Upper(Title(logical)) == upper;
    };
    while (first > 0 && same(first - 1)) --first;
    while (last + 1 < count() && same(last + 1)) ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    // Each column of a run paints the whole shared upper cell, also over its neighbours' area;
    // save and restore give each cell the painter's state unchanged.
    painter->save();
    draw(QRect(left, rect.top(), right - left, half), upper);
    painter->restore();
    painter->save();
    draw(QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), Lower(title));
    painter->restore();
}

}  // namespace ui
