/*
 * A window that lists the study-state change log Rtatestudent, either alone or joined to the
 * costdata ledger by ID number, filtered by the conditions panel. ADOQuery1 feeds the grid. Each
 * query closes it, opens the new statement, and then titles and sizes the columns by position.
 * Showing the window empties the grid, refills the panel and goes back to the log-only mode. The
 * export writes the grid as it stands to a workbook, then formats it under a title built from the
 * current picks.
 */
#include "students/Xxztbgcx1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/FormatExcelReport.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"
#include "common/GridExport.h"
#include "common/ReportExport.h"

Txxztbgcx1* xxztbgcx1 = nullptr;

namespace {

// Titles of the result's columns by position: the log's twelve, or in the
// joined mode its first eleven and the ledger's seven.
const char* const kLogTitles[] = {"级次",     "学历层次",   "学生类别", "部系名称", "专业名称", "班级名称",
                                  "原学习状态", "现学习状态", "变更日期", "身份证号", "姓名",     "变更原因"};
const char* const kLedgerTitles[] = {"收费年份",   "应交学费",   "应交住宿费", "应交教材费",
                                     "已交学费",   "已交住宿费", "已交教材费"};

// Twelve columns, in the order of kLogTitles.
const QString kLogColumns = QStringLiteral(
    "admissiondate,educationname,sclassname,departname,professionname,classname,state,state1,dates,idnum,"
    "stuname,Reason");
// Eighteen columns: the log's first eleven without Reason, then the ledger's fee year and six fee
// columns. TitleColumns tells the modes apart only by this count being over twelve.
const QString kJoinedColumns = QStringLiteral(
    "Rtatestudent.admissiondate,Rtatestudent.educationname,Rtatestudent.sclassname,Rtatestudent.departname,"
    "Rtatestudent.professionname,Rtatestudent.classname,Rtatestudent.state,Rtatestudent.state1,"
    "Rtatestudent.dates,Rtatestudent.idnum,Rtatestudent.stuname,schoolyear,tuitionstandard,"
    "accommodationstandard,bookfeestandard,tuition,accommodation,bookfee");

}  // namespace

Txxztbgcx1::Txxztbgcx1(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("学生学习状态变更查询"));
    Place(ui::Placement::CentreOnScreen, {1000, 640});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the log holds names: the department by its name, the major and the
    // class by their names when they carry a code
    using Take = QueryPanel::Take;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::MajorOrDepartment,
                                       .departmentNeeded = Take::Name});
    // Each box is bound to a Rtatestudent column, and the panel builds the conditions from those
    // bindings.
    ComboBox1 = Conditions->Grade("ComboBox1", "Rtatestudent.admissiondate");
    ComboBox10 = Conditions->Level("ComboBox10", "Rtatestudent.Educationname");
    ComboBox2 = Conditions->Department("ComboBox2", "Rtatestudent.departname").Taken(Take::Name);
    ComboBox3 = Conditions->Major("ComboBox3", "Rtatestudent.professionname").Taken(Take::NameIfCoded);
    ComboBox7 = Conditions->Class("ComboBox7", "Rtatestudent.classname").Taken(Take::NameIfCoded);
    ComboBox12 = Conditions->Category("ComboBox12", "Rtatestudent.sclassname");
    // The state filter is on state1, the column titled 现学习状态, not on the earlier state.
    ComboBox15 = Conditions->State("ComboBox15", "Rtatestudent.state1").Caption(QStringLiteral("当前学习状态："));
    Edit7 = Conditions->IdNumber("Edit7", "Rtatestudent.idnum");
    Edit6 = Conditions->Name("Edit6", "Rtatestudent.stuname");
    Conditions->LayOut(3);

    GroupBox2 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("变更查询"), GroupBox2);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("收费联查"), GroupBox2);
    RadioButton2->setObjectName("RadioButton2");
    auto* options = new QVBoxLayout(GroupBox2);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    // The log-only query is the default mode, and FormShow restores it.
    RadioButton1->setChecked(true);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setMinimumHeight(20);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(GroupBox1, 1);
    top->addWidget(GroupBox2);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(DBGridEh1, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton10Click);
}

// --- showing and closing

void Txxztbgcx1::FormShow() {
    // Closing first leaves the grid empty until a new query is run.
    ADOQuery1->Close();
    Conditions->Fill();
    RadioButton1->setChecked(true);
}

void Txxztbgcx1::FormClose() { ui::CloseDataSets(this); }

void Txxztbgcx1::ToolButton10Click() { close(); }

// --- the query

void Txxztbgcx1::ToolButton1Click() {
    Run([&] { Query(); });
}

void Txxztbgcx1::Query() {
    // When the panel refuses the conditions, nothing is opened and the previous result stays
    // closed or shown.
    if (Conditions->RefuseWithoutDepartment()) return;
    const db::Backend backend = WindowConnection()->backend();
    // The log mode takes a whole WHERE clause and no ordering. The joined mode puts the join
    // condition first, so the panel's conditions join it with " and ". It then sorts by ID number
    // in code-point order, which keeps each student's ledger rows together.
    const db::Statement select =
        RadioButton1->isChecked()
            ? "select " + kLogColumns + " from Rtatestudent" + Conditions->Where(backend)
            : "select " + kJoinedColumns + " from Rtatestudent, costdata where Rtatestudent.idnum = costdata.idnum" +
                  Conditions->And(backend) + db::Statement{db::OrderByCodePoints(backend, {"Rtatestudent.idnum"}), {}};
    ADOQuery1->Close();
    ADOQuery1->Open(select);
    // This must run after Open, because the titles depend on how many fields the result has.
    TitleColumns();
}

// Titles by position, 140 pixels for the department, major, class, ID and
// twelfth column, 80 for the others.
void Txxztbgcx1::TitleColumns() {
    QStringList titles;
    for (const char* t : kLogTitles) titles << QString::fromUtf8(t);
    // For the joined result, "变更原因" is dropped and the seven ledger titles are added: 11 + 7 = 18
    // titles for 18 fields.
    if (ADOQuery1->FieldCount() > 12) {
        titles.removeLast();
        for (const char* t : kLedgerTitles) titles << QString::fromUtf8(t);
    }
    for (int c = 0; c < ADOQuery1->FieldCount(); ++c) {
        ADOQuery1->SetDisplayLabel(ADOQuery1->FieldName(c), titles.value(c));
        // Columns 3, 4, 5 and 9 are department, major, class and ID. Column 11 is the change
        // reason in the log mode and the fee year in the joined mode.
        const bool wide = c == 3 || c == 4 || c == 5 || c == 9 || c == 11;
        DBGridEh1->View()->setColumnWidth(c, wide ? 140 : 80);
    }
}

// --- the export

void Txxztbgcx1::ToolButton2Click() {
    Run([&] { Export(); });
}

void Txxztbgcx1::Export() {
    // the title from the boxes as they are now; the grade as typed
    const QString grade = ComboBox1->currentText();
    const QString department = ui::SplitPicked(ComboBox2->currentText()).name;
    const QString major = ui::SplitPicked(ComboBox3->currentText()).name;
    const QString group = ui::SplitPicked(ComboBox7->currentText()).name;
    const QString path = AskXlsPath(this, QStringLiteral("保存为"));
    // Cancelling the save dialog exports nothing.
    if (path.isEmpty()) return;
    repaint();
    QString title = QStringLiteral("澜岳学院");
    // For example, grade 2023 adds "2023级". With an empty grade, the department, major and class
    // names follow the school name directly.
    if (!grade.isEmpty()) title += grade + QStringLiteral("级");
    title += department + major + group + QStringLiteral("学习状态变更明细表");
    // The grid is written to the file first, then FormatExcelReport reopens that path to add the
    // title and formatting.
    xls::ExportGrid(*DBGridEh1, path);
    FormatExcelReport(*DBGridEh1, path, title, QString(), StatusBar1, ReportCaller::xxztbgcx1);
}
