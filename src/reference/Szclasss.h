#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "common/CodeTableWindow.h"

// The classes window: table class, with the level, department and major of
// each class chosen from pick lists (the majors those of the department and
// level chosen), and the import of a new grade's classes from the academic
// office's workbook.
class Tclasssz : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Tclasssz(QWidget* parent = nullptr);

    QComboBox* ComboBox3;  // education level
    QComboBox* ComboBox1;  // department
    QComboBox* ComboBox2;  // major
    QLineEdit* Edit4;      // grade
    QGroupBox* GroupBox2;
    QLineEdit* Edit3;      // grade of the import, the current year
    QPushButton* Button1;  // the import
    db::DataSet* ADOQuery2;  // departments
    db::DataSet* ADOQuery3;  // majors
    db::DataSet* ADOQuery4;  // education levels

public slots:
    // The operator picked or typed a department: the major list holds that
    // department's majors of the level chosen.
    void ComboBox1Change();
    void Button1Click();

protected:
    void PrepareShow() override;
    void StartModifying() override;

private:
    void Import();
};

extern Tclasssz* classsz;
