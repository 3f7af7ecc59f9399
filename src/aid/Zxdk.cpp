/*
 * Runs the student-loan window: the 贷款 option imports a lender's transfer list, 贷款申请标志 sets or
 * clears the loan flag of applicants, and 退费 lists refunds. In 贷款 mode the window also books the
 * year's loans into the ledger (记账) or undoes them (恢复). ADOQuery1 feeds the one grid, and
 * ShowList/ShowFooters give every list the same footer row and a caption on GroupBox1. The 记账
 * button is enabled only after a 贷款 query shows rows or after an import succeeds; activation, 退费
 * and 恢复 disable it again. Year() is the shared gate: an empty result means the operator has
 * already been told.
 */
#include "aid/Zxdk.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "aid/Loans.h"
#include "common/CascadingPickLists.h"
#include "common/GridExport.h"
#include "common/ImportRunner.h"
#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"

// Starts null; nothing in this file assigns it.
Tzxdk* zxdk = nullptr;

namespace {

// The first panel's standing note until SetPanel replaces it: the refund table written out still
// has its total row, which has to be deleted.
const QString kStandingNote = QStringLiteral("注：输出的退费表需删除合计行。");

// The boxes of this window whose caption is "信息".
void InfoBox(QWidget* window, const QString& text) {
    // An Ok-only box captioned 信息, but it carries the error icon.
    ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, window);
}

// Formats an amount in the money type's general form for the panel messages.
QString Amount(const db::Money& m) { return m.ToGeneral(); }

}  // namespace

Tzxdk::Tzxdk(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("助学贷款数据导入"));
    Place(ui::Placement::CentreOnScreen, {900, 600});

    ToolBar1 = ui::NewToolBar(this);
    // The caption keeps a leading space.
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", QStringLiteral(" 导入"), QStyle::SP_DialogOpenButton);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("记账"), QStyle::SP_DialogApplyButton);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("恢复"), QStyle::SP_BrowserReload);
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    ComboBox1 = ui::NewNamedPickList(this, "ComboBox1");
    Edit2 = ui::NewNamedEdit(this, "Edit2");
    // Read-only: it only shows the date FormShow writes.
    Edit2->setReadOnly(true);
    RadioButton1 = new QRadioButton(QStringLiteral("贷款"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("退费"), this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3 = new QRadioButton(QStringLiteral("贷款申请标志"), this);
    RadioButton3->setObjectName("RadioButton3");
    CheckBox1 = new QCheckBox(QStringLiteral("取消标志"), this);
    CheckBox1->setObjectName("CheckBox1");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    ADOQuery1 = new db::DataSet(this);
    // The grid sits inside GroupBox1, so the group's title serves as the caption of whichever list
    // is shown.
    DBGridEh1 = new ui::Grid(GroupBox1);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);
    auto* frame = new QVBoxLayout(GroupBox1);
    frame->addWidget(DBGridEh1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Two sunken blue panels, 400 and 500 wide; messages go to the first through SetPanel.
    const int widths[2] = {400, 500};
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setFixedWidth(widths[i]);
        panels_[i]->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        StatusBar1->addWidget(panels_[i]);
    }
    panels_[0]->setText(kStandingNote);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 4, 6, 4);
    top->addWidget(new QLabel(QStringLiteral("贷款年份："), this));
    top->addWidget(ComboBox1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("数据导入日期："), this));
    top->addWidget(Edit2);
    top->addSpacing(12);
    top->addWidget(RadioButton1);
    top->addWidget(RadioButton2);
    top->addWidget(RadioButton3);
    top->addWidget(CheckBox1);
    top->addStretch(1);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(GroupBox1, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(RadioButton1, &QRadioButton::clicked, this, &Tzxdk::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tzxdk::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &Tzxdk::RadioButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tzxdk::ToolButton5Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tzxdk::ToolButton2Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tzxdk::ToolButton6Click);
    connect(ToolButton1, &QToolButton::clicked, this, &Tzxdk::ToolButton1Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tzxdk::ToolButton7Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tzxdk::ToolButton10Click);
}

// The panel index must be 0 or 1, the size of panels_.
QString Tzxdk::PanelText(int panel) const { return panels_[panel]->text(); }

// Only the first panel changes, which replaces the standing note until the window is built again.
void Tzxdk::SetPanel(const QString& text) { panels_[0]->setText(text); }

// --- showing, activating, closing

void Tzxdk::FormShow() {
    Edit2->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Years 2008 to 2099 are offered, and the current year is typed in so that Year() accepts it
    // at once.
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    RadioButton1->setChecked(true);
    // the window becomes the active one as it is shown
    FormActivate();
}

// Puts the window back to its starting state: 贷款 mode, no flag checkbox, no caption, and 记账 off
// until a fresh 查询 or import shows loans.
void Tzxdk::FormActivate() {
    RadioButton1->setChecked(true);
    CheckBox1->hide();
    GroupBox1->setTitle(QString());
    ToolButton6->setEnabled(false);
}

void Tzxdk::FormClose() { ui::CloseDataSets(this); }

void Tzxdk::ToolButton10Click() { close(); }

// Only hides the checkbox; 记账 keeps the state the last 贷款 list gave it.
void Tzxdk::RadioButton1Click() { CheckBox1->hide(); }

// The grid is about to hold refunds, so 记账 is switched off.
void Tzxdk::RadioButton2Click() {
    CheckBox1->hide();
    ToolButton6->setEnabled(false);
}

// The cancel-flag checkbox only means something for the applicant-flag import.
void Tzxdk::RadioButton3Click() { CheckBox1->show(); }

// Trimmed and checked by IsLoanYear: "2013 " gives "2013", while "13" shows the choose-year error
// and gives an empty string.
QString Tzxdk::Year() {
    const QString year = ComboBox1->currentText().trimmed();
    if (aid::IsLoanYear(year)) return year;
    Error(aid::kChooseLoanYear);
    return QString();
}

// --- the lists

// A list of the year with its footer row: "合计" under 银行卡号, the row
// count under 姓名 and the sums of the amounts named.
void Tzxdk::ShowList(const db::Statement& list, const QString& caption, const QStringList& sums) {
    // The list is closed and reopened, then the footers are rebuilt for its columns.
    ADOQuery1->Close();
    ADOQuery1->Open(list);
    ShowFooters(caption, sums);
}

// Footers are cleared before the new ones are set, so a sum left from an earlier list's columns
// cannot stay; Refresh recomputes them over the rows now open.
void Tzxdk::ShowFooters(const QString& caption, const QStringList& sums) {
    DBGridEh1->ClearFooters();
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SetFooter(QStringLiteral("银行卡号"), ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    DBGridEh1->SetFooter(QStringLiteral("姓名"), ui::Grid::FooterKind::Count);
    for (const QString& sum : sums) DBGridEh1->SetFooter(sum, ui::Grid::FooterKind::Sum);
    DBGridEh1->Refresh();
    GroupBox1->setTitle(caption);
}

// With no import passed, the year's loans are read with the backend's SQL; right after an import,
// OpenImportedList opens the rows just made. Both get the same caption and sum three columns.
void Tzxdk::ShowLoans(const QString& year, const aid::ImportedLoans* made) {
    const QString caption = QStringLiteral("导入的贷款学生信息");
    const QStringList sums = {QStringLiteral("贷款金额"), QStringLiteral("累计欠费"), QStringLiteral("应记账贷款金额")};
    if (!made) return ShowList(aid::LoanListSql(WindowConnection()->backend(), year), caption, sums);
    ADOQuery1->Close();
    aid::OpenImportedList(*WindowConnection(), *ADOQuery1, year, *made);
    ShowFooters(caption, sums);
}

// --- 导入

void Tzxdk::ToolButton5Click() {
    // An empty year has already been reported by Year().
    const QString year = Year();
    if (year.isEmpty()) return;
    // An empty path means the dialog was cancelled; any other option than the two import ones does
    // nothing after the dialog.
    const QString path = ui::GetOpenFileName(this, QString(), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        Error(QStringLiteral("没有选定源数据文件，请重新选定。"));
        return;
    }
    // no repaint of its own: both imports ask first, and the question's box
    // repaints the window where the file dialog was
    if (RadioButton1->isChecked()) ImportTransfers(year, path);
    else if (RadioButton3->isChecked()) ImportFlags(year, path);
}

// The transfer list: refused at once for a year already imported, read and
// checked with the progress window shown, then imported in one transaction
// that tests the year again under a lock.
void Tzxdk::ImportTransfers(const QString& year, const QString& path) {
    // The year is checked before the file is read, so an already imported year is refused without
    // the wait; the transaction checks it again under a lock.
    bool imported = false;
    if (!Run([&] { imported = aid::LoanYearImported(*WindowConnection(), year); })) return;
    if (imported) {
        Error(aid::kLoanYearImported);
        return;
    }
    if (!Ask(QStringLiteral("确定要导入数据吗？"))) return;

    common::ImportRunner run(*this, common::ProgressWindow());
    aid::TransferList list;
    // When reading fails, Read returns false and nothing is written.
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] { list = aid::ReadTransfers(path); })) return;
    // An empty transfer list closes the runner as a failure before any step runs.
    if (list.rows.empty()) {
        run.Close(QStringLiteral("没有更新学生贷款信息，导入失败。"));
        return;
    }
    aid::ImportedLoans made;
    // TransferSteps fills made as its steps run; the step appended after them shows those rows in
    // the grid while still inside the runner.
    std::vector<common::ImportStep> steps = aid::TransferSteps(*WindowConnection(), year, list, made);
    steps.push_back({.text = QStringLiteral("正在更新学生贷款信息..."), .run = [&](const auto&) {
                         ShowLoans(year, &made);
                     }});
    // When any step fails, the whole import is undone and the runner reports that no loan data
    // went in.
    if (!run.Write(steps, {.undone = QStringLiteral("导入失败，本次没有导入任何贷款数据。")})) return;
    // Compares the total of the list read from the file with the total actually imported, e.g.
    // 300000 against 298000.
    SetPanel(QStringLiteral("应导入助学贷款金额%1元。实际导入金额%2元").arg(Amount(list.total), Amount(made.total)));
    // 记账 becomes available once an import has gone through.
    ToolButton6->setEnabled(true);
    run.Close(QStringLiteral("共导入%1行数据，导入成功。").arg(made.made));
}

// The applicant list sets (or with "取消标志" clears) the loan flag of the
// applicants' ledger rows of the year, in one transaction.
void Tzxdk::ImportFlags(const QString& year, const QString& path) {
    if (!Ask(QStringLiteral("确定要进行贷款申请标志导入吗？"))) return;
    // Read before the write, so what is set or cleared is what was checked when the question was
    // answered.
    const bool clear = CheckBox1->isChecked();
    // Reading the applicants runs inside Write, so a file that cannot be read fails like a
    // database error and nothing is changed.
    if (!Write([&] { aid::SetLoanFlags(*WindowConnection(), year, aid::ReadLoanApplicants(path), clear); })) return;
    Info(clear ? QStringLiteral("取消贷款标志完成。") : QStringLiteral("导入贷款标志完成。"));
}

// --- 查询

void Tzxdk::ToolButton2Click() {
    const QString year = Year();
    if (year.isEmpty()) return;
    if (RadioButton1->isChecked()) {
        Run([&] {
            ShowLoans(year);
            // 记账 is switched on only when the loan list has rows; an empty list leaves the button
            // as it was.
            if (!ADOQuery1->IsEmpty()) ToolButton6->setEnabled(true);
        });
    } else if (RadioButton2->isChecked()) {
        // Switched off before the refund list opens, so it stays off even if opening fails.
        ToolButton6->setEnabled(false);
        Run([&] {
            ShowList(aid::RefundListSql(WindowConnection()->backend(), year), QStringLiteral("退费学生信息"),
                     {QStringLiteral("应返还贷款金额")});
        });
    }
}

// --- 记账

void Tzxdk::ToolButton6Click() {
    const QString year = Year();
    // Posting needs a valid year and 贷款 mode; otherwise the click does nothing.
    if (year.isEmpty() || !RadioButton1->isChecked()) return;
    GroupBox1->setTitle(QString());
    aid::LoanPosting posting;
    {
        // The runner lives in this block, so its progress window closes before the unposted list
        // opens.
        common::ImportRunner run(*this, common::ProgressWindow());
        // The step ticks a fixed kLoanPostingTicks times; when it fails, no loan of this run is
        // booked.
        if (!run.Write({{.text = QStringLiteral("正在记账，请稍候...."),
                         .count = aid::kLoanPostingTicks,
                         .run = [&](const auto& tick) { posting = aid::PostLoans(*WindowConnection(), year, tick); }}},
                       {.undone = QStringLiteral("记账失败，本次没有记账任何贷款数据。")}))
            return;
    }
    // The unposted list has no footers, so the footer row is removed before it opens.
    const bool shown = Run([&] {
        ADOQuery1->Close();
        DBGridEh1->ClearFooters();
        DBGridEh1->SetFooterRowCount(0);
        ADOQuery1->Open(aid::UnpostedListSql(year));
    });
    // The warning shows only when the list opened and holds rows; the caption then names them.
    if (shown && !ADOQuery1->IsEmpty()) {
        GroupBox1->setTitle(QStringLiteral("本次未记账的学生"));
        Info(QStringLiteral("有未能记账的贷款信息，可能是本收费年度的收费表无未记账学生数据。"));
    }
    // The difference is due minus booked: due 10000 and booked 9500 show 差额 500.
    SetPanel(QStringLiteral("应记账助学贷款金额%1元。实际记账金额%2元,差额%3元")
                 .arg(Amount(posting.due), Amount(posting.booked), Amount(posting.due - posting.booked)));
    Info(QStringLiteral("本次记账完成。"));
}

// --- 恢复

void Tzxdk::ToolButton1Click() {
    const QString year = Year();
    // Restoring needs a valid year and 贷款 mode.
    if (year.isEmpty() || !RadioButton1->isChecked()) return;
    bool any = false;
    // Restoring runs only when the year has imported loans; otherwise an information box says
    // there are none.
    if (!Run([&] { any = aid::LoanYearImported(*WindowConnection(), year); })) return;
    if (!any) {
        InfoBox(this, QStringLiteral("没有指定年份的贷款信息。"));
        return;
    }
    // The caption is cleared and 记账 switched off before the question, so they stay that way even
    // when the operator answers no.
    GroupBox1->setTitle(QString());
    ToolButton6->setEnabled(false);
    if (!Ask(QStringLiteral("确定要清除数据吗？"))) return;
    // Once restored, the year can be imported again.
    if (!Write([&] { aid::RestoreLoans(*WindowConnection(), year); })) return;
    Info(QStringLiteral("恢复为导入贷款数据前状态，可重新导入贷款数据。"));
}

// --- 输出

void Tzxdk::ToolButton7Click() {
    QString path = ui::GetSaveFileName(this, QString(), QStringLiteral("*.xls (*.xls)"));
    // Repaints the area the file dialog covered before any box appears.
    repaint();
    if (path.isEmpty()) {
        InfoBox(this, QStringLiteral("没有正确的文件名。"));
        return;
    }
    // A name with no suffix gets ".xls": "loans" becomes "loans.xls", while "loans.txt" is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    // The confirmation shows only when the export ran without error.
    if (Run([&] { xls::ExportGrid(*DBGridEh1, path); })) InfoBox(this, QStringLiteral("已生成EXCEL文档。"));
}
