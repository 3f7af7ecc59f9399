#pragma once
#include <QComboBox>

#include "reference/CodeTableWindow.h"

// The majors window: table profession, with the department and the education
// level of each major chosen from pick lists.
class Tzysz : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Tzysz(QWidget* parent = nullptr);

    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox1;  // department
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    db::DataSet* ADOQuery2;  // departments
    db::DataSet* ADOQuery3;  // education levels

    // Shows the grid's current row in the six entry controls.
    void ShowCurrentMajor();

protected:
    QList<QWidget*> EntryControls() const override;
    void PrepareShow() override;
    void ShowCurrentRow() override;
    void StartAdding() override;
    void StartModifying() override;
    QList<QPair<QString, QString>> RowValues() const override;
};

extern Tzysz* zysz;
