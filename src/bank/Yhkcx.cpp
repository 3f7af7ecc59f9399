/*
 * The conditions dialog of the card change log list. FormShow fills the panel. "确定" joins the
 * panel's ID, name and date conditions with the change year chosen in the bank card window
 * (`yhkbd->ComboBox1`), stores the finished SELECT in CardChangeQuerySql, then accepts. "退出"
 * empties CardChangeQuerySql and rejects, so whoever opened the dialog can tell the two outcomes
 * apart by whether the statement is empty.
 */
#include "bank/Yhkcx.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

#include "bank/Yhkbd1.h"
#include "platform/db/Connection.h"
#include "platform/ui/PickList.h"

Tyhk* yhk = nullptr;

Tyhk::Tyhk(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("银行卡变更查询条件"));
    Place(ui::Placement::CentreOnScreen, {420, 200});

    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{});
    Edit1 = Conditions->IdNumber("Edit1", "idnum").OnShow(Shown::Emptied);
    Edit2 = Conditions->Text("Edit2", "stuname", QStringLiteral("学生姓名：")).OnShow(Shown::Emptied);
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", "bdate", QStringLiteral("变更日期："));
    Conditions->LayOut(1);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* body = new QVBoxLayout(this);
    body->addWidget(GroupBox1);
    body->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tyhk::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tyhk::Button2Click);
}

void Tyhk::FormShow() { Conditions->Fill(); }

// 确定: the log's rows of the conditions and the change year of the bank
// card window, dates compared as dates
void Tyhk::Button1Click() {
    // The condition text is built for this window's backend, so both parts of the WHERE are made
    // with the same one.
    const db::Backend backend = WindowConnection()->backend();
    // the dates always give their conditions
    const db::Statement where = Conditions->Where(backend) +
                                QueryConditions(backend).Equal("bnum", ui::Trimmed(yhkbd->ComboBox1->currentText())).And();
    // The aliases give the grid Chinese column captions, and ordering by xid lists the log in the
    // order its rows were stored.
    CardChangeQuerySql =
        QStringLiteral("select bnum AS \"变更年份\", bdate AS \"变更日期\", idnum AS \"身份证号\", stuname AS \"姓名\", "
                       "oldbankno AS \"原银行卡号\", usebankno AS \"现使用银行卡号\", Reason AS \"变更原因\" "
                       "from adminbank") +
        where + db::Statement{QStringLiteral(" order by xid"), {}};
    accept();
}

// 退出
void Tyhk::Button2Click() {
    CardChangeQuerySql = {};
    reject();
}
