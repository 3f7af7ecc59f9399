/*
 * Builds the cash-desk window and handles its opening and closing, the choice of fee year, level
 * and tab, the item lists with their codes, and the totals in figures and words. The constructor
 * makes the tool bar from a table of buttons and handlers, lays out the search group and three
 * tabs, and wires list, tab and focus-leave signals to the handlers below. FormShow resets the
 * lists and boxes, reads the collecting unit and the levels, and opens the chosen year's browse
 * set in ADOQuery2. The level text in ComboBox2 is shared state: level_, chosenLevel_ and
 * OtherLevel() read it, and tabs 1 and 2 refill their item lists from it.
 */
#include "cashdesk/Sfyw.h"

#include <QDate>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "cashdesk/AmountInCapitals.h"
#include "common/Session.h"
#include "common/WhileEditing.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/ui/PickList.h"

// The window's global handle; it stays null until something assigns it.
Tsfyw* sfyw = nullptr;

namespace {
// Compared with trimmed level text, so a level typed as " 其它 " still counts as 其它.
const QString kOtherLevel = QStringLiteral("其它");
}  // namespace


Tsfyw::Tsfyw(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费业务"));
    Place(ui::Placement::CentreOnScreen, {933, 685});

    // the tool bar: each button and its click
    using Button = void (Tsfyw::*)();
    // Each entry binds a button member by reference, so the loop below creates the button and
    // stores it straight into that member. A null click leaves the button unconnected, as with 审核.
    const struct {
        QToolButton*& button;
        const char* name;
        QString caption;
        QStyle::StandardPixmap picture;
        Button click;
    } buttons[] = {
        {ToolButton1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, &Tsfyw::ToolButton1Click},
        {ToolButton13, "ToolButton13", QStringLiteral("清除"), QStyle::SP_DialogResetButton, &Tsfyw::ToolButton13Click},
        {ToolButton5, "ToolButton5", ui::EditBar::AddCaption, QStyle::SP_FileIcon, &Tsfyw::ToolButton5Click},
        {ToolButton4, "ToolButton4", ui::EditBar::ModifyCaption, QStyle::SP_FileDialogDetailedView, &Tsfyw::ToolButton4Click},
        {ToolButton2, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon, &Tsfyw::ToolButton2Click},
        {ToolButton3, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, &Tsfyw::ToolButton3Click},
        {ToolButton9, "ToolButton9", QStringLiteral("审核"), QStyle::SP_DialogApplyButton, nullptr},
        {ToolButton8, "ToolButton8", QStringLiteral("记账"), QStyle::SP_DialogApplyButton, &Tsfyw::ToolButton8Click},
        {ToolButton11, "ToolButton11", QStringLiteral("增行"), QStyle::SP_ArrowDown, &Tsfyw::ToolButton11Click},
        {ToolButton12, "ToolButton12", QStringLiteral("删行"), QStyle::SP_DialogDiscardButton, &Tsfyw::ToolButton12Click},
        {ToolButton6, "ToolButton6", QStringLiteral("向上"), QStyle::SP_ArrowUp, &Tsfyw::ToolButton6Click},
        {ToolButton7, "ToolButton7", QStringLiteral("向下"), QStyle::SP_ArrowDown, &Tsfyw::ToolButton7Click},
        {ToolButton10, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, &Tsfyw::ToolButton10Click},
    };
    ToolBar1 = ui::NewToolBar(this);
    // The tool bar takes the buttons in table order.
    for (const auto& b : buttons) {
        b.button = ui::AddToolButton(ToolBar1, b.name, b.caption, b.picture);
        if (b.click) connect(b.button, &QToolButton::clicked, this, b.click);
    }
    // 审核 has no handler and is kept out of sight.
    ui::SetToolButtonVisible(ToolButton9, false);

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    // Order matters: the widgets that Payer.Copy, the connects and the layout use below must exist
    // before those calls.
    BuildSearchGroup(Panel1);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName("PageControl1");
    BuildStudentVoucher();
    BuildFundReceipt();
    BuildOtherVoucher();
    // the payer's name on the forms of students: at level 其它 tab 2's box
    // takes a payer typed instead
    Payer.Copy(Edit9, common::PayerFact::Name, QStringLiteral("缴款人"))
        .Copy(Edit29, common::PayerFact::Name, QStringLiteral("缴款人"), [this] { return !OtherLevel(); });
    // at level 其它 no student is held: tab 1's 缴款人 shows the name typed
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        // Each keystroke in Edit4 copies the boxes again while the level is 其它, so tab 1's payer
        // box follows the name as it is typed.
        if (OtherLevel()) Payer.CopyBoxes();
    });

    auto* panelBox = new QVBoxLayout(Panel1);
    panelBox->setContentsMargins(4, 0, 4, 0);
    panelBox->addWidget(GroupBox1);
    // The stretch of 1 gives the tabs all the spare height, and the search group keeps its own.
    panelBox->addWidget(PageControl1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto* body = new QVBoxLayout;
    body->addWidget(Panel1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);
    // Tab moves from the search group into the tabs.
    QWidget::setTabOrder(GroupBox1, PageControl1);

    ADOQuery2 = new db::DataSet(this);
    // Only ADOQuery2 is given a base table, receipt with idno as its key, since it is the set that
    // vouchers are shown from. The other data sets get none here.
    ADOQuery2->SetBaseTable("receipt", {"idno"}, "idno");
    ADOQuery4 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    ADOQuery6 = new db::DataSet(this);
    ADOQuery7 = new db::DataSet(this);

    // The add, modify, save and delete buttons go to the edit bar. SetCard takes 增行 and 删行, and
    // SetBrowseOnly takes the query, step and posting buttons.
    Bar = new ui::EditBar(this, ToolButton5, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetCard({ToolButton11, ToolButton12});
    Bar->SetBrowseOnly({ToolButton1, ToolButton6, ToolButton7, ToolButton8, ToolButton9});

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tsfyw::ComboBox1Change);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // SetTab raises programTab_ around its own index change. Tab changes made by the program,
        // including the revert in PageControl1Change, therefore do not run the handler again.
        if (!programTab_) PageControl1Change();
    });
    const QPair<QComboBox*, Button> lists[] = {{ComboBox2, &Tsfyw::ComboBox2Change}, {ComboBox8, &Tsfyw::ComboBox8Change},
                                               {ComboBox9, &Tsfyw::ComboBox9Change}, {ComboBox3, &Tsfyw::ComboBox3Change},
                                               {ComboBox4, &Tsfyw::ComboBox4Change}, {ComboBox5, &Tsfyw::ComboBox5Change},
                                               {ComboBox10, &Tsfyw::ComboBox10Change}};
    // editTextChanged fires on typing as well as on picking, so each code lookup runs with every
    // keystroke in the list.
    for (const auto& [list, change] : lists) connect(list, &QComboBox::editTextChanged, this, change);
    // the totals on leaving an amount box
    for (QLineEdit* box : {Edit10, Edit11}) ui::OnFocusLeave(box, [this] { Edit10Exit(); });
    // The three amount boxes of tab 3 share one total, and tab 1's two boxes share another.
    for (QLineEdit* box : {Edit20, Edit21, Edit28}) ui::OnFocusLeave(box, [this] { Edit20Exit(); });
    ui::OnFocusLeave(Edit12, [this] { Edit12Exit(); });
    TrackLineFocus();
    ui::InstallKeyNavigation(this);
}

// --- opening and closing

void Tsfyw::FormShow() {
    // The body runs inside Run, and the focus goes to Edit1 after it.
    Run([&] {
        const QDate today = QDate::currentDate();
        SetTab(0);
        const QString year = QString::number(today.year());
        {
            // Blocked so that refilling the year list does not call ComboBox1Change. The browse
            // set is opened once, by OpenBrowseSet near the end.
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setEnabled(true);
            ComboBox1->clear();
            for (int y = 2008; y <= 2099; ++y) ComboBox1->addItem(QString::number(y));
            // The list holds 2008 to 2099. In 2030 the index is 22. A year outside the list gives
            // -1 from findText, and no year is selected.
            ComboBox1->setCurrentIndex(ComboBox1->findText(year));
        }
        {
            const QSignalBlocker block(ComboBox2);
            // Cleared while blocked, so ComboBox2Change does not run with an empty level.
            ComboBox2->clear();
        }
        level_.clear();
        chosenLevel_.clear();

        // the collecting unit: a later row of the same name counts
        QString unitCode, unitName;
        // Rows come in xid order, so a later row of the same name overwrites the value. With two
        // 执收单位名称 rows, the one with the higher xid is shown.
        ADOQuery6->Open("select xmname, xmcode from ucode order by xid");
        for (ADOQuery6->First(); !ADOQuery6->Eof(); ADOQuery6->Next()) {
            const QString name = ui::Trimmed(ADOQuery6->AsString("xmname"));
            const QString value = ui::Trimmed(ADOQuery6->AsString("xmcode"));
            if (name == QStringLiteral("执收单位编码")) unitCode = value;
            else if (name == QStringLiteral("执收单位名称")) unitName = value;
        }
        Label51->setText(QStringLiteral("执收单位编码：") + unitCode);
        Label59->setText(QStringLiteral("执收单位：") + unitName);
        // Tab 3 shows the unit's name without the prefix.
        Label95->setText(unitName);

        {
            const QSignalBlocker block(ComboBox2);
            ADOQuery5->Open(Session::Current().EducationSql);
            for (ADOQuery5->First(); !ADOQuery5->Eof(); ADOQuery5->Next())
                ComboBox2->addItem(ui::Trimmed(ADOQuery5->AsString("educationname")));
            // No level is chosen at the start. Query refuses to run until the operator picks one.
            ComboBox2->setCurrentIndex(-1);
            ComboBox2->setEditText(QString());
        }

        // tab 3's lists: the items of every level but the students' four
        ADOQuery5->Open("select proname from projectname where proname not in (?, ?, ?, ?) order by eid",
                        {QStringLiteral("学费"), QStringLiteral("住宿费"), QStringLiteral("教材费"), QStringLiteral("书费")});
        const QVariantList names = ADOQuery5->Values("proname");
        for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5}) {
            const QSignalBlocker block(list);
            // The text in each list survives the refill, so a half-typed item is not lost.
            const QString text = list->currentText();
            list->clear();
            for (const QVariant& n : names) list->addItem(ui::Trimmed(n.toString()));
            list->setEditText(text);
        }

        // Tab 1's amount and count boxes stay read-only until an item is picked: ComboBox8Change
        // opens Edit13 and Edit10, and ComboBox9Change opens Edit14 and Edit11.
        for (QLineEdit* box : {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit17}) box->setReadOnly(true);
        for (QWidget* w : QList<QWidget*>{ComboBox8, ComboBox9, DateTimePicker1, DateTimePicker2}) w->setEnabled(false);
        Payer.Clear();
        Payer.SetEnabled(true);
        voucherShown_ = false;
        for (QDateEdit* date : {DateTimePicker1, DateTimePicker2, DateTimePicker4, DateTimePicker5}) date->setDate(today);
        // The edit bar goes back to browsing before the year's vouchers are opened.
        Bar->Browse();
        OpenBrowseSet();
        HideStudentFormEntries();
    });
    Edit1->setFocus();
}

void Tsfyw::FormClose() {
    // Going back to tab 0 through SetTab does not trigger PageControl1Change, so closing needs no
    // refusal check.
    SetTab(0);
    ui::CloseDataSets(this);
}

void Tsfyw::ToolButton10Click() { close(); }

void Tsfyw::SetTab(int index) {
    // currentChanged is emitted synchronously from setCurrentIndex, so the flag covers the
    // handler's run. No signal is emitted when the index is already current, yet shownTab_ is
    // still set.
    programTab_ = true;
    PageControl1->setCurrentIndex(index);
    shownTab_ = index;
    programTab_ = false;
}

// Trimmed before the comparison, to match kOtherLevel.
bool Tsfyw::OtherLevel() const { return ui::Trimmed(ComboBox2->currentText()) == kOtherLevel; }

QString Tsfyw::RefuseWhileEditing() const { return common::RefuseWhileEditing(*Bar); }

// The fee year's unposted vouchers, by date.
void Tsfyw::OpenBrowseSet() {
    // year_ records the year of the open set. ComboBox1Change gives it to KeepWhileEditing when a
    // change of year is refused.
    year_ = ComboBox1->currentText();
    // Only rows with rmark = 0 are browsed, ordered by due date and then idno.
    ADOQuery2->Open("select * from receipt where schoolyear = ? and rmark = 0 order by duedate, idno",
                    {ComboBox1->currentText()});
}

// The year's vouchers. A student held stays in the payer boxes, and a save
// goes on writing for him: the form then shows no voucher of the year
// until one is chosen; else the first is shown. A voucher being added or
// changed keeps its year.
void Tsfyw::ComboBox1Change() {
    Run([&] {
        if (const QString refusal = common::KeepWhileEditing(*Bar, ComboBox1, year_); !refusal.isEmpty())
            return Error(refusal);
        OpenBrowseSet();
        // On tab 3 the first voucher of the year is shown and locked read-only.
        if (PageControl1->currentIndex() == 2) {
            ShowOtherVoucher();
            LockOtherForm();
            return;
        }
        // With no student held, the year's first voucher is shown. With one held, the student form
        // is hidden and no voucher counts as shown.
        if (!Payer.Holds()) return ShowStudentVoucher();
        HideStudentFormEntries();
        voucherShown_ = false;
    });
}

// --- item lists and codes

QStringList Tsfyw::LevelItems(const QString& level) {
    // Items come in eid order. An unknown level gives an empty list, which empties the item lists.
    ADOQuery5->Open("select proname from projectname where educationname = ? order by eid", {level});
    QStringList items;
    for (const QVariant& n : ADOQuery5->Values("proname")) items << ui::Trimmed(n.toString());
    return items;
}

void Tsfyw::FillItemLists() {
    const QStringList items = LevelItems(ui::Trimmed(ComboBox2->currentText()));
    // These are all six item lists, tab 3's three among them, each keeping its typed text.
    for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5, ComboBox8, ComboBox9, ComboBox10}) {
        const QSignalBlocker block(list);
        const QString text = list->currentText();
        list->clear();
        list->addItems(items);
        list->setEditText(text);
    }
}

// Level 其它 is no student: the student held is forgotten, and a voucher
// carries what the payer boxes show. A voucher being added or changed keeps
// its level; a voucher shown of another level is taken off the form.
void Tsfyw::ComboBox2Change() {
    Run([&] {
        if (const QString refusal = RefuseWhileEditing(); !refusal.isEmpty()) {
            {
                const QSignalBlocker block(ComboBox2);
                // A refused change puts back the last level, blocked so this handler does not run
                // again.
                ComboBox2->setEditText(level_);
            }
            return Error(refusal);
        }
        level_ = ComboBox2->currentText();
        // chosenLevel_ changes only here and on tab 3. ShowLevel leaves it as the operator chose
        // it.
        chosenLevel_ = level_;
        // Only a voucher shown of another level is hidden. For example, a voucher at level A stays
        // when A is picked again and is hidden when B is picked.
        if (voucherShown_ && ADOQuery2->Active() && !ADOQuery2->IsEmpty() &&
            ui::Trimmed(ADOQuery2->AsString("educationname")) != ui::Trimmed(level_))
            HideVoucher();
        // A student held is forgotten at 其它, and the payer boxes are then copied as typed.
        if (OtherLevel() && Payer.Holds()) Payer.Clear();
        if (OtherLevel()) Payer.CopyBoxes();
        // On tab 3 the six lists lose their items but keep their text, and no refill is done.
        if (PageControl1->currentIndex() == 2) {
            for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5, ComboBox8, ComboBox9, ComboBox10}) {
                const QSignalBlocker block(list);
                const QString text = list->currentText();
                list->clear();
                list->setEditText(text);
            }
            return;
        }
        FillItemLists();
    });
}

void Tsfyw::ShowLevel(const QString& level) {
    // A trimmed match means nothing to do, which also skips the refill of the lists.
    if (ui::Trimmed(ComboBox2->currentText()) == ui::Trimmed(level)) return;
    {
        const QSignalBlocker block(ComboBox2);
        // Blocked so that showing a voucher's level does not run ComboBox2Change and its refusal
        // or hiding.
        ComboBox2->setEditText(level);
    }
    level_ = level;
    if (PageControl1->currentIndex() != 2) FillItemLists();
}

void Tsfyw::HideVoucher() {
    voucherShown_ = false;
    // On tabs 1 and 2 the student form is hidden. On tab 3 the voucher's boxes are hidden, but the
    // bill number Edit24 and the unit's name Label95 stay visible.
    if (PageControl1->currentIndex() != 2) return HideStudentFormEntries();
    for (QWidget* w : QList<QWidget*>{Edit18, Edit19, Edit20, Edit21, Edit22, Edit23, Edit25, Edit26, Edit27, Edit28,
                                      ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, Label28, Label29,
                                      Label35, Label94, DateTimePicker3})
        w->hide();
}

// A voucher being added or changed keeps its tab. Tab 3 takes level 其它 and
// forgets the student held; the form of the tab shows no voucher.
void Tsfyw::PageControl1Change() {
    Run([&] {
        if (const QString refusal = RefuseWhileEditing(); !refusal.isEmpty()) {
            // The revert goes through SetTab, so it does not come back into this handler.
            SetTab(shownTab_);
            return Error(refusal);
        }
        shownTab_ = PageControl1->currentIndex();
        voucherShown_ = false;
        // Tabs 0 and 1 are the students' forms, and only they allow the payer boxes.
        const bool students = PageControl1->currentIndex() != 2;
        Payer.SetEnabled(students);
        ComboBox1->setEnabled(true);
        if (students) {
            HideStudentFormEntries();
            FillItemLists();
            return;
        }
        {
            const QSignalBlocker block(ComboBox2);
            // Tab 3 always works at level 其它, set while blocked so ComboBox2Change does not run.
            ComboBox2->setEditText(kOtherLevel);
        }
        level_ = kOtherLevel;
        chosenLevel_ = kOtherLevel;
        Payer.Clear();
        HideVoucher();
    });
}

QString Tsfyw::ItemCode(const QString& level, const QString& item) {
    ADOQuery5->Open("select pcode from projectname where educationname = ? and proname = ? order by eid",
                    {level, item});
    // The first match by eid is returned; none gives an empty code.
    return ADOQuery5->IsEmpty() ? QString() : ui::Trimmed(ADOQuery5->AsString("pcode"));
}

QString Tsfyw::ItemName(const QString& code, const QString& level) {
    // A null level searches every level. An empty but non-null string takes the second branch and
    // matches only an empty level.
    if (level.isNull())
        ADOQuery5->Open("select proname from projectname where pcode = ? order by eid", {code});
    else
        ADOQuery5->Open("select proname from projectname where educationname = ? and pcode = ? order by eid",
                        {level, code});
    return ADOQuery5->IsEmpty() ? QString() : ui::Trimmed(ADOQuery5->AsString("proname"));
}

void Tsfyw::ComboBox8Change() {
    Run([&] {
        // Picking or typing an item sets its code, empty when unmatched, and unlocks the line's
        // count and amount boxes.
        Label19->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox8->currentText())));
        Edit13->setReadOnly(false);
        Edit10->setReadOnly(false);
    });
}

void Tsfyw::ComboBox9Change() {
    Run([&] {
        Label20->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox9->currentText())));
        Edit14->setReadOnly(false);
        Edit11->setReadOnly(false);
    });
}

void Tsfyw::ComboBox3Change() {
    Run([&] { Label28->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox3->currentText()))); });
}

void Tsfyw::ComboBox4Change() {
    Run([&] { Label29->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox4->currentText()))); });
}

void Tsfyw::ComboBox5Change() {
    Run([&] { Label94->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox5->currentText()))); });
}

// The focus stays on the list: Enter that picks an item only picks it, the
// next moves on to the amount.
void Tsfyw::ComboBox10Change() {
    // The code is kept for the save and shown nowhere. An item that is not matched leaves it
    // empty.
    Run([&] { FundItemCode = ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox10->currentText())); });
}

// --- totals

void Tsfyw::ShowTotal(QLineEdit* figures, QLabel* words, db::Money total) {
    figures->setText(total.ToFixed());
    words->setText(AmountInCapitals(total));
}

void Tsfyw::Edit10Exit() {
    // The total of both tab 1 lines, refreshed whenever either amount box is left.
    Run([&] { ShowTotal(Edit16, Label56, Total(SlipLines())); });
}

void Tsfyw::Edit20Exit() {
    Run([&] {
        const db::Money total = Total(OtherLines());
        // Shown first because HideVoucher and an empty query hide the total boxes on tab 3.
        Edit19->show();
        Label35->show();
        ShowTotal(Edit19, Label35, total);
    });
}

void Tsfyw::Edit12Exit() {
    Run([&] {
        // An empty box leaves the words as they were.
        if (Edit12->text().isEmpty()) return;
        const db::Money amount = db::Money::FromText(Edit12->text());
        Label11->setText(AmountInCapitals(amount));
        // A zero amount sets the words but neither shows nor colours the label. A negative amount
        // such as -50 shows in red, and a positive one in blue.
        if (amount.IsZero()) return;
        Label11->show();
        Colour(Label11, amount.IsNegative() ? Qt::red : Qt::blue);
    });
}
