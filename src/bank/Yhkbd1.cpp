/*
 * Lets the user find students with their bank card numbers, pick one, change the number, import
 * card lists from spreadsheets and browse the change log. Query lists either a register table
 * joined to costdata or costdata alone, by the registered radio button, and remembers that
 * register and mode for Change. A pick in the grid copies the row into the boxes. Change checks
 * that the boxes still show that row, asks for confirmation, writes through bank::ChangeCard, then
 * reads the list again and picks the student anew. GridShowsStudents is 1 only while ADOQuery1's
 * student list is in the grid; the imports and the log set it to 0, so picking and changing are
 * refused until the next query.
 */
#include "bank/Yhkbd1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "bank/CardChange.h"
#include "bank/Yhkcx.h"
#include "common/BoxesShowRow.h"
#include "common/ImportRunner.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tyhkbd* yhkbd = nullptr;
// Button2Click empties it before running yhk and opens it in ADOQuery5 afterwards only if it is no
// longer empty.
db::Statement CardChangeQuerySql;

namespace {

// Column aliases for the old card number: the register's copy here, the ledger's copy below.
// OldNumberField picks between them by the mode of the list shown.
const QString kRegisterNumber = QStringLiteral("信息表银行卡号");
const QString kLedgerNumber = QStringLiteral("收费表银行卡号");
// Shared by Change and ImportCardList, both of which refuse a change year that bank::IsYear
// rejects.
const QString kNoYear = QStringLiteral("必须输入变动年份。");

// The object name lets the button be found by name. With the default empty hint, Qt shows no
// tooltip.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

}  // namespace

Tyhkbd::Tyhkbd(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("银行卡变动处理"));
    Place(ui::Placement::CentreOnScreen, {960, 660});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("变更"), QStyle::SP_BrowserReload);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the register's columns or the ledger's, by the mode: the qualifier is
    // given when the conditions are made; the change year always names the
    // ledger's fee year
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{.cascadeChangedByLevel = true});
    ComboBox2 = Conditions->Grade("ComboBox2", "admissiondate").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Department("ComboBox3", "departno").Caption(QStringLiteral("部系名称：")).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Major("ComboBox4", "professionno").Caption(QStringLiteral("专业名称："));
    ComboBox5 = Conditions->Class("ComboBox5", "classno").Caption(QStringLiteral("班级名称："));
    ComboBox6 = Conditions->Level("ComboBox6", "Educationname").OnShow(Shown::Emptied);
    Edit2 = Conditions->IdNumber("Edit2", "idnum").OnShow(Shown::Emptied);
    Edit3 = Conditions->StudentNo("Edit3", "stuno").OnShow(Shown::Emptied);
    Edit4 = Conditions->Name("Edit4", "stuname").OnShow(Shown::Emptied);
    // The fee year is given no column here, so the panel adds no condition for it; Query adds
    // costdata.schoolyear itself, whichever table the other conditions qualify.
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).Caption(QStringLiteral("变动年份：")).OnShow(Shown::ThisYear);
    Conditions->LayOut(5);

    GroupBox2 = new QGroupBox(QStringLiteral("学生信息"), this);
    ADOQuery1 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(GroupBox2);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);
    auto* gridBox = new QVBoxLayout(GroupBox2);
    gridBox->setContentsMargins(4, 4, 4, 4);
    gridBox->addWidget(DBGridEh1);

    GroupBox3 = new QGroupBox(QStringLiteral("银行卡变动"), this);
    Edit5 = ui::NewNamedEdit(GroupBox3, "Edit5");
    // Filled only from the picked row, so BoxNotShowingTheRow can compare it with the row's old
    // number.
    Edit5->setReadOnly(true);
    Edit6 = ui::NewNamedEdit(GroupBox3, "Edit6");
    Edit6->setMaxLength(40);  // as the ledger and the registers hold it
    DateTimePicker1 = new QDateEdit(GroupBox3);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = ui::NewNamedEdit(GroupBox3, "Edit1");
    Edit1->setMaxLength(200);  // as the log holds it
    RadioButton4 = new QRadioButton(QStringLiteral("已注册学生"), GroupBox3);
    RadioButton4->setObjectName("RadioButton4");
    RadioButton3 = new QRadioButton(QStringLiteral("未注册学生"), GroupBox3);
    RadioButton3->setObjectName("RadioButton3");
    QGridLayout* change = ui::LayOutLabelledBoxes(GroupBox3,
                                                  {{QStringLiteral("原银行卡号："), Edit5},
                                                   {QStringLiteral("新银行卡号："), Edit6},
                                                   {QStringLiteral("变动日期："), DateTimePicker1},
                                                   {QStringLiteral("变动原因："), Edit1}},
                                                  4);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioButton4);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    // The two mode buttons take the grid's second row, across eight columns, under the four
    // labelled boxes.
    change->addLayout(modes, 1, 0, 1, 8);

    Button2 = NamedButton(this, "Button2", QStringLiteral("银行卡变更信息查询 "));
    Button1 = NamedButton(this, "Button1", QStringLiteral("统一办理银行卡更新 "), QStringLiteral("导入计财处统一办理的银行卡信息。"));
    Button3 = NamedButton(this, "Button3", QStringLiteral("导入银行卡信息     "),
                          QStringLiteral("导入新生入学办理完银行卡后银行返回的"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(GroupBox1, 1);
    top->addLayout(buttons);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(GroupBox2, 1);
    body->addWidget(GroupBox3);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tyhkbd::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tyhkbd::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tyhkbd::ToolButton10Click);
    connect(Button1, &QPushButton::clicked, this, &Tyhkbd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tyhkbd::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tyhkbd::Button3Click);
    // a click, a key or a click on the current row copies it
    connect(DBGridEh1, &ui::Grid::RowChanged, this, &Tyhkbd::DBGridEh1MouseDown);
    connect(DBGridEh1->View(), &QTableView::clicked, this, &Tyhkbd::DBGridEh1MouseDown);
}

// --- showing and closing

void Tyhkbd::FormShow() {
    // Each showing starts again from today's date, empty change boxes and registered mode.
    // GridShowsStudents and RowPicked are not reset here.
    Conditions->Fill();
    DateTimePicker1->setDate(QDate::currentDate());
    for (QLineEdit* edit : {Edit1, Edit5, Edit6}) edit->clear();
    // An import or the log may have left ADOQuery5 in the grid; this puts the student list back.
    DBGridEh1->SetDataSet(ADOQuery1);
    RadioButton4->setChecked(true);
    GroupBox2->setTitle(QStringLiteral("学生信息"));
}

void Tyhkbd::FormClose() { ui::CloseDataSets(this); }

void Tyhkbd::ToolButton10Click() { close(); }

// --- the student list

void Tyhkbd::ShowList(db::DataSet* list, const db::Statement& select, const QString& caption) {
    // Closing first means the grid never shows the previous contents under the new binding. If
    // Open fails, the title stays as it was.
    list->Close();
    DBGridEh1->SetDataSet(list);
    list->Open(select);
    GroupBox2->setTitle(caption);
}

void Tyhkbd::ToolButton1Click() {
    Run([&] { Query(); });
}

void Tyhkbd::Query() {
    const bool registered = RadioButton4->isChecked();
    // Worked out from the level box even in unregistered mode; it is stored in listRegister_ for
    // Change either way.
    const QString reg = bank::RegisterOf(ui::SplitPicked(ComboBox6->currentText()).name);
    const db::Backend backend = WindowConnection()->backend();
    // In registered mode the panel's columns are qualified by the register table; otherwise by
    // costdata.
    db::Statement conditions = Conditions->And(backend, (registered ? reg : QStringLiteral("costdata")) + '.');
    conditions += QueryConditions(backend).Equal("costdata.schoolyear", ui::Trimmed(ComboBox1->currentText())).And();
    db::Statement select;
    if (registered) {
        // The join on idnum gives both card numbers side by side, aliased as the register's and
        // the ledger's.
        select = QStringLiteral("select costdata.idnum AS \"身份证号\", costdata.stuno AS \"学号\", costdata.stuname AS "
                                "\"姓名\", %1.bankno AS \"%2\", costdata.bankno AS \"%3\" from %1, costdata "
                                "where %1.idnum = costdata.idnum")
                     .arg(reg, kRegisterNumber, kLedgerNumber) +
                 conditions;
    } else {
        // The constant true clause lets the appended conditions follow a where clause even when
        // none is given.
        select = QStringLiteral("select costdata.idnum AS \"身份证号\", costdata.stuno AS \"学号\", costdata.stuname AS "
                                "\"姓名\", costdata.bankno AS \"%1\" from costdata where 1 = 1")
                     .arg(kLedgerNumber) +
                 conditions;
    }
    // Ordering by code points of idnum, then school year, keeps a student's years next to each
    // other in the same order on every backend.
    select += db::Statement{
        db::OrderByCodePoints(WindowConnection()->backend(), {"costdata.idnum", "costdata.schoolyear"}), {}};
    // While the list is rebound and opened, row-change signals must not copy rows into the boxes.
    // If Open throws, GridShowsStudents stays 0 and RowPicked false, so Change refuses.
    GridShowsStudents = 0;
    RowPicked = false;
    // the card of a student picked from the list before goes with it
    Edit5->clear();
    ShowList(ADOQuery1, select, QStringLiteral("学生信息"));
    // These are set only after the list has opened, so they always describe the list on screen,
    // even if the radio button has been switched since.
    listRegister_ = reg;
    listRegistered_ = registered;
    GridShowsStudents = 1;
}

// Decided by the mode of the list shown, not the current radio button, because the list holds only
// the columns its own query chose.
QString Tyhkbd::OldNumberField() const { return listRegistered_ ? kRegisterNumber : kLedgerNumber; }

void Tyhkbd::DBGridEh1MouseDown() {
    // Rows of the import results or the change log are never copied into the boxes.
    if (GridShowsStudents != 1 || ADOQuery1->IsEmpty()) return;
    Edit2->setText(ui::Trimmed(ADOQuery1->AsString(QStringLiteral("身份证号"))));
    Edit4->setText(ui::Trimmed(ADOQuery1->AsString(QStringLiteral("姓名"))));
    Edit3->setText(ui::Trimmed(ADOQuery1->AsString(QStringLiteral("学号"))));
    Edit5->setText(ui::Trimmed(ADOQuery1->AsString(OldNumberField())));
    RowPicked = true;
}

// Returns the caption of the first box whose text differs from the row, or an empty string when
// all agree. For example, if another ID number is typed over Edit2 after the pick, the result is
// 身份证号.
QString Tyhkbd::BoxNotShowingTheRow() const {
    return BoxNotShowingRow(*ADOQuery1, {{QStringLiteral("身份证号"), Edit2, QStringLiteral("身份证号"), true},
                                         {QStringLiteral("姓名"), Edit4, QStringLiteral("姓名")},
                                         {QStringLiteral("学号"), Edit3, QStringLiteral("学号")},
                                         {QStringLiteral("原银行卡号"), Edit5, OldNumberField()}});
}

// --- the change

void Tyhkbd::ToolButton3Click() {
    Run([&] { Change(); });
}

void Tyhkbd::Change() {
    // A change needs an open, non-empty student list and a row picked from it since the last
    // query.
    if (GridShowsStudents != 1 || !ADOQuery1->Active() || ADOQuery1->IsEmpty() || !RowPicked) {
        Error(QStringLiteral("请先查询学生，并在学生列表中选定要变更银行卡号的学生。"));
        return;
    }
    // the change is for the student every box shows: a box typed over
    // since the pick names someone else, or no one
    if (const QString box = BoxNotShowingTheRow(); !box.isEmpty()) {
        Error(QStringLiteral("%1与学生列表中选定的学生不符，没有执行变更操作，请在学生列表中重新选定要变更银行卡号的学生。")
                  .arg(box));
        return;
    }
    const QString year = ui::Trimmed(ComboBox1->currentText());
    if (!bank::IsYear(year)) {
        Error(kNoYear);
        return;
    }
    const QString newNumber = ui::Trimmed(Edit6->text());
    const QString reason = ui::Trimmed(Edit1->text());
    // An empty new number clears the card, but only after a separate confirmation.
    if (newNumber.isEmpty() && !Ask(QStringLiteral("新银行卡号为空，确定清除该学生的银行卡号吗？"))) {
        Error(QStringLiteral("没有执行变更操作。"));
        return;
    }
    // Identity and old number are read from the row, not the boxes; the check above has already
    // made sure the two agree.
    const QString id = ui::Trimmed(ADOQuery1->AsString(QStringLiteral("身份证号")));
    const QString name = ui::Trimmed(ADOQuery1->AsString(QStringLiteral("姓名")));
    // the old number as read; no card compares as "" (a null text would bind as NULL)
    QString listed = ADOQuery1->AsString(OldNumberField());
    if (listed.isNull()) listed = QStringLiteral("");
    // Shows a placeholder in the question for an empty number instead of a blank.
    const auto number = [](const QString& n) { return n.isEmpty() ? QStringLiteral("（无）") : n; };
    if (!Ask(QStringLiteral("您确定要将%1（身份证号：%2）的银行卡号由%3变更为%4吗？")
                 .arg(name, id, number(ui::Trimmed(listed)), number(newNumber)))) {
        Error(QStringLiteral("没有执行变更操作。"));
        return;
    }
    // changed is false when the write did not complete; nothing further is shown then.
    const bool changed = Write([&] {
        bank::ChangeCard(*WindowConnection(), {.reg = listRegister_,
                                               .registered = listRegistered_,
                                               .year = year,
                                               .idnum = id,
                                               .name = name,
                                               .listed = listed,
                                               .newNumber = newNumber,
                                               .reason = reason,
                                               .date = DateTimePicker1->date()});
    });
    if (!changed) return;
    Info(QStringLiteral("变更成功。"));
    ShowChangedRow(id, name);
}

// The list read again shows the number written; the student stays picked,
// his row and 原银行卡号 showing it, so that a further change starts from
// it. A student no longer listed is picked no more.
void Tyhkbd::ShowChangedRow(const QString& id, const QString& name) {
    const int row = ADOQuery1->Row();
    ADOQuery1->Requery();
    const auto isHim = [&] {
        return !ADOQuery1->IsEmpty() && ui::Trimmed(ADOQuery1->AsString(QStringLiteral("身份证号"))) == id &&
               ui::Trimmed(ADOQuery1->AsString(QStringLiteral("姓名"))) == name;
    };
    // Tries the old row index first, clamped to the end. For example, row 7 with 5 rows after the
    // requery moves to row 4.
    if (!ADOQuery1->IsEmpty()) ADOQuery1->MoveTo(std::min(row, ADOQuery1->RecordCount() - 1));
    // Otherwise scans from the top. Each step moves and the next condition tests, so the last row
    // is tested by the check after the loop.
    for (int r = 0; r < ADOQuery1->RecordCount() && !isHim(); ++r) ADOQuery1->MoveTo(r);
    if (isHim()) {
        // Picking again refreshes every box, including the old number, which now holds the number
        // just written.
        DBGridEh1MouseDown();
        return;
    }
    RowPicked = false;
    Edit5->clear();
}

// --- the card list imports

namespace bank {

// Checks the year, asks for the file and a confirmation, reads and screens the rows, then writes
// them. It returns false at any refusal or failure, and true once the write counts as imported,
// whether or not shown succeeds.
bool ImportCardList(ui::Window& window, CardList kind, const QString& yearText, const QString& reg,
                    const std::function<void(const CardListCounts&)>& shown) {
    const QString year = ui::Trimmed(yearText);
    if (!IsYear(year)) {
        window.Error(kNoYear);
        return false;
    }
    const QString path = ui::GetOpenFileName(&window, QString(), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        window.Error(QStringLiteral("没有选定源数据文件，请重新选定。"));
        return false;
    }
    if (!window.Ask(QStringLiteral("确定要导入数据吗？"))) return false;
    common::ImportRunner run(window, common::ProgressWindow());
    common::ScreenedRows rows;
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] { rows = ReadCardList(path, kind); })) return false;
    // Rows screened out while reading are listed in the progress window before anything is
    // written.
    for (const common::LeftOutRow& r : rows.leftOut) run.List(r.Line());
    CardListCounts counts;
    if (!run.Write(CardListSteps(*window.WindowConnection(), kind, rows, year, reg, counts))) return false;
    // CardListImported judges from the counts whether any card was updated. If none was, the
    // import counts as failed.
    if (!CardListImported(kind, counts)) {
        run.Close(QStringLiteral("没有更新学生的银行卡信息，导入失败。"));
        return false;
    }
    bool listed = true;
    // shown runs under window.Run; the summary message closes the progress only when listing the
    // result succeeded.
    if (shown) listed = window.Run([&] { shown(counts); });
    if (listed) run.Close(CardListMessage(kind, counts));
    return true;
}

}  // namespace bank

void Tyhkbd::Button1Click() {
    const QString reg = bank::RegisterOf(ui::SplitPicked(ComboBox6->currentText()).name);
    bank::ImportCardList(*this, bank::CardList::Collective, ComboBox1->currentText(), reg,
                         [&](const bank::CardListCounts&) {
                             // The result list is not a student list, so picks and changes are
                             // refused until the next query.
                             GridShowsStudents = 0;
                             ShowList(ADOQuery5,
                                      bank::CardListResult(WindowConnection()->backend(), bank::CardList::Collective,
                                                           ui::Trimmed(ComboBox1->currentText())),
                                      QStringLiteral("学生信息"));
                         });
}

void Tyhkbd::Button3Click() {
    const QString reg = bank::RegisterOf(ui::SplitPicked(ComboBox6->currentText()).name);
    bank::ImportCardList(*this, bank::CardList::CardReturn, ComboBox1->currentText(), reg,
                         [&](const bank::CardListCounts&) {
                             GridShowsStudents = 0;
                             // The current caption is kept, and it is replaced only when the
                             // result list has rows, which are the cards not imported.
                             const QString caption = GroupBox2->title();
                             ShowList(ADOQuery5,
                                      bank::CardListResult(WindowConnection()->backend(), bank::CardList::CardReturn,
                                                           QString()),
                                      caption);
                             if (!ADOQuery5->IsEmpty()) GroupBox2->setTitle(QStringLiteral("未导入银行卡信息"));
                         });
}

// --- the change log

void Tyhkbd::Button2Click() {
    CardChangeQuerySql = {};
    yhk->exec();
    // Set even when the dialog gives nothing to show, so a student list still in the grid can no
    // longer be picked until it is queried again.
    GridShowsStudents = 0;
    if (CardChangeQuerySql.IsEmpty()) return;
    // The boxes would otherwise describe a row that is no longer shown.
    for (QLineEdit* edit : {Edit5, Edit6, Edit1, Edit2, Edit3, Edit4}) edit->clear();
    Run([&] { ShowList(ADOQuery5, CardChangeQuerySql, QStringLiteral("学生信息")); });
}
