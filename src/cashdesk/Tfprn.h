#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include "platform/db/Money.h"
#include "platform/report/Report.h"

namespace db {
class Connection;
}

// What a printed refund voucher shows: the head as the refund window shows
// it, and the voucher's saved lines.
struct RefundSlip {
    struct Line {
        QString code;
        QString item;
        db::Money amount;
    };
    QDate date;
    QString number;
    QString payer;
    QString form;
    QString reason;
    QString card;
    QList<Line> lines;  // in line-number order

    // The saved lines of a voucher, in line-number order.
    static QList<Line> SavedLines(db::Connection& c, const QString& number);
};

// "打印退费单据": the A4 layout of the printed refund voucher. Never shown;
// the refund window prints and previews through it.
class Ttfprn : public QWidget {
    Q_OBJECT
public:
    explicit Ttfprn(QWidget* parent = nullptr);

    // The page: title, date and number, payer, form and reason, three ruled
    // lines (the saved ones, then empty ones), the totals of the lines
    // printed in figures and in words (words longer than their field wrap
    // within it, and the box grows), the card and the signature places.
    static report::Report Layout(const RefundSlip& slip);
};

extern Ttfprn* tfprn;
