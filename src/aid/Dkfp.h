#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

#include "platform/ui/Window.h"

namespace ui {
class ProgressBar;
}

// "贷款分配": spreads the loan booked in each ledger row of a loan year over
// the four fee items, in the order of the list, as far as the student's
// cumulative arrears on each reach; the rest of the loan is kept in
// `cloan`.
class Tdkfp : public ui::Window {
    Q_OBJECT
public:
    explicit Tdkfp(QWidget* parent = nullptr);

    QLineEdit* Edit1;          // 贷款年份
    QListWidget* ListBox1;     // 分配顺序
    QToolButton* SpeedButton1;  // ↑
    QToolButton* SpeedButton2;  // ↓
    QRadioButton* RadioButton1;  // 累计
    QRadioButton* RadioButton2;  // 本年
    QPushButton* Button1;  // 分配
    QPushButton* Button2;  // 退出
    QStatusBar* StatusBar1;
    ui::ProgressBar* ProgressBar1 = nullptr;  // on the status bar while a distribution runs

    QStringList Order() const;

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Button1Click();
    void Button2Click();

private:
    void Move(int by);
};

extern Tdkfp* dkfp;
