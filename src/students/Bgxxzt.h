#pragma once
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Window.h"

// The study-state change dialog: shows the student whose state a save of
// the student window changes, with his old and new state, and asks for the
// date and the reason of the change. "确定" hands them to the student window
// and accepts; the close box rejects, and the student window then saves
// nothing.
class Txxztbg : public ui::Window {
    Q_OBJECT
public:
    explicit Txxztbg(QWidget* parent = nullptr);

    // What the dialog shows: the student as the save writes him (the row
    // being modified with the card's values), set by the student window
    // before each showing.
    struct Change {
        QString idnum, grade, category, before, after, name;
    };
    Change Student;

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;  // ID number
    QLineEdit* Edit2;  // grade
    QLineEdit* Edit3;  // category
    QLineEdit* Edit4;  // state before
    QLineEdit* Edit5;  // state after
    QLineEdit* Edit6;  // name
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit7;  // reason
    QLabel* Label9;
    QPushButton* Button1;

public slots:
    void FormShow() override;
    void Button1Click();
};

extern Txxztbg* xxztbg;
