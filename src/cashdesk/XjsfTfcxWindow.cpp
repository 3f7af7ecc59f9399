/*
 * Builds the shared frame of a cash query window: the constructor makes the tool bar, the
 * condition group with its QueryPanel, the data set and the grid over it, and wires the three
 * buttons. A subclass constructor then declares its boxes on Conditions, assigns the box pointers
 * and calls LayOut. 查询 runs the subclass's Query through Run, and 输出 exports the grid under a
 * title built from the boxes.
 */
#include "cashdesk/XjsfTfcxWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/ReportExport.h"
#include "platform/ui/FormParts.h"

CashQueryWindow::CashQueryWindow(QWidget* parent, const QString& caption, const QueryPanel::Options& options,
                                 ReportCaller caller, const QString& report)
    : ui::Window(parent), caller_(caller), report_(report) {
    setWindowTitle(caption);
    Place(ui::Placement::CentreOnScreen, {799, 625});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, options);
    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewStatusBar(this);

    connect(ToolButton1, &QToolButton::clicked, this, &CashQueryWindow::ToolButton1Click);
    connect(ToolButton6, &QToolButton::clicked, this, &CashQueryWindow::ToolButton6Click);
    connect(ToolButton10, &QToolButton::clicked, this, &CashQueryWindow::ToolButton10Click);
}

void CashQueryWindow::LayOut(QWidget* beside) {
    Conditions->LayOut(3);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(GroupBox1, 1);
    // With nullptr only the group box fills the top row, taking all of its width.
    if (beside) top->addWidget(beside);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(DBGridEh1, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);
}

void CashQueryWindow::FormShow() {
    Conditions->Fill();
    // FormShow and the export dereference these boxes and ComboBox3 to ComboBox6, so every
    // subclass must have assigned them in its constructor.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) edit->setEnabled(true);
}

void CashQueryWindow::FormClose() { ui::CloseDataSets(this); }

void CashQueryWindow::ToolButton10Click() { close(); }

void CashQueryWindow::ToolButton1Click() {
    Run([&] { Query(); });
}

void CashQueryWindow::ToolButton6Click() {
    Run([&] {
        // The title is the college part from the four box texts, then the day span, then the
        // report name given to the constructor.
        const QString title = CollegeTitle(ComboBox3->currentText(), ComboBox4->currentText(),
                                           ComboBox5->currentText(), ComboBox6->currentText()) +
                              DaysTitle(DateTimePicker1->date(), DateTimePicker2->date()) + report_;
        ExportTitledReport(this, *DBGridEh1, title, StatusBar1, caller_, QStringLiteral("1"));
    });
}
