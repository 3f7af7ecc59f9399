/*
 * Runs the refund window: a query group of payer keys, refund year, level and date range sits
 * above a hand-ruled voucher of at most three refund lines, and an edit bar switches between
 * browsing, adding and modifying. Browsing gathers the distinct voucher numbers matching the query
 * into SlipList and pages through them, loading each voucher's rows into ADOQuery2 and onto the
 * form. voucher_ remembers the number shown, whether it is stored, its year, its payer and the row
 * key behind each form line. Adding shows a provisional number. A 增行 with a line already open, and
 * a 保存, check the form and write inside one Write call that claims the number, rewrites rows
 * already stored and inserts new ones, then reloads ADOQuery2 so the next write compares with what
 * is stored. Modifying and deleting a voucher are refused once any of its lines is posted, and a
 * stored row is deleted only while the payer boxes show the voucher's payer.
 */
#include "cashdesk/Tf.h"

#include <QFont>
#include <QSqlQuery>
#include <algorithm>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "cashdesk/AmountInCapitals.h"
#include "cashdesk/RefundPosting.h"
#include "cashdesk/Tfprn.h"
#include "common/PayerPanel.h"
#include "common/Posting.h"
#include "common/Session.h"
#include "common/WhileEditing.h"
#include "platform/db/Connection.h"
#include "platform/db/DayRange.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "schema/Catalogue.h"

Ttf* tf = nullptr;

using common::PayerFact;

namespace {

const QString kSaveFailed = QStringLiteral("保存失败。");
const QString kNothingToModify = QStringLiteral("没有未记账收费信息，不能修改。");
const QString kNothingToDelete = QStringLiteral("没有未记账退费信息，不能删除。");
const QString kNoLines = QStringLiteral("没有输入退费项目，不能保存。");

// The ruled paper of the voucher: thin rectangles around its cells.
class RuledPaper : public QGroupBox {
public:
    explicit RuledPaper(QWidget* parent) : QGroupBox(parent) {}
    // Rectangles in the paper's own coordinates, drawn in 1-pixel black over the group box.
    // Changing the list does not repaint by itself, so it is filled before the paper is shown.
    QList<QRect> cells;

protected:
    // The group box paints first, so its own frame lies under the ruling.
    void paintEvent(QPaintEvent* event) override {
        QGroupBox::paintEvent(event);
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1));
        for (const QRect& r : cells) p.drawRect(r);
    }
};

// The label is inset 2 pixels on every side so the ruled line stays visible. For example, the cell
// (40, 80, 120, 36) gives a label at (42, 82, 116, 32).
QLabel* CellLabel(QWidget* parent, const QString& text, const QRect& cell) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(cell.adjusted(2, 2, -2, -2));
    return label;
}

// A control of the form placed inside its cell, flat on the paper.
template <class Control>
Control* InCell(Control* control, const char* name, const QRect& cell) {
    // Controls are inset 3 pixels, one more than caption labels. Their field colour is replaced by
    // the palette's button colour.
    control->setObjectName(name);
    control->setGeometry(cell.adjusted(3, 3, -3, -3));
    QPalette face = control->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    control->setPalette(face);
    return control;
}

QLineEdit* FlatEdit(QWidget* parent, const char* name, const QRect& cell) {
    auto* edit = InCell(new QLineEdit(parent), name, cell);
    edit->setFrame(false);
    return edit;
}

QComboBox* ItemList(QWidget* parent, const char* name, const QRect& cell) {
    return InCell(ui::NewPickList(parent), name, cell);
}

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// Dates are picked from a popup calendar and shown as year-month-day with four-digit years.
QDateEdit* NewDateBox(QWidget* parent, const char* name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

}  // namespace

// CustomizeWindowHint drops Qt's default decorations, so only the listed ones remain: a title,
// system menu, maximise and close, with no minimise button.
Ttf::Ttf(QWidget* parent)
    : ui::Window(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("退费业务"));
    Place(ui::Placement::CentreOnScreen, {884, 648});

    ToolBar1 = ui::NewToolBar(this);
    auto button = [&](const char* name, const char* caption, QStyle::StandardPixmap picture) {
        return ui::AddToolButton(ToolBar1, name, QString::fromUtf8(caption), picture);
    };
    ToolButton1 = button("ToolButton1", "查询", QStyle::SP_FileDialogContentsView);
    ToolButton13 = button("ToolButton13", "清除", QStyle::SP_DialogResetButton);
    ToolButton5 = button("ToolButton5", "增加", QStyle::SP_FileDialogNewFolder);
    ToolButton4 = button("ToolButton4", "修改", QStyle::SP_FileDialogDetailedView);
    ToolButton2 = button("ToolButton2", "删除", QStyle::SP_TrashIcon);
    ToolButton3 = button("ToolButton3", "保存", QStyle::SP_DialogSaveButton);
    ToolButton11 = button("ToolButton11", "增行", QStyle::SP_ArrowDown);
    ToolButton12 = button("ToolButton12", "删行", QStyle::SP_DialogDiscardButton);
    ToolButton6 = button("ToolButton6", "向上", QStyle::SP_ArrowUp);
    ToolButton7 = button("ToolButton7", "向下", QStyle::SP_ArrowDown);
    ToolButton9 = button("ToolButton9", "审核", QStyle::SP_DialogApplyButton);
    ToolButton15 = button("ToolButton15", "预览", QStyle::SP_FileDialogInfoView);
    ToolButton14 = button("ToolButton14", "打印", QStyle::SP_FileIcon);
    ToolButton8 = button("ToolButton8", "记账", QStyle::SP_DialogApplyButton);
    ToolButton10 = button("ToolButton10", "退出", QStyle::SP_DialogCloseButton);
    // 审核 is created and listed with the browse-only buttons, but stays hidden.
    ui::SetToolButtonVisible(ToolButton9, false);

    // ADOQuery1 must exist before BuildQueryGroup, which hands it to the payer panel.
    ADOQuery1 = new db::DataSet(this);
    BuildQueryGroup();
    // The voucher form is built after the query group because its tab order starts from Edit18,
    // which the payer panel creates.
    BuildVoucherForm();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, GroupBox2}, StatusBar1);

    ADOQuery2 = new db::DataSet(this);
    // The base table and key make ADOQuery2 writable: RewriteStoredRows edits and posts rows
    // through it, matched by idno.
    ADOQuery2->SetBaseTable("re_receipts", {"idno"}, "idno");
    ADOQuery5 = new db::DataSet(this);

    // 增行 and 删行 only while adding or modifying; the browsing buttons only
    // while browsing
    Bar = new ui::EditBar(this, ToolButton5, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetCard({ToolButton11, ToolButton12});
    // These buttons work only while browsing.
    Bar->SetBrowseOnly({ToolButton1, ToolButton6, ToolButton7, ToolButton9, ToolButton15, ToolButton14, ToolButton8});
    // While a voucher is added or changed its payer name and card are those
    // of the student held, set with the payer boxes and compared at a save;
    // while browsing they are what the voucher shown stores.
    const auto editing = [this] { return Bar->Mode() != ui::EditMode::Browse; };
    Payer.PayerCaption(QStringLiteral("退费人"))
        .Copy(Edit9, PayerFact::Name, QStringLiteral("退费人姓名"), editing)
        .Copy(Label20, PayerFact::BankCard, QStringLiteral("银行卡号"), editing);

    connect(ToolButton1, &QToolButton::clicked, this, &Ttf::ToolButton1Click);
    connect(ToolButton13, &QToolButton::clicked, this, &Ttf::ToolButton13Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Ttf::ToolButton5Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Ttf::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Ttf::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Ttf::ToolButton3Click);
    connect(ToolButton11, &QToolButton::clicked, this, &Ttf::ToolButton11Click);
    connect(ToolButton12, &QToolButton::clicked, this, &Ttf::ToolButton12Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Ttf::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Ttf::ToolButton7Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Ttf::ToolButton10Click);
    connect(ToolButton14, &QToolButton::clicked, this, &Ttf::ToolButton14Click);
    connect(ToolButton15, &QToolButton::clicked, this, &Ttf::ToolButton15Click);
    connect(ToolButton8, &QToolButton::clicked, this, &Ttf::ToolButton8Click);
    // A year change goes through ComboBox1Change, which can refuse it while editing.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Ttf::ComboBox1Change);
    // Leaving the level box refills the item lists, but only when the level differs from the one
    // they were filled for.
    ui::OnFocusLeave(ComboBox2, [this] { ComboBox2Exit(); });
    // For each of the three lines: typing an item looks up its code, leaving the amount re-totals,
    // and leaving any of its boxes records lastLine_ so that 删行 still finds the line after focus
    // has gone elsewhere.
    for (int line = 1; line <= 3; ++line) {
        connect(ItemBox(line), &QComboBox::editTextChanged, this, [this, line] { ItemChange(line); });
        ui::OnFocusLeave(AmountBox(line), [this] { AmountExit(); });
        for (QWidget* w : QList<QWidget*>{CodeBox(line), ItemBox(line), AmountBox(line)})
            ui::OnFocusLeave(w, [this, line] { lastLine_ = line; });
    }
}

void Ttf::BuildQueryGroup() {
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    // The card box Edit18 joins the payer panel as one more key. The leave handler passes the
    // key's 1-based place among the panel's keys, which is the number PayerExit reads its key by.
    Payer.In(GroupBox1, ADOQuery1)
        .Standard(*this, PayerFact::StudentNo)
        .Box("Edit18", PayerFact::BankCard, Edit18)
        .OnKeyLeft([this](QLineEdit* key) { PayerExit(Payer.Keys().indexOf(key) + 1); },
                   [this](QLineEdit*) { lastLine_ = 0; })
        .WhileChanging([this] { return Bar->Mode() == ui::EditMode::Modifying; },
                       [this](const QString& question) { return Ask(question); });
    ComboBox1 = ui::NewNamedPickList(GroupBox1, "ComboBox1");
    ComboBox2 = ui::NewNamedPickList(GroupBox1, "ComboBox2");
    DateTimePicker4 = NewDateBox(GroupBox1, "DateTimePicker4");
    DateTimePicker5 = NewDateBox(GroupBox1, "DateTimePicker5");
    // the card last, after the year, the level and the dates
    const QList<QPair<QString, QWidget*>> payer = Payer.Labelled();
    ui::LayOutLabelledBoxes(GroupBox1,
                            payer.mid(0, 8) + QList<QPair<QString, QWidget*>>{
                                                  {QStringLiteral("退费年份："), ComboBox1},
                                                  {QStringLiteral("学历层次："), ComboBox2},
                                                  {QStringLiteral("开票日期："), DateTimePicker4},
                                                  {QStringLiteral("至"), DateTimePicker5}} +
                                payer.mid(8),
                            4);
}

// Every control is placed by absolute geometry on the ruled paper. The ruling runs from x 40 to
// 820, with a head, three line rows and a totals row stacked from y 80.
void Ttf::BuildVoucherForm() {
    auto* paper = new RuledPaper(this);
    GroupBox2 = paper;
    GroupBox2->setObjectName("GroupBox2");

    Label11 = new QLabel(QStringLiteral("退  费  单  据"), paper);
    Label11->setObjectName("Label11");
    QFont title = Label11->font();
    title.setBold(true);
    title.setPixelSize(19);
    Label11->setFont(title);
    Label11->setAlignment(Qt::AlignCenter);
    // The title spans the whole 860-pixel width so its centring covers both edges of the ruling.
    Label11->setGeometry(0, 8, 860, 30);

    (new QLabel(QStringLiteral("单据日期："), paper))->setGeometry(40, 48, 70, 24);
    DateTimePicker1 = NewDateBox(paper, "DateTimePicker1");
    DateTimePicker1->setGeometry(110, 48, 120, 24);
    (new QLabel(QStringLiteral("单据编号："), paper))->setGeometry(590, 48, 70, 24);
    Label16 = new QLabel(paper);
    Label16->setObjectName("Label16");
    Label16->setGeometry(660, 48, 160, 24);

    // the ruled table: x from 40 to 820
    const int top = 80;
    const QRect nameCaption(40, top, 120, 36), nameCell(160, top, 280, 36);
    const QRect formCaption(440, top, 120, 36), formCell(560, top, 260, 36);
    const QRect reasonCaption(40, top + 36, 120, 36), reasonCell(160, top + 36, 660, 36);
    const QRect codeHead(40, top + 72, 180, 30), itemHead(220, top + 72, 340, 30), amountHead(560, top + 72, 260, 30);
    auto codeCell = [&](int n) { return QRect(40, top + 102 + 30 * (n - 1), 180, 30); };
    auto itemCell = [&](int n) { return QRect(220, top + 102 + 30 * (n - 1), 340, 30); };
    auto amountCell = [&](int n) { return QRect(560, top + 102 + 30 * (n - 1), 260, 30); };
    const int totals = top + 192;
    const QRect wordsCaption(40, totals, 120, 36), wordsCell(160, totals, 400, 36);
    const QRect figuresCaption(560, totals, 100, 36), figuresCell(660, totals, 160, 36);
    paper->cells = {nameCaption, nameCell, formCaption, formCell, reasonCaption, reasonCell, codeHead, itemHead,
                    amountHead, wordsCaption, wordsCell, figuresCaption, figuresCell};
    // The three line rows add nine cells to the thirteen fixed ones, 22 rectangles in all.
    for (int n = 1; n <= 3; ++n) paper->cells << codeCell(n) << itemCell(n) << amountCell(n);

    CellLabel(paper, QStringLiteral("退费人姓名"), nameCaption);
    CellLabel(paper, QStringLiteral("退 费 形 式"), formCaption);
    CellLabel(paper, QStringLiteral("退 费 原 因"), reasonCaption);
    CellLabel(paper, QStringLiteral("项 目 编 号"), codeHead);
    CellLabel(paper, QStringLiteral("退  费  项  目"), itemHead);
    CellLabel(paper, QStringLiteral("金      额"), amountHead);
    CellLabel(paper, QStringLiteral("合计（大写）"), wordsCaption);
    CellLabel(paper, QStringLiteral("合计（￥）"), figuresCaption);

    Edit9 = FlatEdit(paper, "Edit9", nameCell);
    SetTextColour(Edit9, Qt::blue);
    ComboBox6 = ItemList(paper, "ComboBox6", formCell);
    Edit10 = FlatEdit(paper, "Edit10", reasonCell);
    // The reason cell is the only one given a frame back after FlatEdit removed it.
    Edit10->setFrame(true);
    ComboBox3 = ItemList(paper, "ComboBox3", itemCell(1));
    ComboBox4 = ItemList(paper, "ComboBox4", itemCell(2));
    ComboBox5 = ItemList(paper, "ComboBox5", itemCell(3));
    Edit14 = FlatEdit(paper, "Edit14", amountCell(1));
    Edit15 = FlatEdit(paper, "Edit15", amountCell(2));
    Edit16 = FlatEdit(paper, "Edit16", amountCell(3));
    Edit11 = FlatEdit(paper, "Edit11", codeCell(1));
    Edit12 = FlatEdit(paper, "Edit12", codeCell(2));
    Edit13 = FlatEdit(paper, "Edit13", codeCell(3));
    for (QLineEdit* amount : {Edit14, Edit15, Edit16}) amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label12 = new QLabel(paper);
    Label12->setObjectName("Label12");
    // Label12 is inset 4 pixels on the left, against the usual 2, so its words do not touch the
    // ruling.
    Label12->setGeometry(wordsCell.adjusted(4, 2, -2, -2));
    SetTextColour(Label12, Qt::red);
    Edit17 = FlatEdit(paper, "Edit17", figuresCell);
    SetTextColour(Edit17, Qt::red);

    (new QLabel(QStringLiteral("银行卡号"), paper))->setGeometry(40, totals + 48, 60, 24);
    Label20 = new QLabel(paper);
    Label20->setObjectName("Label20");
    Label20->setGeometry(104, totals + 48, 300, 24);
    CheckBox1 = new QCheckBox(QStringLiteral("退学学生全额退费"), paper);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(600, totals + 48, 220, 24);

    // Tab goes through the head, then each line's item and amount in turn, then the three code
    // boxes, the total and the check box.
    const QList<QWidget*> order = {DateTimePicker1, Edit9,  ComboBox6, Edit10, ComboBox3, Edit14, ComboBox4, Edit15,
                                   ComboBox5,       Edit16, Edit11,    Edit12, Edit13,    Edit17, CheckBox1};
    // Tab from the card box in the query group leads into the voucher's date.
    QWidget::setTabOrder(Edit18, order.first());
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

QLineEdit* Ttf::CodeBox(int line) const { return line == 1 ? Edit11 : line == 2 ? Edit12 : Edit13; }
QComboBox* Ttf::ItemBox(int line) const { return line == 1 ? ComboBox3 : line == 2 ? ComboBox4 : ComboBox5; }
QLineEdit* Ttf::AmountBox(int line) const { return line == 1 ? Edit14 : line == 2 ? Edit15 : Edit16; }

// A line counts as present only while none of its three boxes is hidden. Every save, total and
// shift of lines relies on this test.
bool Ttf::LineVisible(int line) const {
    return !CodeBox(line)->isHidden() && !ItemBox(line)->isHidden() && !AmountBox(line)->isHidden();
}

QString Ttf::RefundYear() const { return ui::Trimmed(ComboBox1->currentText()); }

// While modifying, the stored voucher's year is used, so a changed year box does not move the
// voucher. Otherwise the year chosen is used.
QString Ttf::SaveYear() const { return Bar->Mode() == ui::EditMode::Modifying ? voucher_.year : RefundYear(); }

// A number taken for a voucher being added does not count as shown until some line of it is
// stored.
bool Ttf::VoucherShown() const { return voucher_.stored && !voucher_.number.isEmpty(); }

// The number and its stored state change together, so the label never shows a number voucher_ does
// not hold.
void Ttf::ShowNumber(const QString& number, bool stored) {
    voucher_.number = number;
    voucher_.stored = stored;
    Label16->setText(number);
}

// --- showing and closing

void Ttf::FormShow() {
    // The current year becomes the default refund year.
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    {
        const QSignalBlocker quiet(ComboBox1);  // no voucher nor payer yet
        ComboBox1->setEnabled(true);
        ComboBox1->clear();
        // Years 2008 to 2099 are listed. The index is then cleared and the current year set as
        // edit text, so the year shows without selecting a list entry.
        for (int y = 2008; y <= 2099; ++y) ComboBox1->addItem(QString::number(y));
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(year);
    }
    // year_ is the last accepted year, which KeepWhileEditing compares with and restores while a
    // voucher is being edited.
    year_ = year;
    ComboBox6->clear();
    ComboBox6->addItems({QStringLiteral("银行"), QStringLiteral("现金")});
    ComboBox6->setCurrentIndex(-1);
    ComboBox6->setEditText(QString());
    ui::FillNameList(ComboBox2, ADOQuery5, Session::Current().EducationSql, "educationname");
    // Forced, so the lists are filled even when the level text has not changed since the last
    // fill.
    FillItemLists(true);
    // Blocking signals stops ItemChange, so blanking the item texts does not clear or re-look-up
    // the codes.
    for (int line = 1; line <= 3; ++line) {
        const QSignalBlocker quiet(ItemBox(line));
        ItemBox(line)->setEditText(QString());
    }
    SetVoucherEditable(false);
    ComboBox6->setEnabled(false);
    Bar->Browse();
    Payer.Clear({Edit18});  // the card box keeps what it held
    Payer.SetEnabled(true);
    for (QDateEdit* date : {DateTimePicker1, DateTimePicker4, DateTimePicker5}) date->setDate(today);

    // every unposted voucher, each shown whole
    const db::Statement unposted{" where rmark = 0", {}};
    LastBrowseSql = "select * from re_receipts" + unposted + db::Statement{" order by redate", {}};
    SlipList.clear();
    // The code-point collation makes the numbers sort the same way on every backend.
    QSqlQuery q = WindowConnection()->Exec(
        "select distinct snum" + db::CodePointCollation(WindowConnection()->backend()) + " as snum from re_receipts" +
        unposted + db::Statement{" order by snum", {}});
    while (q.next()) SlipList << q.value(0).toString();
    SlipIndex = 0;
    // An empty filter means paging shows each listed voucher with all its rows. Nothing is shown
    // until 查询 or paging, since the lines are hidden below.
    SlipFilter = {};
    HideVoucherLines();
    Edit1->setFocus();
}

void Ttf::FormClose() { ui::CloseDataSets(this); }

void Ttf::ToolButton10Click() { close(); }

// --- the payer

void Ttf::PayerExit(int box) {
    // A box number outside the keys gives a null key from value().
    QLineEdit* key = Payer.Keys().value(box - 1);
    // The look-up runs only for a key with text, in the refund year chosen.
    if (!Payer.KeyText(key).isEmpty() && !Payer.Find(key, RefundYear())) {
        // a key that several students share takes none of them: the boxes stay
        if (!Payer.SharedKey().isEmpty()) return Info(Payer.SharedKey(), ui::Icon::Error);
        // the previous payer's card goes with him
        Edit18->clear();
        // Focus goes to the card box after the fourth key, and to Edit2 or Edit4 after the first
        // or second, depending on which box was left.
        if (box == 4) Edit18->setFocus();
        Info(QStringLiteral("在收费信息中未找到您查询的同学。"), ui::Icon::Error);
        if (box == 1) Edit2->setFocus();
        if (box == 2) Edit4->setFocus();
        return;
    }
    // A student found is shown in every payer box, together with the card of the year.
    if (Payer.Found() && !key->text().isEmpty()) ShowRefundPayer();
    lastLine_ = 0;
}

// Returns true when the focused widget is not a changed payer key with text, so there is nothing
// to look up. Otherwise it clears focus to run that box's look-up before adding, and reports
// whether it found a student.
bool Ttf::LookUpInFocus() {
    auto* key = qobject_cast<QLineEdit*>(focusWidget());
    if (!Payer.Keys().contains(key) || !Payer.Changed(key) || Payer.KeyText(key).isEmpty()) return true;
    key->clearFocus();  // its exit: the look-up
    return Payer.Found();
}

void Ttf::ShowRefundPayer() {
    Payer.Show();
    HoldCardToStore();
}

// Acts only when a student is held and no payer box has unfinished typing. It asks the ledger for
// the held ID's card in the save year. For example, a held card A with ledger card B becomes B,
// while an empty ledger answer or A itself changes nothing.
void Ttf::HoldCardToStore() {
    if (!Payer.Holds()) return;
    for (const auto& [caption, box] : Payer.Labelled())
        if (Payer.Changed(qobject_cast<QLineEdit*>(box))) return;
    const QString card =
        refund::LedgerCard(*WindowConnection(), Payer.Held(PayerFact::IdNumber).toUpper(), SaveYear());
    // An empty ledger answer keeps the card the student already holds.
    if (card.isEmpty() || card == Payer.Held(PayerFact::BankCard)) return;
    QHash<PayerFact, QString> facts = Payer.HeldFacts();
    facts.insert(PayerFact::BankCard, card);
    Payer.Set(facts);
}

// A voucher being added or changed keeps its year. While browsing, a student
// looked up takes the card of the year chosen; the payer of a voucher shown
// keeps the voucher's.
void Ttf::ComboBox1Change() {
    Run([&] {
        // While a voucher is edited the year change is refused and the refusal shown.
        if (const QString refusal = common::KeepWhileEditing(*Bar, ComboBox1, year_); !refusal.isEmpty())
            return Error(refusal);
        // The card is refreshed unless a stored voucher is shown and its payer is exactly who is
        // held.
        if (!VoucherShown() || Payer.HeldFacts() != voucher_.payer) HoldCardToStore();
    });
}

void Ttf::ToolButton13Click() { ClearPayerFields(); }

void Ttf::ClearPayerFields() {
    Payer.Clear();
    // The full-refund box is disabled along with the cleared payer.
    CheckBox1->setEnabled(false);
}

// --- item lists, codes and totals

void Ttf::FillItemLists(bool always) {
    const QString level = ComboBox2->currentText();
    // Unless forced, the lists are refilled only when the level differs from itemsLevel_, the
    // level they were last filled for.
    if (!always && level == itemsLevel_) return;
    itemsLevel_ = level;
    // Items come in eid order for the chosen level. An empty level matches whatever projectname
    // holds for it.
    ADOQuery5->Open("select proname from projectname where educationname = ? order by eid", {level});
    QStringList items;
    for (const QVariant& name : ADOQuery5->Values("proname")) items << name.toString();
    for (int line = 1; line <= 3; ++line) {
        QComboBox* box = ItemBox(line);
        const QSignalBlocker quiet(box);  // the code boxes keep what they hold
        const QString item = box->currentText();
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
        // The typed item text survives the refill even when the new list lacks it, because the
        // text is set after the index is cleared.
        box->setEditText(item);
        // a line being typed takes its item's code of the new level (none
        // when the level has no such item: a save refuses it)
        if (Bar->Mode() != ui::EditMode::Browse && LineVisible(line)) ItemChange(line);
    }
}

void Ttf::ComboBox2Exit() { FillItemLists(); }

// Looks up the code of the trimmed item in the current level. When no row matches, Scalar's empty
// value clears the code box, and a save then refuses the item as unlisted.
void Ttf::ItemChange(int line) {
    Run([&] {
        const QVariant code =
            WindowConnection()->Scalar("select pcode from projectname where proname = ? and educationname = ?",
                                       {ui::Trimmed(ItemBox(line)->currentText()), ui::Trimmed(ComboBox2->currentText())});
        CodeBox(line)->setText(ui::Trimmed(code.toString()));
        // The code is shown read-only, so it comes only from the item list.
        CodeBox(line)->setReadOnly(true);
    });
}

// Totals typed amounts in fixed format.
void Ttf::AmountExit() {
    Run([&] { ShowTotal(false); });
}

// Empty and hidden amounts are skipped. general picks the general format used for stored vouchers;
// typing uses the fixed format. The words in Label12 follow the same sum.
void Ttf::ShowTotal(bool general) {
    db::Money sum;
    for (int line = 1; line <= 3; ++line) {
        const QString text = AmountBox(line)->text();
        if (!text.isEmpty() && !AmountBox(line)->isHidden()) sum += db::Money::FromText(text);
    }
    // For example, amounts 12.5 and 7.5 on two visible lines give 20 in figures and its words in
    // capitals.
    Edit17->setText(general ? sum.ToGeneral() : sum.ToFixed());
    Label12->setText(AmountInCapitals(sum));
}

// --- showing, hiding and emptying the form

void Ttf::ShowVoucherHead() {
    for (QWidget* w : QList<QWidget*>{Edit9, Edit10, Edit17, ComboBox6, Label12, Label16, Label20, CheckBox1,
                                      DateTimePicker1})
        w->show();
}

void Ttf::ShowVoucherLine(int line, bool visible) {
    for (QWidget* w : QList<QWidget*>{CodeBox(line), AmountBox(line), ItemBox(line)}) w->setVisible(visible);
}

void Ttf::HideVoucherLines() {
    for (QWidget* w : QList<QWidget*>{Edit9, Edit10, Edit17, CheckBox1, ComboBox6, Label12, Label16, Label20,
                                      DateTimePicker1})
        w->hide();
    for (int line = 1; line <= 3; ++line) ShowVoucherLine(line, false);
}

void Ttf::ClearRefundVoucher() {
    for (QLineEdit* box : {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15, Edit16, Edit17}) box->clear();
    for (QComboBox* box : {ComboBox3, ComboBox4, ComboBox5, ComboBox6}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QLabel* label : {Label12, Label20}) label->clear();
    HideVoucherLines();
    // Resetting voucher_ drops the stored flag, year, payer and every line key. Closing ADOQuery2
    // then means RewriteStoredRows has nothing to rewrite.
    voucher_ = {};
    ShowNumber(QString(), false);
    lastLine_ = 0;
    ADOQuery2->Close();
}

void Ttf::SetVoucherEditable(bool editable) {
    // The refund form box and the date are left to the callers, which enable them separately.
    for (QLineEdit* box : {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15, Edit16, Edit17})
        box->setReadOnly(!editable);
    for (QWidget* w : QList<QWidget*>{CheckBox1, ComboBox3, ComboBox4, ComboBox5}) w->setEnabled(editable);
}

void Ttf::ShowRefundVoucher(const QString& number, const db::Statement& filter) {
    // The filter is the query's date range and keys, so a browsed voucher shows only its rows that
    // match. An empty result leaves the form as it was.
    ADOQuery2->Open(db::Statement{"select * from re_receipts where snum = ?", {number}} + filter +
                    db::Statement{" order by srows", {}});
    if (!ADOQuery2->IsEmpty()) ShowVoucherRows();
}

// The voucher's rows that ADOQuery2 holds, on the form.
void Ttf::ShowVoucherRows() {
    // Everything is hidden first, so lines the voucher lacks do not stay from the previous one.
    HideVoucherLines();
    ShowVoucherHead();
    // The head fields are read from the first row.
    ADOQuery2->First();
    Edit9->setText(ADOQuery2->AsString("stuname"));
    Edit10->setText(ADOQuery2->AsString("Reason"));
    ComboBox6->setEditText(ADOQuery2->AsString("reMode"));
    // voucher_ is reset before ShowNumber marks it stored, so no key or payer survives from the
    // voucher shown before.
    voucher_ = {};
    ShowNumber(ui::Trimmed(ADOQuery2->AsString("snum")), true);
    Label20->setText(ADOQuery2->AsString("bankno"));
    DateTimePicker1->setDate(ADOQuery2->Value("redate").toDate());
    // the voucher's payer is the one every payer box shows and a save then
    // writes for
    voucher_.year = ui::Trimmed(ADOQuery2->AsString("schoolyear"));
    // StoredPayer reads the first row, which is still current here.
    Payer.Hold(StoredPayer(), voucher_.year);
    voucher_.payer = Payer.HeldFacts();
    CheckBox1->setChecked(ADOQuery2->AsInteger("txbz") != 0);
    for (int r = 0; r < ADOQuery2->RecordCount(); ++r) {
        ADOQuery2->MoveTo(r);
        const int line = ADOQuery2->AsInteger("srows");
        // Rows numbered outside 1 to 3 have no place on the form and are skipped.
        if (line < 1 || line > 3) continue;
        ItemBox(line)->setEditText(ADOQuery2->AsString("Proname"));
        CodeBox(line)->setText(ADOQuery2->AsString("pcode"));
        AmountBox(line)->setText(ADOQuery2->AsMoney("refund1").ToGeneral());
        // Each line keeps its row's key, so a later save rewrites that row instead of inserting a
        // new one.
        voucher_.lineKey[line - 1] = ADOQuery2->Value("idno");
        ShowVoucherLine(line);
    }
    // Back to the first row, since later reads such as the card label after a save and the delete
    // question read the head from the current row.
    ADOQuery2->First();
    ShowTotal(true);
    lastLine_ = 0;
}

// --- browsing

void Ttf::ToolButton1Click() {
    Run([&] {
        // The ID is compared in capitals, the name as typed but trimmed.
        const QString id = ui::Trimmed(Edit2->text()).toUpper(), name = ui::Trimmed(Edit4->text());
        QueryFilter = {};
        if (!id.isEmpty()) QueryFilter += db::Statement{" and idnum = ?", {id}};
        if (!name.isEmpty()) QueryFilter += db::Statement{" and stuname = ?", {name}};
        QueryDateFrom = DateTimePicker4->date();
        QueryDateTo = DateTimePicker5->date();
        // The level is checked after the filter and dates are set, so they are kept even when the
        // query is refused.
        if (ComboBox2->currentText().isEmpty()) {
            Error(QStringLiteral("必须选择学历层次。"));
            return;
        }
        FillItemLists();
        const db::Statement dates = " and " + db::DayRange("redate", QueryDateFrom, QueryDateTo);
        // The browse list takes only rows with a refund above zero.
        const db::Statement where = db::Statement{" where refund1 > 0", {}} + dates + QueryFilter;
        db::Connection* c = WindowConnection();
        const QString byCode = db::CodePointOrder(c->backend());
        const db::Statement browse =
            "select * from re_receipts" + where + db::Statement{" order by redate, idnum" + byCode + ", srows", {}};
        // One row is enough to know the query found something; without one the form is emptied.
        if (!c->Exec(browse).next()) {
            Error(QStringLiteral("没有找到相关的交费信息。"));
            ClearRefundVoucher();
            return;
        }
        LastBrowseSql = browse;
        SlipList.clear();
        QSqlQuery q = c->Exec("select distinct snum" + db::CodePointCollation(c->backend()) +
                              " as snum from re_receipts" + where + db::Statement{" order by snum", {}});
        while (q.next()) SlipList << q.value(0).toString();
        SlipIndex = 0;
        // Paging shows each voucher's rows by the same dates and keys, without the refund1 > 0
        // test that chose the voucher numbers.
        SlipFilter = dates + QueryFilter;
        CurrentSlipNo = SlipList.value(0);
        ShowRefundVoucher(CurrentSlipNo, SlipFilter);
    });
}

void Ttf::Page(int step) {
    Run([&] {
        // The index stays within the list. For example, at index 4 of five numbers a step forward
        // stays at 4. With an empty list the number is empty, nothing is found, and the form
        // stays.
        SlipIndex = std::clamp(SlipIndex + step, 0, std::max<int>(0, SlipList.size() - 1));
        CurrentSlipNo = SlipList.value(SlipIndex);
        ShowRefundVoucher(CurrentSlipNo, SlipFilter);
        SetVoucherEditable(false);
    });
}

void Ttf::ToolButton6Click() { Page(-1); }
void Ttf::ToolButton7Click() { Page(1); }

// --- adding

void Ttf::ToolButton5Click() {
    Run([&] {
        // Unless an add is being abandoned, a key still being typed is looked up first; a failed
        // look-up stops the add.
        if (Bar->Mode() != ui::EditMode::Adding && !LookUpInFocus()) return;
        EditMode = QStringLiteral("0");
        // At least one of the three payer keys must hold text.
        if (Edit2->text().isEmpty() && Edit1->text().isEmpty() && Edit3->text().isEmpty()) {
            Error(QStringLiteral("没有输入交款人信息，不能增加。"));
            return;
        }
        if (ComboBox2->currentText().isEmpty()) {
            Error(QStringLiteral("必须选择学历层次。不满足增加条件。"));
            return;
        }
        // The button toggles: pressed again while adding, it abandons the voucher.
        if (Bar->Mode() == ui::EditMode::Adding) {
            // abandoned: the lines stored so far go, if this window took the
            // number; lines that cannot go keep the voucher on screen, still
            // being added
            if (voucher_.stored &&
                !Write(
                    [&] {
                        // the voucher's lines by key, as every writer of them takes them
                        const db::Statement unposted{"snum = ? and rmark = 0", {voucher_.number}};
                        // The lines are locked before they are deleted, in the order other writers
                        // take them.
                        db::LockInOrder(*WindowConnection(), {{"re_receipts", unposted}});
                        WindowConnection()->Exec(db::Statement{"delete from re_receipts where "} + unposted);
                    },
                    {.message = QStringLiteral("没有放弃。") + StoredLinesNote()}))
                return;
            // The voucher is cleared only after its stored lines are gone.
            Bar->Browse();
            ClearRefundVoucher();
            EditMode = QStringLiteral("0");
            return;
        }
        // the number shown is provisional: the first line stored takes the
        // year's next free one
        QString refusal;
        // The number is only read here; ClaimNumber takes it when the first line is stored.
        const QString number = refund::NextNumberOfYear(*WindowConnection(), RefundYear(), &refusal);
        if (!refusal.isEmpty()) {
            Error(refusal);
            return;
        }
        // The mode changes only after the number was obtained, so a refusal leaves the window
        // browsing.
        Bar->ToggleAdding();
        noCardTold_.clear();
        HideVoucherLines();
        ADOQuery2->Close();
        voucher_ = {};
        ShowNumber(number, false);
        lastLine_ = 0;
        Label12->clear();
        // No line exists yet, so there is no total.
        Edit17->clear();  // no line yet, no total
        Label12->show();
        Label16->show();
        for (QWidget* w : QList<QWidget*>{Label20, Edit9, Edit10, Edit17, CheckBox1, ComboBox6, DateTimePicker1}) w->show();
        Edit10->setReadOnly(false);
        CheckBox1->setEnabled(true);
        CheckBox1->setChecked(false);
        ComboBox6->setEnabled(true);
        DateTimePicker1->setEnabled(true);
        Edit9->setReadOnly(false);
        // the student held takes the card of the voucher's year; the payer
        // name and card as the boxes show them: a save refuses them when they
        // are not the student held
        HoldCardToStore();
        Payer.CopyBoxes();
        CurrentLine = 0;
    });
}

// The line is shown empty and editable, with the words and total visible too.
void Ttf::OpenLine(int line) {
    ItemBox(line)->show();
    ItemBox(line)->setEnabled(true);
    Label12->show();
    CodeBox(line)->show();
    Edit17->show();
    AmountBox(line)->show();
    ItemBox(line)->setCurrentIndex(-1);
    ItemBox(line)->setEditText(QString());
    AmountBox(line)->clear();
    AmountBox(line)->setReadOnly(false);
}

void Ttf::ToolButton11Click() {
    Run([&] {
        if (CurrentLine >= 3) return;  // a voucher has three lines at most
        // EditMode "1" means the last action opened a line, so the lines so far are stored before
        // the next opens. After 修改 (EditMode "2") or 删行 (EditMode "0"), the first 增行 stores
        // nothing. A failed store keeps the count unchanged.
        if (CurrentLine > 0 && EditMode == QLatin1String("1") && !StoreVoucher()) return;
        ++CurrentLine;
        EditMode = QStringLiteral("1");
        OpenLine(CurrentLine);
        ItemBox(CurrentLine)->setFocus();  // the new line is typed into at once
    });
}

// --- saving

QString Ttf::CheckBeforeStore() const {
    // Edit2 and Edit4 are the ID and name keys that 查询 reads.
    if (Edit2->text().isEmpty() || Edit4->text().isEmpty() || ComboBox6->currentText().isEmpty())
        return QStringLiteral("身份证号、姓名和退费形式不能为空，保存失败。");
    if (!refund::IsRefundYear(SaveYear())) return refund::kChooseYear;
    const schema::Table& table = schema::Catalogue("re_receipts");
    // Each text is checked against its column's length in the catalogue. All three item texts are
    // checked, hidden lines included.
    const QList<QPair<QString, QString>> texts = {
        {"idnum", ui::Trimmed(Edit2->text())}, {"stuname", Edit9->text()},       {"Reason", ui::Trimmed(Edit10->text())},
        {"reMode", ComboBox6->currentText()},  {"bankno", ui::Trimmed(Edit18->text())}, {"Proname", ComboBox3->currentText()},
        {"Proname", ComboBox4->currentText()}, {"Proname", ComboBox5->currentText()}};
    for (const auto& [column, value] : texts)
        if (QString tooLong = table.TooLong(column, value); !tooLong.isEmpty()) return tooLong;
    // a line is stored with its item: one emptied (the item lists of another
    // level) would count in the refund total and in no item
    for (int line = 1; line <= 3; ++line)
        if (LineVisible(line) && ui::Trimmed(ItemBox(line)->currentText()).isEmpty())
            return QStringLiteral("第%1行的退费项目不能为空，保存失败。").arg(line);
    // the item is stored with its code and counted by the summaries, as is
    // the refund's form: each only as its list offers it
    for (int line = 1; line <= 3; ++line)
        if (const QString unlisted = ui::RefuseUnlisted(ItemBox(line), QStringLiteral("退费项目"), line);
            LineVisible(line) && !unlisted.isEmpty())
            return unlisted;
    if (const QString unlisted = ui::RefuseUnlisted(ComboBox6, QStringLiteral("退费形式")); !unlisted.isEmpty())
        return unlisted;
    return QString();
}

refund::Head Ttf::HeadOnForm() const {
    // The card and number are left empty here; StoreVoucher fills them inside the write.
    refund::Head head;
    // the student held, whom every payer box and copy shows (checked before)
    head.stuname = Payer.Held(PayerFact::Name);
    head.schoolyear = SaveYear();
    head.redate = DateTimePicker1->date();
    head.idnum = Payer.Held(PayerFact::IdNumber).toUpper();
    head.reason = ui::Trimmed(Edit10->text());
    head.remode = ui::Trimmed(ComboBox6->currentText());
    head.fullRefund = CheckBox1->isChecked();
    return head;
}

QList<std::pair<int, refund::Line>> Ttf::LinesOnForm() const {
    // Each line keeps its form number, so keys[line − 1] belongs to it.
    QList<std::pair<int, refund::Line>> lines;
    for (int line = 1; line <= 3; ++line)
        if (LineVisible(line))
            lines.append({line, {ui::Trimmed(CodeBox(line)->text()), ui::Trimmed(ItemBox(line)->currentText()),
                                 db::Money::FromText(AmountBox(line)->text())}});
    return lines;
}

QString Ttf::StoredLinesNote() const {
    // Only while adding, once some lines are stored under the number, is there anything to warn
    // about.
    if (Bar->Mode() != ui::EditMode::Adding || !VoucherShown()) return QString();
    return QStringLiteral("增行时已保存的退费项目仍保存在单据%1中。").arg(voucher_.number);
}

bool Ttf::StoreVoucher() {
    db::Connection* c = WindowConnection();
    refund::Head head = HeadOnForm();
    bool cardMarked = true;
    // The keys are worked on in this local copy and reach voucher_ only after the write succeeds,
    // so a failed write leaves the form's keys as they were.
    QVariant keys[3];
    const QString stayed = StoredLinesNote();
    // 增行 stores the lines so far as 保存 does: checked alike
    if (const QString refusal = CheckBeforeStore(); !refusal.isEmpty()) {
        Error(refusal + stayed);
        return false;
    }
    // a payer box or copy that shows another than the student held (typed
    // over, or left by a path that set it alone): the voucher, its posting
    // and a full refund would go to another student, or to a mix
    if (const QString refusal = Payer.RefuseDiffering(); !refusal.isEmpty()) {
        Error(refusal + stayed);
        return false;
    }
    const QString card = Payer.Held(PayerFact::BankCard);
    const bool stored = Write(
        [&] {
            refusal_.clear();
            const QList<std::pair<int, refund::Line>> lines = LinesOnForm();
            // Write may run this body again on a duplicate, so the refusal and keys are reset at
            // the start of every run.
            std::copy(std::begin(voucher_.lineKey), std::end(voucher_.lineKey), keys);
            // The ledger card of the year comes first; without one the held card is used.
            head.bankno = refund::LedgerCard(*c, head.idnum, head.schoolyear);
            if (head.bankno.isEmpty()) head.bankno = card;
            // the card stored is the one the card box and label show
            if (head.bankno != card) {
                refusal_ = QStringLiteral("银行卡号“%1”不是该同学%2年收费信息中的银行卡号“%3”，没有保存，请重新查询学生后再保存。")
                               .arg(card, head.schoolyear, head.bankno) +
                           stayed;
                throw db::DbError(refusal_);
            }
            // the withholding rows before the voucher lines, in the order a
            // posting locks them, so that the two never wait for each other
            if (head.fullRefund) cardMarked = refund::MarkFullRefund(*c, head.idnum, head.schoolyear, head.bankno);
            head.snum = ClaimNumber(*c, head.schoolyear);
            RewriteStoredRows(head, lines, keys);
            InsertNewLines(*c, head, lines, keys);
            // the printed voucher writes its total in words too
            const db::Money total = c->ScalarMoney(
                "SELECT " + db::MoneySql("SUM(refund1)") + " FROM re_receipts WHERE snum = ?", {head.snum});
            // A total too large to write in capitals refuses the whole write.
            refusal_ = RefuseBeyondCapitals(QStringLiteral("退费合计"), total);
            if (!refusal_.isEmpty()) throw db::DbError(refusal_);
        },
        {.message = kSaveFailed + stayed,
         .refusal = [&] { return std::exchange(refusal_, QString()); },
         .retryDuplicate = true});
    if (!stored) return false;
    // The claimed number is shown as stored, and the keys, year and payer follow the stored rows.
    ShowNumber(head.snum, true);
    std::copy(std::begin(keys), std::end(keys), voucher_.lineKey);
    voucher_.year = head.schoolyear;
    voucher_.payer = Payer.HeldFacts();  // whom the stored lines now carry
    ReloadLines();
    // said once for the voucher, not again for each line stored after
    if (!cardMarked && noCardTold_ != head.idnum + head.schoolyear) {
        noCardTold_ = head.idnum + head.schoolyear;
        Info(QStringLiteral("没有该同学的银行卡号，银行代扣记录没有做全额退费标记。"), ui::Icon::Information);
    }
    return true;
}

QString Ttf::ClaimNumber(db::Connection& c, const QString& year) {
    // A voucher not yet stored takes the year's next number inside this transaction.
    if (!voucher_.stored) {
        const QString number = refund::TakeNumberOfYear(c, year, &refusal_);
        if (!refusal_.isEmpty()) throw db::DbError(refusal_);
        return number;
    }
    // A stored voucher keeps its number, unless any line of it has been posted.
    if (refund::PostedLines(c, voucher_.number) > 0) {
        refusal_ = refund::kPostedNoChange;
        throw db::DbError(refusal_);
    }
    return voucher_.number;
}

// Each stored row of the voucher keeps its row and takes the head; a row that
// a line of the form shows also takes that line. A row posted or changed
// meanwhile refuses the write.
void Ttf::RewriteStoredRows(const refund::Head& head, const QList<std::pair<int, refund::Line>>& lines,
                            const QVariant (&keys)[3]) {
    // Works only on the rows ADOQuery2 loaded for this number.
    if (!voucher_.stored || !ADOQuery2->Active()) return;
    for (int r = 0; r < ADOQuery2->RecordCount(); ++r) {
        ADOQuery2->MoveTo(r);
        // Rows of another number are skipped.
        if (ui::Trimmed(ADOQuery2->AsString("snum")) != head.snum) continue;
        const QVariant key = ADOQuery2->Value("idno");
        ADOQuery2->Edit();
        ADOQuery2->SetValue("stuname", head.stuname);
        ADOQuery2->SetValue("schoolyear", head.schoolyear);
        ADOQuery2->SetValue("redate", head.redate);
        ADOQuery2->SetValue("idnum", head.idnum);
        ADOQuery2->SetValue("Reason", head.reason);
        ADOQuery2->SetValue("reMode", head.remode);
        ADOQuery2->SetValue("bankno", head.bankno);
        ADOQuery2->SetValue("txbz", head.fullRefund ? 1 : 0);
        for (const auto& [line, values] : lines)
            if (keys[line - 1] == key) {
                ADOQuery2->SetValue("pcode", values.pcode);
                ADOQuery2->SetValue("Proname", values.proname);
                ADOQuery2->SetValue("refund1", values.amount.ToBind());
            }
        // Every rewritten row is set back to unposted.
        ADOQuery2->SetValue("rmark", 0);
        ADOQuery2->Post();
    }
}

// The lines not stored yet: a new row each, on the next free line number.
void Ttf::InsertNewLines(db::Connection& c, const refund::Head& head, const QList<std::pair<int, refund::Line>>& lines,
                         QVariant (&keys)[3]) {
    for (const auto& [line, values] : lines) {
        // A line with a key is already stored and was rewritten above.
        if (keys[line - 1].isValid()) continue;
        // NextFreeLine answers 0 when the voucher's three line numbers are all used.
        const int srows = refund::NextFreeLine(c, head.snum);
        if (srows == 0) throw db::DbError(QStringLiteral("一张退费单据最多三行。"));
        // The new row's key is written into keys, so the next save rewrites it.
        keys[line - 1] = refund::InsertLine(c, head, srows, values);
    }
}

// The voucher's rows as stored now: the next write compares with these.
void Ttf::ReloadLines() {
    ADOQuery2->Open("select * from re_receipts where snum = ? order by srows", {voucher_.number});
}

void Ttf::ToolButton3Click() {
    Run([&] {
        if (Bar->Mode() == ui::EditMode::Browse) return;
        if (const QString refusal = CheckBeforeStore(); !refusal.isEmpty()) {
            Error(refusal);
            return;
        }
        // Checks whether any line is open.
        bool anyLine = false;
        for (int line = 1; line <= 3; ++line) anyLine = anyLine || LineVisible(line);
        if (!anyLine) {
            // With no line open, the save passes only when rows of this number are already stored,
            // for example when every line was stored by 增行 and then removed from the form.
            const bool stored = VoucherShown() &&
                                WindowConnection()->Scalar("select count(*) from re_receipts where snum = ?",
                                                           {voucher_.number}).toInt() > 0;
            if (!stored) {
                Error(kNoLines);
                return;
            }
        } else if (!StoreVoucher()) {
            return;  // the mode and the open line stay for a corrected save
        }
        Bar->Browse();
        // The card label shows the card as stored.
        if (ADOQuery2->Active() && !ADOQuery2->IsEmpty()) Label20->setText(ADOQuery2->AsString("bankno"));
        SetVoucherEditable(false);
        ComboBox6->setEnabled(false);
        DateTimePicker1->setEnabled(false);
        Info(QStringLiteral("保存成功。"));
        // The payer boxes are cleared after a save.
        ClearPayerFields();
    });
}

// --- modifying

void Ttf::ToolButton4Click() {
    Run([&] {
        // The button toggles: pressed again while modifying, it abandons the changes.
        if (Bar->Mode() == ui::EditMode::Modifying) {
            // abandoned: the voucher as stored, with its payer, again
            Bar->Browse();
            DateTimePicker1->setEnabled(false);
            SetVoucherEditable(false);
            ComboBox6->setEnabled(false);
            EditMode = QStringLiteral("0");
            // The voucher is reloaded by its number alone, without the browse filter, so every
            // stored row comes back.
            ShowRefundVoucher(voucher_.number, {});
            if (ADOQuery2->IsEmpty()) ClearRefundVoucher();  // deleted meanwhile
            return;
        }
        EditMode = QStringLiteral("0");
        if (!VoucherShown() || !ADOQuery2->Active()) {
            Error(kNothingToModify);
            return;
        }
        // The rows are read again so the form starts from what is stored now.
        ADOQuery2->Requery();
        if (ADOQuery2->IsEmpty()) {
            Error(kNothingToModify);
            return;
        }
        ShowVoucherRows();  // what is stored now, the payer's ID and name too
        if (refund::PostedLines(*WindowConnection(), voucher_.number) > 0) {
            Error(refund::kPostedNoChange);
            return;
        }
        CurrentLine = 0;
        for (int line = 1; line <= 3; ++line)
            if (LineVisible(line)) CurrentLine = line;
        Bar->ToggleModifying();
        // While modifying, the card label shows what the save will store.
        HoldCardToStore();  // the card label shows what the save stores
        // voucher_.payer is taken after the card refresh, so the payer check matches what is on
        // the form.
        voucher_.payer = Payer.HeldFacts();
        noCardTold_.clear();
        DateTimePicker1->setEnabled(true);
        SetVoucherEditable(true);
        ComboBox6->setEnabled(true);
        // EditMode "2" stops the first 增行 from storing before it opens a line.
        EditMode = QStringLiteral("2");
    });
}

// --- deleting

void Ttf::ToolButton2Click() {
    Run([&] {
        // every line of the voucher as stored now: the delete holds them
        if (VoucherShown()) ReloadLines();
        if (!VoucherShown() || ADOQuery2->IsEmpty()) {
            Error(kNothingToDelete);
            return;
        }
        // the voucher goes only while every payer box shows its payer as
        // showing it puts him there: after a look-up, 清除 or a key typed
        // over the form would still show one voucher while the boxes show
        // another student
        if (const QString refusal =
                Payer.RefuseDifferingForDelete(StoredPayer(), ui::Trimmed(ADOQuery2->AsString("schoolyear")));
            !refusal.isEmpty()) {
            Error(refusal);
            return;
        }
        const QString number = voucher_.number;
        if (refund::PostedLines(*WindowConnection(), number) > 0) {
            Error(refund::kPostedNoDelete);
            return;
        }
        if (!Ask(DeleteQuestion())) return;
        const bool deleted = Write(
            [&] {
                refusal_.clear();
                refusal_ = refund::DeleteVoucher(*WindowConnection(), *ADOQuery2, number);
                if (!refusal_.isEmpty()) throw db::DbError(refusal_);
            },
            {.message = QStringLiteral("不能执行删除操作，请保存或放弃后重试。"),
             .refusal = [&] { return std::exchange(refusal_, QString()); }});
        if (!deleted) return;
        // After a delete the same index is shown. For example, from [A, B, C], deleting C at 2
        // leaves size 2, so min(2, 1) = 1 shows B.
        const qsizetype at = SlipList.indexOf(number);
        // A voucher not in the browse list just empties the form.
        if (at < 0) {
            ClearRefundVoucher();
            return;
        }
        SlipList.removeAt(at);
        if (SlipList.isEmpty()) {
            ClearRefundVoucher();
            return;
        }
        SlipIndex = std::min<int>(at, SlipList.size() - 1);
        CurrentSlipNo = SlipList.value(SlipIndex);
        ClearRefundVoucher();
        ShowRefundVoucher(CurrentSlipNo, SlipFilter);
    });
}

QString Ttf::DeleteQuestion() const {
    db::Money total;
    // Sums every loaded row, so the question shows the voucher's whole refund.
    for (const QVariant& amount : ADOQuery2->Values("refund1")) total += db::Money::FromVariant(amount);
    return common::DeleteQuestion(QStringLiteral("您是否要删除该退费单据？"),
                                  {{QStringLiteral("单据编号"), voucher_.number},
                                   {QStringLiteral("退费人"), ADOQuery2->AsString("stuname")},
                                   {QStringLiteral("退费合计"), total.ToFixed()}});
}

QHash<PayerFact, QString> Ttf::StoredPayer() const {
    // Reads the current row of ADOQuery2.
    return {{PayerFact::IdNumber, ADOQuery2->AsString("idnum")},
            {PayerFact::Name, ADOQuery2->AsString("stuname")},
            {PayerFact::BankCard, ADOQuery2->AsString("bankno")}};
}

// --- deleting a line

int Ttf::LineInFocus() const {
    // A combo box's text field is its child, hence the ancestor test. Without focus on a line, the
    // last line left is used if it is still visible.
    if (QWidget* focus = focusWidget())
        for (int line = 1; line <= 3; ++line)
            for (QWidget* w : QList<QWidget*>{CodeBox(line), ItemBox(line), AmountBox(line)})
                if ((focus == w || w->isAncestorOf(focus)) && LineVisible(line)) return line;
    return lastLine_ >= 1 && lastLine_ <= 3 && LineVisible(lastLine_) ? lastLine_ : 0;
}

void Ttf::MoveLine(int from, int to) {
    ItemBox(to)->setEditText(ItemBox(from)->currentText());
    AmountBox(to)->setText(AmountBox(from)->text());
    CodeBox(to)->setText(CodeBox(from)->text());
    // The key moves with the line, so its stored row follows it.
    voucher_.lineKey[to - 1] = voucher_.lineKey[from - 1];
}

void Ttf::EmptyLine(int line) {
    ItemBox(line)->setEditText(QString());
    AmountBox(line)->clear();
    CodeBox(line)->clear();
    // Clearing the key means a later save inserts a row for this line rather than rewriting one.
    voucher_.lineKey[line - 1].clear();
    ShowVoucherLine(line, false);
}

void Ttf::ToolButton12Click() {
    Run([&] {
        const int line = LineInFocus();
        if (line == 0) return;
        // A stored line is deleted from the table before the form changes; a refused or failed
        // delete leaves the form untouched.
        if (const QVariant key = voucher_.lineKey[line - 1]; key.isValid()) {
            // a stored line goes only while every payer box shows the
            // voucher's payer, as 删除 asks
            if (const QString refusal = Payer.RefuseDifferingForDelete(voucher_.payer); !refusal.isEmpty())
                return Error(refusal);
            if (!Write([&] { refund::DeleteLine(*WindowConnection(), key); })) return;
        }
        // the lines below move up, each with its row
        int emptied = line;
        while (emptied < 3 && LineVisible(emptied + 1)) {
            MoveLine(emptied + 1, emptied);
            ++emptied;
        }
        EmptyLine(emptied);
        if (CurrentLine > 0) --CurrentLine;
        // EditMode "0", so the next 增行 opens a line without storing.
        EditMode = QStringLiteral("0");
        lastLine_ = 0;
        ShowTotal(false);
        // While rows of the number remain, they are reloaded so the next write compares with them.
        if (voucher_.stored &&
            WindowConnection()->Scalar("select count(*) from re_receipts where snum = ?", {voucher_.number}).toInt() > 0) {
            ReloadLines();
            return;
        }
        // no line of the number is stored any more: it is provisional again
        voucher_.stored = false;
        ADOQuery2->Close();
        bool open = false;
        for (int l = 1; l <= 3; ++l) open = open || LineVisible(l);
        // With no line left open either, the whole voucher is cleared.
        if (!open) ClearRefundVoucher();
    });
}

// --- posting

// The unposted lines of the year dated within the range into the withholding
// rows and the ledger, each once; the lines left unposted are named.
void Ttf::ToolButton8Click() {
    Run([&] {
        const QString year = RefundYear();
        if (!refund::IsRefundYear(year)) return Error(refund::kChooseYear);
        refund::PostingReport report;
        if (!Write([&] {
                // Lines are posted for the refund year within the query's date range. AfterPosting
                // is passed through to PostRefunds.
                report = refund::PostRefunds(*WindowConnection(), year, DateTimePicker4->date(),
                                             DateTimePicker5->date(), AfterPosting);
            }, {.undone = QStringLiteral("记账失败，本次没有记账任何退费单据。")}))
            return;
        // The report says when there was nothing to post.
        if (report.nothing) return Info(QStringLiteral("没有可记账单据。"));
        Info(QStringLiteral("本次记账完成。"));
        Info(PostingReport(year, report.posted, QStringLiteral("笔退费"), QStringLiteral("退费"), report.unposted));
    });
}

// --- printing

void Ttf::ToolButton14Click() { PrintVoucher(false); }
void Ttf::ToolButton15Click() { PrintVoucher(true); }

// The saved lines of the voucher shown, under the head the window shows.
void Ttf::PrintVoucher(bool preview) {
    Run([&] {
        // Only a stored voucher prints.
        if (!VoucherShown()) {
            Error(QStringLiteral("没有可打印的退费单据。"));
            return;
        }
        const QString number = voucher_.number;
        // The head comes from the form's boxes, while the lines are read back from the table by
        // number, so line edits not yet saved do not print.
        const RefundSlip slip{DateTimePicker1->date(), number, Edit9->text(), ComboBox6->currentText(), Edit10->text(),
                              Label20->text(), RefundSlip::SavedLines(*WindowConnection(), number)};
        const report::Report page = Ttfprn::Layout(slip);
        if (preview) page.Preview(this);
        else page.Print();
    });
}
