/*
 * Builds the window that the bank import windows share, and the steps around an import that run
 * from a subclass's "导入". The constructor lays out the year and date boxes, the fee-item options
 * taken by position from schema::FeeItems, the grid of unmatched students on ADOQuery1, three
 * buttons, and a status bar whose first panel carries the totals. CheckedYear, ChooseFile and
 * ChosenItem supply the inputs of an import. RunImport runs a bank::WithholdingImport's steps,
 * fills the grid and status line from its outcome, and Button2Click exports whatever the grid
 * shows.
 */
#include "bank/BankImportWindow.h"

#include <QDate>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "common/CascadingPickLists.h"
#include "common/CatalogueColumns.h"
#include "common/GridExport.h"
#include "common/ReportExport.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "schema/Catalogue.h"

namespace {

QRadioButton* Option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    // The object name is set so that the button can be found by its name.
    b->setObjectName(name);
    return b;
}

}  // namespace

BankImportWindow::BankImportWindow(const QString& title, bool boldStatus, QWidget* parent) : ui::Window(parent) {
    setWindowTitle(title);
    Place(ui::Placement::CentreOnScreen, {640, 480});

    Label1 = new QLabel(QStringLiteral("数据导入年份："), this);
    ComboBox1 = ui::NewNamedPickList(this, "ComboBox1");
    ComboBox1->setMinimumWidth(100);
    Label2 = new QLabel(QStringLiteral("数据导入日期："), this);
    Edit2 = ui::NewNamedEdit(this, "Edit2");

    GroupBox2 = new QGroupBox(QStringLiteral("收费项目"), this);
    const QList<schema::FeeItem>& items = schema::FeeItems();
    // The four options map to the first four FeeItems by position; ChosenItem uses the same order,
    // so FeeItems must hold at least four items.
    RadioButton1 = Option(GroupBox2, "RadioButton1", items[0].caption);
    RadioButton2 = Option(GroupBox2, "RadioButton2", items[1].caption);
    RadioButton3 = Option(GroupBox2, "RadioButton3", items[2].caption);
    RadioButton4 = Option(GroupBox2, "RadioButton4", items[3].caption);
    // Hidden but still in ChosenItem's list, so its index stays 3.
    RadioButton4->setVisible(false);
    auto* options = new QHBoxLayout(GroupBox2);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) options->addWidget(b);

    GroupBox1 = new QGroupBox(QStringLiteral("与导入数据不匹配的学生信息"), this);
    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGroupGrid(GroupBox1, ADOQuery1);

    Button1 = ui::NewNamedButton(this, QStringLiteral("导入"), "Button1");
    Button2 = ui::NewNamedButton(this, QStringLiteral("输出"), "Button2");
    Button3 = ui::NewNamedButton(this, QStringLiteral("退出"), "Button3");
    connect(Button1, &QPushButton::clicked, this, &BankImportWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &BankImportWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &BankImportWindow::Button3Click);
    for (QPushButton* b : {Button1, Button2, Button3}) b->setMinimumSize(100, 28);

    StatusBar1 = ui::NewPanelStatusBar(this, {420, 50}, &panels_);
    QFont font = StatusBar1->font();
    font.setBold(boldStatus);
    // With boldStatus the first panel starts bold and blue; without it the panel turns blue only
    // after an import that added rows.
    panels_[0]->setFont(font);
    panels_[0]->setStyleSheet(boldStatus ? "color: blue" : "");

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(ComboBox1);
    top->addSpacing(16);
    top->addWidget(Label2);
    top->addWidget(Edit2);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Button1, Button2, Button3}) {
        buttons->addWidget(b);
        buttons->addStretch(1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
}

QString BankImportWindow::PanelText(int panel) const { return panels_[panel]->text(); }

void BankImportWindow::FormShow() {
    Edit2->setText(QDate::currentDate().toString("yyyy-MM-dd"));
    // Years 2008 to 2099 are offered, and the current year is typed into the edit text.
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    RadioButton1->setChecked(true);
}

void BankImportWindow::FormClose() { ui::CloseDataSets(this); }

const schema::FeeItem& BankImportWindow::ChosenItem() const {
    const QRadioButton* options[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    for (int i = 0; i < 4; ++i)
        if (options[i]->isChecked()) return schema::FeeItems()[i];
    // With no option checked the first fee item is used.
    return schema::FeeItems()[0];
}

QString BankImportWindow::CheckedYear() {
    const QString year = ComboBox1->currentText().trimmed();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // Only exactly four ASCII digits after trimming are accepted; anything else shows the error
    // and returns "", which callers must test.
    if (fourDigits.match(year).hasMatch()) return year;
    Error(QStringLiteral("数据导入年份应是四位数字，请重新选择。"));
    return QString();
}

QString BankImportWindow::ChooseFile() {
    const QString path = ui::GetOpenFileName(this, QString(), QStringLiteral("*.xls (*.xls)"));
    // A cancelled dialog reports an error, while a declined confirmation returns "" with no
    // message.
    if (path.isEmpty()) {
        Error(QStringLiteral("没有选定源数据文件，请重新选定。"));
        return QString();
    }
    return Ask(QStringLiteral("确定要导入数据吗？")) ? path : QString();
}

void BankImportWindow::RunImport(common::ImportRunner& run, bank::WithholdingImport& import,
                                 const QString& statusWords, const QString& noneAdded) {
    std::vector<common::ImportStep> steps = import.Steps();
    // The extra step runs after the import's own steps within the same Write. It reads Outcome
    // when it runs, not when it is built, and opens the grid only when rows were added.
    steps.push_back({.run = [&](const std::function<void()>&) {
        if (import.Outcome().added == 0) return;
        ADOQuery1->Open(import.Unmatched());
        ShowCatalogueColumns(*DBGridEh1, {&schema::Catalogue(import.Item().table)});
    }});
    // The grid is closed before the import, so a failed run leaves it empty; the cleanup handed to
    // Write closes it again.
    ADOQuery1->Close();
    if (!run.Write(steps, {.cleanup = [&] { ADOQuery1->Close(); }})) return;
    const bank::ImportOutcome& done = import.Outcome();
    // Nothing added: only the noneAdded message is shown and the status line keeps its previous
    // text.
    if (done.added == 0) {
        run.Close(noneAdded);
        return;
    }
    panels_[0]->setStyleSheet("color: blue");
    // %1 is the file's expected total and %2 is what the import really changed. Example: before
    // 1000 and after 1600 gives 600.
    panels_[0]->setText(statusWords.arg(import.Expected().ToGeneral(), (done.after - done.before).ToGeneral()));
    run.Close(QStringLiteral("共导入%1行数据，导入成功。").arg(done.added));
}

void BankImportWindow::Button2Click() {
    // An empty path means the operator gave none, and nothing is exported.
    const QString path = AskXlsPath(this, QString(), this);
    if (path.isEmpty()) return;
    Run([&] { xls::ExportGrid(*DBGridEh1, path); });
}

void BankImportWindow::Button3Click() { close(); }
