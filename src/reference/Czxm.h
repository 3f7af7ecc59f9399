#pragma once
#include <QComboBox>
#include <QLabel>

#include "common/CodeTableWindow.h"

// The fee items window: table projectname, the fee items of each education
// level with their names and codes. It saves without any look-up.
class Txmsz : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Txmsz(QWidget* parent = nullptr);

    QComboBox* ComboBox1;  // education level
    db::DataSet* ADOQuery2;  // education levels
    db::DataSet* ADOQuery3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;

protected:
    void PrepareShow() override;
    void StartModifying() override;
};

extern Txmsz* xmsz;
