/*
 * Builds the printable page of the fee summary from the rows of a finished run. The page holds a
 * bold title centred over its band, then a boxed heading band with vertical rules, then one boxed
 * and ruled line for each row of the data set. Each line reads its five values by field name,
 * trims the number and the name, and prints the amounts right-aligned in their columns.
 */
#include "queries/RqtjPrint.h"

#include "platform/db/DataSet.h"
#include "platform/db/Money.h"

Tsfprn1* sfprn1 = nullptr;

using report::Element;

namespace {

// The column rules of the heading and of every line, in millimetres.
const double kRules[] = {24.1, 65.6, 100.0, 135.5};
// The width of the heading box and of each line's box, so the boxes' right edges line up.
const double kWidth = 169.6;

// The field is looked up by name for the given row. An amount that is zero gives an empty string,
// so its cell stays blank, and any other amount is written in fixed-point form.
QString Amount(const db::DataSet* rows, int row, const QString& field) {
    const db::Money m = db::Money::FromVariant(rows->Value(row, rows->FieldIndex(field)));
    return m.IsZero() ? QString() : m.ToFixed();
}

}  // namespace

Tsfprn1::Tsfprn1(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("收费汇总表打印")); }

report::Report Tsfprn1::Layout(const QString& title, const db::DataSet* rows) {
    report::Report page({20, 10, 20, 10});
    // the title centred over the band, however long the period makes it
    page.Add({19.8, {Element::Text(0, 6.4, title, 170.1, Qt::AlignHCenter).Points(16).Bold()}});
    report::Band heading{10.3,
                         {Element::Box(0, 0, kWidth, 10.3), Element::Text(8.5, 3.2, QStringLiteral("序号")),
                          Element::Text(36.8, 3.2, QStringLiteral("项目名称")),
                          Element::Text(74.1, 3.2, QStringLiteral("本期收费")),
                          Element::Text(105.8, 3.2, QStringLiteral("本期日常退费")),
                          Element::Text(139.7, 2.9, QStringLiteral("本期收费净额"))},
                         true};
    for (double x : kRules) heading.elements << Element::VRule(x, 0, 10.3);
    page.Add(heading);
    // A null or closed data set stops here, after the title and the heading, so the preview still
    // shows an empty table.
    if (!rows || !rows->Active()) return page;
    const QString number = QStringLiteral("序号"), name = QStringLiteral("项目名称");
    for (int r = 0; r < rows->RecordCount(); ++r) {
        // The box starts 0.3 above the 7.9-high band and ends at its bottom (−0.3 + 8.2 = 7.9).
        // Its top edge therefore meets the bottom of the line above.
        report::Band line{7.9,
                          {Element::Box(0, -0.3, kWidth, 8.2),
                           Element::Text(8.2, 1.6, rows->Value(r, rows->FieldIndex(number)).toString().trimmed()),
                           Element::Text(25.4, 1.6, rows->Value(r, rows->FieldIndex(name)).toString().trimmed(), 38.4)
                               .Wrap(4.5),
                           Element::Text(67.7, 1.9, Amount(rows, r, QStringLiteral("收费汇总")), 29.9, Qt::AlignRight),
                           Element::Text(101.6, 1.9, Amount(rows, r, QStringLiteral("日常退费汇总")), 32.3,
                                         Qt::AlignRight),
                           Element::Text(137.6, 1.9, Amount(rows, r, QStringLiteral("收费净额")), 29.6,
                                         Qt::AlignRight)}};
        for (double x : kRules) line.elements << Element::VRule(x, -0.3, 8.5);
        page.Add(line);
    }
    return page;
}
