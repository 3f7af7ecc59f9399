#pragma once
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "platform/db/ConnectionString.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Window.h"

// The login: identifies the operator against the table users and decides,
// once per run, what he may see; a good login sets the facts of the Session.
// Three refused tries, "取消" or closing the window before a good login end
// the program.
class TuserReg : public ui::Window {
    Q_OBJECT
public:
    explicit TuserReg(QWidget* parent = nullptr);

    QLabel* Image1;  // banner
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;  // operator number
    QLineEdit* Edit2;  // operator name, filled by the window
    QLineEdit* Edit3;  // password
    QDateEdit* DateTimePicker1;  // working date
    QPushButton* Button1;
    QPushButton* Button2;
    db::DataSet* ADOQuery1;

    // 1 at start, one more per refused try; the try that makes it 4 ends the program.
    int LoginFailures = 1;
    // 1 after a good login; while 0, closing this window ends the program.
    int LoginDone = 0;

    // Showing the login modally first makes sure the database has an
    // administrator (the first start asks for admin's password).
    int exec() override;

public slots:
    void FormShow() override;
    void Edit1Exit();
    void Button1Click();
    void Button2Click();
    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refuse();
};

extern TuserReg* userReg;

// The rights flags of an operator that the login reads (j2 and j8 change nothing there).
struct OperatorFlags {
    bool j1 = false, j3 = false, j4 = false, j5 = false, j6 = false, j7 = false, j9 = false;
};

// The education levels of an operator, chosen by characters 2 and 3 of his number.
QStringList OperatorEducationLevels(const QString& operatorNo);

// Writes the pick-list statements and RightsLevel of the Session, sets the
// caption of the main window's N50 and hides what a restricted operator must
// not see. j1 counts only without restricting flags; an operator with no flag
// at all is restricted. The statements are those of the back end in use.
void ApplyOperatorRights(const OperatorFlags& flags, const QStringList& educationLevels, const QString& departNo,
                         const QString& departName, db::Backend backend);
