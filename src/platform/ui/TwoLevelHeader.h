#pragma once
#include <QHeaderView>
#include <QList>
#include <QString>

namespace ui {

// The heading of a grid with two-level titles: a title holding "|" is an
// upper and a lower title ("学费|应收学费"). Adjacent columns with the same
// upper title share one cell above their lower titles; a title without "|"
// takes both lines. Without any such title the heading is the plain one.
class TwoLevelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TwoLevelHeader(QWidget* parent);

    // The two parts of a title: the upper one empty without "|".
    static QString Upper(const QString& title);
    static QString Lower(const QString& title);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString Title(int logicalIndex) const;
    bool TwoLevels() const;
    void Relayout();

    QList<QMetaObject::Connection> watching_;
};

}  // namespace ui
