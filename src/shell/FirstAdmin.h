#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Window.h"

// No operator password is built into the program: on a database without the
// "admin" operator, the first start asks for admin's new password (twice)
// before the login and stores its hash.
class TfirstAdmin : public ui::Window {
    Q_OBJECT
public:
    explicit TfirstAdmin(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;  // new password
    QLineEdit* Edit2;  // the same again
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    void Button1Click();  // accepts only two equal, non-empty passwords
};

namespace shell {

// Creates the "admin" operator when the database has none. Returns false when
// the operator cancelled the question (the program then ends).
bool EnsureAdminOperator(QWidget* parent = nullptr);

namespace testing {
// Tests: the question is never shown; each asking takes the next queued pair
// of typed passwords, and an empty queue answers "取消".
void QueueAdminPasswords(const QString& first, const QString& second);
}  // namespace testing

}  // namespace shell
