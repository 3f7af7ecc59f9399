#pragma once
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/Window.h"

// "银行卡文件导入": the older import of the bank's card return list, made at
// start-up and opened by nothing. Its "导入" reads the list with the
// holders' names uncut, puts the numbers into the ledger rows of the year
// as the collective card list does, and into the register `student` when
// it holds a listed ID number. The fee-item options are read by nothing.
class Tyhscdr : public ui::Window {
    Q_OBJECT
public:
    explicit Tyhscdr(QWidget* parent = nullptr);

    QComboBox* ComboBox1;  // 数据导入年份
    QRadioButton* RadioButton1;  // 新生学费
    QRadioButton* RadioButton2;  // 新生住宿费
    QRadioButton* RadioButton3;  // 新生书费
    QRadioButton* RadioButton4;  // 老生学费
    QRadioButton* RadioButton5;  // 老生住宿费
    QPushButton* Button1;  // 导入

public slots:
    void FormShow() override;
    void Button1Click();
};

extern Tyhscdr* yhscdr;
