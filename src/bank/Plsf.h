#pragma once
#include "bank/BankImportWindow.h"

// 批量收费数据导入: the online bank's batch deduction result for one fee item
// and year, each successful line an unposted row of the fee's withholding
// table, completed from the students' records.
class Tplsf : public BankImportWindow {
    Q_OBJECT
public:
    explicit Tplsf(QWidget* parent = nullptr);
    ~Tplsf() override;

public slots:
    void Button1Click() override;
};

extern Tplsf* plsf;
