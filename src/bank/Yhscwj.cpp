/*
 * The older bank-file import window. FormShow refills the year list from 2008 to 2099 and proposes
 * the current year. "导入" passes the year text to bank::ImportCardList as a BankFile import into
 * the register `student`. It passes no result callback and ignores the returned flag.
 */
#include "bank/Yhscwj.h"

#include <QDate>
#include <QFormLayout>
#include <QVBoxLayout>

#include "bank/Yhkbd1.h"
#include "common/CascadingPickLists.h"
#include "platform/ui/FormParts.h"

Tyhscdr* yhscdr = nullptr;

Tyhscdr::Tyhscdr(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("银行卡文件导入"));
    Place(ui::Placement::CentreOnScreen, {360, 260});
    ComboBox1 = ui::NewNamedPickList(this, "ComboBox1");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("数据导入年份"), ComboBox1);
    auto* body = new QVBoxLayout(this);
    body->addLayout(form);
    int n = 0;
    // One loop creates all five options through pointers to the members; `n` picks the caption
    // before it is incremented, so the object names run RadioButton1 to RadioButton5 in member
    // order.
    for (QRadioButton** option : {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5}) {
        static const char* const captions[] = {"新生学费", "新生住宿费", "新生书费", "老生学费", "老生住宿费"};
        *option = new QRadioButton(QString::fromUtf8(captions[n]), this);
        (*option)->setObjectName(QStringLiteral("RadioButton%1").arg(++n));
        body->addWidget(*option);
    }
    // Starts with one option checked.
    RadioButton1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("导入"), this);
    Button1->setObjectName("Button1");
    body->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &Tyhscdr::Button1Click);
}

void Tyhscdr::FormShow() {
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
}

void Tyhscdr::Button1Click() {
    bank::ImportCardList(*this, bank::CardList::BankFile, ComboBox1->currentText(), QStringLiteral("student"), {});
}
