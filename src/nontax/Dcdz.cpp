/*
 * Shows the bills a bank export logged next to the tuition and accommodation withholding rows
 * stamped with the same batches, then reconciles them and exports the result. 查询 builds a
 * ReconciliationQuery from the condition panel and opens the three upper grids through Show. It
 * keeps that query in last_ only after all three grids are open, and 对账 refuses to run without it.
 * 对账 passes last_ to Reconcile and opens the session's result in DBGridEh4, which 输出 exports.
 * Synchronise moves both withholding grids to follow the current row of the log grid, and FormShow
 * drops last_, so each showing of the window needs a fresh 查询.
 */
#include "nontax/Dcdz.h"

#include <QGridLayout>
#include <QHeaderView>
#include <tuple>

#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

Tdcdz* dcdz = nullptr;

namespace {

// Pairs a dataset field with its heading; Show decodes the heading as UTF-8 and sets it as the
// field's display label.
struct Column {
    const char* field;
    const char* title;
};

const QList<Column> kLogColumns = {
    {"educationname", "学历层次"}, {"admissiondate", "级次"}, {"paydate", "导出日期"}, {"departname", "部系名称"},
    {"classname", "班级名称"},     {"idnum", "身份证号"},     {"bankno", "银行卡号"},   {"stuname", "姓名"},
    {"pcode", "项目编号"},         {"amoneys", "金额"},       {"amoneys1", "合计"},     {"batno", "批次号"}};

// The withholding grids, in the amount columns of their item.
QList<Column> StampedColumns(const char* amount, const char* movedIn, const char* movedOut, const char* paid) {
    // Both withholding grids share this 15-column layout and differ only in the four amount
    // fields. The headings therefore sit at the same positions, and Show's width rule treats both
    // grids alike: 原始代扣金额, at position 9, gets 100, and 调入金额, at 10, gets 80.
    return {{"educationname", "学历层次"}, {"admissiondate", "级次"}, {"paydate", "入账日期"},
            {"departname", "部系名称"},   {"classname", "班级名称"},  {"idnum", "身份证号"},
            {"bankno", "银行卡号"},       {"stuname", "姓名"},        {amount, "原始代扣金额"},
            {movedIn, "调入金额"},        {movedOut, "调出金额"},     {"anum", "退费额"},
            {paid, "金额"},               {"batno", "批次号"},        {"dcmark", "导出标记"}};
}

const QList<Column> kResultColumns = {{"schoolyear", "收费年份"}, {"idnum", "身份证号"}, {"stuname", "姓名"},
                                      {"proname", "项目名称"},    {"money", "导出金额"},   {"jmoney", "收费金额"},
                                      {"cmoney", "差额"},         {"batno", "批次号"},     {"yy", "可能原因"}};

// Opens a grid's rows with their headings and widths (0: the listing's own
// rule, 60 for the first three columns, 80, 100 for the fifth to ninth,
// 80 for the rest) and its footer.
void Show(ui::Grid* grid, db::DataSet* rows, const db::Statement& select, const QList<Column>& columns,
          int width, const QString& caption, const QString& count, const QStringList& sums) {
    // Closing first lets each 查询 or 对账 reopen the same dataset with the new statement; the grid is
    // then bound to it again.
    rows->Close();
    rows->Open(select);
    grid->SetDataSet(rows);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        rows->SetDisplayLabel(columns[i].field, QString::fromUtf8(columns[i].title));
        const int n = int(i) + 1;
        // With width 0 the width follows the 1-based position n in the column list. For example,
        // n=3 gives 60, n=4 gives 80, n=9 gives 100 and n=12 gives 80. The result grid passes 80,
        // so all of its columns get 80.
        const int w = width ? width : n <= 3 ? 60 : n == 4 ? 80 : n <= 9 ? 100 : 80;
        // The width goes to the field's index in the dataset, not to its place in `columns`, so
        // the SELECT may order its columns differently.
        grid->View()->setColumnWidth(rows->FieldIndex(columns[i].field), w);
    }
    // The footer is named by field names: one for the caption, one for the count, and the fields
    // whose totals it shows.
    grid->ShowTotals(caption, count, sums);
    grid->Refresh();
}

ui::Grid* GroupGrid(QGroupBox* group, db::DataSet* rows, const char* name) {
    ui::Grid* grid = ui::NewGroupGrid(group, rows);
    grid->setObjectName(name);
    grid->SetFooterColor(Qt::blue);
    return grid;
}

// Moves a withholding grid to its first row whose ID number and batch begin
// with the given ones; without such a row it stays.
void MoveToPrefix(ui::Grid* grid, const QString& id, const QString& batch) {
    db::DataSet* rows = grid->DataSet();
    // Before the first 查询 the datasets are closed, so nothing moves.
    if (!rows || !rows->Active()) return;
    const int idColumn = rows->FieldIndex(QStringLiteral("idnum"));
    const int batchColumn = rows->FieldIndex(QStringLiteral("batno"));
    // A linear scan from the top, where the first matching row wins. A row matches when its ID
    // number and batch begin with the trimmed values taken from the log row.
    for (int r = 0; r < rows->RecordCount(); ++r) {
        if (rows->Value(r, idColumn).toString().startsWith(id) &&
            rows->Value(r, batchColumn).toString().startsWith(batch)) {
            rows->MoveTo(r);
            grid->ShowCurrentRow();
            return;
        }
    }
}

}  // namespace

Tdcdz::Tdcdz(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("非税导出数据对账"));
    Place(ui::Placement::CentreOnMain, {1029, 737});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("对账"), QStyle::SP_DialogApplyButton);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("输出"), QStyle::SP_DriveFDIcon);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the fee year is the query's own; the export dates, the batch and the
    // level narrow the log
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("条件"), this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{});
    // On showing, the fee year comes back to this year while the batch and level are emptied. The
    // export dates and the batch narrow only the log lines the query takes.
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).OnShow(Shown::ThisYear);
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", "paydate",
                          QStringLiteral("导出日期区间："));
    ComboBox3 = Conditions->Items("ComboBox3", "batno", QStringLiteral("导出批次号："), {}).OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Level("ComboBox2", "educationname").OnShow(Shown::Emptied);
    Conditions->LayOut(4);
    // The batch list is filled each time the box gains focus, so it follows whatever export dates
    // are set at that moment.
    ui::OnFocusEnter(ComboBox3, [this] { ComboBox3Enter(); });

    ADOQuery1 = new db::DataSet(this);
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery8 = new db::DataSet(this);
    GroupBox2 = new QGroupBox(QStringLiteral("导出非税数据"), this);
    GroupBox3 = new QGroupBox(QStringLiteral("对账结果"), this);
    GroupBox4 = new QGroupBox(QStringLiteral("银行代扣学费"), this);
    GroupBox5 = new QGroupBox(QStringLiteral("银行代扣住宿费"), this);
    DBGridEh1 = GroupGrid(GroupBox2, ADOQuery1, "DBGridEh1");
    DBGridEh4 = GroupGrid(GroupBox3, ADOQuery8, "DBGridEh4");
    DBGridEh2 = GroupGrid(GroupBox4, ADOQuery2, "DBGridEh2");
    DBGridEh3 = GroupGrid(GroupBox5, ADOQuery3, "DBGridEh3");

    auto* body = new QGridLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->addWidget(GroupBox1, 0, 0, 1, 2);
    body->addWidget(GroupBox2, 1, 0);
    body->addWidget(GroupBox3, 1, 1);
    body->addWidget(GroupBox4, 2, 0);
    body->addWidget(GroupBox5, 2, 1);
    body->setRowStretch(1, 1);
    body->setRowStretch(2, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, nullptr);

    connect(ToolButton1, &QToolButton::clicked, this, &Tdcdz::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tdcdz::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tdcdz::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tdcdz::ToolButton4Click);
    // Each row the log grid shows drives Synchronise.
    connect(DBGridEh1, &ui::Grid::RowShown, this, &Tdcdz::Synchronise);
}

// --- showing and closing

void Tdcdz::FormShow() {
    // Resetting last_ here means 对账 cannot reuse a query from an earlier showing of the window.
    Conditions->Fill();
    ComboBox3->clear();
    ComboBox3->setEditText(QString());
    last_.reset();
}

void Tdcdz::FormClose() { ui::CloseDataSets(this); }

void Tdcdz::ToolButton4Click() { close(); }

void Tdcdz::Message(const QString& text) {
    ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, this);
}

// The batches logged on the export days, of any fee year.
void Tdcdz::ComboBox3Enter() {
    ComboBox3->clear();
    ComboBox3->setEditText(QString());
    Run([&] {
        ComboBox3->addItems(
            nontax::ExportBatches(*WindowConnection(), DateTimePicker1->date(), DateTimePicker2->date()));
        ComboBox3->setCurrentIndex(-1);
        ComboBox3->setEditText(QString());
    });
}

// --- 查询

void Tdcdz::ToolButton1Click() {
    nontax::ReconciliationQuery q;
    q.year = ui::Trimmed(ComboBox1->currentText());
    // The fee year is required; without a four-digit year nothing is opened and last_ is kept.
    if (!IsFourDigitYear(q.year)) {
        Info(QStringLiteral("请选择收费年份。"));
        return;
    }
    q.backend = WindowConnection()->backend();
    q.conditions = Conditions->And(q.backend, QStringLiteral("l."));
    // last_ is cleared before the grids reopen and is set again only as the lambda's last step. If
    // any of the three opens does not finish, 对账 still asks for a query.
    last_.reset();
    Run([&] {
        // Closing the result stops an earlier reconciliation from standing beside the newly
        // queried rows.
        ADOQuery8->Close();
        Show(DBGridEh1, ADOQuery1, nontax::LoggedLinesSql(q), kLogColumns, 0, "admissiondate", "paydate",
             {"amoneys"});
        Show(DBGridEh2, ADOQuery2, nontax::StampedRowsSql(q, "ktuition"),
             StampedColumns("tuition", "r_tuition", "c_tuition", "atuition"), 0, "admissiondate", "paydate",
             {"tuition", "r_tuition", "c_tuition", "anum", "atuition"});
        Show(DBGridEh3, ADOQuery3, nontax::StampedRowsSql(q, "kaccommodation"),
             StampedColumns("accommodation", "r_accommodation", "c_accommodation", "aaccommodation"), 0,
             "admissiondate", "paydate", {"accommodation", "r_accommodation", "c_accommodation", "anum",
                                          "aaccommodation"});
        last_ = q;
    });
}

// --- the withholding grids follow the log grid

void Tdcdz::Synchronise() {
    // With no current row in the log grid, the withholding grids stay where they are.
    if (!ADOQuery1->HasCurrentRow()) return;
    const QString id = ui::Trimmed(ADOQuery1->AsString("idnum"));
    const QString batch = ui::Trimmed(ADOQuery1->AsString("batno"));
    for (ui::Grid* grid : {DBGridEh2, DBGridEh3}) MoveToPrefix(grid, id, batch);
}

// --- 对账: the query's lines, with its year and conditions

void Tdcdz::ToolButton2Click() {
    if (!last_) {
        Info(QStringLiteral("请先查询导出数据。"));
        return;
    }
    QString refusal;
    // If Compute reports failure the handler stops here. A refusal text from Reconcile is shown
    // instead, and in that case the result grid is not reopened.
    if (!Compute([&] { refusal = nontax::Reconcile(*WindowConnection(), *last_); })) return;
    if (!refusal.isEmpty()) return Message(refusal);
    if (!Run([&] {
            Show(DBGridEh4, ADOQuery8, {nontax::ReconciliationResultSql(WindowConnection()->backend())},
                 kResultColumns, 80, "idnum", "stuname", {"money", "jmoney", "cmoney"});
        }))
        return;
    // After reconciling, the log grid returns to its first row, if it has one.
    if (!ADOQuery1->IsEmpty()) {
        ADOQuery1->First();
        DBGridEh1->ShowCurrentRow();
    }
    Message(QStringLiteral("完成对账。"));
}

// --- 输出

void Tdcdz::ToolButton3Click() {
    // Only an open, empty result is refused. While the result is still closed, the export goes on
    // with DBGridEh4 as it stands.
    if (ADOQuery8->Active() && ADOQuery8->IsEmpty()) {
        Info(QStringLiteral("没有可输出的数据。"), ui::Icon::Information);
        return;
    }
    Run([&] {
        ExportTitledReport(this, *DBGridEh4, QStringLiteral("澜岳学院非税导出数据对账表"), nullptr,
                           ReportCaller::dcdz);
    });
}
