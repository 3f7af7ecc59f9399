/*
 * Turns a refund voucher into a printable page. SavedLines reads a voucher's stored lines into
 * RefundSlip::Line values. Layout stacks bands, each given a height and elements placed within it:
 * a title band, a head grid, one band per line row, and a totals band. The totals are summed from
 * the line rows printed, so the figures, the words and the rows shown always agree.
 */
#include "cashdesk/Tfprn.h"

#include <QSqlQuery>

#include "cashdesk/AmountInCapitals.h"
#include "platform/db/Connection.h"

Ttfprn* tfprn = nullptr;

using report::Element;

QList<RefundSlip::Line> RefundSlip::SavedLines(db::Connection& c, const QString& number) {
    // Rows come out in line-number order, with idno ordering rows that share a line number. Code
    // and item text are trimmed before they reach the page.
    QSqlQuery q = c.Exec("select pcode, Proname, refund1 from re_receipts where snum = ? order by srows, idno", {number});
    QList<Line> lines;
    while (q.next())
        lines << Line{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), db::Money::FromVariant(q.value(2))};
    return lines;
}

Ttfprn::Ttfprn(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("打印退费单据")); }

report::Report Ttfprn::Layout(const RefundSlip& slip) {
    report::Report page({20, 10, 10, 10});
    page.Add({24.1,
              {Element::Text(59.0, 6.4, QStringLiteral("澜 岳 学 院 退 费 单 据")).Points(16).Bold(),
               Element::Text(10.6, 18.0, QStringLiteral("开票日期："), 21.4),
               Element::Text(32.3, 18.0, slip.date.toString(QStringLiteral("yyyy-MM-dd")), 31.5),
               Element::Text(129.9, 18.0, QStringLiteral("编号：")),
               Element::Text(143.1, 18.0, slip.number, 27.8)}});
    page.Add({28.3,
              {Element::Box(0, 0.3, 177.0, 28.0), Element::HRule(0, 9.3, 177.0), Element::HRule(0, 18.8, 177.0),
               Element::VRule(27.3, 0.3, 18.5), Element::VRule(102.1, 0.3, 9.0), Element::VRule(137.1, 0.3, 9.0),
               Element::VRule(36.0, 18.8, 9.5), Element::VRule(112.2, 18.8, 9.5),
               Element::Text(2.9, 3.2, QStringLiteral("退费人姓名")), Element::Text(31.8, 2.9, slip.payer, 42.6),
               Element::Text(111.1, 2.9, QStringLiteral("退费方式")), Element::Text(139.7, 2.9, slip.form, 34.1),
               Element::Text(5.3, 12.4, QStringLiteral("退费原因")),
               Element::Text(29.4, 11.9, slip.reason, 91.3).Wrap(6.0),
               Element::Text(10.3, 22.2, QStringLiteral("项目编号")), Element::Text(64.8, 21.7, QStringLiteral("项目名称")),
               Element::Text(136.8, 21.4, QStringLiteral("退费金额"))}});
    // three ruled lines: the saved ones, then empty ones
    db::Money total;
    // At least three rows are always printed, and more if more lines are saved. For example, with
    // two saved lines, n runs from 0 to 2. value(2) is past the end and returns a default Line
    // with an empty code and item and a zero amount, so the third row prints blank and adds
    // nothing to the total.
    for (int n = 0; n < std::max<qsizetype>(3, slip.lines.size()); ++n) {
        const RefundSlip::Line line = slip.lines.value(n);
        // The total is taken from the same rows that are printed, so the amount in capitals and
        // the ￥ figure match the line amounts on the page.
        total += line.amount;
        page.Add({8.7,
                  {Element::Box(0, -0.3, 177.0, 9.0), Element::VRule(36.0, -0.3, 9.0), Element::VRule(112.2, -0.3, 9.0),
                   Element::Text(7.4, 2.1, line.code, 23.8), Element::Text(54.0, 1.9, line.item, 36.3),
                   Element::Text(129.4, 1.9, line.amount.IsZero() ? QString() : line.amount.ToFixed(), 33.1,
                                 Qt::AlignRight)}});
    }
    // The totals band follows the last line row. Its amount in capitals wraps within its field
    // rather than being cut off.
    page.Add({25.1,
              {Element::Box(0, -0.3, 177.0, 9.3), Element::VRule(112.2, -0.3, 9.3), Element::VRule(133.6, -0.3, 9.3),
               Element::Text(8.7, 2.4, QStringLiteral("合计(大写)"), 20.1),
               Element::Text(28.8, 2.4, AmountInCapitals(total), 42.6).Wrap(6.0),
               Element::Text(72.5, 2.4, QStringLiteral("合计(￥)")), Element::Text(88.4, 2.4, total.ToFixed(), 22.5),
               Element::Text(114.6, 2.4, QStringLiteral("银行卡号")), Element::Text(136.5, 2.4, slip.card, 37.6),
               Element::Text(14.8, 10.1, QStringLiteral("审批：")), Element::Text(78.3, 10.1, QStringLiteral("审核：")),
               Element::Text(129.1, 10.3, QStringLiteral("制单："))}});
    return page;
}
