#pragma once
#include "bank/BankImportWindow.h"

// 单笔收费数据导入: the single transfers of the bank's account statement for
// one fee item and year, each credit line not imported before an unposted
// row of the fee's withholding table, completed by its card number.
class Tdbsfsj : public BankImportWindow {
    Q_OBJECT
public:
    explicit Tdbsfsj(QWidget* parent = nullptr);
    ~Tdbsfsj() override;

public slots:
    void Button1Click() override;
};

extern Tdbsfsj* dbsfsj;
