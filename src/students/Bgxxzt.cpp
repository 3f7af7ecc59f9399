/*
 * Builds the study-state change dialog: six read-only boxes showing the student, a date picker and
 * a reason box in one form, then a hint and an OK button. FormShow copies `Student` into the
 * boxes, so the caller must set `Student` before each showing. It also resets the date and puts
 * the focus on the reason. Button1Click hands the date and the trimmed reason to `stuinto`, then
 * accepts.
 */
#include "students/Bgxxzt.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "platform/ui/PickList.h"
#include "students/Stucx.h"

Txxztbg* xxztbg = nullptr;

Txxztbg::Txxztbg(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("变更学习状态"));
    Place(ui::Placement::CentreOnScreen, {400, 350});

    GroupBox1 = new QGroupBox(this);
    // Every student box is read-only: its text comes only from `Student` in FormShow, and only the
    // date and reason can be edited.
    auto box = [this](const char* name) {
        auto* edit = new QLineEdit(GroupBox1);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        return edit;
    };
    Edit1 = box("Edit1");
    Edit2 = box("Edit2");
    Edit3 = box("Edit3");
    Edit4 = box("Edit4");
    Edit5 = box("Edit5");
    Edit6 = box("Edit6");
    DateTimePicker1 = new QDateEdit(GroupBox1);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    Edit7 = new QLineEdit(GroupBox1);
    Edit7->setObjectName("Edit7");
    Edit7->setMaxLength(200);  // the log's reason column

    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("身份证号："), Edit1);
    form->addRow(QStringLiteral("级次："), Edit2);
    form->addRow(QStringLiteral("学生类别："), Edit3);
    form->addRow(QStringLiteral("学习状态（变更前）："), Edit4);
    form->addRow(QStringLiteral("学习状态（变更后）："), Edit5);
    form->addRow(QStringLiteral("学生姓名："), Edit6);
    form->addRow(QStringLiteral("变更日期："), DateTimePicker1);
    form->addRow(QStringLiteral("变更原因："), Edit7);

    Label9 = new QLabel(QStringLiteral("输入变更日期和原因后点确定按钮。"), this);
    Label9->setObjectName("Label9");
    Label9->setStyleSheet(QStringLiteral("color: blue;"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Txxztbg::Button1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(Label9);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
}

// The reason box keeps what was typed for the last change of this run.
void Txxztbg::FormShow() {
    // The date goes back to today on each showing, unlike the reason, so a date picked for one
    // change is not carried into the next.
    DateTimePicker1->setDate(QDate::currentDate());
    Edit1->setText(Student.idnum);
    Edit2->setText(Student.grade);
    Edit3->setText(Student.category);
    Edit4->setText(Student.before);
    Edit5->setText(Student.after);
    Edit6->setText(Student.name);
    Edit7->setFocus();
}

void Txxztbg::Button1Click() {
    // When `stuinto` is null, nothing is handed over, but the dialog is still accepted.
    if (stuinto) {
        stuinto->StateChangeDate = DateTimePicker1->date();
        stuinto->StateChangeReason = ui::Trimmed(Edit7->text());
    }
    accept();
}
