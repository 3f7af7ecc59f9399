/*
 * Builds the payment-method dialog: two radio buttons in a box over a centred confirm button. Each
 * showing checks cash first. Confirming writes "1" or "2" into the run-wide PaymentMode and
 * closes. Closing it any other way leaves the earlier value.
 */
#include "nontax/Jkfs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Tjkfs* jkfs = nullptr;
QString PaymentMode = QStringLiteral("1");

Tjkfs::Tjkfs(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("缴款方式选择"));
    Place(ui::Placement::CentreOnScreen, {215, 176});
    GroupBox1 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("现金"), GroupBox1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("转账"), GroupBox1);
    RadioButton2->setObjectName("RadioButton2");
    auto* options = new QVBoxLayout(GroupBox1);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(Button1);
    button->addStretch();
    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupBox1, 1);
    all->addLayout(button);
    connect(Button1, &QPushButton::clicked, this, &Tjkfs::Button1Click);
}

void Tjkfs::FormShow() { RadioButton1->setChecked(true); }

void Tjkfs::Button1Click() {
    // With neither button checked, PaymentMode keeps its previous value and the dialog still
    // closes.
    if (RadioButton1->isChecked()) PaymentMode = QStringLiteral("1");
    else if (RadioButton2->isChecked()) PaymentMode = QStringLiteral("2");
    close();
}
