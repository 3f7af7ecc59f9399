#include "queries/Sftz.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/CascadingPickLists.h"
#include "common/PayerPanel.h"
#include "common/Session.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/PickList.h"
#include "queries/Adjust.h"
#include "schema/Withholding.h"

Tsftz* sftz = nullptr;

using common::PayerFact;

namespace {

const QString kNoRights = QStringLiteral("您没有使用该功能的权限。");

// The operator's guide under the in grid: its lines and their colours.
struct GuideLine {
    const char* text;
    const char* colour;
};
const GuideLine kGuide[] = {
    {"操作指南：1、输入学生的身份证号，考生号或银行卡号，回车后即找到该学生其它", "blue"},
    {"信息。2、选择学历层次，交费年份和银行导入日期区间。", "blue"},
    {"3、选择调出的收费项目和调入的收费项目，回车后即找到该学生相关交交费情况，", "red"},
    {"在调出表格中选中要调出的的记录（行），单击调账按钮，即可调账。", "red"},
    {"4、整笔调出：将选中的行从调出项目中整体调入调入项目中。", "blue"},
    {"5、部分调入：点击部分调入，显示调出金额编辑框，在编辑框中输入调出金额，点", "blue"},
    {"击调账，则根据调账金额增加调入项目，减少调出项目。", "blue"},
    {"6、教材费和军训费之间的调账，只对收费表操作，不对银行代扣数据操作。", "blue"},
};

// Headings of the grids' columns; the item's amount column is headed with the
// item's name.
const QList<QPair<QString, QString>>& Headings() {
    static const QList<QPair<QString, QString>> headings = {
        {"paydate", "导入日期"},        {"mode", "扣费形式"},         {"idnum", "身份证号"},
        {"bankno", "银行卡号"},         {"stuname", "姓名"},          {"educationname", "学历层次"},
        {"schoolyear", "收费年份"},     {"rmark", "记账标记"},        {"dcmark", "导出标记"},
        {"admissiondate", "级次"},      {"departname", "部系名称"},   {"professionname", "专业名称"},
        {"classname", "班级名称"},
    };
    return headings;
}

}  // namespace

Tsftz::Tsftz(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费调账"));
    Place(ui::Placement::CentreOnScreen);
    resize(926, 658);
    setMinimumSize(812, 612);
    setMaximumSize(926, 658);

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("调账"), QStyle::SP_BrowserReload);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // --- 检索条件
    GroupBox1 = new QGroupBox(QStringLiteral("检索条件"), this);
    ADOQuery1 = new db::DataSet(this);
    Payer.In(GroupBox1, ADOQuery1)
        .Standard(*this, PayerFact::BankCard)
        .OnKeyLeft([this](QLineEdit* key) { FindAdjustStudent(key); });
    ComboBox2 = ui::NewNamedPickList(GroupBox1, "ComboBox2");
    DateTimePicker1 = ui::NewNamedDate(GroupBox1, "DateTimePicker1");
    DateTimePicker2 = ui::NewNamedDate(GroupBox1, "DateTimePicker2");
    ComboBox1 = ui::NewNamedPickList(GroupBox1, "ComboBox1");
    DateTimePicker3 = ui::NewNamedDate(GroupBox1, "DateTimePicker3");
    QWidget* dates = ui::NewRange(GroupBox1, DateTimePicker1, DateTimePicker2);
    ui::LayOutLabelledBoxes(GroupBox1,
                            Payer.Labelled() + QList<QPair<QString, QWidget*>>{
                                {QStringLiteral("学历层次："), ComboBox2},
                                {QStringLiteral("导入日期："), dates},
                                {QStringLiteral("缴费年份："), ComboBox1},
                                {QStringLiteral("调账日期："), DateTimePicker3}},
                            4);

    // --- 调出
    GroupBox2 = new QGroupBox(QStringLiteral("调出"), this);
    ComboBox3 = ui::NewNamedPickList(GroupBox2, "ComboBox3");
    ADOQuery2 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(GroupBox2);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery2);
    ui::GreenTitles(DBGridEh1);
    auto* outMode = new QGroupBox(QStringLiteral("调出方式"), GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("整笔调出"), outMode);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("部分调出"), outMode);
    RadioButton2->setObjectName("RadioButton2");
    Label4 = new QLabel(QStringLiteral("调出金额："), outMode);
    Edit9 = ui::NewNamedEdit(outMode, "Edit9");
    auto* outModeLine = new QHBoxLayout(outMode);
    outModeLine->addWidget(RadioButton1);
    outModeLine->addWidget(RadioButton2);
    outModeLine->addWidget(Label4);
    outModeLine->addWidget(Edit9);
    GroupBox4 = new QGroupBox(QStringLiteral("调入方式"), GroupBox2);
    RadioButton3 = new QRadioButton(QStringLiteral("增行方式"), GroupBox4);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton4 = new QRadioButton(QStringLiteral("修改方式"), GroupBox4);
    RadioButton4->setObjectName("RadioButton4");
    auto* inModeLine = new QHBoxLayout(GroupBox4);
    inModeLine->addWidget(RadioButton3);
    inModeLine->addWidget(RadioButton4);
    auto* outItemLine = new QHBoxLayout;
    outItemLine->addWidget(new QLabel(QStringLiteral("调出项目："), GroupBox2));
    outItemLine->addWidget(ComboBox3, 1);
    auto* outSide = new QVBoxLayout(GroupBox2);
    outSide->addLayout(outItemLine);
    outSide->addWidget(DBGridEh1, 1);
    outSide->addWidget(outMode);
    outSide->addWidget(GroupBox4);

    // --- 调入
    GroupBox3 = new QGroupBox(QStringLiteral("调入"), this);
    ComboBox4 = ui::NewNamedPickList(GroupBox3, "ComboBox4");
    ADOQuery3 = new db::DataSet(this);
    DBGridEh2 = new ui::Grid(GroupBox3);
    DBGridEh2->setObjectName("DBGridEh2");
    DBGridEh2->SetDataSet(ADOQuery3);
    ui::GreenTitles(DBGridEh2);
    auto* inItemLine = new QHBoxLayout;
    inItemLine->addWidget(new QLabel(QStringLiteral("调入项目："), GroupBox3));
    inItemLine->addWidget(ComboBox4, 1);
    auto* inSide = new QVBoxLayout(GroupBox3);
    inSide->addLayout(inItemLine);
    inSide->addWidget(DBGridEh2, 1);
    for (const GuideLine& line : kGuide) {
        auto* label = new QLabel(QString::fromUtf8(line.text), GroupBox3);
        label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(line.colour)));
        inSide->addWidget(label);
    }

    ADOQuery5 = new db::DataSet(this);
    StatusBar1 = ui::NewStatusBar(this);

    auto* sides = new QHBoxLayout;
    sides->addWidget(GroupBox2, 1);
    sides->addWidget(GroupBox3, 1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 0, 4, 0);
    body->addWidget(GroupBox1);
    body->addLayout(sides, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsftz::ToolButton1Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsftz::ToolButton10Click);
    connect(ComboBox2, &QComboBox::activated, this, &Tsftz::ComboBox2Change);
    connect(ComboBox3, &QComboBox::activated, this, &Tsftz::ComboBox3Change);
    connect(ComboBox4, &QComboBox::activated, this, &Tsftz::ComboBox4Change);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &Tsftz::DateTimePicker1Change);
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &Tsftz::DateTimePicker2Change);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tsftz::ConditionsChange);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &Tsftz::ConditionsChange);
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &Tsftz::ConditionsChange);
    connect(RadioButton1, &QRadioButton::clicked, this, &Tsftz::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tsftz::RadioButton2Click);
    ui::OnFocusLeave(ComboBox2, [this] { ComboBox2Change(); });
    ui::OnFocusLeave(ComboBox3, [this] { ComboBox3Exit(); });
    ui::OnFocusLeave(ComboBox4, [this] { ComboBox4Exit(); });
}

// --- showing and closing

void Tsftz::FormShow() {
    if (!Session::Current().FullRights()) {
        Error(kNoRights);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    const QSignalBlocker blockLevel(ComboBox2), blockFrom(DateTimePicker1), blockTo(DateTimePicker2);
    ComboBox1->setEnabled(true);
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    ui::FillNameList(ComboBox2, ADOQuery5, Session::Current().EducationSql, "educationname");
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QString());
    level_.clear();
    Payer.Clear();
    Payer.SetEnabled(true);
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3}) picker->setDate(QDate::currentDate());
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    Label4->hide();
    Edit9->hide();
    ToolButton1->setEnabled(false);
    ComboBox3->setEnabled(false);
    ComboBox4->setEnabled(false);
    outItem_ = inItem_ = nullptr;
    outFor_.clear();
    inFor_.clear();
    readOn_.clear();
    askedKey_ = QVariant();
    Edit1->setFocus();
}

void Tsftz::FormClose() { ui::CloseDataSets(this); }

void Tsftz::ToolButton10Click() { close(); }

// --- level, focus and the amount box

// A level picked from the list, or the box left with another level than
// before, fills the item lists for it and clears what was chosen for the
// level before: the item lists, both grids and 调账. Typing acts on nothing;
// the focus stays, so that Enter that picks a level only picks it and the
// next Enter moves on.
void Tsftz::ComboBox2Change() {
    const QString level = ComboBox2->currentText().trimmed();
    if (level == level_) return;
    Run([&] {
        ComboBox3->clear();
        ComboBox4->clear();
        const db::Statement items{"select pcode, proname from projectname where educationname = ? order by eid",
                                  {level}};
        ui::FillPickList(ComboBox3, ADOQuery5, items, "pcode", "proname");
        ui::FillPickList(ComboBox4, ADOQuery5, items, "pcode", "proname");
        ComboBox3->setEditText(QString());
        ComboBox4->setEditText(QString());
        ComboBox3->setEnabled(!level.isEmpty());
        ComboBox4->setEnabled(!level.isEmpty());
        DropChoices();
        level_ = level;
    });
}

QStringList Tsftz::Conditions() const {
    return {ComboBox1->currentText().trimmed(), DateTimePicker1->date().toString(Qt::ISODate),
            DateTimePicker2->date().toString(Qt::ISODate)};
}

// The fee year or an import date changed (typed, picked or not yet left):
// the rows read for the ones before go with 调账, as on a level change.
void Tsftz::ConditionsChange() {
    if (!readOn_.isEmpty() && Conditions() != readOn_) DropChoices();
}

void Tsftz::DropChoices() {
    for (ui::Grid* grid : {DBGridEh1, DBGridEh2}) {
        grid->DataSet()->Close();
        grid->Refresh();
    }
    outItem_ = inItem_ = nullptr;
    outFor_.clear();
    inFor_.clear();
    readOn_.clear();
    askedKey_ = QVariant();
    ToolButton1->setEnabled(false);
}

// A choice in an item list moves on to its grid, the list's exit running
// as it leaves.
void Tsftz::ComboBox3Change() { ui::LeaveFor(ComboBox3, DBGridEh1->View()); }
void Tsftz::ComboBox4Change() { ui::LeaveFor(ComboBox4, DBGridEh2->View()); }
void Tsftz::DateTimePicker1Change() { DateTimePicker2->setFocus(); }
void Tsftz::DateTimePicker2Change() { ComboBox3->setFocus(); }

void Tsftz::RadioButton1Click() {
    Label4->hide();
    Edit9->hide();
}

void Tsftz::RadioButton2Click() {
    Label4->show();
    Edit9->show();
}

// --- the student lookup

void Tsftz::Edit1Exit() { FindAdjustStudent(Edit1); }
void Tsftz::Edit2Exit() { FindAdjustStudent(Edit2); }
void Tsftz::Edit3Exit() { FindAdjustStudent(Edit3); }
void Tsftz::Edit4Exit() { FindAdjustStudent(Edit4); }

// The payer by a key box, the boxes filled from the row found. Another
// payer than the one a grid was read for takes the rows of both grids and
// 调账 with him: the item choices are made again for the payer shown. A key
// that several students share takes none of them: the boxes stay.
void Tsftz::FindAdjustStudent(QLineEdit* key) {
    if (Payer.KeyText(key).isEmpty() || ComboBox2->currentText().trimmed() == QStringLiteral("其它")) return;
    Run([&] {
        if (!Payer.Find(key))
            return Error(Payer.SharedKey().isEmpty() ? QStringLiteral("您查询的同学没有找到，请输入正确的查询条件。")
                                                     : Payer.SharedKey());
        Payer.Show();
        const QStringList shown = PayerShown();
        bool samePayer = true;
        for (QStringList* readFor : {&outFor_, &inFor_}) {
            if (readFor->isEmpty()) continue;
            if (readFor->mid(0, 4) != shown.mid(0, 4)) samePayer = false;
            else *readFor = shown;  // the same payer, found by another key
        }
        if (!samePayer) DropChoices();
    });
}

// The ID number, card and name the rows are read by, the level, then the
// examinee number: what 调账 holds against the rows' payer.
QStringList Tsftz::PayerShown() const {
    return {Payer.KeyText(Edit2), Payer.KeyText(Edit3), Payer.KeyText(Edit4), ComboBox2->currentText().trimmed(),
            Payer.KeyText(Edit1)};
}

// --- the out and in choices

bool Tsftz::YearRefused() {
    if (IsYearOrEmpty(ComboBox1->currentText())) return false;
    Error(QStringLiteral("缴费年份不正确。"));
    return true;
}

void Tsftz::OpenRows(db::DataSet* rows, ui::Grid* grid, const schema::FeeItem& item, bool outSide) {
    const adjust::Student who{Edit2->text().trimmed().toUpper(), Edit3->text().trimmed(), Edit4->text().trimmed(),
                              ComboBox2->currentText().trimmed()};
    rows->Close();
    rows->Open(adjust::RowSet(item, outSide, who, ComboBox1->currentText().trimmed(), DateTimePicker1->date(),
                              DateTimePicker2->date()));
    for (const auto& [field, heading] : Headings())
        if (rows->FieldIndex(field) >= 0) rows->SetDisplayLabel(field, heading);
    rows->SetDisplayLabel(item.amount, item.word);
    if (rows->FieldIndex(item.MovedOut()) >= 0) rows->SetDisplayLabel(item.MovedOut(), QStringLiteral("调出金额"));
    if (rows->FieldIndex(item.MovedIn()) >= 0) rows->SetDisplayLabel(item.MovedIn(), QStringLiteral("调入金额"));
    rows->SetFieldVisible("rowkey", false);
    rows->SetFieldVisible("held", false);
    grid->Refresh();
    (outSide ? outFor_ : inFor_) = PayerShown();
    readOn_ = Conditions();
}

void Tsftz::ComboBox3Exit() {
    Run([&] { ChooseOut(); });
}

void Tsftz::ChooseOut() {
    if (adjust::ItemName(ComboBox3->currentText()).isEmpty()) {
        Error(QStringLiteral("必须选择调出项目。"));
        ComboBox3->setFocus();
        return;
    }
    const schema::FeeItem* item = adjust::ItemOf(ComboBox3->currentText());
    if (!item) {
        ToolButton1->setEnabled(false);
        Error(adjust::kOnlyFourItems);
        return;
    }
    if (YearRefused()) return;
    const adjust::Student who{Edit2->text().trimmed().toUpper(), Edit3->text().trimmed(), Edit4->text().trimmed(),
                              ComboBox2->currentText().trimmed()};
    const db::Money balance = WindowConnection()->ScalarMoney(adjust::Balance(
        *item, who, ComboBox1->currentText().trimmed(), DateTimePicker1->date(), DateTimePicker2->date()));
    if (balance <= db::Money()) {
        ToolButton1->setEnabled(false);
        Error(QStringLiteral("调出项目金额为0，不能调账。"));
        return;
    }
    OpenRows(ADOQuery2, DBGridEh1, *item, true);
    outItem_ = item;
    askedKey_ = QVariant();
    if (ADOQuery2->RecordCount() == 0) return;
    ADOQuery2->First();
    if (adjust::AsksWhenExported(*item) && ADOQuery2->AsInteger("dcmark") == 1) {
        askedKey_ = ADOQuery2->Value("rowkey");
        if (!Ask(QStringLiteral("本项目收费已经打票，是否调账？"))) {
            ToolButton1->setEnabled(false);
            return;
        }
    }
    ToolButton1->setEnabled(true);
}

void Tsftz::ComboBox4Exit() {
    Run([&] { ChooseIn(); });
}

void Tsftz::ChooseIn() {
    if (adjust::ItemName(ComboBox4->currentText()).isEmpty()) {
        Error(QStringLiteral("必须选择调入项目。"));
        ComboBox4->setFocus();
        return;
    }
    const schema::FeeItem* item = adjust::ItemOf(ComboBox4->currentText());
    if (!item) {
        ToolButton1->setEnabled(false);
        Error(adjust::kOnlyFourItems);
        return;
    }
    if (YearRefused()) return;
    OpenRows(ADOQuery3, DBGridEh2, *item, false);
    inItem_ = item;
}

// --- the move

// A level typed and not left (the tool buttons take no focus) acts first, as
// leaving it does: 调账 moves only rows chosen for the level the box shows.
void Tsftz::ToolButton1Click() {
    ComboBox2Change();
    Run([&] { MoveMoney(); });
}

void Tsftz::MoveMoney() {
    if (!Session::Current().FullRights()) {
        Error(kNoRights);
        return;
    }
    if (Edit2->text().trimmed().isEmpty() || Edit3->text().trimmed().isEmpty() || Edit4->text().trimmed().isEmpty()) {
        Error(QStringLiteral("身份证号、姓名不能为空。"));
        return;
    }
    if (ComboBox2->currentText().trimmed().isEmpty() || ComboBox3->currentText().trimmed().isEmpty() ||
        ComboBox4->currentText().trimmed().isEmpty()) {
        Error(QStringLiteral("学历层次、调出项目、调入项目不能为空。"));
        return;
    }
    if (!adjust::ItemOf(ComboBox3->currentText()) || !adjust::ItemOf(ComboBox4->currentText())) {
        Error(adjust::kOnlyFourItems);
        return;
    }
    if (!outItem_ || !ADOQuery2->Active() || ADOQuery2->RecordCount() == 0) {
        Error(QStringLiteral("未找到调账人员的交费记录，不能调账。"));
        return;
    }
    // a key typed over and not left: the boxes show another payer than the
    // rows' (a look-up that finds one empties the grids)
    if (PayerShown() != outFor_) {
        Error(QStringLiteral("检索条件中的学生与调出记录的学生不符，没有调账，请重新查询学生并选择调出项目。"));
        return;
    }
    // the in grid gives the row to change: "修改方式", and always for "军训费"
    const bool needsInRow = inItem_ && (adjust::OnLedger(*inItem_) || RadioButton4->isChecked());
    if (!inItem_ || !ADOQuery3->Active() || (needsInRow && ADOQuery3->RecordCount() == 0)) {
        Error(QStringLiteral("未选择调入项目。"));
        return;
    }
    adjust::Move move;
    move.out = outItem_;
    move.in = inItem_;
    move.outKey = ADOQuery2->Value("rowkey");
    move.outHeld = ADOQuery2->AsMoney("held");
    if (needsInRow) move.inKey = ADOQuery3->Value("rowkey");
    if (RadioButton2->isChecked()) move.amount = db::Money::FromText(Edit9->text());
    move.date = DateTimePicker3->date();
    // the row chosen may be another exported row than the one asked about;
    // the move checks the flag again as it writes
    if (adjust::AsksWhenExported(*outItem_) && ADOQuery2->AsInteger("dcmark") == 1) {
        if (move.outKey != askedKey_ && !Ask(QStringLiteral("本项目收费已经打票，是否调账？"))) return;
        move.exportedAsked = true;
    }
    if (!Write([&] { adjust::Apply(*WindowConnection(), move); }, {.undone = QStringLiteral("调账失败，本次没有调整任何金额。")}))
        return;
    ui::Message(QStringLiteral("调账成功。"), QStringLiteral("信息"), ui::Icon::Information, ui::Buttons::Ok, this);
    // both sides as the database now holds them, the out row still current
    const int outRow = ADOQuery2->Row();
    ADOQuery2->Requery();
    ADOQuery3->Requery();
    if (ADOQuery2->RecordCount() > 0) ADOQuery2->MoveTo(std::min(outRow, ADOQuery2->RecordCount() - 1));
}
