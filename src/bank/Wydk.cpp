/*
 * A window that queries one fee item's withholding rows and maintains them. A QueryPanel (grade,
 * department, major, class, name, ID number, card, level, mode, payment dates, fee-year range) and
 * two sets of radio buttons (fee item; posted/exported state) build one statement, which is kept
 * in LastQuerySql. OpenLastQuery reopens that statement with the item's titles and sum footers, so
 * the view can be reloaded after a write. The maintenance buttons act on the grid's current row
 * through its xid. queried_ remembers which item's table the shown rows came from, so changing the
 * fee-item radio button afterwards doesn't redirect an edit to another table.
 */
#include "bank/Wydk.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

#include "bank/Dkxg.h"
#include "common/ReportExport.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "schema/Withholding.h"

Twydk* wydk = nullptr;

namespace {

// One grid column: a table field, its title and a width.
struct Column {
    QString field;
    QString title;
    int width;  // 0: the grid's own
};

// The 18 columns of the result in order (the key last, hidden).
QList<Column> ResultColumns(const schema::FeeItem& item) {
    // The item's word is appended to the titles of the six amount columns, so the headings name
    // the fee.
    const QString& w = item.word;
    // Positions 10 to 15 are the amount columns that OpenLastQuery sums by index. Inserting a
    // column before them shifts which columns get sum footers.
    return {{"admissiondate", "级次", 0},
            {"schoolyear", "收费年份", 0},
            {"paydate", "入账日期", 80},
            {"bankno", "银行卡号", 0},
            {"idnum", "身份证号", 0},
            {"departname", "部系名称", 100},
            {"professionname", "专业名称", 140},
            {"classname", "班级名称", 140},
            {"stuname", "姓名", 0},
            {"mode", "代扣方式", 0},
            {item.amount, "代扣" + w, 80},
            {item.MovedIn(), "调入" + w, 80},
            {item.MovedOut(), "调出" + w, 80},
            {item.Adjusted(), "调账后" + w, 80},
            {item.Refunded(), "退" + w, 80},
            {item.Paid(), "实际交" + w, 80},
            {"rmark", "记账标记", 0},
            {"dcmark", "导出标记", 0}};
}

// The first date of a range from which the payment dates narrow the query.
constexpr int kFirstDatedYear = 2011;

// The name of the session TEMP table that Refresh fills. It is dropped before each use, because a
// TEMP table lasts as long as the session.
const QString kRefresh = QStringLiteral("wydkledger");

}  // namespace

Twydk::Twydk(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("网银代扣信息查询"));
    Place(ui::Placement::CentreOnScreen, {1016, 690});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolButton3->setToolTip(QStringLiteral("修改银行代扣基础数据"));
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolButton4->setToolTip(QStringLiteral("根据银行卡号修改身份证号"));
    // 删除 is shown only when FormShow finds AdminUnlock set.
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("取消"), QStyle::SP_DialogResetButton);
    ToolButton6->setToolTip(QStringLiteral("取消该记录的导出标记"));
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DriveFDIcon);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the department lists its majors only; the major its classes (of the
    // grade); below full rights a department is needed
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor});
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Department("ComboBox2", "departname").Taken(Take::NameIfCoded).OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Major("ComboBox3", "professionname").Taken(Take::NameIfCoded).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Class("ComboBox4", "classname").Taken(Take::NameIfCoded).OnShow(Shown::Emptied);
    Edit1 = Conditions->Name("Edit1", "stuname");
    Edit2 = Conditions->IdNumber("Edit2", "idnum");
    Edit4 = Conditions->BankNo("Edit4", "bankno");
    ComboBox7 = Conditions->Level("ComboBox7", "educationname").OnShow(Shown::Emptied);
    // The first choice is an empty string, listed before the two modes.
    ComboBox8 = Conditions->Items("ComboBox8", "mode", QStringLiteral("代扣形式："),
                                  {QString(), schema::kBatchMode, schema::kSingleMode})
                    .OnShow(Shown::Emptied);
    // the payment dates narrow the query only from 2011 on (the query's own)
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", QString(), QStringLiteral("入账日期："));
    // The fee-year range; Query and Refresh check it with YearsWellFormed.
    std::tie(ComboBox5, ComboBox6) =
        Conditions->FeeYears("ComboBox5", "ComboBox6", "schoolyear", QStringLiteral("查询年份从："));
    QGridLayout* boxes = Conditions->LayOut(4);

    // Creates a named radio button on `parent` and adds it to `line`. Buttons that share a parent
    // exclude one another.
    auto option = [](QWidget* parent, QHBoxLayout* line, const char* name, const QString& caption) {
        auto* b = new QRadioButton(caption, parent);
        b->setObjectName(name);
        line->addWidget(b);
        return b;
    };
    auto* fees = new QHBoxLayout;
    // The first four fee items label the buttons. ChosenItem maps the buttons back to the same
    // indices, so the two orders must agree.
    const QList<schema::FeeItem>& items = schema::FeeItems();
    RadioButton1 = option(GroupBox1, fees, "RadioButton1", items[0].word);
    RadioButton2 = option(GroupBox1, fees, "RadioButton2", items[1].word);
    RadioButton3 = option(GroupBox1, fees, "RadioButton3", items[2].word);
    RadioButton6 = option(GroupBox1, fees, "RadioButton6", items[3].word);
    auto* feeGroup = new QWidget(GroupBox1);
    feeGroup->setLayout(fees);
    // Placed on a new row below the panel's boxes; a column span of -1 stretches it to the last
    // column.
    boxes->addWidget(feeGroup, boxes->rowCount(), 0, 1, -1);

    // The state buttons have their own box, so one of them is checked apart from the fee item.
    // OwnConditions reads them, and 全部 adds no condition.
    auto* stateBox = new QGroupBox(this);
    auto* states = new QHBoxLayout(stateBox);
    RadioButton9 = option(stateBox, states, "RadioButton9", QStringLiteral("全部"));
    RadioButton7 = option(stateBox, states, "RadioButton7", QStringLiteral("已记账"));
    RadioButton8 = option(stateBox, states, "RadioButton8", QStringLiteral("未记账"));
    RadioButton10 = option(stateBox, states, "RadioButton10", QStringLiteral("已导出"));
    RadioButton11 = option(stateBox, states, "RadioButton11", QStringLiteral("未导出"));

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewPanelStatusBar(this, {900, 50}, &panels_);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, stateBox, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Twydk::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Twydk::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Twydk::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Twydk::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Twydk::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Twydk::ToolButton6Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Twydk::ToolButton10Click);
}

QString Twydk::PanelText(int panel) const { return panels_[panel]->text(); }

void Twydk::FormShow() {
    ADOQuery1->Close();
    Conditions->Fill();
    // The j8 value of the users row "admin" decides whether 删除 is shown.
    AdminUnlock =
        WindowConnection()->Scalar("select j8 from users where userno = ?", {QStringLiteral("admin")}).toBool();
    ui::SetToolButtonVisible(ToolButton5, AdminUnlock);
    // Every show starts from the first fee item and state 全部.
    RadioButton1->setChecked(true);
    RadioButton9->setChecked(true);
    for (QLineEdit* edit : {Edit1, Edit2, Edit4}) edit->setEnabled(true);
}

void Twydk::FormClose() { ui::CloseDataSets(this); }

void Twydk::ToolButton10Click() { close(); }

const schema::FeeItem& Twydk::ChosenItem() const {
    const QRadioButton* options[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton6};
    for (int i = 0; i < 4; ++i)
        if (options[i]->isChecked()) return schema::FeeItems()[i];
    // With no button checked, the first item is used.
    return schema::FeeItems()[0];
}

// Before any query there is no shown result, so the item currently chosen stands in.
const schema::FeeItem& Twydk::QueriedItem() const { return queried_ ? *queried_ : ChosenItem(); }

// Returns true when it refused, so callers can stop with "||".
bool Twydk::RefuseMalformedYears() {
    if (Conditions->YearsWellFormed()) return false;
    Error(QStringLiteral("查询年份应是四位数字，请重新选择。"));
    return true;
}

// --- 查询

void Twydk::ToolButton1Click() {
    Run([&] { Query(); });
}

void Twydk::Query() {
    // Cleared first, so a refused or failed query leaves nothing for OpenLastQuery to reopen.
    LastQuerySql = {};
    if (Conditions->RefuseWithoutDepartment() || RefuseMalformedYears()) return;
    const schema::FeeItem& item = ChosenItem();
    const db::Backend backend = WindowConnection()->backend();
    db::Statement where = Conditions->And(backend) + OwnConditions(QString());
    // The conditions come as " and a = ? and …". The leading " and" is cut off and " where" put in
    // its place, so " and a = ?" becomes " where a = ?".
    if (!where.IsEmpty()) where.text = " where" + where.text.mid(QStringLiteral(" and").size());

    QStringList fields;
    for (const Column& c : ResultColumns(item)) fields << c.field;
    const QString select = "select " + fields.join(", ") + ", xid from " + item.table;
    // Set before the open, so OpenLastQuery and the maintenance buttons use this item's table and
    // titles.
    queried_ = &item;
    LastQuerySql = select + where +
                   db::Statement{QStringLiteral(" order by departname%1, classname%1, xid")
                                     .arg(db::CodePointOrder(backend)),
                                 {}};
    // xid is the key by which the dataset writes edits and deletes back to the item's table.
    ADOQuery1->SetBaseTable(item.table, {"xid"}, "xid");
    OpenLastQuery();

    // the count: rows whose card is in the ledger
    const db::Statement counted =
        "select count(*) from " + item.table + " k where exists (select 1 from costdata c where c.bankno = k.bankno)" +
        Conditions->And(backend, "k.") + OwnConditions("k.");
    const int count = WindowConnection()->Scalar(counted).toInt();
    DBGridEh1->View()->setFocus();
    panels_[0]->setText(QStringLiteral("本次查询人数为%1人。").arg(count));
}

void Twydk::OpenLastQuery() {
    const schema::FeeItem& item = QueriedItem();
    // Reopens the stored statement with its binds, which also reloads the result after Refresh
    // writes.
    ADOQuery1->Open(LastQuerySql);
    ADOQuery1->SetFieldVisible("xid", false);
    const QList<Column> columns = ResultColumns(item);
    for (const Column& c : columns) {
        ADOQuery1->SetDisplayLabel(c.field, c.title);
        if (c.width) DBGridEh1->View()->setColumnWidth(ADOQuery1->FieldIndex(c.field), c.width);
    }
    // The footers are rebuilt on every open: a text label, a row count on the payment date, and
    // sums on the six amount columns.
    DBGridEh1->ClearFooters();
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SetFooter("schoolyear", ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    DBGridEh1->SetFooter("paydate", ui::Grid::FooterKind::Count);
    for (int i = 10; i < 16; ++i) DBGridEh1->SetFooter(columns[i].field, ui::Grid::FooterKind::Sum);
    DBGridEh1->Refresh();
}

// The state and the payment dates, " and …" after the panel's conditions.
db::Statement Twydk::OwnConditions(const QString& qualifier) const {
    QueryConditions own(WindowConnection()->backend(), qualifier);
    // Only one state button can be checked, so at most one rmark or dcmark condition is added.
    if (RadioButton7->isChecked()) own.Equal("rmark", 1);
    if (RadioButton8->isChecked()) own.Equal("rmark", 0);
    if (RadioButton10->isChecked()) own.Equal("dcmark", 1);
    if (RadioButton11->isChecked()) own.Equal("dcmark", 0);
    // A start date before kFirstDatedYear leaves the payment dates out of the query altogether.
    if (DateTimePicker1->date().year() >= kFirstDatedYear)
        own.Days("paydate", DateTimePicker1->date(), DateTimePicker2->date());
    return own.And();
}

// --- 输出

void Twydk::ToolButton2Click() {
    // Takes the name part of a picked "code name" entry, cut to 60 characters.
    auto name = [](QComboBox* box) { return ui::LeftCharacters(ui::SplitPicked(box->currentText()).name, 60); };
    const QString grade = ComboBox1->currentText();
    const QString year = ComboBox5->currentText();
    // 级 follows the grade and 年 follows the year only when each is given. Empty boxes add nothing
    // to the title.
    const QString title = QStringLiteral("澜岳学院") + grade + (grade.isEmpty() ? QString() : QStringLiteral("级")) +
                          name(ComboBox2) + name(ComboBox3) + name(ComboBox4) + year +
                          (year.isEmpty() ? QString() : QStringLiteral("年")) + QStringLiteral("银行代扣明细表");
    Run([&] { ExportTitledReport(this, *DBGridEh1, title, StatusBar1, ReportCaller::wydk); });
}

// --- maintenance: each on the current row, written by its key

bool Twydk::OnRow() const { return ADOQuery1->Active() && !ADOQuery1->IsEmpty(); }

// 修改
void Twydk::ToolButton3Click() {
    // The row is checked and the user asked before the correction dialog opens on it; the grid is
    // redrawn afterwards.
    if (!OnRow() || RefuseLostRow(*ADOQuery1) || !Ask(QStringLiteral("您真要修改该条代扣信息吗？"))) return;
    dkxg->Correct(ADOQuery1, QueriedItem());
    DBGridEh1->Refresh();
}

// 刷新: ID numbers and levels from the ledger rows of the fee years, by card
// and name, into the withholding rows of the payment dates
void Twydk::ToolButton4Click() {
    if (!OnRow()) return;
    const QString from = ComboBox5->currentText().trimmed(), to = ComboBox6->currentText().trimmed();
    // Unlike Query, 刷新 needs both ends of the year range, because they bound which ledger rows it
    // reads.
    if (from.isEmpty() || to.isEmpty() || !Conditions->YearsWellFormed()) {
        Error(QStringLiteral("查询年份应是四位数字，请重新选择。"));
        return;
    }
    // The result is reopened only when the write succeeded.
    if (Write([&] { Refresh(); })) Run([&] { OpenLastQuery(); });
}

void Twydk::Refresh() {
    db::Connection& c = *WindowConnection();
    const QDate first = DateTimePicker1->date(), last = DateTimePicker2->date();
    const QString from = ComboBox5->currentText().trimmed(), to = ComboBox6->currentText().trimmed();
    // one ledger row per card and name: of the latest fee year of the range,
    // and only where all its rows of the range agree on the ID number
    c.Exec("DROP TABLE IF EXISTS " + kRefresh);
    // Each row is one ledger row per card and name: from the latest fee year of the range, and
    // only where all of that card's and name's rows in the range agree on the ID number.
    c.Exec("CREATE TEMP TABLE " + kRefresh +
           " (bankno VARCHAR(40), stuname VARCHAR(60), idnum VARCHAR(18), educationname VARCHAR(30))");
    // the years compare by code point, as SQLite compares them (on
    // PostgreSQL an index in that order serves the range); the cards and
    // names of the range are grouped once, and their rows of the latest year
    // joined to them
    const QString byCode = db::CodePointCollation(c.backend());
    const QString range = "%1.schoolyear" + byCode + " >= ? AND %1.schoolyear" + byCode + " <= ?";
    // The subquery g groups the range's ledger rows that have a card by card and name, keeps only
    // the groups with a single distinct ID number, and notes their latest year; that year's rows
    // are then joined back. Example: card A with name Z, 2020 ID X and 2021 ID X gives the 2021
    // row; another 2021 row with ID Y drops the group. The binds fill the range of m, then of c.
    c.Exec("INSERT INTO " + kRefresh + " (bankno, stuname, idnum, educationname) "
           "SELECT c.bankno, c.stuname, c.idnum, c.Educationname FROM (SELECT m.bankno, m.stuname, MAX(m.schoolyear" +
               byCode + ") AS latest FROM costdata m WHERE m.bankno <> '' AND " + range.arg("m") +
               " GROUP BY m.bankno, m.stuname HAVING COUNT(DISTINCT m.idnum) = 1) g JOIN costdata c ON c.bankno = "
               "g.bankno AND c.stuname = g.stuname AND c.schoolyear = g.latest WHERE " + range.arg("c"),
           {from, to, from, to});
    // The planner learns the new table's size before the three updates join it.
    db::Analyze(c, kRefresh);
    // a row of table t that the list's row s of its card and name corrects
    auto corrects = [&](const QString& t) {
        return t + ".bankno = s.bankno AND " + t + ".stuname = s.stuname AND (" + t + ".idnum = '' OR " + t +
               ".idnum IS NULL OR " + t + ".idnum <> s.idnum)";
    };
    // the three tables' rows by key before the first is written, each
    // update taking its rows in the order the server reads them
    QList<db::RowsToLock> rows;
    // Only the first three fee items' tables are refreshed.
    for (int i = 0; i < 3; ++i) {
        const QString t = schema::FeeItems()[i].table;
        rows.push_back({t, db::Statement{"EXISTS (SELECT 1 FROM " + kRefresh + " s WHERE " + corrects(t) + ") AND "} +
                               db::DayRange(t + ".paydate", first, last)});
    }
    db::LockInOrder(c, rows);
    for (int i = 0; i < 3; ++i) {
        const QString t = schema::FeeItems()[i].table;
        // Each row takes the ID number and level of its card and name from the list. Rows are
        // bounded by the picker dates directly; the kFirstDatedYear rule of OwnConditions doesn't
        // apply here.
        c.Exec("UPDATE " + t + " SET idnum = s.idnum, educationname = s.educationname FROM " + kRefresh + " s WHERE " +
               corrects(t) + " AND " + db::DayRange(t + ".paydate", first, last));
    }
}

// 删除: an unposted row; one posted meanwhile stays
void Twydk::ToolButton5Click() {
    if (!OnRow() || RefuseLostRow(*ADOQuery1)) return;
    // The check reads rmark as the grid loaded it; the update below checks it again in the
    // database.
    if (ADOQuery1->AsInteger("rmark") != 0) {
        Error(QStringLiteral("已经记账，不能删除。"));
        return;
    }
    if (!Ask(QStringLiteral("您真要删除该记录吗？"))) {
        Info(QStringLiteral("未执行删除操作。"));
        return;
    }
    const bool deleted = Write([&] {
        // holds the row unposted until the delete commits
        if (WindowConnection()->ExecAffected("UPDATE " + QueriedItem().table +
                                                 " SET rmark = 0 WHERE xid = ? AND rmark = 0",
                                             {ADOQuery1->Value("xid")}) == 0)
            throw db::DbError(QStringLiteral("该记录已被其他用户修改或删除，没有删除。"));
        // Deletes the current row through the dataset, by its xid.
        ADOQuery1->Delete();
    });
    if (deleted) {
        DBGridEh1->Refresh();
        Info(QStringLiteral("成功删除。"));
    }
}

// 取消: the export mark cleared, its batch number kept
void Twydk::ToolButton6Click() {
    if (!OnRow() || RefuseLostRow(*ADOQuery1)) return;
    if (!Ask(QStringLiteral("您真要取消该记录的导出标记吗？"))) {
        Info(QStringLiteral("未执行取消操作。"));
        return;
    }
    if (Write([&] {
            // Only dcmark is written, through the dataset by the row's xid; every other column
            // stays as it was.
            ADOQuery1->Edit();
            ADOQuery1->SetValue("dcmark", 0);
            ADOQuery1->Post();
        }))
        Info(QStringLiteral("成功取消导出标记。"));
}
