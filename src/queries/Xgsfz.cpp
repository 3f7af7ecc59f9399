#include "queries/Xgsfz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/BoxesShowRow.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Statement.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "schema/Catalogue.h"

Txgsfz* xgsfz = nullptr;

namespace {

void Say(const QString& text, QWidget* owner) {
    ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, owner);
}

}  // namespace

Txgsfz::Txgsfz(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("修改身份证号"));
    Place(ui::Placement::CentreOnMain, {420, 300});

    GroupBox1 = new QGroupBox(QStringLiteral("收费表信息"), this);
    Edit1 = ui::NewNamedEdit(GroupBox1, "Edit1");
    Edit2 = ui::NewNamedEdit(GroupBox1, "Edit2");
    Edit3 = ui::NewNamedEdit(GroupBox1, "Edit3");
    Edit4 = ui::NewNamedEdit(GroupBox1, "Edit4");
    ui::LayOutLabelledBoxes(GroupBox1,
                            {{QStringLiteral("原身份证号："), Edit1},
                             {QStringLiteral("姓名："), Edit2},
                             {QStringLiteral("银行卡号："), Edit3},
                             {QStringLiteral("新身份证号："), Edit4}},
                            1);
    for (QLabel* label : GroupBox1->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("新身份证号：")) label->setStyleSheet(QStringLiteral("color: blue;"));

    GroupBox2 = new QGroupBox(QStringLiteral("学生表信息"), this);
    Edit5 = ui::NewNamedEdit(GroupBox2, "Edit5");
    Edit6 = ui::NewNamedEdit(GroupBox2, "Edit6");
    Edit7 = ui::NewNamedEdit(GroupBox2, "Edit7");
    ui::LayOutLabelledBoxes(GroupBox2,
                            {{QStringLiteral("身份证号："), Edit5},
                             {QStringLiteral("姓名："), Edit6},
                             {QStringLiteral("银行卡号："), Edit7}},
                            1);
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit5, Edit6, Edit7}) box->setReadOnly(true);

    Button1 = new QPushButton(QStringLiteral("修改"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName("Button2");
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupBox1);
    all->addWidget(GroupBox2);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);

    ADOQuery1 = new db::DataSet(this);

    connect(Button1, &QPushButton::clicked, this, &Txgsfz::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Txgsfz::Button2Click);
}

void Txgsfz::Correct(db::DataSet* rows) {
    rows_ = rows;
    exec();
}

bool Txgsfz::HasRow() const { return rows_ && rows_->Active() && !rows_->IsEmpty(); }

bool Txgsfz::ShowsCurrentRow() const {
    return rows_->HasCurrentRow() &&
           BoxNotShowingRow(*rows_, {{QStringLiteral("原身份证号"), Edit1, QStringLiteral("idnum")},
                                     {QStringLiteral("姓名"), Edit2, QStringLiteral("stuname")},
                                     {QStringLiteral("银行卡号"), Edit3, QStringLiteral("bankno")}})
        .isEmpty();
}

// The current ledger row and the register's student of its name and card
// (an empty card and none are alike), proposed as the new number. Where
// several students of the register hold that name and card, none is
// proposed: the operator is told their numbers and types the right one.
void Txgsfz::FormShow() {
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7}) box->clear();
    StatusBar1->clearMessage();
    Button1->setEnabled(HasRow());
    if (!HasRow()) return;
    Edit1->setText(rows_->AsString("idnum"));
    Edit2->setText(rows_->AsString("stuname"));
    Edit3->setText(rows_->AsString("bankno"));
    ADOQuery1->Open("select idnum, stuname, bankno from student where stuname = ? and COALESCE(bankno, '') = ? "
                    "order by idnum" +
                        db::CodePointOrder(WindowConnection()->backend()),
                    {ui::Trimmed(Edit2->text()), ui::Trimmed(Edit3->text())});
    if (ADOQuery1->IsEmpty()) return;
    QStringList students;
    for (const QVariant& id : ADOQuery1->Values("idnum"))
        if (!students.contains(ui::Trimmed(id.toString()))) students << ui::Trimmed(id.toString());
    if (students.size() > 1) {
        const QString note =
            QStringLiteral("学生表中有%1名同学的姓名和银行卡号与该记录相同（身份证号：%2），请核对后输入新身份证号。")
                .arg(students.size())
                .arg(students.join(QStringLiteral("、")));
        StatusBar1->showMessage(note);
        return Info(note);
    }
    Edit4->setText(ADOQuery1->AsString("idnum"));
    Edit5->setText(ADOQuery1->AsString("idnum"));
    Edit6->setText(ADOQuery1->AsString("stuname"));
    Edit7->setText(ADOQuery1->AsString("bankno"));
}

void Txgsfz::FormClose() { ui::CloseDataSets(this); }

void Txgsfz::Button2Click() { close(); }

void Txgsfz::Button1Click() {
    Run([&] { Change(); });
}

// The current row (by its key, unless another workstation changed it) and
// the student's rows of the same name, card and old number take the new
// number together, or none does. A fee year in which the new number already
// has a row refuses the change.
void Txgsfz::Change() {
    if (!HasRow()) return;
    // after a change the rows are read again and may sit on another row, or
    // on this one under its new number: the boxes no longer show it
    const QString notShown =
        QStringLiteral("收费表的当前记录已不是原身份证号、姓名、银行卡号所示的学生，没有修改，请重新选择。");
    if (!ShowsCurrentRow()) return Error(notShown);
    const QString fresh = ui::Trimmed(Edit4->text()).toUpper();
    const int width = schema::Catalogue("costdata").Width("idnum");
    if (fresh.isEmpty()) return Error(QStringLiteral("新身份证号不能为空。"));
    if (fresh.size() > width) return Error(QStringLiteral("新身份证号不能超过%1个字符。").arg(width));
    const QString old = ui::Trimmed(Edit1->text());
    const db::Statement same{
        QStringLiteral(" (idno = ? or (stuname = ? and COALESCE(bankno, '') = ? and idnum = ?))"),
        {rows_->Value("idno"), ui::Trimmed(Edit2->text()), ui::Trimmed(Edit3->text()), old}};
    db::Connection* connection = WindowConnection();
    const QVariant taken = connection->Scalar(
        db::Statement{"select min(schoolyear" + db::CodePointCollation(connection->backend()) +
                          ") from costdata where idnum = ? and schoolyear in (select schoolyear from costdata where",
                      {fresh}} +
        same + db::Statement{") and idno not in (select idno from costdata where"} + same + db::Statement{")"});
    if (!taken.isNull())
        return Error(QStringLiteral("新身份证号在%1年度已有收费记录，不能修改。").arg(taken.toString()));
    if (!Ask(QStringLiteral("您真的要用修改该学生的身份证号吗？"))) return Say(QStringLiteral("放弃修改。"), this);


    const bool changed = Write([&] {
        // the reads since the first look may have read the rows again (a
        // reconnection): the row is still the one the boxes show, or nothing
        // is written
        if (!ShowsCurrentRow()) throw db::DbError(notShown);
        // the student's ledger rows by key before the first of them is written
        db::LockInOrder(*connection, {{"costdata", same}});
        rows_->Edit();
        rows_->SetValue("idnum", fresh);
        rows_->Post();
        connection->Exec(db::Statement{"update costdata set idnum = ? where", {fresh}} +
                         db::Statement{" stuname = ? and COALESCE(bankno, '') = ? and idnum = ?",
                                       {ui::Trimmed(Edit2->text()), ui::Trimmed(Edit3->text()), old}});
    });
    if (!changed) return;
    Say(QStringLiteral("该学生的身份证号已修改。"), this);
    rows_->Requery();
}
