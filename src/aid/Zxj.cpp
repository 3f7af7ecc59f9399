/*
 * Runs the student aid (奖助学金) window, which has two pages sharing one condition panel. On the
 * data-entry page, 查询 fills ADOQuery2 with candidates from costdata and ADOQuery1 with AwardHelp
 * rows. ">" adds a candidate and "√" opens a row's amounts; both enter an edit state (EditMode "2"
 * or "1", with editedKey_), and only "保存" or "放弃" leave it. On the query page, 查询 prepares the aid
 * rows in the database, joins AwardHelp with kAwardHelp into ADOQuery10, and records the kind and
 * options in the queried* members. The exports refuse unless the options still match those
 * members. LastQueryWhere and LastQuerySql hold the conditions and SQL of the latest 查询.
 */
#include "aid/Zxj.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "aid/AwardDeduction.h"
#include "common/BankList.h"
#include "common/ReportExport.h"
#include "platform/db/Claim.h"
#include "platform/ui/Messages.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/files/Replacing.h"
#include "schema/Catalogue.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/GridLines.h"
#include "platform/ui/PickList.h"

// Starts null; nothing in this file assigns it.
Tzxj* zxj = nullptr;

namespace {

// The columns of the query page before the amounts: expression and heading.
const char* const kStudentColumns[][2] = {
    {"AwardHelp.Educationname", "学历层次"}, {"AwardHelp.admissiondate", "级次"}, {"AwardHelp.departname", "部系名称"},
    {"AwardHelp.professionname", "专业名称"}, {"AwardHelp.classname", "班级名称"}, {"AwardHelp.schoolyear", "享受年份"},
    {"AwardHelp.idnum", "身份证号"},          {"AwardHelp.stuno", "学号"},          {"AwardHelp.bankno", "银行卡号"},
    {"AwardHelp.stuname", "姓名"},
};

// Appends the heading as a quoted alias: ("AwardHelp.stuno", "学号") gives AwardHelp.stuno "学号".
QString Column(const QString& expression, const QString& heading) { return expression + " \"" + heading + '"'; }

// An aid year as the operator may type it: nothing, or four digits.
bool IsAidYear(const QString& text) {
    // Compiled once and shared by every call.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString year = ui::Trimmed(text);
    // An empty text passes, so callers that need a year also test isEmpty: "" and "2013" pass,
    // "13" and "20a3" do not.
    return year.isEmpty() || fourDigits.match(year).hasMatch();
}

QRadioButton* Option(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Takes no focus, so clicking an arrow button leaves keyboard focus where it was; the size is
// fixed at 32 by 28.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(32, 28);
    return button;
}

}  // namespace

Tzxj::Tzxj(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("学生奖助学金管理"));
    Place(ui::Placement::CentreOnScreen, {1131, 773});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("保存"), QStyle::SP_DialogApplyButton);
    ToolButton4->setToolTip(QStringLiteral("保存奖助学金数据"));
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("放弃"), QStyle::SP_DialogCancelButton);
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // --- 查询条件: the boxes of both pages
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    // The panel's rights rule decides which department and major boxes are open below full rights,
    // and a department name may be required before 查询.
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor,
                                       .queryWithoutDepartment = Session::Rights::FullOrQueryAll,
                                       .departmentNeeded = QueryPanel::Take::Name,
                                       .gradeByClassGrade = true});
    // Every box is emptied each time the window is shown.
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").OnShow(Shown::Emptied);
    ComboBox7 = Conditions->Level("ComboBox7", "Educationname").OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Department("ComboBox2", "departno").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Major("ComboBox3", "professionno").OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Class("ComboBox4", "classno").OnShow(Shown::Emptied);
    ComboBox8 = Conditions->Category("ComboBox8", "sclassname").OnShow(Shown::Emptied);
    Edit1 = Conditions->Name("Edit1", "stuname").OnShow(Shown::Emptied);
    Edit2 = Conditions->IdNumber("Edit2", "idnum").OnShow(Shown::Emptied);
    Edit3 = Conditions->ExamineeNo("Edit3", "stutestno").OnShow(Shown::Emptied);
    Edit4 = Conditions->StudentNo("Edit4", "stuno").OnShow(Shown::Emptied);
    // Two year boxes bound a range on schoolyear; only the first one's year is used by ">", "刷新"
    // and the report title.
    std::tie(ComboBox5, ComboBox6) =
        Conditions->FeeYears("ComboBox5", "ComboBox6", "schoolyear", QStringLiteral("奖助学金年份："));
    // the term narrows the aid rows only, never the candidates
    ComboBox9 = Conditions->Items("ComboBox9", QString(), QStringLiteral("学期："),
                                  {QString(), QStringLiteral("第一学期"), QStringLiteral("第二学期")})
                    .OnShow(Shown::Emptied);
    // The returned grid is kept so SetFilterTops can move its lines when the page changes.
    QGridLayout* filters = filterLines_ = Conditions->LayOut(5);

    // the query page's items under the boxes, its two option groups beside them
    auto* items = new QWidget(GroupBox1);
    auto* itemRow = new QHBoxLayout(items);
    itemRow->setContentsMargins(0, 0, 0, 0);
    Label13 = new QLabel(QStringLiteral("查询项目："), items);
    itemRow->addWidget(Label13);
    RadioButton1 = Option(items, "RadioButton1", QStringLiteral("全部"));
    // 全部 is kindButtons_[0], so kind k's button sits at k+1; ChosenKind relies on this offset.
    kindButtons_ << RadioButton1;
    QRadioButton** kinds[] = {&RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5,
                              &RadioButton6, &RadioButton7, &RadioButton8};
    // Buttons are named RadioButton2 upward; the number of kinds must not exceed the seven
    // pointers in kinds.
    for (int k = 0; k < aid::kAidKindCount; ++k) {
        const QByteArray name = "RadioButton" + QByteArray::number(k + 2);
        kindButtons_ << (*kinds[k] = Option(items, name.constData(), QString::fromUtf8(aid::kAidKinds[k].caption)));
    }
    for (QRadioButton* b : kindButtons_) itemRow->addWidget(b);
    itemRow->addStretch(1);
    // The row of kind options goes in grid row 3 and spans ten columns under the boxes.
    filters->addWidget(items, 3, 0, 1, 10);

    // Each group's buttons are reparented into it; radio buttons are exclusive within one parent,
    // so 查询选项 and 输出选项 each keep their own checked button.
    auto optionGroup = [&](const QString& title, QList<QRadioButton*> buttons) {
        auto* group = new QGroupBox(title, GroupBox1);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(4, 0, 4, 0);
        for (QRadioButton* b : buttons) {
            b->setParent(group);
            row->addWidget(b);
        }
        return group;
    };
    RadioButton9 = Option(GroupBox1, "RadioButton9", QStringLiteral("全部"));
    RadioButton10 = Option(GroupBox1, "RadioButton10", QStringLiteral("清费"));
    RadioButton11 = Option(GroupBox1, "RadioButton11", QStringLiteral("欠费"));
    GroupBox5 = optionGroup(QStringLiteral("查询选项"), {RadioButton9, RadioButton10, RadioButton11});
    RadioButton12 = Option(GroupBox1, "RadioButton12", QStringLiteral("全部"));
    RadioButton13 = Option(GroupBox1, "RadioButton13", QStringLiteral("已输出"));
    RadioButton14 = Option(GroupBox1, "RadioButton14", QStringLiteral("未输出"));
    GroupBox6 = optionGroup(QStringLiteral("输出选项"), {RadioButton12, RadioButton13, RadioButton14});
    auto* options = new QVBoxLayout;
    options->addWidget(GroupBox5);
    options->addWidget(GroupBox6);
    options->addStretch(1);
    // Both option groups stack in column 10, beside the four rows of boxes.
    filters->addLayout(options, 0, 10, 4, 1);

    // --- 数据输入
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("数据输入"));
    PageControl1->addTab(TabSheet2, QStringLiteral("查询"));

    // ADOQuery1 is the aid list, ADOQuery2 the candidates and ADOQuery10 the query page's result.
    ADOQuery1 = new db::DataSet(this);
    ADOQuery1->setObjectName("ADOQuery1");
    ADOQuery2 = new db::DataSet(this);
    ADOQuery2->setObjectName("ADOQuery2");
    ADOQuery10 = new db::DataSet(this);
    ADOQuery10->setObjectName("ADOQuery10");

    auto grid = [](QWidget* parent, const char* name, db::DataSet* dataSet) {
        auto* g = new ui::Grid(parent);
        g->setObjectName(name);
        g->SetDataSet(dataSet);
        ui::GreenTitles(g);
        return g;
    };
    GroupBox2 = new QGroupBox(QStringLiteral("待选学生"), TabSheet1);
    DBGridEh1 = grid(GroupBox2, "DBGridEh1", ADOQuery2);
    (new QVBoxLayout(GroupBox2))->addWidget(DBGridEh1);
    SpeedButton1 = SpeedButton(TabSheet1, "SpeedButton1", QStringLiteral(">"), QStringLiteral("选入奖助学金名单"));
    SpeedButton3 = SpeedButton(TabSheet1, "SpeedButton3", QStringLiteral("√"), QStringLiteral("修改当前选定学生的奖助学金"));
    SpeedButton2 = SpeedButton(TabSheet1, "SpeedButton2", QStringLiteral("×"), QStringLiteral("从奖助学金名单删除"));
    GroupBox3 = new QGroupBox(QStringLiteral("享受奖助学金学生"), TabSheet1);
    DBGridEh2 = grid(GroupBox3, "DBGridEh2", ADOQuery1);
    (new QVBoxLayout(GroupBox3))->addWidget(DBGridEh2);

    GroupBox4 = new QGroupBox(QStringLiteral("奖助学金"), TabSheet1);
    Edit5 = ui::NewNamedEdit(GroupBox4, "Edit5");
    Edit6 = ui::NewNamedEdit(GroupBox4, "Edit6");
    ComboBox10 = ui::NewNamedPickList(GroupBox4, "ComboBox10");
    Edit7 = ui::NewNamedEdit(GroupBox4, "Edit7");
    Edit8 = ui::NewNamedEdit(GroupBox4, "Edit8");
    Edit9 = ui::NewNamedEdit(GroupBox4, "Edit9");
    Edit10 = ui::NewNamedEdit(GroupBox4, "Edit10");
    QList<QPair<QString, QWidget*>> amountBoxes;
    // The amount boxes are labelled in kAidKinds order; AmountFields returns them in that same
    // order.
    const QList<QWidget*> fields = AmountFields();
    for (int k = 0; k < aid::kAidKindCount; ++k)
        amountBoxes << qMakePair(QString::fromUtf8(aid::kAidKinds[k].caption) + QStringLiteral("："), fields[k]);
    // A stretch after the last box keeps the labelled boxes at the top of the group.
    ui::LayOutLabelledBoxes(GroupBox4, amountBoxes, 1)->setRowStretch(aid::kAidKindCount, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton2}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* entry = new QHBoxLayout(TabSheet1);
    entry->addWidget(GroupBox2, 3);
    entry->addLayout(buttons);
    entry->addWidget(GroupBox3, 3);
    entry->addWidget(GroupBox4, 2);

    // --- 查询
    DBGridEh3 = grid(TabSheet2, "DBGridEh3", ADOQuery10);
    GroupBox7 = new QGroupBox(QStringLiteral("欠费扣费输出"), TabSheet2);
    CheckBox1 = new QCheckBox(QStringLiteral("输出时附带身份证号"), GroupBox7);
    CheckBox1->setObjectName("CheckBox1");
    RadioButton15 = Option(GroupBox7, "RadioButton15", QStringLiteral("学费"));
    RadioButton16 = Option(GroupBox7, "RadioButton16", QStringLiteral("住宿费"));
    RadioButton17 = Option(GroupBox7, "RadioButton17", QStringLiteral("教材费"));
    RadioButton18 = Option(GroupBox7, "RadioButton18", QStringLiteral("军训费"));
    Button1 = new QPushButton(QStringLiteral("欠费输出"), GroupBox7);
    Button1->setObjectName("Button1");
    auto* exportRow = new QHBoxLayout(GroupBox7);
    for (QWidget* w : QList<QWidget*>{CheckBox1, RadioButton15, RadioButton16, RadioButton17, RadioButton18, Button1})
        exportRow->addWidget(w);
    // Tells the operator the deduction export is enabled only after a 欠费 query of one kind.
    Label15 = new QLabel(QStringLiteral("注：只有选择欠费选项，\n查询项目选择非全部并查\n询才能激活该功能。"), TabSheet2);
    QPalette blue = Label15->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label15->setPalette(blue);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBox7);
    bottom->addWidget(Label15);
    bottom->addStretch(1);
    auto* query = new QVBoxLayout(TabSheet2);
    query->addWidget(DBGridEh3, 1);
    query->addLayout(bottom);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setMinimumHeight(20);

    auto* body = new QVBoxLayout;
    body->addWidget(GroupBox1);
    body->addWidget(PageControl1, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tzxj::ToolButton1Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tzxj::ToolButton10Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tzxj::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tzxj::SpeedButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tzxj::ToolButton4Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tzxj::ToolButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tzxj::SpeedButton2Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tzxj::ToolButton5Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tzxj::ToolButton2Click);
    connect(Button1, &QPushButton::clicked, this, &Tzxj::Button1Click);
    // A page change runs inside Run, so an error from its work is reported rather than lost.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Run([&] { PageControl1Change(); }); });
    // Changing the 查询选项 disables the deduction export until the next query.
    for (QRadioButton* b : {RadioButton9, RadioButton10, RadioButton11})
        connect(b, &QRadioButton::clicked, this, &Tzxj::QueryOptionClick);
    // Moving through the aid list shows the current row's amounts, unless a row is being edited.
    connect(DBGridEh2, &ui::Grid::RowChanged, this, [this] { ShowAidAmounts(); });
}

// Same order as kAidKinds; the third is a combo box, so callers use qobject_cast to tell line
// edits from it.
QList<QWidget*> Tzxj::AmountFields() const { return {Edit5, Edit6, ComboBox10, Edit7, Edit8, Edit9, Edit10}; }

// 0 for 全部, 1 for 清费, 2 for 欠费.
int Tzxj::QueryOption() const { return RadioButton10->isChecked() ? 1 : RadioButton11->isChecked() ? 2 : 0; }

// 0 for 全部, 1 for 已输出, 2 for 未输出.
int Tzxj::OutputOption() const { return RadioButton13->isChecked() ? 1 : RadioButton14->isChecked() ? 2 : 0; }

// Skips 全部 at index 0: with RadioButton4 checked (index 3) it returns 2; with 全部 or none checked
// it returns -1.
int Tzxj::ChosenKind() const {
    for (int k = 1; k < kindButtons_.size(); ++k)
        if (kindButtons_[k]->isChecked()) return k - 1;
    return -1;
}

// --- showing, pages, closing

void Tzxj::FormShow() {
    Conditions->Fill();
    for (QWidget* w : QList<QWidget*>{Edit1, Edit2, Edit3, Edit4}) w->setEnabled(true);
    // "0" means no row is being edited; "1" and "2" are set by "√" and ">".
    EditMode = QStringLiteral("0");
    ToolButton4->setEnabled(false);
    for (QWidget* field : AmountFields()) field->setEnabled(false);
    // The entry page shows 保存 and 放弃; 输出 and 刷新 belong to the query page.
    ui::SetToolButtonVisible(ToolButton2, false);
    ui::SetToolButtonVisible(ToolButton5, false);
    ui::SetToolButtonVisible(ToolButton3, true);
    ui::SetToolButtonVisible(ToolButton4, true);
    SetQueryItemsVisible(false);
    for (QRadioButton* b : {RadioButton1, RadioButton9, RadioButton12, RadioButton15}) b->setChecked(true);
    // The arrow buttons wait for a 查询 to fill the lists; EnableListButtons turns them on.
    for (QWidget* b : QList<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3}) b->setEnabled(false);
    SetExportGroupEnabled(false);
    CheckBox1->setChecked(true);
    // The blocker keeps the page switch from running PageControl1Change, since this method sets
    // that state itself.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(0);
    // The entry page's line positions, in their on-show form.
    SetFilterTops(false, true);
}

void Tzxj::FormClose() {
    // Blocked as in FormShow, so closing does not run page-change work on lists about to close.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(0);
    ui::CloseDataSets(this);
}

void Tzxj::ToolButton10Click() { close(); }

void Tzxj::SetQueryItemsVisible(bool visible) {
    Label13->setVisible(visible);
    for (QRadioButton* b : kindButtons_) b->setVisible(visible);
    GroupBox5->setVisible(visible);
    GroupBox6->setVisible(visible);
}

// The three lines of boxes sit higher on the query page, to make room for
// its items.
void Tzxj::SetFilterTops(bool queryPage, bool shown) {
    // The query page puts the three lines higher to make room for the items row; the entry page
    // uses its own tops.
    if (queryPage) ui::PlaceLines(filterLines_, {17, 48, 80});
    else ui::PlaceLines(filterLines_, {23, 68, shown ? 114 : 117});
}

void Tzxj::PageControl1Change() {
    // Index 1 is the 查询 page.
    const bool queryPage = PageControl1->currentIndex() == 1;
    if (queryPage) {
        SetQueryItemsVisible(true);
        // Entering the query page resets kind and both option groups to 全部.
        for (QRadioButton* b : {RadioButton1, RadioButton9, RadioButton12}) b->setChecked(true);
    } else {
        SetQueryItemsVisible(false);
        // Returning to the entry page sets the arrow buttons from the two lists as they are now.
        EnableListButtons();
    }
    ui::SetToolButtonVisible(ToolButton2, queryPage);
    ui::SetToolButtonVisible(ToolButton5, queryPage);
    ui::SetToolButtonVisible(ToolButton3, !queryPage);
    ui::SetToolButtonVisible(ToolButton4, !queryPage);
    SetFilterTops(queryPage, false);
}

void Tzxj::EnableListButtons() {
    // ">" needs an open candidate list with rows; "×" and "√" need the same of the aid list.
    SpeedButton1->setEnabled(ADOQuery2->Active() && !ADOQuery2->IsEmpty());
    const bool listed = ADOQuery1->Active() && !ADOQuery1->IsEmpty();
    SpeedButton2->setEnabled(listed);
    SpeedButton3->setEnabled(listed);
}

void Tzxj::SetExportGroupEnabled(bool enabled) {
    for (QWidget* w : QList<QWidget*>{CheckBox1, RadioButton15, RadioButton16, RadioButton17, RadioButton18, Button1})
        w->setEnabled(enabled);
}

void Tzxj::QueryOptionClick() { SetExportGroupEnabled(false); }

// --- the amount fields

void Tzxj::ShowAidAmounts() {
    // while a row is being edited its fields keep what was typed
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty() || EditMode != QLatin1String("0")) return;
    const QList<QWidget*> fields = AmountFields();
    for (int k = 0; k < aid::kAidKindCount; ++k) {
        // Each kind's column is read as money and written in general form into its box.
        const QString text = ADOQuery1->AsMoney(QString::fromLatin1(aid::kAidKinds[k].column)).ToGeneral();
        // Line edits take setText; the one combo takes setEditText, since its text may not be in
        // its list.
        if (auto* edit = qobject_cast<QLineEdit*>(fields[k])) edit->setText(text);
        else static_cast<QComboBox*>(fields[k])->setEditText(text);
    }
}

void Tzxj::ClearAidAmountFields() {
    for (QWidget* field : AmountFields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->clear();
        else static_cast<QComboBox*>(field)->setEditText(QString());
    }
}

// --- 查询

// The conditions of the boxes; on the query page with the query items, the
// output options and the term, every column AwardHelp's.
db::Statement Tzxj::BuildWhere(bool queryPage) const {
    const db::Backend backend = WindowConnection()->backend();
    // The entry page uses the panel's own conditions, unprefixed, for both costdata and AwardHelp.
    if (!queryPage) return Conditions->Where(backend);
    const QString a = QStringLiteral("AwardHelp.");
    // Every piece here begins with " and " and names AwardHelp's column, since the query joins two
    // tables.
    db::Statement conditions = Conditions->And(backend, a);
    // qfmark 0 selects rows with nothing owed (清费) and 1 selects rows that owe (欠费).
    if (RadioButton10->isChecked()) conditions += {" and " + a + "qfmark = 0", {}};
    if (RadioButton11->isChecked()) conditions += {" and " + a + "qfmark = 1", {}};
    if (const int kind = ChosenKind(); kind >= 0) {
        // One kind chosen: only rows with an amount above 0 of it, and its export flag then
        // narrows by 已输出 or 未输出.
        conditions += {" and " + a + QLatin1String(aid::kAidKinds[kind].column) + " > 0", {}};
        const QString flag = a + QLatin1String(aid::kAidKinds[kind].flag);
        if (RadioButton13->isChecked()) conditions += {" and " + flag + " = 1", {}};
        if (RadioButton14->isChecked()) conditions += {" and " + flag + " = 0", {}};
    }
    // The term is bound as a parameter rather than pasted into the text.
    if (const QString term = ComboBox9->currentText(); !term.isEmpty())
        conditions += {" and " + a + "term = ?", {term}};
    // No condition at all gives an empty statement, so the query has no where clause.
    if (conditions.IsEmpty()) return {};
    // mid(5) drops the leading " and ": " and AwardHelp.qfmark = 1" becomes " where
    // AwardHelp.qfmark = 1". This needs every piece, including the panel's, to start with those
    // five characters.
    return {" where " + conditions.text.mid(5), conditions.binds};
}

void Tzxj::ToolButton1Click() {
    Run([&] {
        // Inside Run, so a failing query is reported; the department check comes before the years.
        if (Conditions->RefuseWithoutDepartment()) return;
        // Both year boxes may be empty, but anything typed must be four digits.
        if (!IsAidYear(ComboBox5->currentText()) || !IsAidYear(ComboBox6->currentText())) {
            Info(QStringLiteral("奖助学金年份不正确。"), ui::Icon::Information);
            return;
        }
        // The deduction export is enabled only for 欠费 with one kind, the same pair Button1Click
        // checks through the queried members.
        SetExportGroupEnabled(RadioButton11->isChecked() && ChosenKind() >= 0);
        // The query page's work writes, marking and deducting rows before reading them, so it runs
        // inside one Write.
        if (PageControl1->currentIndex() == 0) QueryDataEntry();
        else Write([&] { QueryAidRows(); });
    });
}

void Tzxj::QueryDataEntry() {
    // The same conditions serve costdata and AwardHelp, so every column they name must exist in
    // both tables.
    LastQueryWhere = BuildWhere(false);
    ADOQuery2->Close();
    // Candidates are ordered by student number using the backend's code-point order.
    ADOQuery2->Open("select idnum \"身份证号\", stuno \"学号\", stuname \"姓名\" from costdata" + LastQueryWhere +
                    db::Statement{" order by stuno" + db::CodePointOrder(WindowConnection()->backend()), {}});
    // Only the aid rows are narrowed by term; a candidate is listed whatever term he may be added
    // under.
    db::Statement aidRows = LastQueryWhere;
    if (const QString term = ComboBox9->currentText(); !term.isEmpty())
        aidRows += {(aidRows.IsEmpty() ? QStringLiteral(" where") : QStringLiteral(" and")) + " term = ?", {term}};
    // as entered, on either back end
    LastQuerySql = "select * from AwardHelp" + aidRows + db::Statement{QStringLiteral(" order by xid")};
    ADOQuery1->Close();
    // The base table and key let Append, Post, Delete and Locate act on AwardHelp rows by xid.
    ADOQuery1->SetBaseTable(QStringLiteral("AwardHelp"), {QStringLiteral("xid")}, QStringLiteral("xid"));
    ADOQuery1->Open(LastQuerySql);
    const schema::Table& aidList = schema::Catalogue("AwardHelp");
    // Only the ID number, student number and name are shown, compared without case since a backend
    // may report field names in any case; their labels come from the catalogue.
    for (const QString& field : ADOQuery1->FieldNames()) {
        const bool shown = field.compare("idnum", Qt::CaseInsensitive) == 0 ||
                           field.compare("stuno", Qt::CaseInsensitive) == 0 ||
                           field.compare("stuname", Qt::CaseInsensitive) == 0;
        ADOQuery1->SetFieldVisible(field, shown);
        if (shown) ADOQuery1->SetDisplayLabel(field, aidList.At(field).Title());
    }
    EnableListButtons();
    // A new query drops any edit in progress and empties the amount boxes.
    DBGridEh1->setEnabled(true);
    StopEditing();
    ClearAidAmountFields();
}

void Tzxj::QueryAidRows() {
    db::Connection& c = *WindowConnection();
    LastQueryWhere = BuildWhere(true);
    const int kind = ChosenKind();
    // The rows are prepared in the database before they are read; deductions are computed only for
    // 欠费 with one kind.
    aid::SelectAidRows(c, LastQueryWhere);
    if (RadioButton11->isChecked() && kind >= 0) aid::DeductArrearsFromAid(c, LastQueryWhere, kind);

    QStringList columns;
    for (const auto& column : kStudentColumns) columns << Column(column[0], QString::fromUtf8(column[1]));
    // With all kinds, the columns are the ten student columns, every kind's amount, then every
    // arrears item; with one kind, that kind's amount, the arrears, the deductions and its export
    // flag.
    if (kind < 0) {
        for (const aid::AidKind& k : aid::kAidKinds)
            columns << Column("AwardHelp." + QLatin1String(k.column), QString::fromUtf8(k.caption));
        for (const aid::ArrearsItem& item : aid::kArrearsItems)
            columns << Column("AwardHelp." + QLatin1String(item.arrears), QString::fromUtf8(item.arrearsTitle));
    } else {
        const aid::AidKind& k = aid::kAidKinds[kind];
        columns << Column("AwardHelp." + QLatin1String(k.column), QString::fromUtf8(k.caption));
        for (const aid::ArrearsItem& item : aid::kArrearsItems)
            columns << Column("AwardHelp." + QLatin1String(item.arrears), QString::fromUtf8(item.arrearsTitle));
        for (const aid::ArrearsItem& item : aid::kArrearsItems)
            columns << Column("kAwardHelp." + QLatin1String(item.deduction), QString::fromUtf8(item.deductionTitle));
        // Headed 导出标志 because the payment export finds the flag by this heading.
        columns << Column("AwardHelp." + QLatin1String(k.flag), QStringLiteral("导出标志"));
    }
    columns << Column(QStringLiteral("AwardHelp.qfmark"), QStringLiteral("欠费标志"))
            << QStringLiteral("AwardHelp.xid");  // hidden: the key the lists mark by
    LastQuerySql = "select " + columns.join(", ") +
                   " from AwardHelp, kAwardHelp where AwardHelp.xid = kAwardHelp.xid" + aid::AndOf(LastQueryWhere) +
                   db::Statement{db::OrderByCodePoints(WindowConnection()->backend(),
                                                       {"AwardHelp.departname", "AwardHelp.professionname",
                                                        "AwardHelp.classname", "AwardHelp.stuno"}),
                                 {}};
    ADOQuery10->Close();
    ADOQuery10->Open(LastQuerySql);
    ADOQuery10->SetFieldVisible(QStringLiteral("xid"), false);
    // The queried members record what this grid was built from; RefuseChangedQuery compares the
    // options against them, and the year goes into the report title.
    FormatQueryColumns(kind);
    queriedKind_ = kind;
    queriedOption_ = QueryOption();
    queriedOutput_ = OutputOption();
    queriedYear_ = ui::Trimmed(ComboBox5->currentText());
}

// Widths 100 for the student's columns and 70 for the amounts; the footer
// row: "合计" under the grade, the count under the department, the sums of
// the amounts.
void Tzxj::FormatQueryColumns(int kind) {
    // With seven kinds and four arrears items, 21 covers every column up to the arrears when all
    // kinds are shown, and 15 covers one kind's amount and its arrears.
    const int formatted = kind < 0 ? 21 : 15;
    for (int c = 0; c < formatted && c < ADOQuery10->FieldCount(); ++c)
        DBGridEh3->View()->setColumnWidth(c, c < 10 ? 100 : 70);
    DBGridEh3->ClearFooters();
    DBGridEh3->SetFooter(QStringLiteral("级次"), ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    DBGridEh3->SetFooter(QStringLiteral("部系名称"), ui::Grid::FooterKind::Count);
    // Sums run from column 10: up to 21 for all kinds, and up to 19 for one kind, which takes in
    // its deductions but not its flag.
    const int sums = kind < 0 ? 21 : 19;
    for (int c = 10; c < sums && c < ADOQuery10->FieldCount(); ++c)
        DBGridEh3->SetFooter(ADOQuery10->FieldName(c), ui::Grid::FooterKind::Sum);
    // The footer row count is set after the footers are defined.
    DBGridEh3->SetFooterRowCount(1);
}

// --- the aid list

// The list stays on the row being edited until the editing ends: the
// amounts typed go to the student it shows, never to one clicked meanwhile.
void Tzxj::StartEditing(const QString& mode) {
    EditMode = mode;
    // Holds the edited row's key so "保存" finds that row even if the list moved.
    editedKey_ = ADOQuery1->Value(QStringLiteral("xid"));
    // The grid is disabled so the current row cannot change while editing; focus goes to the first
    // amount box.
    DBGridEh2->setEnabled(false);
    for (QWidget* field : AmountFields()) field->setEnabled(true);
    Edit5->setFocus();
    ToolButton4->setEnabled(true);
}

void Tzxj::StopEditing() {
    EditMode = QStringLiteral("0");
    editedKey_ = QVariant();
    for (QWidget* field : AmountFields()) field->setEnabled(false);
    DBGridEh2->setEnabled(true);
    ToolButton4->setEnabled(false);
}

bool Tzxj::RefuseWithoutAidRows() {
    // Returns false when the aid list is open with rows; otherwise it tells the operator and
    // returns true.
    if (ADOQuery1->Active() && !ADOQuery1->IsEmpty()) return false;
    Info(QStringLiteral("奖助学金名单中没有学生。"));
    return true;
}

// ">": the current candidate into the aid list of the first year box's
// year and the term, with his ledger row's columns of that year.
void Tzxj::SpeedButton1Click() {
    // Returns the void call's result to end the method in one line.
    if (!ADOQuery2->Active() || ADOQuery2->IsEmpty()) return Info(QStringLiteral("没有待选学生。"));
    const QString year = ui::Trimmed(ComboBox5->currentText());
    // Unlike 查询, adding requires a year: an empty first year box is refused.
    if (year.isEmpty() || !IsAidYear(year)) return Info(QStringLiteral("奖助学金年份不正确。"), ui::Icon::Information);
    const QString idnum = ADOQuery2->AsString(QStringLiteral("身份证号"));
    const QString stuno = ADOQuery2->AsString(QStringLiteral("学号"));
    const QString name = ADOQuery2->AsString(QStringLiteral("姓名"));
    const QString term = ComboBox9->currentText();
    const bool added = Write([&] {
        db::Connection& c = *WindowConnection();
        // two workstations adding one student at once: the second one waits
        // and then finds him listed
        db::LockTable(c, QStringLiteral("AwardHelp"));
        // COALESCE makes an empty term match a row whose term is null, so one student cannot be
        // listed twice for a year and term.
        if (c.Scalar("select count(*) from AwardHelp where idnum = ? and stuname = ? and schoolyear = ? and "
                     "COALESCE(term, '') = ?",
                     {idnum, name, year, term})
                .toInt() > 0)
            throw db::DbError(QStringLiteral("该学生已在本年度本学期奖助学金名单中。"));
        // These columns are copied from the candidate's costdata row of that year.
        static const char* const copied[] = {"idnum",          "stuno",    "stuname",    "admissiondate", "Educationname",
                                             "sclassname",     "bankno",   "professionno", "professionname",
                                             "departno",       "departname", "classno",  "classname"};
        // a student without a student number is found as well
        QSqlQuery ledger = c.Exec("select * from costdata where idnum = ? and stuname = ? and "
                                  "COALESCE(stuno, '') = COALESCE(?, '') and schoolyear = ?",
                                  {idnum, name, stuno, year});
        // No costdata row for that year throws, so nothing is appended and Write reports the
        // message.
        if (!ledger.next()) throw db::DbError(QStringLiteral("该学生在奖助学金年份没有收费记录。"));
        // Appends through ADOQuery1's base table, which QueryDataEntry set; a list opened
        // otherwise has none.
        ADOQuery1->Append();
        for (const char* column : copied)
            ADOQuery1->SetValue(QLatin1String(column), ledger.value(QLatin1String(column)).toString());
        ADOQuery1->SetValue(QStringLiteral("schoolyear"), year);
        ADOQuery1->SetValue(QStringLiteral("term"), term);
        // no aid yet, as the list then holds it: "保存" compares with it
        for (const aid::AidKind& kind : aid::kAidKinds)
            ADOQuery1->SetValue(QString::fromLatin1(kind.column), db::Money().ToBind());
        ADOQuery1->Post();
    });
    // refused, the boxes keep what they showed for the row being edited
    if (!added) return;
    // The boxes are emptied for the new row, whose amounts are all 0; mode "2" marks it as just
    // added.
    ClearAidAmountFields();
    StartEditing(QStringLiteral("2"));
}

// "√": the current aid row's amounts may be changed. The boxes start from
// the row, whatever emptied them before (查询, 放弃): "保存" writes what they
// show, and an amount the operator never saw is never written.
void Tzxj::SpeedButton3Click() {
    if (RefuseWithoutAidRows()) return;
    ShowAidAmounts();  // while a row is being edited, its boxes keep what was typed
    // Mode "1" opens an existing row's amounts for change.
    StartEditing(QStringLiteral("1"));
}

// "保存": the amounts of the row being edited that the boxes changed, and
// its arrears. An amount is written only where the database still holds
// what the list read, so a kind another workstation saved meanwhile is never
// put back; when one differs nothing is written and the row is shown as it
// now stands.
void Tzxj::ToolButton4Click() {
    // Without an edit in progress, 保存 does nothing.
    if (EditMode != QLatin1String("1") && EditMode != QLatin1String("2")) return;
    const QList<QWidget*> fields = AmountFields();
    // Set only after every box is parsed: when parsing throws, the cleanup leaves the boxes as
    // typed for correction.
    bool typedWell = false;
    const bool saved = Write(
        [&] {
            QList<db::Money> typed;
            for (QWidget* field : fields) {
                const QString text = ui::Trimmed(qobject_cast<QLineEdit*>(field)
                                                     ? static_cast<QLineEdit*>(field)->text()
                                                     : static_cast<QComboBox*>(field)->currentText());
                // An empty box means 0: "" gives Money(), "500" gives 500.
                typed << (text.isEmpty() ? db::Money() : db::Money::FromText(text));
            }
            typedWell = true;
            // The row is found by the saved key, not by the current row, and it must still be in
            // the list.
            if (!ADOQuery1->Locate(QStringLiteral("xid"), editedKey_))
                throw db::DbError(QStringLiteral("该记录已被其他用户修改或删除，没有保存。"));
            ADOQuery1->Edit();
            for (int k = 0; k < aid::kAidKindCount; ++k) {
                const QString column = QString::fromLatin1(aid::kAidKinds[k].column);
                // Only changed kinds are set: a box still showing the 500 read is left alone,
                // while 800 over 500 is written.
                if (typed[k] != ADOQuery1->AsMoney(column)) ADOQuery1->SetValue(column, typed[k].ToBind());
            }
            ADOQuery1->Post();
            // The arrears of this one row are recomputed inside the same transaction.
            aid::RecomputeArrears(*WindowConnection(), {" where xid = ?", {editedKey_}});
        },
        {.cleanup = [&] {
            // the list was read again: what was typed over another
            // workstation's amounts goes, the row shows what it now holds
            if (!typedWell) return;
            // After a failed save the edit ends and the boxes show the row as the list now holds
            // it.
            StopEditing();
            ShowAidAmounts();
            EnableListButtons();
        }});
    if (!saved) return;
    // Requery rereads the list so it shows the amounts and arrears just written.
    Run([&] { ADOQuery1->Requery(); });
    StopEditing();
    Info(QStringLiteral("保存成功。"));
    EnableListButtons();
}

// "放弃": a row just added stays with its amounts 0.
void Tzxj::ToolButton3Click() {
    for (QWidget* field : AmountFields()) field->setEnabled(false);
    ClearAidAmountFields();
    // A row in edit is cancelled; a row already posted by ">" stays with its zero amounts.
    if (ADOQuery1->state() == db::DataSet::State::Edit) ADOQuery1->Cancel();
    StopEditing();
}

// "×": the current aid row, by key.
void Tzxj::SpeedButton2Click() {
    // Any edit ends first, so the boxes no longer point at the row being deleted.
    StopEditing();
    if (RefuseWithoutAidRows()) return;
    // Deletes the current row through the base table, inside Write.
    if (Ask(QStringLiteral("您是否要删除该条信息？"))) Write([&] { ADOQuery1->Delete(); });
}

// "刷新": the arrears of every aid row of the first year box's year (and
// the term), cleared and recomputed together.
void Tzxj::ToolButton5Click() {
    const QString year = ui::Trimmed(ComboBox5->currentText());
    if (year.isEmpty() || !IsAidYear(year)) return Info(QStringLiteral("奖助学金年份不正确。"), ui::Icon::Information);
    // Recomputes every aid row of the year, narrowed by the term when one is chosen.
    db::Statement which{" where schoolyear = ?", {year}};
    if (const QString term = ComboBox9->currentText(); !term.isEmpty()) which += {" and term = ?", {term}};
    if (Write([&] { aid::RecomputeArrears(*WindowConnection(), which); }))
        Info(QStringLiteral("已成功刷新，请重新查询。"));
}

// --- the lists

// The lists are made of the grid of the last query page "查询"; refused
// when there is none, or when its kind or options were changed since.
bool Tzxj::RefuseChangedQuery() {
    // A queriedKind_ of -2 means no query-page 查询 has run; QueryAidRows only sets -1 or a kind
    // index.
    if (queriedKind_ == -2 || !ADOQuery10->Active()) {
        Info(QStringLiteral("没有可输出的数据。"), ui::Icon::Information);
        return true;
    }
    // Only kind and the two option groups are compared; changed boxes or years are not.
    if (ChosenKind() == queriedKind_ && QueryOption() == queriedOption_ && OutputOption() == queriedOutput_)
        return false;
    Info(QStringLiteral("查询条件已改变，请重新查询。"), ui::Icon::Information);
    return true;
}

QString Tzxj::AskListPath() {
    const QString path = AskXlsPath(this, QStringLiteral("保存为"));
    // The window is repainted after a path is chosen, before the export runs.
    if (!path.isEmpty()) repaint();
    return path;
}

// "输出": for all kinds the titled detail list; for one kind the payment
// list of the rows not yet exported, marked in the same transaction: the
// file is in place before the marks commit; when they do not, it is removed,
// or the file it replaced is put back.
// The marks hold what the list pays: a row exported, changed or gone since
// the query (its amount, card or name) refuses the whole list.
void Tzxj::ToolButton2Click() {
    Run([&] {
        if (RefuseChangedQuery()) return;
        // With all kinds, the grid itself becomes the titled detail report, with the queried year
        // in its title.
        if (queriedKind_ < 0) {
            ExportTitledReport(this, *DBGridEh3, QStringLiteral("澜岳学院") + queriedYear_ + QStringLiteral("奖助学金明细表"),
                               StatusBar1, ReportCaller::zxj);
            return;
        }
        const QString path = AskListPath();
        if (path.isEmpty()) return;
        const aid::AidKind& kind = aid::kAidKinds[queriedKind_];
        QList<BankListRow> rows;
        QList<QVariantList> read;  // per row its key, amount, card and name
        // Columns are found by their headings, which QueryAidRows gave them.
        const int flag = ADOQuery10->FieldIndex(QStringLiteral("导出标志"));
        const int amount = ADOQuery10->FieldIndex(QString::fromUtf8(kind.caption));
        const int card = ADOQuery10->FieldIndex(QStringLiteral("银行卡号"));
        const int name = ADOQuery10->FieldIndex(QStringLiteral("姓名"));
        const int key = ADOQuery10->FieldIndex(QStringLiteral("xid"));
        for (int r = 0; r < ADOQuery10->RecordCount(); ++r) {
            // Rows already marked as exported are skipped, so a second export leaves them out.
            if (ADOQuery10->Value(r, flag).toInt() != 0) continue;
            const BankListRow row{ADOQuery10->Value(r, card).toString(), ADOQuery10->Value(r, name).toString(),
                                  db::Money::FromVariant(ADOQuery10->Value(r, amount)), QString()};
            rows << row;
            // Per row, the key and the values the list pays, which ClaimAsRead compares with the
            // database.
            read << QVariantList{ADOQuery10->Value(r, key), row.amount.ToBind(), ADOQuery10->Value(r, card),
                                 ADOQuery10->Value(r, name)};
        }
        files::Replacing earlier(path);
        const bool marked = Write(
            [&] {
                // Sets the kind's flag on the rows read, but only where amount, card and name
                // still equal what was read; otherwise it fails with the changed-query message and
                // nothing is marked.
                db::ClaimAsRead(*WindowConnection(),
                                {QStringLiteral("AwardHelp"), QStringLiteral("xid"), {QString::fromLatin1(kind.flag)},
                                 QStringLiteral("查询条件已改变，请重新查询。")},
                                {QString::fromLatin1(kind.column), QStringLiteral("bankno"), QStringLiteral("stuname")},
                                read);
                // The earlier file is set aside before the new one is written, and marked placed
                // after, so the cleanup can undo either state.
                earlier.KeepEarlier();
                WriteBankList(path, rows, false, StatusBar1);
                earlier.Placed();
                // The hook runs last, while the marks are still uncommitted.
                if (BeforeMarksCommit) BeforeMarksCommit();
            },
            {.cleanup = [&] { earlier.Undo(); },
             .undone = QStringLiteral("输出失败，本次没有输出名单，导出标志没有改变。"),
             .runsOnce = true});
        if (!marked) return;
        // The new file is kept only once the marks have committed.
        earlier.Keep();
        TellBankListWritten();
    });
}

// "欠费输出": the deductions of the chosen fee item above 0, with the ID
// number when asked for.
void Tzxj::Button1Click() {
    Run([&] {
        if (RefuseChangedQuery()) return;
        // Only a one-kind query with 欠费 (option 2) can export deductions.
        if (queriedKind_ < 0 || queriedOption_ != 2) return;
        const QString path = AskListPath();
        if (path.isEmpty()) return;
        const QList<QRadioButton*> items = {RadioButton15, RadioButton16, RadioButton17, RadioButton18};
        int item = 0;
        while (item < items.size() - 1 && !items[item]->isChecked()) ++item;
        // The first checked fee item is used; with none checked, the loop stops at the last item.
        const int deduction = ADOQuery10->FieldIndex(QString::fromUtf8(aid::kArrearsItems[item].deductionTitle));
        const int card = ADOQuery10->FieldIndex(QStringLiteral("银行卡号"));
        const int name = ADOQuery10->FieldIndex(QStringLiteral("姓名"));
        const int id = ADOQuery10->FieldIndex(QStringLiteral("身份证号"));
        QList<BankListRow> rows;
        for (int r = 0; r < ADOQuery10->RecordCount(); ++r) {
            const db::Money amount = db::Money::FromVariant(ADOQuery10->Value(r, deduction));
            // Only deductions above 0 go into the list; the ID number comes from the student
            // columns present in every layout.
            if (amount > db::Money())
                rows << BankListRow{ADOQuery10->Value(r, card).toString(), ADOQuery10->Value(r, name).toString(),
                                    amount, ADOQuery10->Value(r, id).toString()};
        }
        // The ID numbers are written only when the checkbox asks for them; no flag is changed by
        // this export.
        WriteBankList(path, rows, CheckBox1->isChecked(), StatusBar1);
        TellBankListWritten();
    });
}
