/*
 * Lets an operator change the four amounts due on fee ledger rows (costdata). The query panel
 * builds a WHERE clause, and the grid shows the matching ledger rows in key order. The card beside
 * the grid shows the current row, and fills its department, major, class and level from the
 * student register and the code tables. "修改" enables the four amount boxes; "保存" checks each
 * amount and posts all four to the current row. In browse mode, clicking an amount column's
 * heading copies the current row's amount to every row of the last query and then reopens the
 * grid.
 */
#include "students/Sfbzxg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/Session.h"
#include "common/SetForLastQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tsfbzxg* sfbzxg = nullptr;

namespace {

// One grid column: a costdata field, its heading, and a fixed width.
struct GridColumn {
    const char* field;
    const char* title;
    int width;  // 0: as wide as its contents
};

// The select lists idno first, then these fields in this order; only the grade and fee year
// columns get a fixed width.
const GridColumn kColumns[] = {
    {"educationname", "学历层次", 0},
    {"idnum", "身份证号", 0},
    {"stutestno", "考生号", 0},
    {"stuno", "学号", 0},
    {"bankno", "银行卡号", 0},
    {"professionno", "专业编号", 0},
    {"classno", "班级号", 0},
    {"admissiondate", "级次", 57},
    {"schoolyear", "收费年份", 57},
    {"stuname", "学生姓名", 0},
    {"tuitionstandard", "应交学费", 0},
    {"accommodationstandard", "应交住宿费", 0},
    {"bookfeestandard", "应交教材费", 0},
    {"Mitrainingstandard", "应交军训费", 0},
};

// The amounts due: the field, what its box on the card is called.
struct AmountBox {
    const char* field;
    const char* caption;
};
// The order matters: Save pairs entry i with the i-th of the boxes Edit10, Edit11, Edit12 and
// Edit14, for its refusal caption and for the field it writes.
const AmountBox kAmounts[] = {
    {"tuitionstandard", "应收学费"},
    {"accommodationstandard", "应收住宿费"},
    {"bookfeestandard", "应收教材费"},
    {"Mitrainingstandard", "应交军训费"},
};

// Has no WHERE clause; Query appends the panel's clause, and OpenGrid appends the ordering.
QString SelectText() {
    QStringList fields{"idno"};
    for (const GridColumn& c : kColumns) fields << c.field;
    return "select " + fields.join(", ") + " from costdata";
}

// The first row's value of a field as text; "" without a row.
QString FirstText(db::DataSet* dataSet, const QString& sql, const QString& value, const QString& field) {
    // Reopens the given data set with one bound value, so its previous result is replaced; only
    // the first row is read.
    dataSet->Open(sql, {value});
    return dataSet->IsEmpty() ? QString() : ui::Trimmed(dataSet->AsString(field));
}

}  // namespace

Tsfbzxg::Tsfbzxg(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费标准修改"));
    Place(ui::Placement::CentreOnScreen, {871, 614});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", ui::EditBar::ModifyCaption, QStyle::SP_FileDialogDetailedView);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // query conditions, three to a line; the grade does not narrow the
    // classes; the name is the whole name, letter case aside
    GroupBox3 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox3, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor,
                                       .gradeNarrowsClasses = false});
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").Years(2010, 2099);
    ComboBox9 = Conditions->Level("ComboBox9", "Educationname");
    ComboBox2 = Conditions->Department("ComboBox2", "departno");
    ComboBox3 = Conditions->Major("ComboBox3", "professionno");
    ComboBox7 = Conditions->Class("ComboBox7", "classno");
    Edit6 = Conditions->Name("Edit6", "stuname").Matched(QueryPanel::Match::SameIgnoringCase);
    Edit7 = Conditions->IdNumber("Edit7", "idnum");
    Edit8 = Conditions->ExamineeNo("Edit8", "stutestno");
    Edit9 = Conditions->StudentNo("Edit9", "stuno");
    ComboBox6 = Conditions->FeeYear("ComboBox6", "schoolyear").Years(2010, 2099);
    Conditions->LayOut(3);

    // the grid
    GroupBox1 = new QGroupBox(this);
    ADOQuery1 = new db::DataSet(this);
    // Save's Edit and Post act on this data set, which has costdata as its base table and idno as
    // its key.
    ADOQuery1->SetBaseTable("costdata", {"idno"}, "idno");
    DBGridEh1 = new ui::Grid(GroupBox1);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);
    // Sorting by heading is allowed only in browse mode and only on columns that are not amounts;
    // in browse mode a click on an amount heading means "set for all" instead.
    DBGridEh1->SortOnTitleClick(
        [this](int column) { return Bar->Mode() == ui::EditMode::Browse && AmountField(column).isEmpty(); },
        QStringLiteral("idno"));
    auto* gridBox = new QVBoxLayout(GroupBox1);
    gridBox->setContentsMargins(4, 4, 4, 4);
    gridBox->addWidget(DBGridEh1);

    // the card
    GroupBox2 = new QGroupBox(this);
    ComboBox10 = ui::NewNamedPickList(GroupBox2, "ComboBox10");
    Edit1 = ui::NewNamedEdit(GroupBox2, "Edit1");
    Edit2 = ui::NewNamedEdit(GroupBox2, "Edit2");
    Edit3 = ui::NewNamedEdit(GroupBox2, "Edit3");
    Edit4 = ui::NewNamedEdit(GroupBox2, "Edit4");
    Edit5 = ui::NewNamedEdit(GroupBox2, "Edit5");
    ComboBox4 = ui::NewNamedPickList(GroupBox2, "ComboBox4");
    ComboBox5 = ui::NewNamedPickList(GroupBox2, "ComboBox5");
    ComboBox8 = ui::NewNamedPickList(GroupBox2, "ComboBox8");
    Edit13 = ui::NewNamedEdit(GroupBox2, "Edit13");
    Edit10 = ui::NewNamedEdit(GroupBox2, "Edit10");
    Edit11 = ui::NewNamedEdit(GroupBox2, "Edit11");
    Edit12 = ui::NewNamedEdit(GroupBox2, "Edit12");
    Edit14 = ui::NewNamedEdit(GroupBox2, "Edit14");
    const QList<QPair<QString, QWidget*>> cardFields = {
        {QStringLiteral("学历层次："), ComboBox10}, {QStringLiteral("身份证号："), Edit1},
        {QStringLiteral("考生号："), Edit2},        {QStringLiteral("学号："), Edit3},
        {QStringLiteral("银行卡号："), Edit4},      {QStringLiteral("级次："), Edit5},
        {QStringLiteral("部系："), ComboBox4},      {QStringLiteral("专业："), ComboBox5},
        {QStringLiteral("班级："), ComboBox8},      {QStringLiteral("学生姓名："), Edit13},
        {QStringLiteral("应收学费："), Edit10},     {QStringLiteral("应收住宿费："), Edit11},
        {QStringLiteral("应收教材费："), Edit12},   {QStringLiteral("应交军训费："), Edit14}};
    QGridLayout* card = ui::LayOutLabelledBoxes(GroupBox2, cardFields, 1);
    // Every card box starts disabled; the four amount boxes are handed to the edit bar below,
    // which governs them while modifying.
    for (const auto& field : cardFields) field.second->setEnabled(false);
    card->setRowStretch(cardFields.size(), 1);
    // The four pick lists are not bound to the card, because ShowFeeRowOnCard fills them from the
    // register and the code tables rather than from the fee row.
    Card.Text("idnum", Edit1)
        .Text("stutestno", Edit2)
        .Text("stuno", Edit3)
        .Text("bankno", Edit4)
        .Text("admissiondate", Edit5)
        .Text("stuname", Edit13)
        .Amount("tuitionstandard", Edit10)
        .Amount("accommodationstandard", Edit11)
        .Amount("bookfeestandard", Edit12)
        .Amount("Mitrainingstandard", Edit14);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox3);
    left->addWidget(GroupBox1, 1);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(4, 0, 4, 0);
    middle->addLayout(left, 1);
    GroupBox2->setFixedWidth(250);
    middle->addWidget(GroupBox2);
    ui::LayOutUnderToolBar(this, ToolBar1, middle, StatusBar1);

    // Lookups for the card: 2 profession, 3 department, 4 student, 5 class, 6 education; FormShow
    // also fills the level pick list from ADOQuery6.
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery4 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    ADOQuery6 = new db::DataSet(this);

    // "保存" and the amounts only while modifying; no other query and no
    // move to another row meanwhile, so that the typed amounts stay with
    // the row they were typed for
    Bar = new ui::EditBar(this, nullptr, ToolButton4, ToolButton3, nullptr);
    Bar->SetCard({Edit10, Edit11, Edit12, Edit14});
    Bar->SetBrowseOnly({ToolButton1});
    // Each move to another row in the grid reshows the card.
    Bar->SetRows(DBGridEh1, [this] { DBGridEh1RowChange(); });

    connect(ToolButton1, &QToolButton::clicked, this, &Tsfbzxg::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tsfbzxg::ToolButton4Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tsfbzxg::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsfbzxg::ToolButton10Click);
    connect(DBGridEh1, &ui::Grid::TitleClicked, this, &Tsfbzxg::DBGridEh1TitleClick);
    ui::OnFocusLeave(ComboBox6, [this] { ComboBox6Exit(); });
}

// --- showing and closing

void Tsfbzxg::FormShow() {
    // The grid and three lookups are closed, so the window reopens without rows until a query
    // runs.
    for (db::DataSet* dataSet : {ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4}) dataSet->Close();
    Conditions->Fill();
    RefillPickList(ComboBox10, ADOQuery6, Session::Current().EducationSql, "ecode", "educationname");
    Bar->Reshow();
}

void Tsfbzxg::FormClose() { ui::CloseDataSets(this); }

void Tsfbzxg::ToolButton10Click() { close(); }

// --- the query

void Tsfbzxg::ToolButton1Click() {
    Run([&] { Query(); });
}

void Tsfbzxg::Query() {
    // Nothing is queried when the panel refuses conditions that lack a department.
    if (Conditions->RefuseWithoutDepartment()) return;
    // The clause is kept for SetForAll, so a set-for-all acts on the rows last shown even if the
    // conditions are edited afterwards.
    LastQueryWhere = Conditions->Where(WindowConnection()->backend());
    LastQuerySql = SelectText() + LastQueryWhere;
    ADOQuery1->Close();
    OpenGrid(LastQuerySql);
    DBGridEh1->View()->setFocus();
}

void Tsfbzxg::OpenGrid(const db::Statement& select) {
    QTableView* view = DBGridEh1->View();
    // Repainting is held while the grid reopens; the Resume guard turns it back on at any exit,
    // including an exception from Open.
    view->setUpdatesEnabled(false);
    struct Resume {
        QTableView* view;
        ~Resume() { view->setUpdatesEnabled(true); }
    } resume{view};
    // the rows in the order of their key, so that a row just saved stays
    // where it was on every back end
    ADOQuery1->Open(select + db::Statement{" order by idno"});
    // idno stays in the data set as the key but is not shown.
    ADOQuery1->SetFieldVisible("idno", false);
    for (const GridColumn& c : kColumns) {
        ADOQuery1->SetDisplayLabel(c.field, QString::fromUtf8(c.title));
        if (c.width) view->setColumnWidth(ADOQuery1->FieldIndex(c.field), c.width);
    }
    for (const AmountBox& a : kAmounts) ADOQuery1->SetDisplayFormat(a.field, QStringLiteral("0.00"));
    DBGridEh1->Refresh();
    // The card follows whichever row is current after the reopen, or shows empty values when there
    // are no rows.
    ShowFeeRowOnCard();
}

// Chains its lookups. The fee row's ID number finds the register row, whose department, major,
// class and level then find their names (or, for the level, its code). A register row that is
// missing leaves every code empty, and the lookups then bind empty texts.
void Tsfbzxg::ShowFeeRowOnCard() {
    const bool row = ADOQuery1->HasCurrentRow();
    QString departno, professionno, classno, level, departname, professionname, classname, ecode;
    if (row) {
        // Only the first register row with this ID number is used.
        ADOQuery4->Open("select departno, professionno, classno, Educationname from student where idnum = ?",
                        {ADOQuery1->AsString("idnum")});
        if (!ADOQuery4->IsEmpty()) {
            departno = ui::Trimmed(ADOQuery4->AsString("departno"));
            professionno = ui::Trimmed(ADOQuery4->AsString("professionno"));
            classno = ui::Trimmed(ADOQuery4->AsString("classno"));
            level = ui::Trimmed(ADOQuery4->AsString("Educationname"));
        }
        professionname = FirstText(ADOQuery2, "select professionname from profession where professionno = ?",
                                   professionno, "professionname");
        departname = FirstText(ADOQuery3, "select departname from department where departno = ?", departno,
                               "departname");
        classname = FirstText(ADOQuery5, "select classname from class where classno = ?", classno, "classname");
        ecode = FirstText(ADOQuery6, "select ecode from education where Educationname = ?", level, "ecode");
    }
    Card.Show(*ADOQuery1);
    // With no current row, the amount boxes read "0" rather than whatever Card.Show left in them.
    if (!row)
        for (QLineEdit* amount : {Edit10, Edit11, Edit12, Edit14}) amount->setText(QStringLiteral("0"));
    ComboBox4->setEditText(ui::PickListItem(departno, departname));
    ComboBox5->setEditText(ui::PickListItem(professionno, professionname));
    ComboBox8->setEditText(ui::PickListItem(classno, classname));
    ComboBox10->setEditText(ui::PickListItem(ecode, level));
}

void Tsfbzxg::DBGridEh1RowChange() {
    Run([&] {
        if (ADOQuery1->Active()) ShowFeeRowOnCard();
    });
}

// --- leaving the boxes

// A fee year of blanks is as empty as no text.
void Tsfbzxg::ComboBox6Exit() {
    // A fee year of blanks is refused, and focus is held in the box so the operator must enter a
    // year.
    if (!ui::Trimmed(ComboBox6->currentText()).isEmpty()) return;
    Error(QStringLiteral("收费年份不能为空。"));
    ComboBox6->setFocus();
}

// --- modifying and saving

void Tsfbzxg::ToolButton4Click() {
    Run([&] {
        // abandoned, the card shows the row's own amounts again
        if (Bar->ToggleModifying() == ui::EditMode::Modifying) Edit10->setFocus();
    });
}

void Tsfbzxg::ToolButton3Click() {
    Run([&] { Save(); });
}

void Tsfbzxg::Save() {
    // Does nothing unless the edit bar is in modifying mode.
    if (Bar->Mode() != ui::EditMode::Modifying) return;
    // the four amounts, each refused with its own reason; the operator
    // corrects it and saves again
    QList<QPair<QString, db::Money>> amounts;
    const QList<QLineEdit*> boxes = {Edit10, Edit11, Edit12, Edit14};
    // The boxes are checked in order and the first refusal ends the save; for example, an empty
    // tuition box and a negative accommodation amount report only the tuition box, and focus goes
    // there.
    for (int i = 0; i < boxes.size(); ++i) {
        const QString caption = QString::fromUtf8(kAmounts[i].caption);
        const QString typed = ui::Trimmed(boxes[i]->text());
        const std::optional<db::Money> amount = db::Money::Parse(typed);
        QString refusal;
        if (typed.isEmpty()) refusal = caption + QStringLiteral("不能为空。");
        else if (db::Money::TooLarge(typed)) refusal = caption + QStringLiteral("“%1”%2。").arg(typed, db::Money::TooLargeLine());
        else if (!amount) refusal = caption + QStringLiteral("“") + typed + QStringLiteral("”不是正确的金额。");
        else if (amount->IsNegative()) refusal = caption + QStringLiteral("不能是负数。");
        if (!refusal.isEmpty()) {
            Error(refusal);
            boxes[i]->setFocus();
            return;
        }
        // Reached only after every test above has passed, so amount holds a parsed, non-negative
        // value.
        amounts << qMakePair(QString::fromUtf8(kAmounts[i].field), *amount);
    }

    // All four amounts are set on the current row and posted together. On failure, Write shows
    // "保存失败。" and its cleanup returns the bar to browse mode.
    const bool saved = Write(
        [&] {
            // A closed or empty grid is turned into a failure with its own message instead of an
            // edit of no row.
            if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
                throw db::DbError(QStringLiteral("没有要修改的收费记录。"));
            ADOQuery1->Edit();
            for (const auto& [field, amount] : amounts) ADOQuery1->SetValue(field, amount.ToBind());
            ADOQuery1->Post();
        },
        {.message = QStringLiteral("保存失败。"), .cleanup = [&] { Bar->Browse(); }});
    if (!saved) return;
    Bar->Browse();
    Info(QStringLiteral("保存成功。"));
}

// --- the headings

QString Tsfbzxg::AmountField(int column) const {
    // Matches the column's field against the four amount fields regardless of letter case, and
    // returns the spelling in kAmounts; any other column gives an empty text.
    const QString field = ADOQuery1->FieldName(column);
    for (const AmountBox& a : kAmounts)
        if (field.compare(a.field, Qt::CaseInsensitive) == 0) return QString::fromUtf8(a.field);
    return QString();
}

void Tsfbzxg::DBGridEh1TitleClick(int column) {
    Run([&] {
        // Only with an open grid in browse mode, so a click cannot overwrite amounts that are
        // being typed.
        if (!ADOQuery1->Active() || Bar->Mode() != ui::EditMode::Browse) return;
        const QString amount = AmountField(column);
        if (!amount.isEmpty()) SetForAll(amount, ADOQuery1->DisplayLabel(column));
    });
}

// One amount for every row of the last query: the current row's.
void Tsfbzxg::SetForAll(const QString& field, const QString& title) {
    // With an empty grid, the amount is made from an empty variant.
    const db::Money value = db::Money::FromVariant(ADOQuery1->IsEmpty() ? QVariant() : ADOQuery1->Value(field));
    // When SetForLastQuery returns false, the grid is left as it is.
    if (!SetForLastQuery(*this, field, title, value, LastQueryWhere)) return;
    // the grid shows the last query again whatever became of the update
    ADOQuery1->Close();
    OpenGrid(LastQuerySql);
}
