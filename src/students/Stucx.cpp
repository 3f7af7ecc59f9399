// The student window: its controls, its showing, the pick lists and their
// cascades, the query, the card and the sorting of the grid. The card's
// editing is in StucxCard.cpp, "更新" and "整理" in StucxFeeYear.cpp.
#include "students/Stucx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "common/CascadingPickLists.h"
#include "common/CatalogueColumns.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "schema/Catalogue.h"
#include "students/StudentQuery.h"

Tstuinto* stuinto = nullptr;

namespace {

// The grid's columns in their order; titles and widths are the register's
// catalogue's.
const char* const kGridColumns[] = {"Educationname", "sclassname", "state",        "idnum",    "stutestno",     "stuno",
                                    "bankno",        "classno",    "professionno", "departno", "admissiondate", "stuname"};

// Read by the card and written back by the grid's row, but not shown.
const char* const kHiddenColumns[] = {"gender", "departname", "professionname", "classname", "gradmark", "xid"};

QString SelectList() {
    QStringList fields;
    for (const char* f : kGridColumns) fields << QLatin1String(f);
    for (const char* f : kHiddenColumns) fields << QLatin1String(f);
    return fields.join(", ");
}

QComboBox* NewList(QWidget* parent, const char* name, bool editable) {
    if (editable) return ui::NewNamedPickList(parent, name);
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// The years 2008 to 2099, none chosen, nothing typed.
void FillYears(QComboBox* box) {
    RefillYears(box, 2008, 2099);
    if (box->isEditable()) box->setEditText(QString());
}

void Fill(QComboBox* box, db::DataSet* dataSet, const db::Statement& sql, const char* code, const char* name) {
    ui::FillPickList(box, dataSet, sql, QLatin1String(code), QLatin1String(name));
}

// A statement without values.
db::Statement SqlText(const QString& text) { return {text, {}}; }

// Level "4" queries every department, as level "0" does, in the query and
// in the lists of the query and of the card.
constexpr Session::Rights kWithoutDepartment = Session::Rights::FullOrQueryAll;

}  // namespace

Tstuinto::Tstuinto(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("学生信息查询修改"));
    Place(ui::Placement::CentreOnMain, {1180, 700});

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", ui::EditBar::AddCaption, QStyle::SP_FileDialogNewFolder);
    ToolButton5->setToolTip(QStringLiteral("增加新的学生信息"));
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", ui::EditBar::ModifyCaption,
                                    QStyle::SP_FileDialogDetailedView);
    ToolButton4->setToolTip(QStringLiteral("修改学生信息"));
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("更新"), QStyle::SP_BrowserReload);
    ToolButton6->setToolTip(QStringLiteral("将新增的学生信息添加到收费表中。"));
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("整理"), QStyle::SP_DialogResetButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the query: drop-down lists but for the level; leaving the department
    // lists its majors and its classes
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::MajorOrDepartment,
                                       .queryWithoutDepartment = kWithoutDepartment,
                                       .departmentNeeded = QueryPanel::Take::Name,
                                       .listsWithoutDepartment = kWithoutDepartment,
                                       .departmentListsClasses = true});
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").ChooseOnly();
    ComboBox10 = Conditions->Level("ComboBox10", "Educationname").OnShow(QueryPanel::Shown::Emptied);
    ComboBox2 = Conditions->Department("ComboBox2", "departno").ChooseOnly();
    ComboBox3 = Conditions->Major("ComboBox3", "professionno").ChooseOnly();
    ComboBox7 = Conditions->Class("ComboBox7", "classno").ChooseOnly();
    ComboBox12 = Conditions->Category("ComboBox12", "sclassname").ChooseOnly();
    ComboBox15 = Conditions->State("ComboBox15", "state").ChooseOnly();
    Edit6 = Conditions->Name("Edit6", "stuname");
    Edit7 = Conditions->IdNumber("Edit7", "idnum");
    Edit8 = Conditions->ExamineeNo("Edit8", "stutestno");
    Edit9 = Conditions->StudentNo("Edit9", "stuno");
    ComboBox8 = Conditions->FeeYear("ComboBox8", QString()).ChooseOnly();  // read by the save and "更新"
    CheckBox2 = Conditions->Flag("CheckBox2", QStringLiteral("已毕业学生"), "gradmark", 1);
    RadioButton1 = new QRadioButton(QStringLiteral("全部更新"), GroupBox1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("个别更新"), GroupBox1);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("更新时带入上年度学生应缴学费住宿费数额信息"), GroupBox1);
    CheckBox1->setObjectName("CheckBox1");

    GroupBox2 = new QGroupBox(QStringLiteral("学生信息卡"), this);
    ComboBox11 = NewList(GroupBox2, "ComboBox11", true);
    ComboBox13 = NewList(GroupBox2, "ComboBox13", true);
    ComboBox14 = NewList(GroupBox2, "ComboBox14", true);
    Edit1 = ui::NewNamedEdit(GroupBox2, "Edit1");
    Edit2 = ui::NewNamedEdit(GroupBox2, "Edit2");
    Edit3 = ui::NewNamedEdit(GroupBox2, "Edit3");
    Edit4 = ui::NewNamedEdit(GroupBox2, "Edit4");
    ComboBox9 = NewList(GroupBox2, "ComboBox9", true);
    ComboBox4 = NewList(GroupBox2, "ComboBox4", true);
    ComboBox5 = NewList(GroupBox2, "ComboBox5", true);
    ComboBox6 = NewList(GroupBox2, "ComboBox6", true);
    Edit13 = ui::NewNamedEdit(GroupBox2, "Edit13");
    ComboBox16 = NewList(GroupBox2, "ComboBox16", true);
    ComboBox16->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    ComboBox16->setCurrentIndex(-1);

    Button3 = new QPushButton(QStringLiteral("删除选择级次学生信息（慎用）"), this);
    Button3->setObjectName("Button3");
    Button3->setStyleSheet(QStringLiteral("color: red;"));
    Button2 = new QPushButton(QStringLiteral("设置毕业标志"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("修改选定年份的收费标准"), this);
    Button1->setObjectName("Button1");
    Button1->setVisible(false);

    ADOQuery1 = new db::DataSet(this);
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery4 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    ADOQuery7 = new db::DataSet(this);
    ADOQuery8 = new db::DataSet(this);
    ADOQuery10 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    DBGridEh1->View()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh1->SortOnTitleClick();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(
        new QLabel(QStringLiteral("向收费表添加新的年度收费信息，学生信息中的学习状态只有在读和复读才能添加。"), StatusBar1));

    // The card shows a stored name with the code of its code table, read
    // once per showing: no code table changes while this window is open.
    auto level = [this](const QString& name) { return ui::PickListItem(levelCodes_.value(name), name); };
    auto category = [this](const QString& name) { return ui::PickListItem(categoryCodes_.value(name), name); };
    auto state = [this](const QString& name) { return ui::PickListItem(stateCodes_.value(name), name); };
    // what the card writes into the register and the ledger, in this order;
    // widths and length checks from the register's catalogue
    Card.Columns(schema::Catalogue("student"))
        .Name("Educationname", ComboBox11, level)
        .Name("sclassname", ComboBox13, category)
        .Name("state", ComboBox14, state)
        .UpperText("idnum", Edit1)
        .Text("stutestno", Edit2)
        .Text("stuno", Edit3)
        .Text("bankno", Edit4)
        .Text("admissiondate", ComboBox9)
        .CodeName("departno", "departname", ComboBox4)
        .CodeName("professionno", "professionname", ComboBox5)
        .CodeName("classno", "classname", ComboBox6)
        .Text("stuname", Edit13)
        .Text("gender", ComboBox16)
        .SetLabel(ComboBox4, QStringLiteral("部系："))
        .SetLabel(ComboBox5, QStringLiteral("专业："))
        .SetLabel(ComboBox6, QStringLiteral("班级："));

    Bar = new ui::EditBar(this, ToolButton5, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetCard(Card.Controls());
    Bar->SetBrowseOnly({ToolButton1});
    // browsing, the card shows the grid's row whoever moved it (a click, a
    // query, a sort); the grid stays on the student being changed, and the
    // card shows its row again when the change ends, also when given up
    Bar->SetRows(DBGridEh1, [this] { Run([&] { FillStudentCard(); }); });
    BuildLayout();
    Card.ChainTabOrder();

    connect(ToolButton1, &QToolButton::clicked, this, &Tstuinto::ToolButton1Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tstuinto::ToolButton5Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tstuinto::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tstuinto::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tstuinto::ToolButton3Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tstuinto::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tstuinto::ToolButton7Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tstuinto::ToolButton10Click);
    connect(Button3, &QPushButton::clicked, this, &Tstuinto::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tstuinto::Button2Click);
    connect(ComboBox7, &QComboBox::activated, this, &Tstuinto::ComboBox7Change);
    // the card's lists narrow one another, each keeping the student's value
    // unless the operator changed it or a box above it
    CardLists = std::make_unique<CascadingPickLists>(
        CascadingPickLists::Boxes{ComboBox4, ComboBox5, ComboBox6, ComboBox9}, ADOQuery2, ADOQuery4,
        CascadingPickLists::Options{
            .rule = CascadingPickLists::BelowFullRights::DepartmentAndMajorNeedingDepartment,
            .withoutDepartment = kWithoutDepartment,
            .keepOffered = true,
            .majorRefusalCaption = QStringLiteral("修改收费学生信息")});
    CardLists->Attach();
}

void Tstuinto::BuildLayout() {
    QGridLayout* query = Conditions->LayOut(4);
    auto pair = [](QGridLayout* grid, int row, int col, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, box->parentWidget());
        label->setBuddy(box);
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(box, row, col + 1);
    };
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox2);
    options->addSpacing(24);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    options->addWidget(CheckBox1);
    options->addStretch(1);
    query->addLayout(options, query->rowCount(), 0, 1, 8);

    auto* card = new QGridLayout(GroupBox2);
    const QList<QWidget*> rows = Card.Controls();
    for (int i = 0; i < rows.size(); ++i) pair(card, i, 0, Card.Label(rows[i]), rows[i]);
    card->setColumnStretch(1, 1);
    card->setRowStretch(rows.size(), 1);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox2, 1);
    left->addWidget(Button3);
    left->addWidget(Button2);
    left->addWidget(Button1);
    GroupBox2->setFixedWidth(300);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(DBGridEh1, 1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(ToolBar1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addWidget(GroupBox1);
    body->addLayout(middle, 1);
    box->addLayout(body, 1);
    box->addWidget(StatusBar1);
}

// --- showing and closing

void Tstuinto::FormShow() {
    const bool full = Session::Current().FullRights();
    for (QToolButton* b : {ToolButton2, ToolButton4, ToolButton5, ToolButton6, ToolButton7})
        ui::SetToolButtonVisible(b, full);
    for (QWidget* w : QList<QWidget*>{RadioButton1, RadioButton2, CheckBox1}) w->setVisible(full);
    if (!full) {  // as the login hides them
        ui::SetToolButtonVisible(ToolButton3, false);
        Button3->setVisible(false);
    }
    RadioButton2->setChecked(true);
    CheckBox1->setChecked(false);

    for (db::DataSet* d : {ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4}) d->Close();
    Conditions->Fill();
    FillYears(ComboBox9);
    FillLists();

    Bar->Reshow();
}

void Tstuinto::FillLists() {
    const Session& s = Session::Current();
    Fill(ComboBox4, ADOQuery3, s.DepartmentSql, "departno", "departname");
    ComboBox4->model()->sort(0);
    ComboBox4->setCurrentIndex(-1);
    ComboBox4->setEditText(QString());
    Fill(ComboBox6, ADOQuery4, s.ClassSql, "classno", "classname");
    ComboBox5->clear();
    CardLists->Forget();
    Fill(ComboBox11, ADOQuery7, s.EducationSql, "ecode", "educationname");
    const QString byCode = db::CodePointOrder(WindowConnection()->backend());
    const db::Statement categories = SqlText("select * from stuclass order by sclassno" + byCode);
    Fill(ComboBox13, ADOQuery8, categories, "sclassno", "sclassname");
    const db::Statement states = SqlText("select * from stustate order by lno" + byCode);
    Fill(ComboBox14, ADOQuery10, states, "lno", "state");
    // every code by its name, the first row of a name counting
    auto codes = [this](QHash<QString, QString>& codes, const char* sql) {
        codes.clear();
        ADOQuery5->Open(QLatin1String(sql));
        for (int r = 0; r < ADOQuery5->RecordCount(); ++r) {
            const QString name = db::DefaultText(ADOQuery5->Value(r, 1));
            if (!codes.contains(name)) codes.insert(name, ui::Trimmed(db::DefaultText(ADOQuery5->Value(r, 0))));
        }
        ADOQuery5->Close();
    };
    codes(levelCodes_, "select ecode, educationname from education");
    codes(categoryCodes_, "select sclassno, sclassname from stuclass");
    codes(stateCodes_, "select lno, state from stustate");
    ComboBox16->setCurrentIndex(-1);
    ComboBox16->setEditText(QString());
}

void Tstuinto::FormClose() {
    for (db::DataSet* d : findChildren<db::DataSet*>()) d->Close();
}

void Tstuinto::ToolButton10Click() { close(); }

// --- the grid

void Tstuinto::OpenGrid(const db::Statement& sql) {
    ADOQuery1->SetBaseTable(LastQueryRegister, {"xid"}, "xid");
    {
        // the catalogue's widths follow: the rows need not be measured
        DBGridEh1->SetWidthsGiven(true);
        const auto measureAgain = qScopeGuard([this] { DBGridEh1->SetWidthsGiven(false); });
        ADOQuery1->Open(sql);
    }
    ShowCatalogueColumns(*DBGridEh1, {&schema::Catalogue(LastQueryRegister)});
    for (const char* f : kHiddenColumns) ADOQuery1->SetFieldVisible(QLatin1String(f), false);
}

// The grid's rows as the database holds them after a write that failed.
void Tstuinto::ReloadGrid() {
    if (ADOQuery1->Active()) ADOQuery1->Open();
}

// Without a row (no query yet, none found, the grid emptied) every box is empty.
void Tstuinto::FillStudentCard() {
    Card.Show(*ADOQuery1);
    // the row's department, major and class stay until the operator changes them
    if (CardLists) CardLists->Hold();
}

// --- query

void Tstuinto::ToolButton1Click() {
    Run([&] {
        if (Conditions->RefuseWithoutDepartment()) return;
        const db::Backend backend = WindowConnection()->backend();
        LastQueryWhere = Conditions->Where(backend);
        LastQueryLedgerWhere = Conditions->And(backend, QStringLiteral("b."));
        LastQueryRegister = students::RegisterOf(ui::SplitPicked(ComboBox10->currentText()).name);
        LastQuerySql = "select " + SelectList() + " from " + LastQueryRegister + LastQueryWhere;
        OpenGrid(LastQuerySql);
        FillStudentCard();
    });
}

// The query's class list chosen while the department is missing.
void Tstuinto::ComboBox7Change() {
    Run([&] { RefuseWithoutDepartment(ComboBox2->currentText(), kWithoutDepartment); });
}
