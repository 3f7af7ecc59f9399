/*
 * Runs the 贷款分配 window, where the user types a loan year, orders the four fee items with ↑ and ↓,
 * picks 累计 or 本年 and presses 分配. FormShow resets the list, the mode and the year each time the
 * window is shown. Button1Click checks the year and asks aid::DistributionStatements for the
 * statements of the listed order. It then runs them through a common::ImportRunner, which creates
 * a progress bar on the status bar for the run and deletes it afterwards.
 */
#include "aid/Dkfp.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "aid/Loans.h"
#include "common/ImportRunner.h"
#include "platform/db/Connection.h"
#include "platform/ui/ProgressBar.h"

Tdkfp* dkfp = nullptr;

Tdkfp::Tdkfp(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("贷款分配"));
    Place(ui::Placement::CentreOnScreen, {360, 330});

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");

    auto* order = new QGroupBox(QStringLiteral("分配顺序"), this);
    ListBox1 = new QListWidget(order);
    ListBox1->setObjectName("ListBox1");
    SpeedButton1 = new QToolButton(order);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("↑"));
    SpeedButton2 = new QToolButton(order);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton2->setText(QStringLiteral("↓"));
    // Clicking an arrow leaves the keyboard focus where it was, so the list keeps it while the
    // user reorders.
    for (QToolButton* b : {SpeedButton1, SpeedButton2}) b->setFocusPolicy(Qt::NoFocus);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(SpeedButton1);
    arrows->addWidget(SpeedButton2);
    arrows->addStretch(1);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(ListBox1, 1);
    orderLayout->addLayout(arrows);

    auto* mode = new QGroupBox(QStringLiteral("分配方式"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("累计"), mode);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("本年"), mode);
    RadioButton2->setObjectName("RadioButton2");
    auto* modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(RadioButton1);
    modeLayout->addWidget(RadioButton2);
    modeLayout->addStretch(1);

    Button1 = new QPushButton(QStringLiteral("分配"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName("Button2");

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setMinimumHeight(22);

    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("贷款年份："), this));
    year->addWidget(Edit1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(order, 3);
    middle->addWidget(mode, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin is 0 so the status bar sits on the window's lower edge.
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(year);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tdkfp::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tdkfp::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &Tdkfp::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tdkfp::Button2Click);
}

void Tdkfp::FormShow() {
    ListBox1->clear();
    ListBox1->addItems(aid::DefaultLoanOrder());
    RadioButton1->setChecked(true);
    // The year defaults to the current calendar year each time the window is shown.
    Edit1->setText(QString::number(QDate::currentDate().year()));
}

// The items are read from top to bottom, which is the order the distribution serves them in.
QStringList Tdkfp::Order() const {
    QStringList items;
    for (int i = 0; i < ListBox1->count(); ++i) items << ListBox1->item(i)->text();
    return items;
}

// The selected item changes places with its neighbour and stays selected.
void Tdkfp::Move(int by) {
    const int row = ListBox1->currentRow();
    // Nothing moves without a current row that is also selected.
    if (row < 0 || !ListBox1->currentItem()->isSelected()) return;
    const int to = row + by;
    // The first item cannot go up and the last cannot go down.
    if (to < 0 || to >= ListBox1->count()) return;
    // With row 2 and by = -1, the item is taken out and reinserted at 1, pushing the former row 1
    // down to 2.
    QListWidgetItem* item = ListBox1->takeItem(row);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentRow(to);
}

void Tdkfp::SpeedButton1Click() { Move(-1); }

void Tdkfp::SpeedButton2Click() { Move(1); }

void Tdkfp::Button2Click() { close(); }

// 分配: the twelve statements in one transaction, the progress bar on the
// status bar meanwhile. "本年" distributes nothing.
void Tdkfp::Button1Click() {
    const QString year = Edit1->text().trimmed();
    // IsLoanYear accepts exactly four digits; any other input shows the message and nothing runs.
    if (!aid::IsLoanYear(year)) {
        Error(aid::kChooseLoanYear);
        return;
    }
    // With 本年 chosen, the click returns without a message.
    if (!RadioButton1->isChecked()) return;
    std::vector<db::Statement> statements;
    // The statements are built before the runner opens, so a refused order stops here with nothing
    // written and no progress bar made.
    if (!Run([&] { statements = aid::DistributionStatements(WindowConnection()->backend(), year, Order()); })) return;
    common::ImportRunner run(*this, {.open =
                                         [this] {
                                             // The bar is created fresh for each run, and its
                                             // 19-pixel height fits the status bar's 22-pixel
                                             // minimum.
                                             ProgressBar1 = new ui::ProgressBar(StatusBar1);
                                             ProgressBar1->setObjectName("ProgressBar1");
                                             ProgressBar1->setGeometry(1, 2, 340, 19);
                                             ProgressBar1->show();
                                         },
                                     .close =
                                         [this] {
                                             // The pointer is reset so the member reads as no bar
                                             // between runs.
                                             delete ProgressBar1;
                                             ProgressBar1 = nullptr;
                                         },
                                     .bar = [this] { return ProgressBar1; },
                                     .paint = [this] { ProgressBar1->repaint(); },
                                     .disablesWindow = true});
    // The count equals the number of statements, so one tick per statement brings the bar to its
    // end after the last one.
    const bool done = run.Write({{.count = int(statements.size()), .run = [&](const auto& tick) {
                                      // Every row the statements may write is locked before the
                                      // first one runs, including rows that only have a negative
                                      // part to fold.
                                      aid::LockDistributedRows(*WindowConnection(), year);
                                      for (const db::Statement& s : statements) {
                                          WindowConnection()->Exec(s);
                                          tick();
                                      }
                                  }}},
                                {.undone = QStringLiteral("分配失败，本次没有分配任何贷款。")});
    // The closing message appears only when every statement ran; otherwise the undone text reports
    // that nothing was distributed.
    if (done) run.Close(QStringLiteral("分配完毕。"));
}
