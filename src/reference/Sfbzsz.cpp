#include "reference/Sfbzsz.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "common/CascadingPickLists.h"
#include "common/Session.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "common/CatalogueColumns.h"
#include "common/CodeTableWindow.h"
#include "schema/Catalogue.h"
#include "reference/StandardsPush.h"

Tsfbz* sfbz = nullptr;

namespace {

// The amounts of a standard in the order of their boxes; captions and
// titles are the catalogue's.
const char* const kAmounts[] = {"tuitionstandard", "accommodationstandard", "bookfeestandard", "Mitrainingstandard"};

const schema::Table& Standards() { return schema::Catalogue("coststandard"); }
QString Caption(const char* field) { return Standards().At(QLatin1String(field)).caption; }

// The standards of a grade and level, each with the name of the major of its
// number; the key and schooldate are selected but not shown.
const char* const kStandardsSql =
    "select coststandard.xid, coststandard.professionno, coststandard.Educationname, profession.professionname, "
    "coststandard.admissiondate, coststandard.schooldate, coststandard.tuitionstandard, "
    "coststandard.accommodationstandard, coststandard.bookfeestandard, coststandard.Mitrainingstandard "
    "from coststandard, profession where profession.professionno = coststandard.professionno "
    "and coststandard.admissiondate = ? and coststandard.Educationname = ? "
    "order by coststandard.professionno%1, coststandard.xid";

// Refills a year list; the text typed or chosen before stays.
void FillYears(QComboBox* box) { RefillYears(box, 2009, 2099); }

QLabel* BlueLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
    return label;
}

}  // namespace

Tsfbz::Tsfbz(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费标准设置"));
    Place(ui::Placement::CentreOnScreen, {920, 588});

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", ui::EditBar::ModifyCaption, QStyle::SP_FileDialogDetailedView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    ADOQuery1 = new db::DataSet(this);
    ADOQuery1->SetBaseTable("coststandard", {"xid"}, "xid");  // a row of the join writes its standard only
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery4 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);

    // the grade and level worked on, and what is done with them
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    ComboBox1 = ui::NewPickList(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = ui::NewPickList(GroupBox1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox3 = ui::NewPickList(GroupBox1);
    ComboBox3->setObjectName("ComboBox3");
    auto* lists = new QFormLayout(GroupBox1);
    lists->addRow(QStringLiteral("级次："), ComboBox1);
    lists->addRow(QStringLiteral("学历层次："), ComboBox2);
    lists->addRow(QStringLiteral("收费年份："), ComboBox3);
    Button2 = new QPushButton(QStringLiteral("查询选择级次费用标准"), GroupBox1);
    Button1 = new QPushButton(QStringLiteral("增加新级次费用标准"), GroupBox1);
    Button3 = new QPushButton(QStringLiteral("删除选择级次费用标准"), GroupBox1);
    Button4 = new QPushButton(QStringLiteral("根据标准修改收费表"), GroupBox1);
    for (auto [button, name] : {std::pair{Button2, "Button2"}, {Button1, "Button1"}, {Button3, "Button3"},
                                {Button4, "Button4"}}) {
        button->setObjectName(name);
        lists->addRow(button);
    }

    // the card of the current row
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    auto* card = new QFormLayout(GroupBox2);
    Edit1 = new QLineEdit(GroupBox2);
    Edit2 = new QLineEdit(GroupBox2);
    card->addRow(BlueLabel(QStringLiteral("专业编号："), GroupBox2), Edit1);
    card->addRow(BlueLabel(QStringLiteral("专业名称："), GroupBox2), Edit2);
    QLineEdit** amountBoxes[] = {&Edit3, &Edit4, &Edit5, &Edit6};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = *amountBoxes[i] = new QLineEdit(GroupBox2);
        card->addRow(Caption(kAmounts[i]) + QStringLiteral("："), box);
        Card.Amount(QString::fromLatin1(kAmounts[i]), box);
    }
    QLineEdit* boxes[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6};
    for (int i = 0; i < 6; ++i) boxes[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    Card.ChainTabOrder();

    // only "修改" opens the amounts, and only its "保存" writes them; what
    // reloads the grid waits until the row being modified is saved or given
    // up, and the grid stays on that row meanwhile
    Bar = new ui::EditBar(this, nullptr, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetCard(Card.Controls());
    Bar->SetBrowseOnly({Button1, Button2, Button3, Button4});
    Bar->SetRows(DBGridEh1, [this] { FillStandardCard(); });

    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addWidget(GroupBox2);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(DBGridEh1, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(ToolBar1);
    layout->addLayout(middle, 1);
    GroupBox1->setFixedWidth(280);
    GroupBox2->setFixedWidth(280);

    connect(ToolButton4, &QToolButton::clicked, this, &Tsfbz::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tsfbz::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tsfbz::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsfbz::ToolButton10Click);
    connect(Button1, &QPushButton::clicked, this, &Tsfbz::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tsfbz::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tsfbz::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tsfbz::Button4Click);
    connect(DBGridEh1->View()->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tsfbz::DBGridEh1TitleClick);
}

// --- showing and closing

// The grid stays empty until the operator asks for a grade and level.
void Tsfbz::FormShow() {
    for (db::DataSet* d : {ADOQuery1, ADOQuery2, ADOQuery3}) d->Close();
    FillYears(ComboBox1);
    FillYears(ComboBox3);
    ComboBox3->setEditText(QString());
    const Session& s = Session::Current();
    ui::FillPickList(ComboBox2, ADOQuery4, s.EducationSql, "ecode", "educationname");
    Bar->Reshow();  // a window closed while modifying still reads "放弃"
}

void Tsfbz::FormClose() {
    for (db::DataSet* d : {ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4}) d->Close();
}

void Tsfbz::ToolButton10Click() { close(); }

QString Tsfbz::Grade() const { return ui::Trimmed(ComboBox1->currentText()); }

QString Tsfbz::Level() const { return ui::SplitPicked(ComboBox2->currentText()).name; }

// Both lists must name a grade and a level that fit their columns.
bool Tsfbz::GradeAndLevelChosen() {
    const QString grade = Grade(), level = Level();
    QString refusal;
    if (grade.isEmpty() || level.isEmpty()) refusal = QStringLiteral("请选择级次和学历层次。");
    else if (refusal = Standards().TooLong("admissiondate", grade); refusal.isEmpty())
        refusal = Standards().TooLong("Educationname", level);
    if (!refusal.isEmpty()) Error(refusal);
    return refusal.isEmpty();
}

void Tsfbz::OpenStandards(const QString& grade, const QString& level) {
    shownGrade_ = grade;
    shownLevel_ = level;
    ADOQuery1->Open(QString::fromLatin1(kStandardsSql).arg(db::CodePointOrder(WindowConnection()->backend())),
                    {grade, level});
    ADOQuery1->SetFieldVisible("schooldate", false);
    ShowCatalogueColumns(*DBGridEh1, {&Standards(), &schema::Catalogue("profession")});
}

// --- the buttons of a grade and level

void Tsfbz::Button2Click() {
    Run([&] {
        OpenStandards(Grade(), Level());
        if (ADOQuery1->IsEmpty()) Info(QStringLiteral("该届次专业不存在，请增加。"), ui::Icon::Error);
        DBGridEh1->View()->setFocus();
    });
}

// Every major of the level gets a row of the grade with four zero amounts,
// but only while the grade and level have none.
void Tsfbz::Button1Click() {
    if (!GradeAndLevelChosen()) return;
    const QString grade = Grade(), level = Level();
    bool exists = false;
    Write([&] {
        // the check holds until the rows are in: a second workstation
        // generating the same grade and level waits and then finds them
        db::LockTable(*WindowConnection(), QStringLiteral("coststandard"));
        ADOQuery3->Open("select xid from coststandard where admissiondate = ? and Educationname = ?", {grade, level});
        if ((exists = !ADOQuery3->IsEmpty())) return;
        WindowConnection()->Exec(
            "insert into coststandard (professionno, admissiondate, Educationname, tuitionstandard, "
            "accommodationstandard, bookfeestandard, Mitrainingstandard) "
            "select professionno, ?, ?, 0, 0, 0, 0 from profession where Educationname = ?",
            {grade, level, level});
        OpenStandards(grade, level);
        // the card shows the first row, with the name of its major of this level
        const QString number = ui::Trimmed(ADOQuery1->AsString("professionno"));
        ADOQuery2->Open("select professionname from profession where professionno = ? and Educationname = ?",
                        {number, level});
        Edit1->setText(number);
        Edit2->setText(ui::Trimmed(ADOQuery2->AsString("professionname")));
        Card.Show(*ADOQuery1);
    });
    if (exists) Info(QStringLiteral("该届次专业已存在，请查询。"), ui::Icon::Error);
}

// The standards of the grade and level chosen go, those of other levels stay.
void Tsfbz::Button3Click() {
    if (!GradeAndLevelChosen()) return;
    const QString grade = Grade(), level = Level();
    if (!Ask(QStringLiteral("您确定删除该届次专业费用标准吗？\n级次：%1　学历层次：%2").arg(grade, level))) return;
    Write([&] {
        WindowConnection()->Exec("delete from coststandard where admissiondate = ? and Educationname = ?",
                                 {grade, level});
        ADOQuery1->Close();
    });
}

// The push of the grade's and level's standards into the ledger of the fee
// year chosen.
void Tsfbz::Button4Click() {
    const QString year = ui::Trimmed(ComboBox3->currentText());
    if (year.isEmpty()) {
        Error(QStringLiteral("请选择更新收费表的收费年份。"));
        return;
    }
    const QString grade = Grade(), level = Level();
    int changed = 0;
    if (!Write([&] {
            changed = reference::PushStandards(*WindowConnection(), year, grade, level);
            OpenStandards(grade, level);
        }))
        return;
    if (changed == 0) Info(QStringLiteral("没有符合条件的收费记录，收费标准未更改。"));
    else Info(QStringLiteral("更改收费标准成功，共更改%1条收费记录。").arg(changed));
}

// --- the card

void Tsfbz::ToolButton4Click() {
    Run([&] {
        if (Bar->ToggleModifying() == ui::EditMode::Modifying) Edit3->setFocus();
    });
}

// Whatever the outcome the window goes back to browsing.
void Tsfbz::ToolButton3Click() {
    Run([&] { Save(); });
    Bar->Browse();
}

void Tsfbz::Save() {
    if (Bar->Mode() != ui::EditMode::Modifying) return;
    // every amount is checked before anything is written
    QLineEdit* boxes[] = {Edit3, Edit4, Edit5, Edit6};
    for (int i = 0; i < 4; ++i) {
        const QString label = Caption(kAmounts[i]);
        const std::optional<db::Money> amount = db::Money::Parse(boxes[i]->text());
        if (!amount) {
            const QString typed = boxes[i]->text();
            Error(db::Money::TooLarge(typed)
                      ? QStringLiteral("%1“%2”%3，没有保存。").arg(label, typed, db::Money::TooLargeLine())
                      : QStringLiteral("%1“%2”不是正确的金额，没有保存。").arg(label, typed));
            return;
        }
        if (amount->IsNegative()) {
            Error(QStringLiteral("%1不能是负数，没有保存。").arg(label));
            return;
        }
    }
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty()) {
        Error(QStringLiteral("保存失败。"));
        return;
    }
    const QVariant key = ADOQuery1->Value("xid");
    if (!Write(
            [&] {
                ADOQuery1->Edit();
                Card.Store(*ADOQuery1);
                ADOQuery1->Post();
            },
            {.message = QStringLiteral("保存失败。")}))
        return;
    // the row as the database holds it now
    ADOQuery1->Open();
    ADOQuery1->Locate("xid", key, false);
    DBGridEh1->ShowCurrentRow();
    Info(QStringLiteral("保存成功。"));
}

void Tsfbz::ToolButton2Click() {
    Run([&] {
        DeleteCurrentRow(*this, *DBGridEh1);
        FillStandardCard();
    });
}

void Tsfbz::FillStandardCard() {
    Run([&] {
        if (!ADOQuery1->HasCurrentRow()) {  // no row shown: the card is empty
            Edit1->clear();
            Edit2->clear();
            Card.Show(*ADOQuery1);
            return;
        }
        const QString number = ui::Trimmed(ADOQuery1->AsString("professionno"));
        Edit1->setText(number);
        ADOQuery2->Open("select professionname from profession where professionno = ?", {number});
        Edit2->setText(ui::Trimmed(ADOQuery2->AsString("professionname")));
        Card.Show(*ADOQuery1);
    });
}

// --- a column heading

// The heading of an amount sets that amount of the current row for every
// standard of the grade and level the grid shows, after a question that
// names them and counts them; any other heading reloads the grid with the
// grade and level of the lists. While a row is being modified the grid
// stays as it is.
void Tsfbz::DBGridEh1TitleClick(int column) {
    if (!ADOQuery1->Active() || Bar->Mode() != ui::EditMode::Browse) return;
    const QString field = ADOQuery1->FieldName(column);
    for (const char* a : kAmounts) {
        if (field.compare(QLatin1String(a), Qt::CaseInsensitive) != 0) continue;
        if (ADOQuery1->IsEmpty()) return;
        // the grid's grade and level, not the lists', which may have been
        // changed without 查询
        const QString grade = shownGrade_, level = shownLevel_;
        db::Money amount;
        // the standards the question is about: those of the grade and level now
        std::optional<db::AskedRows> asked;
        if (!Run([&] {
                amount = db::Money::FromVariant(ADOQuery1->Value(field));
                asked.emplace(*WindowConnection(), QStringLiteral("coststandard"), QStringLiteral("xid"),
                              db::Statement{QStringLiteral(" where admissiondate = ? and Educationname = ?"),
                                            {grade, level}});
            }))
            return;
        if (!Ask(QStringLiteral("您真的要成批修改吗？\n级次：%1　学历层次：%2\n将把这%3条收费标准的%4都改为%5。")
                     .arg(grade, level)
                     .arg(asked->Count())
                     .arg(ADOQuery1->DisplayLabel(column), amount.ToGeneral())))
            return;
        Write([&] {
            asked->Set({QLatin1String(a) + QStringLiteral(" = ?"), {amount.ToBind()}},
                       QStringLiteral("该级次和学历层次的收费标准已被其他用户增加或删除，没有修改，请重新查询。"));
            OpenStandards(grade, level);
        }, {.undone = QStringLiteral("成批修改失败，本次没有修改任何收费标准。")});
        return;
    }
    if (ADOQuery1->RecordCount() > 1) Run([&] { OpenStandards(Grade(), Level()); });
}
