#pragma once
#include <QComboBox>

#include "common/CodeTableWindow.h"

// The majors window: table profession, with the department and the education
// level of each major chosen from pick lists.
class Tzysz : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Tzysz(QWidget* parent = nullptr);

    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox1;  // department
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    db::DataSet* ADOQuery2;  // departments
    db::DataSet* ADOQuery3;  // education levels

protected:
    void PrepareShow() override;
    void StartAdding() override;
    void StartModifying() override;
};

extern Tzysz* zysz;
