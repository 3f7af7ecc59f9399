#include "nontax/Sjdc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "common/CascadingPickLists.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

Tsjdc* sjdc = nullptr;

namespace {

QRadioButton* Option(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

}  // namespace

Tsjdc::Tsjdc(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费数据导出"));
    Place(ui::Placement::CentreOnScreen, {963, 675});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton8 = ui::AddToolButton(ToolBar1, "ToolButton8", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton8->setToolTip(QStringLiteral("删除已手工开票数据"));
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the first row: fee year, bill date of bank rows, bank, source
    auto* first = new QWidget(this);
    ComboBox1 = ui::NewNamedPickList(first, "ComboBox1");
    DateTimePicker1 = new QDateEdit(first);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = ui::NewNamedEdit(first, "Edit1");
    auto* sources = new QGroupBox(first);
    auto* sourceRow = new QHBoxLayout(sources);
    sourceRow->setContentsMargins(6, 0, 6, 0);
    RadioButton1 = Option(sources, sourceRow, "RadioButton1", QStringLiteral("银行代扣"));
    RadioButton2 = Option(sources, sourceRow, "RadioButton2", QStringLiteral("现金收费"));
    RadioButton5 = Option(sources, sourceRow, "RadioButton5", QStringLiteral("助学贷款"));
    QGridLayout* firstRow = ui::LayOutLabelledBoxes(
        first,
        {{QStringLiteral("收费年份："), ComboBox1},
         {QStringLiteral("数据导出日期："), DateTimePicker1},
         {QStringLiteral("开户银行："), Edit1}},
        3);
    firstRow->setContentsMargins(4, 0, 4, 0);
    firstRow->addWidget(sources, 0, 6);

    // the second row: the list's conditions (names of the study data, the
    // grade part narrowing the classes), the date range, the payee and kind
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{.departmentListsClasses = true});
    ComboBox2 = Conditions->Level("ComboBox2", QString()).OnShow(Shown::Emptied);
    ComboBox6 = Conditions->Grade("ComboBox6", "admissiondate").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Department("ComboBox3", "departname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Major("ComboBox4", "professionname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox5 = Conditions->Class("ComboBox5", "classname").Taken(Take::Name).OnShow(Shown::Emptied);
    std::tie(DateTimePicker2, DateTimePicker3) =
        Conditions->Dates("DateTimePicker2", "DateTimePicker3", QString(), QStringLiteral("收费日期："));
    Edit3 = Conditions->Text("Edit3", QString(), QStringLiteral("收款单位全称：")).OnShow(Shown::Kept);
    Edit4 = Conditions->Text("Edit4", QString(), QStringLiteral("收款单位账户：")).OnShow(Shown::Kept);
    QGridLayout* lines = Conditions->LayOut(5);
    auto* kinds = new QGroupBox(GroupBox1);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(6, 0, 6, 0);
    RadioButton3 = Option(kinds, kindRow, "RadioButton3", QStringLiteral("学费与住宿费"));
    RadioButton4 = Option(kinds, kindRow, "RadioButton4", QStringLiteral("其他"));
    lines->addWidget(kinds, 1, 6, 1, 4);

    ADOQuery12 = new db::DataSet(this);
    ADOQuery1 = new db::DataSet(this);
    ADOQuery2 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery12);
    QList<QLabel*> panels;
    StatusBar1 = ui::NewPanelStatusBar(this, {700, 50}, &panels);
    StatusPanel1 = panels[0];
    QFont bold = StatusPanel1->font();
    bold.setBold(true);
    StatusPanel1->setFont(bold);
    StatusPanel1->setStyleSheet(QStringLiteral("color: blue"));
    StatusPanel1->setIndent(20);
    StatusPanel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {first, GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsjdc::ToolButton1Click);
    connect(ToolButton8, &QToolButton::clicked, this, &Tsjdc::ToolButton8Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsjdc::ToolButton10Click);
}

// --- showing and closing

void Tsjdc::FormShow() {
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    Conditions->Fill();
    DateTimePicker1->setDate(QDate::currentDate());
    // the payee settings; a box whose setting is missing keeps its text
    Run([&] {
        ADOQuery2->Open(QStringLiteral("select xmname, xmcode from ucode order by xmname desc"));
        for (ADOQuery2->First(); !ADOQuery2->Eof(); ADOQuery2->Next()) {
            const QString name = ui::Trimmed(ADOQuery2->AsString("xmname"));
            const QString value = ADOQuery2->AsString("xmcode");
            if (name == QStringLiteral("收款单位名称")) Edit3->setText(value);
            else if (name == QStringLiteral("收款单位开户行")) Edit1->setText(value);
            else if (name == QStringLiteral("收款单位账户")) Edit4->setText(value);
        }
        ADOQuery2->Close();
    });
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    DBGridEh1->SetDataSet(ADOQuery12);
    DBGridEh1->SetFooterRowCount(0);
    StatusPanel1->clear();
    last_.reset();
}

void Tsjdc::FormClose() { ui::CloseDataSets(this); }

void Tsjdc::ToolButton10Click() { close(); }

// --- the list

nontax::ExportQuery Tsjdc::Choices() const {
    nontax::ExportQuery q;
    q.source = RadioButton2->isChecked()   ? nontax::ExportSource::Cash
               : RadioButton5->isChecked() ? nontax::ExportSource::Loan
                                           : nontax::ExportSource::Bank;
    q.kind = RadioButton4->isChecked() ? nontax::ExportKind::Others : nontax::ExportKind::Students;
    q.year = ui::Trimmed(ComboBox1->currentText());
    q.exportDate = DateTimePicker1->date();
    q.bankName = ui::Trimmed(Edit1->text());
    q.level = QueryPanel::Taken(ComboBox2->currentText(), QueryPanel::Take::Name);
    q.conditions = Conditions->And(WindowConnection()->backend(), QStringLiteral("s."));
    q.from = DateTimePicker2->date();
    q.to = DateTimePicker3->date();
    return q;
}

void Tsjdc::Refuse(const QString& text) { ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, this); }

void Tsjdc::ToolButton1Click() {
    nontax::ExportQuery q = Choices();
    if (!IsFourDigitYear(q.year)) {
        Info(QStringLiteral("请选择收费年份。"));
        return;
    }
    if (q.source != nontax::ExportSource::Loan && q.from > q.to) {
        Info(QStringLiteral("收费日期的起始日期不能晚于截止日期。"));
        return;
    }
    db::Connection* c = WindowConnection();
    if (q.kind == nontax::ExportKind::Students) {
        QString refusal;
        if (!Run([&] { refusal = nontax::LookUpItemCodes(*c, q); })) return;
        if (!refusal.isEmpty()) return Refuse(refusal);
    } else if (q.source != nontax::ExportSource::Cash) {
        return Refuse(QStringLiteral("银行代扣或助学贷款无其它收费项，没有需导出的数据。"));
    }
    if (!Write([&] { nontax::FillExportList(*c, q); })) return;
    last_ = q;
    StatusPanel1->clear();
    Run([&] { ShowList(); });
}

// The list in the grid: department order for students (the name order
// kept for the export), date order for other payers; widths, the payer
// count and the sum of the amounts in the footer.
void Tsjdc::ShowList() {
    using nontax::ListOrder;
    ADOQuery12->Close();
    ADOQuery1->Close();
    db::DataSet* shown = ADOQuery12;
    if (last_->kind == nontax::ExportKind::Others) {
        shown = ADOQuery1;
    } else {
        ADOQuery12->Open(nontax::ExportListSql(last_->source, last_->kind, ListOrder::Department));
        ADOQuery12->SetFieldVisible(QStringLiteral("ids"), false);
    }
    ADOQuery1->Open(nontax::ExportListSql(last_->source, last_->kind, ListOrder::Name));
    ADOQuery1->SetFieldVisible(QStringLiteral("ids"), false);
    DBGridEh1->SetDataSet(shown);
    QTableView* view = DBGridEh1->View();
    for (int c = 1; c <= 4; ++c) view->setColumnWidth(c, 80);
    view->setColumnWidth(5, 125);
    view->setColumnWidth(6, 180);
    DBGridEh1->ClearFooters();
    DBGridEh1->SetFooter(shown->FieldName(1), ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    DBGridEh1->SetFooter(shown->FieldName(2), ui::Grid::FooterKind::Text,
                         QString::number(nontax::PayerCount(*WindowConnection())) + QStringLiteral("人"));
    DBGridEh1->SetFooter(QStringLiteral("金额"), ui::Grid::FooterKind::Sum);
    DBGridEh1->SetFooterRowCount(1);
    view->setFocus();
}

// --- removing a row invoiced by hand

void Tsjdc::ToolButton8Click() {
    db::DataSet* shown = DBGridEh1->DataSet();
    if (!last_ || !shown || !shown->Active() || shown->IsEmpty()) {
        Info(QStringLiteral("请先查询并选择要删除的记录。"));
        return;
    }
    if (last_->source != nontax::ExportSource::Bank || last_->kind != nontax::ExportKind::Students) {
        Info(QStringLiteral("只能删除银行代扣数据。"));
        return;
    }
    const qlonglong ids = shown->Value(QStringLiteral("ids")).toLongLong();
    if (!Ask(QStringLiteral("确认您要删除该条记录？"))) return;
    const int row = shown->Row();
    if (!Write([&] { nontax::RemoveInvoicedRow(*WindowConnection(), ids); },
               {.message = QStringLiteral("不能执行删除操作，请查找原因。")}))
        return;
    Run([&] {
        ShowList();
        db::DataSet* list = DBGridEh1->DataSet();
        if (!list->IsEmpty()) list->MoveTo(std::min(row, list->RecordCount() - 1));
    });
}
