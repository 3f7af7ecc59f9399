#include "students/Xxztbgcx1.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/FormatExcelReport.h"
#include "common/QueryConditions.h"
#include "common/Session.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"
#include "common/GridExport.h"

Txxztbgcx1* xxztbgcx1 = nullptr;

namespace {

// Titles of the result's columns by position: the log's twelve, or in the
// joined mode its first eleven and the ledger's seven.
const char* const kLogTitles[] = {"级次",     "学历层次",   "学生类别", "部系名称", "专业名称", "班级名称",
                                  "原学习状态", "现学习状态", "变更日期", "身份证号", "姓名",     "变更原因"};
const char* const kLedgerTitles[] = {"收费年份",   "应交学费",   "应交住宿费", "应交教材费",
                                     "已交学费",   "已交住宿费", "已交教材费"};

const QString kLogColumns = QStringLiteral(
    "admissiondate,educationname,sclassname,departname,professionname,classname,state,state1,dates,idnum,"
    "stuname,Reason");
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

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    ComboBox1 = ui::NewNamedPickList(GroupBox1, "ComboBox1");
    ComboBox10 = ui::NewNamedPickList(GroupBox1, "ComboBox10");
    ComboBox2 = ui::NewNamedPickList(GroupBox1, "ComboBox2");
    ComboBox3 = ui::NewNamedPickList(GroupBox1, "ComboBox3");
    ComboBox7 = ui::NewNamedPickList(GroupBox1, "ComboBox7");
    ComboBox12 = ui::NewNamedPickList(GroupBox1, "ComboBox12");
    ComboBox15 = ui::NewNamedPickList(GroupBox1, "ComboBox15");
    Edit7 = ui::NewNamedEdit(GroupBox1, "Edit7");
    Edit6 = ui::NewNamedEdit(GroupBox1, "Edit6");
    const QList<QPair<QString, QWidget*>> fields = {
        {QStringLiteral("级次："), ComboBox1},       {QStringLiteral("学历层次："), ComboBox10},
        {QStringLiteral("部系："), ComboBox2},       {QStringLiteral("专业："), ComboBox3},
        {QStringLiteral("班级："), ComboBox7},       {QStringLiteral("学生类别："), ComboBox12},
        {QStringLiteral("当前学习状态："), ComboBox15}, {QStringLiteral("身份证号："), Edit7},
        {QStringLiteral("姓名："), Edit6}};
    ui::LayOutLabelledBoxes(GroupBox1, fields, 3);

    GroupBox2 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("变更查询"), GroupBox2);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("收费联查"), GroupBox2);
    RadioButton2->setObjectName("RadioButton2");
    auto* options = new QVBoxLayout(GroupBox2);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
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

    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery4 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    ADOQuery6 = new db::DataSet(this);
    ADOQuery7 = new db::DataSet(this);
    Cascade = std::make_unique<CascadingPickLists>(CascadingPickLists::Boxes{ComboBox2, ComboBox3, ComboBox7, ComboBox1},
                                                   ADOQuery4, ADOQuery3,
                                                   CascadingPickLists::BelowFullRights::MajorOrDepartment);

    connect(ToolButton1, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Txxztbgcx1::ToolButton10Click);
    ui::OnFocusLeave(ComboBox2, [this] { ComboBox2Exit(); });
    ui::OnFocusLeave(ComboBox3, [this] { ComboBox3Exit(); });
}

// --- showing and closing

void Txxztbgcx1::FormShow() {
    const Session& s = Session::Current();
    for (db::DataSet* dataSet : {ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4}) dataSet->Close();
    RefillYears(ComboBox1, 2008, 2099);
    RefillPickList(ComboBox2, ADOQuery2, s.DepartmentSql, "departno", "departname");
    RefillPickList(ComboBox7, ADOQuery3, s.ClassSql, "classno", "classname");
    RefillPickList(ComboBox3, ADOQuery4, s.ProfessionSql, "professionno", "professionname");
    RefillPickList(ComboBox10, ADOQuery5, s.EducationSql, "ecode", "educationname");
    RefillPickList(ComboBox12, ADOQuery6, {QStringLiteral("select * from stuclass order by sclassno"), {}}, "sclassno",
                   "sclassname");
    RefillPickList(ComboBox15, ADOQuery7, {QStringLiteral("select * from stustate order by lno"), {}}, "lno", "state");
    RadioButton1->setChecked(true);
}

void Txxztbgcx1::FormClose() { ui::CloseDataSets(this); }

void Txxztbgcx1::ToolButton10Click() { close(); }

void Txxztbgcx1::ComboBox2Exit() {
    Run([&] { Cascade->DepartmentLeft(); });
}

void Txxztbgcx1::ComboBox3Exit() {
    Run([&] { Cascade->MajorLeft(); });
}

// --- the query

void Txxztbgcx1::ToolButton1Click() {
    Run([&] { Query(); });
}

void Txxztbgcx1::Query() {
    const QString department = PickedName(ComboBox2->currentText());
    if (RefuseWithoutDepartment(department)) return;
    // a major and a class count when they carry a code; the log holds
    // their names
    const QString major = ComboBox3->currentText(), group = ComboBox7->currentText();
    QueryConditions conditions;
    conditions.Equal("Rtatestudent.admissiondate", ui::Trimmed(ComboBox1->currentText()))
        .Equal("Rtatestudent.departname", department)
        .Equal("Rtatestudent.professionname", ui::PickListCode(major).isEmpty() ? QString() : PickedName(major))
        .Contains("Rtatestudent.stuname", ui::Trimmed(Edit6->text()))
        .Equal("Rtatestudent.idnum", ui::Trimmed(Edit7->text()).toUpper())
        .Equal("Rtatestudent.classname", ui::PickListCode(group).isEmpty() ? QString() : PickedName(group))
        .Equal("Rtatestudent.Educationname", PickedName(ComboBox10->currentText()))
        .Equal("Rtatestudent.sclassname", PickedName(ComboBox12->currentText()))
        .Equal("Rtatestudent.state1", PickedName(ComboBox15->currentText()));
    const db::Statement select =
        RadioButton1->isChecked()
            ? "select " + kLogColumns + " from Rtatestudent" + conditions.Where()
            : "select " + kJoinedColumns + " from Rtatestudent, costdata where Rtatestudent.idnum = costdata.idnum" +
                  conditions.And() + db::Statement{" order by Rtatestudent.idnum", {}};
    ADOQuery1->Close();
    ADOQuery1->Open(select);
    TitleColumns();
}

// Titles by position, 140 pixels for the department, major, class, ID and
// twelfth column, 80 for the others.
void Txxztbgcx1::TitleColumns() {
    QStringList titles;
    for (const char* t : kLogTitles) titles << QString::fromUtf8(t);
    if (ADOQuery1->FieldCount() > 12) {
        titles.removeLast();
        for (const char* t : kLedgerTitles) titles << QString::fromUtf8(t);
    }
    for (int c = 0; c < ADOQuery1->FieldCount(); ++c) {
        ADOQuery1->SetDisplayLabel(ADOQuery1->FieldName(c), titles.value(c));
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
    const QString department = PickedName(ComboBox2->currentText());
    const QString major = PickedName(ComboBox3->currentText());
    const QString group = PickedName(ComboBox7->currentText());
    QString path = ui::GetSaveFileName(this, QStringLiteral("保存为"), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        ui::Message(QStringLiteral("没有正确的文件名。"), QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok,
                    nullptr);
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    repaint();
    QString title = QStringLiteral("澜岳学院");
    if (!grade.isEmpty()) title += grade + QStringLiteral("级");
    title += department + major + group + QStringLiteral("学习状态变更明细表");
    xls::ExportGrid(*DBGridEh1, path);
    FormatExcelReport(*DBGridEh1, path, title, QString(), StatusBar1, ReportCaller::xxztbgcx1);
}
