#include "queries/Sfcx.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "common/FormatExcelReport.h"
#include "common/GridExport.h"
#include "common/Session.h"
#include "common/SetForLastQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "queries/Dkfpsx.h"
#include "queries/Xgsfz.h"
#include "schema/Catalogue.h"

Tsfcx* sfcx = nullptr;

namespace {

struct Column {
    const char* field;
    const char* title;
    int width;  // 0: the grid's own
};

// The result of "查询", in this order; remark is read but not shown.
const Column kQueryColumns[] = {
    {"idno", "序号", 80},
    {"Educationname", "学历层次", 80},
    {"sclassname", "学生类别", 50},
    {"state", "学习状态", 0},
    {"admissiondate", "级次", 0},
    {"schoolyear", "收费年份", 0},
    {"bankno", "银行卡号", 0},
    {"idnum", "身份证号", 0},
    {"stutestno", "考生号", 80},
    {"stuno", "学号", 80},
    {"departname", "部系名称", 100},
    {"professionname", "专业名称", 100},
    {"classname", "班级名称", 100},
    {"stuname", "姓名", 120},
    {"tuitionstandard", "应收学费", 80},
    {"accommodationstandard", "应收住宿费", 60},
    {"bookfeestandard", "应收教材费", 60},
    {"Mitrainingstandard", "应收军训费及其它", 60},
    {"tuition", "已收学费", 60},
    {"accommodation", "已收住宿费", 60},
    {"bookfee", "已收教材费", 60},
    {"Mitraining", "已收军训费及其它", 60},
    {"loan", "助学贷款", 60},
    {"tloan", "贷款补学费", 60},
    {"aloan", "贷款补住宿费", 60},
    {"bloan", "贷款补教材费", 60},
    {"mloan", "贷款补军训费", 60},
    {"r_tuition", "日常退学费", 60},
    {"r_accommodation", "日常退住宿费", 60},
    {"r_bookfee", "日常退教材费", 60},
    {"r_Mitraining", "日常退军训费", 60},
    {"refund1", "日常退费", 60},
    {"cloan", "贷款分配差额", 60},
    {"refund", "贷款退费", 60},
    {"loanbz", "是否贷款", 40},
    {"remark", "remark", 0},
};

// The examinee look-up, in this order; its key and the remark last and
// hidden.
const Column kLookUpColumns[] = {
    {"Educationname", "学历层次", 50},
    {"admissiondate", "级次", 0},
    {"schoolyear", "收费年份", 0},
    {"bankno", "银行卡号", 120},
    {"idnum", "身份证号", 110},
    {"stutestno", "考生号", 85},
    {"departname", "部系名称", 25},
    {"professionname", "专业名称", 100},
    {"stuname", "姓名", 60},
    {"tuitionstandard", "应收学费", 40},
    {"accommodationstandard", "应收住宿费", 40},
    {"bookfeestandard", "应收教材费", 40},
    {"Mitrainingstandard", "应收军训费", 40},
    {"tuition", "已收学费", 40},
    {"accommodation", "已收住宿费", 40},
    {"bookfee", "已收教材费", 40},
    {"Mitraining", "已收军训费", 40},
    {"loanbz", "是否贷款", 40},
    {"loan", "助学贷款", 40},
    {"tloan", "贷款补学费", 0},
    {"aloan", "贷款补住宿费", 0},
    {"bloan", "贷款补教材费", 0},
    {"mloan", "贷款补军训费", 0},
    {"refund1", "日常退费", 0},
    {"refund", "贷款退费", 0},
    {"idno", "序号", 0},
    {"remark", "remark", 0},
};

// The tidy's listing of ledger rows without their register row; its key
// first.
const Column kTidyColumns[] = {
    {"idno", "序号", 80},
    {"Educationname", "学历层次", 80},
    {"admissiondate", "级次", 50},
    {"schoolyear", "收费年份", 0},
    {"bankno", "银行卡号", 0},
    {"idnum", "身份证号", 0},
    {"stutestno", "考生号", 0},
    {"stuno", "学号", 0},
    {"departname", "部系名称", 80},
    {"classname", "班级名称", 80},
    {"stuname", "姓名", 120},
    {"tuitionstandard", "应收学费", 80},
    {"accommodationstandard", "应收住宿费", 0},
    {"bookfeestandard", "应收书费", 0},
    {"tuition", "已收学费", 0},
    {"accommodation", "已收住宿费", 0},
    {"bookfee", "已收书费", 0},
    {"loan", "助学贷款", 60},
    {"tloan", "贷款补学费", 0},
    {"aloan", "贷款补住宿费", 0},
    {"bloan", "贷款补书费", 0},
    {"refund", "退费", 0},
};

// The due amounts a heading click sets for every row of the last query.
const char* const kDue[] = {"tuitionstandard", "accommodationstandard", "bookfeestandard", "Mitrainingstandard"};
// The collected amounts, editable only while the administrator allows it.
const char* const kCollected[] = {"tuition", "accommodation", "bookfee", "Mitraining"};

bool IsOneOf(const QString& field, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The widths the tools leave after deleting, tidying and reading again.
const QList<QPair<int, int>> kToolWidths = {{0, 80}, {1, 80}, {2, 50}, {8, 80}, {9, 80}, {10, 120}, {11, 80}, {17, 60}};

// The arrears of one student up to a fee year: heading, sum.
struct Arrear {
    const char* title;
    const char* expression;  // summed; "" for the student's own columns
};
const Arrear kArrears[] = {
    {"身份证号", ""},
    {"姓名", ""},
    {"欠费总额",
     "tuitionstandard+accommodationstandard+bookfeestandard+Mitrainingstandard-tuition-accommodation-bookfee-"
     "Mitraining-loan+refund1+refund"},
    {"应收学费", "tuitionstandard"},
    {"已收学费", "tuition"},
    {"贷款补学费", "tloan"},
    {"日常退学费", "r_tuition"},
    {"欠交学费", "tuitionstandard-tuition-tloan+r_tuition"},
    {"应交住宿费", "accommodationstandard"},
    {"已交住宿费", "accommodation"},
    {"贷款补住宿费", "aloan"},
    {"日常退住宿费", "r_accommodation"},
    {"欠交住宿费", "accommodationstandard-accommodation-aloan+r_accommodation"},
    {"应交教材费", "bookfeestandard"},
    {"已交教材费", "bookfee"},
    {"贷款补教材费", "bloan"},
    {"日常退教材费", "r_bookfee"},
    {"欠交教材费", "bookfeestandard-bookfee-bloan+r_bookfee"},
    {"应交军训费", "Mitrainingstandard"},
    {"已交军训费", "Mitraining"},
    {"贷款补军训费", "mloan"},
    {"日常退军训费", "r_Mitraining"},
    {"欠交军训费", "Mitrainingstandard-Mitraining-mloan+r_Mitraining"},
    {"贷款合计", "loan"},
    {"贷款分配差额", "cloan"},
    {"已退贷款", "refund"},
    {"日常退费合计", "refund1"},
};

// A listing's columns and after them, read but not shown, every other amount
// of the ledger row, or with `wholeRow` every other column: a row deleted
// from the listing goes only while it holds every amount (every value) it
// held when listed.
template <std::size_t N>
QString SelectOf(const Column (&columns)[N], bool wholeRow = false) {
    QStringList fields;
    for (const Column& c : columns) fields << QLatin1String(c.field);
    for (const schema::Field& f : schema::Catalogue("costdata").fields)
        if ((wholeRow || f.kind == schema::Kind::Amount) && !fields.contains(f.column, Qt::CaseInsensitive))
            fields << f.column;
    return "select " + fields.join(", ") + " from costdata";
}

// Titles and widths of a listing, its columns alone shown; the widths the
// grid keeps where 0; a column too narrow for what it holds widened.
template <std::size_t N>
void Title(ui::Grid* grid, const Column (&columns)[N]) {
    db::DataSet* rows = grid->DataSet();
    for (int i = 0; i < rows->FieldCount(); ++i) {
        const QString field = rows->FieldName(i);
        const bool listed = std::any_of(std::begin(columns), std::end(columns), [&](const Column& c) {
            return field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0;
        });
        if (rows->FieldVisible(i) != listed) rows->SetFieldVisible(field, listed);
    }
    for (const Column& c : columns) {
        rows->SetDisplayLabel(c.field, QString::fromUtf8(c.title));
        if (c.width) grid->View()->setColumnWidth(rows->FieldIndex(c.field), c.width);
    }
    grid->WidenForContents();
}

QString ArrearsSelect(db::Backend backend) {
    QStringList parts;
    int n = 0;
    for (const Arrear& a : kArrears) {
        if (!*a.expression) continue;
        parts << db::MoneySql(QStringLiteral("SUM(%1)").arg(QLatin1String(a.expression))) +
                     QStringLiteral(" as a%1").arg(++n);
    }
    return "select idnum, stuname, " + parts.join(", ") +
           " from costdata where idnum = ? and stuname = ? and schoolyear" + db::CodePointCollation(backend) +
           " <= ? group by idnum, stuname";
}

// What a ledger row still owes after what was paid and the loan covered.
const QString kOwing = QStringLiteral(
    "tuitionstandard+accommodationstandard+bookfeestandard+Mitrainingstandard-tuition-accommodation-bookfee-"
    "Mitraining-tloan-aloan-bloan-mloan");

void Say(const QString& text, QWidget* owner) {
    ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, owner);
}

}  // namespace

Tsfcx::Tsfcx(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费信息查询"));
    Place(ui::Placement::CentreOnScreen, {1016, 690});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton9 = ui::AddToolButton(ToolBar1, "ToolButton9", QStringLiteral("备注"), QStyle::SP_FileDialogInfoView);
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", QStringLiteral("分配"), QStyle::SP_ArrowRight);
    ToolButton5->setToolTip(QStringLiteral("对选定的学生的助学贷款进行分配"));
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("整理"), QStyle::SP_DialogResetButton);
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolButton8 = ui::AddToolButton(ToolBar1, "ToolButton8", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolButton8->setToolTip(QStringLiteral("根据学生信息表修改身份证号"));
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DriveFDIcon);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the conditions, four to a line; majors and classes are all of them,
    // leaving the department lists its majors and classes
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor,
                                       .queryWithoutDepartment = Session::Rights::FullOrQueryAll,
                                       .departmentNeeded = Take::Name,
                                       .departmentListsClasses = true});
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Department("ComboBox2", "departno").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Major("ComboBox3", "professionno")
                    .From(QStringLiteral("profession"), {QStringLiteral("professionno")})
                    .OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Class("ComboBox4", "classno")
                    .From(QStringLiteral("class"), {QStringLiteral("admissiondate"), QStringLiteral("departno"),
                                                    QStringLiteral("professionno"), QStringLiteral("classno")})
                    .OnShow(Shown::Emptied);
    Edit1 = Conditions->Name("Edit1", "stuname");
    Edit2 = Conditions->IdNumber("Edit2", "idnum");
    Edit3 = Conditions->ExamineeNo("Edit3", "stutestno");
    Edit4 = Conditions->StudentNo("Edit4", "stuno");
    std::tie(ComboBox5, ComboBox6) = Conditions->FeeYears("ComboBox5", "ComboBox6", "schoolyear");
    ComboBox7 = Conditions->Level("ComboBox7", "Educationname").OnShow(Shown::Emptied);
    ComboBox8 = Conditions->Category("ComboBox8", "sclassname").OnShow(Shown::Emptied);
    ComboBox9 = Conditions->State("ComboBox9", "state").OnShow(Shown::Emptied);
    ComboBox10 = Conditions->Items("ComboBox10", "gender", QStringLiteral("性别："), {QString(), "男", "女"});
    CheckBox2 = Conditions->Flag("CheckBox2", QStringLiteral("不包括毕业学生"), "gradmark", 0);
    // a condition of its own (a card number at all), added by the query
    CheckBox1 = Conditions->Flag("CheckBox1", QStringLiteral("输出学生卡号信息"), QString(), QVariant());
    QGridLayout* conditions = Conditions->LayOut(4);
    const int checks = conditions->rowCount();
    conditions->addWidget(CheckBox2, checks, 1);
    conditions->addWidget(CheckBox1, checks, 3);

    GroupBox2 = new QGroupBox(QStringLiteral("查询范围"), this);
    auto* scopes = new QVBoxLayout(GroupBox2);
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3,
                                &RadioButton4, &RadioButton5, &RadioButton6};
    const char* captions[] = {"全部信息", "欠费信息", "已清费信息", "贷款学生信息", "未注册已收费学生信息",
                              "未注册未收费学生信息"};
    for (int i = 0; i < 6; ++i) {
        *buttons[i] = new QRadioButton(QString::fromUtf8(captions[i]), GroupBox2);
        (*buttons[i])->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        scopes->addWidget(*buttons[i]);
    }

    ADOQuery1 = new db::DataSet(this);
    ADOQuery1->SetBaseTable("costdata", {"idno"}, "idno");
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);

    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("备注："), this));
    Edit5 = ui::NewNamedEdit(this, "Edit5");
    Edit5->setReadOnly(true);
    remark->addWidget(Edit5, 1);

    ADOQuery12 = new db::DataSet(this);
    DBGridEh2 = new ui::Grid(this);
    DBGridEh2->setObjectName("DBGridEh2");
    DBGridEh2->SetDataSet(ADOQuery12);
    ui::GreenTitles(DBGridEh2);
    DBGridEh2->View()->setStyleSheet(QStringLiteral("QTableView { color: blue; }"));
    DBGridEh2->View()->setFrameShape(QFrame::NoFrame);
    DBGridEh2->setFixedHeight(64);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFixedWidth(900);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(50);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addWidget(GroupBox2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 0, 4, 0);
    body->addLayout(top);
    body->addWidget(DBGridEh1, 1);
    body->addLayout(remark);
    body->addWidget(DBGridEh2);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    ADOQuery10 = new db::DataSet(this);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsfcx::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tsfcx::ToolButton2Click);
    connect(ToolButton8, &QToolButton::clicked, this, &Tsfcx::ToolButton8Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tsfcx::ToolButton3Click);
    connect(ToolButton9, &QToolButton::clicked, this, &Tsfcx::ToolButton9Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tsfcx::ToolButton5Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tsfcx::ToolButton4Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tsfcx::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tsfcx::ToolButton7Click);
    connect(DBGridEh1, &ui::Grid::TitleClicked, this, &Tsfcx::DBGridEh1TitleClick);
    // the other headings sort what the grid shows; no sort while a remark
    // is open
    DBGridEh1->SortOnTitleClick([this](int column) {
        return !ADOQuery1->Editing() && (!showsQuery_ || DueField(column).isEmpty());
    });
    DBGridEh1->SetEditable([this](int column) { return EditableCell(column); },
                           [this](int column, const QVariant& value) { CheckCell(column, value); });
    connect(ADOQuery1, &db::DataSet::EditingChanged, this, &Tsfcx::DataSource1DataChange);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsfcx::ToolButton10Click);
    connect(DBGridEh1, &ui::Grid::RowShown, this, &Tsfcx::DBGridEh1RowChange);
    connect(DBGridEh1->View(), &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBGridEh1CellClick(index.column()); });
    connect(Edit3, &QLineEdit::textChanged, this, &Tsfcx::Edit3Change);
    ui::OnFocusLeave(Edit3, [this] { Edit3Exit(); });
}

// --- showing and closing

void Tsfcx::FormShow() {
    ADOQuery1->Close();
    ADOQuery12->Close();
    showsQuery_ = false;
    const bool full = Session::Current().FullRights();
    for (QToolButton* tool : {ToolButton3, ToolButton5, ToolButton4, ToolButton6, ToolButton7, ToolButton8})
        ui::SetToolButtonVisible(tool, full);
    RadioButton5->setVisible(full);
    Conditions->Fill();
    AdminUnlock =
        WindowConnection()->Scalar("select j8 from users where userno = ?", {QStringLiteral("admin")}).toBool();
    RadioButton1->setChecked(true);
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) edit->setEnabled(true);
    EndRemark();
}

void Tsfcx::FormClose() { ui::CloseDataSets(this); }

void Tsfcx::changeEvent(QEvent* event) {
    ui::Window::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Each activation starts without a gender.
void Tsfcx::FormActivate() {
    ComboBox10->setCurrentIndex(0);
    ComboBox10->setEditText(QString());
}

void Tsfcx::ToolButton10Click() { close(); }

// --- the query

void Tsfcx::ToolButton1Click() {
    Run([&] { Query(); });
}

bool Tsfcx::RefuseMalformedYears() {
    if (Conditions->YearsWellFormed()) return false;
    Error(QStringLiteral("缴费年份不正确。"));
    return true;
}

void Tsfcx::Query() {
    LastQuerySql = {};
    LastQueryWhere = {};
    LastQueryFrom = LastQueryTo = LastQueryLevel = QString();
    if (Conditions->RefuseWithoutDepartment() || RefuseMalformedYears()) return;
    LastQueryWhere = ScopeWhere(WindowConnection()->backend());
    LastQuerySql = SelectOf(kQueryColumns) + LastQueryWhere;
    LastQueryFrom = ui::Trimmed(ComboBox5->currentText());
    LastQueryTo = ui::Trimmed(ComboBox6->currentText());
    LastQueryLevel = ui::SplitPicked(ComboBox7->currentText()).name;
    OpenQuery();
}

// The grid shows the last query again, with the status line.
void Tsfcx::OpenQuery() {
    QTableView* view = DBGridEh1->View();
    view->setUpdatesEnabled(false);
    struct Resume {
        QTableView* view;
        ~Resume() { view->setUpdatesEnabled(true); }
    } resume{view};
    ADOQuery1->Close();
    showsQuery_ = false;
    ADOQuery1->Open(LastQuerySql);
    showsQuery_ = true;
    Title(DBGridEh1, kQueryColumns);
    ADOQuery1->SetFieldVisible("remark", false);
    DBGridEh1->Refresh();
    ShowStatusLine();
}

// The conditions of the boxes, the card numbers and the scope; the two
// unregistered scopes instead take the first fee year, the grade and the
// level alone.
db::Statement Tsfcx::ScopeWhere(db::Backend backend) const {
    db::Statement level;
    if (const QString name = ui::SplitPicked(ComboBox7->currentText()).name; !name.isEmpty())
        level = {QStringLiteral(" and costdata.Educationname = ?"), {name}};
    if (RadioButton5->isChecked() || RadioButton6->isChecked()) {
        const QString grade = ui::Trimmed(ComboBox1->currentText());
        const QString year = ui::Trimmed(ComboBox5->currentText());
        const QString amounts =
            RadioButton5->isChecked()
                ? QStringLiteral(" and (tuition > 0 or accommodation > 0 or bookfee > 0 or Mitraining > 0 or loan > 0)")
                : QStringLiteral(" and tuition = 0 and accommodation = 0 and bookfee = 0 and Mitraining = 0 and loan = 0");
        return db::Statement{" where costdata.schoolyear = ? and costdata.admissiondate = ?", {year, grade}} + level +
               db::Statement{amounts + " and costdata.idnum is not null and not exists (select 1 from student where "
                                       "student.idnum = costdata.idnum and student.admissiondate = ?",
                             {grade}} +
               level + db::Statement{QStringLiteral(")")};
    }
    db::Statement parts = Conditions->And(backend);
    if (CheckBox1->isChecked()) parts += {QStringLiteral(" and bankno <> '' and bankno is not null")};
    if (RadioButton2->isChecked()) parts += {" and " + db::MoneySql(kOwing) + " > 0"};
    if (RadioButton3->isChecked()) parts += {" and " + db::MoneySql(kOwing) + " <= 0"};
    if (RadioButton4->isChecked()) parts += {QStringLiteral(" and loan > 0")};
    if (parts.IsEmpty()) return {};
    return {" where" + parts.text.mid(4), parts.binds};  // the first " and" goes
}

// The count and the sums of the rows listed, exact.
void Tsfcx::ShowStatusLine() {
    const char* summed[] = {"tuition", "accommodation", "bookfee", "Mitraining", "loan"};
    db::Money sums[5];
    for (int i = 0; i < 5; ++i) {
        const int column = ADOQuery1->FieldIndex(summed[i]);
        for (int r = 0; r < ADOQuery1->RecordCount(); ++r) sums[i] += db::Money::FromVariant(ADOQuery1->Value(r, column));
    }
    const db::Money total = sums[0] + sums[1] + sums[2] + sums[3] + sums[4];
    StatusPanel0->setText(QStringLiteral("本次查询人数为%1人。学费%2元，住宿费%3元，教材费%4元，军训费%5元，贷款%6元。合计%7元")
                              .arg(ADOQuery1->RecordCount())
                              .arg(sums[0].ToGeneral(), sums[1].ToGeneral(), sums[2].ToGeneral(),
                                   sums[3].ToGeneral(), sums[4].ToGeneral(), total.ToGeneral()));
}

// --- the current student

void Tsfcx::DBGridEh1RowChange() {
    Run([&] { ShowCurrentStudent(); });
}

void Tsfcx::ShowCurrentStudent() {
    if (!ADOQuery1->HasCurrentRow()) {  // no student: no remark and no arrears
        Edit5->clear();
        Edit5->setReadOnly(true);
        ADOQuery12->Close();
        return;
    }
    const QString id = ui::Trimmed(ADOQuery1->AsString("idnum"));
    const QString name = ui::Trimmed(ADOQuery1->AsString("stuname"));
    const QString last = ui::Trimmed(ComboBox6->currentText());
    // the row's own remark, whatever fee year the boxes name now: 保存 writes
    // this row
    Edit5->setText(ui::Trimmed(ADOQuery1->AsString("remark")));
    Edit5->setReadOnly(true);
    ADOQuery12->Close();
    ADOQuery12->Open(ArrearsSelect(WindowConnection()->backend()), {id, name, last});
    for (int c = 0; c < ADOQuery12->FieldCount(); ++c) {
        ADOQuery12->SetDisplayLabel(ADOQuery12->FieldName(c), QString::fromUtf8(kArrears[c].title));
        DBGridEh2->View()->setColumnWidth(c, 80);
    }
}

void Tsfcx::DBGridEh1CellClick(int column) {
    Run([&] {
        if (!ADOQuery1->Active() || ADOQuery1->IsEmpty() || !Session::Current().FullRights()) return;
        if (ADOQuery1->FieldName(column).compare("professionname", Qt::CaseInsensitive) == 0) PickMajor();
    });
}

// The clicked major becomes the major condition (its code as the grade's
// rows hold it; of several, the first by code point).
void Tsfcx::PickMajor() {
    const QString grade = ui::Trimmed(ComboBox1->currentText());
    if (grade.isEmpty()) {
        ui::Message(QStringLiteral("请选择新一级学生的级次。"), QStringLiteral("选择专业信息"), ui::Icon::Information,
                    ui::Buttons::Ok, this);
        return;
    }
    const QString major = ui::Trimmed(ADOQuery1->AsString("professionname"));
    ADOQuery10->Open("select min(professionno" + db::CodePointCollation(WindowConnection()->backend()) +
                         ") as professionno from costdata where professionname = ? and admissiondate = ?",
                     {major, grade});
    const QString code = ADOQuery10->IsEmpty() ? QString() : ui::Trimmed(ADOQuery10->AsString("professionno"));
    ADOQuery10->Close();
    ComboBox3->setEditText(code + ' ' + major);
}

// --- the examinee look-up

void Tsfcx::Edit3Change() {
    if (ui::Trimmed(Edit3->text()).size() == 14) DBGridEh1->View()->setFocus();
}

void Tsfcx::Edit3Exit() {
    Run([&] { LookUpExaminee(); });
}

// The examinee's rows of the fee years chosen (compared as text); the last
// "查询" and the status line stay as they were. Not while the row shown
// holds changes (a remark typed, cells edited), which would go unsaved.
void Tsfcx::LookUpExaminee() {
    const QString number = ui::Trimmed(Edit3->text());
    if (number.isEmpty()) return;
    if (ADOQuery1->Editing()) return Error(ui::kRowHoldsEdits);
    if (RefuseMalformedYears()) return;
    ADOQuery1->Close();
    showsQuery_ = false;
    const QString byCode = db::CodePointCollation(WindowConnection()->backend());
    ADOQuery1->Open(SelectOf(kLookUpColumns) + " where stutestno = ? and schoolyear" + byCode + " >= ? and schoolyear" +
                        byCode + " <= ?",
                    {number, ui::Trimmed(ComboBox5->currentText()), ui::Trimmed(ComboBox6->currentText())});
    Title(DBGridEh1, kLookUpColumns);
    ADOQuery1->SetFieldVisible("idno", false);
    ADOQuery1->SetFieldVisible("remark", false);
    DBGridEh1->Refresh();
    Edit3->clear();
}

// --- the export

void Tsfcx::ToolButton2Click() {
    Run([&] { Export(); });
}

void Tsfcx::Export() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty()) return Say(QStringLiteral("没有可输出的数据。"), this);
    const QString grade = ui::Trimmed(ComboBox1->currentText());
    const QString department = ui::SplitPicked(ComboBox2->currentText()).name;
    const QString major = ui::SplitPicked(ComboBox3->currentText()).name;
    const QString group = ui::SplitPicked(ComboBox4->currentText()).name;
    const QString year = ComboBox5->currentText();
    QString path = ui::GetSaveFileName(this, QStringLiteral("保存为"), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) return Say(QStringLiteral("没有正确的文件名。"), this);
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    repaint();
    const bool cards = CheckBox1->isChecked();
    const QString title =
        cards ? grade + QStringLiteral("级学生银行卡信息表")
              : QStringLiteral("澜岳学院") + (grade.isEmpty() ? QString() : grade + QStringLiteral("级")) + department +
                    major + group + (year.isEmpty() ? QString() : year + QStringLiteral("年")) +
                    QStringLiteral("交费明细表");
    xls::ExportGrid(*DBGridEh1, path);
    FormatExcelReport(*DBGridEh1, path, title, QString(), StatusBar1, ReportCaller::sfcx, cards);
}

// --- the ID number

void Tsfcx::ToolButton8Click() {
    Run([&] {
        if (ADOQuery1->Active()) xgsfz->Correct(ADOQuery1);
        Edit5->setReadOnly(true);
    });
}

// --- remarks and saving

void Tsfcx::ToolButton9Click() {
    Run([&] {
        if (ADOQuery1->Editing()) {  // 放弃: the row and its remark as stored
            ADOQuery1->Cancel();
            EndRemark();
            ShowCurrentStudent();
            DBGridEh1->View()->setFocus();
            return;
        }
        if (!ADOQuery1->Active() || ADOQuery1->IsEmpty()) return;
        ADOQuery1->Edit();
        Edit5->setReadOnly(false);
        Edit5->setFocus();
        DataSource1DataChange();
    });
}

void Tsfcx::EndRemark() {
    Edit5->setReadOnly(true);
    DataSource1DataChange();
}

// While the row holds changes (edited cells or an open remark) it can be
// saved or abandoned, and nothing that reads the rows again runs; with the
// remark open the grid stays on the row annotated.
void Tsfcx::DataSource1DataChange() {
    const bool editing = ADOQuery1->Editing();
    ToolButton3->setEnabled(editing);
    ToolButton9->setText(editing ? QStringLiteral("放弃") : QStringLiteral("备注"));
    for (QWidget* w : QList<QWidget*>{ToolButton1, ToolButton5, ToolButton6, ToolButton7, ToolButton8})
        w->setEnabled(!editing);
    for (QWidget* w : QList<QWidget*>{DBGridEh1, ToolButton4}) w->setEnabled(!EditingRemark());
}

// The cells the operator may change: at full rights, in the rows of the
// last "查询", the due amounts and the loan mark, and the collected amounts
// while the administrator allows it.
bool Tsfcx::EditableCell(int column) const {
    if (!showsQuery_ || !Session::Current().FullRights()) return false;
    const QString field = ADOQuery1->FieldName(column);
    return !DueField(column).isEmpty() || IsOneOf(field, {"loanbz"}) ||
           (AdminUnlock && IsOneOf(field, {kCollected[0], kCollected[1], kCollected[2], kCollected[3]}));
}

void Tsfcx::CheckCell(int column, const QVariant& value) {
    const QString caption = ADOQuery1->DisplayLabel(column);
    if (!DueField(column).isEmpty() && db::Money::FromVariant(value).IsNegative())
        throw db::DbError(caption + QStringLiteral("不能是负数。"));
    if (IsOneOf(ADOQuery1->FieldName(column), {"loanbz"}) && value.toLongLong() != 0 && value.toLongLong() != 1)
        throw db::DbError(caption + QStringLiteral("只能是0或1。"));
}

void Tsfcx::ToolButton3Click() {
    Run([&] { Save(); });
}

// The current row's edited cells and, when the remark box was opened and is
// not empty, its remark, by the row's key, unless another workstation
// changed the row meanwhile.
void Tsfcx::Save() {
    if (!ADOQuery1->Editing() || !Session::Current().FullRights()) return;
    const QString remark = EditingRemark() ? ui::Trimmed(Edit5->text()) : QString();
    const int width = schema::Catalogue("costdata").Width("remark");
    if (remark.size() > width) return Error(QStringLiteral("备注不能超过%1个字符。").arg(width));
    const bool saved = Write(
        [&] {
            if (!remark.isEmpty()) ADOQuery1->SetValue("remark", remark);
            ADOQuery1->Post();
        },
        {.message = QStringLiteral("保存失败。"), .cleanup = [&] { EndRemark(); }});
    if (!saved) return;
    EndRemark();
    // the box shows the row as stored: an emptied remark is not written
    ShowCurrentStudent();
    if (showsQuery_) ShowStatusLine();
    DBGridEh1->View()->setFocus();
    Say(QStringLiteral("保存成功。"), this);
}

// --- the heading click

QString Tsfcx::DueField(int column) const {
    const QString field = ADOQuery1->FieldName(column);
    for (const char* due : kDue)
        if (field.compare(QLatin1String(due), Qt::CaseInsensitive) == 0) return QLatin1String(due);
    return QString();
}

// A due amount's heading, at full rights and after a query of one fee year,
// sets the current row's amount for every row of the last query; only while
// the grid shows that query, so that only rows the operator has listed
// change. The fee years are the query's, not the boxes' changed since; a
// 查询 refused since leaves the rows listed without their conditions.
void Tsfcx::DBGridEh1TitleClick(int column) {
    Run([&] {
        const QString field = ADOQuery1->Active() ? DueField(column) : QString();
        if (field.isEmpty() || !showsQuery_ || LastQuerySql.IsEmpty() || ADOQuery1->IsEmpty() ||
            ADOQuery1->Editing() || !Session::Current().FullRights() || LastQueryFrom != LastQueryTo)
            return;
        const QString any = QStringLiteral("全部");
        const QString scope = QStringLiteral("收费年份：%1，学历层次：%2")
                                  .arg(LastQueryFrom.isEmpty() ? any : LastQueryFrom,
                                       LastQueryLevel.isEmpty() ? any : LastQueryLevel);
        if (SetForLastQuery(*this, field, ADOQuery1->DisplayLabel(column), ADOQuery1->AsMoney(field),
                            LastQueryWhere, scope))
            OpenQuery();
    });
}

// --- deleting, tidying, reading again

void Tsfcx::SetWidths(const QList<QPair<int, int>>& widths) {
    for (const auto& [column, width] : widths)
        if (column < ADOQuery1->FieldCount()) DBGridEh1->View()->setColumnWidth(column, width);
    DBGridEh1->WidenForContents();
}

void Tsfcx::ToolButton4Click() {
    Run([&] { Delete(); });
}

// The current row, by its key; never while a remark is open.
void Tsfcx::Delete() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty() || ADOQuery1->Editing())
        return Error(QStringLiteral("不能执行删除操作，请保存或放弃后重试。"));
    if (RefuseLostRow(*ADOQuery1) || !Ask(QStringLiteral("您是否要删除该条记录？"))) return;
    Write([&] { ADOQuery1->Delete(); });
    if (showsQuery_) ShowStatusLine();
    SetWidths(kToolWidths);
    DBGridEh1->View()->setFocus();
}

void Tsfcx::ToolButton7Click() {
    Run([&] {
        if (!ADOQuery1->Active()) return;
        ADOQuery1->Requery();
        SetWidths(kToolWidths);
    });
}

void Tsfcx::ToolButton6Click() {
    Run([&] { Tidy(); });
}

// With one fee year, first that year's rows of students no longer studying
// who hold no money at all go; then the rows whose ID number has no register
// row of the same name (中专 rows against zstudent, the others against
// student) are listed, and on Yes exactly the rows listed go.
void Tsfcx::Tidy() {
    const QString from = ui::Trimmed(ComboBox5->currentText());
    if (from == ui::Trimmed(ComboBox6->currentText())) {
        const bool purged = Write([&] {
            const db::Statement unpaid{
                "state not in ('在读', '复读') and schoolyear = ? and tuition = 0 and accommodation = 0 and "
                "bookfee = 0 and Mitraining = 0 and loan = 0 and tloan = 0 and aloan = 0 and bloan = 0 and "
                "mloan = 0 and cloan = 0 and refund = 0 and refund1 = 0 and r_tuition = 0 and "
                "r_accommodation = 0 and r_bookfee = 0 and r_Mitraining = 0",
                {from}};
            // by key first, as the other writers of the ledger take its rows
            db::LockInOrder(*WindowConnection(), {{"costdata", unpaid}});
            WindowConnection()->ExecAffected(db::Statement{"delete from costdata where "} + unpaid);
        });
        if (!purged) return;
    }
    const QString secondary = QStringLiteral("中专");
    const QString unregistered = QStringLiteral(
        "(costdata.Educationname = ? and not exists (select 1 from zstudent where zstudent.idnum = costdata.idnum "
        "and zstudent.stuname = costdata.stuname))");
    db::Statement unlisted{unregistered, {secondary}};
    if (ui::SplitPicked(ComboBox7->currentText()).name != secondary)
        unlisted += {QStringLiteral(" or (COALESCE(costdata.Educationname, '') <> ? and not exists (select 1 from student "
                                 "where student.idnum = costdata.idnum and student.stuname = costdata.stuname))"),
                  {secondary}};
    ADOQuery1->Close();
    showsQuery_ = false;
    ADOQuery1->Open(SelectOf(kTidyColumns, true) + db::Statement{" where "} + unlisted +
                    db::Statement{db::OrderByCodePoints(WindowConnection()->backend(),
                                                        {"idnum", "stuname", "admissiondate"})});
    Title(DBGridEh1, kTidyColumns);
    SetWidths(kToolWidths);
    if (ADOQuery1->IsEmpty()) {
        ui::Message(QStringLiteral("无可整理的数据信息。"), QStringLiteral("修改收费学生信息"), ui::Icon::Information,
                    ui::Buttons::Ok, this);
        return;
    }
    if (!Ask(QStringLiteral("以上学生的身份证号与学生信息表中的不符，请核对或是否删除？"))) return;
    // each row goes only as listed and still without its register row: a
    // row another workstation changed meanwhile stays and is named
    QStringList stayed;
    // the remark and the arrears follow the grid once the rows are gone, not
    // at every row deleted inside the write
    std::optional<QSignalBlocker> quiet(DBGridEh1);
    const bool deleted = Write([&] {
        stayed.clear();
        // the listed rows by key before the first delete, which goes in the list's order
        QVariantList keys;
        for (int row = 0; row < ADOQuery1->RecordCount(); ++row)
            keys << ADOQuery1->Value(row, ADOQuery1->FieldIndex("idno"));
        db::LockInOrder(*WindowConnection(), {db::RowsWithKeys(WindowConnection()->backend(), "costdata", keys)});
        for (int row = 0; row < ADOQuery1->RecordCount();) {
            if (ADOQuery1->DeleteRow(row, unlisted)) continue;
            ADOQuery1->MoveTo(row);
            stayed << QStringLiteral("%1（身份证号%2，级次%3）")
                          .arg(ADOQuery1->AsString("stuname"), ADOQuery1->AsString("idnum"),
                               ADOQuery1->AsString("admissiondate"));
            ++row;
        }
    });
    quiet.reset();
    ShowCurrentStudent();
    if (!deleted) return;
    QString text = QStringLiteral("已将收费表中与学生信息表不匹配的数据删除。");
    if (stayed.isEmpty()) {
        ADOQuery1->Close();
    } else {
        text += QStringLiteral("以下%1条记录已被其他用户修改，没有删除：\n").arg(stayed.size()) + stayed.join('\n');
        ADOQuery1->Requery();
    }
    ui::Message(text, QStringLiteral("整理收费学生信息"), ui::Icon::Information, ui::Buttons::Ok, this);
}

// --- the loan

void Tsfcx::ToolButton5Click() {
    Run([&] { Distribute(); });
}

// At full rights, a row with a loan: its loan spread over its fee items.
void Tsfcx::Distribute() {
    if (!Session::Current().FullRights() || !ADOQuery1->Active() || ADOQuery1->IsEmpty() || ADOQuery1->Editing())
        return;
    if (ADOQuery1->AsMoney("loan") <= db::Money()) return;
    if (!Ask(QStringLiteral("您是否要分配该学生的助学贷款？"))) return;
    dkfpsx->Distribute(ADOQuery1->Value("idno"), ADOQuery1->AsString("idnum"), ADOQuery1->AsString("schoolyear"));
    ADOQuery1->Requery();
}
