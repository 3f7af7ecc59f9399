#include "queries/Dkfpsx.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"

Tdkfpsx* dkfpsx = nullptr;

namespace {

// A fee item: its loan part, what is due and what was collected.
struct Item {
    const char* name;
    const char* part;
    const char* due;
    const char* collected;
};
const Item kItems[] = {
    {"学费", "tloan", "tuitionstandard", "tuition"},
    {"住宿费", "aloan", "accommodationstandard", "accommodation"},
    {"教材费", "bloan", "bookfeestandard", "bookfee"},
    {"军训费", "mloan", "Mitrainingstandard", "Mitraining"},
};

const Item& ItemNamed(const QString& name) {
    for (const Item& item : kItems)
        if (name == QString::fromUtf8(item.name)) return item;
    throw db::DbError(QStringLiteral("没有收费项目“%1”。").arg(name));
}

}  // namespace

Tdkfpsx::Tdkfpsx(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("贷款分配顺序"));
    Place(ui::Placement::CentreOnScreen, {260, 230});

    GroupBox1 = new QGroupBox(this);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName("ListBox1");
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("↑"));
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton2->setText(QStringLiteral("↓"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(SpeedButton1);
    arrows->addWidget(SpeedButton2);
    arrows->addStretch();
    auto* group = new QHBoxLayout(GroupBox1);
    group->addWidget(ListBox1, 1);
    group->addLayout(arrows);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("放弃"), this);
    Button2->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupBox1, 1);
    all->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tdkfpsx::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tdkfpsx::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &Tdkfpsx::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tdkfpsx::Button2Click);
}

void Tdkfpsx::Distribute(const QVariant& key, const QString& idnum, const QString& year) {
    key_ = key;
    idnum_ = idnum;
    year_ = year;
    exec();
}

// Every showing starts from the default order, nothing selected.
void Tdkfpsx::FormShow() {
    ListBox1->clear();
    for (const Item& item : kItems) ListBox1->addItem(QString::fromUtf8(item.name));
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
}

void Tdkfpsx::SpeedButton1Click() { Move(-1); }
void Tdkfpsx::SpeedButton2Click() { Move(1); }

// The selected item changes places with its neighbour; without a selected
// item, or at the end, nothing moves.
void Tdkfpsx::Move(int by) {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    const int row = ListBox1->row(selected.first());
    const int to = row + by;
    if (to < 0 || to >= ListBox1->count()) return;
    QListWidgetItem* item = ListBox1->takeItem(row);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentRow(to);
}

void Tdkfpsx::Button2Click() { close(); }

void Tdkfpsx::Button1Click() {
    if (!Write([&] { Spread(); }, {.undone = QStringLiteral("分配失败，本次没有分配任何贷款。")})) return;
    Info(QStringLiteral("分配完毕。"));
    close();
}

// The row's parts go to 0; then each item in the list's order takes the
// smaller of what the student owes on it up to the fee year (due less
// collected less the parts earlier years carry) and what the loan still
// holds. A part may be negative where more was paid than was due; it then
// leaves more of the loan to the items after it.
//
// The reset comes first: it finds the student's rows of the fee year by the
// ID number and year the query showed and holds them until the end, so that
// the loan and the amounts are read as they stay. When it finds none (the ID
// number was corrected, the row deleted meanwhile), nothing is distributed.
void Tdkfpsx::Spread() {
    db::Connection* c = WindowConnection();
    const int rows = c->ExecAffected(
        "update costdata set tloan = 0, aloan = 0, bloan = 0, mloan = 0 where idnum = ? and schoolyear = ?",
        {idnum_, year_});
    const QVariant loan =
        c->Scalar("select loan from costdata where idno = ? and idnum = ? and schoolyear = ?", {key_, idnum_, year_});
    if (rows == 0 || !loan.isValid())
        throw db::DbError(QStringLiteral("该学生的收费记录已被其他用户修改或删除，没有分配，请重新查询。"));
    db::Money left = db::Money::FromVariant(loan);
    for (int k = 0; k < ListBox1->count(); ++k) {
        const Item& item = ItemNamed(ListBox1->item(k)->text());
        const db::Money owed = c->ScalarMoney(
            "select " +
                db::MoneySql(QStringLiteral("SUM(%1) - SUM(%2) - SUM(%3)")
                                 .arg(QLatin1String(item.due), QLatin1String(item.collected), QLatin1String(item.part))) +
                " from costdata where idnum = ? and schoolyear" + db::CodePointCollation(c->backend()) + " <= ?",
            {idnum_, year_});
        const db::Money part = std::min(owed, left);
        c->ExecAffected(QStringLiteral("update costdata set %1 = ? where idnum = ? and schoolyear = ?")
                            .arg(QLatin1String(item.part)),
                        {part.ToBind(), idnum_, year_});
        left -= part;
    }
}
