#pragma once
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>

#include "platform/ui/Window.h"

// "贷款分配顺序": spreads the loan of one ledger row (one student, one fee
// year) over its four loan parts, in the order of fee items the operator
// sets: each item in turn takes what the student still owes on it up to that
// fee year, as far as the loan reaches.
class Tdkfpsx : public ui::Window {
    Q_OBJECT
public:
    explicit Tdkfpsx(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QListWidget* ListBox1;      // the order of the fee items
    QToolButton* SpeedButton1;  // ↑
    QToolButton* SpeedButton2;  // ↓
    QPushButton* Button1;       // 确定
    QPushButton* Button2;       // 放弃

    // Shows the dialog for the ledger row of the key, the student's ID
    // number and the fee year, and returns when it is closed.
    void Distribute(const QVariant& key, const QString& idnum, const QString& year);

public slots:
    void FormShow() override;
    void SpeedButton1Click();  // ↑
    void SpeedButton2Click();  // ↓
    void Button1Click();       // 确定
    void Button2Click();       // 放弃

private:
    void Move(int by);
    void Spread();

    QVariant key_;
    QString idnum_;
    QString year_;
};

extern Tdkfpsx* dkfpsx;
