#pragma once
#include "cashdesk/XjsfTfcxWindow.h"

// "现金收费查询": the cash desk's vouchers of a fee year and a span of days,
// each beside the student's ledger row of that year (grade, department,
// major, class), with the columns of the fee item chosen; for the level
// "其它" the posted lines of payers who are not students. A footer totals
// the list; "输出" writes it as a titled report workbook. The window only
// reads.
class Txjsf : public CashQueryWindow {
    Q_OBJECT
public:
    explicit Txjsf(QWidget* parent = nullptr);

protected:
    void Query() override;
};

extern Txjsf* xjsf;
