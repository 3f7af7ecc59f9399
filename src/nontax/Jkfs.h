#pragma once
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "platform/ui/Window.h"

// "缴款方式选择": whether the bills of a non-tax export are paid in cash or
// by transfer. "现金" is proposed at every showing; "确定" keeps the choice
// for the rest of the run, the close box keeps the earlier one.
class Tjkfs : public ui::Window {
    Q_OBJECT
public:
    explicit Tjkfs(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1;  // 现金
    QRadioButton* RadioButton2;  // 转账
    QPushButton* Button1;        // 确定

public slots:
    void FormShow() override;
    void Button1Click();
};

extern Tjkfs* jkfs;

// "1" cash, "2" transfer: the last choice of the run, "1" at start.
extern QString PaymentMode;
