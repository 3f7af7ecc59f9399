/*
 * Queries the adjustment log table Account under conditions set in a QueryPanel: grade,
 * department, major, class, level, name, ID number, bank card, a range of fee years and a range of
 * adjustment dates. Showing the window empties the grid and fills the panel's lists. 查询 runs Query
 * through Run, which checks the department rule and the fee years, then opens the grid's rows from
 * the fixed column list, the panel's where clause and the order by adate and xid.
 */
#include "queries/Tzcx.h"

#include <QVBoxLayout>
#include <tuple>

#include "platform/db/Connection.h"
#include "platform/ui/FormParts.h"

Ttzcx* tzcx = nullptr;

namespace {

// The log's columns under their headings, in the grid's order.
const QString kColumns = QStringLiteral(
    "select adate as \"调账日期\", educationname as \"学历层次\", admissiondate as \"级次\", "
    "schoolyear as \"收费年份\", departname as \"部系名称\", professionname as \"专业名称\", "
    "classname as \"班级名称\", bankno as \"银行卡号\", idnum as \"身份证号\", stuname as \"姓名\", "
    "VAdjust as \"调出项目\", Vmoney as \"调出金额\", TAdjust as \"调入项目\", Tmoney as \"调入金额\" from Account");

// Adjustment dates count as a condition from a first date in this year on.
constexpr int kDatesSince = 2011;

}  // namespace

Ttzcx::Ttzcx(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("调账数据查询"));
    Place(ui::Placement::CentreOnScreen, {980, 600});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the log holds names: a list's item counts when it has a code
    using Take = QueryPanel::Take;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndCodedMajor});
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate");
    ComboBox2 = Conditions->Department("ComboBox2", "departname").Taken(Take::NameIfCoded);
    ComboBox3 = Conditions->Major("ComboBox3", "professionname").Taken(Take::NameIfCoded);
    ComboBox4 = Conditions->Class("ComboBox4", "classname").Taken(Take::NameIfCoded);
    ComboBox7 = Conditions->Level("ComboBox7", "educationname").Taken(Take::NameIfCoded);
    Edit1 = Conditions->Name("Edit1", "stuname");
    Edit2 = Conditions->IdNumber("Edit2", "idnum");
    Edit3 = Conditions->BankNo("Edit3", "bankno");
    // FeeYears returns the first and last year boxes as a pair, which std::tie unpacks into
    // ComboBox5 and ComboBox6 for the "schoolyear" column.
    std::tie(ComboBox5, ComboBox6) =
        Conditions->FeeYears("ComboBox5", "ComboBox6", "schoolyear", QStringLiteral("收费年份从："));
    // The date range is bound to "adate", with kDatesSince passed as the first year of the range.
    std::tie(DateTimePicker1, DateTimePicker2) = Conditions->Dates(
        "DateTimePicker1", "DateTimePicker2", "adate", QStringLiteral("调账日期："), kDatesSince);
    Conditions->LayOut(4);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewStatusBar(this);
    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Ttzcx::ToolButton1Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Ttzcx::ToolButton10Click);
}

void Ttzcx::FormShow() {
    // Closing first means the grid shows no rows from an earlier showing until 查询 runs again.
    ADOQuery1->Close();
    Conditions->Fill();
}

void Ttzcx::FormClose() { ui::CloseDataSets(this); }

void Ttzcx::ToolButton10Click() { close(); }

void Ttzcx::ToolButton1Click() {
    Run([&] { Query(); });
}

// The log's rows of the conditions, by adjustment date and in the order
// they were written.
void Ttzcx::Query() {
    // The panel's check decides whether the department rule is met; when it refuses, the query
    // stops here and the grid keeps its rows.
    if (Conditions->RefuseWithoutDepartment()) return;
    if (!Conditions->YearsWellFormed()) {
        Error(QStringLiteral("收费年份不正确。"));
        return;
    }
    ADOQuery1->Close();
    // The where clause is built for the window connection's backend and sits between the fixed
    // select and the order clause.
    ADOQuery1->Open(db::Statement{kColumns, {}} + Conditions->Where(WindowConnection()->backend()) +
                    db::Statement{QStringLiteral(" order by adate, xid"), {}});
}
