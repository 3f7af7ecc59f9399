// The student window: its controls, its showing, the pick lists and their
// cascades, the query, the card and the sorting of the grid. The card's
// editing is in StucxCard.cpp, "更新" and "整理" in StucxFeeYear.cpp.
#include "students/Stucx.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "common/CascadingPickLists.h"
#include "common/CatalogueColumns.h"
#include "common/Session.h"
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

const QString kNoDepartment = QStringLiteral("部系不能为空。");
const QString kHintCaption = QStringLiteral("提示信息");

// A plain box without owner, as the cascades and the query show it.
void Plain(const QString& text, const QString& caption) {
    ui::Message(text, caption, ui::Icon::Information, ui::Buttons::Ok, nullptr);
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

// The SELECT of a class list: the classes of the condition and, with a
// grade, only those whose name begins with it.
db::Statement ClassesSql(const db::Statement& condition, const QString& grade, const QString& order) {
    db::Statement sql = "select * from class" + condition;
    if (!grade.isEmpty())
        sql += {(condition.IsEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
                    QStringLiteral("SUBSTR(classname, 1, 4) = ?"),
                {grade}};
    return sql + SqlText(" order by " + order);
}

const QString kClassOrder = QStringLiteral("admissiondate, departno, professionno, classno");

// The condition on the department a list names. An empty list gives no
// condition, or, to an operator restricted to a department, the message and
// false: the cascade ends there.
bool DepartmentCondition(QComboBox* box, bool restricted, db::Statement& condition) {
    if (ui::Trimmed(box->currentText()).isEmpty()) {
        if (restricted) Plain(kNoDepartment, kHintCaption);
        return !restricted;
    }
    condition = {QStringLiteral(" where departno = ?"), {students::SplitPicked(box->currentText()).code}};
    return true;
}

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

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    ComboBox1 = NewList(GroupBox1, "ComboBox1", false);
    ComboBox10 = NewList(GroupBox1, "ComboBox10", true);
    ComboBox2 = NewList(GroupBox1, "ComboBox2", false);
    ComboBox3 = NewList(GroupBox1, "ComboBox3", false);
    ComboBox7 = NewList(GroupBox1, "ComboBox7", false);
    ComboBox12 = NewList(GroupBox1, "ComboBox12", false);
    ComboBox15 = NewList(GroupBox1, "ComboBox15", false);
    Edit6 = ui::NewNamedEdit(GroupBox1, "Edit6");
    Edit7 = ui::NewNamedEdit(GroupBox1, "Edit7");
    Edit8 = ui::NewNamedEdit(GroupBox1, "Edit8");
    Edit9 = ui::NewNamedEdit(GroupBox1, "Edit9");
    ComboBox8 = NewList(GroupBox1, "ComboBox8", false);
    CheckBox2 = new QCheckBox(QStringLiteral("已毕业学生"), GroupBox1);
    CheckBox2->setObjectName("CheckBox2");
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

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(
        new QLabel(QStringLiteral("向收费表添加新的年度收费信息，学生信息中的学习状态只有在读和复读才能添加。"), StatusBar1));

    // The card shows a stored name or code with the other half of its
    // pick-list item, looked up in its code table.
    auto lookUp = [this](const char* sql, const QString& key) {
        ADOQuery5->Open(QLatin1String(sql), {key});
        return ui::Trimmed(ADOQuery5->IsEmpty() ? QString() : db::DefaultText(ADOQuery5->Value(0, 0)));
    };
    auto level = [=](const QString& name) {
        return ui::PickListItem(lookUp("select ecode from education where educationname = ?", name), name);
    };
    auto category = [=](const QString& name) {
        return ui::PickListItem(lookUp("select sclassno from stuclass where sclassname = ?", name), name);
    };
    auto state = [=](const QString& name) {
        return ui::PickListItem(lookUp("select lno from stustate where state = ?", name), name);
    };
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
    for (QComboBox* box : {ComboBox2, ComboBox3, ComboBox4, ComboBox5}) box->installEventFilter(this);
    // moving through the grid shows each student on the card, except while
    // the card holds what the operator is typing
    connect(DBGridEh1, &ui::Grid::RowChanged, this, [this] {
        if (EditMode() == ui::EditMode::Browse) FillStudentCard();
    });
    connect(DBGridEh1->View()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tstuinto::DBGridEh1TitleClick);
}

void Tstuinto::BuildLayout() {
    auto* query = new QGridLayout(GroupBox1);
    auto pair = [](QGridLayout* grid, int row, int col, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, box->parentWidget());
        label->setBuddy(box);
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(box, row, col + 1);
    };
    pair(query, 0, 0, QStringLiteral("级次："), ComboBox1);
    pair(query, 0, 2, QStringLiteral("学历层次："), ComboBox10);
    pair(query, 0, 4, QStringLiteral("部系："), ComboBox2);
    pair(query, 0, 6, QStringLiteral("专业："), ComboBox3);
    pair(query, 1, 0, QStringLiteral("班级："), ComboBox7);
    pair(query, 1, 2, QStringLiteral("学生类别："), ComboBox12);
    pair(query, 1, 4, QStringLiteral("学习状态："), ComboBox15);
    pair(query, 1, 6, QStringLiteral("姓名："), Edit6);
    pair(query, 2, 0, QStringLiteral("身份证号："), Edit7);
    pair(query, 2, 2, QStringLiteral("考生号："), Edit8);
    pair(query, 2, 4, QStringLiteral("学号："), Edit9);
    pair(query, 2, 6, QStringLiteral("收费年份："), ComboBox8);
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox2);
    options->addSpacing(24);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    options->addWidget(CheckBox1);
    options->addStretch(1);
    query->addLayout(options, 3, 0, 1, 8);
    for (int col : {1, 3, 5, 7}) query->setColumnStretch(col, 1);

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
    FillYears(ComboBox1);
    FillYears(ComboBox8);
    FillYears(ComboBox9);
    FillLists();

    Bar->Reshow();
    CheckBox2->setChecked(false);
}

void Tstuinto::FillLists() {
    const Session& s = Session::Current();
    Fill(ComboBox2, ADOQuery3, s.DepartmentSql, "departno", "departname");
    Fill(ComboBox4, ADOQuery3, s.DepartmentSql, "departno", "departname");
    ComboBox4->model()->sort(0);
    ComboBox4->setCurrentIndex(-1);
    ComboBox4->setEditText(QString());
    Fill(ComboBox6, ADOQuery4, s.ClassSql, "classno", "classname");
    Fill(ComboBox7, ADOQuery4, s.ClassSql, "classno", "classname");
    Fill(ComboBox3, ADOQuery2, s.ProfessionSql, "professionno", "professionname");
    ComboBox5->clear();
    Fill(ComboBox10, ADOQuery7, s.EducationSql, "ecode", "educationname");
    Fill(ComboBox11, ADOQuery7, s.EducationSql, "ecode", "educationname");
    const db::Statement categories = SqlText(QStringLiteral("select * from stuclass order by sclassno"));
    Fill(ComboBox12, ADOQuery8, categories, "sclassno", "sclassname");
    Fill(ComboBox13, ADOQuery8, categories, "sclassno", "sclassname");
    const db::Statement states = SqlText(QStringLiteral("select * from stustate order by lno"));
    Fill(ComboBox15, ADOQuery10, states, "lno", "state");
    Fill(ComboBox14, ADOQuery10, states, "lno", "state");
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
    ADOQuery1->Open(sql);
    ShowCatalogueColumns(*DBGridEh1, {&schema::Catalogue(LastQueryRegister)});
    for (const char* f : kHiddenColumns) ADOQuery1->SetFieldVisible(QLatin1String(f), false);
}

// The grid's rows as the database holds them after a write that failed.
void Tstuinto::ReloadGrid() {
    if (ADOQuery1->Active()) ADOQuery1->Open();
}

void Tstuinto::FillStudentCard() {
    if (!ADOQuery1->Active()) return;
    Card.Show(*ADOQuery1);
}

void Tstuinto::DBGridEh1TitleClick(int column) {
    Run([&] {
        if (!ADOQuery1->Active() || ADOQuery1->RecordCount() < 2) return;
        // the column's name comes from the grid's own fields, never from typing
        const QString field = ADOQuery1->FieldName(column);
        OpenGrid({LastQuerySql.text + " order by " + field, LastQuerySql.binds});
    });
}

// --- query

bool Tstuinto::Restricted() const {
    const QString& level = Session::Current().RightsLevel;
    return level != QLatin1String("0") && level != QLatin1String("4");
}

void Tstuinto::ToolButton1Click() {
    Run([&] {
        if (Restricted() && students::SplitPicked(ComboBox2->currentText()).name.isEmpty()) {
            Plain(kNoDepartment, kHintCaption);
            return;
        }
        students::QueryBoxes boxes;
        boxes.grade = ComboBox1->currentText();
        boxes.level = ComboBox10->currentText();
        boxes.department = ComboBox2->currentText();
        boxes.major = ComboBox3->currentText();
        boxes.className = ComboBox7->currentText();
        boxes.category = ComboBox12->currentText();
        boxes.state = ComboBox15->currentText();
        boxes.name = Edit6->text();
        boxes.idnum = Edit7->text();
        boxes.examineeNo = Edit8->text();
        boxes.studentNo = Edit9->text();
        boxes.graduated = CheckBox2->isChecked();
        const students::StudentQuery q = students::BuildStudentQuery(boxes);
        LastQueryWhere = q.where;
        LastQueryLedgerWhere = q.ledgerWhere;
        LastQueryRegister = q.registerTable;
        LastQuerySql = "select " + SelectList() + " from " + q.registerTable + q.where;
        OpenGrid(LastQuerySql);
        FillStudentCard();
    });
}

// --- cascades

bool Tstuinto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == ComboBox2) ComboBox2Exit();
        else if (watched == ComboBox3) ComboBox3Exit();
        else if (watched == ComboBox4) ComboBox4Exit();
        else if (watched == ComboBox5) ComboBox5Exit();
    }
    return ui::Window::eventFilter(watched, event);
}

void Tstuinto::ComboBox2Exit() {
    Run([&] {
        db::Statement condition;
        if (!DepartmentCondition(ComboBox2, Restricted(), condition)) return;
        if (!condition.IsEmpty()) ComboBox3->setCurrentIndex(-1);
        Fill(ComboBox3, ADOQuery2, "select * from profession" + condition + SqlText(" order by professionno"),
             "professionno", "professionname");
        Fill(ComboBox7, ADOQuery4, ClassesSql(condition, ComboBox1->currentText(), "classno"), "classno",
             "classname");
    });
}

void Tstuinto::ComboBox3Exit() {
    Run([&] {
        db::Statement condition;
        const QString department = students::SplitPicked(ComboBox2->currentText()).code;
        if (ui::Trimmed(ComboBox3->currentText()).isEmpty()) {
            if (Restricted()) {
                if (ui::Trimmed(ComboBox2->currentText()).isEmpty()) {
                    Plain(kNoDepartment, kHintCaption);
                    return;
                }
                condition = {QStringLiteral(" where departno = ?"), {department}};
            }
        } else {
            condition = {QStringLiteral(" where professionno = ?"),
                         {students::SplitPicked(ComboBox3->currentText()).code}};
        }
        Fill(ComboBox7, ADOQuery4, ClassesSql(condition, ComboBox1->currentText(), kClassOrder), "classno",
             "classname");
    });
}

void Tstuinto::ComboBox7Change() {
    Run([&] {
        if (Restricted() && ui::Trimmed(ComboBox2->currentText()).isEmpty()) Plain(kNoDepartment, kHintCaption);
    });
}

// Refills a card list; what the box holds stays when the new list still
// offers it, so that passing through the card never loses a major or class.
void Tstuinto::RefillKeepingText(QComboBox* box, db::DataSet* dataSet, const db::Statement& sql, const QString& codeField,
                                 const QString& nameField) {
    const QString typed = box->currentText();
    ui::FillPickList(box, dataSet, sql, codeField, nameField);
    const int kept = box->findText(typed);
    if (kept >= 0) box->setCurrentIndex(kept);
}

void Tstuinto::ComboBox4Exit() {
    Run([&] {
        db::Statement condition;
        if (!DepartmentCondition(ComboBox4, Restricted(), condition)) return;
        RefillKeepingText(ComboBox5, ADOQuery2,
                          "select * from profession" + condition + SqlText(" order by professionno"),
                          "professionno", "professionname");
    });
}

void Tstuinto::ComboBox5Exit() {
    Run([&] {
        db::Statement condition;
        const QString department = students::SplitPicked(ComboBox4->currentText()).code;
        const QString major = students::SplitPicked(ComboBox5->currentText()).code;
        if (ui::Trimmed(ComboBox5->currentText()).isEmpty()) {
            if (Restricted()) {
                if (department.isEmpty()) {
                    Plain(kNoDepartment, QStringLiteral("修改收费学生信息"));
                    return;
                }
                condition = {QStringLiteral(" where departno = ?"), {department}};
            }
        } else if (Restricted()) {
            condition = {QStringLiteral(" where departno = ? and professionno = ?"), {department, major}};
        } else {
            condition = {QStringLiteral(" where professionno = ?"), {major}};
        }
        RefillKeepingText(ComboBox6, ADOQuery4, ClassesSql(condition, ComboBox9->currentText(), kClassOrder),
                          "classno", "classname");
    });
}
