#pragma once
#include <QGroupBox>
#include <QRadioButton>

#include "cashdesk/XjsfTfcxWindow.h"

// "日常退费数据查询": the refund voucher lines of a span of days and a year,
// alone ("退费单据", for operators of full rights) or beside the student's
// ledger row of that year ("关联单据": grade, department, major, class). A
// footer counts the lines and sums the refunds; "输出" writes the list as a
// titled report workbook. The window only reads.
class Ttfcx : public CashQueryWindow {
    Q_OBJECT
public:
    explicit Ttfcx(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;  // 退费单据
    QRadioButton* RadioButton2;  // 关联单据

public slots:
    // Also: "关联单据" chosen ("退费单据" hidden below full rights, for the
    // run), the footer removed.
    void FormShow() override;

protected:
    void Query() override;
};

extern Ttfcx* tfcx;
